// Help entries and the help viewer; the users' maintenance, the own password
// and mail, and the message log.
#include "OpenedAddresses.h"
#include "forms/FormFixture.h"

#include "controls/DBGrid.h"
#include "controls/DatasetModel.h"
#include "controls/EditControls.h"
#include "controls/RangeControls.h"
#include "controls/RtfText.h"
#include "core/DataSetHelpers.h"
#include "data/Login.h"
#include "forms/FormRegistry.h"
#include "platform/AppServer.h"
#include "platform/Clock.h"
#include "platform/Process.h"
#include "platform/UiServices.h"
#include "shell/ADMI10.h"
#include "shell/ADMPI83.h"
#include "shell/SYSAI80.h"
#include "shell/SYSPI84.h"
#include "shell/SYSPQ81.h"
#include "support/ChosenFile.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QScopeGuard>
#include <QTabWidget>
#include <QTest>
#include <QTextEdit>

using namespace qntest;
using namespace Qt::StringLiterals;

namespace {

using RecordingShell = qntest::OpenedAddresses;

using qntest::ChosenFile;

// Opens the help maintenance as the main window would, without a screen.
class HelpMain : public QObject, public MainFormDispatch {
public:
    // The data module is borrowed, not owned, so it must outlive this object and the form opened
    // through it.
    explicit HelpMain(TdmBase *xDm) : dm(xDm) { }
    // The target form is picked by the code in brackets inside the caption. Another caption, or an
    // unregistered form, returns false and leaves `opened` as it was; a second match replaces the
    // earlier form.
    bool MyShowChild(const QString &xCaption, bool) override
    {
        if (!xCaption.contains(u"(SYSPI84)"_s))
            return false;
        // The form is built directly below, so this check is what makes the caller fail when the
        // class is missing from the registry.
        if (!FormRegistry::contains(u"TfrmSYSPI84"_s))
            return false;
        opened = std::make_unique<TfrmSYSPI84>(nullptr, dm);
        // The unique_ptr owns the form. If closing deleted it as well, it would be destroyed
        // twice.
        opened->setAttribute(Qt::WA_DeleteOnClose, false);
        opened->FormCreate();
        opened->FormShow();
        return true;
    }
    TdmBase *dm;
    // Outlives the call to MyShowChild, so a test can inspect the state and fields the caller left
    // in the form.
    std::unique_ptr<TfrmSYSPI84> opened;
};

// Decodes "ENC:" + text; anything else cannot be decoded.
class PrefixHelper : public plat::PasswordHelper {
public:
    // "ENC:Fresh1" gives "Fresh1". Blank text has no prefix and throws too, so an import that gets
    // past a blank password must have skipped it before decoding.
    QString decrypt(const QString &text) override
    {
        if (!text.startsWith(u"ENC:"_s))
            throw plat::Error(u"cannot decode"_s);
        return text.mid(4);
    }
};

const QString kRtf
    = u"{\\rtf1\\ansi\\ansicpg950\\deff0{\\fonttbl{\\f0 Arial;}}\\f0\\fs20 Open the \\b form\\b0 .\\par "
      u"Then \\u25353?press F4.\\par}"_s;

// Runs the help, user and log forms against test tables, with recording or preset services in
// place of the desktop's. SetUp swaps the services in and keeps the former ones; TearDown puts
// them back, so nothing leaks into the next test.
class HelpUsersTest : public FormFixture {
protected:
    QStringList systemTables() const override
    {
        return FormFixture::systemTables()
            + QStringList { u"SYSSH"_s, u"SYSHELP"_s, u"SYSUser"_s, u"DSCMA"_s };
    }
    QStringList companyTables() const override
    {
        return FormFixture::companyTables() + QStringList { u"COPMA"_s, u"PURMA"_s, u"CMSMV"_s, u"CMSME"_s };
    }
    void SetUp() override
    {
        // The base goes first, because the rows inserted below need its connection and tables.
        FormFixture::SetUp();
        sys(u"INSERT INTO ADMMB (MB001,MB002) VALUES ('INVI01','發票開立')"_s);
        sys(u"INSERT INTO ADMMB (MB001,MB002) VALUES ('COPI06','客戶建立')"_s);
        // Lookup definition that finds a program by MB001 and returns MB002. With the ADMMB rows
        // above, INVI01 is expected to bring the name 發票開立 into a help entry.
        sys(u"INSERT INTO OpenWin (MainTable,ITEM,TYPE,Title,SQLSelect,SQLWhere,Display,SQLReturn,FLAG) "
            u"VALUES "
            u"('ADMMB','V01','V','程式代號','SELECT MB001,MB002 FROM ##ADMMB'+CHAR(13)+'/*WHERE*/ ',"
            u"'WHERE MB001=:MB001','MB001,代號','MB002',1)"_s);
        shell = std::make_shared<RecordingShell>();
        // Installing hands back the service in force until now, which TearDown needs. The test's
        // own pointer stays, so that it can read the recorded addresses.
        previousShell = plat::installShellService(shell);
        chosen = std::make_shared<ChosenFile>();
        previousUi = plat::installUiServices(chosen);
        // Stops the platform clock at 2025-03-01 09:05, so results that depend on the time do not
        // vary between runs.
        fixedClock = std::make_unique<plat::ScopedFixedClock>(QDateTime(QDate(2025, 3, 1), QTime(9, 5)));
    }
    void TearDown() override
    {
        plat::installShellService(previousShell);
        plat::installUiServices(previousUi);
        // Cleared for every test, though just the import test installs a helper; with none
        // installed this changes nothing there.
        plat::installPasswordHelper(nullptr);
        fixedClock.reset();
        FormFixture::TearDown();
    }
    void sys(const QString &sql) { dm->SysConnection.execute(sql); }
    // Gives the first column of the result, one text per row. Comparing the whole list therefore
    // also checks the number of rows, and a NULL reads as an empty text.
    QStringList sysColumn(const QString &sql)
    {
        QStringList values;
        for (const QVariantList &row : dm->SysConnection.select(sql).rows)
            values << row.value(0).toString();
        return values;
    }
    // Creates the form on the fixture's data module. A Tag of -1 means FormCreate failed, and the
    // messages shown so far are printed as the reason. EXPECT is used because ASSERT cannot stand
    // in a function that returns a value.
    template<class T> std::unique_ptr<T> form()
    {
        auto f = std::unique_ptr<T>(CreateForm<T>(nullptr, dm.get()));
        f->setAttribute(Qt::WA_DeleteOnClose, false);
        EXPECT_NE(f->Tag, -1) << texts().join(u'\n').toStdString();
        return f;
    }
    // Writes through the dataset's field rather than a control, so the form's field rules still
    // run and may throw out of this call, as the refused program code does.
    void setField(TfrmSingle &f, const QString &name, const QString &value)
    {
        f.qryMaster.fieldByName(name).setAsString(value);
    }

