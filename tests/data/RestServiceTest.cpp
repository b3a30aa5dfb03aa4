// RestService on its own: a table's rows inserted, updated and deleted by their
// key fields, the names it refuses, statements answered as JSON, the programs
// "/callotherwork" may start, queued jobs, ERP confirmations and the calls to
// another host, each failure leaving one error line.
#include "data/ServiceFixture.h"

#include "core/CallWork.h"
#include "core/RestReturn.h"
#include "core/TextUtils.h"
#include "data/RestService.h"
#include "platform/Errors.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

using qntest::ServiceFixture;

namespace {

class RestServiceTest : public ServiceFixture {
protected:
    QStringList systemTables() const override { return { u"ADMSA"_s }; }
    QStringList companyTables() const override { return { u"COPTC"_s, u"COPTD"_s }; }

    void SetUp() override
    {
        // Set before the base SetUp, as in the other tests that use the system database.
        glb.glb.SYSDBName = u"SYS"_s;
        ServiceFixture::SetUp();
        // The folder from which programs may start without being registered; a later test puts one
        // path inside it and one outside.
        glb.glb.ExePath = root.path() + u"/bin/"_s;
        // FLAG is the row version: 3 for 0001, which the update has to name, and 1 for 0002.
        exec(u"INSERT INTO COPTC (TC001,TC002,FLAG) VALUES ('A1','0001',3),('A1','0002',1)"_s);
        // The highest detail number is 0007, so the next one is expected to be 0008.
        exec(u"INSERT INTO COPTD (TD001,TD002,TD003) VALUES ('A1','0001','0007')"_s);
        service = std::make_unique<RestService>(*context,
            RestService::Hooks { [](const QString &param) -> QString {
                                    // A parameter with this text makes the conversion raise, which
                                    // lets a test follow an error from inside a hook.
                                    if (param == u"throw")
                                        throw plat::Error(u"bad options"_s);
                                    return u"<xml>"_s + param;
                                },
                [this](const QString &date, const QString &, const QString &, const QString &prog,
                    const QString &, const QString &user, const QString &param, const QString &,
                    const QString &, const QString &) {
                    // The converted parameter is recorded, so the test can see that the conversion
                    // ran before the job was queued.
                    calls.append(u"job "_s + date + u' ' + prog + u' ' + user + u' ' + param);
                    return true;
                },
                [this](bool, const QString &exe, const QString &prid, const QString &, const QString &,
                    const QString &, const QString &, const QString &, const QString &, const QString &,
                    const QString &, QString &msg) {
                    calls.append(u"run "_s + exe + u' ' + prid);
                    msg = u"started"_s;
                    return true;
                },
                [](const QString &, const QJsonObject *object, TDataSet *row, QString &msg) {
                    // The hook gets a null pointer when there is no object to write and has to
                    // answer false with a message.
                    if (!object) {
                        msg = u"XXX no object"_s;
                        return false;
                    }
                    // Copies each member of the JSON body into the field of the same name and
                    // leaves the other fields as they are.
                    for (auto it = object->begin(); it != object->end(); ++it)
                        row->fieldByName(it.key()).setAsString(it.value().toString());
                    return true;
                },
                [this](const QString &table, const QString &keys, const QVariant &values, const QString &date,
                    QString &number) {
                    // Records the first key value and the date, and always answers 0005. The
                    // number itself is NumberingService's affair and is tested there.
                    calls.append(u"autono "_s + table + u' ' + keys + u' '
                        + values.toList().value(0).toString() + u' ' + date);
                    number = u"0005"_s;
                    return true;
                },
                [this](const QString &company, const QString &user) {
                    // Writes the login into the fixture's own members, so a later hook call shows
                    // whether the request's user was in force.
                    companyID = company;
                    userID = user;
                },
                [this](const QString &prid, const QString &classID, const QString &key, const QVariant &data,
                    QStringList &list) {
                    const QVariantList values = data.toList();
                    // Picks out elements 0, 1 and 3 of the values; the company and the user stand
                    // in the last two.
                    calls.append(u"confirm "_s + prid + u' ' + classID + u' ' + key + u' '
                        + values.value(0).toString() + u' ' + values.value(1).toString() + u' '
                        + values.value(3).toString());
                    list.append(u"OK"_s);
                    return true;
                },
                [this](const QString &msg, const QString &prid, bool) { errors.append(prid + u' ' + msg); },
                [this](const QString &, const QString &url, QString &response, const QStringList &,
                    QStringList &result, QStringList *, int) {
                    calls.append(u"post "_s + url);
                    // The member posted selects the outcome: "throw" raises, an empty text fails,
                    // and any other text is the host's response.
                    if (posted == u"throw")
                        throw plat::Error(u"boom"_s);
                    // Added on success too, so a test can tell that this line is reported for a
                    // failed call only.
                    result.append(u"refused"_s);
                    response = posted;
                    return !posted.isEmpty();
                },
                [this](const QString &, const QString &url, const QString &, QString &response, QStringList &,
                    QStringList *, int) {
                    calls.append(u"post2 "_s + url);
                    // The second kind of call has a single outcome here, success with the response
                    // "done".
                    response = u"done"_s;
                    return true;
                },
                [this](const QString &select) { statements.append(u"select "_s + select); },
                [this](const QString &where) { statements.append(u"where "_s + where); } });
    }

