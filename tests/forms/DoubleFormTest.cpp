// The header-and-lines form base over an order table and its lines: serials,
// required and duplicate lines, totals, one transaction for everything, void
// carried to the lines, copying and deleting a document with its lines.
#include "FormFixture.h"

#include "controls/DBGrid.h"
#include "controls/DatasetModel.h"
#include "forms/frmDouble.h"
#include "platform/Clock.h"
#include "support/StatementPlans.h"

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <QScopeGuard>
#include <QStatusBar>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace qntest {
namespace {

class TfrmORDT01 : public TfrmDouble {
    Q_OBJECT
public:
    TfrmORDT01(QWidget *parent, TdmBase *xDm) : TfrmDouble(parent, xDm)
    {
        qryMaster.setSQLText(u"SELECT * FROM ORD\n/*WHERE*/\n/*ORDER*/"_s);
        qryDetail.setSQLText(u"SELECT * FROM ORDL WHERE OB001=:OA001 ORDER BY OB002"_s);
    }
    bool Init() override
    {
        MasterTable = u"ORD"_s;
        MasterKeys = u"OA001"_s;
        MasterRequired = u"OA002"_s;
        DetailTable = u"ORDL"_s;
        DetailKeys = u"OB001,OB002"_s;
        DetailRequired = u"OB003"_s;
        MasterConfirmField = u"CFM"_s;
        DetailConfirmField = u"OB006"_s;
        ConfirmUserField = u"CFMUSER"_s;
        SetDetailAutoSeq(true);
        return TfrmDouble::Init();
    }
    using TfrmDouble::detailFocusChanged;
    void OnBodySumTotal() override
    {
        TfrmDouble::OnBodySumTotal();
        QVariant sums;
        SumClones(&Body1Clone, u"OB005"_s, sums);
        qryMaster.fieldByName(u"OA003"_s).setAsFloat(sums.toList().value(0).toDouble());
    }
};

class DoubleFormTest : public FormFixture {
protected:
    void SetUp() override
    {
        FormFixture::SetUp();
        auto &db = dm->ADOConnection1;
        db.execute(
            u"CREATE TABLE ORD (OA001 varchar(10) NOT NULL PRIMARY KEY, OA002 varchar(20), OA003 float, "
            "CFM varchar(1), CFMUSER varchar(10), CREATOR varchar(10), FLAG int)"_s);
        db.execute(
            u"CREATE TABLE ORDL (OB001 varchar(10) NOT NULL, OB002 varchar(4) NOT NULL, OB003 varchar(10), "
            "OB004 int, OB005 float, OB006 varchar(1), CREATOR varchar(10), FLAG int, "
            "PRIMARY KEY (OB001, OB002))"_s);
        db.execute(u"INSERT INTO ORD (OA001,OA002,OA003,CFM,FLAG) VALUES ('O9','nine',12,'N',1)"_s);
        db.execute(
            u"INSERT INTO ORDL (OB001,OB002,OB003,OB004,OB005,OB006,FLAG) VALUES ('O9','0001','P',1,4,'N',1)"_s);
        db.execute(
            u"INSERT INTO ORDL (OB001,OB002,OB003,OB004,OB005,OB006,FLAG) VALUES ('O9','0002','Q',2,8,'N',1)"_s);
    }
    std::unique_ptr<TfrmORDT01> form()
    {
        auto f = std::unique_ptr<TfrmORDT01>(CreateForm<TfrmORDT01>(nullptr, dm.get()));
        f->setAttribute(Qt::WA_DeleteOnClose, false);
        EXPECT_NE(f->Tag, -1);
        return f;
    }
    // The lines of an order as "serial:item:amount:state".
    QStringList lines(const QString &order)
    {
        return column(u"SELECT OB002+':'+OB003+':'+CONVERT(varchar(20),OB005)+':'+ISNULL(OB006,'') FROM ORDL "
                      "WHERE OB001='"_s
            + order + u"' ORDER BY OB002"_s);
    }
    QString header(const QString &order)
    {
        return column(
            u"SELECT OA002+':'+CONVERT(varchar(20),OA003)+':'+ISNULL(CFM,'') FROM ORD WHERE OA001='"_s + order
            + u'\'')
            .value(0, u"<none>"_s);
    }
    // Appends a line through the grid's entry and posts it.
    void addLine(TfrmORDT01 &f, const QString &item, double amount)
    {
        if (!f.grdDetailEnter() || f.qryDetail.state() != plat::db::DataSetState::Insert)
            f.qryDetail.append();
        f.qryDetail.fieldByName(u"OB003"_s).setAsString(item);
        f.qryDetail.fieldByName(u"OB005"_s).setAsFloat(amount);
        f.qryDetail.post();
    }
    void newOrder(TfrmORDT01 &f, const QString &order)
    {
        ASSERT_TRUE(f.DoMyInsert());
        f.qryMaster.fieldByName(u"OA001"_s).setAsString(order);
        f.qryMaster.fieldByName(u"OA002"_s).setAsString(u"new"_s);
    }
};

TEST_F(DoubleFormTest, LinesGetSerialsTotalsAndAreSavedWithTheHeader)
{
    auto f = form();
    EXPECT_EQ(f->qryDetail.recordCount(), 2); // the lines of the first order
    newOrder(*f, u"O1"_s);
    EXPECT_EQ(f->qryDetail.recordCount(), 0);
    addLine(*f, u"X"_s, 10);
    addLine(*f, u"Y"_s, 5.5);
    EXPECT_EQ(f->qryDetail.fieldByName(u"OB001"_s).asString(), u"O1"_s);
    EXPECT_EQ(f->qryDetail.fieldByName(u"OB002"_s).asString(), u"0002"_s);
    EXPECT_EQ(f->qryDetail.fieldByName(u"OB006"_s).asString(), u"N"_s);
    EXPECT_EQ(f->qryDetail.fieldByName(u"OB004"_s).asInteger(), 0); // no null left
    EXPECT_EQ(f->qryMaster.fieldByName(u"OA003"_s).asFloat(), 15.5);

    QVariantList sums;
    f->SumBodyValuesMF({ u"OB005"_s, u"OB005"_s }, { -1, 0 }, { QString(), u"OB003=Y"_s }, sums);
    EXPECT_EQ(sums, (QVariantList { 15.5, 6.0 }));

    ASSERT_TRUE(f->DoMyOk());
    EXPECT_EQ(header(u"O1"_s), u"new:15.5:"_s);
    EXPECT_EQ(lines(u"O1"_s), (QStringList { u"0001:X:10:N"_s, u"0002:Y:5.5:N"_s }));
}

TEST_F(DoubleFormTest, RequiredAndDuplicateLinesAreRefused)
{
    auto f = form();
    ASSERT_TRUE(f->DoMyEdit());
    f->qryDetail.append();
    EXPECT_EQ(f->qryDetail.fieldByName(u"OB002"_s).asString(), u"0003"_s);
    EXPECT_THROW(f->qryDetail.post(), plat::Abort);
    EXPECT_EQ(texts().last(), u"OB003 不可空白"_s);

    f->qryDetail.fieldByName(u"OB003"_s).setAsString(u"P"_s);
    EXPECT_TRUE(f->CheckDuplicate(f->qryDetail.findField(u"OB003"_s), QString()));
    f->qryDetail.fieldByName(u"OB003"_s).setAsString(u"R"_s);
    EXPECT_FALSE(f->CheckDuplicate(f->qryDetail.findField(u"OB003"_s), QString()));
    f->qryDetail.fieldByName(u"OB003"_s).setAsString(QString());
    EXPECT_FALSE(f->CheckDuplicate(f->qryDetail.findField(u"OB003"_s), QString())) << "blank never matches";

    // A line key that another line has already.
    f->qryDetail.fieldByName(u"OB003"_s).setAsString(u"R"_s);
    f->qryDetail.fieldByName(u"OB002"_s).setAsString(u"0001"_s);
    EXPECT_THROW(f->qryDetail.post(), plat::Abort);
    EXPECT_EQ(texts().last(), u"O9,0001 已經存在,請放棄修改!"_s);
    f->qryDetail.fieldByName(u"OB002"_s).setAsString(u"0003"_s);
    f->qryDetail.post();
    ASSERT_TRUE(f->DoMyOk());
    EXPECT_EQ(lines(u"O9"_s), (QStringList { u"0001:P:4:N"_s, u"0002:Q:8:N"_s, u"0003:R:0:N"_s }));
}

TEST_F(DoubleFormTest, TheGridIsLeftOnlyWhenFocusLeavesItAndItsCellEditor)
{
    auto f = form();
    ASSERT_TRUE(f->DoMyEdit());
    ASSERT_TRUE(f->grdDetailEnter());
    if (f->qryDetail.state() != plat::db::DataSetState::Insert)
        f->qryDetail.append();
    // Focus going into the cell editor (a child of the grid) and back is no leave:
    // posting the half-typed line there showed a refusal and closed the editor
    // under the grid, which then crashed.
    f->qryDetail.fieldByName(u"OB005"_s).setAsFloat(1); // a line typed into is checked
    auto *editor = new QLineEdit(f->grdDetail->viewport());
    auto *outside = new QLineEdit(f.get());
    f->detailFocusChanged(f->grdDetail, editor);
    f->detailFocusChanged(editor, f->grdDetail);
    EXPECT_EQ(f->qryDetail.state(), plat::db::DataSetState::Insert);
    EXPECT_TRUE(texts().isEmpty()) << texts().join(u'|').toStdString();
    // Leaving from the editor to another control leaves the grid: the line is checked.
    f->detailFocusChanged(editor, outside);
    EXPECT_EQ(texts().value(0), u"OB003 不可空白"_s);
}

// A new line half typed (its amount in the cell's editor, its item blank): another
// window or a box taking the focus and giving it back neither posts nor checks it;
// the user's own move out of the lines does.
TEST_F(DoubleFormTest, AnotherWindowOrABoxTakingTheFocusLeavesAHalfTypedLineAlone)
{
    const auto settle = [] {
        QElapsedTimer waited;
        waited.start();
        while (waited.elapsed() < 200)
            QApplication::processEvents();
    };
    auto f = form();
    auto *outside = new QLineEdit(f->tsData);
    f->dataLayout()->addWidget(outside);
    f->show();
    QApplication::setActiveWindow(f.get());
    f->btnEdit->trigger();
    ASSERT_EQ(f->MyState, TfrmSingle::msEdit);
    settle();
    TztDBGrid *grid = f->grdDetail;
    const DatasetModel *model = grid->datasetModel();
    const auto clickCell = [grid, model](int xRow, const QString &xField) {
        const QModelIndex cell = model->index(xRow, model->columnOf(xField));
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(cell).center());
    };
    clickCell(1, u"OB005"_s);
    QTest::keyClick(grid, Qt::Key_Down); // a new line after the last
    settle();
    ASSERT_EQ(f->qryDetail.state(), plat::db::DataSetState::Insert);
    clickCell(2, u"OB005"_s);
    QTest::keyClicks(grid, u"3"_s);
    settle();
    ASSERT_TRUE(grid->editing());
    ASSERT_TRUE(texts().isEmpty()) << texts().join(u'|').toStdString();

