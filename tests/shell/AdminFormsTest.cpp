// The administration forms over an embedded installation: program codes built
// from the main form's menus, the site-parameter editor and the database backup.
#include "data/DataModuleFixture.h"

#include "controls/ChoiceControls.h"
#include "controls/DBGrid.h"
#include "controls/DatasetModel.h"
#include "controls/EditControls.h"
#include "core/CallWork.h"
#include "forms/FormRegistry.h"
#include "jobs/UTYJB12Job.h"
#include "platform/Clock.h"
#include "platform/Codepage.h"
#include "platform/Errors.h"
#include "platform/Paths.h"
#include "shell/ADMI02.h"
#include "shell/CMSKI01.h"
#include "shell/UTYJB12.h"

#include <sys/stat.h>
#include <unistd.h>

#include <QAction>
#include <QCheckBox>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <functional>

using namespace Qt::StringLiterals;

namespace qntest {
namespace {

// Opens the administration forms on tables in the test installation, works them through the
// handlers their buttons use, and compares messages, result text, files and stored rows with
// literal values. Literal dates are possible because SetUp fixes the clock and signs in user U1,
// who is granted the three programs. A form comes from form(), and what it stored is read back
// with column() or program(), which share the data module's Query1. Tests that need menus must set
// MyMainForm before pressing a menu button. The backup tests add a mapped drive on top, which has
// to be in place before their form is created.
class AdminForms : public DataModuleFixture {
protected:
    // The base list is extended, not replaced: SetUp inserts into ADMMA and ADMMB as soon as the
    // base SetUp returns.
    QStringList systemTables() const override
    {
        return DataModuleFixture::systemTables() + QStringList { u"ADMMA"_s, u"ADMMB"_s, u"SYSKA"_s };
    }
    QStringList companyTables() const override
    {
        return DataModuleFixture::companyTables() + QStringList { u"ADMMG"_s };
    }
    void SetUp() override
    {
        // Everything below uses dm and root, so the base SetUp has to run first.
        DataModuleFixture::SetUp();
        glb.glb.IniFile = root.path() + u"/install/BIN/VAZEDADAZOV2.INI"_s;
        // The same user as in MG001 of the rights below. A record entered by hand also carries it
        // as CREATOR, where the menu build writes AUTO.
        dm->FUserID = u"U1"_s;
        // 1 March 2025, 09:05 becomes 20250301 in CREATE_DATE and 20250301_0905 in the names of
        // backup files.
        clock = std::make_unique<plat::ScopedFixedClock>(QDateTime(QDate(2025, 3, 1), QTime(9, 5)));
        ClearCallWork(CallWork);
        // One row of rights for each program, with every flag at Y, so that insert, edit and
        // delete are open to U1.
        for (const QString &code : { u"ADMI02"_s, u"CMSKI01"_s, u"UTYJB12"_s })
            dm->ADOConnection1.execute(u"INSERT INTO ADMMG (MG001,MG002,MG003,MG004,MG005,MG006,MG007,MG008) "
                                       "VALUES ('U1','"_s
                + code + u"','Y','Y','Y','Y','Y','Y')"_s);
        dm->SysConnection.execute(u"INSERT INTO ADMMA (MA001,MA002) VALUES ('ADM','管理')"_s);
        // The name differs from the menu's caption and type 2 from the 6 that new codes get, so a
        // build shows which columns it replaces and which it keeps.
        dm->SysConnection.execute(
            u"INSERT INTO ADMMB (MB001,MB002,MB003,MB004) VALUES ('ADMI02','舊名稱','2','ADM')"_s);
        // The installation's checks of program and system codes.
        for (const auto &[table, key, name] : { std::tuple { u"ADMMB"_s, u"MB001"_s, u"MB002"_s },
                 std::tuple { u"ADMMA"_s, u"MA001"_s, u"MA002"_s } })
            dm->SysConnection.execute(
                u"INSERT INTO OpenWin (MainTable,ITEM,TYPE,SQLSelect,SQLWhere,SQLReturn) VALUES ('"_s + table
                + u"','V01','V','SELECT "_s + key + u',' + name + u" FROM ##"_s + table
                + u"\r/*WHERE*/ ','WHERE "_s + key + u"=:"_s + key + u"','"_s + name + u"')"_s);
    }
    void TearDown() override
    {
        // Widgets left for deferred deletion go now, while the data module still exists.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ClearCallWork(CallWork);
        // The menu window was a local of the finished test body, so this pointer must not outlive
        // the test.
        dm->MyMainForm = nullptr;
        clock.reset();
        DataModuleFixture::TearDown();
    }