    static QJsonObject reply(const QString &text) { return QJsonDocument::fromJson(text.toUtf8()).object(); }

    // What the hooks saw: outside calls, one line per logged error with its path in front, and the
    // SQL pieces handed over for display.
    QStringList calls, errors, statements;
    QString posted;
    std::unique_ptr<RestService> service;
};

} // namespace

// Takes rows through insert, update and delete in one sequence, each step building on the last,
// and then tries three refusals. The first half must leave the error list empty; each refusal must
// add exactly one line.
TEST_F(RestServiceTest, RowsByTheirKeyFields)
{
    // An empty last key value asks the service to find the number. For DETAIL it takes the highest
    // TD003 under A1/0001, which is 0007, and inserts 0008.
    QJsonObject r = reply(service->RESTTableInsert(u"DETAIL"_s, u"20260101"_s, u"COPTD"_s,
        u"TD001,TD002,TD003"_s, u"A1||0001||"_s, u"{\"TD004\":\"ITEM\"}"_s));
    EXPECT_EQ(r.value(u"result"_s).toBool(), true) << r.value(u"message"_s).toString().toStdString();
    EXPECT_EQ(r.value(u"data"_s).toString(), u"0008"_s);
    EXPECT_EQ(column(u"SELECT TD004 FROM COPTD WHERE TD003='0008'"_s), QStringList { u"ITEM"_s });
    // The key values appear as the parameters K0 to K2 and not as text in the statement.
    EXPECT_EQ(statements,
        (QStringList { u"select SELECT * FROM COPTD"_s,
            u"where  WHERE 1=1  AND (TD001=:K0)  AND (TD002=:K1)  AND (TD003=:K2) "_s }));

    // For MASTER the missing number comes from the numbering hook instead. The calls list below
    // holds one entry, so the DETAIL insert did not use that hook.
    r = reply(service->RESTTableInsert(
        u"MASTER"_s, u"20260101"_s, u"COPTC"_s, u"TC001,TC002"_s, u"B1||"_s, u"{\"TC004\":\"C1\"}"_s));
    EXPECT_EQ(r.value(u"data"_s).toString(), u"0005"_s);
    EXPECT_EQ(calls, QStringList { u"autono COPTC TC001,TC002 B1 20260101"_s });
    EXPECT_EQ(
        column(u"SELECT TC004 FROM COPTC WHERE TC001='B1' AND TC002='0005'"_s), QStringList { u"C1"_s });

    // Version 3 matches the FLAG stored in SetUp, so the row is found and changed.
    r = reply(
        service->RESTTableUpdate(u"COPTC"_s, u"TC001,TC002"_s, u"A1||0001"_s, 3, u"{\"TC004\":\"NEW\"}"_s));
    EXPECT_EQ(r.value(u"result"_s).toBool(), true) << r.value(u"message"_s).toString().toStdString();
    EXPECT_EQ(column(u"SELECT TC004 FROM COPTC WHERE TC002='0001'"_s), QStringList { u"NEW"_s });

    r = reply(service->RESTTableDelete(u"COPTC"_s, u"TC001,TC002"_s, u"A1||0002"_s, u"{}"_s));
    EXPECT_EQ(r.value(u"rowAffected"_s).toString(), u"1"_s);
    // 0001 and the newly inserted 0005 remain, so the delete hit the one row named by both keys.
    EXPECT_EQ(column(u"SELECT TC002 FROM COPTC ORDER BY TC002"_s), (QStringList { u"0001"_s, u"0005"_s }));
    EXPECT_EQ(errors, QStringList());

    // Refused: an existing key, a stale version, a body that is not JSON; one error line each.
    r = reply(
        service->RESTTableInsert(u"DATA"_s, QString(), u"COPTC"_s, u"TC001,TC002"_s, u"A1||0001"_s, u"{}"_s));
    EXPECT_TRUE(r.value(u"message"_s).toString().endsWith(u"XXX insert data key field data is exist!"_s));
    // Version 2 is below the 3 the row started with. FLAG is part of the WHERE clause, so a stale
    // version looks the same as a missing row, and the message shows the statement that found
    // nothing.
    r = reply(service->RESTTableUpdate(u"COPTC"_s, u"TC001,TC002"_s, u"A1||0001"_s, 2, u"{}"_s));
    EXPECT_EQ(r.value(u"message"_s).toString(),
        u"prid:/update XXX 找不到此筆資料! SELECT * FROM COPTC WHERE 1=1  AND (FLAG=:FLAG)  AND (TC001=:K0) "
        u" AND (TC002=:K1) "_s);
    // The row exists, yet the delete must fail on the body alone; the count at the end confirms
    // that it is still there.
    r = reply(service->RESTTableDelete(u"COPTC"_s, u"TC001,TC002"_s, u"A1||0001"_s, u"not json"_s));
    EXPECT_EQ(r.value(u"message"_s).toString(), u"prid:/delete XXX ParseJSON Error! "_s);
    EXPECT_EQ(errors.size(), 3);
    EXPECT_TRUE(errors.value(2).startsWith(u"/delete XXX ParseJSON"_s)) << errors.value(2).toStdString();
    EXPECT_EQ(column(u"SELECT COUNT(*) FROM COPTC"_s), QStringList { u"2"_s });
}

