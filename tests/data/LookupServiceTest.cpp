// LookupService on its own: entries read from OpenWin in the system database,
// their statements run on the company database, locally or through what the
// data module does for the application server; failures it answers with
// False are written to the program log.
#include "data/ServiceFixture.h"

#include "data/LookupService.h"
#include "platform/Errors.h"

using qntest::Null;
using qntest::ServiceFixture;

namespace {

// The hooks play the application server: one runs a query, the other a named call. A test sets
// serverUp and serverReply to choose how they answer and reads serverCalls to see what was asked.
class LookupServiceTest : public ServiceFixture {
protected:
    QStringList systemTables() const override { return { u"OpenWin"_s }; }
    QStringList companyTables() const override { return { u"CMSMQ"_s }; }

    void SetUp() override
    {
        ServiceFixture::SetUp();
        keepProgramLog();
        qntest::runScript(*system, u"seed/system/OpenWin_lookup.SQL"_s);
        // MQ003 is 21 for two rows and 31 for one, so a query for 31 finds exactly B1 and one for
        // 99 finds nothing.
        exec(u"INSERT INTO CMSMQ (MQ001,MQ002,MQ003,MQ004) VALUES "
             u"('A1','訂單','21',1),('A2','出貨','21',2),('B1','採購','31',1)"_s);
        service = std::make_unique<LookupService>(*context,
            LookupService::Hooks { [this](const QString &text) { shown.append(text); },
                [this](const QString &sql, const QVariant &opt, const std::function<void(TDataSet &)> &read) {
                    // Recorded before the state of the server is looked at, so failed attempts are
                    // listed too.
                    serverCalls.append(sql);
                    if (!serverUp)
                        return false;
                    // The server's provider: a query on the same company database.
                    TADOQuery provider(company.get());
                    // The provider exists only inside this call; read has to take what it needs
                    // before the hook returns.
                    context->PrepareSQL(&provider, sql, false);
                    context->RunSQL(&provider, opt, 0, true);
                    read(provider);
                    return true;
                },
                [this](const QString &name, const QVariant &input, const QString &, const QString &) {
                    serverCalls.append(name + u' ' + input.toList().value(0).toString());
                    // An invalid reply stands for a server that can't be reached, and that comes
                    // as an exception instead of a return value.
                    if (!serverReply.isValid())
                        throw plat::Error(u"connection refused"_s);
                    return serverReply;
                } });
    }

    QStringList shown, serverCalls;
    bool serverUp = true;
    QVariant serverReply;
    std::unique_ptr<LookupService> service;
};

} // namespace

TEST_F(LookupServiceTest, StoredQueriesRunLocallyOrOnTheServer)
{
    // The leading numbers are counts: 1 row, and in it 2 values.
    const QVariant b1 = QVariantList { 1, QVariantList { 2, u"B1"_s, u"採購"_s } };
    for (const bool onServer : { false, true }) {
        QVariant rows;
        // Emptied for each pass, so the size check sees at most the first query of this pass and
        // not those of the one before.
        serverCalls.clear();
        EXPECT_TRUE(
            service->DoGetData1(u"CMSMQ"_s, u"Q01"_s, QString(), QVariantList { u"31"_s }, rows, onServer));
        EXPECT_EQ(rows, b1) << onServer;
        EXPECT_EQ(serverCalls.size(), onServer ? 1 : 0);
        // No match answers false and resets rows to Null, so the B1 row of the call above does not
        // remain.
        EXPECT_FALSE(
            service->DoGetData0(u"CMSMQ"_s, u"Q01"_s, QString(), QVariantList { u"99"_s }, rows, onServer));
        EXPECT_EQ(rows, Null) << onServer;
    }
    // Left from the second pass, which ran on the server. The statement travels with its :MQ003
    // placeholder; the value is passed beside it.
    EXPECT_EQ(serverCalls.value(0),
        u"SELECT MQ001,MQ002,MQ003,MQ004 FROM CMSMQ\r/*WHERE*/ \rWHERE MQ003=:MQ003 ORDER BY MQ001"_s);
    EXPECT_TRUE(shown.isEmpty()) << shown.join(u" | "_s).toStdString();

    // From here on the server is down. The remaining checks still succeed because they work
    // locally.
    serverUp = false;
    QVariant rows;
    EXPECT_FALSE(service->DoGetData0(u"CMSMQ"_s, u"Q01"_s, QString(), QVariantList { u"31"_s }, rows, true));
    EXPECT_EQ(shown, QStringList { u"XXX DoGetData0 DoSocketConnect 失敗!"_s });

    // The checks and the JSON answers read the same two databases.
    TDataSet record;
    record.addField(u"CODE"_s, plat::db::FieldType::String, 4);
    record.addField(u"NAME"_s, plat::db::FieldType::String, 20);
    record.createDataSet();
    record.append();
    record.fieldByName(u"CODE"_s).setAsString(u"A2"_s);
    QVariant out;
    // The entry finds A2 and writes its name into the NAME field of the record that owns the
    // checked field.
    EXPECT_TRUE(service->DoValidate(&record.fieldByName(u"CODE"_s), u"CMSMQ"_s, u"V01"_s, u"NAME"_s,
        QString(), QVariantList { u"A2"_s }, out, u"E"_s, false));
    EXPECT_EQ(record.fieldByName(u"NAME"_s).asString(), u"出貨"_s);
    // Here the columns come from the arguments instead of an entry: MQ001 is searched, MQ003 is
    // read and NAME receives it, replacing 出貨 with 21.
    EXPECT_TRUE(service->SimpleCheck(&record.fieldByName(u"CODE"_s), u"CMSMQ"_s, QString(), u"MQ001"_s,
        u"NAME"_s, u"MQ003"_s, QVariantList { u"A2"_s }, u"E"_s, false));
    EXPECT_EQ(record.fieldByName(u"NAME"_s).asString(), u"21"_s);
    QString message, json;
    EXPECT_TRUE(service->DoJSONOpenWin(u"CMSMQ"_s, u"W01"_s, QVariantList {}, message, json));
    // The column name appears once per row, so three occurrences mean that all rows were returned.
    EXPECT_EQ(json.count(u"MQ001"_s), 3) << json.toStdString();
    EXPECT_TRUE(
        service->DoJSONValidate(u"CMSMQ"_s, u"V01"_s, QString(), QVariantList { u"B1"_s }, message, json));
    EXPECT_TRUE(json.contains(u"\"MQ002\":\"採購\""_s)) << json.toStdString();
    // Still the one message of the failed connection.
    EXPECT_EQ(shown.size(), 1);
}

