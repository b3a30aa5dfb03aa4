// Mail through a loopback SMTP server (aiosmtpd) and the notices over HTTP.
#include "DataModuleFixture.h"

#include "core/Global.h"
#include "platform/Clock.h"
#include "platform/Codepage.h"
#include "support/LoopbackSmtpServer.h"
#include "support/RecordingHttpServer.h"

#include <QDir>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>

using namespace Qt::StringLiterals;

namespace qntest {
namespace {

// Fixture that gives each test its own loopback SMTP server. A test sends through the data module
// with host() as the mail server and then inspects the raw messages that arrived, since headers,
// encodings and attachment types are what matters here. An empty string from the sending routine
// means success and any other text is the error.
class DataModuleMailTest : public DataModuleFixture {
protected:
    void SetUp() override
    {
        DataModuleFixture::SetUp();
        QString error;
        // A fatal failure in SetUp keeps GoogleTest from running the test body, so no test sends
        // to a server that didn't start.
        ASSERT_TRUE(smtp.start(&error)) << error.toStdString();
    }
    QList<QByteArray> mails() const { return smtp.mails(); }
    QString host() const { return smtp.host(); }
    LoopbackSmtpServer smtp;
};

// Without an attachment the mail is plain text. Body and subject are both in Big5, but the body
// travels as raw 8-bit bytes while the subject is wrapped as a base64 encoded word.
TEST_F(DataModuleMailTest, PlainMailInBig5)
{
    EXPECT_EQ(dm->DoMySendMail(u"admin@x.tw"_s, u"boss@x.tw"_s, u"a@x.tw; b@x.tw"_s, QString(),
                  u"hidden@x.tw"_s, u"主旨"_s, host(), QString(), u"內容 第一行\n第二行"_s, false),
        QString());
    const auto list = mails();
    // The two addresses separated by a semicolon share one message.
    ASSERT_EQ(list.size(), 1);
    const QByteArray &m = list[0];
    EXPECT_TRUE(m.contains("Content-Type: text/plain; charset=big5")) << m.constData();
    EXPECT_TRUE(m.contains("Content-Transfer-Encoding: 8bit"));
    EXPECT_TRUE(m.contains(plat::codepage::toAnsi(u"內容 第一行"_s)));
    EXPECT_TRUE(m.contains(
        QByteArray(QByteArray("Subject: =?big5?B?") + plat::codepage::toAnsi(u"主旨"_s).toBase64())));
    EXPECT_TRUE(m.contains("Reply-To: boss@x.tw"));
    EXPECT_FALSE(m.contains("Bcc:")); // blind copies travel in the envelope only
}

// Covers the two ways of attaching: a single path, and a list separated by "||" where each file
// gets its own type.
TEST_F(DataModuleMailTest, AttachmentTypes)
{
    // The folder is named like a document on purpose: the type is taken from the whole path, so
    // the files inside come out as image/doc whatever their own extension.
    const QString folder = root.path() + u"/a.DOC/"_s;
    QDir().mkpath(folder);
    // Kept outside that folder, so that its path doesn't contain .DOC.
    const QString sevenZip = root.path() + u"/z.7z"_s;
    for (const QString &name : QStringList { folder + u"r.xlsx"_s, folder + u"p.png"_s, sevenZip }) {
        QFile f(name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("data");
    }
    // A single attachment always travels as image/pdf, and the body as HTML.
    EXPECT_EQ(dm->DoMySendMail(u"a@x.tw"_s, QString(), u"b@x.tw"_s, QString(), QString(), u"s"_s, host(),
                  folder + u"r.xlsx"_s, u"本文"_s, false),
        QString());
    // In a list: types by the whole path; the 7z file is skipped after a message box.
    EXPECT_EQ(dm->DoMySendMail(u"a@x.tw"_s, QString(), u"b@x.tw"_s, u"c@x.tw"_s, QString(), u"s"_s, host(),
                  folder + u"r.xlsx||"_s + folder + u"p.png||"_s + sevenZip, u"本文"_s, false),
        QString());
    const auto list = mails();
    ASSERT_EQ(list.size(), 2);
    // Only the second call has a copy address, so the Cc header tells the mails apart whatever
    // order the server lists them in.
    const QByteArray single = list[0].contains("Cc:") ? list[1] : list[0];
    const QByteArray multi = list[0].contains("Cc:") ? list[0] : list[1];
    EXPECT_TRUE(single.contains("Content-Type: image/pdf; name=\"r.xlsx\"")) << single.constData();
    EXPECT_TRUE(single.contains("Content-Type: text/html; charset=big5"));
    EXPECT_TRUE(multi.contains("Content-Type: image/doc; name=\"r.xlsx\"")) << multi.constData();
    EXPECT_TRUE(multi.contains("Content-Type: image/doc; name=\"p.png\""));
    EXPECT_FALSE(multi.contains("z.7z"));
    EXPECT_TRUE(multi.contains(QByteArray("data").toBase64()));
    EXPECT_TRUE(multi.contains(plat::codepage::toAnsi(u"本文"_s)));
    // The skipped 7z file causes the one message box, and the rest of the mail still goes out.
    ASSERT_EQ(messages->recorded().size(), 1);
    EXPECT_EQ(messages->recorded()[0].request.text, sevenZip + u" 附加檔名:7z 不能當附件.略過此檔."_s);
}

TEST_F(DataModuleMailTest, FailuresAreErrorTexts)
{
    // With the server stopped the connection fails, and the error comes back as text with the XXX
    // prefix.
    smtp.stop();
    EXPECT_TRUE(dm->DoMySendMail(u"a@x.tw"_s, QString(), u"b@x.tw"_s, QString(), QString(), u"s"_s, host(),
                      QString(), u"b"_s, true)
                    .startsWith(u"XXX 傳出email錯誤:"_s));
    // An attachment of a list that cannot be read: its bare error text.
    const QString missing = root.path() + u"/none.pdf"_s;
    // The separator makes this a list even though both paths are the same, so the path for lists
    // is the one tested.
    const QString error = dm->DoMySendMail(u"a@x.tw"_s, QString(), u"b@x.tw"_s, QString(), QString(), u"s"_s,
        host(), missing + u"||"_s + missing, u"b"_s, true);
    EXPECT_TRUE(error.contains(missing)) << error.toStdString();
}

// Line and Telegram notices go to a recording HTTP server that answers from a fixed list.
TEST_F(DataModuleMailTest, NoticesReportFailureAndMaskTheToken)
{
    RecordingHttpServer http;
    ASSERT_NE(http.port(), 0);
    // The answers are used up in order: two for the Line calls, of which the 401 must give false,
    // and one for Telegram.
    http.setAnswers({ { 200, "ok", "text/plain" }, { 401, "no", "text/plain" },
        { 200, "{\"ok\":true}", "application/json" } });
    QStringList log;
    EXPECT_TRUE(dm->doLineNotify(http.baseUrl() + u"/line"_s, u"T0K"_s, u"你好"_s, log));
    EXPECT_FALSE(dm->doLineNotify(http.baseUrl() + u"/line"_s, u"T0K"_s, u"你好"_s, log));
    // The text is percent-encoded UTF-8, three bytes for each of the two characters.
    EXPECT_EQ(http.requests()[0].body, "message=%E4%BD%A0%E5%A5%BD&TOKEN=T0K");

    // The JSON file is named after the time of day, so the clock is fixed: 01:02:03.004 gives
    // 01-02-03-004.json.
    plat::ScopedFixedClock clock(QDateTime(QDate(2024, 5, 6), QTime(1, 2, 3, 4)));
    log.clear();
    QStringList reply;
    EXPECT_TRUE(dm->doTelegramNotify(
        http.baseUrl() + u"/bot{token}/sendMessage "_s, u"SECRET:123"_s, u"42"_s, u"訊息"_s, log, reply));
    const auto requests = http.requests();
    ASSERT_EQ(requests.size(), 3);
    // The {token} mark is replaced in the request, and the space at the end of the address is
    // gone.
    EXPECT_EQ(requests[2].target, "/botSECRET:123/sendMessage");
    EXPECT_EQ(QString::fromUtf8(requests[2].body), u"{\"chat_id\":\"42\",\"text\":\"訊息\"}\r\n"_s);
    EXPECT_TRUE(QFile::exists(glb.glb.MyDataPath + u"01-02-03-004.json"_s));
    // The token may appear in the request but in no log line, where *** takes its place.
    for (const QString &line : log)
        EXPECT_FALSE(line.contains(u"SECRET"_s)) << line.toStdString();
    EXPECT_TRUE(log[0].contains(u"/bot***/sendMessage"_s)) << log[0].toStdString();
}

} // namespace
} // namespace qntest

namespace qntest {
namespace {
// SupportMail reads the report and its follow-up lines from the database, fills the $$ marks of an
// HTML template and sends the result to the address stored in the report.
TEST_F(DataModuleMailTest, ProblemReportFromItsTemplate)
{
    qntest::runScript(dm->ADOConnection1, u"schema/company/MTRWB.SQL"_s);
    qntest::runScript(dm->ADOConnection1, u"schema/company/MTRWC.SQL"_s);
    // The address in WB016 has spaces on both sides and must arrive trimmed; '2' in WB012 is
    // printed as 2.速件, and WB025 'N' means there are no attachments.
    dm->ADOConnection1.execute(
        u"INSERT INTO MTRWB (WB001,WB002,WB004,WB008,WB009,WB010,WB012,WB014,WB016,WB024,WB025,"
        u"CREATE_DATE) VALUES ('R1','0001','20250131','TAXPB97','上傳','第一行\r\n第二行','2','N',"
        u"' to@x.tw ','王小明','N','20250131')"_s);
    dm->ADOConnection1.execute(u"INSERT INTO MTRWC (WC001,WC002,WC003,WC004,WC005,WC006) VALUES "
                               u"('R1','0001','0001','20250201','再次發生','已修正')"_s);
    QDir().mkpath(Glb->InstallPath + u"REPORT"_s);
    QFile templ(Glb->InstallPath + u"REPORT/問題反應單.htm"_s);
    ASSERT_TRUE(templ.open(QIODevice::WriteOnly));
    // The template is stored in the ANSI code page, so it is converted before writing, and closing
    // it makes sure the whole text is on disk before SupportMail reads it.
    templ.write(plat::codepage::toAnsi(u"<html>$$單號$$|$$處理順序$$|$$問題描述$$|$$後續處理$$</html>"_s));
    templ.close();
    Glb->AdminMail = u"admin@x.tw"_s;
    Glb->SendMainServer = host();
    // These two settings turn the stored 20250201 into 2025/02/01.
    Glb->DateKind = 1;
    Glb->DateSymbol = u"/"_s;
    EXPECT_EQ(dm->SupportMail(u"R1"_s, u"0001"_s), QString());
    const auto list = mails();
    ASSERT_EQ(list.size(), 1);
    // The body travels as 8-bit ANSI text, so the whole mail is decoded before Chinese text is
    // searched in it.
    const QString mail = plat::codepage::fromAnsi(list[0]);
    // The line break inside the stored problem text has become <br />.
    EXPECT_TRUE(mail.contains(u"0001|2.速件|第一行<br />"_s)) << mail.toStdString();
    EXPECT_TRUE(mail.contains(u"日    期:2025/02/01<P>問題敘述說明:再次發生<br />"_s));
    EXPECT_TRUE(list[0].contains("To: to@x.tw"));

    // Attachments promised but their folder is missing: nothing is sent.
    dm->ADOConnection1.execute(u"UPDATE MTRWB SET WB025='Y'"_s);
    Glb->AttachPath = Glb->InstallPath + u"Attach"_s;
    EXPECT_TRUE(dm->SupportMail(u"R1"_s, u"0001"_s).startsWith(u"XXX 附件檔路徑不存在:"_s));
    // Still the one mail from before, so the error came before anything was sent.
    EXPECT_EQ(mails().size(), 1);
}
} // namespace
} // namespace qntest