    std::shared_ptr<RecordingShell> shell;
    std::shared_ptr<plat::ShellService> previousShell;
    std::shared_ptr<ChosenFile> chosen;
    std::shared_ptr<plat::UiServices> previousUi;
    std::unique_ptr<plat::ScopedFixedClock> fixedClock;
};

// ----- help entries

TEST_F(HelpUsersTest, NewHelpEntryTakesTheProgramNameKindAndAuthor)
{
    auto f = form<TfrmSYSPI84>();
    ASSERT_TRUE(f->DoMyInsert());
    // Kind 1 is the one the viewer lists as 網頁. The author is the current user here, in contrast
    // to the PACKAGE mark of a product database.
    EXPECT_EQ(f->qryMaster.fieldByName(u"SH006"_s).asString(), u"1"_s);
    EXPECT_EQ(f->qryMaster.fieldByName(u"SH013"_s).asString(), u"U1"_s);

    // A missing program code asks; Cancel refuses it, OK keeps it.
    messages->presetAnswers({ plat::mrCancel });
    // The refusal comes out of the assignment itself as plat::Abort, so the caller never gets past
    // setting the field.
    EXPECT_THROW(setField(*f, u"SH001"_s, u"NOPE"_s), plat::Abort);
    EXPECT_TRUE(texts().last().startsWith(u"警告:輸入的"_s)) << texts().last().toStdString();
    setField(*f, u"SH001"_s, u"INVI01"_s);
    EXPECT_EQ(f->qryMaster.fieldByName(u"SH002"_s).asString(), u"發票開立"_s);

    // A picture entry whose address is cleared becomes a web page.
    setField(*f, u"SH006"_s, u"2"_s);
    setField(*f, u"SH003"_s, u"http://help/x"_s);
    // Setting an address must leave the kind at 2. Without this check the change to 1 below could
    // not be put down to clearing the address.
    EXPECT_EQ(f->qryMaster.fieldByName(u"SH006"_s).asString(), u"2"_s);
    setField(*f, u"SH003"_s, QString());
    EXPECT_EQ(f->qryMaster.fieldByName(u"SH006"_s).asString(), u"1"_s);

    // The description is rich text through the editor.
    messages->presetInputs({ kRtf });
    // The preset input stands for what the user would enter in the editor, so no dialog waits
    // here.
    ASSERT_TRUE(f->EditDescription());
    ASSERT_TRUE(f->DoMyOk());
    EXPECT_EQ(sysColumn(u"SELECT SH002+'|'+SH006+'|'+SH013 FROM SYSSH WHERE SH001='INVI01'"_s),
        QStringList { u"發票開立|1|U1"_s });
    EXPECT_TRUE(RtfText::isRtf(sysColumn(u"SELECT SH017 FROM SYSSH"_s).value(0)));

    // The name is required.
    ASSERT_TRUE(f->DoMyInsert());
    setField(*f, u"SH001"_s, u"COPI06"_s);
    // Cleared after the code is set, because choosing the program fills in the name; the other way
    // round the entry would have a name again and could be saved.
    setField(*f, u"SH002"_s, QString());
    EXPECT_FALSE(f->DoMyOk());
    EXPECT_EQ(sysColumn(u"SELECT COUNT(*) FROM SYSSH"_s), QStringList { u"1"_s });
}

TEST_F(HelpUsersTest, AProductDatabaseMarksNewEntriesAsPackageHelp)
{
    auto f = form<TfrmSYSPI84>();
    dm->DBName = u"VAVAVI_DEMO"_s;
    ASSERT_TRUE(f->DoMyInsert());
    // Put back before the field is read: the mark is settled during DoMyInsert and does not follow
    // later changes of the name.
    dm->DBName = u"DEMO"_s;
    EXPECT_EQ(f->qryMaster.fieldByName(u"SH013"_s).asString(), u"PACKAGE"_s);
}

TEST_F(HelpUsersTest, CheckedInDocumentIsFiledAndOpensFromBothForms)
{
    runScript(dm->ADOConnection1, u"schema/company/MTRWK.SQL"_s);
    // The application server runs inside the test process, so the document travels without a
    // separate server. The settings are in place before DoSocketConnect uses the connection.
    Glb->ZTAppServer = plat::inProcessAppServerName();
    Glb->ApDBName = u"DEMO"_s;
    dm->CompanyID = u"C01"_s;
    ASSERT_TRUE(dm->DoSocketConnect());
    sys(u"INSERT INTO SYSSH (SH001,SH002,SH006,SH013) VALUES ('INVI01','發票開立','3','PACKAGE')"_s);
    const QString document = root.path() + u"/manual.txt"_s;
    QFile file(document);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("how to issue an invoice");
    // Closing flushes the text to disk, so the check-in reads the complete document.
    file.close();

    auto f = form<TfrmSYSPI84>();
    chosen->file = document;
    // Not while an entry is being edited.
    ASSERT_TRUE(f->DoMyEdit());
    EXPECT_FALSE(f->btncheckIn->isEnabled());
    // The handler is called directly as well, since a disabled button alone would not show that
    // the action itself refuses during an edit.
    EXPECT_FALSE(f->btncheckInClick());
    ASSERT_TRUE(f->DoMyCancel());

    ASSERT_TRUE(f->btncheckInClick());
    EXPECT_EQ(sysColumn(u"SELECT SH008+'|'+SH009 FROM SYSSH"_s), QStringList { u"D000000001|1"_s });
    // The number must reach the open dataset too, not just the table, because the check-out below
    // works from the form's current entry.
    EXPECT_EQ(f->qryMaster.fieldByName(u"SH008"_s).asString(), u"D000000001"_s);

    f->btnCheckOutClick();
    ASSERT_EQ(shell->opened.size(), 1);
    QFile fetched(shell->opened[0]);
    ASSERT_TRUE(fetched.open(QIODevice::ReadOnly)) << shell->opened[0].toStdString();
    // Comparing the bytes shows that the opened file holds the filed document; a recorded path
    // alone would not prove it.
    EXPECT_EQ(fetched.readAll(), QByteArray("how to issue an invoice"));

    // The viewer opens a document entry by its kind.
    auto viewer = form<TfrmSYSPQ81>();
    viewer->FormShow();
    ASSERT_EQ(viewer->qryResult.recordCount(), 1);
    EXPECT_EQ(viewer->qryResult.fieldByName(u"類型"_s).asString(), u"文件檔"_s);
    viewer->OpenCurrentRow();
    // The first opening came from the maintenance form, so a second address shows that the viewer
    // opened the document as well.
    EXPECT_EQ(shell->opened.size(), 2);

    // A program without documents says so.
    EXPECT_FALSE(OpenHelpDocuments(*viewer, u"COPI06"_s));
    EXPECT_EQ(texts().last(), u"找不到檔案!!"_s);
}

// ----- the help viewer

TEST_F(HelpUsersTest, ViewerMergesEntriesWithOldNotes)
{
    sys(u"INSERT INTO SYSSH (SH001,SH002,SH003,SH006,SH013) VALUES ('INVI01','發票說明','http://help/inv','1','PACKAGE')"_s);
    sys(u"INSERT INTO SYSSH (SH001,SH002,SH006,SH013) VALUES ('COPI06','客戶圖','2','U1')"_s);
    dm->SysConnection.execute(u"INSERT INTO SYSHELP (PROGID,HELPSYS) VALUES ('INVI01',?)"_s,
        { plat::db::BoundValue { plat::db::FieldType::WideString, 0, kRtf } });

    auto f = form<TfrmSYSPQ81>();
    // Nothing found: opening does nothing.
    f->rgSH001->edA->setText(u"ZZZ"_s);
    // A range from ZZZ to ZZZ matches neither program, which leaves the result empty for the
    // opening below.
    f->rgSH001->edB->setText(u"ZZZ"_s);
    ASSERT_TRUE(f->DoMyRun());
    EXPECT_EQ(f->qryResult.recordCount(), 0);
    f->OpenCurrentRow();
    EXPECT_TRUE(shell->opened.isEmpty());

    f->rgSH001->edA->clear();
    f->rgSH001->edB->clear();
    // With both bounds cleared, showing the form runs the search again and brings all the entries.
    f->FormShow();
    QStringList rows;
    for (f->qryResult.first(); !f->qryResult.eof(); f->qryResult.next())
        rows << f->qryResult.fieldByName(u"程式代號"_s).asString() + u'|'
                + f->qryResult.fieldByName(u"建檔者代號"_s).asString() + u'|'
                + f->qryResult.fieldByName(u"類型"_s).asString();
    // Sorted here so that the check does not depend on the viewer's own order. PACKAGE comes
    // before the empty author because "P" sorts before the "|" that follows at once in the old
    // note's row.
    rows.sort();
    EXPECT_EQ(
        rows, (QStringList { u"COPI06|U1|圖檔"_s, u"INVI01|PACKAGE|網頁"_s, u"INVI01||舊版系統說明"_s }));

    // Each kind opens its way.
    ASSERT_TRUE(f->qryResult.locate(u"類型"_s, u"網頁"_s));
    f->OpenCurrentRow();
    EXPECT_EQ(shell->opened, QStringList { u"http://help/inv"_s });
    ASSERT_TRUE(f->qryResult.locate(u"類型"_s, u"圖檔"_s));
    f->OpenCurrentRow();
    // A picture is shown on a page of the form itself instead of being handed to the shell.
    EXPECT_EQ(f->PageControl1->currentWidget(), f->tsPicture);
    ASSERT_TRUE(f->qryResult.locate(u"類型"_s, u"舊版系統說明"_s));
    f->OpenCurrentRow();
    EXPECT_EQ(f->PageControl1->currentWidget(), f->tsHelp);
    // The formatting is gone, each \par has become a line break, and the escape gives 按 without
    // its question mark. Trimming drops the final line break from the expected text.
    EXPECT_EQ(f->reHelp->toPlainText(), u"Open the form.\nThen 按press F4.\n"_s.trimmed());
    // An old note has no title of its own in the table, so the program's name from ADMMB is shown,
    // not the 發票說明 of the newer entry.
    EXPECT_EQ(f->qryResult.fieldByName(u"名稱"_s).asString(), u"發票開立"_s);

    // The old notes listed as plain text.
    f->btnExport1Click();
    EXPECT_EQ(f->meNote->toPlainText(), u"INVI01 發票開立\nOpen the form.\nThen 按press F4."_s);
    // Not over a row being typed: it stays as typed, nothing posted.
    f->qryResult.append();
    // Remembers how many messages came before, so the comparison below covers just what the
    // refused export says.
    const qsizetype shown = texts().size();
    f->btnExport1Click();
    EXPECT_EQ(texts().mid(shown), QStringList { u"資料編輯中,請先存檔或取消!"_s });
    EXPECT_TRUE(f->qryResult.editing());
    // Drops the unfinished row, so the form is not destroyed in the middle of an edit.
    f->qryResult.cancel();
}

TEST_F(HelpUsersTest, NewEntryFromTheViewerIsPackageHelpOfTheRange)
{
    HelpMain main(dm.get());
    dm->MyMainForm = &main;
    auto f = form<TfrmSYSPQ81>();
    // The click goes through the data module's main form to HelpMain::MyShowChild, which leaves
    // the new form in main.opened for the checks.
    f->btnNewClick();
    ASSERT_NE(main.opened, nullptr);
    const TfrmSYSPI84 &entry = *main.opened;
    EXPECT_EQ(entry.MyState, TfrmSingle::msInsert);
    // The viewer's range is empty in this test, so there is no program code to hand over.
    EXPECT_EQ(entry.qryMaster.fieldByName(u"SH001"_s).asString(), QString());
    EXPECT_EQ(entry.qryMaster.fieldByName(u"SH006"_s).asString(), u"1"_s);
    // An entry begun in the maintenance form itself would carry U1; one begun from the viewer is
    // marked as package help even without a product database name.
    EXPECT_EQ(entry.qryMaster.fieldByName(u"SH013"_s).asString(), u"PACKAGE"_s);
}

// ----- users

class UsersTest : public HelpUsersTest {
protected:
    void SetUp() override
    {
        HelpUsersTest::SetUp();
        // The row for U1 and ADMI10 belongs to the company database, so it goes through
        // ADOConnection1 and not through sys(), which writes to the system database.
        dm->ADOConnection1.execute(u"INSERT INTO ADMMG (MG001,MG002,MG003,MG004,MG005,MG006,MG007,MG008) "
                                   u"VALUES ('U1','ADMI10','Y','Y','Y','Y','Y','Y')"_s);
        sys(u"INSERT INTO SYSUser (UserID,UserName,Password,EMAIL) VALUES ('U1','王小明','Secret1','<u1@x.tw>')"_s);
        sys(u"INSERT INTO SYSUser (UserID,UserName,Password) VALUES ('U2','李四','pw2')"_s);
    }
    // Every text the form's widgets show.
    QStringList shownTexts(QWidget &f)
    {
        QStringList shown;
        // Both texts are taken because a password box may display dots while text() still holds
        // the real characters; a secret kept behind the dots must be found too.
        for (QLineEdit *edit : f.findChildren<QLineEdit *>())
            shown << edit->text() << edit->displayText();
        for (TztDBGrid *grid : f.findChildren<TztDBGrid *>()) {
            QAbstractItemModel *model = grid->model();
            for (int r = 0; r < model->rowCount(); ++r)
                for (int c = 0; c < model->columnCount(); ++c)
                    shown << model->index(r, c).data().toString();
            // Titles count as well, since a column headed "Password" would show that the grid
            // carries it.
            for (int c = 0; c < model->columnCount(); ++c)
                shown << model->headerData(c, Qt::Horizontal).toString();
        }
        return shown;
    }
    QString erp(const QString &id)
    {
        return sysColumn(u"SELECT MA002+'|'+ISNULL(MA003,'<null>') FROM DSCMA WHERE MA001='"_s + id + u"'"_s)
            .value(0, u"<none>"_s);
    }
};

TEST_F(UsersTest, SavingAUserKeepsTheErpUserInStepAndNeverShowsPasswords)
{
    auto f = form<TfrmADMI10>();
    EXPECT_EQ(f->qryMaster.recordCount(), 2);
    ASSERT_TRUE(f->DoMyInsert());
    setField(*f, u"UserID"_s, u"U3"_s);
    setField(*f, u"UserName"_s, u"張三"_s);
    setField(*f, u"PS"_s, u"新人"_s);
    // The blanks around the password are meant to go: the login check below succeeds with
    // "Hidden9" alone.
    f->edPassword->setText(u"  Hidden9 "_s);
    ASSERT_TRUE(f->DoMyOk());
    // The ERP user gets the name and an empty password; the one typed for the program is not
    // passed on.
    EXPECT_EQ(erp(u"U3"_s), u"張三|"_s);
    EXPECT_EQ(sysColumn(u"SELECT MA004 FROM DSCMA WHERE MA001='U3'"_s), QStringList { u"新人"_s });
    // Stored as the login checks it.
    EXPECT_TRUE(dm->CheckUserID(u"U3"_s, u"Hidden9"_s));
    EXPECT_TRUE(f->edPassword->text().isEmpty());

    // Saving again changes only the ERP name; an empty box keeps the password.
    dm->SysConnection.execute(u"UPDATE DSCMA SET MA003='X' WHERE MA001='U3'"_s);
    ASSERT_TRUE(f->DoMyEdit());
    setField(*f, u"UserName"_s, u"張三豐"_s);
    ASSERT_TRUE(f->DoMyOk());
    // The X planted above shows that a second save updates the name but does not reset the ERP
    // password to empty.
    EXPECT_EQ(erp(u"U3"_s), u"張三豐|X"_s);
    EXPECT_TRUE(dm->CheckUserID(u"U3"_s, u"Hidden9"_s));

    // No password on screen: grid, titles or boxes, after browsing every row.
    f->PageControl1->setCurrentWidget(f->tsBrowse);
    // Moves through the rows because edits bound to the dataset show the current one; a single row
    // could hide a leak on another.
    for (f->qryMaster.first(); !f->qryMaster.eof(); f->qryMaster.next()) {
        const QStringList shown = shownTexts(*f);
        for (const QString &secret : { u"Secret1"_s, u"pw2"_s, u"Hidden9"_s, u"Password"_s })
            EXPECT_FALSE(shown.contains(secret)) << secret.toStdString();
    }
    EXPECT_EQ(f->mnuTools->actions().size(), 1); // no tool shows them
}

// The password box takes no typing while the form browses; after 修改 or 新增 it
// takes the keys typed into it, and 確定 stores them as the login checks them.
TEST_F(UsersTest, ThePasswordBoxTakesTypingAfterEditAndInsertAndTheSaveStoresIt)
{
    auto f = form<TfrmADMI10>();
    f->show();
    // Key input needs an active window with focus, so the form is shown and activated before the
    // mouse and keyboard are simulated.
    QApplication::setActiveWindow(f.get());
    // The page is switched first because a click needs the box to be visible. The click gives it
    // the focus as a user's would, and the keys follow.
    const auto type = [&f](const QString &xText) {
        f->PageControl1->setCurrentWidget(f->tsData);
        QTest::mouseClick(f->edPassword, Qt::LeftButton, {}, QPoint(4, f->edPassword->height() / 2));
        QTest::keyClicks(f->edPassword, xText);
    };
    const struct {
        const char *name;
        QAction *action;
        QString user, password;
    } cases[]
        = { { "修改", f->btnEdit, u"U1"_s, u"Typed7"_s }, { "新增", f->btnInsert, u"U4"_s, u"New8"_s } };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Both rounds start from U1, so the 修改 case edits a known user and the second round does
        // not depend on where the first one ended.
        ASSERT_TRUE(f->qryMaster.locate(u"UserID"_s, u"U1"_s));
        type(u"q"_s);
        EXPECT_EQ(f->edPassword->text(), QString()) << "typed while browsing";
        c.action->trigger();
        ASSERT_NE(f->MyState, TfrmSingle::msBrowse);
        if (c.action == f->btnInsert) {
            setField(*f, u"UserID"_s, c.user);
            // A new user needs a code and a name before the save is accepted; the edited user
            // already has both.
            setField(*f, u"UserName"_s, u"新進"_s);
        }
        type(c.password);
        EXPECT_EQ(f->edPassword->text(), c.password);
        f->btnOk->trigger();
        // Back in browse state means that the save went through; a refused one would stay in edit
        // or insert.
        ASSERT_EQ(f->MyState, TfrmSingle::msBrowse) << texts().join(u'|').toStdString();
        EXPECT_TRUE(dm->CheckUserID(c.user, c.password));
    }
    // Neither save may touch another user's password.
    EXPECT_TRUE(dm->CheckUserID(u"U2"_s, u"pw2"_s));
}

