// SiteParamsService on its own: the rows it writes under the context's login,
// and what it leaves to the data module (audit columns, missing tables, the
// message box).
#include "data/ServiceFixture.h"

#include "data/SiteParamsService.h"
#include "platform/Clock.h"
#include "platform/Errors.h"

using qntest::ServiceFixture;

namespace {

// Checks how SiteParamsService reads and writes CMSKB, CMSMA and CMSMQ, and when it turns to its
// hooks. The hooks append to hookCalls, so a test can compare which were called and in what order,
// while errors of failed statements are collected in messages. The tests change the fixture's
// login or drop a table between calls and then look at the stored row, the answer and both
// records.
class SiteParamsServiceTest : public ServiceFixture {
protected:
    QStringList companyTables() const override { return { u"CMSKB"_s, u"CMSMQ"_s }; }

    void SetUp() override
    {
        ServiceFixture::SetUp();
        // Built after the base SetUp, which makes the context it refers to. The create hook also
        // runs the table's script, so the service finds the table when it goes on; the other two
        // hooks only record.
        service = std::make_unique<SiteParamsService>(*context,
            SiteParamsService::Hooks { [this](TDataSet *) { hookCalls.append(u"audit"_s); },
                [this](const QString &table) {
                    hookCalls.append(u"create "_s + table);
                    qntest::runScript(*company, qntest::companyScript(table));
                },
                [this](const QString &text) { hookCalls.append(u"show "_s + text); } });
    }

    QString row(const QString &key)
    {
        const auto rows
            = company
                  ->select(
                      u"SELECT KB002,KB003,KB004,CREATOR,COMPANY,FLAG,MODIFIER FROM CMSKB WHERE KB001=?"_s,
                      bound({ key }))
                  .rows;
        if (rows.isEmpty())
            return u"missing"_s;
        // A database null is spelled out to keep it apart from an empty text: in
        // "V|C||U7|C9|1|null" KB004 is empty and MODIFIER is null.
        QStringList values;
        for (const QVariant &v : rows[0])
            values.append(plat::db::isNull(v) ? u"null"_s : v.toString());
        return values.join(u'|');
    }

    plat::ScopedFixedClock clock { QDateTime(QDate(2024, 3, 5), QTime(9, 0)) };
    QStringList hookCalls;
    std::unique_ptr<SiteParamsService> service;
};

} // namespace

TEST_F(SiteParamsServiceTest, ParametersWrittenUnderTheContextsLogin)
{
    // Changed after the service was built; the rows below carry U7 and C9, so the login is taken
    // at the call and not at construction.
    userID = u"U7"_s;
    companyID = u"C9"_s;
    struct Case {
        const char *what;
        std::function<QString(SiteParamsService &)> call;
        QString answer, row;
    };
    // The default is captured by value because the returned function runs later, when the argument
    // is gone.
    auto get = [](const QString &def) {
        return [def](SiteParamsService &s) { return s.DoGetCMSKB(u"_K"_s, def, u"N"_s, u"說明"_s); };
    };
    auto set = [](const QString &value) {
        return [value](SiteParamsService &s) {
            return QString::number(s.DoSetCMSKB(u"_K"_s, value, u"C"_s, u"other"_s));
        };
    };
    // one after the other on the same key
    const QList<Case> cases = {
        { "get a missing key: created with the default", get(u"D1"_s), u"D1"_s, u"D1|N|說明|U7|C9|1|null"_s },
        { "get a stored key: its value", get(u"D2"_s), u"D1"_s, u"D1|N|說明|U7|C9|1|null"_s },
        { "set a stored key: the value only", set(u"V2"_s), u"1"_s, u"V2|N|說明|U7|C9|2|U7"_s },
        { "get after the set", get(u"D3"_s), u"V2"_s, u"V2|N|說明|U7|C9|2|U7"_s },
    };
    // The order matters, as each case starts from the row the one before left. The first get
    // stores D1, so the second ignores D2; the set changes KB002 to V2, raises FLAG from 1 to 2
    // and fills MODIFIER, but leaves KB003 and KB004.
    for (const Case &c : cases) {
        EXPECT_EQ(c.call(*service), c.answer) << c.what;
        EXPECT_EQ(row(u"_K"_s), c.row) << c.what;
    }
    // False here means the key was not there to update: the row is still inserted. After the table
    // is dropped the answer is false as well, and only the recorded message tells the two apart.
    EXPECT_FALSE(service->DoSetCMSKB(u"_N"_s, u"V"_s, u"C"_s, QString()));
    EXPECT_EQ(row(u"_N"_s), u"V|C||U7|C9|1|null"_s);
    EXPECT_TRUE(hookCalls.isEmpty()) << hookCalls.join(u" | "_s).toStdString(); // not on this database kind
    EXPECT_TRUE(messages->recorded().isEmpty());

    // without the table: the default silently; the set fails and says why
    company->execute(u"DROP TABLE CMSKB"_s);
    EXPECT_EQ(service->DoGetCMSKB(u"_K"_s, u"D4"_s, u"C"_s, QString()), u"D4"_s);
    EXPECT_TRUE(messages->recorded().isEmpty());
    EXPECT_FALSE(service->DoSetCMSKB(u"_K"_s, u"V"_s, u"C"_s, QString()));
    ASSERT_EQ(messages->recorded().size(), 1);
    EXPECT_TRUE(messages->recorded()[0].request.text.contains(u"CMSKB"_s));
}

