// The OpenWin tool: new rows, the test run and the generated Display and SQLOrder.
#include "forms/FormFixture.h"

#include "platform/Clock.h"
#include "platform/DateTime.h"
#include "shell/UTYOPENWIN.h"

#include <QApplication>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QTest>
#include <gtest/gtest.h>
#include <tuple>

using namespace Qt::StringLiterals;

namespace qntest {
namespace {

// Fixture for the OpenWin tool. SetUp stores one OpenWin row (T1/W01), the table it selects from
// and the dictionary rows that captions are taken from, then fixes the clock so that stamped dates
// can be compared exactly. A test gets the form from tool(), or from onRow() when it needs the
// stored row already loaded and in edit state, and reads results back through field() and lines().
class UtyOpenWin : public FormFixture {
protected:
    QStringList systemTables() const override
    {
        // SetUp inserts into DRVSB and ADMMD, so both join the tables of the base fixture.
        return FormFixture::systemTables() + QStringList { u"DRVSB"_s, u"ADMMD"_s };
    }
    void SetUp() override
    {
        FormFixture::SetUp();
        dm->ADOConnection1.execute(
            u"INSERT INTO ADMMG (MG001,MG002,MG003,MG004,MG005,MG006,MG007,MG008,MG009,MG010) "
            "VALUES ('U1','UTYOPENWIN','Y','Y','Y','Y','Y','Y','Y','N')"_s);
        // B is declared wider than 100 on purpose: the Display test expects such a width to be
        // written as 20.
        dm->ADOConnection1.execute(u"CREATE TABLE T1 (A varchar(10), B varchar(250), N int, D datetime)"_s);
        dm->ADOConnection1.execute(u"INSERT INTO T1 (A,B,N) VALUES ('a1','long',3)"_s);
        // Only A has a DRVSB row and only N an ADMMD row, while B has neither, so the generated
        // Display meets each source of a caption.
        dm->SysConnection.execute(
            u"INSERT INTO DRVSB (SB001,SB004,SB003,SB005,SB007) VALUES ('T1','A','代碼','代號',8)"_s);
        dm->SysConnection.execute(u"INSERT INTO ADMMD (MD001,MD003,MD004) VALUES ('T1','N','數量')"_s);
        dm->SysConnection.execute(
            u"INSERT INTO OpenWin (MainTable,ITEM,TYPE,SQLSelect,SQLWhere,SQLReturn) VALUES "
            "('T1','W01','W','SELECT A,B,N,D FROM $$T1'+CHAR(13)+'/*WHERE*/ WHERE 1=1 ','',"
            "'A;B')"_s);
        clock = std::make_unique<plat::ScopedFixedClock>(QDateTime(QDate(2024, 3, 5), QTime(9, 30)));
    }
    void TearDown() override
    {
        // As a member, the clock would otherwise live until the fixture is destroyed, and the base
        // TearDown would still run under the fixed time.
        clock.reset();
        FormFixture::TearDown();
    }
    std::unique_ptr<TfrmUtyOpenWin> tool()
    {
        auto f = std::unique_ptr<TfrmUtyOpenWin>(CreateForm<TfrmUtyOpenWin>(nullptr, dm.get()));
        // The unique_ptr owns the form; if closing also deleted it, it would be destroyed twice.
        f->setAttribute(Qt::WA_DeleteOnClose, false);
        EXPECT_EQ(f->Tag, 0);
        return f;
    }
    // The tool on the stored row T1/W01, edited, with the "$$" taken out.
    std::unique_ptr<TfrmUtyOpenWin> onRow()
    {
        auto f = tool();
        f->DoDirectQuery(u"MainTable='T1'"_s);
        EXPECT_EQ(f->qryMaster.recordCount(), 1);
        f->BitBtn7Click();
        return f;
    }
    QString field(TfrmUtyOpenWin &f, const QString &name) { return f.qryMaster.fieldByName(name).asString(); }
    QStringList lines(TfrmUtyOpenWin &f, const QString &name)
    {
        // Generated lines end in CR LF. Skipping empty parts drops the piece after a closing line
        // break, so the size is the number of real lines.
        return field(f, name).split(u"\r\n"_s, Qt::SkipEmptyParts);
    }
    std::unique_ptr<plat::ScopedFixedClock> clock;
};

TEST_F(UtyOpenWin, NewRowStartsFromTheTemplateAndEditingStampsTheDate)
{
    auto f = tool();
    EXPECT_EQ(f->PRID, u"UTYOPENWIN"_s);
    EXPECT_EQ(f->windowTitle(), u"開窗(UTYOPENWIN)"_s);
    EXPECT_EQ(f->qryMaster.recordCount(), 0);
    ASSERT_TRUE(f->DoMyInsert());
    EXPECT_EQ(field(*f, u"SQLSelect"_s), u"SELECT TOP \r FROM \r/*WHERE*/ WHERE 1=1 "_s);
    // A new row carries day zero of the TDateTime count as its change date; the real stamp comes
    // with the first edit, checked below.
    EXPECT_EQ(f->qryMaster.fieldByName(u"ModiDate"_s).asDateTime(), plat::fromTDateTime(0));
    EXPECT_EQ(f->qryMaster.fieldByName(u"CreateDate"_s).asDateTime(), plat::now());
    EXPECT_EQ(f->meSQLSelect->toPlainText(), u"SELECT TOP \n FROM \n/*WHERE*/ WHERE 1=1 "_s);
    for (const auto &[name, value] :
        { std::pair { u"MainTable"_s, u"T2"_s }, { u"ITEM"_s, u"V01"_s }, { u"TYPE"_s, u"V"_s } })
        f->qryMaster.fieldByName(name).setAsString(value);
    ASSERT_TRUE(f->DoMyOk());
    EXPECT_EQ(column(u"SELECT ITEM FROM SYS..OpenWin WHERE MainTable='T2'"_s), QStringList { u"V01"_s });

    // The first clock has to end before the second is made. A plain assignment would construct the
    // new one while the old one still lives and destroy the old one last.
    clock.reset();
    clock = std::make_unique<plat::ScopedFixedClock>(QDateTime(QDate(2024, 4, 1), QTime(8, 0)));
    ASSERT_TRUE(f->DoMyEdit());
    // The stamp is there as soon as editing starts, before anything is saved, which is why the
    // test can cancel afterwards.
    EXPECT_EQ(
        f->qryMaster.fieldByName(u"ModiDate"_s).asDateTime(), QDateTime(QDate(2024, 4, 1), QTime(8, 0)));
    f->DoMyCancel();
}

// 修改日期 (MODI_DATE, "YYYYMMDD") is typed and shown in the user's date kind.
TEST_F(UtyOpenWin, TheChangeDateIsTypedAsShownAndStoredYmd)
{
    const ScopedDateKind dates(5);
    // Kind 5 counts years from 1911: 115 + 1911 = 2026, so 115/12/14 is stored as 20261214. The
    // passes use different days, so a value left over from the first cannot satisfy the second.
    for (const auto &[kind, typed, stored] : { std::tuple { 5, u"115/12/14"_s, u"20261214"_s },
             std::tuple { 1, u"2026/12/15"_s, u"20261215"_s } }) {
        SCOPED_TRACE(kind);
        ScopedDateKind::set(kind);
        auto f = onRow();
        TField &date = f->qryMaster.fieldByName(u"MODI_DATE"_s);
        date.setText(typed);
        EXPECT_EQ(date.asString(), stored);
        EXPECT_EQ(date.text(), typed);
        // 30 February exists in no year, so both kinds must refuse it, and the refusal must leave
        // the earlier value in place.
        EXPECT_THROW(date.setText(u"115/02/30"_s), plat::Error);
        EXPECT_EQ(date.asString(), stored);
        f->DoMyCancel();
    }
}

TEST_F(UtyOpenWin, GenerateDisplayAddsEachColumnOnce)
{
    auto f = onRow();
    f->btnDisplayGeneClick();
    ASSERT_TRUE(f->qryOpenWin.active());
    const QStringList first = lines(*f, u"Display"_s);
    ASSERT_EQ(first.size(), 4);
    // The field dictionary's caption, width and format; else the dictionary of
    // captions or the column's own, a width over 100 written as 20.
    EXPECT_EQ(first[0], u"A,代號,8,代碼"_s);
    // B has no dictionary entry, so its caption is the column name, and its width of 250 becomes
    // 20.
    EXPECT_EQ(first[1], u"B,B,20,字串"_s);
    EXPECT_TRUE(first[2].startsWith(u"N,數量,"_s)) << first[2].toStdString();
    f->btnDisplayGeneClick();
    EXPECT_EQ(lines(*f, u"Display"_s), first);
    // Rebuilding starts from nothing and saves when confirmed.
    f->qryMaster.fieldByName(u"Display"_s).setAsString(u"A,old,1,字串"_s);
    // The old line for A would survive the plain button, which skips columns already listed; a
    // result equal to the first run shows that the text was emptied before generating.
    f->btnDisplayReGeneClick();
    EXPECT_EQ(lines(*f, u"Display"_s), first);
    EXPECT_EQ(f->MyState, TfrmSingle::msBrowse);
    EXPECT_EQ(
        column(u"SELECT Display FROM SYS..OpenWin WHERE MainTable='T1'"_s).value(0).split(u"\r\n"_s), first);
}

TEST_F(UtyOpenWin, ToOrderWritesTextColumnsOnlyAndAppends)
{
    auto f = onRow();
    // N and D are left out because they are not text, X because the statement returns no such
    // column.
    f->qryMaster.fieldByName(u"Display"_s).setAsString(u"A,代號\rB,說明\rN,數量\rD,日期\rX,無"_s);
    f->doGeneOrder();
    const QStringList once { u"A;代號;A;A"_s, u"B;說明;B;B"_s };
    EXPECT_EQ(lines(*f, u"SQLOrder"_s), once);
    EXPECT_FALSE(f->qryOpenWin.active());
    f->doGeneOrder();
    // Unlike Display, SQLOrder is not checked for lines already present, so a second run doubles
    // the two lines to four.
    EXPECT_EQ(lines(*f, u"SQLOrder"_s), once + once);
}

TEST_F(UtyOpenWin, MissingParameterValuesRunAsABlank)
{
    auto f = onRow();
    f->qryMaster.fieldByName(u"SQLSelect"_s)
        .setAsString(u"SELECT A, :P1 AS X1, :P2 AS X2\r FROM T1\r/*WHERE*/"_s);
    f->qryMaster.fieldByName(u"SQLWhere"_s).setAsString(u" WHERE A<>:P3"_s);
    f->beforePrepareOpenwin();
    EXPECT_EQ(f->meParamNames->toPlainText(), u"P1\nP2\nP3"_s);
    // SQLWhere is joined to the end of the marker's line, the third one (index 2) after splitting
    // at the carriage returns.
    EXPECT_EQ(f->qryOpenWin.sqlLines().value(2), u"/*WHERE*/ WHERE A<>:P3"_s);
    // Values are matched to names by position: P1 gets x, P2 gets y and P3 has none. The one row
    // still comes back because 'a1' differs from a blank; compared with null it would drop out.
    f->meParamValues->setPlainText(u"x\ny"_s);
    ASSERT_TRUE(f->prepareQryOpenWin());
    EXPECT_EQ(f->qryOpenWin.fieldByName(u"X2"_s).asString(), u"y"_s);
    EXPECT_EQ(f->qryOpenWin.recordCount(), 1);
    // A statement the database refuses: its message, the row unchanged.
    f->qryMaster.fieldByName(u"SQLSelect"_s).setAsString(u"SELECT NOPE FROM T1"_s);
    f->beforePrepareOpenwin();
    const QString display = field(*f, u"Display"_s);
    f->btnDisplayGeneClick();
    EXPECT_EQ(field(*f, u"Display"_s), display);
    EXPECT_FALSE(texts().isEmpty());
}

// The test run's inputs take typing while the form browses; the run reads them and
// nothing is stored.
TEST_F(UtyOpenWin, TheTestRunsInputsTakeTypingWhileBrowsing)
{
    dm->SysConnection.execute(
        u"UPDATE OpenWin SET SQLSelect='SELECT A, :P1 AS X1 FROM T1'+CHAR(13)+'/*WHERE*/' WHERE MainTable='T1'"_s);
    const QString stored = u"SELECT * FROM SYS..OpenWin WHERE MainTable='T1'"_s;
    const QStringList before = column(stored);
    auto f = tool();
    f->DoDirectQuery(u"MainTable='T1'"_s);
    f->show();
    QApplication::setActiveWindow(f.get());
    ASSERT_EQ(f->MyState, TfrmSingle::msBrowse);
    f->BitBtn4->click(); // 準備
    EXPECT_EQ(f->meParamNames->toPlainText(), u"P1"_s);
    f->PageControl1->setCurrentWidget(f->meParamValues->parentWidget());
    // A QPlainTextEdit takes mouse events on its viewport, and its tab page must be the current
    // one for the click to reach it.
    QTest::mouseClick(f->meParamValues->viewport(), Qt::LeftButton, {}, QPoint(4, 4));
    QTest::keyClick(f->meParamValues, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(f->meParamValues, u"typed"_s);
    EXPECT_EQ(f->meParamValues->toPlainText(), u"typed"_s);
    ASSERT_TRUE(f->prepareQryOpenWin());
    EXPECT_EQ(f->qryOpenWin.fieldByName(u"X1"_s).asString(), u"typed"_s);
    EXPECT_EQ(f->MyState, TfrmSingle::msBrowse);
    EXPECT_EQ(column(stored), before);
}

TEST_F(UtyOpenWin, TextButtonsReplaceSeparatorsAndMacros)
{
    auto f = onRow();
    // The stored text was "FROM $$T1"; the two macro characters turn into two spaces, which with
    // the existing one makes three.
    EXPECT_EQ(field(*f, u"SQLSelect"_s), u"SELECT A,B,N,D FROM   T1\r/*WHERE*/ WHERE 1=1 "_s);
    f->BitBtn6Click();
    EXPECT_EQ(field(*f, u"SQLReturn"_s), u"A,B"_s);
    f->qryMaster.fieldByName(u"MAP"_s).setAsString(u"MAP:Label,Hint"_s);
    f->EmptyMap();
    EXPECT_EQ(field(*f, u"MAP"_s), QString());
}

} // namespace
} // namespace qntest
