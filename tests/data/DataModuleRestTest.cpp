// The REST request handlers of the data module on an embedded installation.
#include "DataModuleFixture.h"

#include "core/RestReturn.h"

#include <QJsonDocument>
#include <QJsonObject>

using namespace Qt::StringLiterals;

namespace {

// Works on two databases: SYS for programs and error rows, DEMO for the documents. The handlers
// are called directly, without a server, and answer with JSON text that reply() parses.
class RestHandlers : public qntest::DataModuleFixture {
protected:
    QStringList systemTables() const override
    {
        return DataModuleFixture::systemTables() << u"ADMSA"_s << u"SYSKA"_s;
    }
    QStringList companyTables() const override
    {
        return DataModuleFixture::companyTables() << u"COPTC"_s << u"COPTD"_s;
    }

    void SetUp() override
    {
        DataModuleFixture::SetUp();
        // The rows can be stored only after the base class has set up the databases. FLAG is the
        // version that RESTTableUpdate compares, 3 and 1 here. Detail 0007 under A1/0001 makes
        // 0008 the next number there, while A1/0002 has no detail yet.
        plat::db::Connection company(connectionString(u"DEMO"_s));
        company.execute(u"INSERT INTO COPTC (TC001,TC002,FLAG) VALUES ('A1','0001',3)"_s);
        company.execute(u"INSERT INTO COPTC (TC001,TC002,FLAG) VALUES ('A1','0002',1)"_s);
        company.execute(u"INSERT INTO COPTD (TD001,TD002,TD003) VALUES ('A1','0001','0007')"_s);
    }

    // Opens its own connection, so it sees what the handlers have stored in the database, not what
    // their connection holds. The statement must give a row with a number in its first column.
    int count(const QString &sql)
    {
        plat::db::Connection company(connectionString(u"DEMO"_s));
        plat::db::Query q(&company);
        q.setSQL(sql);
        q.open();
        return q.field(0)->value().toInt();
    }

