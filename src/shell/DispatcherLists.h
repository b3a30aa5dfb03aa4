// The statements of the job-queue lists (SYSKA) and the schedule list (SYSSE)
// shared by the dispatcher and its query over the application server, and the
// options grid beside the lists.
#pragma once
#include "qn_export.h"

#include "core/DbTypes.h"

#include <QString>
#include <QStringList>

class QSplitter;
class QWidget;

class QTableWidget;
class TdmBase;

namespace dispatch {

enum class QueueList { Due, Wait, Run, Report };

// " /*WHERE*/ WHERE KA003=" + the quoted database name.
QN_UI_EXPORT QString companyCondition(const QString &xDBName);
// The program-code filter: empty for 0 ("處理全部") or without a non-empty line,
// else "(KA004 IN ('A', 'B'))", preceded by " NOT " for 2 ("不處理").
QN_UI_EXPORT QString programFilter(int xIsOnly, const QStringList &xLines);
// The statement of a queue list; xWhere holds the company condition and the
// list's own conditions, the state condition is added here. The due and future
// lists take the parameter ":DT". xTier: the duration column of the server form.
QN_UI_EXPORT QString queueListSql(QueueList xList, int xTopN, const QString &xWhere, bool xTier);
// The active schedules of the company.
QN_UI_EXPORT QString scheduleListSql(const QString &xDBName);
// ":DT", the current date "YYYYMMDD" and time "hhnn".
QN_UI_EXPORT QString nowDT();
// The PDF of a queue row in the dispatcher folder of the company database.
QN_UI_EXPORT QString reportFile(
    const QString &xDBName, const QString &xDate, const QString &xTime, const QString &xProgID);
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