// The disable date is typed and shown in the user's date kind and stored
// "YYYYMMDD", as the login reads it.
TEST_F(UsersTest, TheDisableDateIsTypedAsShownAndStoredAsTheLoginReadsIt)
{
    const ScopedDateKind dates(5);
    // Finds the control by its binding, dataset and field together, and gives null when no edit
    // shows WA012; the caller checks for that.
    const auto wa012Edit = [](TfrmADMI10 &form) {
        TztDBEdit *edit = nullptr;
        for (TztDBEdit *candidate : form.findChildren<TztDBEdit *>())
            if (candidate->DataSource() == &form.qryMaster && candidate->DataField() == u"WA012"_s)
                edit = candidate;
        return edit;
    };
    const auto stored
        = [this] { return sysColumn(u"SELECT WA012 FROM SYSUser WHERE UserID='U1'"_s).value(0); };
    // Kinds 4 and 5 count years from 1911: 099 gives 1911 + 99 = 2010 and 115 gives 2026. Kind 1
    // takes the full year. The stored dates all differ, so a value left by an earlier case cannot
    // pass for a new one.
    const struct {
        int kind;
        QString typed, shown, stored;
    } cases[] = {
        // kind 4 masks three digits of year: a two-digit year typed alone takes a zero first
        { 4, u"0991231"_s, u"99/12/31"_s, u"20101231"_s },
        { 4, u"1151213"_s, u"115/12/13"_s, u"20261213"_s },
        { 5, u"1151214"_s, u"115/12/14"_s, u"20261214"_s },
        { 1, u"20261216"_s, u"2026/12/16"_s, u"20261216"_s },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        ScopedDateKind::set(c.kind);
        // Created after the date kind is set, so that its edits are set up for the kind under
        // test.
        auto f = form<TfrmADMI10>();
        TDataSet &m = f->qryMaster;
        ASSERT_TRUE(m.locate(u"UserID"_s, u"U1"_s));
        TztDBEdit *edit = wa012Edit(*f);
        ASSERT_NE(edit, nullptr);
        ASSERT_TRUE(f->DoMyEdit());
        edit->setFocus();
        // From the second case on the edit already shows a date; selecting it lets the typed
        // digits replace it instead of mixing with it.
        edit->selectAll();
        for (const QChar ch : c.typed) {
            // Digits go in one by one as key presses, so the edit's mask handles them as real
            // typing. For "9" the key is Key_0 + 9, which is Key_9.
            QKeyEvent digit(
                QEvent::KeyPress, Qt::Key(Qt::Key_0 + ch.digitValue()), Qt::NoModifier, QString(ch));
            QApplication::sendEvent(edit, &digit);
        }
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QApplication::sendEvent(edit, &enter);
        ASSERT_TRUE(f->DoMyOk()) << texts().join(u'|').toStdString();
        // Read from the table, not from the form, because the stored form is what the login uses.
        EXPECT_EQ(stored(), c.stored);
        EXPECT_EQ(edit->text(), c.shown);
        // Shown again equal when the form reads it anew.
        f.reset();
        auto again = form<TfrmADMI10>();
        // U1 comes first: its date as the form opens, then after moving to it.
        EXPECT_EQ(wa012Edit(*again)->text(), c.shown);
        ASSERT_TRUE(again->qryMaster.locate(u"UserID"_s, u"U1"_s));
        EXPECT_EQ(again->qryMaster.fieldByName(u"WA012"_s).text(), c.shown);
        EXPECT_EQ(wa012Edit(*again)->text(), c.shown);
    }
    // The date typed in the form disables the user from that day on.
    EXPECT_EQ(UserDisabledReason(stored(), u"20261215"_s), QString());
    // The disable date itself already counts: 20261215 still lets the user in and 20261216 does
    // not. The last case above left 20261216 in the table.
    EXPECT_EQ(UserDisabledReason(stored(), u"20261216"_s), u"此帳號已停用(停用日期:20261216),無法登入!"_s);
}

