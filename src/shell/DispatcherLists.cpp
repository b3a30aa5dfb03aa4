/*
 * Shows a dataset in a read-only grid and the options of its current row in a second grid. Each
 * cursor move of the list reaches showRowOptions, which picks the two option fields and passes
 * them to showOptions, where the data module turns the text into cells.
 */
#include "shell/DispatcherLists.h"

#include "core/Global.h"
#include "core/NowTexts.h"
#include "core/SqlBuilders.h"
#include "core/TextUtils.h"
#include "data/dmBase.h"
#include "platform/Paths.h"
#include "platform/TrimText.h"

#include "controls/DBGrid.h"

#include <QHeaderView>
#include <QSplitter>
#include <QTableWidget>

using namespace Qt::StringLiterals;

namespace dispatch {

bool startedAsDispatcher()
{
    return Glb->ExeFile.toUpper().contains(u"_SCH"_s);
}

void showOptions(TdmBase &xDm, QTableWidget *xGrid, const QString &xOptions, const QString &xKind)
{
    if (!xGrid)
        return;
    TParamGrid grid;
    try {
        grid = xDm.DoGetParam(xOptions, nullptr, xKind);
    } catch (const std::exception &) {
        // An option text that cannot be read shows as an empty grid.
        grid = TParamGrid {};
        grid.Cells = { QStringList(grid.ColCount) };
    }
    xGrid->clear();
    xGrid->setColumnCount(grid.ColCount);
    xGrid->setRowCount(int(grid.Cells.size()));
    // Cells past ColCount are dropped; a shorter row leaves its last cells without an item.
    for (int row = 0; row < grid.Cells.size(); ++row)
        for (int col = 0; col < grid.Cells[row].size() && col < grid.ColCount; ++col)
            xGrid->setItem(row, col, new QTableWidgetItem(grid.Cells[row][col]));
}

void showRowOptions(TdmBase &xDm, QTableWidget *xGrid, TDataSet &xList)
{
    if (!xList.active() || xList.isEmpty()) {
        if (xGrid)
            xGrid->setRowCount(0);
        return;
    }
    const TField *options = xList.findField(u"參數內容"_s);
    const TField *kind = xList.findField(u"分類"_s);
    // A list without one of these fields passes an empty text in its place and still works.
    showOptions(xDm, xGrid, options ? options->asString() : QString(), kind ? kind->asString() : QString());
}

QSplitter *listWithOptions(QWidget *xParent, TdmBase &xDm, TDataSet *xList, QTableWidget *&xGrid)
{
    auto *split = new QSplitter(xParent);
    auto *grid = new TztDBGrid(split);
    grid->setReadOnly(true);
    grid->setDataSet(xList);
    xGrid = new QTableWidget(split);
    // The caller's grid pointer is captured by reference, as is the data module, so both must
    // outlive this hook.
    xList->afterScroll = [&xDm, xList, &xGrid](TDataSet &) { showRowOptions(xDm, xGrid, *xList); };
    return split;
}

} // namespace dispatch
