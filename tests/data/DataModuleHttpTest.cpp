// HTTP and REST clients of the data module against a loopback server.
#include "DataModuleFixture.h"

#include "core/CallWork.h"
#include "core/Global.h"
#include "core/RestReturn.h"
#include "data/RestClient.h"
#include "platform/Clock.h"
#include "platform/db/Dataset.h"
#include "platform/db/Field.h"
#include "support/RecordingHttpServer.h"

#include <QDomDocument>
#include <QJsonObject>
#include <QTcpServer>

using namespace Qt::StringLiterals;

namespace qntest {
namespace {

// Drives the HTTP and REST methods of dm against a loopback server that replies with prepared
// answers and records what it receives. A test queues answers with setAnswers, calls a method of
// dm, then compares the return value, the output arguments and the log lines, and usually reads
// the recorded requests to see what really went over the wire. Answers are handed out in the order
// they were queued, so the order of the calls in a test must match it. Connection failures are
// provoked with closedUrl instead of an answer. Some methods also report through the global Glb,
// which tests seed beforehand to tell a changed value from an untouched one.
class DataModuleHttpTest : public DataModuleFixture {
protected:
    void SetUp() override
    {
        // The base set-up runs first. A port of 0 would mean that the server isn't listening, and
        // a fatal failure here makes the framework skip the test body.
        DataModuleFixture::SetUp();
        ASSERT_NE(server.port(), 0);
    }
    QString url(const QString &path) const { return server.baseUrl() + path; }
    // A port on which nobody listens.
    static QString closedUrl()
    {
        // Listening without a port number lets the system pick a free one. Once the probe is
        // closed again, a connection to that port is refused at once instead of running into a
        // timeout.
        QTcpServer probe;
        probe.listen(QHostAddress::LocalHost);
        // Has to be read before close(), since a server that no longer listens reports port 0.
        const quint16 port = probe.serverPort();
        probe.close();
        return u"http://127.0.0.1:"_s + QString::number(port) + u"/x"_s;
    }
    static QString writeFile(const QString &path, const QByteArray &bytes)
    {
        QFile f(path);
        // EXPECT rather than ASSERT, because the ASSERT macros can't be used in a function that
        // returns a value. The file is closed when f goes out of scope, so the bytes are on disk
        // before the caller uses the path.
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return path;
    }
    static QByteArray readFile(const QString &path)
    {
        QFile f(path);
        // A missing file and an empty one both give an empty array, so a match with non-empty
        // bytes also proves that the file exists.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    RecordingHttpServer server;
};

TEST_F(DataModuleHttpTest, HttpPostSendsFormAndLogsStatus)
{
    // The reply is UTF-8 but its content type names no charset, so the response text below comes
    // out right only if UTF-8 is assumed.
    server.setAnswers({ { 200, QString(u"回應"_s).toUtf8(), "text/plain" } });
    QString response;
    QStringList log, json;
    EXPECT_TRUE(dm->httpPost(
        u"通知"_s, url(u"/p?a=1"_s), response, { u"message=你好 &x"_s, u"TOKEN=t1"_s }, log, &json, 5));
    EXPECT_EQ(response, u"回應"_s);
    EXPECT_EQ(json, QStringList { u"回應"_s });
    const auto requests = server.requests();
    ASSERT_EQ(requests.size(), 1);
    EXPECT_EQ(requests[0].method, "POST");
    EXPECT_EQ(requests[0].target, "/p?a=1");
    EXPECT_EQ(requests[0].headers.value("content-type"), "application/x-www-form-urlencoded");
    EXPECT_EQ(requests[0].headers.value("user-agent"), "Mozilla/3.0 (compatible; Indy Library)");
    // The decoded form shows the pairs joined by "&". The raw form in the next check tells
    // separators from data: the "&" inside the message value becomes %26 and the blank %20, while
    // the "&" before TOKEN stays as it is.
    EXPECT_EQ(QUrl::fromPercentEncoding(requests[0].body), u"message=你好 &x&TOKEN=t1"_s);
    EXPECT_EQ(requests[0].body, "message=%E4%BD%A0%E5%A5%BD%20%26x&TOKEN=t1");
    // One line is written before the request and one after it. The second pins an elapsed time of
    // 0 seconds, so the exchange has to be quick.
    ASSERT_EQ(log.size(), 2);
    EXPECT_TRUE(log[0].endsWith(u" 通知 httpPOST:"_s + url(u"/p?a=1"_s))) << log[0].toStdString();
    EXPECT_TRUE(log[1].contains(u" httpPost 秒數:0 POST 後回應:  HTTP/1.1 200 OK"_s)) << log[1].toStdString();
}

TEST_F(DataModuleHttpTest, HttpPostAndGetFailOnErrorStatusOrNoServer)
{
    // The 500 is used up by httpPost and the 404 by httpGet.
    server.setAnswers({ { 500, "boom", "text/plain" }, { 404, "", "text/plain" } });
    // Seeded so that the check after the call can tell that a failed post leaves the caller's text
    // alone.
    QString response = u"keep"_s;
    QStringList log;
    EXPECT_FALSE(dm->httpPost(u"c"_s, url(u"/p"_s), response, {}, log, nullptr, -1));
    EXPECT_EQ(response, u"keep"_s);
    EXPECT_TRUE(log.last().contains(u" httpPost 意外中斷 秒數:0  HTTP/1.1 500"_s))
        << log.last().toStdString();

    // Seeded to show when httpGet sets it: an error status replaces it with "404 Not Found", while
    // a refused connection further down leaves "old" in place. Callers therefore have to go by the
    // return value, not by ErrMsg.
    Glb->ErrMsg = u"old"_s;
    log.clear();
    EXPECT_FALSE(dm->httpGet(u"c"_s, url(u"/g"_s), response, log, nullptr, 3));
    EXPECT_EQ(Glb->ErrMsg, u"404 Not Found"_s);
    EXPECT_TRUE(log[0].endsWith(u" cidHttp httpGet:"_s + url(u"/g"_s))) << log[0].toStdString();

    // Seeded again, because the call before left the 404 text here.
    Glb->ErrMsg = u"old"_s;
    EXPECT_FALSE(dm->httpGet(u"c"_s, closedUrl(), response, log, nullptr, 3));
    EXPECT_EQ(Glb->ErrMsg, u"old"_s);
}

TEST_F(DataModuleHttpTest, HttpPost2SendsJsonAndReportsFailureText)
{
    server.setAnswers({ { 200, QString(u"{\"a\":\"好\"}"_s).toUtf8(), "application/json; charset=utf-8" } });
    QString response;
    QStringList log, json;
    EXPECT_TRUE(dm->httpPost2(u"c"_s, url(u"/j"_s), u"{\"k\":\"值\"}"_s, response, log, &json, -1));
    EXPECT_EQ(response, u"{\"a\":\"好\"}"_s);
    const auto requests = server.requests();
    ASSERT_EQ(requests.size(), 1);
    EXPECT_EQ(requests[0].headers.value("content-type"), "application/json");
    EXPECT_EQ(requests[0].headers.value("accept"), "application/json, text/plain;q=0.9, text/html;q=0.8");
    // The JSON text goes out as plain UTF-8, without the percent-encoding that httpPost applies to
    // its form pairs.
    EXPECT_EQ(QString::fromUtf8(requests[0].body), u"{\"k\":\"值\"}"_s);

    log.clear();
    // Unlike httpPost, a failure here overwrites response with an error text, and the same text
    // ends the last log line. The return value must be checked before response is parsed as JSON.
    EXPECT_FALSE(dm->httpPost2(u"c"_s, closedUrl(), u"{}"_s, response, log, nullptr, 2));
    EXPECT_TRUE(response.startsWith(u"XXX call httpPost2:"_s)) << response.toStdString();
    EXPECT_TRUE(log.last().endsWith(u" POST 後回應:  "_s + response)) << log.last().toStdString();
}

TEST_F(DataModuleHttpTest, CurlPostSendsFileAndKeepsReplyFile)
{
    QStringList log, reply;
    // An empty file path is refused before anything is sent: the log holds just the complaint and
    // the server has seen no request.
    EXPECT_FALSE(dm->curlPost(u"c"_s, url(u"/t"_s), QString(), log, reply, 5));
    EXPECT_EQ(log, QStringList { u"XXX curlPost xJsonFile 參數檔 不可空白"_s });
    EXPECT_TRUE(server.requests().isEmpty());

    const QString body = glb.glb.MyDataPath + u"req.json"_s;
    writeFile(body, QString(u"{\"text\":\"中文\"}"_s).toUtf8());
    // Both answers are queued at once, the 400 for the second post further down. The four bytes
    // are 中文 in Big5, A4 A4 for 中 and A4 E5 for 文, so they would be misread as UTF-8.
    server.setAnswers({ { 200, "\xA4\xA4\xA4\xE5", "text/plain" }, { 400, "bad", "text/plain" } });
    log.clear();
    EXPECT_TRUE(dm->curlPost(u"c"_s, url(u"/t"_s), body, log, reply, 5));
    EXPECT_EQ(reply, QStringList { u"中文"_s }); // the reply file is read in the system code page
    // The reply file is named after the request file, here req.json.LOG, and keeps the bytes as
    // received. Decoding happens when it is read into reply.
    EXPECT_EQ(readFile(body + u".LOG"_s), "\xA4\xA4\xA4\xE5");
    EXPECT_FALSE(QFile::exists(glb.glb.MyDataPath + u"curlPost.bat"_s));
    const auto requests = server.requests();
    // A count of one also confirms that the refused call above sent nothing.
    ASSERT_EQ(requests.size(), 1);
    EXPECT_EQ(requests[0].headers.value("content-type"), "application/json");
    EXPECT_EQ(QString::fromUtf8(requests[0].body), u"{\"text\":\"中文\"}"_s);
    EXPECT_TRUE(log.last().contains(u" curlPost 秒數:0 POST 後回應:  中文\r\n"_s))
        << log.last().toStdString();

    // An error status is a failure, with the reply still kept.
    log.clear();
    // The list still holds 中文 from the call before. Finding just "bad" afterwards shows that reply
    // is replaced, not appended to.
    EXPECT_FALSE(dm->curlPost(u"c"_s, url(u"/t"_s), body, log, reply, 5));
    EXPECT_EQ(reply, QStringList { u"bad"_s });
    // On failure the error stands between the usual first and last lines, as the second of three.
    ASSERT_EQ(log.size(), 3);
    EXPECT_TRUE(log[1].startsWith(u"XXX "_s) && log[1].contains(u"400"_s)) << log[1].toStdString();

    log.clear();
    EXPECT_FALSE(dm->curlPost(u"c"_s, closedUrl(), body, log, reply, 2));
    EXPECT_TRUE(log[1].startsWith(u"XXX "_s)) << log[1].toStdString();
}

TEST_F(DataModuleHttpTest, CurlPost2WritesRequestFileWithBom)
{
    // curlPost2 names its files after the time of day, so 07:08:09 and 12 ms give 07-08-09-012.
    // Without a fixed clock the names couldn't be predicted.
    plat::ScopedFixedClock clock(QDateTime(QDate(2024, 5, 6), QTime(7, 8, 9, 12)));
    // The hex escape \xBF ends here because "o" isn't a hex digit. A letter from a to f in its
    // place would be drawn into the escape.
    server.setAnswers({ { 200, "\xEF\xBB\xBFok", "text/plain" } });
    QStringList log, reply;
    EXPECT_TRUE(dm->curlPost2(u"c"_s, url(u"/t2"_s), { u"{"_s, u"\"a\":\"甲\"}"_s }, log, reply, 5));
    // The file starts with the byte order mark and each line ends in CR LF, the last one too:
    // mark, "{", CR LF, second line, CR LF.
    const QByteArray expected = "\xEF\xBB\xBF{\r\n" + QString(u"\"a\":\"甲\"}"_s).toUtf8() + "\r\n";
    EXPECT_EQ(readFile(glb.glb.MyDataPath + u"07-08-09-012.json"_s), expected);
    EXPECT_EQ(readFile(glb.glb.MyDataPath + u"07-08-09-012.LOG"_s), "\xEF\xBB\xBFok");
    // The mark stays in the .LOG file but is dropped when the reply is read into lines.
    EXPECT_EQ(reply, QStringList { u"ok"_s });
    ASSERT_EQ(server.requests().size(), 1);
    // The body is the file byte for byte, so the server receives the byte order mark as well.
    EXPECT_EQ(server.requests()[0].body, expected);
    EXPECT_TRUE(log[0].endsWith(u" c curlPOST2:"_s + url(u"/t2"_s))) << log[0].toStdString();
}

TEST_F(DataModuleHttpTest, CurlGetReadsReplyOrReportsMissingFile)
{
    plat::ScopedFixedClock clock(QDateTime(QDate(2024, 5, 6), QTime(7, 8, 9)));
    // The doubled backslashes send the four characters \r\n as text, not a line break. curlGet
    // turns them into a real break and trims the outer blanks, so "  a\r\nb  " becomes the two
    // lines "a" and "b".
    server.setAnswers({ { 200, "  a\\r\\nb  ", "text/plain" } });
    QStringList log, reply;
    // With an empty file stem the reply file is named after the date and time, here
    // 20240506-070809.LOG.
    EXPECT_TRUE(dm->curlGet(u"c"_s, url(u"/g"_s), QString(), log, reply, 5, 0));
    EXPECT_EQ(reply, (QStringList { u"a"_s, u"b"_s }));
    EXPECT_TRUE(QFile::exists(glb.glb.MyDataPath + u"20240506-070809.LOG"_s));
    EXPECT_EQ(server.requests().size(), 1);

    // Kind 2 runs nothing; a reply file left from before is read.
    log.clear();
    const QString stem = glb.glb.MyDataPath + u"none"_s;
    // No none.LOG exists yet, but the call still returns true. The missing file shows up as the
    // second log line, which also quotes the curl command.
    EXPECT_TRUE(dm->curlGet(u"c"_s, url(u"/g"_s), stem, log, reply, 5, 2));
    EXPECT_EQ(server.requests().size(), 1);
    ASSERT_EQ(log.size(), 3);
    EXPECT_TRUE(
        log[1].startsWith(u"XXX "_s) && log[1].contains(u"call curlPost.bat error.沒產生LOG:curl \""_s))
        << log[1].toStdString();
    writeFile(stem + u".LOG"_s, "left");
    EXPECT_TRUE(dm->curlGet(u"c"_s, url(u"/g"_s), stem, log, reply, 5, 2));
    EXPECT_EQ(reply, QStringList { u"left"_s });
}

TEST_F(DataModuleHttpTest, CheckNodejsServer)
{
    // Both answers have status 200, so it is the body that decides: "ok" counts as running, "down"
    // doesn't.
    server.setAnswers({ { 200, "ok", "text/plain" }, { 200, "down", "text/plain" } });
    QStringList log;
    EXPECT_TRUE(dm->checkNodejsServer(u"P1"_s, url(u"/"_s), log, nullptr));
    EXPECT_FALSE(dm->checkNodejsServer(u"P1"_s, url(u"/"_s), log, nullptr));
    EXPECT_TRUE(log.last().contains(url(u"/"_s) + u" node服務未啟動! "_s)) << log.last().toStdString();
    EXPECT_FALSE(dm->checkNodejsServer(u"P1"_s, closedUrl(), log, nullptr));
}

TEST_F(DataModuleHttpTest, RestRequestFillsResult)
{
    // An expected message is compared as a prefix, so an empty one matches whatever the call
    // returns. The other members must match exactly.
    struct Case {
        QByteArray reply;
        bool result;
        QString message, data;
        int rows;
    };
    // Both "true" and a bare true count as success, but "True" doesn't. The row count is read from
    // rowAffected: "3" gives 3, "x" gives 0 and a missing key leaves -1. Text that isn't JSON
    // gives "no data", while JSON without a data member, or an array, gives the error text.
    const QList<Case> cases = {
        { R"({"data":"[1]","result":"true","message":"m","rowAffected":"3"})", true, u"m"_s, u"[1]"_s, 3 },
        { R"({"data":"d","result":true})", true, QString(), u"d"_s, -1 },
        { R"({"data":"d","result":"True","rowAffected":"x"})", false, QString(), u"d"_s, 0 },
        { "not json", false, u"no data"_s, QString(), -1 },
        { R"({"result":"true"})", false, u"XXX DoRestRequest Error:"_s, QString(), -1 },
        { R"([1,2])", false, u"XXX DoRestRequest Error:"_s, QString(), -1 },
    };
    // Built from the same list in the same order as the calls below, so that each request meets
    // the reply of its own case.
    QList<HttpAnswer> answers;
    for (const Case &c : cases)
        answers.append({ 200, c.reply, "application/json" });
    server.setAnswers(answers);
    // Passed to every call and checked after the loop, to show that DoRestRequest leaves this
    // argument unchanged.
    QString json = u"same"_s;
    for (const Case &c : cases) {
        const auto r = dm->DoRestRequest(url(u"/callwork"_s), u"{\"q\":1}"_s, json);
        EXPECT_EQ(r->result, c.result) << "DoRestRequest(" << c.reply.constData() << ")";
        EXPECT_TRUE(r->message.startsWith(c.message))
            << "DoRestRequest(" << c.reply.constData() << ") " << r->message.toStdString();
        EXPECT_EQ(r->Data, c.data) << "DoRestRequest(" << c.reply.constData() << ")";
        EXPECT_EQ(r->rowsAffected, c.rows) << "DoRestRequest(" << c.reply.constData() << ")";
    }
    EXPECT_EQ(json, u"same"_s);
    EXPECT_EQ(server.requests()[0].body, "{\"q\":1}");
    EXPECT_EQ(server.requests()[0].method, "POST");

    // A refused connection still gives a result object. Its message starts like the one for an
    // unusable reply, so that prefix alone doesn't tell the two apart.
    const auto failed = dm->DoRestRequest(closedUrl(), QString(), json);
    EXPECT_FALSE(failed->result);
    EXPECT_TRUE(failed->message.startsWith(u"XXX DoRestRequest Error:"_s)) << failed->message.toStdString();
}

TEST_F(DataModuleHttpTest, JobJsonToXmlAndJsonToFields)
{
    QDomDocument doc;
    // Each array item becomes an element named after its "name". Caption and kind go into
    // attributes and data into the element's text. The second item has nothing but a name and
    // still gets its element.
    const QString xml = dm->jobJson2Xml(&doc,
        uR"([{"caption":"日期","name":"edDate","kind":"D","data":"20240101","ps":"p","type":"T"},{"name":"edX"}])"_s);
    const QDomElement e = doc.documentElement().firstChildElement(u"edDate"_s);
    EXPECT_EQ(doc.documentElement().tagName(), u"ReportOption"_s);
    EXPECT_EQ(e.attribute(u"Caption"_s), u"日期"_s);
    EXPECT_EQ(e.attribute(u"Kind"_s), u"D"_s);
    EXPECT_EQ(e.text(), u"20240101"_s);
    EXPECT_FALSE(doc.documentElement().firstChildElement(u"edX"_s).isNull());
    // The top level must be an array; an object throws instead of giving an empty document.
    EXPECT_THROW(dm->jobJson2Xml(&doc, u"{}"_s), plat::Error);

    // The field width decides how a date is stored: "2024-05-06" loses its separators to fit the 8
    // characters of D8, while D10 has room for all 10 and keeps them.
    plat::db::Dataset set;
    set.addField(u"D8"_s, plat::db::FieldType::String, 8);
    set.addField(u"D10"_s, plat::db::FieldType::String, 10);
    set.addField(u"F"_s, plat::db::FieldType::String, 1);
    set.createDataSet();
    set.insert();
    // A boolean true is stored as "Y" in the text field F. __KEY__ has no field in the set and is
    // passed over without an error.
    const QJsonObject o { { u"D8"_s, u"2024-05-06"_s }, { u"D10"_s, u"2024/05/06"_s }, { u"F"_s, true },
        { u"__KEY__"_s, u"k"_s } };
    QString msg;
    EXPECT_TRUE(dm->json2Field(u"T"_s, &o, &set, msg));
    EXPECT_EQ(set.fieldByName(u"D8"_s).asString(), u"20240506"_s);
    EXPECT_EQ(set.fieldByName(u"D10"_s).asString(), u"2024/05/06"_s);
    EXPECT_EQ(set.fieldByName(u"F"_s).asString(), u"Y"_s);
    EXPECT_FALSE(dm->json2Field(u"T"_s, nullptr, &set, msg));
    EXPECT_EQ(msg, u"XXX json 轉到欄位錯誤!(json2Field)"_s);
}

} // namespace
} // namespace qntest

namespace qntest {
namespace {
TEST_F(DataModuleHttpTest, CallRecordAndCounterToTheRestServer)
{
    TCallWork call;
    call.prId = u"TAXPB97"_s;
    TCallWork *saved = CallWork;
    // The global points to a local object just for the length of the call. It is put back before
    // the checks, because a failing ASSERT leaves the test and would leave a dangling pointer
    // behind.
    CallWork = &call;
    const QUrl base(server.baseUrl());
    QnApi.init(u"http://127.0.0.1"_s, base.port());
    Glb->ApDBName = u"DEMO"_s;
    // The reply has no result member, yet the call counts as successful and passes the whole reply
    // text on in message.
    server.setAnswers({ { 200, R"({"ok":1})" } });
    QStringList log;
    TRestReturn *ret = dm->RESTQnCallWork(true, false, &call, log, 5);
    CallWork = saved;
    EXPECT_TRUE(ret->result) << ret->errorLog.toStdString();
    EXPECT_EQ(ret->message, u"{\"ok\":1}"_s);
    ASSERT_EQ(server.requests().size(), 1);
    // The target is checked from both ends, which leaves the value of userId open.
    EXPECT_TRUE(server.requests()[0].target.startsWith("/callwork?dbname=DEMO&userId="));
    EXPECT_TRUE(server.requests()[0].target.endsWith("&progId=TAXPB97"));
    EXPECT_TRUE(server.requests()[0].body.contains("\"prId\":\"TAXPB97\""));

    server.setAnswers(
        { { 200, R"({"log":"","result":true,"message":"7","data":"7","rowsAffected":1,"errorLog":""})" } });
    QStringList resJson;
    ret = dm->RESTQnCounter(server.baseUrl(), u"COPTAX"_s, u"A||B"_s, resJson);
    EXPECT_TRUE(ret->result);
    EXPECT_EQ(ret->Data, u"7"_s);
    // "|" travels percent-encoded, as a server reads it.
    EXPECT_EQ(QUrl::fromPercentEncoding(server.requests().last().target),
        u"/getcounter?kind=COPTAX&param=A||B&data="_s + dm->CompanyID + u"||DEMO"_s);

    // This failure is reported in errorLog, unlike DoRestRequest, which puts it in message.
    ret = dm->RESTQnCounter(closedUrl(), u"COPTAX"_s, QString(), resJson);
    EXPECT_FALSE(ret->result);
    EXPECT_FALSE(ret->errorLog.isEmpty());

    // Field texts of a record.
    plat::db::Dataset ds;
    ds.addField(u"A"_s, plat::db::FieldType::String, 4);
    ds.addField(u"B"_s, plat::db::FieldType::String, 4);
    ds.createDataSet();
    ds.append();
    ds.fieldByName(u"A"_s).setValue(u"x"_s);
    ds.fieldByName(u"B"_s).setValue(u"y"_s);
    QStringList values;
    // Values come in the order of the names asked for, not of the fields. The unknown NONE is
    // skipped without a placeholder, so the result can be shorter than the list of names.
    EXPECT_TRUE(dm->getKeyValues(u"B,NONE,A"_s, &ds, values));
    EXPECT_EQ(values, (QStringList { u"y"_s, u"x"_s }));
}
} // namespace
} // namespace qntest
