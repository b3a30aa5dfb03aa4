// NumberingService on its own: the context's company database, the site
// parameter reader behind a missing counter and the server's answer for a
// member number.
#include "data/ServiceFixture.h"

#include "data/NumberingService.h"
#include "platform/Errors.h"

using qntest::Null;
using qntest::ServiceFixture;

namespace {

// Replaces the two outside dependencies with recording callbacks: the parameter reader, which can
// create the missing CMSKB row or leave it out, and the server call, which answers with a prepared
// value or raises. The counters themselves are real rows in the company database.
class NumberingServiceTest : public ServiceFixture {
protected:
    QStringList companyTables() const override { return { u"CMSKB"_s, u"CMSMQ"_s, u"COPTC"_s }; }

    void SetUp() override
    {
        ServiceFixture::SetUp();
        // The second entry is the date kind; a later test replaces it with a text to make the
        // numbering fail.
        Glb->SysValue = { u"2"_s, u"1"_s, u"/"_s };
        service = std::make_unique<NumberingService>(
            *context,
            [this](const QString &id, const QString &value, const QString &type, const QString &ps) {
                // All four arguments are recorded, since the default, type and remark decide what
                // a newly created counter looks like.
                parameterCalls.append(QStringList { id, value, type, ps }.join(u'|'));
                // When false, the value is still returned but no row appears, and the draw finds
                // no counter to raise.
                if (createsParameter)
                    exec(u"INSERT INTO CMSKB (KB001,KB002,KB003,KB004) VALUES (?,?,?,?)"_s,
                        { id, value, type, ps });
                return value;
            },
            [this](const QString &name, const QVariant &input, const QString &, const QString &) {
                // The third element of the input is the one checked later, as the database name
                // DEMO.
                serviceInputs.append(name + u'|' + input.toList().value(2).toString());
                // An invalid reply stands for a server that cannot be reached.
                if (!reply.isValid())
                    throw plat::Error(u"no server"_s);
                return reply;
            });
    }

    QString counter(const QString &key)
    {
        const QStringList values = column(u"SELECT KB002 FROM CMSKB WHERE KB001=?"_s, { key });
        // Tells a missing row apart from a counter that is stored as an empty text.
        return values.isEmpty() ? u"<none>"_s : values.first();
    }

    QStringList parameterCalls, serviceInputs;
    bool createsParameter = true;
    QVariant reply;
    std::unique_ptr<NumberingService> service;
};

} // namespace

// Each case stores one counter or none, draws once and checks the number, the value left in KB002
// and the parameter reader's arguments. The reader is expected to be called only when the row is
// missing.
TEST_F(NumberingServiceTest, CountersDrawnFromCMSKB)
{
    // Width 6 and default 7: stored 41 gives 000042, and a missing row is first created with 7, so
    // the first number drawn is 000008.
    const auto tableKey = [](NumberingService &s) { return s.GetTableKey(u"K1"_s, u"7"_s, 6); };
    // The key is built from the prefix, the book AB and the year and month of the date, 2502. A
    // stored 9 becomes 10 and is answered as AB25020010, with four digits.
    const auto allowance = [](NumberingService &s) { return s.DoGetTAXMC211(u"AB"_s, u"20250220"_s); };
    struct Case {
        const char *what;
        std::function<QString(NumberingService &)> draw;
        QString key;
        QVariant stored; // KB002; invalid: no row
        QString expected, after, parameterCall;
    };
    // A counter that is not a number is handled differently by the two draws: the table key
    // answers 000000 and stores 0, the allowance starts again at 1.
    const QList<Case> cases = {
        { "stored counter", tableKey, u"K1"_s, u"41"_s, u"000042"_s, u"42"_s, {} },
        { "padded stored counter", tableKey, u"K1"_s, u" 0041 "_s, u"000042"_s, u"42"_s, {} },
        { "missing counter: created with its default", tableKey, u"K1"_s, {}, u"000008"_s, u"8"_s,
            u"K1|7|N|K1 流水號 "_s },
        { "not a number", tableKey, u"K1"_s, u"x1"_s, u"000000"_s, u"0"_s, {} },
        { "allowance counter", allowance, u"TAXMC211AB2502"_s, u"9"_s, u"AB25020010"_s, u"10"_s, {} },
        { "allowance counter missing", allowance, u"TAXMC211AB2502"_s, {}, u"AB25020001"_s, u"1"_s,
            u"TAXMC211AB2502|0|C|折讓單流水號"_s },
        { "allowance counter not a number", allowance, u"TAXMC211AB2502"_s, u""_s, u"AB25020001"_s, u"1"_s,
            {} },
    };
    for (const Case &c : cases) {
        exec(u"DELETE FROM CMSKB"_s);
        parameterCalls.clear();
        // An invalid QVariant means no row, while an empty text is valid and is stored as such.
        if (c.stored.isValid())
            exec(u"INSERT INTO CMSKB (KB001,KB002,KB003) VALUES (?,?,'N')"_s, { c.key, c.stored });
        EXPECT_EQ(c.draw(*service), c.expected) << c.what;
        EXPECT_EQ(counter(c.key), c.after) << c.what;
        EXPECT_EQ(parameterCalls.join(u", "_s), c.parameterCall) << c.what;
    }

    // a reader that leaves the counter missing: the draw raises and leaves no transaction open
    exec(u"DELETE FROM CMSKB"_s);
    createsParameter = false;
    try {
        tableKey(*service);
        // Reached only when the draw did not raise; without it a missing error would pass
        // unnoticed.
        ADD_FAILURE() << "no error";
    } catch (const plat::Error &e) {
        EXPECT_EQ(e.message(), u"XXX CMSKB K1: counter not written"_s);
    }
    // An open transaction here would hold locks and take in the statements that follow on the same
    // connection.
    EXPECT_FALSE(company->inTransaction());
}

