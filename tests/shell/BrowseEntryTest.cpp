// Every maintenance form the program can open by name, browsing the first
// record of the demo installation: a key typed into each input of its record
// pages (bound to a field or not), and every key and click that enters a grid's
// cell or starts its pick, changes neither the records nor what is shown, opens
// no window, and leaves the form browsing.
#include "forms/LayoutFaults.h"

#include "controls/DBGrid.h"
#include "controls/DatasetModel.h"
#include "forms/FormRegistry.h"
#include "forms/frmSingle.h"
#include "support/DemoInstallation.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QHash>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSet>
#include <QTabWidget>
#include <QTest>
#include <QTextEdit>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace qntest {
namespace {

class BrowseEntryTest : public DemoProgramTest { };

// The inputs of the record pages that are work areas, not the record: they take typing
// whatever the form's state.
const QSet<QString> kWorkAreas {
    u"TfrmADMI02 Memo1"_s, // the menu listing
    u"TfrmUtyOpenWin meParamNames"_s, // the test run's parameter names
    u"TfrmUtyOpenWin meParamValues"_s, // and values
    u"* EditInputUI"_s, // the cashier's input line
};

// The current record of a dataset: its state, pending changes and every value.
QString browseRecordText(plat::db::Dataset &xData)
{
    if (!xData.active())
        return u"inactive"_s;
    QStringList values { QString::number(int(xData.state())), QString::number(xData.changeCount()),
        QString::number(xData.recNo()) };
    for (const plat::db::Field *field : xData.fields())
        values << field->fieldName() + u'=' + field->asString();
    return values.join(u'|');
}

// An input of the record pages with the dataset it shows, if bound, and a name for the report.
struct RecordInput {
    QWidget *control;
    plat::db::Dataset *data;
    QString name;
    bool workArea = false; // takes typing while browsing
};

bool ownedByAnotherInput(QWidget *xInput, QWidget *xPage)
{
    for (QWidget *w = xInput->parentWidget(); w && w != xPage; w = w->parentWidget())
        if (qobject_cast<QAbstractItemView *>(w) || qobject_cast<QComboBox *>(w)
            || qobject_cast<QAbstractSpinBox *>(w))
            return true;
    return false;
}

QList<RecordInput> recordInputs(TfrmSingle *xForm, const QString &xClass)
{
    QList<RecordInput> list;
    QSet<QWidget *> seen;
    const auto add = [&](QWidget *xControl, plat::db::Dataset *xData, const QString &xField) {
        if (seen.contains(xControl))
            return;
        seen.insert(xControl);
        const QString name = xField.isEmpty() ? xControl->objectName() : xField;
        if (kWorkAreas.contains(xClass + u' ' + xControl->objectName()))
            list << RecordInput { xControl, xData, xClass + u' ' + xControl->objectName(), true };
        else if (!kWorkAreas.contains(u"* "_s + xControl->objectName()))
            list << RecordInput { xControl, xData, name };
    };
    for (int i = 0; i < xForm->PageControl1->count(); ++i) {
        QWidget *page = xForm->PageControl1->widget(i);
        for (QWidget *control : page->findChildren<QWidget *>())
            if (const TfrmBase::BoundField bound = TfrmBase::BoundFieldOf(control);
                bound.dataSet && !bound.field.isEmpty())
                add(control, bound.dataSet, bound.field);
        for (QWidget *input : page->findChildren<QWidget *>()) {
            const bool text = qobject_cast<QLineEdit *>(input) || qobject_cast<QPlainTextEdit *>(input)
                || qobject_cast<QTextEdit *>(input) || qobject_cast<QAbstractSpinBox *>(input);
            if (text && !ownedByAnotherInput(input, page))
                add(input, nullptr, QString());
        }
    }
    return list;
}

QString browseShownValue(QWidget *xControl)
{
    if (auto *edit = qobject_cast<QLineEdit *>(xControl))
        return edit->text();
    if (auto *box = qobject_cast<QComboBox *>(xControl))
        return box->currentText();
    if (auto *check = qobject_cast<QCheckBox *>(xControl))
        return check->isChecked() ? u"checked"_s : u"unchecked"_s;
    if (auto *plain = qobject_cast<QPlainTextEdit *>(xControl))
        return plain->toPlainText();
    if (auto *rich = qobject_cast<QTextEdit *>(xControl))
        return rich->toPlainText();
    if (auto *spin = qobject_cast<QAbstractSpinBox *>(xControl))
        return spin->text();
    return QString();
}

// A key as the user gives it, then Tab: a letter into an edit clicked, Down on a
// list, Space on a check box.
void typeWhileBrowsing(QWidget *xControl)
{
    QWidget *target = xControl;
    if (auto *plain = qobject_cast<QPlainTextEdit *>(xControl))
        target = plain->viewport();
    else if (auto *rich = qobject_cast<QTextEdit *>(xControl))
        target = rich->viewport();
    if (qobject_cast<QComboBox *>(xControl) || qobject_cast<QCheckBox *>(xControl)) {
        xControl->setFocus(Qt::MouseFocusReason);
        QTest::keyClick(xControl, qobject_cast<QComboBox *>(xControl) ? Qt::Key_Down : Qt::Key_Space);
    } else {
        QTest::mouseClick(target, Qt::LeftButton, {}, QPoint(4, target->height() / 2));
        QTest::keyClicks(xControl, u"q7"_s);
    }
    QTest::keyClick(xControl, Qt::Key_Tab);
}

// What the form's data holds now: every dataset its inputs and grids show.
QString formRecords(const QSet<plat::db::Dataset *> &xData)
{
    QStringList all;
    for (plat::db::Dataset *data : xData)
        all << browseRecordText(*data);
    all.sort();
    return all.join(u'\n');
}

// The ways into a grid's cell while the form browses: the pick keys (F2 is also the
// edit key), a letter and a double click on the cell.
void enterCellWhileBrowsing(TztDBGrid *xGrid, const QModelIndex &xCell)
{
    const QPoint at = xGrid->visualRect(xCell).center();
    QTest::mouseClick(xGrid->viewport(), Qt::LeftButton, {}, at);
    for (const Qt::Key key : { Qt::Key_F2, Qt::Key_F3, Qt::Key_Q })
        QTest::keyClick(xGrid, key);
    QTest::mouseDClick(xGrid->viewport(), Qt::LeftButton, {}, at);
    QTest::keyClicks(QApplication::focusWidget() ? QApplication::focusWidget() : xGrid, u"7"_s);
}

TEST_F(BrowseEntryTest, NoInputCellOrPickOfAMaintenanceFormChangesARecordWhileItBrowses)
{
    addTaxVouchers(dm->ADOConnection1);
    int forms = 0, typed = 0, cells = 0;
    QStringList triedGrids, workAreasTyped;
    for (const QString &className : FormRegistry::classNames()) {
        std::unique_ptr<TfrmBase> base(FormRegistry::construct(className, nullptr));
        auto *f = qobject_cast<TfrmSingle *>(base.get());
        if (!f)
            continue;
        SCOPED_TRACE(className.toStdString());
        f->setAttribute(Qt::WA_DeleteOnClose, false);
        f->FormCreate();
        if (f->Tag == -1)
            continue; // the layout sweep names a form that does not open
        if (!f->qryMaster.active() || f->qryMaster.isEmpty())
            f->DoDirectQuery(f->QueryBaseWhere());
        if (f->qryMaster.active())
            f->qryMaster.first();
        f->show();
        QApplication::setActiveWindow(f);
        layout::settle();
        ASSERT_EQ(f->MyState, TfrmSingle::msBrowse);
        ++forms;
        const QList<RecordInput> inputs = recordInputs(f, QString::fromLatin1(f->metaObject()->className()));
        const QList<TztDBGrid *> grids = f->findChildren<TztDBGrid *>();
        QSet<plat::db::Dataset *> datasets { &f->qryMaster };
        for (const RecordInput &input : inputs)
            if (input.data)
                datasets.insert(input.data);
        for (TztDBGrid *grid : grids)
            if (grid->dataSet())
                datasets.insert(grid->dataSet());
        messages->clear();
        for (const RecordInput &input : inputs) {
            layout::reveal(input.control);
            layout::settle();
            if (!input.control->isVisible() || !input.control->isEnabled())
                continue;
            const QString before = formRecords(datasets);
            const QString shown = browseShownValue(input.control);
            typeWhileBrowsing(input.control);
            layout::settle();
            ++typed;
            if (input.workArea) {
                workAreasTyped << input.name;
                EXPECT_TRUE(browseShownValue(input.control).contains(u"q7"_s))
                    << input.name.toStdString() << " takes typing while browsing";
            } else {
                EXPECT_EQ(browseShownValue(input.control), shown) << input.name.toStdString();
            }
            EXPECT_EQ(formRecords(datasets), before) << input.name.toStdString();
            EXPECT_EQ(f->MyState, TfrmSingle::msBrowse) << input.name.toStdString();
            // Move on with the records as stored, whatever the key did.
            for (plat::db::Dataset *data : std::as_const(datasets)) {
                if (data->active() && data->editing())
                    data->cancel();
                if (data->active() && data->changeCount() > 0)
                    data->cancelUpdates();
            }
        }
        for (TztDBGrid *grid : grids) {
            layout::reveal(grid);
            layout::settle();
            DatasetModel *model = grid->datasetModel();
            if (!grid->isVisible() || !grid->isEnabled() || model->rowCount() == 0)
                continue;
            for (int column = 0; column < model->columnCount(); ++column) {
                if (grid->isColumnHidden(column))
                    continue;
                // The grid's page may have changed with a double click on the one before.
                layout::reveal(grid);
                layout::settle();
                const QModelIndex cell = model->index(0, column);
                grid->scrollTo(cell);
                QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(cell).center());
                layout::settle();
                const QString before = formRecords(datasets);
                const QString where = grid->objectName().toStdString().empty()
                    ? QString::number(column)
                    : grid->objectName() + u'.' + model->fieldOf(column)->fieldName();
                enterCellWhileBrowsing(grid, cell);
                layout::settle();
                ++cells;
                if (column == 0)
                    triedGrids << QString::fromLatin1(f->metaObject()->className()) + u' '
                            + grid->objectName();
                EXPECT_FALSE(grid->editing()) << where.toStdString();
                EXPECT_EQ(formRecords(datasets), before) << where.toStdString();
                EXPECT_EQ(f->MyState, TfrmSingle::msBrowse) << where.toStdString();
                if (grid->editing())
                    grid->commitEditor();
            }
        }
        EXPECT_EQ(texts(), QStringList());
        EXPECT_EQ(f->MyState, TfrmSingle::msBrowse);
        f->hide();
        base.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    EXPECT_GT(forms, 30);
    workAreasTyped.sort();
    EXPECT_EQ(workAreasTyped,
        (QStringList {
            u"TfrmADMI02 Memo1"_s, u"TfrmUtyOpenWin meParamNames"_s, u"TfrmUtyOpenWin meParamValues"_s }));
    EXPECT_GT(typed, 600);
    EXPECT_GT(cells, 300);
    // The line grids whose picks wrote into browsing documents are among those tried.
    for (const QString &grid : { u"TfrmCOPPI80 grdDetail"_s, u"TfrmTAXPI80 grdDetail"_s,
             u"TfrmTAXPI03 grdDetail"_s, u"TfrmTAXI03 grdDetail"_s, u"TfrmTAXPI101 grdDetail"_s,
             u"TfrmTAXPI86 grdDetail"_s, u"TfrmPOSPI30 grdHand1"_s, u"TfrmPOSPI32 wwDBGrid1UI"_s })
        EXPECT_TRUE(triedGrids.contains(grid))
            << grid.toStdString() << " in " << triedGrids.join(u", "_s).toStdString();
}

} // namespace
} // namespace qntest