    // Creates the form on the fixture's data module and hands ownership to the caller. A Tag of -1
    // means the form did not open; the messages shown so far are then printed as the reason.
    template<class T> std::unique_ptr<T> form()
    {
        auto f = std::unique_ptr<T>(CreateForm<T>(nullptr, dm.get()));
        // The unique_ptr deletes the form, so closing it must not delete it as well.
        f->setAttribute(Qt::WA_DeleteOnClose, false);
        EXPECT_NE(f->Tag, -1) << texts().join(u'|').toStdString();
        return f;
    }
    // Returns the first field of every row as text. A query without rows gives an empty list,
    // which the tests use to show that a record is gone.
    QStringList column(const QString &sql)
    {
        QStringList values;
        EXPECT_TRUE(dm->JustDoSQL(&dm->Query1, sql, QVariantList {}, 0, false, false)) << sql.toStdString();
        for (dm->Query1.first(); !dm->Query1.eof(); dm->Query1.next())
            values << dm->Query1.field(0)->asString();
        // Query1 is shared with the next call and with the data module, so it is not left open.
        dm->Query1.close();
        return values;
    }
    QString program(const QString &code)
    {
        return column(
            u"SELECT RTRIM(MB002)+'|'+ISNULL(MB003,'')+'|'+ISNULL(MB004,'')+'|'+ISNULL(MB006,'')+'|'"
            "+ISNULL(MB007,'')+'|'+ISNULL(CREATOR,'')+'|'+ISNULL(CREATE_DATE,'') FROM ##ADMMB WHERE MB001='"_s
            + code + u'\'')
            .value(0, u"<none>"_s);
    }
    // Sorted by code so that two calls can be compared as lists. MODIFIER comes last, which lets a
    // test append an expected value to the row's text.
    QStringList allPrograms()
    {
        return column(
            u"SELECT RTRIM(MB001)+'|'+RTRIM(ISNULL(MB002,''))+'|'+ISNULL(MB003,'')+'|'+ISNULL(MODIFIER,'')"
            " FROM ##ADMMB ORDER BY MB001"_s);
    }