TEST_F(UsersTest, AFailingErpWriteDoesNotStopTheSave)
{
    // Without the ERP table the write that follows a user's save is bound to fail, while the user
    // table stays intact.
    sys(u"DROP TABLE DSCMA"_s);
    auto f = form<TfrmADMI10>();
    ASSERT_TRUE(f->DoMyEdit());
    setField(*f, u"EMAIL"_s, u"<new@x.tw>"_s);
    ASSERT_TRUE(f->DoMyOk());
    EXPECT_EQ(sysColumn(u"SELECT EMAIL FROM SYSUser WHERE UserID='U1'"_s), QStringList { u"<new@x.tw>"_s });
    // The save succeeds, yet the user must still be told something about the ERP write.
    EXPECT_FALSE(texts().isEmpty());
}

TEST_F(UsersTest, ARefusedSaveLeavesTheErpUserAlone)
{
    sys(u"INSERT INTO DSCMA (MA001,MA002,MA003) VALUES ('U1','王小明','E')"_s);
    auto f = form<TfrmADMI10>();
    ASSERT_TRUE(f->DoMyInsert());
    setField(*f, u"UserID"_s, u"U1"_s);
    setField(*f, u"UserName"_s, u"冒名"_s);
    // U1 exists already, so the insert is refused. The ERP name must not become 冒名, which holds
    // when the ERP user is written only after the user row is accepted.
    EXPECT_FALSE(f->DoMyOk());
    EXPECT_EQ(erp(u"U1"_s), u"王小明|E"_s);
}