// Table and field names cannot be bound as parameters, so they are checked against the database
// before they enter a statement. Each refused name must produce its message and one error line.
TEST_F(RestServiceTest, NamesOutsideTheTableAreRefused)
{
    // 21 key fields are refused with the same message as none at all.
    const QString manyKeys = QStringList(21, u"TC001"_s).join(u',');
    const struct {
        QString table, keys, message;
    } cases[] = {
        { u"NOSUCH"_s, u"TC001"_s, u"XXX table not found:NOSUCH"_s },
        { u"COPTC;DROP TABLE COPTD"_s, u"TC001"_s, u"XXX table not found:COPTC;DROP TABLE COPTD"_s },
        { u"COPTC"_s, QString(), u"XXX key fields error!"_s },
        { u"COPTC"_s, manyKeys, u"XXX key fields error!"_s },
        { u"COPTC"_s, u"TC001) OR (1=1"_s, u"XXX COPTCFieldName not found:TC001) OR (1=1"_s },
    };
    // RESTAutoNo goes through the same name checks and writes no rows, so the cases can share one
    // set of data.
    for (const auto &c : cases) {
        const QJsonObject r
            = reply(service->RESTAutoNo(u"DETAIL"_s, u"20260101"_s, c.table, c.keys, u"A1||0001"_s));
        EXPECT_EQ(r.value(u"message"_s).toString(), u"prid:/autono "_s + c.message) << c.table.toStdString();
    }
    EXPECT_EQ(errors.size(), std::size(cases));
    // The table is still there with its one row, so the statement hidden in the second table name
    // was not run.
    EXPECT_EQ(column(u"SELECT COUNT(*) FROM COPTD"_s), QStringList { u"1"_s });
}