    // Time stands still unless a test moves it through clock(). It is released before the base
    // TearDown runs.
    std::unique_ptr<plat::ScopedFixedClock> clock;
};

// A main window with the menus the register is built from.
struct MenuWindow {
    // The captions cover the cases a build has to tell apart: program codes, tools that are not
    // programs, a separator, an entry without a code, and entries or whole menus that are hidden.
    MenuWindow()
    {
        QMenuBar *bar = window.menuBar();
        bar->setObjectName(u"MainMenu1"_s);
        QMenu *file = bar->addMenu(u"檔案(&F)"_s);
        QMenu *common = file->addMenu(u"公用"_s);
        for (const QString &caption : { u"資料庫備份(UTYJB12)"_s, u"個案參數設定(CMSKI01)"_s,
                 u"關機/重新啟動(SHUTDOWN)"_s, u"程式代號建立作業(ADMI02)"_s, u"開窗(UTYOPENWIN)"_s })
            common->addAction(caption);
        QMenu *queue = file->addMenu(u"派班"_s);
        // The mixed case is deliberate input: the code is compared in capitals, as VARIVOVAZODE,
        // and is left out of the register.
        queue->addAction(u"派班與工作佇列(VARivovazode)"_s);
        queue->menuAction()->setVisible(false);
        file->addAction(u"重新登入(RESTART)"_s);
        file->addSeparator();
        file->addAction(u"離開系統(EXIT)"_s);
        file->addAction(u"&T.啟動遙控(TEAMVIEWER)"_s);
        file->addAction(u"個人喜好設定"_s);
        // Hidden, yet the build is expected to register it, so visibility does not decide what
        // counts as a program.
        file->addAction(u"程式名稱查詢(QRY_ADMMB)"_s)->setVisible(false);
        QMenu *hidden = bar->addMenu(u"隱藏(&H)"_s);
        // The name before the bracket is 21 double-byte characters, 42 bytes, so it overflows the
        // 40-byte name column by one character.
        hidden->addAction(u"一二三四五六七八九十一二三四五六七八九十一(LONGNAME)"_s);
        hidden->menuAction()->setVisible(false);
    }
    QMainWindow window;
};

TEST_F(AdminForms, EachProgramCodeOpensItsForm)
{
    const QList<std::pair<QString, QString>> forms { { u"TfrmADMI02"_s, u"程式代號建立作業(ADMI02)"_s },
        { u"TfrmCMSKI01"_s, u"個案參數設定(CMSKI01)"_s }, { u"TfrmUTYJB12"_s, u"資料庫備份(UTYJB12)"_s } };
    TdmMIS *saved = dmMIS;
    // The registry's construct takes no data module, unlike form(), hence the swap of the global.
    // Checks inside the loop must stay non-fatal, because an ASSERT would leave the test before
    // dmMIS is put back.
    dmMIS = dm.get(); // forms created by name use the program's data module
    for (const auto &[className, caption] : forms) {
        if (!FormRegistry::contains(className)) {
            ADD_FAILURE() << "not registered: " << className.toStdString();
            continue;
        }
        std::unique_ptr<TfrmBase> f(FormRegistry::construct(className, nullptr));
        f->setAttribute(Qt::WA_DeleteOnClose, false);
        f->FormCreate();
        EXPECT_NE(f->Tag, -1) << "FormCreate(" << className.toStdString() << ")";
        EXPECT_EQ(f->windowTitle(), caption) << "windowTitle(" << className.toStdString() << ")";
        // The caption from its first bracket on, "(ADMI02)" for example, has to match the form's
        // own program code.
        EXPECT_EQ(u'(' + f->PRID + u')', caption.mid(caption.indexOf(u'('))) << className.toStdString();
    }
    dmMIS = saved;
    // The backup form made the missing folder parameter with its default.
    EXPECT_EQ(column(u"SELECT KB002+'|'+KB003+'|'+KB004 FROM CMSKB WHERE KB001='_DBBACKUP_PATH'"_s),
        QStringList { u"C:\\|C|Database backup path"_s });
}

TEST_F(AdminForms, ProgramCodeOfACaption)
{
    // The code is what stands between the first opening bracket and the next closing one, in
    // capitals: "a(b)c(d)" gives B. An unclosed bracket runs to the end, so "x(open" gives OPEN,
    // and a caption without brackets gives an empty code. A menu's "&F" passes here and is dropped
    // only by the later check.
    const QList<std::pair<QString, QString>> cases { { u"程式名稱查詢(QRY_ADMMB)"_s, u"QRY_ADMMB"_s },
        { u"派班與工作佇列(VARivovazode)"_s, u"VARIVOVAZODE"_s }, { u"檔案(&F)"_s, u"&F"_s },
        { u"個人喜好設定"_s, QString() }, { u"a(b)c(d)"_s, u"B"_s }, { u"x(open"_s, u"OPEN"_s } };
    for (const auto &[caption, code] : cases)
        EXPECT_EQ(TfrmADMI02::MenuProgramCode(caption), code)
            << "MenuProgramCode(" << caption.toStdString() << ")";
    // Five characters are refused and six accepted, as ADMI0 and ADMI02 show. Length is not the
    // whole rule: RESTART and ZUZURI are long enough and still refused.
    const QList<std::pair<QString, bool>> codes { { u"QRY_ADMMB"_s, true }, { u"EXIT"_s, false },
        { u"ADMI0"_s, false }, { u"ADMI02"_s, true }, { u"RESTART"_s, false }, { u"VARIVOVAZODE"_s, false },
        { u"ZUZURI"_s, false }, { u"TEAMVIEWER"_s, false } };
    for (const auto &[code, registered] : codes)
        EXPECT_EQ(TfrmADMI02::IsRegisteredCode(code), registered)
            << "IsRegisteredCode(" << code.toStdString() << ")";
    // 21 double-byte characters: 20 fit the 40 bytes of the ANSI column, all 21 a Unicode one.
    const QString longCaption = u"一二三四五六七八九十一二三四五六七八九十一"_s;
    EXPECT_EQ(TfrmADMI02::ProgramName(longCaption, false), longCaption.left(20));
    // One byte for the letter and 38 for 19 characters make 39. The next character would need
    // bytes 40 and 41, so it is dropped whole instead of being cut in half.
    EXPECT_EQ(TfrmADMI02::ProgramName(u"a"_s + longCaption, false), u"a"_s + longCaption.left(19));
    const QString twice = longCaption + longCaption;
    // For a Unicode column the limit counts characters, so 42 of them are cut to 40.
    EXPECT_EQ(TfrmADMI02::ProgramName(twice, true), twice.left(40));
}

TEST_F(AdminForms, RegisterIsBuiltFromTheMenusAndASecondBuildChangesNothing)
{
    MenuWindow menus;
    dm->MyMainForm = &menus.window;
    auto f = form<TfrmADMI02>();
    f->btnAutoClick();
    EXPECT_EQ(texts().last(), u"OK"_s);
    // The memo lists the captions of the registered codes in menu order. It shows the long caption
    // whole, although the stored name is cut.
    EXPECT_EQ(f->Memo1->toPlainText().split(u'\n'),
        (QStringList { u"資料庫備份(UTYJB12)"_s, u"個案參數設定(CMSKI01)"_s, u"程式代號建立作業(ADMI02)"_s,
            u"程式名稱查詢(QRY_ADMMB)"_s, u"一二三四五六七八九十一二三四五六七八九十一(LONGNAME)"_s }));
    // A new code gets type 6, its first three letters as system code (QRY here), N and Y in MB006
    // and MB007, and AUTO as creator.
    EXPECT_EQ(program(u"QRY_ADMMB"_s), u"程式名稱查詢(QRY_ADMMB)|6|QRY|N|Y|AUTO|20250301"_s);
    EXPECT_EQ(program(u"UTYJB12"_s), u"資料庫備份(UTYJB12)|6|UTY|N|Y|AUTO|20250301"_s);
    EXPECT_EQ(program(u"LONGNAME"_s), u"一二三四五六七八九十一二三四五六七八九十|6|LON|N|Y|AUTO|20250301"_s);
    // A registered code takes the caption as its name and keeps the rest.
    EXPECT_EQ(program(u"ADMI02"_s), u"程式代號建立作業(ADMI02)|2|ADM||||"_s);
    for (const QString &tool : { u"RESTART"_s, u"TEAMVIEWER"_s, u"SHUTDOWN"_s, u"UTYOPENWIN"_s,
             u"VARIVOVAZODE"_s, u"EXIT"_s, u"&F"_s })
        EXPECT_EQ(program(tool), u"<none>"_s) << "registered " << tool.toStdString();

    const QStringList first = allPrograms();
    // Marks every row so that a second build which rewrote MODIFIER would show. The column is last
    // in the row's text and empty after the first build, so the expected rows are the earlier ones
    // with KEEP appended.
    dm->SysConnection.execute(u"UPDATE ADMMB SET MODIFIER='KEEP'"_s);
    f->btnAutoClick();
    EXPECT_EQ(texts().last(), u"OK"_s);
    QStringList kept = first;
    for (QString &row : kept)
        row += u"KEEP"_s;
    EXPECT_EQ(allPrograms(), kept);
}

TEST_F(AdminForms, AFailedPostIsReportedAndTheBuildGoesOn)
{
    MenuWindow menus;
    dm->MyMainForm = &menus.window;
    // With names unique, the row OTHER already holds the caption of UTYJB12, so inserting that
    // program must fail in the database.
    dm->SysConnection.execute(u"CREATE UNIQUE INDEX IX_ADMMB_NAME ON ADMMB (MB002)"_s);
    dm->SysConnection.execute(u"INSERT INTO ADMMB (MB001,MB002) VALUES ('OTHER','資料庫備份(UTYJB12)')"_s);
    auto f = form<TfrmADMI02>();
    f->btnAutoClick();
    const QString last = texts().last();
    // Only the start is compared, because the reason that follows the code is the database's own
    // text.
    EXPECT_TRUE(last.startsWith(u"程式代號寫入失敗:\nUTYJB12: "_s)) << last.toStdString();
    EXPECT_EQ(program(u"UTYJB12"_s), u"<none>"_s);
    // This entry comes after UTYJB12 in the menus, so its row proves that the build went on past
    // the failure.
    EXPECT_EQ(program(u"QRY_ADMMB"_s), u"程式名稱查詢(QRY_ADMMB)|6|QRY|N|Y|AUTO|20250301"_s);
}

TEST_F(AdminForms, MainMenuIsListedAndSavedInTheAnsiCodePage)
{
    MenuWindow menus;
    dm->MyMainForm = &menus.window;
    auto f = form<TfrmADMI02>();
    f->btnGetMainMenuClick();
    // The application's name is the root and each menu level adds one tab. The hidden submenu 派班
    // appears without its entry, the hidden top-level menu not at all, while the hidden QRY_ADMMB
    // entry is listed. A separator becomes "-".
    const QStringList expected { QCoreApplication::applicationName(), u"\t檔案(&F)"_s, u"\t\t公用"_s,
        u"\t\t\t資料庫備份(UTYJB12)"_s, u"\t\t\t個案參數設定(CMSKI01)"_s, u"\t\t\t關機/重新啟動(SHUTDOWN)"_s,
        u"\t\t\t程式代號建立作業(ADMI02)"_s, u"\t\t\t開窗(UTYOPENWIN)"_s, u"\t\t派班"_s,
        u"\t\t重新登入(RESTART)"_s, u"\t\t-"_s, u"\t\t離開系統(EXIT)"_s, u"\t\t&T.啟動遙控(TEAMVIEWER)"_s,
        u"\t\t個人喜好設定"_s, u"\t\t程式名稱查詢(QRY_ADMMB)"_s };
    EXPECT_EQ(f->Memo1->toPlainText().split(u'\n'), expected);

    f->btnSaveAsClick();
    const QString fileName = Glb->MyDataPath + u"主功能表.TXT"_s;
    EXPECT_EQ(texts().last(), u"SAVE OK:"_s + fileName);
    QFile file(fileName);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The file is read without text conversion, so this also fixes the line ends: CR LF after
    // every line, the last included.
    EXPECT_EQ(plat::codepage::fromAnsi(file.readAll()), expected.join(u"\r\n"_s) + u"\r\n"_s);

    // Without a main menu nothing happens.
    dm->MyMainForm = nullptr;
    f->Memo1->setPlainText(u"kept"_s);
    f->btnGetMainMenuClick();
    EXPECT_EQ(f->Memo1->toPlainText(), u"kept"_s);
}

TEST_F(AdminForms, ProgramCodeMaintenanceChecksKeyAndSystemCode)
{
    auto f = form<TfrmADMI02>();
    ASSERT_TRUE(f->DoMyInsert());
    TDataSet &row = f->qryMaster;
    // The defaults of a new record read as one string: MB003 is 1, MB007 is N and MB008 is 0.
    EXPECT_EQ(row.fieldByName(u"MB003"_s).asString() + row.fieldByName(u"MB007"_s).asString()
            + row.fieldByName(u"MB008"_s).asString(),
        u"1N0"_s);
    // The check runs when the field is set, not when the record is saved: a code that already
    // exists aborts the assignment.
    EXPECT_THROW(row.fieldByName(u"MB001"_s).setAsString(u"ADMI02"_s), plat::Abort);
    EXPECT_EQ(texts().last(), u"程式代號 已經存在,請放棄修改!"_s);
    row.fieldByName(u"MB001"_s).setAsString(u"NEWPRG"_s);
    row.fieldByName(u"MB002"_s).setAsString(u"新程式"_s);
    EXPECT_THROW(row.fieldByName(u"MB004"_s).setAsString(u"ZZZ"_s), plat::Abort);
    row.fieldByName(u"MB003"_s).clear();
    // With MB003 empty the save is refused and nothing is written. The insert stays open, so the
    // lines below complete the same record.
    EXPECT_FALSE(f->DoMyOk());
    EXPECT_EQ(program(u"NEWPRG"_s), u"<none>"_s);

    row.fieldByName(u"MB003"_s).setAsString(u"4"_s);
    row.fieldByName(u"MB004"_s).setAsString(u"ADM"_s);
    // MB004C is not typed; it follows from MB004 through the ADMMA check.
    EXPECT_EQ(row.fieldByName(u"MB004C"_s).asString(), u"管理"_s);
    ASSERT_TRUE(f->DoMyOk()) << texts().join(u'|').toStdString();
    EXPECT_EQ(program(u"NEWPRG"_s), u"新程式|4|ADM||N|U1|20250301"_s);
}

TEST_F(AdminForms, SiteParametersEditedHereAreWhatProgramsRead)
{
    // Reading a parameter that does not exist stores it with the given default, which gives the
    // form a row to edit.
    EXPECT_EQ(dm->DoGetCMSKB(u"_EDITED"_s, u"old"_s, u"C"_s, u"edited here"_s), u"old"_s);
    auto f = form<TfrmCMSKI01>();
    ASSERT_TRUE(f->qryMaster.locate(u"KB001"_s, u"_EDITED"_s));
    ASSERT_TRUE(f->DoMyEdit());
    f->qryMaster.fieldByName(u"KB002"_s).setAsString(u"new"_s);
    ASSERT_TRUE(f->DoMyOk());
    // The default passed is still "old", so "new" can only come from the stored row.
    EXPECT_EQ(dm->DoGetCMSKB(u"_EDITED"_s, u"old"_s, u"C"_s, u"edited here"_s), u"new"_s);

    ASSERT_TRUE(f->DoMyInsert());
    EXPECT_EQ(f->qryMaster.fieldByName(u"KB003"_s).asString(), u"C"_s);
    f->qryMaster.fieldByName(u"KB001"_s).setAsString(u"_ADDED"_s);
    f->qryMaster.fieldByName(u"KB002"_s).setAsString(u"42"_s);
    ASSERT_TRUE(f->DoMyOk());
    // A default of "0" would show up here if the form had not stored the row.
    EXPECT_EQ(dm->DoGetCMSKB(u"_ADDED"_s, u"0"_s, u"N"_s, QString()), u"42"_s);

    // Deleted here, the parameter comes back with its default when read again.
    ASSERT_TRUE(f->qryMaster.locate(u"KB001"_s, u"_EDITED"_s));
    ASSERT_TRUE(f->DoMyDel());
    EXPECT_TRUE(column(u"SELECT KB002 FROM CMSKB WHERE KB001='_EDITED'"_s).isEmpty());
    // The row was just shown to be gone, so this read creates it again, and the next check finds
    // it in the table.
    EXPECT_EQ(dm->DoGetCMSKB(u"_EDITED"_s, u"old"_s, u"C"_s, u"edited here"_s), u"old"_s);
    EXPECT_EQ(column(u"SELECT KB002 FROM CMSKB WHERE KB001='_EDITED'"_s), QStringList { u"old"_s });
}

TEST_F(AdminForms, SiteParameterKeysShowWhole)
{
    const QString longest = u"VAZEDADAZOV2_SCH.EXE_DATE_0001"_s; // 30 characters, the most a key holds
    dm->DoGetCMSKB(longest, u"20250301"_s, u"C"_s, QString());
    dm->DoGetCMSKB(u"_A"_s, QString(), u"C"_s, QString());
    auto f = form<TfrmCMSKI01>();
    f->DoDirectQuery(QString());
    // Both window states are measured, since a grid's column widths may change with the space it
    // has.
    for (const bool maximised : { false, true }) {
        SCOPED_TRACE(maximised);
        maximised ? f->showMaximized() : f->showNormal();
        // Lets the resize and layout events run, otherwise the width would be measured before the
        // new size takes effect.
        QCoreApplication::processEvents();
        const int column = f->grdMaster->datasetModel()->columnOf(u"KB001"_s);
        ASSERT_EQ(column, 0);
        // Strictly greater, because the cell needs some margin besides the text itself.
        EXPECT_GT(f->grdMaster->columnWidth(column), f->grdMaster->fontMetrics().horizontalAdvance(longest));
    }
}

// The backup folder "C:\QN_BACKUP" of the server's host, mapped below a temporary root.
class DatabaseBackup : public AdminForms {
protected:
    void SetUp() override
    {
        AdminForms::SetUp();
        ASSERT_TRUE(drives.isValid());
        // From here a path such as C:\QN_BACKUP\X.BAK means the file C/QN_BACKUP/X.BAK below the
        // temporary folder.
        plat::paths::setDrivesRoot(drives.path());
        ASSERT_TRUE(QDir(drives.path()).mkpath(u"C/QN_BACKUP"_s));
        // The form shows this folder as soon as it opens, so the parameter has to be stored before
        // a test creates one.
        dm->DoSetCMSKB(u"_DBBACKUP_PATH"_s, u"C:\\QN_BACKUP"_s, u"C"_s, u"Database backup path"_s);
    }
    void TearDown() override
    {
        // The mapping must end before the drives member is destroyed, which removes the folder it
        // points to.
        plat::paths::setDrivesRoot(QString());
        AdminForms::TearDown();
    }
    QString backupFile(const QString &name) const { return drives.path() + u"/C/QN_BACKUP/"_s + name; }
    // Returns the result lines containing the given part, each cut to begin there, so whatever
    // precedes it in the line does not matter to the comparison.
    QStringList resultLines(const TfrmBase &f, const QString &part) const
    {
        QStringList lines;
        for (const QString &line : f.resultText().split(u'\n'))
            if (line.contains(part))
                lines << line.mid(line.indexOf(part));
        return lines;
    }
    QTemporaryDir drives;
};

TEST_F(DatabaseBackup, CompanyBackupRestoresToTheSameData)
{
    // A row with a value outside ASCII, so that the comparison covers text that a wrong encoding
    // would change.
    dm->DoGetCMSKB(u"_KEPT"_s, u"值"_s, u"C"_s, u"kept in the backup"_s);
    auto f = form<TfrmUTYJB12>();
    EXPECT_EQ(f->edPath->text(), u"C:\\QN_BACKUP"_s);
    EXPECT_EQ(f->edSYSDB->text(), u"SYS_SYS_20250301_0905.BAK"_s);
    EXPECT_EQ(f->edDB->text(), u"DEMO_20250301_0905.BAK"_s);
    EXPECT_EQ(f->edEdition->text(), u"SQLite"_s);
    EXPECT_TRUE(f->chkCompress->isChecked());
    EXPECT_TRUE(f->btnScheduleJob->isVisible());

    ASSERT_TRUE(f->DoExecuteBatch(true, false)) << f->resultText().toStdString();
    // The order matters as well: the system database is backed up before the company's.
    EXPECT_EQ(resultLines(*f, u"備份完成:"_s),
        (QStringList { u"備份完成:C:\\QN_BACKUP\\SYS_SYS_20250301_0905.BAK"_s,
            u"備份完成:C:\\QN_BACKUP\\DEMO_20250301_0905.BAK"_s }));
    ASSERT_TRUE(QFile::exists(backupFile(u"SYS_SYS_20250301_0905.BAK"_s)));

    // Restored as a database of its own, the backup holds what the company database holds.
    ASSERT_TRUE(QFile::copy(
        backupFile(u"DEMO_20250301_0905.BAK"_s), plat::db::sqliteDatabaseFile(dataFolder, u"RESTORED"_s)));
    for (const QString &table : { u"CMSKB"_s, u"CMSML"_s }) {
        const QString select = u"SELECT * FROM "_s;
        // Reads the table of either database through one connection by naming the database in the
        // query. Sorting by the first column makes the two lists comparable line by line.
        auto rows = [&](const QString &database) {
            QStringList out;
            const plat::db::Rows result
                = dm->ADOConnection1.select(select + database + u".."_s + table + u" ORDER BY 1"_s);
            for (const QVariantList &row : result.rows) {
                QStringList cells;
                for (const QVariant &cell : row)
                    cells << cell.toString();
                out << cells.join(u'|');
            }
            return out;
        };
        const QStringList company = rows(u"DEMO"_s);
        // Two empty tables would also be equal, so the company's must hold something for the next
        // check to mean anything.
        EXPECT_FALSE(company.isEmpty()) << table.toStdString();
        EXPECT_EQ(rows(u"RESTORED"_s), company) << "restored " << table.toStdString();
    }
}

TEST_F(DatabaseBackup, StatementFollowsGroupAndCompression)
{
    UTYJB12Job job(dm.get());
    struct Case {
        QString group;
        bool compress;
        QString sql;
    };
    // An empty group leaves the FILEGROUP clause out, and blanks around a name are trimmed. A
    // quote inside the name is doubled, so the whole text stays one literal. Compression only adds
    // the ending ",NOREWIND, COMPRESSION". Database name and path remain parameters throughout.
    const QList<Case> cases {
        { QString(), true,
            u" BACKUP DATABASE :DBNAME  TO DISK = :DBPATH WITH NOINIT, NOUNLOAD, NOSKIP, STATS = 10, "
            u"NOFORMAT  "
            ",NOREWIND, COMPRESSION"_s },
        { u" PRIMARY "_s, false,
            u" BACKUP DATABASE :DBNAME  FILEGROUP = 'PRIMARY' TO DISK = :DBPATH WITH NOINIT, NOUNLOAD, "
            u"NOSKIP, "
            "STATS = 10, NOFORMAT  "_s },
        { u"A'; DROP TABLE X --"_s, false,
            u" BACKUP DATABASE :DBNAME  FILEGROUP = 'A''; DROP TABLE X --' TO DISK = :DBPATH WITH NOINIT, "
            u"NOUNLOAD, "
            "NOSKIP, STATS = 10, NOFORMAT  "_s },
    };
    for (const Case &c : cases) {
        // The job reads its options under the names of the form's controls, so it can be tried
        // here without a form.
        job.Options
            = JobOptions({ { u"edGroup"_s, c.group }, { u"chkCompress"_s, c.compress ? u"Y"_s : u"N"_s } });
        EXPECT_EQ(job.BackupSQL(), c.sql)
            << "BackupSQL(" << c.group.toStdString() << ", " << c.compress << ")";
    }
}

TEST_F(DatabaseBackup, NothingTickedBacksUpNothing)
{
    auto f = form<TfrmUTYJB12>();
    f->chkSYSDB->setChecked(false);
    f->chkDB->setChecked(false);
    // Having nothing to do counts as success, not as a failed run.
    ASSERT_TRUE(f->DoExecuteBatch(true, false));
    EXPECT_TRUE(resultLines(*f, u"備份完成:"_s).isEmpty()) << f->resultText().toStdString();
    EXPECT_TRUE(QDir(drives.path() + u"/C/QN_BACKUP"_s).isEmpty());
}

TEST_F(DatabaseBackup, ARefusedSystemBackupStopsTheRun)
{
    // A file where the backup's folder should be.
    QFile blocker(drives.path() + u"/C/QN_BACKUP/NOWHERE"_s);
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    auto f = form<TfrmUTYJB12>();
    // The name is taken relative to the backup folder, so its first part meets the plain file
    // NOWHERE and the backup cannot be created.
    f->edSYSDB->setText(u"NOWHERE\\SYS.BAK"_s);
    EXPECT_FALSE(f->DoExecuteBatch(true, false));
    EXPECT_TRUE(resultLines(*f, u"備份完成:"_s).isEmpty()) << f->resultText().toStdString();
    // The company's backup would come second, so its missing file shows that the run ended at the
    // first failure.
    EXPECT_FALSE(QFile::exists(backupFile(u"DEMO_20250301_0905.BAK"_s)));
    EXPECT_TRUE(texts().join(u'|').contains(u"BACKUP DATABASE"_s)) << texts().join(u'|').toStdString();
    EXPECT_GE(CallWork->errors, 1);
}

// The backup's name is known ahead, and its folder may be open to every account:
// what another account planted under it is refused and left as it was; a file of
// our own (an earlier run of the same minute) is replaced by an owner-only copy.
TEST_F(DatabaseBackup, WhatAnotherAccountPlantedUnderTheNameIsRefusedAndLeftAlone)
{
    const QString folder = drives.path() + u"/C/QN_BACKUP"_s;
    // Mode 01777 lets every account create files here, while the sticky bit limits who may remove
    // or rename them.
    ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), 01777), 0);
    const QString theirs = drives.path() + u"/theirs"_s;
    const auto write = [](const QString &path, const QByteArray &bytes, QFileDevice::Permissions mode) {
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
        file.write(bytes);
        file.close();
        // Set explicitly after writing, because the mode of a newly created file depends on the
        // process's umask.
        file.setPermissions(mode);
    };
    // Read and write for owner, group and others, 0666. The same value later serves as a mask when
    // permissions are compared.
    const auto open = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup
        | QFileDevice::WriteGroup | QFileDevice::ReadOther | QFileDevice::WriteOther;
    write(theirs, "their bytes", open);
    const QString name = backupFile(u"DEMO_20250301_0905.BAK"_s);
    const QString missing = drives.path() + u"/missing"_s;
    // A file handed to another account ("nobody") stands for one it made: that needs root.
    if (::geteuid() != 0)
        GTEST_SKIP() << "a file of another account needs root to be made";
    struct Plant {
        const char *what;
        std::function<void()> plant;
    };
    // An ASSERT inside these functions leaves only the function, not the test.
    const QList<Plant> plants = {
        { "a link to their file", [&] { ASSERT_TRUE(QFile::link(theirs, name)); } },
        { "a link to a missing file", [&] { ASSERT_TRUE(QFile::link(missing, name)); } },
        { "their own file",
            [&] {
                write(name, "their bytes", open);
                // Ownership is given away last, after the content and mode have been set.
                ASSERT_EQ(::chown(QFile::encodeName(name).constData(), 65534, 65534), 0);
            } },
    };
    for (const Plant &p : plants) {
        SCOPED_TRACE(p.what);
        // Four runs move the clock by four seconds in all, to 09:05:04, so the backup's name stays
        // DEMO_20250301_0905.BAK throughout.
        clock->clock().advanceMSecs(1000); // a log line of its own for each run
        // Removes what the previous round planted. For a link this removes the link itself, not
        // the file it points to.
        QFile::remove(name);
        p.plant();
        auto f = form<TfrmUTYJB12>();
        f->chkSYSDB->setChecked(false);
        EXPECT_FALSE(f->DoExecuteBatch(true, false));
        EXPECT_TRUE(resultLines(*f, u"備份完成:"_s).isEmpty()) << f->resultText().toStdString();
        EXPECT_TRUE(f->resultText().contains(u"備份失敗:C:\\QN_BACKUP\\DEMO_20250301_0905.BAK"_s))
            << f->resultText().toStdString();
        EXPECT_TRUE(f->resultText().contains(u"link or another user's file"_s))
            << f->resultText().toStdString();
        // Nothing of theirs changed, nothing made where their link points.
        QFile file(theirs);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(file.readAll(), "their bytes");
        EXPECT_EQ(QFileInfo(theirs).permissions() & open, open);
        // Writing through the planted link would have created this file.
        EXPECT_FALSE(QFileInfo::exists(missing));
        // No copy left behind in the open folder.
        EXPECT_EQ(
            QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot | QDir::System),
            QStringList { u"DEMO_20250301_0905.BAK"_s });
    }

    // Our own earlier copy, open to others as earlier versions left it, is replaced by an owner-only one.
    QFile::remove(name);
    clock->clock().advanceMSecs(1000);
    write(name, "an earlier copy", open);
    auto f = form<TfrmUTYJB12>();
    f->chkSYSDB->setChecked(false);
    ASSERT_TRUE(f->DoExecuteBatch(true, false)) << f->resultText().toStdString();
    // Of the six permissions only the owner's two remain, although the file replaced had all six.
    EXPECT_EQ(QFileInfo(name).permissions() & open, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    QFile copy(name);
    ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
    // Every SQLite database begins with this text, so the earlier bytes were replaced by a real
    // copy.
    EXPECT_TRUE(copy.read(16).startsWith("SQLite format 3"));
}

TEST_F(DatabaseBackup, ADispatcherRunTakesTheTimeItRunsAt)
{
    auto f = form<TfrmUTYJB12>();
    f->chkSYSDB->setChecked(false);
    // The form was created at 09:05 the day before and its fields hold names of that time. Moving
    // the clock afterwards tells a name taken from the form from one made when the run starts.
    clock->clock().set(QDateTime(QDate(2025, 3, 2), QTime(1, 30)));
    // This owner marks the run as the dispatcher's. It must be set before the batch starts, and
    // TearDown clears it again.
    CallWork->ownerPrId = u"DISPATCHER"_s;
    ASSERT_TRUE(f->DoExecuteBatch(true, false)) << f->resultText().toStdString();
    EXPECT_EQ(
        resultLines(*f, u"備份完成:"_s), QStringList { u"備份完成:C:\\QN_BACKUP\\DEMO_20250302_0130.BAK"_s });
    EXPECT_TRUE(QFile::exists(backupFile(u"DEMO_20250302_0130.BAK"_s)));
    EXPECT_FALSE(QFile::exists(backupFile(u"DEMO_20250301_0905.BAK"_s)));
}

} // namespace
} // namespace qntest