    // Another window.
    {
        QLineEdit other;
        other.show();
        QApplication::setActiveWindow(&other);
        other.setFocus();
        settle();
        ASSERT_TRUE(other.hasFocus());
    }
    QApplication::setActiveWindow(f.get());
    settle();
    EXPECT_EQ(f->qryDetail.state(), plat::db::DataSetState::Insert);
    EXPECT_TRUE(texts().isEmpty()) << texts().join(u'|').toStdString();

    // A box, answered as it comes.
    {
        ScopedDialogService onScreen;
        QStringList boxes;
        QTimer answer;
        answer.setInterval(10);
        QObject::connect(&answer, &QTimer::timeout, [&boxes] {
            for (QWidget *w : QApplication::topLevelWidgets())
                if (auto *box = qobject_cast<QMessageBox *>(w);
                    box && box->isVisible() && box->isActiveWindow()) {
                    boxes << box->text();
                    box->accept();
                }
        });
        answer.start();
        grid->setFocus(Qt::OtherFocusReason);
        settle();
        plat::showText(u"傳真已送出"_s);
        QApplication::setActiveWindow(f.get());
        settle();
        EXPECT_EQ(boxes, QStringList { u"傳真已送出"_s });
    }
    EXPECT_EQ(f->qryDetail.state(), plat::db::DataSetState::Insert);
    EXPECT_EQ(f->qryDetail.fieldByName(u"OB005"_s).asFloat(), 3);
    EXPECT_TRUE(texts().isEmpty()) << texts().join(u'|').toStdString();