TEST_F(UsersTest, ImportAndCopyBetweenUsersAndErpUsers)
{
    plat::installPasswordHelper(std::make_shared<PrefixHelper>());
    // 32 characters, used to tell the two import paths apart: an existing user receives it, while
    // a newly added one ends up with an empty password.
    const QString longPassword(32, u'x');
    sys(u"INSERT INTO DSCMA (MA001,MA002,MA003,MA004) VALUES ('U1','ERP王','ENC:Fresh1','')"_s);
    sys(u"INSERT INTO DSCMA (MA001,MA002,MA003,MA004) VALUES ('U2','ERP李','  ','')"_s);
    sys(u"INSERT INTO DSCMA (MA001,MA002,MA003,MA004) VALUES ('U5','新五','ENC:Pw5','備')"_s);
    sys(u"INSERT INTO DSCMA (MA001,MA002,MA003,MA004) VALUES ('U6','新六','ENC:"_s + longPassword
        + u"','')"_s);
    // Lists the users as "id=password|name" in a fixed order. Padding is trimmed and a NULL
    // password reads like an empty one.
    const auto passwords = [this] {
        return sysColumn(u"SELECT RTRIM(UserID)+'='+ISNULL(RTRIM(Password),'')+'|'+ISNULL(UserName,'') "
                         u"FROM SYSUser ORDER BY UserID"_s);
    };
    auto f = form<TfrmADMI10>();

    // Without the passwords: missing users added, existing ones untouched.
    messages->presetAnswers({ plat::mrCancel });
    // Cancel declines the passwords, not the import, which still returns true and adds U5 and U6.
    ASSERT_TRUE(f->btnImportClick());
    EXPECT_EQ(texts().last(), u"OK"_s);
    EXPECT_EQ(passwords(),
        (QStringList { u"U1=Secret1|王小明"_s, u"U2=pw2|李四"_s, u"U5=|新五"_s, u"U6=|新六"_s }));
    EXPECT_EQ(f->qryMaster.recordCount(), 4);

    // With the passwords: decoded; a blank stored one keeps ours; a long one is taken by an existing user.
    sys(u"DELETE FROM SYSUser WHERE UserID IN ('U5','U6')"_s);
    sys(u"UPDATE DSCMA SET MA003='ENC:"_s + longPassword + u"' WHERE MA001='U1'"_s);
    messages->presetAnswers({ plat::mrOk });
    ASSERT_TRUE(f->btnImportClick());
    EXPECT_EQ(passwords(),
        (QStringList {
            u"U1="_s + longPassword + u"|王小明"_s, u"U2=pw2|李四"_s, u"U5=Pw5|新五"_s, u"U6=|新六"_s }));

    // A password that cannot be decoded stops the import there.
    sys(u"DELETE FROM SYSUser WHERE UserID IN ('U5','U6')"_s);
    sys(u"UPDATE DSCMA SET MA003='garbled' WHERE MA001='U5'"_s);
    messages->presetAnswers({ plat::mrOk });
    EXPECT_FALSE(f->btnImportClick());
    EXPECT_EQ(texts().mid(texts().size() - 2),
        (QStringList { u"需搭配Wyvrel.EXE 並且註冊."_s, u"密碼解碼錯誤!(檢查DEV5Izi.DLL)"_s }));
    // U5 is not added, and neither is U6, which leaves U1 and U2. The import does not skip the bad
    // row and carry on.
    EXPECT_EQ(sysColumn(u"SELECT COUNT(*) FROM SYSUser"_s), QStringList { u"2"_s });

    // The copy adds the users the ERP lacks, without password, and leaves the others.
    sys(u"DELETE FROM DSCMA WHERE MA001='U2'"_s);
    sys(u"INSERT INTO SYSUser (UserID,UserName,PS,Password) VALUES ('U7','七','備註7','pw7')"_s);
    ASSERT_TRUE(f->btnExportClick());
    EXPECT_EQ(erp(u"U2"_s), u"李四|"_s);
    EXPECT_EQ(erp(u"U7"_s), u"七|"_s);
    // U1 keeps the ERP's own name and password, although the program knows the user as 王小明.
    EXPECT_EQ(erp(u"U1"_s), u"ERP王|ENC:"_s + longPassword);
    EXPECT_EQ(texts().last(), u"OK"_s);
}