    // Text that is no JSON object gives an empty one, in which every toBool() is false and every
    // toString() empty.
    static QJsonObject reply(const QString &text) { return QJsonDocument::fromJson(text.toUtf8()).object(); }
};

TEST_F(RestHandlers, DeleteByKeyRemovesOnlyThatRow)
{
    // Key columns are separated by commas and their values, in the same order, by ||. The row has
    // FLAG 3, yet the 0 given here does not hold the deletion back.
    const QJsonObject r
        = reply(dm->RESTTableDelete(mtDelete, u"COPTC"_s, u"TC001,TC002"_s, u"A1||0001"_s, 0, u"{}"_s));
    EXPECT_EQ(r.value(u"result"_s).toBool(), true);
    EXPECT_EQ(r.value(u"rowAffected"_s).toString(), u"1"_s);
    EXPECT_EQ(r.value(u"message"_s).toString(), u"prid:/delete "_s);
    EXPECT_EQ(count(u"SELECT COUNT(*) FROM COPTC"_s), 1);
}

// Names that are not the table's, and values meant to break out of their quotes.
TEST_F(RestHandlers, HostileNamesAndValuesChangeNothing)
{
    struct Case {
        const char *table, *fields, *values;
        bool badName;
    };
    // The first four cases name a table or column that does not exist. The last two use real names
    // and carry the quotes in the values: 0001') OR ('1'='1 would make a bracketed condition true
    // for every row if it were pasted between the quotes unchanged.
    const Case cases[] = {
        { "NOSUCH", "TC001", "A1", true },
        { "COPTC;DROP TABLE COPTD", "TC001", "A1", true },
        { "COPTC", "TC001) OR (1=1", "A1", true },
        { "COPTC", "NOSUCH", "A1", true },
        { "COPTC", "TC001,TC002", "A1||0001') OR ('1'='1", false },
        { "COPTC", "TC001,TC002", "x' OR '1'='1||0003", false },
    };
    for (const Case &c : cases) {
        const QString in = QString::fromUtf8(c.table) + u" "_s + QString::fromUtf8(c.fields) + u" "_s
            + QString::fromUtf8(c.values);
        const QJsonObject del = reply(dm->RESTTableDelete(mtDelete, QString::fromUtf8(c.table),
            QString::fromUtf8(c.fields), QString::fromUtf8(c.values), 0, u"{}"_s));
        EXPECT_EQ(del.value(u"rowAffected"_s).toString(), u"0"_s)
            << "RESTTableDelete(" << in.toStdString() << ")";
        // 3 is the FLAG of row 0001, so a wrong version is not what stops the update.
        const QJsonObject upd = reply(dm->RESTTableUpdate(mtPut, QString::fromUtf8(c.table),
            QString::fromUtf8(c.fields), QString::fromUtf8(c.values), 3, u"{\"TC004\":\"X\"}"_s));
        EXPECT_EQ(upd.value(u"result"_s).toBool(), false) << "RESTTableUpdate(" << in.toStdString() << ")";
        const QJsonObject no = reply(dm->RESTAutoNo(u"DETAIL"_s, u"20260101"_s, QString::fromUtf8(c.table),
            QString::fromUtf8(c.fields) + u",TD003"_s, QString::fromUtf8(c.values), false));
        EXPECT_EQ(no.value(u"result"_s).toBool(), false) << "RESTAutoNo(" << in.toStdString() << ")";
        const QJsonObject ins
            = reply(dm->RESTTableInsert(u"DATA"_s, u"20260101"_s, QString::fromUtf8(c.table),
                QString::fromUtf8(c.fields), QString::fromUtf8(c.values), u"{}"_s, false));
        // A hostile value is only a value; these are longer than their key columns, so they are refused
        // whole rather than stored cut (QuoteInKeyValueIsStoredAsText stores one that fits).
        EXPECT_EQ(ins.value(u"result"_s).toBool(), false) << "RESTTableInsert(" << in.toStdString() << ")";
    }
    // Both rows are still there and neither has the X of the update. The two counts after it show
    // that nothing was added and that COPTD was not dropped.
    EXPECT_EQ(count(u"SELECT COUNT(*) FROM COPTC WHERE TC002 IN ('0001','0002') AND TC004 IS NULL"_s), 2);
    EXPECT_EQ(count(u"SELECT COUNT(*) FROM COPTC"_s), 2);
    EXPECT_EQ(count(u"SELECT COUNT(*) FROM COPTD"_s), 1);
}

TEST_F(RestHandlers, QuoteInKeyValueIsStoredAsText)
{
    // B'1 fits its column, so it is stored as given. In the count below the same quote is doubled,
    // as SQL text requires.
    const QJsonObject r = reply(dm->RESTTableInsert(u"DATA"_s, u"20260101"_s, u"COPTC"_s, u"TC001,TC002"_s,
        u"B'1||0009"_s, u"{\"TC004\":\"C1\"}"_s, false));
    EXPECT_EQ(r.value(u"result"_s).toBool(), true) << r.value(u"message"_s).toString().toStdString();
    EXPECT_EQ(count(u"SELECT COUNT(*) FROM COPTC WHERE TC001='B''1' AND TC002='0009' AND TC004='C1'"_s), 1);
}

TEST_F(RestHandlers, AutoNoDetail)
{
    // The number follows the last TD003 under the same key, with four digits: 0007 gives 0008, and
    // a key without details gives 0001. The type is accepted in small letters too; FOOT is
    // refused.
    struct Case {
        QString type, values, ok, data;
    };
    const Case cases[] = {
        { u"DETAIL"_s, u"A1||0001"_s, u"true"_s, u"0008"_s },
        { u"detail"_s, u"A1||0002"_s, u"true"_s, u"0001"_s },
        { u"FOOT"_s, u"A1||0001"_s, u"false"_s, QString() },
    };
    for (const Case &c : cases) {
        const QJsonObject r = reply(
            dm->RESTAutoNo(c.type, u"20260101"_s, u"COPTD"_s, u"TD001,TD002,TD003"_s, c.values, false));
        EXPECT_EQ(r.value(u"result"_s).toBool() ? u"true"_s : u"false"_s, c.ok)
            << "RESTAutoNo(" << c.type.toStdString() << ", " << c.values.toStdString() << ")";
        EXPECT_EQ(r.value(u"data"_s).toString(), c.data)
            << "RESTAutoNo(" << c.type.toStdString() << ", " << c.values.toStdString() << ")";
    }
    EXPECT_EQ(
        reply(dm->RESTAutoNo(u"FOOT"_s, u""_s, u"COPTD"_s, u"TD001,TD002,TD003"_s, u"A1||0001"_s, false))
            .value(u"message"_s)
            .toString(),
        u"prid:/autono ;param type error!"_s);
}

TEST_F(RestHandlers, InsertDetailNumbersAndRefusesExistingKey)
{
    // The trailing || leaves TD003 empty: the handler fills it with the next number, as RESTAutoNo
    // would, and returns that number in data.
    QJsonObject r = reply(dm->RESTTableInsert(u"DETAIL"_s, u"20260101"_s, u"COPTD"_s, u"TD001,TD002,TD003"_s,
        u"A1||0001||"_s, u"{\"TD004\":\"ITEM\"}"_s, false));
    EXPECT_EQ(r.value(u"result"_s).toBool(), true) << r.value(u"message"_s).toString().toStdString();
    EXPECT_EQ(r.value(u"data"_s).toString(), u"0008"_s);
    EXPECT_EQ(count(u"SELECT COUNT(*) FROM COPTD WHERE TD003='0008' AND TD004='ITEM'"_s), 1);

    r = reply(
        dm->RESTTableInsert(u"DATA"_s, u""_s, u"COPTC"_s, u"TC001,TC002"_s, u"A1||0001"_s, u"{}"_s, false));
    EXPECT_EQ(r.value(u"result"_s).toBool(), false);
    EXPECT_EQ(r.value(u"rowAffected"_s).toString(), u"0"_s);
    EXPECT_TRUE(r.value(u"message"_s).toString().endsWith(u"XXX insert data key field data is exist!"_s));

    // 0005 is a free key, so the body alone causes this refusal.
    r = reply(dm->RESTTableInsert(
        u"DATA"_s, u""_s, u"COPTC"_s, u"TC001,TC002"_s, u"A1||0005"_s, u"not json"_s, false));
    EXPECT_EQ(r.value(u"message"_s).toString(), u"prid:/insert XXX ParseJSON Error! "_s);
}

TEST_F(RestHandlers, UpdateChecksTheVersion)
{
    // The row exists with FLAG 3, so version 2 does not match. The answer says that no such row
    // was found, not that the version differs.
    QJsonObject r = reply(
        dm->RESTTableUpdate(mtPut, u"COPTC"_s, u"TC001,TC002"_s, u"A1||0001"_s, 2, u"{\"TC004\":\"NEW\"}"_s));
    EXPECT_EQ(r.value(u"result"_s).toBool(), false);
    EXPECT_TRUE(r.value(u"message"_s).toString().startsWith(u"prid:/update XXX 找不到此筆資料!"_s));

    r = reply(
        dm->RESTTableUpdate(mtPut, u"COPTC"_s, u"TC001,TC002"_s, u"A1||0001"_s, 3, u"{\"TC004\":\"NEW\"}"_s));
    EXPECT_EQ(r.value(u"result"_s).toBool(), true) << r.value(u"message"_s).toString().toStdString();
    EXPECT_EQ(count(u"SELECT COUNT(*) FROM COPTC WHERE TC002='0001' AND TC004='NEW'"_s), 1);

    // Part of the key is accepted. A1 alone fits both rows, and 1 is the FLAG that 0002 was stored
    // with.
    r = reply(dm->RESTTableUpdate(mtPut, u"COPTC"_s, u"TC001"_s, u"A1"_s, 1, u"{\"TC004\":\"X\"}"_s));
    EXPECT_EQ(r.value(u"result"_s).toBool(), true);
}

TEST_F(RestHandlers, SimpleSqlForms)
{
    const QString body = u"{\"sql\":\"SELECT TC001,TC002 FROM COPTC ORDER BY TC002\"}"_s;
    // In the json form data is a string that holds a JSON array and has to be parsed once more,
    // and the row count is a string. In the text form data is a real array and the count a number.
    const QJsonObject json = reply(dm->RESTSimpleSQL(body, u"json"_s));
    EXPECT_EQ(json.value(u"result"_s).toBool(), true);
    EXPECT_EQ(json.value(u"message"_s).toString(), u"prid:/simplesql "_s);
    EXPECT_EQ(json.value(u"rowAffected"_s).toString(), u"2"_s);
    EXPECT_EQ(QJsonDocument::fromJson(json.value(u"data"_s).toString().toUtf8()).array().size(), 2);

    const QJsonObject text = reply(dm->RESTSimpleSQL(body, u"text"_s));
    EXPECT_EQ(text.value(u"rowAffected"_s).toInt(), 2);
    EXPECT_EQ(text.value(u"data"_s).toArray().size(), 2);

    // An unknown form gives an empty text, not a JSON reply with result false.
    EXPECT_EQ(dm->RESTSimpleSQL(body, u"xml"_s), QString());
    const QJsonObject bad = reply(dm->RESTSimpleSQL(u"{\"nosql\":1}"_s, u"json"_s));
    EXPECT_EQ(bad.value(u"result"_s).toBool(), false);
    const QJsonObject fail = reply(dm->RESTSimpleSQL(u"{\"sql\":\"SELECT * FROM NOSUCH\"}"_s, u"text"_s));
    EXPECT_EQ(fail.value(u"result"_s).toBool(), false);
    EXPECT_EQ(fail.value(u"data"_s).toArray().size(), 0);
}

TEST_F(RestHandlers, CallOtherWorkRefusesOutsidePrograms)
{
    const QString outside = root.path() + u"/elsewhere/tool.sh"_s;
    const QJsonObject r = reply(dm->RESTCallOtherWork(false, outside, u"P1"_s, u"DEMO"_s, u"U"_s, u"PW"_s,
        QString(), QString(), QString(), QString(), QString()));
    EXPECT_EQ(r.value(u"result"_s).toBool(), false);
    EXPECT_EQ(r.value(u"message"_s).toString(), u"prid:/callotherwork XXX EXE not allowed:"_s + outside);

    // This path begins with exePath but leads out of it through .., so comparing the beginning of
    // the text would let it pass. The message repeats the path as it was given.
    const QString escaping = exePath + u"../elsewhere/tool.sh"_s;
    EXPECT_EQ(reply(dm->RESTCallOtherWork(false, escaping, u"P1"_s, u"DEMO"_s, u"U"_s, u"PW"_s, QString(),
                        QString(), QString(), QString(), QString()))
                  .value(u"message"_s)
                  .toString(),
        u"prid:/callotherwork XXX EXE not allowed:"_s + escaping);

    // Registered as an outside program: allowed (it then fails as missing).
    {
        // The block closes the connection before the handler is called again. SA001 matches the
        // program id P1, and SA005 with SA004 make up the path in outside.
        plat::db::Connection system(connectionString(u"SYS"_s));
        system.execute(u"INSERT INTO ADMSA (SA001,SA003,SA004,SA005) VALUES ('P1','4','tool.sh','"_s
            + root.path() + u"/elsewhere')"_s);
    }
    const QString msg = reply(dm->RESTCallOtherWork(false, outside, u"P1"_s, u"DEMO"_s, u"U"_s, u"PW"_s,
                                  QString(), QString(), QString(), QString(), QString()))
                            .value(u"message"_s)
                            .toString();
    // Nothing creates tool.sh, so the call passes the permission check, stops at the file check
    // and starts no program.
    EXPECT_FALSE(msg.contains(u"not allowed"_s)) << msg.toStdString();
    EXPECT_TRUE(msg.contains(u"EXE file not exist"_s)) << msg.toStdString();
}

TEST_F(RestHandlers, FailuresWriteAnErrorRow)
{
    // The reply is ignored: what counts is the row in SYSKD of the system database. The expected 1
    // means that the table starts empty and this failure writes a single row.
    dm->RESTTableDelete(mtDelete, u"NOSUCH"_s, u"A"_s, u"1"_s, 0, u"{}"_s);
    plat::db::Connection system(connectionString(u"SYS"_s));
    plat::db::Query q(&system);
    q.setSQL(u"SELECT COUNT(*) FROM SYSKD"_s);
    q.open();
    EXPECT_EQ(q.field(0)->value().toInt(), 1);
}

TEST_F(RestHandlers, JobInsertQueuesOnceForAKey)
{
    const QString first = dm->RESTJobInsert(u"20240115"_s, u"1000"_s, u"DEMO"_s, u"TAXPB97"_s, u"報表"_s,
        u"ADMIN"_s, u"[]"_s, QString(), QString(), QString());
    EXPECT_EQ(reply(first).value(u"result"_s).toBool(), true) << first.toStdString();
    EXPECT_EQ(reply(first).value(u"data"_s).toString(), u"[]"_s);
    // Date, time, company and program are the same and only the user differs, so the user is not
    // part of the key that makes a job unique.
    const QString again = dm->RESTJobInsert(u"20240115"_s, u"1000"_s, u"DEMO"_s, u"TAXPB97"_s, u"報表"_s,
        u"USER2"_s, u"[]"_s, QString(), QString(), QString());
    EXPECT_EQ(reply(again).value(u"result"_s).toBool(), false) << again.toStdString();
}

TEST_F(RestHandlers, ErpConfirmRefusesAnIncompleteBody)
{
    QStringList result;
    // The first body is no JSON; the second is valid JSON with transManagerId alone. Both are
    // reported as ParseJSON Error, so that text also covers absent fields. result is only passed
    // on and not examined.
    for (const QString &body : { u"not json"_s, u"{\"transManagerId\":\"1\"}"_s }) {
        const QJsonObject r = reply(dm->RESTErpConfirm(body, QString(), result));
        EXPECT_EQ(r.value(u"result"_s).toBool(), false) << "RESTErpConfirm(" << body.toStdString() << ")";
        EXPECT_TRUE(r.value(u"message"_s).toString().contains(u"ParseJSON Error"_s))
            << "RESTErpConfirm(" << body.toStdString() << ")";
    }
}

} // namespace