    // The user's click out of the lines posts the line, which is checked.
    grid->setFocus(Qt::OtherFocusReason);
    settle();
    QTest::mouseClick(outside, Qt::LeftButton, {}, QPoint(4, outside->height() / 2));
    settle();
    EXPECT_EQ(texts(), QStringList { u"OB003 不可空白"_s });
    f->btnCancel->trigger();
    settle();
}

TEST_F(DoubleFormTest, KeysThatAddALineCommitTheOpenCellEditorFirst)
{
    // The usual case: a value typed into a cell, then Down, Insert or Enter on the last
    // cell while its editor is still open, in a new document and in one being edited.
    static QStringList warnings;
    warnings.clear();
    const QtMessageHandler previous
        = qInstallMessageHandler([](QtMsgType type, const QMessageLogContext &, const QString &text) {
              // (the offscreen platform's own notes aside)
              if (type != QtDebugMsg && !text.contains(u"propagateSizeHints"_s))
                  warnings << text;
          });
    const auto restoreHandler = qScopeGuard([previous] { qInstallMessageHandler(previous); });
    struct Case {
        const char *name;
        Qt::Key key;
        bool newDocument;
    };
    const Case cases[] = { { "Down, new", Qt::Key_Down, true }, { "Insert, new", Qt::Key_Insert, true },
        { "Enter, new", Qt::Key_Return, true }, { "Down, edit", Qt::Key_Down, false },
        { "Insert, edit", Qt::Key_Insert, false }, { "Enter, edit", Qt::Key_Return, false } };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        messages->clear();
        auto f = form();
        f->show();
        const QString order = c.newDocument ? u"N1"_s : u"O9"_s;
        if (c.newDocument) {
            newOrder(*f, order);
            ASSERT_TRUE(f->grdDetailEnter());
            f->qryDetail.fieldByName(u"OB003"_s).setAsString(u"X"_s);
        } else {
            ASSERT_TRUE(f->DoMyEdit());
            f->qryDetail.last();
        }
        const int before = f->qryDetail.recordCount();
        DatasetModel *model = f->grdDetail->datasetModel();
        // Enter adds a line only on the line's last cell.
        const QString typed = c.key == Qt::Key_Return ? u"FLAG"_s : u"OB005"_s;
        const QModelIndex cell = model->index(model->rowCount() - 1, model->columnOf(typed));
        f->grdDetail->setCurrentIndex(cell);
        f->grdDetail->edit(cell);
        auto *editor = qobject_cast<QLineEdit *>(f->grdDetail->indexWidget(cell));
        ASSERT_NE(editor, nullptr);
        editor->setText(u"7"_s);
        QKeyEvent key(QEvent::KeyPress, c.key, Qt::NoModifier);
        QApplication::sendEvent(editor, &key);
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

        EXPECT_TRUE(texts().isEmpty()) << texts().join(u'|').toStdString();
        EXPECT_TRUE(warnings.isEmpty()) << warnings.join(u'|').toStdString();
        // The typed line is posted with the value typed; the new line follows it.
        EXPECT_EQ(f->qryDetail.state(), plat::db::DataSetState::Insert);
        const int posted = before + (c.newDocument ? 1 : 0);
        EXPECT_EQ(f->qryDetail.recordCount(), posted);
        EXPECT_EQ(f->Body1Clone.recordCount(), posted);
        f->Body1Clone.last();
        EXPECT_EQ(f->Body1Clone.fieldByName(typed).asInteger(), 7);
        EXPECT_EQ(f->grdDetail->currentIndex().row(), posted);
        f->DoMyCancel();
        warnings.clear();
    }
}

