// The lending line updater on fixture rows, each case inside a transaction
// on the company connection that is rolled back.
#include "posting/inventory/LendingUpdater.h"
#include "posting/kit/PostingKit.h"

using namespace Qt::StringLiterals;

namespace qntest {
namespace {

// Runs TUpdateINVTG against the four INVTG lines inserted by SetUp and compares the row, the
// returned message and the alert text. settlingLine writes the one-row SELECT for a document line,
// call() turns it into a source row and passes it to update(), and the tests read the result back
// with SQL. The first test plays confirm (A) and un-confirm (B) steps for four document codes and
// undoes each case. The second covers a code that is not served, a failing UPDATE and a FLAG that
// no longer matches, none of which may change the table.
class LendingUpdaterTest : public PostingKit {
protected:
    QStringList erpTables() const override { return { u"INVTG"_s }; }
    void SetUp() override
    {
        // This override replaces the base SetUp, so the base must be called by hand, and ahead of
        // rows(), which is one of its helpers.
        PostingKit::SetUp();
        // 0001: 10 lent, 4 sold, no packages; 0002: 5 packages, 2 sold, 0.1 returned;
        // 0003: as 0001 at FLAG 999; 0004: 6 returned with 3 of 5 packages.
        rows(u"INVTG"_s, u"TG001,TG002,TG003,TG009,TG020,TG021,TG028,TG029,TG030,TG024,FLAG"_s,
            { { u"LN01"_s, u"0001"_s, u"0001"_s, 10, 4, 0, 0, 0, 0, u"N"_s, 5 },
                { u"LN01"_s, u"0001"_s, u"0002"_s, 10, 4, 0, 5, 2, 0.1, u"N"_s, 5 },
                { u"LN01"_s, u"0001"_s, u"0003"_s, 10, 4, 0, 0, 0, 0, u"N"_s, 999 },
                { u"LN01"_s, u"0001"_s, u"0004"_s, 10, 0, 6, 5, 0, 3, u"N"_s, 5 } });
    }

    // The settling line of a code: lending key LN01 0001 xKey (all blank when
    // xKey is empty) and xPackages packages.
    static QString settlingLine(const QString &xCode, const QString &xKey, double xPackages)
    {
        const QString type = xKey.isEmpty() ? QString() : u"LN01"_s;
        const QString code = xKey.isEmpty() ? QString() : u"0001"_s;
        const QString packages = exactNumber(xPackages);
        // The column names depend on the document code: this kind carries its lending key in TI014
        // to TI016 and its packages in TI023, a sale in TH032 to TH034 and TH039.
        if (xCode == u"TXNINVI12")
            return u"SELECT 'ITEM1' AS TI004, '%1' AS TI014, '%2' AS TI015, '%3' AS TI016, %4 AS TI023"_s.arg(
                type, code, xKey, packages);
        if (xCode == u"TXNCOPI08")
            return u"SELECT 'ITEM1' AS TH004, '%1' AS TH032, '%2' AS TH033, '%3' AS TH034, %4 AS TH039"_s.arg(
                type, code, xKey, packages);
        // The other codes, here TXNPURI09 and TXNPURI13, get no package column, and xPackages is
        // dropped. Their package total reaches the updater through xOther[3] instead.
        return u"SELECT 'ITEM1' AS TH004, '%1' AS TH021, '%2' AS TH022, '%3' AS TH023"_s.arg(
            type, code, xKey);
    }

