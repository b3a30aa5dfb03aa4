// MailService on its own through a loopback SMTP server: the problem report
// signed with the user's name and its attachments from the folder of the
// context's company database.
#include "data/ServiceFixture.h"

#include "data/MailService.h"
#include "platform/Codepage.h"
#include "support/LoopbackSmtpServer.h"

using qntest::ServiceFixture;

namespace {

// Runs SupportMail against a real SMTP conversation on the loopback host, so the checks read the
// bytes of the finished mail. SetUp supplies what the service looks up: paths, mail host, report
// template, one request row and one attachment folder.
class MailServiceTest : public ServiceFixture {
protected:
    QStringList companyTables() const override { return { u"MTRWB"_s, u"MTRWC"_s }; }

    void SetUp() override
    {
        ServiceFixture::SetUp();
        QString error;
        ASSERT_TRUE(smtp.start(&error)) << error.toStdString();
        glb.glb.ExePath = root.path() + u"/BIN/"_s;
        glb.glb.AttachPath = root.path() + u"/Attach"_s;
        glb.glb.AdminMail = u"admin@x.tw"_s;
        // The mail host comes from the loopback server, so it must be started before this line.
        glb.glb.SendMainServer = smtp.host();
        QDir().mkpath(root.path() + u"/BIN"_s);
        QDir().mkpath(root.path() + u"/REPORT"_s);
        // The report template is written in the ANSI code page with one $$ placeholder, in the
        // REPORT folder beside BIN.
        QFile templ(root.path() + u"/REPORT/問題反應單.htm"_s);
        ASSERT_TRUE(templ.open(QIODevice::WriteOnly));
        templ.write(plat::codepage::toAnsi(u"<html>$$單號$$</html>"_s));
        templ.close();
        // Request R1/0001 is dated 20250131, which gives the attachment folder below its parts:
        // 202501 from the month and R1-0001 from the two keys. WB016 holds the address expected in
        // the To header.
        exec(u"INSERT INTO MTRWB (WB001,WB002,WB004,WB008,WB009,WB014,WB016,WB024,WB025,CREATE_DATE) "
             u"VALUES ('R1','0001','20250131','TAXPB97','上傳','N','to@x.tw','王小明','Y','20250131')"_s);
        // The attachments of DEMO's request.
        const QString folder = root.path() + u"/Attach/DEMO/202501/R1-0001/"_s;
        QDir().mkpath(folder);
        QFile file(folder + u"log.txt"_s);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("log");
    }

    // The subject of a sent mail, decoded.
    static QString subject(const QByteArray &mail)
    {
        // The marker is 18 characters long, so start lands on the first base64 character; the text
        // runs up to the closing "?=".
        const qsizetype start = mail.indexOf("Subject: =?big5?B?") + 18;
        const qsizetype end = mail.indexOf("?=", start);
        return plat::codepage::fromAnsi(QByteArray::fromBase64(mail.mid(start, end - start)));
    }

    qntest::LoopbackSmtpServer smtp;
    // The service is built once and this member is changed afterwards, so the expected sender
    // names require the service to see its current value at each call.
    QString userName = u"ADMIN"_s;
};

} // namespace

TEST_F(MailServiceTest, ProblemReportWithTheAttachmentsOfTheCompanyDatabase)
{
    MailService service(*context, userName);
    const struct {
        QString database, user;
        bool sent;
    } cases[] = {
        { u"DEMO"_s, u"陳大文"_s, true },
        { u"OTHER"_s, u"李四"_s, false },
    };
    for (const auto &c : cases) {
        dbName = c.database;
        userName = c.user;
        // The server keeps its mails across the cases, so each case compares with the count taken
        // here.
        const qsizetype before = smtp.mails().size();
        const QString answer = service.SupportMail(u"R1"_s, u"0001"_s);
        if (!c.sent) {
            // SetUp creates an attachment folder for DEMO alone. With OTHER the path does not
            // exist, and the service must answer with the path error and send nothing.
            EXPECT_TRUE(answer.startsWith(u"XXX 附件檔路徑不存在:"_s) && answer.contains(u"OTHER"_s))
                << answer.toStdString();
            EXPECT_EQ(smtp.mails().size(), before);
            continue;
        }
        EXPECT_EQ(answer, QString());
        // Stops the test when no mail arrived, because last() needs a list that is not empty.
        ASSERT_EQ(smtp.mails().size(), before + 1);
        const QByteArray mail = smtp.mails().last();
        // The space after the name closes it, so a longer name with the same beginning would not
        // pass.
        EXPECT_TRUE(subject(mail).startsWith(u"單號:0001 發信者:"_s + c.user + u' '))
            << subject(mail).toStdString();
        EXPECT_TRUE(mail.contains("filename=\"log.txt\"")) << mail.constData();
        EXPECT_TRUE(mail.contains("To: to@x.tw"));
    }
}