TEST_F(DoubleFormTest, AValueTheLineRefusesKeepsTheEditorAndAddsNoLine)
{
    // Down on the last line, and Enter on its last cell (FLAG), the same.
    for (const auto &[key, name] :
        { std::pair { Qt::Key_Down, u"OB004"_s }, std::pair { Qt::Key_Return, u"FLAG"_s } }) {
        SCOPED_TRACE(name.toStdString());
        messages->clear();
        auto f = form();
        f->show();
        ASSERT_TRUE(f->DoMyEdit());
        f->qryDetail.last();
        DatasetModel *model = f->grdDetail->datasetModel();
        const QModelIndex cell = model->index(model->rowCount() - 1, model->columnOf(name));
        f->grdDetail->setCurrentIndex(cell);
        f->grdDetail->edit(cell);
        auto *editor = qobject_cast<QLineEdit *>(f->grdDetail->indexWidget(cell));
        ASSERT_NE(editor, nullptr);
        editor->setText(u"x1"_s);
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
        QApplication::sendEvent(editor, &press);
        QCoreApplication::processEvents();
        EXPECT_EQ(texts(), QStringList { f->qryDetail.fieldByName(name).label() + u" 輸入的值不正確!"_s });
        EXPECT_EQ(f->qryDetail.recordCount(), 2);
        EXPECT_EQ(f->grdDetail->indexWidget(cell), editor);
        EXPECT_NE(f->qryDetail.state(), plat::db::DataSetState::Insert);
        ASSERT_TRUE(f->grdDetail->editing());
        f->DoMyCancel();
    }
}

