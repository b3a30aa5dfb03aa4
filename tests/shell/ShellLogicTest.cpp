// Program codes, the dispatch table, the command line, window sizes, menu
// texts and the second-instance check.
#include "core/CallWork.h"
#include "shell/CommandLine.h"
#include "shell/MenuText.h"
#include "shell/ProgramCodes.h"
#include "shell/SingleInstance.h"
#include "support/TestSupport.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QUuid>
#include <gtest/gtest.h>

TEST(ProgramCodes, CodeOfCaption)
{
    // The code is the text after the opening parenthesis, in upper case. Whatever follows the
    // closing one is ignored, and without a closing one the rest of the caption counts: "未結束(abc"
    // gives "ABC". A caption without parentheses gives an empty code.
    const QList<std::pair<QString, QString>> cases {
        { u"銷退單產生折讓單(TAXPB115)"_s, u"TAXPB115"_s },
        { u"進銷項憑證維護作業_電子發票(TAXPI80)->格式代號23"_s, u"TAXPI80"_s },
        { u"A0601 B2B存證退回發票[買方->賣方](TAXPB90)[廢除功能]"_s, u"TAXPB90"_s },
        { u"(taxpr87)"_s, u"TAXPR87"_s },
        { u"&U.網際網路線上更新  (QNUPDATE)"_s, u"QNUPDATE"_s },
        { u"未結束(abc"_s, u"ABC"_s },
        { u"所有畫面測試"_s, QString() },
    };
    for (const auto &[caption, code] : cases)
        EXPECT_EQ(ProgramCodeOf(caption), code) << "ProgramCodeOf(" << caption.toStdString() << ")";
}

TEST(ProgramCodes, DispatchTableRowsAndClasses)
{
    const QList<DispatchRow> &table = EInvoiceDispatchTable();
    EXPECT_EQ(table.size(), 128);
    EXPECT_EQ(table.first().code, u"ACRPR80"_s);
    EXPECT_EQ(table.last().code, u"TAXPR87"_s);
    // Two codes may share a form class, as TAXPB01 and TAXPB02 do. An empty name means that no
    // form belongs to the code. Lower-case "taxpr87" finds none either, while ProgramCodeOf
    // returns its codes in upper case.
    const QList<std::pair<QString, QString>> cases {
        { u"TAXPB01"_s, u"TfrmTAXPB02"_s },
        { u"TAXPB02"_s, u"TfrmTAXPB02"_s },
        { u"TAXPI04"_s, u"TfrmTAXPI04"_s },
        { u"TAXPB115"_s, u"TfrmTAXPB115"_s },
        { u"TAXPB90"_s, QString() },
        { u"UTYJB05"_s, QString() },
        { u"TAXPR86"_s, QString() },
        { QString(), QString() },
        { u"taxpr87"_s, QString() },
    };
    for (const auto &[code, className] : cases)
        EXPECT_EQ(EInvoiceFormClass(code), className) << "EInvoiceFormClass(" << code.toStdString() << ")";
}

TEST(CommandLine, SwitchesFillCallWorkAndLogin)
{
    TCallWork work;
    TLoginValues login;
    TCommandLineResult read = ReadCommandLine(
        { u"/A:DEMO,U01,pw,MENU1"_s, u"/o:母公司,x"_s, u"/R:TAXPB97,EXECUTE,sub,,\"A.B='1'\""_s, u"/W:y"_s },
        work, login);
    EXPECT_EQ(login.dbName, u"DEMO"_s);
    EXPECT_EQ(login.companyId, u"DEMO"_s);
    EXPECT_EQ(login.userId, u"U01"_s);
    EXPECT_EQ(login.password, u"pw"_s);
    EXPECT_EQ(login.menuId, u"MENU1"_s);
    EXPECT_EQ(work.ownerPrId, u"母公司"_s);
    EXPECT_TRUE(work.isCallOtherWork);
    EXPECT_EQ(work.prId, u"TAXPB97"_s);
    EXPECT_EQ(work.action, u"EXECUTE"_s);
    EXPECT_EQ(work.subAction, u"sub"_s);
    EXPECT_EQ(work.defaultValue, QString());
    // The double quotes around the condition are replaced by blanks, which is why the text starts
    // and ends with one.
    EXPECT_EQ(work.sqlWhere, u" A.B='1' "_s);
    EXPECT_TRUE(work.async);
    EXPECT_FALSE(read.automatic);

    // The same work object is read into again, so values of the call before must be reset: async
    // was true and prId was set. Only the small "y" has switched async on, and /FILEAGEX is not
    // taken for /FILEAGE.
    read = ReadCommandLine({ u"/W:Y"_s, u"/FILEAGEX"_s }, work, login);
    EXPECT_FALSE(work.async);
    EXPECT_EQ(work.prId, QString());
    read = ReadCommandLine({ u"/fileage"_s }, work, login);
    EXPECT_EQ(work.prId, u"FILEAGE"_s);
}

// The options of "/R:" are kept whole, however long (a folder of 264 characters).
TEST(CommandLine, RunOptionsAreNeverCut)
{
    // "/srv/" has 5 characters, and 259 more make 264.
    const QString folder = u"/srv/"_s + QString(259, u'x');
    ASSERT_EQ(folder.size(), 264);
    // The first text also holds "||" and "=", which must pass through unchanged. Commas are what
    // separate the parts of /R:.
    for (const QString &options :
        QStringList { u"sp01=20240101～20240131||edPathXML="_s + folder, u"edPathXML="_s + folder }) {
        TCallWork work;
        TLoginValues login;
        ReadCommandLine({ u"/R:TAXPB88,EXECUTE,,"_s + options + u",\"A.B='1'\""_s }, work, login);
        EXPECT_EQ(work.defaultValue, options);
        EXPECT_EQ(work.sqlWhere, u" A.B='1' "_s);
    }
}

