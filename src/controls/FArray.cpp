/*
 * Lets the user pick one value out of a small table of labelled rows, in a modal dialog or, where
 * the message service is not interactive, through a numbered input box. ShowFArray chooses between
 * the two. On the dialog path it builds a TfrmFArray, fills it with SetData, runs it and asks
 * PickedValue only after an accept. The grid holds display text alone, while the original variants
 * stay in m_values1 and m_values2, so the caller gets back a value of its own type. Grid rows and
 * list positions must therefore stay aligned.
 */
#include "controls/FArray.h"

#include "controls/ZtControls.h"
#include "core/Global.h"
#include "platform/MessageService.h"
#include "platform/NumberText.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QHeaderView>
#include <QScrollBar>
#include <QTableWidget>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// Doubles and floats take the platform's number text, and other types QVariant's own conversion.
// An invalid variant gives an empty text, so a missing value shows as a blank cell.
QString cellText(const QVariant &value)
{
    if (value.typeId() == QMetaType::Double || value.typeId() == QMetaType::Float)
        return plat::floatToStr(value.toDouble());
    return value.toString();
}

} // namespace

TfrmFArray::TfrmFArray(QWidget *parent) : QDialog(parent)
{
    Grid = new QTableWidget(this);
    Grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Grid->setSelectionMode(QAbstractItemView::SingleSelection);
    Grid->setSelectionBehavior(QAbstractItemView::SelectItems);
    Grid->verticalHeader()->hide();
    // Tab moves on to the buttons instead of stepping through the cells.
    Grid->setTabKeyNavigation(false);
    connect(Grid, &QTableWidget::cellDoubleClicked, this, &QDialog::accept);
    connect(Grid, &QTableWidget::cellActivated, this, &QDialog::accept);

    auto *buttons = new QDialogButtonBox(this);
    buttons->addButton(ZtEnglish() ? u"OK"_s : u"確定"_s, QDialogButtonBox::AcceptRole);
    buttons->addButton(ZtEnglish() ? u"Cancel"_s : u"取消"_s, QDialogButtonBox::RejectRole);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(Grid, 1);
    layout->addWidget(buttons);
}

void TfrmFArray::SetData(const QStringList &Titles, const QStringList &Labels, const QVariantList &Values1,
    const QVariantList &Values2)
{
    m_values1 = Values1;
    m_values2 = Values2;
    const int columns = Values2.isEmpty() ? 2 : 3;
    // clear() drops the items and header texts but keeps the dimensions, so both counts are set
    // again before the grid is filled.
    Grid->clear();
    Grid->setColumnCount(columns);
    Grid->setRowCount(int(Labels.size()));
    if (Titles.isEmpty())
        Grid->horizontalHeader()->hide();
    else
        Grid->setHorizontalHeaderLabels(Titles.mid(0, columns));
    for (int row = 0; row < Labels.size(); ++row) {
        Grid->setItem(row, 0, new QTableWidgetItem(Labels.at(row)));
        // value(row) yields an invalid variant past the end of a list, so a value list shorter
        // than Labels leaves blank cells.
        const QVariantList values = { Values1.value(row), Values2.value(row) };
        // Column 0 is the label, so column 1 shows values[0] and column 2 shows values[1].
        for (int column = 1; column < columns; ++column) {
            auto *item = new QTableWidgetItem(cellText(values.at(column - 1)));
            item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            Grid->setItem(row, column, item);
        }
    }
    Grid->resizeColumnsToContents();
    for (int column = 1; column < columns; ++column)
        Grid->setColumnWidth(column, std::max(Grid->columnWidth(column), 100));
    // Starting on the first value lets the user accept at once; column 0 would pick the same
    // value.
    if (!Labels.isEmpty())
        Grid->setCurrentCell(0, 1);
    // Room for the vertical scroll bar is counted in even when it is not needed, so its appearance
    // does not force a horizontal one.
    int width = Grid->verticalScrollBar()->sizeHint().width() + 2 * Grid->frameWidth();
    for (int column = 0; column < columns; ++column)
        width += Grid->columnWidth(column);
    const int height
        = Grid->horizontalHeader()->isVisible() ? Grid->horizontalHeader()->sizeHint().height() : 0;
    Grid->setMinimumSize(
        width, std::min(height + Grid->rowHeight(0) * int(Labels.size()) + 2 * Grid->frameWidth(), 480));
    adjustSize();
}

QVariant TfrmFArray::PickedValue() const
{
    const int row = Grid->currentRow();
    if (row < 0 || row >= Grid->rowCount())
        return QVariant();
    // Column 2 exists only when second values were given. A current cell in the label column falls
    // to the first value.
    return Grid->currentColumn() == 2 ? m_values2.value(row) : m_values1.value(row);
}

QVariant ShowFArray(const QStringList &Titles, const QStringList &Labels, const QVariantList &Values1,
    const QVariantList &Values2)
{
    if (!plat::messages().interactive()) {
        QStringList lines;
        for (int row = 0; row < Labels.size(); ++row) {
            QString line
                = QString::number(row + 1) + u". "_s + Labels.at(row) + u' ' + cellText(Values1.value(row));
            if (!Values2.isEmpty())
                line += u' ' + cellText(Values2.value(row));
            lines.append(line);
        }
        QString answer = u"1"_s;
        if (!plat::messages().input(Titles.value(0), lines.join(u'\n'), answer))
            return QVariant();
        // The list is numbered from 1: "3" gives row 2. Zero, or text that is not a number,
        // becomes -1 and counts as a cancel.
        const int row = plat::strToIntDef(answer.trimmed(), 0) - 1;
        return row >= 0 && row < Labels.size() ? Values1.value(row) : QVariant();
    }
    TfrmFArray dialog(QApplication::activeWindow());
    dialog.setWindowTitle(Titles.value(0));
    dialog.SetData(Titles, Labels, Values1, Values2);
    return dialog.exec() == QDialog::Accepted ? dialog.PickedValue() : QVariant();
}