TEST_F(DoubleFormTest, ASlipFinishedWithEnterSavesItsLinesOnly)
{
    // Enter on the last cell adds a line; the line never typed into is dropped at the save,
    // whether the focus left the grid first (確定 clicked) or not (its key).
    for (const bool leaveGrid : { false, true }) {
        SCOPED_TRACE(leaveGrid ? "focus left the grid" : "saved from the grid");
        messages->clear();
        dm->ADOConnection1.execute(u"DELETE FROM ORDL WHERE OB001='N3'"_s);
        dm->ADOConnection1.execute(u"DELETE FROM ORD WHERE OA001='N3'"_s);
        auto f = form();
        f->show();
        newOrder(*f, u"N3"_s);
        ASSERT_TRUE(f->grdDetailEnter());
        f->qryDetail.fieldByName(u"OB003"_s).setAsString(u"X"_s);
        DatasetModel *model = f->grdDetail->datasetModel();
        const QModelIndex cell = model->index(model->rowCount() - 1, model->columnOf(u"FLAG"_s));
        f->grdDetail->setCurrentIndex(cell);
        f->grdDetail->edit(cell);
        auto *editor = qobject_cast<QLineEdit *>(f->grdDetail->indexWidget(cell));
        ASSERT_NE(editor, nullptr);
        editor->setText(u"3"_s);
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QApplication::sendEvent(editor, &enter);
        QCoreApplication::processEvents();
        ASSERT_EQ(f->qryDetail.state(), plat::db::DataSetState::Insert);
        ASSERT_EQ(f->qryDetail.recordCount(), 1);
        if (leaveGrid)
            f->detailFocusChanged(f->grdDetail, new QLineEdit(f.get()));
        ASSERT_TRUE(f->DoMyOk()) << texts().join(u'|').toStdString();
        EXPECT_TRUE(texts().isEmpty()) << texts().join(u'|').toStdString();
        EXPECT_EQ(lines(u"N3"_s), QStringList { u"0001:X:0:N"_s });
    }
    // A new line with anything typed is checked as before.
    auto f = form();
    ASSERT_TRUE(f->DoMyEdit());
    f->qryDetail.append();
    f->qryDetail.fieldByName(u"OB005"_s).setAsFloat(2);
    EXPECT_FALSE(f->DoMyOk());
    EXPECT_EQ(texts().value(0), u"OB003 不可空白"_s);
    EXPECT_EQ(lines(u"O9"_s).size(), 2);
}

