// Count sheets confirmed and un-confirmed through the factory: the lines of one
// item, lot and warehouse summed into one count result with the book quantity
// of the count date and the unit cost, a group that fails as a whole, and the
// checks that refuse a sheet.
#include "posting/engines/TxnINVI06.h"
#include "posting/framework/ConfirmM.h"
#include "posting/kit/PostingKit.h"

#include <QScopeGuard>

using namespace Qt::StringLiterals;

namespace qntest {
namespace {

const QString kCountCode = u"TXNINVI06"_s;

class CountPostingTest : public PostingKit {
protected:
    QStringList erpTables() const override
    {
        return { u"INVTE"_s, u"INVTC"_s, u"INVTD"_s, u"INVTA"_s, u"INVMB"_s, u"INVMC"_s, u"INVMD"_s,
            u"INVLA"_s, u"INVLB"_s, u"INVLC"_s, u"INVMF"_s, u"CMSMC"_s, u"CMSMF"_s };
    }

    void SetUp() override
    {
        PostingKit::SetUp();
        setCMSMA({ { u"MA001"_s, u"1"_s }, { u"MA003"_s, u"NTD"_s }, { u"MA011"_s, u"202403"_s },
            { u"MA013"_s, u"20240229"_s }, { u"MA014"_s, u"2"_s }, { u"MA024"_s, u"1"_s } });
        rows(u"CMSMF"_s, u"MF001,MF005,MF006"_s, { { u"NTD"_s, u"4"_s, u"2"_s } });
        rows(u"CMSMC"_s, u"MC001,MC004,MC006"_s, { { u"W1"_s, u"1"_s, u"N"_s } });
        // Unit costs by the stock amount: LOT 10, PLAIN 12.012.
        rows(u"INVMB"_s, u"MB001,MB004,MB019,MB022,MB064,MB065,FLAG"_s,
            { { u"LOT"_s, u"PCS"_s, u"Y"_s, u"T"_s, 100, 1000, 1 },
                { u"PLAIN"_s, u"PCS"_s, u"Y"_s, u"N"_s, 50, 600.6, 1 } });
        // The book of PLAIN in W1 on the count date: 30.5 pieces, 1.25 packages;
        // the issue after that day is not counted.
        rows(u"INVLA"_s, u"LA001,LA004,LA005,LA006,LA007,LA008,LA009,LA011,LA013,LA021"_s,
            { { u"PLAIN"_s, u"20240101"_s, 1, u"IN01"_s, u"0001"_s, u"0001"_s, u"W1"_s, 30.5, 366, 1.25 },
                { u"PLAIN"_s, u"20240306"_s, -1, u"OUT1"_s, u"0001"_s, u"0001"_s, u"W1"_s, 2.5, 30, 0 } });
        // The lot L1 in W1 on the count date: 100 - 0.75 pieces, 2 - 0.5 packages.
        rows(u"INVMF"_s, u"MF001,MF002,MF003,MF004,MF005,MF006,MF007,MF008,MF010,MF014,FLAG"_s,
            { { u"LOT"_s, u"L1"_s, u"20240101"_s, u"IN01"_s, u"0001"_s, u"0001"_s, u"W1"_s, 1, 100, 2, 1 },
                { u"LOT"_s, u"L1"_s, u"20240301"_s, u"OUT1"_s, u"0001"_s, u"0001"_s, u"W1"_s, -1, 0.75, 0.5,
                    1 },
                { u"LOT"_s, u"L1"_s, u"20240306"_s, u"IN01"_s, u"0002"_s, u"0001"_s, u"W1"_s, 1, 5, 0, 1 } });
    }

    struct Line {
        QString seq, item, lot;
        double quantity;
        QString texts, book; // TC005; TC006: "N" the counter, else the lot history
        double packages = 0;
    };

    // The count sheet C001 of 20240305 with its lines, all in status xStatus, in warehouse W1.
    void sheet(const QString &xStatus, const QList<Line> &xLines)
    {
        rows(u"INVTE"_s, u"TE001,TE002,TE004,FLAG"_s, { { u"C001"_s, u"20240305"_s, xStatus, 1 } });
        QList<QVariantList> values;
        for (const Line &l : xLines)
            values << QVariantList { u"C001"_s, l.seq, l.item, u"W1"_s, l.texts, l.book, l.lot, l.quantity,
                xStatus, l.packages, 1 };
        rows(u"INVTC"_s, u"TC001,TC002,TC003,TC004,TC005,TC006,TC007,TC008,TC011,TC012,FLAG"_s, values);
    }