// Switches the context's database between calls on one service. It also separates numbers taken as
// text from numbers limited by width, and checks that failures leave the caller's number alone.
TEST_F(NumberingServiceTest, NumbersReadTheContextsDatabaseAtEachCall)
{
    exec(u"INSERT INTO CMSMQ (MQ001,MQ004,MQ005,MQ006) VALUES ('A1',1,2,4)"_s);
    // 2401150007 is the day 240115 followed by the serial 0007, so the next number is 2401150008.
    // The row 99 is there for the serial functions: as text it sorts above the long number.
    exec(u"INSERT INTO COPTC (TC001,TC002) VALUES ('A1','2401150007'),('A1','99')"_s);
    auto autoNo = [&](const QString &database, bool *ok) {
        // Preset to a mark, so that a failing call can be seen to leave the output untouched.
        QString number = u"?"_s;
        *ok = service->GetAutoNo(
            u"COPTC"_s, u"TC001,TC002"_s, QVariantList { u"A1"_s }, u"20240115"_s, database, number);
        return number;
    };
    bool ok = false;
    EXPECT_EQ(autoNo(QString(), &ok), u"2401150008"_s);
    EXPECT_TRUE(ok);
    // The highest value as text is 99, which gives 100; compared as numbers the long one would
    // win.
    EXPECT_EQ(service->GetSerial2(u"TC002"_s, u"COPTC"_s), 100); // the highest text
    // The only value 10 characters wide is 2401150007, above the int limit of 2147483647; it
    // counts as 0, and the answer is 1.
    EXPECT_EQ(service->GetSerial3(u"TC002"_s, u"COPTC"_s, 10), 1); // beyond an int: 0
    EXPECT_EQ(service->GetSerial3(u"TC002"_s, u"COPTC"_s, 4), 1); // none that wide

    // the company database is the context's as it stands now: "$$" names another one
    dbName = u"NOSUCH"_s;
    EXPECT_EQ(autoNo(QString(), &ok), u"?"_s);
    EXPECT_FALSE(ok);
    EXPECT_TRUE(Glb->runSqlError.contains(u"NOSUCH"_s)) << Glb->runSqlError.toStdString();
    // a database named by the caller
    EXPECT_EQ(autoNo(u"DEMO"_s, &ok), u"2401150008"_s);
    EXPECT_TRUE(ok);
    dbName = u"DEMO"_s;

    // failures: a missing table, a date kind that is not a number
    EXPECT_EQ(service->GetSerial2(u"TC002"_s, u"NOTABLE"_s), -1);
    Glb->SysValue[1] = u"x"_s;
    EXPECT_EQ(autoNo(QString(), &ok), u"?"_s);
    EXPECT_FALSE(ok);
    // The failures above are reported through return values and runSqlError, without a message to
    // the user.
    EXPECT_TRUE(messages->recorded().isEmpty());
}

// Feeds the service every shape of answer in the table below. A row with a value leads to a number
// of eight digits, starting at 1 when the value is null or not numeric; without such a row the
// result is an empty text.
TEST_F(NumberingServiceTest, MemberNumberFromTheServersAnswer)
{
    struct Case {
        const char *what;
        QVariant reply; // invalid: the call raises
        QString expected;
    };
    const QList<Case> cases = {
        { "highest number", QVariantList { QVariantList { u"00000041"_s } }, u"00000042"_s },
        { "no member yet", QVariantList { QVariantList { Null } }, u"00000001"_s },
        { "not a number", QVariantList { QVariantList { u"V1"_s } }, u"00000001"_s },
        { "an empty row", QVariantList { QVariantList {} }, QString() },
        { "no rows", QVariantList {}, QString() },
        { "not a row set", u"error text"_s, QString() },
        { "no server", QVariant(), QString() },
    };
    // An answer that cannot be used must neither raise nor be asked for again: each case expects
    // exactly one server call.
    for (const Case &c : cases) {
        reply = c.reply;
        serviceInputs.clear();
        EXPECT_EQ(service->DoGetVIPNO(), c.expected) << c.what;
        EXPECT_EQ(serviceInputs, QStringList { u"SimpleSQL|DEMO"_s }) << c.what;
    }
}