// Sends one SELECT through three entry points and compares how each returns the rows, then tries a
// statement that fails and a body without the sql member.
TEST_F(RestServiceTest, StatementsAnswerTheirRows)
{
    const QString body = u"{\"sql\":\"SELECT TC001,TC002 FROM COPTC ORDER BY TC002\"}"_s;
    // Here data is a text that itself holds the JSON array, so it has to be parsed a second time
    // to count the rows.
    const QJsonObject json = reply(service->RESTSimpleSQL(body, u"json"_s));
    EXPECT_EQ(json.value(u"message"_s).toString(), u"prid:/simplesql "_s);
    EXPECT_EQ(json.value(u"rowAffected"_s).toString(), u"2"_s);
    EXPECT_EQ(QJsonDocument::fromJson(json.value(u"data"_s).toString().toUtf8()).array().size(), 2);
    // This call returns data as an array within the reply, without the second parse.
    EXPECT_EQ(reply(service->RESTQnConfirm(body, u"text"_s)).value(u"data"_s).toArray().size(), 2);
    // For the format xml this call answers an empty text.
    EXPECT_EQ(service->RESTErpCounter(body, u"xml"_s), QString());
    // The statement is handed on for display as it came from the body.
    EXPECT_EQ(statements.value(0), u"select SELECT TC001,TC002 FROM COPTC ORDER BY TC002"_s);
    EXPECT_EQ(errors, QStringList());

    // A database error is turned into a reply that names the table, and does not reach the caller
    // as an exception.
    const QJsonObject fail
        = reply(service->RESTSimpleSQL(u"{\"sql\":\"SELECT * FROM NOSUCH\"}"_s, u"json"_s));
    EXPECT_EQ(fail.value(u"result"_s).toBool(), false);
    EXPECT_TRUE(fail.value(u"message"_s).toString().contains(u"NOSUCH"_s));
    EXPECT_EQ(reply(service->RESTSimpleSQL(u"{\"nosql\":1}"_s, u"json"_s)).value(u"message"_s).toString(),
        u"prid:/simplesql XXX ParseJSON Error! "_s);
    // One line for the failed statement and one for the body without sql; the successful calls
    // before added none.
    EXPECT_EQ(errors.size(), 2);
}

// Covers which programs may start and how a job's parameter is converted. A program outside the
// ExePath folder is refused until ADMSA registers it for that program id.
TEST_F(RestServiceTest, ProgramsAndJobs)
{
    const QString outside = root.path() + u"/elsewhere/tool.sh"_s;
    const QString inside = root.path() + u"/bin/tool.sh"_s;
    EXPECT_EQ(reply(service->RESTCallOtherWork(false, outside, u"P1"_s, u"DEMO"_s, u"U"_s, u"PW"_s, QString(),
                        QString(), QString(), QString(), QString()))
                  .value(u"message"_s)
                  .toString(),
        u"prid:/callotherwork XXX EXE not allowed:"_s + outside);
    // The refusal happens before the run hook, so nothing was started.
    EXPECT_EQ(calls, QStringList());
    // Registers tool.sh in the elsewhere folder for P1; file name and folder are separate columns
    // and together give the path refused above.
    system->execute(u"INSERT INTO ADMSA (SA001,SA003,SA004,SA005) VALUES ('P1','4','tool.sh','"_s
        + root.path() + u"/elsewhere')"_s);
    // The first path is now allowed by its ADMSA row, the second lies in the ExePath folder. Both
    // must reach the run hook with their full path.
    for (const QString &exe : { outside, inside })
        EXPECT_EQ(reply(service->RESTCallOtherWork(false, exe, u"P1"_s, u"DEMO"_s, u"U"_s, u"PW"_s, QString(),
                            QString(), QString(), QString(), QString()))
                      .value(u"result"_s)
                      .toBool(),
            true)
            << exe.toStdString();
    EXPECT_EQ(calls, (QStringList { u"run "_s + outside + u" P1"_s, u"run "_s + inside + u" P1"_s }));

    calls.clear();
    EXPECT_EQ(reply(service->RESTJobInsert(u"20240115"_s, u"1000"_s, u"DEMO"_s, u"TAXPB97"_s, u"K"_s, u"U1"_s,
                        u"[]"_s, QString(), QString(), QString()))
                  .value(u"result"_s)
                  .toBool(),
        true);
    // The parameter arrives as "<xml>[]", so it was converted before it was queued.
    EXPECT_EQ(calls, QStringList { u"job 20240115 TAXPB97 U1 <xml>[]"_s });
    // The conversion raises for this parameter. The error becomes the reply's message, and calls
    // keeps its single job because nothing was queued.
    const QJsonObject bad = reply(service->RESTJobInsert(u"20240115"_s, u"1000"_s, u"DEMO"_s, u"TAXPB97"_s,
        u"K"_s, u"U1"_s, u"throw"_s, QString(), QString(), QString()));
    EXPECT_EQ(bad.value(u"message"_s).toString(), u"prid:/job_insert bad options"_s);
    // The two failures of this test in order, each under the path of its own call.
    EXPECT_EQ(errors,
        (QStringList { u"/callotherwork XXX EXE not allowed:"_s + outside, u"/job_insert bad options"_s }));
}

