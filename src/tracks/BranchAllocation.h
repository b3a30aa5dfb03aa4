// The rules of a head office's allocation rows (TAXWF) and abnormal-upload
// application lines (TAXWS): the next first number and sequence, the counts of
// a row, the overlap test between rows and the application's CSV line.
#pragma once
#include "qn_export.h"

#include <QList>
#include <QString>
#include <QVariant>

namespace BranchAllocation {

// One allocation row: branch WF002, serial WF006, sequence WF016, range WF007..WF008.
struct Range {
    QString branch;
    QString serial;
    int sequence = 0;
    QString first;
    QString last;
};

// The first number proposed for a new row: the head office's first number,
// moved past the end of every row (in their given order) that ends beyond it.
QN_CORE_EXPORT QString ProposedFirst(const QString &xStart, const QList<Range> &xRows);
// The highest sequence of the branch's rows plus 1 (1 without any).
QN_CORE_EXPORT int NextSequence(const QString &xBranch, const QList<Range> &xRows);

enum class Overlap { None, EndsInsideOther, OtherInside };
// The first overlap of the checked range with another row (the row itself is
// skipped by its branch, serial, range and sequence); texts compared as texts.
QN_CORE_EXPORT Overlap CheckDuplicate007008(const QList<Range> &xRows, const Range &xChecked);
// The message of an overlap; empty for none.
QN_CORE_EXPORT QString OverlapText(Overlap xOverlap);

// The counts of an allocation row (WF019, WF021, WF022) from its groups WF009,
// blank range WF010..WF011 and the other counts WF020, WF023 to WF026 (null as 0).
struct Counts {
    int wf019 = 0;
    int wf021 = 0;
    int wf022 = 0;
};
QN_CORE_EXPORT Counts CalcQty(const QVariant &xGroups, const QString &xBlankFirst, const QString &xBlankLast,
    const QList<QVariant> &xOthers);

// WS008 - WS007 + 1, each value 0 when it is not a whole number.
QN_CORE_EXPORT int RangeCount(const QString &xFirst, const QString &xLast);

// One application line of the CSV export: reason, ROC year, month, seller,
// track + first, track + last, count.
QN_CORE_EXPORT QString CsvLine(const QString &xReason, const QString &xPeriod, const QString &xSeller,
    const QString &xTrack, const QString &xFirst, const QString &xLast, const QVariant &xCount);

} // namespace BranchAllocation