TEST_F(UsersTest, OwnPasswordNeedsTheOldOneAndShowsOnlyTheOwnRow)
{
    auto f = form<TfrmADMPI83>();
    f->FormShow();
    ASSERT_EQ(f->qryMaster.recordCount(), 1);
    EXPECT_EQ(f->qryMaster.fieldByName(u"UserID"_s).asString().trimmed(), u"U1"_s);
    for (QAction *off : { f->btnInsert, f->btnDelete, f->btnQuery, f->btnNext })
        EXPECT_FALSE(off->isEnabled()) << off->objectName().toStdString();
    // The methods refuse as well, so the limits hold even when an action is reached without its
    // button.
    EXPECT_FALSE(f->DoMyInsert());
    EXPECT_FALSE(f->DoMyDel());
    EXPECT_FALSE(f->DoMyQuery());

    ASSERT_TRUE(f->DoMyEdit());
    // The name is closed to change on this form; the assignment throws, while the mail below can
    // be set.
    EXPECT_THROW(setField(*f, u"UserName"_s, u"改名"_s), plat::Error);
    setField(*f, u"EMAIL"_s, u"<me@x.tw>"_s);
    f->edOldPassword->setText(u"wrong"_s);
    f->edPassword->setText(u"NewPw"_s);
    EXPECT_FALSE(f->DoMyOk());
    EXPECT_EQ(texts().last(), u"舊密碼錯誤,密碼未變更."_s);
    EXPECT_TRUE(dm->CheckUserID(u"U1"_s, u"Secret1"_s));

    // The old one as the login takes it: blanks and letter case aside.
    f->edOldPassword->setText(u" secret1 "_s);
    // The refused save left the form in edit with NewPw still in its box, so correcting the old
    // password is enough. " secret1 " matches "Secret1".
    ASSERT_TRUE(f->DoMyOk());
    EXPECT_TRUE(dm->CheckUserID(u"U1"_s, u"NewPw"_s));
    EXPECT_EQ(sysColumn(u"SELECT EMAIL FROM SYSUser WHERE UserID='U1'"_s), QStringList { u"<me@x.tw>"_s });
    EXPECT_TRUE(f->edOldPassword->text().isEmpty());

    // Only the mail changed: no old password asked.
    ASSERT_TRUE(f->DoMyEdit());
    setField(*f, u"EMAIL"_s, u"<me2@x.tw>"_s);
    ASSERT_TRUE(f->DoMyOk());
    EXPECT_TRUE(dm->CheckUserID(u"U1"_s, u"NewPw"_s));
}

