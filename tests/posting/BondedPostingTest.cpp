// Bonded-goods documents confirmed and un-confirmed through the factory: stock
// slips ("TXNBCSI05"), issue slips ("TXNBCSI17"), transfer slips
// ("TXNBCSI15") and their return slips ("TXNBCSI16"), receipt slips against an
// issue slip ("TXNBCSI18") and reference slips ("TXNBCSI12"), and the ledger
// updater called on its own.
#include "posting/kit/PostingKit.h"
#include "posting/other/BondedUpdaters.h"

#include <functional>

using namespace Qt::StringLiterals;

namespace qntest {
namespace {

const QString kStock = u"TXNBCSI05"_s;
const QString kBondedIssue = u"TXNBCSI17"_s;
const QString kBondedTransfer = u"TXNBCSI15"_s;
const QString kBondedReturn = u"TXNBCSI16"_s;
const QString kBondedReceipt = u"TXNBCSI18"_s;
const QString kReference = u"TXNBCSI12"_s;

class BondedPostingTest : public PostingKit {
protected:
    QStringList erpTables() const override
    {
        return { u"BCSLD"_s, u"BCSMC"_s, u"BCSMI"_s, u"BCSMJ"_s, u"BCSMK"_s, u"BCSMP"_s, u"BCSTA"_s,
            u"BCSTB"_s, u"BCSTE"_s, u"BCSTF"_s, u"BCSTG"_s, u"BCSTH"_s, u"BCSTI"_s, u"BCSTJ"_s, u"BCSTK"_s,
            u"BCSTL"_s, u"BCSTM"_s, u"BCSTN"_s };
    }

    // Items A (posted by the array engines) and F (flagged "Y", posted by
    // the transfers), each with a bonded quantity MC015 of 0.
    void SetUp() override
    {
        PostingKit::SetUp();
        rows(u"BCSMC"_s, u"MC001,MC006,MC015,FLAG"_s, { { u"A"_s, u"N"_s, 0, 1 }, { u"F"_s, u"Y"_s, 0, 1 } });
    }

    // A slip type: direction MQ010 (null: none) and the receipt, issue and
    // movement date flags MQ012-MQ014.
    void slipType(const QString &xType, const QVariant &xDirection, const QString &xDates = u"NNN"_s)
    {
        rows(u"CMSMQ"_s, u"MQ001,MQ010,MQ012,MQ013,MQ014"_s,
            { { xType, xDirection, xDates.mid(0, 1), xDates.mid(1, 1), xDates.mid(2, 1) } });
    }

    ConfirmOutcome run(
        const QString &xCode, const QStringList &xKeys, bool xDo, const QString &xDate = kToday)
    {
        return confirm(xCode, xKeys, xDo, masterFlag(xCode, xKeys), xDate);
    }

    // The result message [kind, id, values] as "id:value|value".
    static QString refusal(const ConfirmOutcome &xOut)
    {
        const QVariantList desc = xOut.resultDesc.toList();
        if (desc.isEmpty())
            return QString();
        return desc.value(1).toString() + u':' + desc.value(2).toStringList().join(u'|');
    }

    QStringList balances()
    {
        return rowList(u"SELECT MK001,MK002,MK004,MK005,MK006,MK007 FROM BCSMK ORDER BY MK001,MK002"_s);
    }
    QStringList ledger()
    {
        return rowList(u"SELECT LD003,LD004,LD005,LD006,LD007,LD001,LD002,LD008,LD009,LD010,FLAG FROM BCSLD "
                       u"ORDER BY LD004,LD005,LD006,LD007,LD003"_s);
    }

    // The transfer TR01/T1 (status xStatus), line 0001: 10 of F from W1 to W2,
    // returned xReturned, closed xClosed.
    void transfer(const QString &xStatus, double xReturned, const QString &xClosed,
        const QString &xItem = u"F"_s, double xQuantity = 10)
    {
        rows(u"BCSTG"_s, u"TG002,TG003,TG004,TG009,TG011,FLAG"_s,
            { { u"TR01"_s, u"T1"_s, u"20240301"_s, u"20240301"_s, xStatus, 1 } });
        rows(u"BCSTH"_s, u"TH002,TH003,TH004,TH005,TH006,TH007,TH008,TH010,TH011,TH012,TH013,TH017,FLAG"_s,
            { { u"TR01"_s, u"T1"_s, u"0001"_s, xItem, u"W1"_s, u"W2"_s, xQuantity, xReturned, xClosed,
                xStatus, u"h13"_s, 0, 1 } });
    }