TEST_F(DoubleFormTest, ANewDocumentShowsNoStateOfTheOneLeft)
{
    dm->ADOConnection1.execute(u"UPDATE ORD SET CFM='Y'"_s);
    auto f = form();
    f->SetToolBar();
    EXPECT_EQ(f->StatusBar1->currentMessage(), u"已確認"_s);
    newOrder(*f, u"N2"_s);
    EXPECT_EQ(f->StatusBar1->currentMessage(), QString());
    f->DoMyCancel();
    EXPECT_EQ(f->StatusBar1->currentMessage(), u"已確認"_s);
}

TEST_F(DoubleFormTest, NothingIsSavedWhenOneLineFails)
{
    // A stray line already holds the key of the second new line.
    dm->ADOConnection1.execute(u"INSERT INTO ORDL (OB001,OB002,OB003,OB005) VALUES ('O2','0002','S',1)"_s);
    auto f = form();
    newOrder(*f, u"O2"_s);
    addLine(*f, u"X"_s, 1);
    addLine(*f, u"Y"_s, 2);
    EXPECT_FALSE(f->DoMyOk());
    EXPECT_EQ(header(u"O2"_s), u"<none>"_s);
    EXPECT_EQ(lines(u"O2"_s), (QStringList { u"0002:S:1:"_s }));
    EXPECT_EQ(f->MyState, TfrmSingle::msInsert);

    // Nothing was taken as saved: once the stray line is gone, everything is written.
    dm->ADOConnection1.execute(u"DELETE FROM ORDL WHERE OB001='O2'"_s);
    ASSERT_TRUE(f->DoMyOk());
    EXPECT_EQ(header(u"O2"_s), u"new:3:"_s);
    EXPECT_EQ(lines(u"O2"_s), (QStringList { u"0001:X:1:N"_s, u"0002:Y:2:N"_s }));
}

TEST_F(DoubleFormTest, VoidIsCarriedToTheLines)
{
    auto f = form();
    ASSERT_TRUE(f->DoMyNoUse());
    EXPECT_EQ(header(u"O9"_s), u"nine:12:V"_s);
    EXPECT_EQ(lines(u"O9"_s), (QStringList { u"0001:P:4:V"_s, u"0002:Q:8:V"_s }));
    ASSERT_TRUE(f->DoMyNoUse());
    EXPECT_EQ(header(u"O9"_s), u"nine:12:N"_s);
    EXPECT_EQ(lines(u"O9"_s), (QStringList { u"0001:P:4:N"_s, u"0002:Q:8:N"_s }));
}

TEST_F(DoubleFormTest, CopyAndDeleteTakeTheLinesAlong)
{
    auto f = form();
    messages->presetInputs({ u"O9"_s, u"C1"_s });
    ASSERT_TRUE(f->DoMyCopy());
    EXPECT_EQ(f->qryDetail.recordCount(), 2);
    ASSERT_TRUE(f->DoMyOk());
    EXPECT_EQ(header(u"C1"_s), u"nine:12:N"_s);
    EXPECT_EQ(lines(u"C1"_s), (QStringList { u"0001:P:4:N"_s, u"0002:Q:8:N"_s }));

    ASSERT_TRUE(f->DoMyDel());
    EXPECT_EQ(header(u"C1"_s), u"<none>"_s);
    EXPECT_TRUE(lines(u"C1"_s).isEmpty());
    EXPECT_EQ(lines(u"O9"_s).size(), 2);
}