    // Three lines of PLAIN without lot, three lots of LOT (one empty).
    const QList<Line> kLines {
        { u"0001"_s, u"PLAIN"_s, QString(), 1.5, u"A1;B2"_s, u"N"_s, 0.25 },
        { u"0002"_s, u"LOT"_s, u"L1"_s, 4.5, u"X"_s, u"Y"_s, 0.5 },
        { u"0003"_s, u"PLAIN"_s, QString(), 2.25, u"B2;C3"_s, u"N"_s, 0.5 },
        { u"0004"_s, u"LOT"_s, u"L2"_s, 1, QString(), u"Y"_s },
        { u"0005"_s, u"PLAIN"_s, QString(), 3.125, u"B"_s, u"N"_s },
        { u"0006"_s, u"LOT"_s, QString(), 2, u"X;Y"_s, u"Y"_s },
    };

    const QString kResults = u"SELECT TD003,TD004,TD005,TD002,TD006,TD007,TD008,TD009,TD010,TD014,TD015 FROM "
                             u"INVTD ORDER BY TD003,TD004"_s;

    static QString counted(int xTotal, int xCommits, int xRollbacks)
    {
        return u"確認或取消確認資料單身共%1筆;成功%2筆;失敗%3筆;"_s.arg(xTotal, 3)
            .arg(xCommits, 3)
            .arg(xRollbacks, 3);
    }
};

TEST_F(CountPostingTest, APartlyPostedSheetEndsRight)
{
    sheet(u"N"_s, kLines);
    expectPartlyPostedEndsRight({ kCountCode, { u"C001"_s }, { u"INVTE"_s, u"INVTC"_s, u"INVTD"_s }, {},
        [this](bool) { failWrites(u"INVTC"_s, u"UPDATE"_s, u"NEW.TC002='0002' AND NEW.TC011<>OLD.TC011"_s); },
        u"SELECT TE004 FROM INVTE"_s });
}

TEST_F(CountPostingTest, AGroupOfLinesMakesOneCountResultAndRoundTrip)
{
    sheet(u"N"_s, kLines);
    const QStringList tables { u"INVTE"_s, u"INVTC"_s, u"INVTD"_s, u"INVMB"_s, u"INVLA"_s, u"INVMF"_s };
    QString confirmed;
    const QStringList left = roundTrip(kCountCode, { u"C001"_s }, tables, {}, [&] {
        EXPECT_EQ(value(u"SELECT COUNT(*) FROM INVTC WHERE TC011='Y'"_s), u"6"_s);
        // One row a group; a text inside one already listed ("B" in "B2") is left out.
        EXPECT_EQ(rowList(kResults),
            (QStringList { u"LOT||W1|20240305|0|2|10|X;Y|N|0|0"_s,
                u"LOT|L1|W1|20240305|99.25|4.5|10|X|N|1.5|0.5"_s, u"LOT|L2|W1|20240305|0|1|10||N|0|0"_s,
                u"PLAIN||W1|20240305|30.5|6.875|12.012|A1;B2;C3|N|1.25|0.75"_s }));
        EXPECT_EQ(value(u"SELECT TE004 FROM INVTE"_s), u"Y"_s);
    });
    EXPECT_EQ(left, QStringList {});
    // Lines, not groups, are counted.
    const ConfirmOutcome out
        = confirm(kCountCode, { u"C001"_s }, true, masterFlag(kCountCode, { u"C001"_s }));
    EXPECT_TRUE(out.verdict) << out.errMsg.toStdString();
    EXPECT_TRUE(out.errMsg.contains(counted(6, 6, 0))) << out.errMsg.toStdString();
}

// Groups are told apart column by column: item A1 of lot 23 and item A12 of lot 3
// read the same when their texts are joined, and stay two count results.
// The count engine with each group refused as stale at its first attempt,
// after its work: the group is posted again.
class CountEngineStaleOnce : public TxnINVI06 {
public:
    bool updateOtherTables() override
    {
        const QString seq = QrySourceD.fieldByName(u"TC002"_s).asString();
        if (m_refused.contains(seq))
            return TxnINVI06::updateOtherTables();
        m_refused << seq;
        TxnINVI06::updateOtherTables();
        return StaleLine();
    }

private:
    QStringList m_refused;
};

// A group posted again counts its lines once: the summary, the verdict and
// the count results are a clean run's.
TEST_F(CountPostingTest, AGroupPostedAgainCountsItsLinesOnce)
{
    sheet(u"N"_s, kLines);
    const TxnEngineCreator previous = SetTxnEngineCreator(
        kCountCode, [] { return std::unique_ptr<TbaseTxnDM>(new CountEngineStaleOnce()); });
    const auto restoreEngine = qScopeGuard([&] { SetTxnEngineCreator(kCountCode, previous); });
    const ConfirmOutcome out = confirm(kCountCode, { u"C001"_s }, true, 1);
    EXPECT_TRUE(out.verdict) << out.errMsg.toStdString();
    EXPECT_EQ(out.errMsg, counted(6, 6, 0) + u'\r');
    EXPECT_EQ(rowList(kResults),
        (QStringList { u"LOT||W1|20240305|0|2|10|X;Y|N|0|0"_s,
            u"LOT|L1|W1|20240305|99.25|4.5|10|X|N|1.5|0.5"_s, u"LOT|L2|W1|20240305|0|1|10||N|0|0"_s,
            u"PLAIN||W1|20240305|30.5|6.875|12.012|A1;B2;C3|N|1.25|0.75"_s }));
    EXPECT_EQ(value(u"SELECT COUNT(*) FROM INVTC WHERE TC011='Y'"_s), u"6"_s);
    EXPECT_EQ(value(u"SELECT TE004 FROM INVTE"_s), u"Y"_s);
}

TEST_F(CountPostingTest, GroupsAreToldApartByTheirColumns)
{
    rows(u"INVMB"_s, u"MB001,MB004,MB019,MB022,MB064,MB065,FLAG"_s,
        { { u"A1"_s, u"PCS"_s, u"Y"_s, u"T"_s, 10, 100, 1 },
            { u"A12"_s, u"PCS"_s, u"Y"_s, u"T"_s, 10, 50, 1 } });
    sheet(u"N"_s,
        { { u"0001"_s, u"A1"_s, u"23"_s, 0.5, QString(), u"Y"_s },
            { u"0002"_s, u"A12"_s, u"3"_s, 0.3, QString(), u"Y"_s } });
    const ConfirmOutcome out = confirm(kCountCode, { u"C001"_s }, true, 1);
    EXPECT_TRUE(out.verdict) << out.errMsg.toStdString();
    EXPECT_EQ(rowList(u"SELECT TD003,TD004,TD007,TD008 FROM INVTD ORDER BY TD003"_s),
        (QStringList { u"A1|23|0.5|10"_s, u"A12|3|0.3|5"_s }));
    EXPECT_EQ(value(u"SELECT COUNT(*) FROM INVTC WHERE TC011='Y'"_s), u"2"_s);
}

TEST_F(CountPostingTest, ASecondConfirmUpdatesTheCountResult)
{
    rows(u"INVTD"_s, u"TD001,TD002,TD003,TD004,TD005,TD006,TD007,TD008,TD009,TD010,FLAG"_s,
        { { u"C001"_s, u"20240301"_s, u"LOT"_s, u"L1"_s, u"W1"_s, 1, 2, 3, u"OLD"_s, u"N"_s, 7 } });
    sheet(u"N"_s, { kLines.at(1) });
    ASSERT_TRUE(confirm(kCountCode, { u"C001"_s }, true, 1).verdict);
    EXPECT_EQ(rowList(u"SELECT TD002,TD006,TD007,TD008,TD009,FLAG FROM INVTD"_s),
        QStringList { u"20240305|99.25|4.5|10|X|8"_s });
}

TEST_F(CountPostingTest, AFailingGroupLeavesAllItsLinesAndCountsThem)
{
    struct Case {
        const char *name;
        std::function<void()> fault;
    };
    const QList<Case> cases {
        { "the status of its last line refused",
            [&] { failWrites(u"INVTC"_s, u"UPDATE"_s, u"NEW.TC002='0005'"_s); } },
        { "the status of its other lines refused",
            [&] { failWrites(u"INVTC"_s, u"UPDATE"_s, u"NEW.TC002='0001'"_s); } },
    };
    const QStringList tables { u"INVTE"_s, u"INVTC"_s, u"INVTD"_s };
    const Snapshot fixture = snapshot(tables);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        restore(tables, fixture);
        sheet(u"N"_s, kLines);
        c.fault();
        const ConfirmOutcome out = confirm(kCountCode, { u"C001"_s }, true, 1);
        EXPECT_FALSE(out.verdict);
        EXPECT_TRUE(out.errMsg.contains(counted(6, 3, 3))) << out.errMsg.toStdString();
        EXPECT_EQ(rowList(u"SELECT TC002 FROM INVTC WHERE TC011='N' ORDER BY TC002"_s),
            (QStringList { u"0001"_s, u"0003"_s, u"0005"_s }));
        EXPECT_EQ(value(u"SELECT COUNT(*) FROM INVTD WHERE TD003='PLAIN'"_s), u"0"_s);
        EXPECT_EQ(value(u"SELECT COUNT(*) FROM INVTD"_s), u"3"_s);
    }
    // A counter that fails skips the group before its transaction.
    restore(tables, fixture);
    sheet(u"N"_s, kLines);
    {
        ScopedCounters counters;
        counters.raise(u"InvAsOnDate"_s);
        const ConfirmOutcome out = confirm(kCountCode, { u"C001"_s }, true, 1);
        EXPECT_FALSE(out.verdict);
        EXPECT_TRUE(out.errMsg.contains(counted(6, 3, 3))) << out.errMsg.toStdString();
    }
    EXPECT_EQ(value(u"SELECT COUNT(*) FROM INVTC WHERE TC011='N' AND TC003='PLAIN'"_s), u"3"_s);
    EXPECT_EQ(value(u"SELECT COUNT(*) FROM INVTD"_s), u"3"_s);
}

TEST_F(CountPostingTest, ChecksRefuseASheet)
{
    struct Case {
        const char *name;
        bool confirm;
        QString date;
        QString slipStatus; // of the slip made of the results; empty: none
        QString message; // empty: passes
    };
    const QList<Case> cases {
        { "confirm before Sys011", true, u"20240229"_s, QString(), u"單據日期已關帳!"_s },
        { "un-confirm before Sys011", false, u"20240229"_s, QString(), u"單據日期已關帳!"_s },
        { "confirm on Sys011's first day", true, u"20240301"_s, QString(), QString() },
        { "un-confirm of results in a live slip", false, u"20240305"_s, u"N"_s,
            u"此底稿編號已執行過盤點資料更新,不可取消彙總!"_s },
        { "un-confirm of results in a void slip", false, u"20240305"_s, u"V"_s, QString() },
        { "un-confirm of results in no slip", false, u"20240305"_s, QString(), QString() },
    };
    const QStringList tables { u"INVTE"_s, u"INVTC"_s, u"INVTD"_s, u"INVTA"_s };
    const Snapshot fixture = snapshot(tables);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        restore(tables, fixture);
        sheet(c.confirm ? u"N"_s : u"Y"_s, { kLines.at(1) });
        rows(u"INVTD"_s, u"TD001,TD003,TD004,TD005,TD011,TD012,FLAG"_s,
            { { u"C001"_s, u"LOT"_s, u"L1"_s, u"W1"_s, c.slipStatus.isEmpty() ? QString() : u"AJ01"_s,
                c.slipStatus.isEmpty() ? QString() : u"0001"_s, 1 } });
        if (!c.slipStatus.isEmpty())
            rows(u"INVTA"_s, u"TA001,TA002,TA006,FLAG"_s, { { u"AJ01"_s, u"0001"_s, c.slipStatus, 1 } });
        expectChecked(confirm(kCountCode, { u"C001"_s }, c.confirm, 1, c.date), c.confirm, c.message,
            u"SELECT TC011 FROM INVTC"_s);
    }
}

} // namespace
} // namespace qntest