TEST(CommandLine, BatchSwitchAndHelp)
{
    TCallWork work;
    TLoginValues login;
    TCommandLineResult read = ReadCommandLine(
        { u"/B:DISPATCHER,KA001=20240105,KA002=0930"_s, u"/?"_s, u"/R:TAXPB97"_s }, work, login);
    EXPECT_TRUE(read.automatic);
    // DISPATCHER as the first part of /B: asks for the queue look-up. The rest stays one message,
    // commas included.
    EXPECT_TRUE(read.lookUpQueue);
    EXPECT_TRUE(read.showHelp);
    EXPECT_EQ(work.prId, QString()) << "parameters after /? are not read";
    EXPECT_EQ(work.ownerPrId, u"DISPATCHER"_s);
    EXPECT_EQ(work.batchMessage, u"KA001=20240105,KA002=0930"_s);
    QString date, time;
    // The date is taken from KA001 and the time from KA002, for the owner DISPATCHER. Any other
    // owner empties both outputs, even though they still hold values from this call.
    DispatcherJobKey(work.ownerPrId, work.batchMessage, date, time);
    EXPECT_EQ(date, u"20240105"_s);
    EXPECT_EQ(time, u"0930"_s);
    DispatcherJobKey(u"OTHER"_s, work.batchMessage, date, time);
    EXPECT_EQ(date, QString());
    EXPECT_EQ(time, QString());
    // The help lines are separated by a bare carriage return, without line feeds.
    const QStringList help = CommandLineHelpText().split(u'\r');
    EXPECT_EQ(help.size(), 11);
    EXPECT_EQ(help.at(7), u"/R:prid,action,subaction,defaultvalue,\"sqlwhere\""_s);
    EXPECT_FALSE(CommandLineHelpText().contains(u'\n'));
}

TEST(WindowSizes, MainWindowAndPlacements)
{
    // The width stays between 1024 and 1600, and a wider screen centres the window. Halves round
    // to the even number: 1921 leaves 321, and 160.5 becomes 160, while 1923 leaves 323, and 161.5
    // becomes 162.
    const QList<std::pair<int, QRect>> cases {
        { 800, QRect(0, 0, 1024, 700) },
        { 1024, QRect(0, 0, 1024, 700) },
        { 1280, QRect(0, 0, 1280, 700) },
        { 1600, QRect(0, 0, 1600, 700) },
        { 1921, QRect(160, 0, 1600, 700) },
        { 1923, QRect(162, 0, 1600, 700) },
        { 1920, QRect(160, 0, 1600, 700) },
    };
    for (const auto &[width, rect] : cases)
        EXPECT_EQ(MainWindowGeometry(width, 700), rect) << "MainWindowGeometry(" << width << ")";
    // An odd width loses its last column: 1281 / 2 gives 640, so the halves cover columns 0 to 639
    // and 640 to 1279.
    EXPECT_EQ(PlacedGeometry(WindowPlacement::LeftHalf, 1281, 700), QRect(0, 0, 640, 700));
    EXPECT_EQ(PlacedGeometry(WindowPlacement::RightHalf, 1281, 700), QRect(640, 0, 640, 700));
    EXPECT_EQ(PlacedGeometry(WindowPlacement::CentreHalf, 1281, 700), QRect(320, 0, 640, 700));
}

TEST(MenuText, IndentedLinesBuildTheFirstTree)
{
    // A blank indents like a tab, so " 乙" is a sibling of "甲". The four tabs before "深" count as
    // one level below "乙". The second unindented line starts another tree, which is not read.
    const MenuNode root = ParseMenuText(
        u"我的\r\n\t甲\r\n\t\t甲一(TAXPB82)\r\n 乙(TAXPQ80)\r\n\t\t\t\t深\r\n\r\n另一棵\r\n\t不用"_s);
    EXPECT_EQ(root.text, u"我的"_s);
    ASSERT_EQ(root.children.size(), 2);
    EXPECT_EQ(root.children[0].text, u"甲"_s);
    ASSERT_EQ(root.children[0].children.size(), 1);
    EXPECT_EQ(root.children[0].children[0].text, u"甲一(TAXPB82)"_s);
    EXPECT_EQ(root.children[1].text, u"乙(TAXPQ80)"_s);
    ASSERT_EQ(root.children[1].children.size(), 1) << "a line is at most one level deeper";
    EXPECT_EQ(root.children[1].children[0].text, u"深"_s);
    EXPECT_EQ(ParseMenuText(QString()).children.size(), 0);
}

TEST(SingleInstance, SecondInstanceFindsTheFirstAndRestoresIt)
{
    // A fresh key per run keeps this test apart from other running processes.
    const QString key = u"shell-test-"_s + QUuid::createUuid().toString();
    SingleInstance first(key);
    EXPECT_FALSE(first.otherRunning()) << "nothing runs yet";
    int restored = 0;
    // The first instance has to listen before the second one looks for it.
    ASSERT_TRUE(first.listen([&] { ++restored; }));
    EXPECT_FALSE(SingleInstance(key + u"-other"_s).otherRunning());
    SingleInstance second(key);
    EXPECT_TRUE(second.otherRunning());
    EXPECT_TRUE(second.activateOther());
    QElapsedTimer timer;
    timer.start();
    // The request arrives through the event loop, which runs here only while the test pumps it.
    // The time limit ends the wait if nothing comes.
    while (restored == 0 && timer.elapsed() < 3000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    EXPECT_EQ(restored, 1);
}