    // The issue slip IS01/I1 (TK007 10, BCSMP row P1) with lines of A from W1.
    // Reference slip RF01-F1 (unconfirmed) adding xQuantities to transfer line
    // T1-0001, issue line I1-0001 and stock slip line 0001 (confirmed, its
    // master undated), in that order.
    void referenceSlip(const QList<double> &xQuantities)
    {
        transfer(u"Y"_s, 0, u"N"_s);
        issueSlip({ 5 });
        rows(u"BCSTA"_s, u"TA001,TA002,TA003,TA006,TA014,FLAG"_s,
            { { u"02"_s, u"ST01"_s, u"0001"_s, QString(), u"Y"_s, 1 } });
        rows(u"BCSTB"_s, u"TB001,TB002,TB003,TB004,TB010,TB011,FLAG"_s,
            { { u"02"_s, u"ST01"_s, u"0001"_s, u"0001"_s, 1, u"Y"_s, 1 } });
        rows(u"BCSTE"_s, u"TE001,TE002,TE003,TE014,FLAG"_s,
            { { u"RF01"_s, u"F1"_s, u"20240301"_s, u"N"_s, 1 } });
        const QStringList targets[] = { { u"01"_s, u"TR01"_s, u"T1"_s }, { u"13"_s, u"IS01"_s, u"I1"_s },
            { u"02"_s, u"ST01"_s, u"0001"_s } };
        QList<QVariantList> lines;
        for (int i = 0; i < xQuantities.size(); ++i)
            lines << QVariantList { u"RF01"_s, u"F1"_s, QString::asprintf("%04d", i + 1), targets[i].at(0),
                targets[i].at(1), targets[i].at(2), u"0001"_s, xQuantities.at(i), u"N"_s, 1 };
        rows(u"BCSTF"_s, u"TF001,TF002,TF003,TF004,TF005,TF006,TF007,TF009,TF011,FLAG"_s, lines);
    }
    void issueSlip(const QList<double> &xQuantities)
    {
        rows(u"BCSTK"_s, u"TK002,TK003,TK004,TK007,TK008,TK011,TK019,TK020,FLAG"_s,
            { { u"IS01"_s, u"I1"_s, u"20240301"_s, 10, u"P1"_s, u"N"_s, 0, u"N"_s, 1 } });
        rows(u"BCSMP"_s, u"MP001,MP005,FLAG"_s, { { u"P1"_s, 0, 1 } });
        QList<QVariantList> lines;
        for (int i = 0; i < xQuantities.size(); ++i)
            lines.append({ u"IS01"_s, u"I1"_s, u"000%1"_s.arg(i + 1), u"A"_s, xQuantities[i], u"W1"_s, 0,
                u"N"_s, 0, u"N"_s, u"l16"_s, 1 });
        rows(u"BCSTL"_s, u"TL002,TL003,TL004,TL005,TL009,TL010,TL011,TL012,TL014,TL015,TL016,FLAG"_s, lines);
    }