    std::pair<bool, QStringList> call(
        TUpdateINVTG &xUpdater, const QString &xSql, const QString &xAction, const QVariantList &xOther)
    {
        auto line = source(xSql);
        QVariant msg;
        // update() fills msg by reference. As a list it holds the note first, then the table name,
        // then the key text, and the tests index it in that order.
        const bool done = xUpdater.update(*line, xAction, msg, QVariant(xOther), userData());
        return { done, msg.toStringList() };
    }
};

TEST_F(LendingUpdaterTest, SettlingLinesOfEachKind)
{
    struct Call {
        QString action;
        QVariantList other; // [1] settled total, [2] new total, [3] new TG029 (receipts)
    };
    struct Case {
        const char *name;
        QString code, line, key; // key: the source's lending line, "" for none
        double packages;
        QList<Call> calls;
        QString msg0;
        QString expected; // TG020|TG021|TG024|TG029|TG030|FLAG of the line
    };
    const QString d = kToday;
    const QString lendingReturn = u"TXNINVI12"_s, slip = u"TXNCOPI08"_s;
    // In "packages short keep it open" the quantity is met (4 + 6 = 10), but TG030 becomes 0.1 + 3
    // = 3.1, under the 5 of TG028, so TG024 stays N; counting the 2 of TG029 as well would give
    // 5.1 and close the line. "a sale closing the line" does count both: 2 sold and 3 returned
    // make 5, hence Y.
    const QList<Case> cases {
        { "10 lent, 4 sold, 6 returned closes the line", lendingReturn, u"0001"_s, u"0001"_s, 0,
            { { u"A"_s, { d, 10, 6 } } }, QString(), u"4|6|Y|0|0|6"_s },
        { "its un-confirm reopens it", lendingReturn, u"0001"_s, u"0001"_s, 0,
            { { u"A"_s, { d, 10, 6 } }, { u"B"_s, { d, 4, 0 } } }, QString(), u"4|0|N|0|0|7"_s },
        { "short by less than 1e-8", lendingReturn, u"0001"_s, u"0001"_s, 0,
            { { u"A"_s, { d, 10 - 1e-9, 6 } } }, QString(), u"4|6|Y|0|0|6"_s },
        { "short by more", lendingReturn, u"0001"_s, u"0001"_s, 0, { { u"A"_s, { d, 9.99999, 5.99999 } } },
            QString(), u"4|5.99999|N|0|0|6"_s },
        // A return tests its own packages only (TG030), not the sold ones.
        { "packages short keep it open", lendingReturn, u"0002"_s, u"0002"_s, 3, { { u"A"_s, { d, 10, 6 } } },
            QString(), u"4|6|N|2|3.1|6"_s },
        { "fractions of packages come back", lendingReturn, u"0002"_s, u"0002"_s, 1.0 / 3,
            { { u"A"_s, { d, 10, 6 } }, { u"B"_s, { d, 4, 0 } } }, QString(), u"4|0|N|2|0.1|7"_s },
        { "a return without a lending key", lendingReturn, u"0001"_s, QString(), 1,
            { { u"A"_s, { d, 10, 6 } } }, QString(), u"4|0|N|0|0|5"_s },
        { "a lending line that is not there", lendingReturn, u"0001"_s, u"0009"_s, 1,
            { { u"A"_s, { d, 10, 6 } } }, QString(), u"4|0|N|0|0|5"_s },
        { "FLAG 999 becomes 1", lendingReturn, u"0003"_s, u"0003"_s, 0, { { u"A"_s, { d, 10, 6 } } },
            QString(), u"4|6|Y|0|0|1"_s },
        // Sold and returned packages together reach TG028.
        { "a sale closing the line", slip, u"0004"_s, u"0004"_s, 2, { { u"A"_s, { d, 10, 4 } } }, QString(),
            u"4|6|Y|2|3|6"_s },
        { "its un-confirm", slip, u"0004"_s, u"0004"_s, 2,
            { { u"A"_s, { d, 10, 4 } }, { u"B"_s, { d, 6, 0 } } }, QString(), u"0|6|N|0|3|7"_s },
        { "fractions of a sale come back", slip, u"0002"_s, u"0002"_s, 0.7,
            { { u"A"_s, { d, 5.1, 5.1 } }, { u"B"_s, { d, 4, 4 } } }, QString(), u"4|0|N|2|0.1|7"_s },
        { "a sales line without a lending key", slip, u"0004"_s, QString(), 2, { { u"A"_s, { d, 10, 4 } } },
            u"skip"_s, u"0|6|N|0|3|5"_s },
        { "a receipt writes the engine's package total", u"TXNPURI09"_s, u"0004"_s, u"0004"_s, 0,
            { { u"A"_s, { d, 10, 4, 2 } } }, QString(), u"4|6|Y|2|3|6"_s },
        { "its un-confirm", u"TXNPURI13"_s, u"0004"_s, u"0004"_s, 0,
            { { u"A"_s, { d, 10, 4, 2 } }, { u"B"_s, { d, 6, 0, 0 } } }, QString(), u"0|6|N|0|3|7"_s },
        { "a receipt line without a lending key", u"TXNPURI13"_s, u"0004"_s, QString(), 0,
            { { u"A"_s, { d, 10, 4, 2 } } }, u"skip"_s, u"0|6|N|0|3|5"_s },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        rolledBack({ u"INVTG"_s }, [&] {
            // One updater serves both steps of a case, and the B step starts from the row the A
            // step wrote. That is why FLAG ends at 7 after a confirm and its un-confirm, from 5.
            TUpdateINVTG updater(c.code, dm->ADOConnection1, dm.get());
            for (const Call &step : c.calls) {
                const auto [done, msg]
                    = call(updater, settlingLine(c.code, c.key, c.packages), step.action, step.other);
                // A blank lending key or a lending line that does not exist also returns true.
                // Only the unchanged row, and for sales and receipts the note "skip", show that
                // nothing was written.
                EXPECT_TRUE(done);
                // Without a key the three blank parts are still joined by their separators, which
                // leaves two spaces.
                const QString key = c.key.isEmpty() ? u"  "_s : u"LN01 0001 "_s + c.key;
                EXPECT_EQ(msg, (QStringList { c.msg0, u"INVTG"_s, u"ITEM1 20240305 "_s + key }));
            }
            EXPECT_EQ(row(u"SELECT TG020,TG021,TG024,TG029,TG030,FLAG FROM INVTG WHERE TG003='"_s + c.line
                          + u"'"_s),
                c.expected);
            // The alert text stays empty even in the "skip" cases, so it marks failures only.
            EXPECT_TRUE(updater.AlertFile.isEmpty());
        });
    }
}

TEST_F(LendingUpdaterTest, AFailedWriteAndACodeNotServed)
{
    // Taken before the first call and reused to the end, so the last comparison would also show a
    // change left by the failed updates in between.
    const Snapshot before = snapshot({ u"INVTG"_s });
    TUpdateINVTG other(u"TXNCOPI09"_s, dm->ADOConnection1, dm.get());
    // A code the updater does not serve counts as success, although the source row names an
    // existing lending line.
    EXPECT_TRUE(call(other, settlingLine(u"TXNCOPI08"_s, u"0001"_s, 1), u"A"_s, { kToday, 10, 6 }).first);
    EXPECT_EQ(diff(before, snapshot({ u"INVTG"_s })), QStringList {});

    failWrites(u"INVTG"_s, u"UPDATE"_s, u"1=1"_s, u"lending locked"_s);
    const QList<std::pair<QString, QString>> codes { { u"TXNINVI12"_s, u"INVTG LINE[124] "_s },
        { u"TXNCOPI08"_s, u"INVTG LINE[210] "_s }, { u"TXNPURI09"_s, u"INVTG LINE[296] "_s } };
    for (const auto &[code, prefix] : codes) {
        SCOPED_TRACE(code.toStdString());
        TUpdateINVTG updater(code, dm->ADOConnection1, dm.get());
        // The last value is the FLAG the caller read, 5 as in the fixture, so these calls pass the
        // stale check and reach the failing UPDATE. Receipts carry TG029 in [3], which moves their
        // FLAG to [4].
        const auto [done, msg] = call(updater, settlingLine(code, u"0001"_s, 1), u"A"_s,
            code == u"TXNPURI09" ? QVariantList { kToday, 10, 6, 1, 5 } : QVariantList { kToday, 10, 6, 5 });
        EXPECT_FALSE(done);
        EXPECT_TRUE(msg.value(0).startsWith(u"lending locked"_s)) << msg.value(0).toStdString();
        // The alert line joins the code, a marker that differs for each kind of document, and the
        // same error text that msg returns.
        EXPECT_EQ(updater.AlertFile, u"TRANSMANAGERS-"_s + code + u":"_s + prefix + msg.value(0) + u"\r"_s);
        // A database error must stay distinguishable from a stale row, since both return false.
        EXPECT_FALSE(updater.FStaleRow);
    }
    // The fault has to go before the stale cases; otherwise a refusal could come from the failing
    // UPDATE instead of the FLAG comparison.
    dropFaults();
    // A line changed since the engine read it (its FLAG moved on) is refused as
    // stale, with no alert line, and keeps the other writer's totals.
    for (const auto &[code, prefix] : codes) {
        SCOPED_TRACE(code.toStdString());
        TUpdateINVTG updater(code, dm->ADOConnection1, dm.get());
        // The same call with FLAG 4 while the row holds 5.
        const auto [done, msg] = call(updater, settlingLine(code, u"0001"_s, 1), u"A"_s,
            code == u"TXNPURI09" ? QVariantList { kToday, 10, 6, 1, 4 } : QVariantList { kToday, 10, 6, 4 });
        EXPECT_FALSE(done);
        EXPECT_EQ(msg.value(0), StaleRowText());
        EXPECT_TRUE(updater.FStaleRow);
        EXPECT_EQ(updater.AlertFile, QString());
        EXPECT_EQ(diff(before, snapshot({ u"INVTG"_s })), QStringList {});
    }
}

} // namespace
} // namespace qntest