// ----- the message log

TEST_F(HelpUsersTest, MessageLogShowsNewestFirstAndCountsXXXLines)
{
    sys(u"INSERT INTO DSCMA (MA001,MA002) VALUES ('U1','王小明')"_s);
    // Three lines, the first and third of them with XXX, which gives the count of 2 expected
    // below.
    sys(u"INSERT INTO SYSMSG (MSGTIME,PROGID,USERID,MESSAGE) VALUES "
        u"('2025-03-01 08:00:00','INVI01','U1','XXX 失敗'+CHAR(13)+CHAR(10)+'ok'+CHAR(13)+CHAR(10)+'again XXX')"_s);
    sys(u"INSERT INTO SYSMSG (MSGTIME,PROGID,USERID,MESSAGE) VALUES ('2025-03-01 09:00:00','COPI06','U2','fine')"_s);

    auto f = form<TfrmSYSAI80>();
    // The log opens empty and fills when the user queries.
    EXPECT_EQ(f->qryMaster.recordCount(), 0);
    EXPECT_EQ(f->edXXX->text(), u"0"_s);
    EXPECT_FALSE(f->btnInsert->isEnabled());
    ASSERT_TRUE(f->DoMyQuery());
    ASSERT_EQ(f->qryMaster.recordCount(), 2);
    // The 09:00 message comes before the 08:00 one, though it was inserted last.
    EXPECT_EQ(f->qryMaster.fieldByName(u"PROGID"_s).asString(), u"COPI06"_s);
    EXPECT_EQ(f->qryMaster.fieldByName(u"PROGNAME"_s).asString(), u"客戶建立"_s);
    EXPECT_EQ(f->edXXX->text(), u"0"_s);
    f->qryMaster.next();
    EXPECT_EQ(f->qryMaster.fieldByName(u"USERNAME"_s).asString(), u"王小明"_s);
    // The count follows the current row: 0 for the COPI06 message, 2 after moving to the next.
    EXPECT_EQ(f->edXXX->text(), u"2"_s);
    EXPECT_TRUE(f->meMessage->toPlainText().startsWith(u"XXX 失敗"_s));
    f->qryMaster.close();
    // Called directly to show that a closed dataset brings the count back to 0 instead of leaving
    // the last row's 2.
    f->CountXXX();
    EXPECT_EQ(f->edXXX->text(), u"0"_s);
}

} // namespace
