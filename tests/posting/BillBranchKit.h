// Calls of the bill updaters' branches that write a bill for a document of
// another module, on source rows shaped as their engines' detail rows, and
// tables of such cases. Each case runs inside a transaction on the company
// connection that is rolled back, so the branch's statements must have joined it.
#pragma once
#include "posting/kit/PostingKit.h"

#include <functional>
#include <optional>

namespace qntest {

// What one call left: its verdict, Msg, alerts, the number written and the rows.
struct BillOutcome {
    bool result = false;
    QStringList msg;
    QString alerts, written;
    QString header;
    QStringList lines;
};

// A branch's case: a change of the fixture, the counters, the call and what it leaves.
struct BranchCase {
    const char *name;
    QString change; // SQL on the fixture, statements split at ';'
    std::function<void(ScopedCounters &)> counters;
    QString action;
    QVariantList other;
    bool result;
    QString msg; // Msg[0]
    QString alerts;
    QString header; // the branch's header columns
    QStringList lines; // the kit's line columns
    std::optional<QStringList> asked = std::nullopt; // the counters called, when given
};

// Updater: TUpdateACRTA or TUpdateACPTA. The bills of type kept (the fixture's
// advance bills) are left out of what a call shows.
template<class Updater> class BillBranchKit : public PostingKit {
protected:
    // The bill tables, the kept type, the header's four due dates and discount
    // rate, and the line columns a case compares.
    struct Side {
        QString header, lines, kept, dueColumns, lineColumns;
    };
    explicit BillBranchKit(Side xSide) : side(std::move(xSide)) { }

    QStringList bills() const { return { side.header, side.lines }; }

    // One call of the branch of xCode; the header and lines of the bill written
    // (xColumns, xLineColumns), read before the case's rollback.
    BillOutcome call(const QString &xCode, const QString &xSource, const QString &xAction,
        const QVariantList &xOther, const QString &xColumns, const QString &xLineColumns,
        const QVariant &xUserData = userData())
    {
        Updater updater(xCode, dm->ADOConnection1, dm.get());
        auto src = source(xSource);
        QVariant msg;
        BillOutcome o;
        o.result = updater.update(*src, xAction, msg, QVariant(xOther), xUserData);
        o.msg = msg.toStringList();
        o.alerts = updater.AlertFile;
        updater.AlertFile.clear();
        o.written = updater.WrittenBillNo();
        o.header = row(u"SELECT "_s + xColumns + u" FROM "_s + side.header + u" WHERE TA001<>'"_s + side.kept
            + u"' ORDER BY TA002 DESC"_s);
        o.lines = rowList(u"SELECT "_s + xLineColumns + u" FROM "_s + side.lines + u" WHERE TB001<>'"_s
            + side.kept + u"' ORDER BY TB002,TB003"_s);
        return o;
    }

    // A confirm of xCode on the source row as read before xChange, which the
    // same run writes meanwhile; its verdict.
    bool confirmAfter(
        const QString &xCode, const QString &xSource, const QVariantList &xOther, const QString &xChange)
    {
        Updater updater(xCode, dm->ADOConnection1, dm.get());
        auto src = source(xSource);
        sql(xChange);
        QVariant msg;
        return updater.update(*src, u"A"_s, msg, QVariant(xOther), userData());
    }

    // A confirm writes the bill with Msg key xKey: the header's xColumns and
    // the lines' xLineColumns.
    void expectBill(const QString &xCode, const QString &xSource, const QVariantList &xOther,
        const QString &xColumns, const QString &xLineColumns, const QString &xKey, const QString &xHeader,
        const QStringList &xLines)
    {
        rolledBack(bills(), [&] {
            const BillOutcome o = call(xCode, xSource, u"A"_s, xOther, xColumns, xLineColumns);
            EXPECT_TRUE(o.result);
            EXPECT_EQ(o.msg, (QStringList { QString(), side.header, xKey }));
            EXPECT_EQ(o.header, xHeader);
            EXPECT_EQ(o.lines, xLines);
        });
    }

    // A line refused after its header: false with the alert LINE[xLine]; the
    // caller's rollback takes the header.
    void expectRefusedLine(
        const QString &xCode, const QString &xSource, const QVariantList &xOther, int xLine)
    {
        failWrites(side.lines, u"INSERT"_s, u"1=1"_s);
        rolledBack(bills(), [&] {
            const BillOutcome o = call(xCode, xSource, u"A"_s, xOther, u"TA002"_s, side.lineColumns);
            EXPECT_FALSE(o.result);
            EXPECT_EQ(o.msg.value(0), u"locked"_s);
            EXPECT_EQ(o.alerts,
                u"TRANSMANAGERS-%1:%2 LINE[%3] locked\r"_s.arg(xCode, side.header, QString::number(xLine)));
            EXPECT_EQ(o.header, xOther.value(1).toString());
        });
    }

    void sql(const QString &xSql) { dm->ADOConnection1.execute(xSql); }

    // Each case on the fixture of xTables: the header's xBefore columns, the
    // four due dates and the discount rate, then xAfter; the lines' columns.
    void runCases(const QString &xCode, const QString &xSource, const QStringList &xTables,
        const QList<BranchCase> &xCases, const QString &xBefore = u"TA004,"_s, const QString &xAfter = {})
    {
        const Snapshot fixture = snapshot(xTables);
        for (const BranchCase &c : xCases) {
            SCOPED_TRACE(c.name);
            restore(xTables, fixture);
            for (const QString &statement : c.change.split(u';', Qt::SkipEmptyParts))
                sql(statement);
            rolledBack(bills(), [&] {
                ScopedCounters counters;
                if (c.counters)
                    c.counters(counters);
                const BillOutcome o = call(
                    xCode, xSource, c.action, c.other, xBefore + side.dueColumns + xAfter, side.lineColumns);
                EXPECT_EQ(o.result, c.result);
                EXPECT_EQ(o.msg.value(0), c.msg);
                EXPECT_EQ(o.alerts, c.alerts);
                EXPECT_EQ(o.header, c.header);
                EXPECT_EQ(o.lines, c.lines);
                if (c.asked) {
                    EXPECT_EQ(counters.asked, *c.asked);
                }
            });
        }
        restore(xTables, fixture);
    }

    Side side;
};

} // namespace qntest