TEST_F(DoubleFormTest, ThePopUpItemCopiesADocument)
{
    auto f = form();
    EXPECT_EQ(f->mnuMyCopy->text(), u"複製單據"_s);
    messages->presetInputs({ u"O9"_s, u"C2"_s });
    f->mnuMyCopy->trigger();
    EXPECT_EQ(f->MyState, TfrmSingle::msInsert);
    EXPECT_EQ(f->Body1Clone.recordCount(), 2);
    ASSERT_TRUE(f->DoMyOk());
    EXPECT_EQ(lines(u"C2"_s), (QStringList { u"0001:P:4:N"_s, u"0002:Q:8:N"_s }));

    // Where the form hides its insert, neither the item nor the tool bar copies.
    f->btnInsert->setVisible(false);
    EXPECT_FALSE(f->mnuMyCopy->isVisible());
    EXPECT_FALSE(f->btnCopy->isVisible());
    const qsizetype asked = messages->recorded().size();
    messages->presetInputs({ u"O9"_s, u"C3"_s });
    f->mnuMyCopy->trigger();
    EXPECT_EQ(f->MyState, TfrmSingle::msBrowse);
    EXPECT_EQ(messages->recorded().size(), asked) << "no copy dialog";
    EXPECT_EQ(header(u"C3"_s), u"<none>"_s);
    messages->clear();
    f->btnInsert->setVisible(true);
    EXPECT_TRUE(f->mnuMyCopy->isVisible());
}

// The quick search reads the header rows once and the found header's lines once, wherever the
// list stood before: the open stands on the first row, a move there would read its lines again.
class DoubleFormStatements : public DoubleFormTest {
protected:
    StatementSteps steps; // made before SetUp opens the databases
};

TEST_F(DoubleFormStatements, TheQuickSearchReadsTheHeadersAndTheFoundLinesOnce)
{
    dm->ADOConnection1.execute(u"INSERT INTO ORD (OA001,OA002,OA003,CFM,FLAG) VALUES ('O1','one',0,'N',1)"_s);
    dm->ADOConnection1.execute(
        u"INSERT INTO ORD (OA001,OA002,OA003,CFM,FLAG) VALUES ('O5','ninety',0,'N',1)"_s);
    auto f = form();
    f->QuickWhere = u"OA002"_s;
    f->QuickDefaultOrder = u"OA001 DESC"_s;
    for (const QString &before : { u"O1"_s, u"O5"_s }) {
        ASSERT_TRUE(f->qryMaster.locate(u"OA001"_s, before));
        steps.start();
        ASSERT_TRUE(f->DoQuickQuery(u"nin"_s));
        int headers = 0, lines = 0;
        for (const StatementSteps::Cost &cost : steps.stop()) {
            headers += cost.sql.contains(u"FROM DEMO.ORD "_s) || cost.sql.endsWith(u"FROM DEMO.ORD"_s)
                ? cost.runs
                : 0;
            lines += cost.sql.contains(u"DEMO.ORDL"_s) ? cost.runs : 0;
        }
        EXPECT_EQ(headers, 1) << before.toStdString();
        EXPECT_EQ(lines, 1) << before.toStdString();
        EXPECT_EQ(f->qryMaster.recordCount(), 2);
        EXPECT_EQ(f->qryMaster.fieldByName(u"OA001"_s).asString(), u"O9"_s);
        EXPECT_EQ(f->qryDetail.recordCount(), 2);
    }
}

} // namespace
} // namespace qntest

#include "DoubleFormTest.moc"