// The request carries its own company and user. They have to be logged on before the confirmation
// runs, since the confirmation works under that login.
TEST_F(RestServiceTest, ErpConfirmLogsOnAsTheRequestsUser)
{
    // A complete body: the second half of the test shows that a missing member is an error, so the
    // empty ones are sent as well.
    const QString body
        = u"{\"transManagerId\":\"T1\",\"classId\":\"C.X\",\"companyId\":\"C09\",\"kind1\":\"K\","
          u"\"userId\":\"U9\",\"log\":\"\",\"action\":\"A\",\"key1\":\"1\",\"key2\":\"2\","
          u"\"flag\":\"x\",\"confirmDate1\":\"\",\"confirmDate2\":\"\"}"_s;
    const QJsonObject r = reply(service->RESTErpConfirm(body));
    EXPECT_EQ(r.value(u"result"_s).toBool(), true);
    EXPECT_EQ(r.value(u"message"_s).toString(), u"prid:/erpConfirm "_s + LinesText({ u"OK"_s }));
    // key1 and key2 are joined as 1-2, and C09 and U9 replace the fixture's own login in the
    // values passed on.
    EXPECT_EQ(calls, QStringList { u"confirm T1 C.X 1-2 TXNT1 C09 U9"_s });

    // classId is reported as missing while transManagerId is present, so the message names the
    // member at fault.
    const QJsonObject bad = reply(service->RESTErpConfirm(u"{\"transManagerId\":\"1\"}"_s));
    EXPECT_EQ(bad.value(u"result"_s).toBool(), false);
    EXPECT_TRUE(bad.value(u"message"_s).toString().contains(u"XXX ParseJSON Error! classId"_s));
    EXPECT_EQ(errors.size(), 1);
}

// These calls fill a TRestReturn supplied by the caller instead of returning a JSON text. Success,
// refusal and an exception must each end up in its fields, and none may escape as an exception.
TEST_F(RestServiceTest, CallsToAnotherHostAnswerInTheReturn)
{
    // The same object is used for all cases, so each call has to overwrite what the previous one
    // left in it.
    TRestReturn answer;
    QStringList json;
    const struct {
        QString posted;
        bool result;
        QString message, errorLog;
    } cases[] = {
        { u"plain"_s, true, u"plain"_s, QString() },
        { QString(), false, QString(), u"refused"_s },
        { u"throw"_s, false, QString(), u"XXX RESTQnCounter httpPost:boom"_s },
    };
    // On success the response becomes the message and errorLog is empty, although the hook added
    // "refused"; on failure that line becomes errorLog. An exception is reported there with the
    // name of the call in front.
    for (const auto &c : cases) {
        posted = c.posted;
        json.clear();
        service->RESTQnCounter(answer, u"http://h"_s, u"K"_s, u"P"_s, json);
        EXPECT_EQ(answer.result, c.result) << c.posted.toStdString();
        EXPECT_EQ(answer.message, c.message) << c.posted.toStdString();
        EXPECT_EQ(answer.errorLog, c.errorLog) << c.posted.toStdString();
    }
    // The service adds the path and the query to the host, with the company C01 in the data part.
    EXPECT_EQ(calls.value(0), u"post http://h/getcounter?kind=K&param=P&data=C01||"_s);

    TCallWork work;
    work.prId = u"P9"_s;
    QStringList list;
    // This call goes through the second post hook, and its response is taken over as the message.
    service->RESTQnCallWork(answer, false, &work, list, 5);
    EXPECT_EQ(answer.result, true);
    EXPECT_EQ(answer.message, u"done"_s);
    // The user comes from the login and the program from the work record, where no other member
    // was set.
    EXPECT_TRUE(calls.last().contains(u"userId=ADMIN&progId=P9"_s)) << calls.last().toStdString();
}