TEST_F(SiteParamsServiceTest, CommonParametersCreateTheirTablesAndReportNoRow)
{
    // A marker value: GetCMSMA answers true even when CMSMA has no row, and must then leave the
    // earlier SysValue alone.
    Glb->SysValue = { u"kept"_s };
    EXPECT_TRUE(service->GetCMSMA());
    EXPECT_EQ(
        hookCalls, (QStringList { u"create CMSMA"_s, u"create CMSML"_s, u"show ERROR:CMSMA no data!"_s }));
    EXPECT_EQ(Glb->SysValue, QStringList { u"kept"_s });

    // The first call has created both tables, so this one must call no hook.
    hookCalls.clear();
    company->execute(u"INSERT INTO CMSMA (MA001,MA002,MA003) VALUES ('3','.','AB  ')"_s);
    EXPECT_TRUE(service->GetCMSMA());
    EXPECT_TRUE(hookCalls.isEmpty()) << hookCalls.join(u" | "_s).toStdString();
    // MA001 to MA003 land at indexes 1 to 3, with trailing blanks cut: 'AB  ' becomes "AB".
    // DateKind and DateSymbol come from the first two.
    EXPECT_EQ(Glb->SysValue.mid(1, 3), QStringList({ u"3"_s, u"."_s, u"AB"_s }));
    EXPECT_EQ(Glb->DateKind, 3);
    EXPECT_EQ(Glb->DateSymbol, u"."_s);
}

TEST_F(SiteParamsServiceTest, DocumentTypeColumns)
{
    company->execute(u"INSERT INTO CMSMQ (MQ001,MQ002,MQ004) VALUES ('A110','銷貨單',3)"_s);
    struct Case {
        QString field, type, expected;
    };
    // The number 3 comes back as text, and an unknown type gives an empty string.
    for (const Case &c : { Case { u"MQ002"_s, u"A110"_s, u"銷貨單"_s },
             Case { u"MQ004"_s, u"A110"_s, u"3"_s }, Case { u"MQ002"_s, u"Z999"_s, QString() } })
        EXPECT_EQ(service->getCMSMQ(c.field, c.type), c.expected) << c.field.toStdString();
    // An unknown column throws, whereas a missing table gives an empty answer and a message. The
    // count of 1 at the end also shows that the throw recorded none.
    EXPECT_THROW(service->getCMSMQ(u"MQ999"_s, u"A110"_s), plat::Error);
    company->execute(u"DROP TABLE CMSMQ"_s);
    EXPECT_EQ(service->getCMSMQ(u"MQ002"_s, u"A110"_s), QString());
    EXPECT_EQ(messages->recorded().size(), 1); // the failed statement, shown
}