    void dropFault() { rawSql(u"DROP TRIGGER KIT_FAULT"_s + QString::number(triggers)); }
};

// ===== transfers and returns

// A transfer line of 10 units of F from W1 to W2 (kind "01"), and a return
// line of 4 units against a transfer line with TH008 10 and TH010 6 (kind
// "02"): both balances and two ledger rows, out of the sending warehouse and
// into the receiving one, as the balances move; the return closes the transfer line. Undone: balances 0 (rows
// kept), no ledger row, the slips as before.
TEST_F(BondedPostingTest, TransferAndReturnMoveBalancesAndLedger)
{
    slipType(u"TR01"_s, 1, u"NYN"_s);
    slipType(u"RT01"_s, 1, u"NYN"_s);
    struct Case {
        const char16_t *name;
        std::function<void()> given;
        QString code;
        QStringList keys;
        QString slip; // the slip's master and line status
        QStringList balances, ledger;
        QString line, lineUndone; // TH010|TH011|TH012 of the transfer line
    };
    const QList<Case> cases {
        { u"transfer", [&] { transfer(u"N"_s, 0, u"N"_s); }, kBondedTransfer, { u"TR01"_s, u"T1"_s },
            u"SELECT TG011,TH012 FROM BCSTG,BCSTH"_s, { u"F|W1|-10|||20240305"_s, u"F|W2|10|||"_s },
            { u"-1|01|TR01|T1|0001|F|20240305|W1|h13|10|1"_s, u"1|01|TR01|T1|0001|F|20240305|W2|h13|10|1"_s },
            u"0|N|Y"_s, u"0|N|N"_s },
        { u"return",
            [&] {
                transfer(u"Y"_s, 6, u"N"_s);
                rows(u"BCSTI"_s, u"TI002,TI003,TI004,TI011,FLAG"_s,
                    { { u"RT01"_s, u"R1"_s, u"20240301"_s, u"N"_s, 1 } });
                rows(u"BCSTJ"_s,
                    u"TJ002,TJ003,TJ004,TJ005,TJ006,TJ007,TJ008,TJ009,TJ010,TJ011,TJ012,TJ013,FLAG"_s,
                    { { u"RT01"_s, u"R1"_s, u"0001"_s, u"F"_s, u"W1"_s, u"W2"_s, 4, u"TR01"_s, u"T1"_s,
                        u"0001"_s, u"N"_s, u"j13"_s, 1 } });
            },
            kBondedReturn, { u"RT01"_s, u"R1"_s }, u"SELECT TI011,TJ012 FROM BCSTI,BCSTJ"_s,
            { u"F|W1|-4|||20240305"_s, u"F|W2|4|||"_s },
            { u"-1|02|RT01|R1|0001|F|20240305|W1|j13|4|1"_s, u"1|02|RT01|R1|0001|F|20240305|W2|j13|4|1"_s },
            u"10|Y|Y"_s, u"6|N|Y"_s },
    };
    const QString line = u"SELECT TH010,TH011,TH012 FROM BCSTH"_s;
    for (const Case &c : cases) {
        SCOPED_TRACE(QString::fromUtf16(c.name).toStdString());
        for (const QString &table :
            { u"BCSTG"_s, u"BCSTH"_s, u"BCSTI"_s, u"BCSTJ"_s, u"BCSMK"_s, u"BCSLD"_s })
            rawSql(u"DELETE FROM "_s + table);
        c.given();

        const ConfirmOutcome done = run(c.code, c.keys, true);
        ASSERT_TRUE(done.verdict) << done.errMsg.toStdString();
        EXPECT_EQ(row(c.slip), u"Y|Y"_s);
        EXPECT_EQ(balances(), c.balances);
        EXPECT_EQ(ledger(), c.ledger);
        EXPECT_EQ(row(line), c.line);
        EXPECT_EQ(value(u"SELECT MC015 FROM BCSMC WHERE MC001='F'"_s), u"0"_s);

        const ConfirmOutcome undone = run(c.code, c.keys, false);
        ASSERT_TRUE(undone.verdict) << undone.errMsg.toStdString() << undone.errLines.toStdString();
        EXPECT_EQ(row(c.slip), u"N|N"_s);
        EXPECT_EQ(rowList(u"SELECT MK001,MK002,MK004 FROM BCSMK ORDER BY MK002"_s),
            (QStringList { u"F|W1|0"_s, u"F|W2|0"_s }));
        EXPECT_TRUE(ledger().isEmpty());
        EXPECT_EQ(row(line), c.lineUndone);
    }
}

// The ledger updater on its own: a second confirm of one line updates both
// rows to FLAG 2; a row at 999 goes to 1; an array call for an item flagged
// "Y", or a code it does not serve, writes nothing.
TEST_F(BondedPostingTest, LedgerUpdaterRefreshesRowsAndWrapsFlag)
{
    rows(u"BCSTJ"_s, u"TJ002,TJ003,TJ004,TJ005,TJ006,TJ007,TJ008,TJ012,TJ013,FLAG"_s,
        { { u"RT01"_s, u"R1"_s, u"0001"_s, u"F"_s, u"W1"_s, u"W2"_s, 4, u"N"_s, u"j13"_s, 1 } });
    const QString source = u"SELECT BCSTJ.*,'Y' AS MC006 FROM BCSTJ"_s;
    TUpdateBCSLD ledgerUpdater(kBondedReturn, dm->ADOConnection1, dm.get());
    for (int i = 0; i < 2; ++i) {
        EXPECT_TRUE(updateOn(ledgerUpdater, source, u"A"_s, { kToday }).first);
    }
    EXPECT_EQ(
        rowList(u"SELECT LD003,FLAG FROM BCSLD ORDER BY LD003"_s), (QStringList { u"-1|2"_s, u"1|2"_s }));
    rawSql(u"UPDATE BCSLD SET FLAG=999 WHERE LD003=1"_s);
    EXPECT_TRUE(updateOn(ledgerUpdater, source, u"A"_s, { kToday }).first);
    EXPECT_EQ(
        rowList(u"SELECT LD003,FLAG FROM BCSLD ORDER BY LD003"_s), (QStringList { u"-1|3"_s, u"1|1"_s }));

    QVariant msg;
    const QVariantList flagged { u"DEMO"_s, u"Y"_s, u"1"_s, u"ST01"_s, u"S1"_s, u"0001"_s, u"01"_s, u"F"_s,
        u"W1"_s, QString(), u"5"_s };
    EXPECT_TRUE(ledgerUpdater.update2(flagged, u"A"_s, msg, QVariantList { kToday }, userData()));
    EXPECT_EQ(msg.toStringList().value(0), u"skip"_s);
    TUpdateBCSLD other(u"TXNBCSI05"_s, dm->ADOConnection1, dm.get());
    EXPECT_TRUE(updateOn(other, source, u"B"_s, { kToday }).first);
    EXPECT_EQ(value(u"SELECT COUNT(*) FROM BCSLD"_s), u"2"_s);
}

// ===== stock slips

// Kind "21" on a master with TA012 "1" goes to the ledger as "22" and adds
// (MQ010 "1"); the item flagged "Y" is not posted; a slip type without CMSMQ
// row subtracts and writes direction 0. Undone, the balances go back and the
// ledger rows go.
TEST_F(BondedPostingTest, StockSlipsPostByTheirSlipType)
{
    slipType(u"ST01"_s, 1, u"YNY"_s);
    rows(u"BCSTA"_s, u"TA001,TA002,TA003,TA004,TA012,TA014,FLAG"_s,
        { { u"21"_s, u"ST01"_s, u"0001"_s, u"20240301"_s, u"1"_s, u"N"_s, 1 },
            { u"02"_s, u"ST99"_s, u"0002"_s, u"20240301"_s, u"2"_s, u"N"_s, 1 } });
    rows(u"BCSTB"_s, u"TB001,TB002,TB003,TB004,TB005,TB006,TB007,TB008,TB010,TB011,FLAG"_s,
        { { u"21"_s, u"ST01"_s, u"0001"_s, u"0001"_s, u"A"_s, 5, u"W1"_s, u"b8"_s, 0, u"N"_s, 1 },
            { u"21"_s, u"ST01"_s, u"0001"_s, u"0002"_s, u"F"_s, 3, u"W1"_s, u"b8"_s, 0, u"N"_s, 1 },
            { u"02"_s, u"ST99"_s, u"0002"_s, u"0001"_s, u"A"_s, 2, u"W1"_s, u"c8"_s, 0, u"N"_s, 1 } });
    const QStringList first { u"ST01"_s, u"21"_s, u"0001"_s }, second { u"ST99"_s, u"02"_s, u"0002"_s };

    for (const QStringList &keys : { first, second }) {
        const ConfirmOutcome out = run(kStock, keys, true);
        EXPECT_TRUE(out.verdict) << out.errMsg.toStdString();
    }
    EXPECT_EQ(balances(), (QStringList { u"A|W1|3|20240305|20240305|"_s }));
    EXPECT_EQ(rowList(u"SELECT MC001,MC015,FLAG FROM BCSMC ORDER BY MC001"_s),
        (QStringList { u"A|3|3"_s, u"F|0|1"_s }));
    EXPECT_EQ(ledger(),
        (QStringList {
            u"0|02|ST99|0002|0001|A|20240305|W1|c8|2|1"_s, u"1|22|ST01|0001|0001|A|20240305|W1|b8|5|1"_s }));
    EXPECT_EQ(
        rowList(u"SELECT TB011 FROM BCSTB ORDER BY TB002,TB004"_s), (QStringList { u"Y"_s, u"Y"_s, u"Y"_s }));

    const ConfirmOutcome undone = run(kStock, second, false);
    EXPECT_TRUE(undone.verdict) << undone.errMsg.toStdString();
    EXPECT_EQ(value(u"SELECT MK004 FROM BCSMK"_s), u"5"_s);
    EXPECT_EQ(value(u"SELECT MC015 FROM BCSMC WHERE MC001='A'"_s), u"5"_s);
    EXPECT_EQ(ledger(), (QStringList { u"1|22|ST01|0001|0001|A|20240305|W1|b8|5|1"_s }));
}

// ===== issue slips

// Lines of 0.1 and 0.2 take exactly the 0.3 on hand; 0.000001 less is short.
TEST_F(BondedPostingTest, IssueSlipTakesExactlyTheStockOnHand)
{
    slipType(u"IS01"_s, -1);
    rows(u"BCSMJ"_s, u"MJ001,MJ005"_s, { { u"W1"_s, u"N"_s } });
    const QStringList keys { u"IS01"_s, u"I1"_s };
    for (const double stock : { 0.3, 0.299999 }) {
        SCOPED_TRACE(stock);
        rawSql(u"DELETE FROM BCSTK;DELETE FROM BCSTL;DELETE FROM BCSMK;DELETE FROM BCSMP"_s);
        issueSlip({ 0.1, 0.2 });
        rows(u"BCSMK"_s, u"MK001,MK002,MK004,FLAG"_s, { { u"A"_s, u"W1"_s, stock, 1 } });
        const ConfirmOutcome out = run(kBondedIssue, keys, true);
        if (stock == 0.3) {
            EXPECT_TRUE(out.verdict) << out.errMsg.toStdString();
            EXPECT_EQ(value(u"SELECT MK004 FROM BCSMK"_s), u"0"_s);
        } else {
            EXPECT_EQ(refusal(out), u"100619:A/W1;"_s);
            EXPECT_EQ(value(u"SELECT TK011 FROM BCSTK"_s), u"N"_s);
        }
    }
}

// Two lines taking 6 and 5 of A from W1 holding 10 are refused; with W1
// marked MJ005 "Y" they pass and leave -1 (MQ010 -1 subtracts); the master's
// TK007 goes to MP005.
TEST_F(BondedPostingTest, IssueSlipChecksStockUnlessTheWarehouseIsExempt)
{
    slipType(u"IS01"_s, -1);
    issueSlip({ 6, 5 });
    rows(u"BCSMK"_s, u"MK001,MK002,MK004,FLAG"_s, { { u"A"_s, u"W1"_s, 10, 1 } });
    rows(u"BCSMJ"_s, u"MJ001,MJ005"_s, { { u"W1"_s, u"N"_s } });
    const QStringList keys { u"IS01"_s, u"I1"_s };

    const ConfirmOutcome refused = run(kBondedIssue, keys, true);
    EXPECT_FALSE(refused.verdict);
    EXPECT_EQ(refusal(refused), u"100619:A/W1;"_s);
    EXPECT_TRUE(refused.errMsg.startsWith(u"庫存量不足[品號/庫別]:A/W1;"_s)) << refused.errMsg.toStdString();
    EXPECT_EQ(value(u"SELECT TK011 FROM BCSTK"_s), u"N"_s);

    rawSql(u"UPDATE BCSMJ SET MJ005='Y'"_s);
    const ConfirmOutcome done = run(kBondedIssue, keys, true);
    EXPECT_TRUE(done.verdict) << done.errMsg.toStdString();
    EXPECT_EQ(value(u"SELECT MK004 FROM BCSMK"_s), u"-1"_s);
    EXPECT_EQ(value(u"SELECT MP005 FROM BCSMP"_s), u"10"_s);
    EXPECT_EQ(rowList(u"SELECT LD003,LD004,LD007,LD010 FROM BCSLD ORDER BY LD007"_s),
        (QStringList { u"-1|13|0001|6"_s, u"-1|13|0002|5"_s }));

    const ConfirmOutcome undone = run(kBondedIssue, keys, false);
    EXPECT_TRUE(undone.verdict) << undone.errMsg.toStdString();
    EXPECT_EQ(row(u"SELECT MK004,(SELECT MP005 FROM BCSMP),(SELECT COUNT(*) FROM BCSLD) FROM BCSMK"_s),
        u"10|0|0"_s);
}

// A stock slip failing at a middle line ends as a clean run.
TEST_F(BondedPostingTest, APartlyPostedStockSlipEndsRight)
{
    slipType(u"ST01"_s, 1, u"YNY"_s);
    rows(u"BCSTA"_s, u"TA001,TA002,TA003,TA004,TA012,TA014,FLAG"_s,
        { { u"21"_s, u"ST01"_s, u"0001"_s, u"20240301"_s, u"1"_s, u"N"_s, 1 } });
    rows(u"BCSTB"_s, u"TB001,TB002,TB003,TB004,TB005,TB006,TB007,TB008,TB010,TB011,FLAG"_s,
        { { u"21"_s, u"ST01"_s, u"0001"_s, u"0001"_s, u"A"_s, 5, u"W1"_s, u"b8"_s, 0, u"N"_s, 1 },
            { u"21"_s, u"ST01"_s, u"0001"_s, u"0002"_s, u"A"_s, 0.1, u"W2"_s, u"b8"_s, 0, u"N"_s, 1 },
            { u"21"_s, u"ST01"_s, u"0001"_s, u"0003"_s, u"A"_s, 1.0 / 3, u"W1"_s, u"b8"_s, 0, u"N"_s, 1 } });
    expectPartlyPostedEndsRight({ kStock, { u"ST01"_s, u"21"_s, u"0001"_s },
        { u"BCSTA"_s, u"BCSTB"_s, u"BCSMK"_s, u"BCSLD"_s, u"BCSMC"_s }, {},
        [this](bool) { failWrites(u"BCSTB"_s, u"UPDATE"_s, u"NEW.TB004='0002' AND NEW.TB011<>OLD.TB011"_s); },
        u"SELECT TA014 FROM BCSTA"_s });
}

// A transfer failing at a middle line ends as a clean run.
TEST_F(BondedPostingTest, APartlyPostedTransferEndsRight)
{
    slipType(u"TR01"_s, 1, u"NYN"_s);
    transfer(u"N"_s, 0, u"N"_s);
    rows(u"BCSTH"_s, u"TH002,TH003,TH004,TH005,TH006,TH007,TH008,TH010,TH011,TH012,TH013,TH017,FLAG"_s,
        { { u"TR01"_s, u"T1"_s, u"0002"_s, u"F"_s, u"W1"_s, u"W2"_s, 0.1, 0, u"N"_s, u"N"_s, u"h13"_s, 0, 1 },
            { u"TR01"_s, u"T1"_s, u"0003"_s, u"F"_s, u"W2"_s, u"W1"_s, 1.0 / 3, 0, u"N"_s, u"N"_s, u"h13"_s,
                0, 1 } });
    expectPartlyPostedEndsRight({ kBondedTransfer, { u"TR01"_s, u"T1"_s },
        { u"BCSTG"_s, u"BCSTH"_s, u"BCSMK"_s, u"BCSLD"_s, u"BCSMC"_s }, {},
        [this](bool) { failWrites(u"BCSTH"_s, u"UPDATE"_s, u"NEW.TH004='0002' AND NEW.TH012<>OLD.TH012"_s); },
        u"SELECT TG011 FROM BCSTG"_s });
}

// A return slip failing at a middle line ends as a clean run: the transfer line's
// returned quantity and the balances move once for each line posted.
TEST_F(BondedPostingTest, APartlyPostedReturnSlipEndsRight)
{
    slipType(u"TR01"_s, 1, u"NYN"_s);
    slipType(u"RT01"_s, 1, u"NYN"_s);
    transfer(u"Y"_s, 0, u"N"_s);
    rows(u"BCSTI"_s, u"TI002,TI003,TI004,TI011,FLAG"_s, { { u"RT01"_s, u"R1"_s, u"20240301"_s, u"N"_s, 1 } });
    QList<QVariantList> lines;
    int seq = 0;
    for (const double quantity : { 2.0, 0.1, 1.0 / 3 })
        lines << QVariantList { u"RT01"_s, u"R1"_s, QString::asprintf("%04d", ++seq), u"F"_s, u"W1"_s,
            u"W2"_s, quantity, u"TR01"_s, u"T1"_s, u"0001"_s, u"N"_s, u"j13"_s, 1 };
    rows(
        u"BCSTJ"_s, u"TJ002,TJ003,TJ004,TJ005,TJ006,TJ007,TJ008,TJ009,TJ010,TJ011,TJ012,TJ013,FLAG"_s, lines);
    expectPartlyPostedEndsRight({ kBondedReturn, { u"RT01"_s, u"R1"_s },
        { u"BCSTI"_s, u"BCSTJ"_s, u"BCSTH"_s, u"BCSMK"_s, u"BCSLD"_s, u"BCSMC"_s }, {},
        [this](bool) { failWrites(u"BCSTJ"_s, u"UPDATE"_s, u"NEW.TJ004='0002' AND NEW.TJ012<>OLD.TJ012"_s); },
        u"SELECT TI011 FROM BCSTI"_s });
}

// An issue slip failing at a middle line ends as a clean run.
TEST_F(BondedPostingTest, APartlyPostedIssueSlipEndsRight)
{
    slipType(u"IS01"_s, -1);
    rows(u"BCSMJ"_s, u"MJ001,MJ005"_s, { { u"W1"_s, u"Y"_s } });
    issueSlip({ 2, 0.1, 1.0 / 3 });
    expectPartlyPostedEndsRight({ kBondedIssue, { u"IS01"_s, u"I1"_s },
        { u"BCSTK"_s, u"BCSTL"_s, u"BCSMK"_s, u"BCSMP"_s, u"BCSLD"_s, u"BCSMC"_s }, {},
        [this](bool) { failWrites(u"BCSTL"_s, u"UPDATE"_s, u"NEW.TL004='0002' AND NEW.TL015<>OLD.TL015"_s); },
        u"SELECT TK011 FROM BCSTK"_s });
}

// A receipt against an issue slip failing at a middle line ends as a clean run.
TEST_F(BondedPostingTest, APartlyPostedReceiptEndsRight)
{
    slipType(u"RC01"_s, -1, u"YNN"_s);
    issueSlip({ 4, 6 });
    rows(u"BCSTM"_s, u"TM002,TM003,TM004,TM006,TM007,TM008,TM009,TM011,TM013,TM017,FLAG"_s,
        { { u"RC01"_s, u"M1"_s, u"20240301"_s, u"IS01"_s, u"I1"_s, u"A"_s, 10, u"N"_s, u"W3"_s, u"m17"_s,
            1 } });
    rows(u"BCSTN"_s, u"TN002,TN003,TN004,TN005,TN006,TN010,TN011,TN012,TN013,TN015,FLAG"_s,
        { { u"RC01"_s, u"M1"_s, u"0001"_s, u"A"_s, u"W1"_s, 1, 4, u"W2"_s, u"N"_s, u"n15"_s, 1 },
            { u"RC01"_s, u"M1"_s, u"0002"_s, u"A"_s, u"W1"_s, 0, 5.9, u"W2"_s, u"N"_s, u"n15"_s, 1 },
            { u"RC01"_s, u"M1"_s, u"0003"_s, u"A"_s, u"W1"_s, 0, 0.1, u"W2"_s, u"N"_s, u"n15"_s, 1 } });
    expectPartlyPostedEndsRight({ kBondedReceipt, { u"RC01"_s, u"M1"_s },
        { u"BCSTM"_s, u"BCSTN"_s, u"BCSTK"_s, u"BCSTL"_s, u"BCSMK"_s, u"BCSMP"_s, u"BCSLD"_s, u"BCSMC"_s },
        {},
        [this](bool) { failWrites(u"BCSTN"_s, u"UPDATE"_s, u"NEW.TN004='0002' AND NEW.TN013<>OLD.TN013"_s); },
        u"SELECT TM011 FROM BCSTM"_s });
}

// A line that fails leaves MP005 alone and the slip unconfirmed; a failing
// MP005 fails the line that completes the slip with it; the re-run moves MP005
// once. MP005 goes back with the first line that leaves the confirmed slip, and
// runs of the other direction over a slip left in process move it once.
TEST_F(BondedPostingTest, IssueSlipMovesItsMasterQuantityOnce)
{
    slipType(u"IS01"_s, -1);
    issueSlip({ 2, 3 });
    const QStringList keys { u"IS01"_s, u"I1"_s };
    failWrites(u"BCSLD"_s, u"INSERT"_s, u"NEW.LD007='0002'"_s);

    const ConfirmOutcome failed = run(kBondedIssue, keys, true);
    EXPECT_FALSE(failed.verdict);
    EXPECT_EQ(rowList(u"SELECT TL015 FROM BCSTL ORDER BY TL004"_s), (QStringList { u"Y"_s, u"N"_s }));
    EXPECT_EQ(value(u"SELECT MP005 FROM BCSMP"_s), u"0"_s);

    dropFault();
    // MP005 fails with the line that completes the slip: that line goes back too.
    failWrites(u"BCSMP"_s, u"UPDATE"_s, u"1"_s);
    const ConfirmOutcome masterFailed = run(kBondedIssue, keys, true);
    EXPECT_FALSE(masterFailed.verdict);
    EXPECT_TRUE(masterFailed.errMsg.contains(u"失敗  1筆"_s)) << masterFailed.errMsg.toStdString();
    EXPECT_EQ(rowList(u"SELECT TL015 FROM BCSTL ORDER BY TL004"_s), (QStringList { u"Y"_s, u"N"_s }));
    EXPECT_EQ(value(u"SELECT MP005 FROM BCSMP"_s), u"0"_s);

    dropFault();
    const ConfirmOutcome rerun = run(kBondedIssue, keys, true);
    EXPECT_TRUE(rerun.verdict) << rerun.errMsg.toStdString();
    EXPECT_EQ(value(u"SELECT TK011 FROM BCSTK"_s), u"Y"_s);
    EXPECT_EQ(value(u"SELECT MP005 FROM BCSMP"_s), u"10"_s);
    EXPECT_EQ(value(u"SELECT MK004 FROM BCSMK"_s), u"-5"_s);

    // An un-confirm stops on the second line: MP005 went back with the first;
    // the confirm run over the slip in process moves it once.
    failWrites(u"BCSLD"_s, u"DELETE"_s, u"OLD.LD007='0002'"_s);
    EXPECT_FALSE(run(kBondedIssue, keys, false).verdict);
    EXPECT_EQ(value(u"SELECT TK011 FROM BCSTK"_s), u"U"_s);
    EXPECT_EQ(value(u"SELECT MP005 FROM BCSMP"_s), u"0"_s);
    dropFault();
    EXPECT_TRUE(run(kBondedIssue, keys, true).verdict);
    EXPECT_EQ(value(u"SELECT MP005 FROM BCSMP"_s), u"10"_s);
    // A confirm stops on the second line; the un-confirm run takes the first back alone.
    EXPECT_TRUE(run(kBondedIssue, keys, false).verdict);
    failWrites(u"BCSLD"_s, u"INSERT"_s, u"NEW.LD007='0002'"_s);
    EXPECT_FALSE(run(kBondedIssue, keys, true).verdict);
    dropFault();
    EXPECT_TRUE(run(kBondedIssue, keys, false).verdict);
    EXPECT_EQ(value(u"SELECT TK011 FROM BCSTK"_s), u"N"_s);
    EXPECT_EQ(value(u"SELECT MP005 FROM BCSMP"_s), u"0"_s);
    EXPECT_EQ(value(u"SELECT MK004 FROM BCSMK"_s), u"0"_s);
}

// ===== receipts against an issue slip

// RC01/M1 records 4 and 6 against the issue slip's lines and 10 against its
// master. The second line fails: the master level waits; when the master level
// fails, it fails the line that completes the slip. The re-run posts it once;
// balances add although MQ010 is -1, which the ledger rows carry. The master
// level goes back with the first line that leaves the slip.
TEST_F(BondedPostingTest, ReceiptPostsItsMasterLevelOnceEveryLineMoved)
{
    slipType(u"RC01"_s, -1, u"YNN"_s);
    issueSlip({ 4, 6 });
    rows(u"BCSTM"_s, u"TM002,TM003,TM004,TM006,TM007,TM008,TM009,TM011,TM013,TM017,FLAG"_s,
        { { u"RC01"_s, u"M1"_s, u"20240301"_s, u"IS01"_s, u"I1"_s, u"A"_s, 10, u"N"_s, u"W3"_s, u"m17"_s,
            1 } });
    rows(u"BCSTN"_s, u"TN002,TN003,TN004,TN005,TN006,TN010,TN011,TN012,TN013,TN015,FLAG"_s,
        { { u"RC01"_s, u"M1"_s, u"0001"_s, u"A"_s, u"W1"_s, 1, 4, u"W2"_s, u"N"_s, u"n15"_s, 1 },
            { u"RC01"_s, u"M1"_s, u"0002"_s, u"A"_s, u"W1"_s, 0, 6, u"W2"_s, u"N"_s, u"n15"_s, 1 } });
    const QStringList keys { u"RC01"_s, u"M1"_s };
    const QString issue = u"SELECT TK019,TK020,(SELECT MC015 FROM BCSMC WHERE MC001='A') FROM BCSTK"_s;
    failWrites(u"BCSLD"_s, u"INSERT"_s, u"NEW.LD007='0002'"_s);

    const ConfirmOutcome failed = run(kBondedReceipt, keys, true);
    EXPECT_FALSE(failed.verdict);
    EXPECT_EQ(row(issue), u"0|N|4"_s);
    EXPECT_EQ(value(u"SELECT COUNT(*) FROM BCSLD WHERE LD004='30'"_s), u"0"_s);
    EXPECT_EQ(value(u"SELECT TM011 FROM BCSTM"_s), u"U"_s);

    dropFault();
    // The master level rolls back whole when one of its steps fails, with the line.
    failWrites(u"BCSTK"_s, u"UPDATE"_s, u"1"_s);
    const ConfirmOutcome masterFailed = run(kBondedReceipt, keys, true);
    EXPECT_FALSE(masterFailed.verdict);
    EXPECT_TRUE(masterFailed.errMsg.contains(u"失敗  1筆"_s)) << masterFailed.errMsg.toStdString();
    EXPECT_EQ(row(issue), u"0|N|4"_s);
    EXPECT_EQ(value(u"SELECT COUNT(*) FROM BCSLD WHERE LD004='30'"_s), u"0"_s);

    dropFault();
    const ConfirmOutcome rerun = run(kBondedReceipt, keys, true);
    EXPECT_TRUE(rerun.verdict) << rerun.errMsg.toStdString();
    EXPECT_EQ(value(u"SELECT TM011 FROM BCSTM"_s), u"Y"_s);
    EXPECT_EQ(row(issue), u"10|Y|20"_s);
    EXPECT_EQ(
        rowList(u"SELECT TL011,TL012 FROM BCSTL ORDER BY TL004"_s), (QStringList { u"4|Y"_s, u"6|Y"_s }));
    EXPECT_EQ(balances(),
        (QStringList { u"A|W1|10||20240305|"_s, u"A|W2|1||20240305|"_s, u"A|W3|10||20240305|"_s }));
    EXPECT_EQ(rowList(u"SELECT LD003,LD004,LD007,LD008,LD009,LD010 FROM BCSLD ORDER BY LD004,LD007"_s),
        (QStringList { u"-1|15|0001|W1|n15|4"_s, u"-1|15|0002|W1|n15|6"_s, u"-1|16|0001|W2|n15|1"_s,
            u"-1|16|0002|W2|n15|0"_s, u"-1|30|0000|W3|m17|10"_s }));

    // An un-confirm that stops on the second line takes the master level back
    // with the first; finishing it moves nothing more.
    failWrites(u"BCSLD"_s, u"DELETE"_s, u"OLD.LD007='0002'"_s);
    EXPECT_FALSE(run(kBondedReceipt, keys, false).verdict);
    EXPECT_EQ(row(issue), u"0|N|6"_s);
    EXPECT_EQ(value(u"SELECT COUNT(*) FROM BCSLD WHERE LD004='30'"_s), u"0"_s);
    dropFault();
    const ConfirmOutcome undone = run(kBondedReceipt, keys, false);
    EXPECT_TRUE(undone.verdict) << undone.errMsg.toStdString();
    EXPECT_EQ(row(issue), u"0|N|0"_s);
    EXPECT_EQ(value(u"SELECT COUNT(*) FROM BCSLD"_s), u"0"_s);
    EXPECT_EQ(
        balances(), (QStringList { u"A|W1|0||20240305|"_s, u"A|W2|0||20240305|"_s, u"A|W3|0||20240305|"_s }));
}

// ===== reference slips

// Lines routed by TF004: "01" a transfer line, "13" an issue line, any other
// a stock slip line and its master; a line without TF005 changes nothing.
TEST_F(BondedPostingTest, ReferenceSlipAddsToTheLinesItNames)
{
    referenceSlip({ 2, 3, 4 });
    rows(u"BCSTF"_s, u"TF001,TF002,TF003,TF004,TF005,TF006,TF007,TF009,TF011,FLAG"_s,
        { { u"RF01"_s, u"F1"_s, u"0004"_s, u"02"_s, QString(), u"0001"_s, u"0001"_s, 9, u"N"_s, 1 } });
    const QStringList keys { u"RF01"_s, u"F1"_s };
    const QString th = u"SELECT TH017,TH014,TH015,TH016 FROM BCSTH"_s;
    const QString tl = u"SELECT TL014,TL017,TL018,TL019 FROM BCSTL"_s;
    const QString ta = u"SELECT TB010,(SELECT TA006 FROM BCSTA) FROM BCSTB"_s;

    const ConfirmOutcome done = run(kReference, keys, true);
    EXPECT_TRUE(done.verdict) << done.errMsg.toStdString();
    EXPECT_EQ(row(th), u"2|RF01|F1|0001"_s);
    EXPECT_EQ(row(tl), u"3|RF01|F1|0002"_s);
    EXPECT_EQ(row(ta), u"5|20240305"_s);

    const ConfirmOutcome undone = run(kReference, keys, false);
    EXPECT_TRUE(undone.verdict) << undone.errMsg.toStdString();
    EXPECT_EQ(row(th), u"0|||"_s);
    EXPECT_EQ(row(tl), u"0|||"_s);
    EXPECT_EQ(row(ta), u"1|"_s);
}

// A reference slip failing at its middle line (the issue line) ends as a clean run.
TEST_F(BondedPostingTest, APartlyPostedReferenceSlipEndsRight)
{
    referenceSlip({ 0.1, 1.0 / 3, 0.7 });
    expectPartlyPostedEndsRight({ .code = kReference,
        .keys = { u"RF01"_s, u"F1"_s },
        .tables = { u"BCSTA"_s, u"BCSTB"_s, u"BCSTE"_s, u"BCSTF"_s, u"BCSTH"_s, u"BCSTL"_s },
        .failMiddleLine = [this](bool) { failWrites(u"BCSTL"_s, u"UPDATE"_s, u"1"_s); },
        .statusSql = u"SELECT TE014 FROM BCSTE"_s });
}

// ===== the period check and the refusals

// The open bonded period from the first BCSMI row, then the refusals of the
// un-confirms: a stock slip named by a reference line that is not void
// (100205), a transfer line returned in part or closed (100543); and the
// transfer's own stock check (100619).
TEST_F(BondedPostingTest, PeriodAndRefusals)
{
    slipType(u"TR01"_s, 1);
    rows(u"BCSTA"_s, u"TA001,TA002,TA003,TA016,TA014,FLAG"_s,
        { { u"21"_s, u"ST01"_s, u"0001"_s, u"20240301"_s, u"Y"_s, 1 } });
    struct Case {
        const char16_t *name;
        std::function<void()> given;
        QString code;
        QStringList keys;
        bool confirm;
        QString date;
        QString refused; // "id:values"; empty: passes
        QString status;
    };
    const QString stock = u"SELECT TA014 FROM BCSTA"_s, transferStatus = u"SELECT TG011 FROM BCSTG"_s;
    const QStringList stockKeys { u"ST01"_s, u"21"_s, u"0001"_s }, transferKeys { u"TR01"_s, u"T1"_s };
    const QList<Case> cases {
        { u"before the current bonded month",
            [&] {
                rows(u"BCSMI"_s, u"MI001,MI004"_s, { { u"202401"_s, u"202403"_s } });
            },
            kBondedTransfer, transferKeys, true, u"20240229"_s, u"100577:"_s, transferStatus },
        { u"in the closed month", [&] { rawSql(u"UPDATE BCSMI SET MI001='202402',MI004='202402'"_s); },
            kBondedTransfer, transferKeys, true, u"20240229"_s, u"100324:"_s, transferStatus },
        { u"short of stock",
            [&] {
                rows(u"BCSMK"_s, u"MK001,MK002,MK004"_s, { { u"F"_s, u"W1"_s, 5 } });
            },
            kBondedTransfer, transferKeys, true, u"20240301"_s, u"100619:F/W1;"_s, transferStatus },
        { u"void reference",
            [&] {
                rows(u"BCSTF"_s, u"TF001,TF002,TF003,TF004,TF005,TF006,TF011"_s,
                    { { u"RF01"_s, u"F9"_s, u"0001"_s, u"01"_s, u"ST01"_s, u"0001"_s, u"V"_s } });
            },
            kStock, stockKeys, false, kToday, QString(), stock },
        { u"live reference",
            [&] {
                rawSql(u"UPDATE BCSTA SET TA014='Y',TA016='20240301'"_s);
                rows(u"BCSTF"_s, u"TF001,TF002,TF003,TF004,TF005,TF006,TF011"_s,
                    { { u"RF01"_s, u"F1"_s, u"0001"_s, u"13"_s, u"ST01"_s, u"0001"_s, u"N"_s } });
            },
            kStock, stockKeys, false, kToday, u"100205:ST01-0001|RF01-F1"_s, stock },
        { u"returned in part",
            [&] {
                rawSql(u"UPDATE BCSTH SET TH010=0.5,TH012='Y'"_s);
                rawSql(u"UPDATE BCSTG SET TG011='Y',TG009='20240301'"_s);
            },
            kBondedTransfer, transferKeys, false, kToday, u"100543:"_s, transferStatus },
        { u"closed", [&] { rawSql(u"UPDATE BCSTH SET TH010=0,TH011='Y'"_s); }, kBondedTransfer, transferKeys,
            false, kToday, u"100543:"_s, transferStatus },
        { u"neither returned nor closed", [&] { rawSql(u"UPDATE BCSTH SET TH011='N'"_s); }, kBondedTransfer,
            transferKeys, false, kToday, QString(), transferStatus },
    };
    transfer(u"N"_s, 0, u"N"_s, u"F"_s, 8);
    rows(u"BCSMJ"_s, u"MJ001,MJ005"_s, { { u"W1"_s, u"N"_s } });
    for (const Case &c : cases) {
        SCOPED_TRACE(QString::fromUtf16(c.name).toStdString());
        c.given();
        const ConfirmOutcome out = run(c.code, c.keys, c.confirm, c.date);
        EXPECT_EQ(refusal(out), c.refused);
        EXPECT_EQ(out.verdict, c.refused.isEmpty()) << out.errMsg.toStdString();
        const QString kept = c.confirm ? u"N"_s : u"Y"_s;
        EXPECT_EQ(value(c.status), c.refused.isEmpty() ? (kept == u"N"_s ? u"Y"_s : u"N"_s) : kept);
    }
}

} // namespace
} // namespace qntest