namespace qntest {
namespace {

// A 修改 the cashier bill form refuses (no right to modify) leaves its lines as browsing
// keeps them: no cell takes entry.
TEST_F(BrowseEntryTest, ARefusedEditLeavesTheCashierBillsLinesClosed)
{
    std::unique_ptr<TfrmBase> base(FormRegistry::construct(u"TfrmPOSPI30"_s, nullptr));
    auto *f = qobject_cast<TfrmSingle *>(base.get());
    ASSERT_NE(f, nullptr);
    f->setAttribute(Qt::WA_DeleteOnClose, false);
    f->FormCreate();
    f->DoDirectQuery(f->QueryBaseWhere());
    f->qryMaster.first();
    f->show();
    auto *lines = f->findChild<TztDBGrid *>(u"grdHand1"_s);
    ASSERT_NE(lines, nullptr);
    ASSERT_GT(lines->datasetModel()->rowCount(), 0);
    f->EditPower = false;
    f->DoMyEdit();
    EXPECT_EQ(texts(), QStringList { u"無修改權限!"_s });
    EXPECT_EQ(f->MyState, TfrmSingle::msBrowse);
    EXPECT_FALSE(lines->datasetModel()->takesEntry());
    EXPECT_TRUE(lines->datasetModel()->readOnly());
    f->hide();
}

} // namespace
} // namespace qntest