TEST_F(LookupServiceTest, ServerCheckAnswers)
{
    struct Case {
        const char *what;
        QVariant reply;
        bool result;
        QVariant out;
        QStringList shown;
        bool logged;
    };
    // The first element of the reply decides: 1 is found, -1 is not found and stays silent, -2 is
    // shown but not logged. A text in place of a list is shown and logged, and a first element
    // that is no number is logged alone. In these last two cases out keeps the raw reply.
    const Case cases[] = {
        { "found", QVariantList { 1, u"訂單"_s }, true, QVariantList { 1, u"訂單"_s }, {}, false },
        { "not found", QVariantList { -1 }, false, Null, {}, false },
        { "an error code", QVariantList { -2 }, false, Null, { u"XXX CALL DoMyValidate Return:-2"_s },
            false },
        { "an exception text", u"exception: bad"_s, false, u"exception: bad"_s,
            { u"CALL DU_ZidivodO:exception: badmaybe SQL Error!"_s }, true },
        { "no number", QVariantList { u"x"_s }, false, QVariantList { u"x"_s }, {}, true },
        { "no server", QVariant(), false, Null, {}, true },
    };
    for (const Case &c : cases) {
        // The log is removed before each case, so an entry found afterwards belongs to that case.
        QFile::remove(root.path() + u"/VAZEDADAZOV2_LOG.TXT"_s);
        shown.clear();
        serverReply = c.reply;
        QVariant out;
        // No field is passed, so the answer can be seen in the result and in out alone.
        EXPECT_EQ(service->DoValidate(nullptr, u"CMSMQ"_s, u"V01"_s, QString(), QString(),
                      QVariantList { u"A1"_s }, out, u"E"_s, true),
            c.result)
            << c.what;
        EXPECT_EQ(out, c.out) << c.what;
        EXPECT_EQ(shown, c.shown) << c.what;
        EXPECT_EQ(programLog().contains(u"DoMyValidate CMSMQ-V01: "_s), c.logged)
            << c.what << ": " << programLog().toStdString();
    }
    EXPECT_EQ(serverCalls.value(0), u"DoMyValidate CMSMQ"_s);
    // The log now holds the last case, where the hook threw: the exception's text follows the name
    // of the entry.
    EXPECT_TRUE(programLog().contains(u"DoMyValidate CMSMQ-V01: connection refused"_s));
}

TEST_F(LookupServiceTest, CheckDataAnswersFalseAndLogsWhatItCaught)
{
    QVariant out;
    // A missing entry has shown its message: nothing more to log.
    EXPECT_FALSE(service->GetCheckData(nullptr, u"NOPE"_s, u"V01"_s, u"A1"_s, false, out));
    // A failed check answers with a list holding 0, not with Null as DoValidate does.
    EXPECT_EQ(out, QVariant(QVariantList { 0 }));
    EXPECT_EQ(shown, QStringList { u"欄位檢查錯誤:NOPE-V01 可能不存在"_s });
    EXPECT_EQ(programLog(), QString());

    // No OpenWin to read: False, and the failure in the program log.
    system->execute(u"DROP TABLE OpenWin"_s);
    // Reset so that the 0 below must come from the second call.
    out = QVariant();
    EXPECT_FALSE(service->GetCheckData(nullptr, u"CMSMQ"_s, u"V01"_s, u"A1"_s, false, out));
    EXPECT_EQ(out, QVariant(QVariantList { 0 }));
    // The count is unchanged: this failure goes to the log and not to the user, the reverse of the
    // missing entry above.
    EXPECT_EQ(shown.size(), 1);
    EXPECT_TRUE(programLog().contains(u"GetCheckData CMSMQ-V01: "_s)) << programLog().toStdString();
    EXPECT_TRUE(programLog().contains(u"OpenWin"_s)) << programLog().toStdString();
}
