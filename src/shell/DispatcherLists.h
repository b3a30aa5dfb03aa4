// The options grid beside the job-queue lists of the dispatcher and its query
// over the application server (the lists' statements: jobs/DispatcherQueue.h).
#pragma once
#include "qn_export.h"

#include "core/DbTypes.h"
#include "jobs/DispatcherQueue.h"

#include <QString>
#include <QStringList>

class QSplitter;
class QWidget;

class QTableWidget;
class TdmBase;

namespace dispatch {

// The program was started as the unattended dispatcher (under a name holding "_SCH").
QN_UI_EXPORT bool startedAsDispatcher();

// The options of a row (參數內容, 分類) into the grid; an option text that is not
// XML leaves the grid empty.
QN_UI_EXPORT void showOptions(
    TdmBase &xDm, QTableWidget *xGrid, const QString &xOptions, const QString &xKind);
// The current row's options of a list into the grid (an empty or closed list empties it).
QN_UI_EXPORT void showRowOptions(TdmBase &xDm, QTableWidget *xGrid, TDataSet &xList);
// A read-only grid of the list beside the grid of its current row's options, which
// follows the list's cursor; xGrid receives the options grid.
QN_UI_EXPORT QSplitter *listWithOptions(
    QWidget *xParent, TdmBase &xDm, TDataSet *xList, QTableWidget *&xGrid);

} // namespace dispatch
