// HttpService on its own against a recording loopback server: tokens masked
// only while their notice runs, and failures handed to the data module's
// error lines.
#include "data/ServiceFixture.h"

#include "data/HttpService.h"
#include "support/RecordingHttpServer.h"

#include <QTcpServer>

using qntest::ServiceFixture;

namespace {

// Runs HttpService against a loopback server that keeps the requests it receives. Error lines go
// through the hook, which notes program, schedule flag and message in errorLines and adds the XXX
// line to the caller's list.
class HttpServiceTest : public ServiceFixture {
protected:
    void SetUp() override
    {
        ServiceFixture::SetUp();
        // Port 0 would mean that the server is not listening, and every address built from it
        // would be useless.
        ASSERT_NE(server.port(), 0);
        glb.glb.MyDataPath = root.path() + u"/"_s;
    }

    qntest::RecordingHttpServer server;
    QStringList errorLines;
    // Initialised after errorLines, which its hook writes to.
    HttpService service { [this](
                              QStringList *list, const QString &msg, const QString &prid, bool isSchedule) {
        errorLines.append(prid + u' ' + QString::number(isSchedule) + u' ' + msg);
        list->append(u"XXX "_s + msg);
    } };
};

} // namespace

TEST_F(HttpServiceTest, TokensAreMaskedWhileTheirNoticeRuns)
{
    // The masking must end after a refused notice just as after one that was sent.
    const struct {
        int status;
        bool sent;
    } cases[] = { { 200, true }, { 401, false } };
    for (const auto &c : cases) {
        server.setAnswers({ { c.status, "{}", "application/json" } });
        QStringList log, reply;
        EXPECT_EQ(service.doTelegramNotify(
                      server.baseUrl() + u"/bot{token}/send"_s, u"SECRET9"_s, u"42"_s, u"訊息"_s, log, reply),
            c.sent)
            << c.status;
        ASSERT_FALSE(log.isEmpty());
        // Each line is searched, not just the first, since the token could also turn up in a later
        // one.
        for (const QString &line : log)
            EXPECT_FALSE(line.contains(u"SECRET9"_s)) << line.toStdString();
        EXPECT_TRUE(log[0].contains(u"/bot***/send"_s)) << log[0].toStdString();
        // Only the log is masked; the request itself carries the real token.
        EXPECT_EQ(server.requests().last().target, "/botSECRET9/send");

        // Afterwards the text is no secret any more.
        log.clear();
        QString response;
        server.setAnswers({ { 200, "ok", "text/plain" } });
        // The same text in an address of another call is logged in full, which shows that the mask
        // was taken off again.
        EXPECT_TRUE(
            service.httpPost(u"p"_s, server.baseUrl() + u"/SECRET9"_s, response, {}, log, nullptr, 5));
        EXPECT_TRUE(log[0].endsWith(u"/SECRET9"_s)) << log[0].toStdString();
    }
}

TEST_F(HttpServiceTest, FailuresBecomeErrorLinesOfTheDataModule)
{
    // The probe takes a free port and gives it back, which leaves an address where nobody listens.
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost);
    const QString closed = u"http://127.0.0.1:"_s + QString::number(probe.serverPort()) + u"/x"_s;
    probe.close();
    // The status is 200, but the text is not OK, and that alone counts as not started.
    server.setAnswers({ { 200, "running", "text/plain" } });
    const struct {
        const char *what;
        QString host;
        bool ok;
        QStringList errors;
    } cases[] = {
        { "answers without OK", server.baseUrl() + u"/n"_s, false,
            { u"NODE01 0 "_s + server.baseUrl() + u"/n node服務未啟動! "_s } },
        { "no server", closed, false, { u"NODE01 0 "_s + closed + u" node服務未啟動! "_s } },
    };
    for (const auto &c : cases) {
        errorLines.clear();
        QStringList log;
        EXPECT_EQ(service.checkNodejsServer(u"NODE01"_s, c.host, log, nullptr), c.ok) << c.what;
        EXPECT_EQ(errorLines, c.errors) << c.what;
    }
    server.setAnswers({ { 200, "OK", "text/plain" } });
    errorLines.clear();
    QStringList log;
    // With the text OK the same check succeeds and adds no error line.
    EXPECT_TRUE(service.checkNodejsServer(u"NODE01"_s, server.baseUrl() + u"/y"_s, log, nullptr));
    EXPECT_EQ(errorLines, QStringList());

    // A get that reaches nobody: one error line of curlGet, and no reply file.
    QStringList response;
    // The answer is true although nobody was reached; the failure is seen in the error lines only.
    EXPECT_TRUE(service.curlGet(u"g"_s, closed, root.path() + u"/get"_s, log, response, 2, 0));
    // The first line is about the request, the second about the reply file that was not produced.
    ASSERT_EQ(errorLines.size(), 2);
    EXPECT_TRUE(errorLines[0].startsWith(u"curlGet 0 "_s)) << errorLines[0].toStdString();
    EXPECT_TRUE(errorLines[1].startsWith(u"curlGet 0 call curlPost.bat error.沒產生LOG:"_s))
        << errorLines[1].toStdString();
}
