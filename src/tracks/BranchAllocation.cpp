/*
 * Computes the figures of allocation rows from rows and texts handed in by the caller, without
 * database access or stored state. Numbers are parsed and padded by InvoiceTracks but compared as
 * text, which orders them correctly only while they have equal width and leading zeros.
 */
#include "tracks/BranchAllocation.h"

#include "tracks/InvoiceTracks.h"

using namespace Qt::StringLiterals;

namespace BranchAllocation {

// With a start of 00000100 and rows ending at 00000149 and 00000199, the proposal moves to
// 00000150 and then to 00000200. A row whose end is not a number is passed over.
QString ProposedFirst(const QString &xStart, const QList<Range> &xRows)
{
    QString proposal = xStart;
    for (const Range &row : xRows) {
        qint64 last = 0;
        if (proposal < row.last && InvoiceTracks::NumberValue(row.last, last))
            proposal = InvoiceTracks::NumberText(last + 1);
    }
    return proposal;
}

int NextSequence(const QString &xBranch, const QList<Range> &xRows)
{
    int highest = 0;
    for (const Range &row : xRows)
        if (row.branch == xBranch)
            highest = std::max(highest, row.sequence);
    return highest + 1;
}

Overlap CheckDuplicate007008(const QList<Range> &xRows, const Range &xChecked)
{
    const auto within = [](const QString &xValue, const QString &xLow, const QString &xHigh) {
        return xValue >= xLow && xValue <= xHigh;
    };
    for (const Range &row : xRows) {
        if (row.branch == xChecked.branch && row.serial == xChecked.serial && row.first == xChecked.first
            && row.last == xChecked.last && row.sequence == xChecked.sequence)
            continue;
        // Against a row 00000100 to 00000149, a checked 00000120 to 00000160 stops here; a checked
        // 00000050 to 00000200 has neither end inside and is caught by the next test.
        if (within(xChecked.first, row.first, row.last) || within(xChecked.last, row.first, row.last))
            return Overlap::EndsInsideOther;
        if (within(row.first, xChecked.first, xChecked.last)
            || within(row.last, xChecked.first, xChecked.last))
            return Overlap::OtherInside;
    }
    return Overlap::None;
}

QString OverlapText(Overlap xOverlap)
{
    switch (xOverlap) {
    case Overlap::EndsInsideOther:
        return u"起號 介於 別組起迄號之間 或 迄號 介於 別組起迄號之間"_s;
    case Overlap::OtherInside:
        return u"別組起號 介於 此組起迄號之間 或 別組迄號 介於 此組起迄號之間"_s;
    case Overlap::None:
        break;
    }
    return QString();
}

Counts CalcQty(const QVariant &xGroups, const QString &xBlankFirst, const QString &xBlankLast,
    const QList<QVariant> &xOthers)
{
    Counts counts;
    qint64 first = 0;
    qint64 last = 0;
    if (InvoiceTracks::NumberValue(xBlankFirst, first) && InvoiceTracks::NumberValue(xBlankLast, last))
        counts.wf019 = int(last - first + 1);
    // Two groups give wf021 = 100; a blank range 00000061 to 00000100 gives wf019 = 40, so wf022
    // starts at 60 and another count of 5 leaves 55. An unreadable blank end keeps wf019 at 0.
    counts.wf021 = int(InvoiceTracks::GroupNumbers(xGroups.toLongLong()));
    counts.wf022 = counts.wf021 - counts.wf019;
    for (const QVariant &other : xOthers)
        counts.wf022 -= other.toInt();
    return counts;
}

int RangeCount(const QString &xFirst, const QString &xLast)
{
    const auto value = [](const QString &xText) {
        bool ok = false;
        const int number = xText.trimmed().toInt(&ok);
        return ok ? number : 0;
    };
    return value(xLast) - value(xFirst) + 1;
}

QString CsvLine(const QString &xReason, const QString &xPeriod, const QString &xSeller, const QString &xTrack,
    const QString &xFirst, const QString &xLast, const QVariant &xCount)
{
    // Period 202406 becomes year 113 and month 06; the month stays text, so its leading zero
    // survives.
    const int year = xPeriod.left(4).toInt() - 1911;
    return QStringList { xReason, QString::number(year), xPeriod.mid(4, 2), xSeller, xTrack + xFirst,
        xTrack + xLast, QString::number(xCount.toLongLong()) }
        .join(u',');
}

} // namespace BranchAllocation
