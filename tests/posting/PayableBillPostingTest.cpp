// Payable bills confirmed and un-confirmed through the factory as "TXNACPI02":
// the checks that refuse a bill, each line kind acting on the document it names,
// the follow-up bills and offsets of the payable bill updater, and a confirm and
// un-confirm that leaves the tables as they were. Export payable slips through
// "TXNEPSI10" and their lines billed by a payable bill line.
#include "posting/engines/TxnACPI02.h"
#include "posting/kit/PostingKit.h"

using namespace Qt::StringLiterals;

namespace qntest {
namespace {

// Confirms and un-confirms payable bills and export payable slips and checks the rows they change.
// SetUp() writes the document types, the open periods and one earlier bill, 7300-0100; bill() and
// line() build the bill under test. Posted through the engine, a bill line marks the document it
// names, draws on an earlier bill or writes a follow-up bill of the type in MQ021. Two tests call
// the updaters TUpdateACPTA and TUpdateEPSTI directly inside rolledBack(), to look at taken
// numbers and refused links one at a time.
const QString kPayable = u"TXNACPI02"_s;

// Shared setup and small row writers. bill() and line() fill in fixed values and check nothing, so
// a test can build states directly, such as a bill already in status Y without postings, or a line
// whose bill has no header.
class PayableBillPostingTest : public PostingKit {
protected:
    QStringList erpTables() const override
    {
        return { u"ACPTA"_s, u"ACPTB"_s, u"ACPTD"_s, u"SFCTB"_s, u"PURTG"_s, u"PURTH"_s, u"PURTI"_s,
            u"PURTJ"_s, u"MOCTI"_s, u"MOCTL"_s, u"EPSTH"_s, u"EPSTI"_s };
    }

    void SetUp() override
    {
        PostingKit::SetUp();
        setCMSMA(periods());
        // MQ021 names the type of the follow-up bills. 7200 has 7300 there as well, so when its
        // line of kind 9 writes no bill, the cause is nature 71 and not a missing type.
        rows(u"CMSMQ"_s, u"MQ001,MQ003,MQ021"_s,
            { { u"7100"_s, u"74"_s, u"7300"_s }, { u"7200"_s, u"71"_s, u"7300"_s },
                { u"7600"_s, u"61"_s, QString() } });
        // Follow-up bills are numbered as serials after the highest one.
        setNumberingRule(u"7300"_s, 3);
        // The bill 7300-0100 that offset lines draw on.
        rows(u"ACPTA"_s, u"TA001,TA002,TA003,TA024,TA026,TA028,TA029,TA030,TA043,TA048,FLAG"_s,
            { { u"7300"_s, u"0100"_s, u"20240201"_s, u"Y"_s, u"N"_s, 300.5, 15.025, 0, 0, 0, 3 } });
    }

    // The open periods: payables from 2024-03 (closed up to 2024-02), stock
    // from 2024-03 (frozen up to 2024-02-29).
    static QMap<QString, QString> periods()
    {
        // A bill's date has to lie in or after the month in MA029 and after the month in MA030.
        // 20240301 passes with 202403 and 202402, and is refused once MA030 is 202403.
        return { { u"MA001"_s, u"1"_s }, { u"MA011"_s, u"202403"_s }, { u"MA013"_s, u"20240229"_s },
            { u"MA029"_s, u"202403"_s }, { u"MA030"_s, u"202402"_s } };
    }

    // A bill header: type, number, status, with fractional amounts.
    void bill(const QString &xType, const QString &xCode, const QString &xStatus)
    {
        // Follow-up bills are later expected with the same TA004 to TA012 and TA036 as here, but
        // with 20240305, the posting date, in their date columns. TA028 and TA029 do not have to
        // match the lines a test adds.
        rows(u"ACPTA"_s,
            u"TA001,TA002,TA003,TA004,TA005,TA006,TA008,TA009,TA010,TA011,TA012,TA024,TA026,TA028,TA029,"
            "TA030,TA031,TA032,TA034,TA036,TA043,TA048,FLAG"_s,
            { { xType, xCode, u"20240301"_s, u"V001"_s, u"P01"_s, u"87654321"_s, u"NTD"_s, 1.0, u"2"_s,
                u"1"_s, u"1"_s, xStatus, u"N"_s, 1000.125, 50.005, 0, u"N"_s, u"202403"_s, u"20240301"_s,
                0.05, 0, 0, 7 } });
    }

    // A bill line: kind, source type, number and line, amounts.
    void line(const QString &xType, const QString &xCode, const QString &xSeq, const QString &xKind,
        const QString &xSourceType, const QString &xSource, const QString &xSourceLine, double xAmount,
        double xTax, const QString &xStatus)
    {
        // TB009 is amount plus tax, for example 11.11 + 0.556 = 11.666. TB011 gets 'r' and the
        // line number, so a follow-up number added to the remark can be seen, as in r0008
        // 7300-0101.
        rows(u"ACPTB"_s,
            u"TB001,TB002,TB003,TB004,TB005,TB006,TB007,TB009,TB011,TB012,TB013,TB014,TB015,TB016,TB017,"
            "TB018,FLAG"_s,
            { { xType, xCode, xSeq, xKind, xSourceType, xSource, xSourceLine, xAmount + xTax,
                QString(u"r"_s + xSeq), xStatus, u"2141"_s, u"D1"_s, xAmount, xTax, xAmount, xTax, 40 } });
    }

    void execute(const QString &xSql) { dm->ADOConnection1.execute(xSql); }
};

// ===== refusals

TEST_F(PayableBillPostingTest, ChecksRefuseABill)
{
    struct Case {
        const char *name;
        bool confirm;
        // Called after 7100-P1 has been written, so it can update that header, add lines to it or
        // replace the parameters.
        std::function<void()> arrange; // the bill 7100-P1 (confirmed for an un-confirm)
        QString message; // empty: passes
        QString date = u"20240305"_s;
    };
    const QString dateRefused = u"憑單日期需大於等於應付現行年月及大於應付關帳日期!"_s;
    const QString typeRefused = u"單別不存在或不可使用此單別!"_s;
    const QString offsetTaken = u"預收(付)金額己被沖抵,不可取消確認!"_s;
    // A follow-up bill of 7100-P1, offset by the bill 7100-P9 in status xStatus.
    auto followUpOffset = [&](const QString &xStatus) {
        // The chain has two steps: the line of 7300-0101 names 7100-P1 as its source, and the line
        // of 7100-P9 names 7300-0101. Neither of those two bills gets a header row, so the refusal
        // is found through ACPTB lines alone.
        line(u"7300"_s, u"0101"_s, u"0001"_s, u"9"_s, u"7100"_s, u"P1"_s, u"0001"_s, 10, 0, u"Y"_s);
        line(u"7100"_s, u"P9"_s, u"0001"_s, u"A"_s, u"7300"_s, u"0101"_s, QString(), -10, 0, xStatus);
    };
    // TD006 and TD007 name the bill that is paid, and TD020 is the status of the payment line.
    // Lines in status V do not hold the bill.
    auto payment = [&](const QString &xLine, const QString &xStatus) {
        rows(u"ACPTD"_s, u"TD001,TD002,TD003,TD006,TD007,TD020"_s,
            { { u"PY01"_s, u"0001"_s, xLine, u"7100"_s, u"P1"_s, xStatus } });
    };
    // A bill without lines can be confirmed, as the first case shows. An offset of a bill that
    // does not exist passes the amount check even at -1000000. TA030 blocks an un-confirm from
    // 0.01, while 0.000000001 counts as zero, so a rounding remainder does not lock a bill.
    const QList<Case> cases {
        { "date at Sys029 + 01", true, [] {}, QString(), u"20240301"_s },
        { "date at Sys030 + 01", true,
            [&] {
                // Opens the periods from 202402 but closes 202403, so the date passes MA029 and
                // fails on MA030.
                setCMSMA({ { u"MA029"_s, u"202402"_s }, { u"MA030"_s, u"202403"_s } });
            },
            dateRefused, u"20240301"_s },
        { "date before Sys029", true, [] {}, dateRefused, u"20240229"_s },
        { "a type of another nature", true,
            [&] { execute(u"UPDATE CMSMQ SET MQ003='61' WHERE MQ001='7100'"_s); }, typeRefused },
        { "a type missing, un-confirm", false, [&] { execute(u"DELETE FROM CMSMQ WHERE MQ001='7100'"_s); },
            typeRefused },
        { "a bill drawn on with exactly the offset left", true,
            [&] {
                // TA028 + TA029 - TA030 - TA043 leaves 0.3 - 0.1, and the line takes 0.15 + 0.05 =
                // 0.2. In binary 0.3 - 0.1 comes out slightly below 0.2, so an exact comparison
                // would refuse a bill that uses up precisely what is left. With 0.11 in the next
                // case, 0.19 is left and the refusal is right.
                execute(u"UPDATE ACPTA SET TA028=0.3,TA029=0,TA030=0.1,TA043=0 WHERE TA002='0100'"_s);
                line(u"7100"_s, u"P1"_s, u"0001"_s, u"A"_s, u"7300"_s, u"0100"_s, QString(), -0.15, -0.05,
                    u"N"_s);
            },
            QString() },
        { "one cent less", true,
            [&] {
                execute(u"UPDATE ACPTA SET TA028=0.3,TA029=0,TA030=0.11,TA043=0 WHERE TA002='0100'"_s);
                line(u"7100"_s, u"P1"_s, u"0001"_s, u"A"_s, u"7300"_s, u"0100"_s, QString(), -0.15, -0.05,
                    u"N"_s);
            },
            u"[7300-0100]可沖金額不足,無法確認 !"_s },
        { "an offset of a bill that is missing", true,
            [&] {
                line(u"7100"_s, u"P1"_s, u"0001"_s, u"A"_s, u"7300"_s, u"0999"_s, QString(), -1e6, 0, u"N"_s);
            },
            QString() },
        { "journal entries made", false, [&] { execute(u"UPDATE ACPTA SET TA031='Y' WHERE TA002='P1'"_s); },
            u"已有分錄,不可取消確認!"_s },
        { "TA030 of 1e-9", false, [&] { execute(u"UPDATE ACPTA SET TA030=0.000000001 WHERE TA002='P1'"_s); },
            QString() },
        { "an amount paid", false, [&] { execute(u"UPDATE ACPTA SET TA030=0.01 WHERE TA002='P1'"_s); },
            u"已付金額不為零,不可取消確認!"_s },
        { "its follow-up bill offset by another bill", false, [&] { followUpOffset(u"N"_s); }, offsetTaken },
        { "an offset that is void", false, [&] { followUpOffset(u"V"_s); }, QString() },
        { "offsets are not looked at for nature 71", false,
            [&] {
                // The offset is the one refused two cases earlier; the changed nature alone lets
                // it pass. Nature 71 is still accepted for a bill, unlike 61.
                execute(u"UPDATE CMSMQ SET MQ003='71' WHERE MQ001='7100'"_s);
                followUpOffset(u"N"_s);
            },
            QString() },
        { "a payment line", false,
            [&] {
                // A void line ahead of a live one: the search has to go past 0002 and still find
                // 0003.
                payment(u"0002"_s, u"V"_s);
                payment(u"0003"_s, u"N"_s);
            },
            u"結帳單 \"付款單號\"-PY01- 已有更正單0001-,不可取消確認!"_s },
        { "void payment lines", false,
            [&] {
                payment(u"0002"_s, u"V"_s);
                payment(u"0003"_s, u"V"_s);
            },
            QString() },
    };
    const QStringList tables { u"ACPTA"_s, u"ACPTB"_s, u"ACPTD"_s, u"CMSMQ"_s };
    const Snapshot fixture = snapshot(tables);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        restore(tables, fixture);
        // The parameters are not part of the snapshot, and one case replaces them, so they are set
        // again for each case.
        setCMSMA(periods());
        const QString status = c.confirm ? u"N"_s : u"Y"_s;
        bill(u"7100"_s, u"P1"_s, status);
        c.arrange();
        const ConfirmOutcome out = call(option(kPayable, { u"7100"_s, u"P1"_s }, c.confirm, 0, c.date));
        const QString billStatus = value(u"SELECT TA024 FROM ACPTA WHERE TA002='P1'"_s);
        if (c.message.isEmpty()) {
            EXPECT_TRUE(out.verdict) << out.errMsg.toStdString();
            EXPECT_EQ(billStatus, c.confirm ? u"Y"_s : u"N"_s);
        } else {
            EXPECT_FALSE(out.verdict);
            EXPECT_EQ(billStatus, status);
            // The message has to come first and end in a carriage return, so a case does not pass
            // on a longer message that begins the same way or on one that comes later.
            EXPECT_TRUE(out.errMsg.startsWith(c.message + u'\r')) << out.errMsg.toStdString();
        }
    }
}

// ===== lines

TEST_F(PayableBillPostingTest, APartlyPostedBillEndsRight)
{
    const QString e;
    rows(u"PURTH"_s, u"TH001,TH002,TH003,TH007,TH030,TH031,TH039,TH040,TH041,FLAG"_s,
        { { u"PR01"_s, u"R1"_s, u"0001"_s, 12.345, u"Y"_s, u"N"_s, e, e, e, 2 },
            { u"PR01"_s, u"R1"_s, u"0002"_s, 0.5, u"Y"_s, u"N"_s, e, e, e, 999 } });
    rows(u"PURTJ"_s, u"TJ001,TJ002,TJ003,TJ007,TJ020,TJ021,TJ025,TJ026,TJ027,FLAG"_s,
        { { u"PT01"_s, u"T1"_s, u"0001"_s, 1.25, u"Y"_s, u"N"_s, e, e, e, 4 } });
    rows(u"EPSTI"_s, u"TI001,TI002,TI003,TI014,TI013,TI010,TI011,TI012,FLAG"_s,
        { { u"EP01"_s, u"E1"_s, u"0001"_s, u"Y"_s, u"N"_s, e, e, e, 7 } });
    bill(u"7100"_s, u"P1"_s, u"N"_s);
    // Three source kinds put a line before the failing one and another after it. This first line
    // gives no source line number and so settles both receipt lines, including the one at FLAG
    // 999.
    line(u"7100"_s, u"P1"_s, u"0001"_s, u"1"_s, u"PR01"_s, u"R1"_s, e, 100.125, 5.005, u"N"_s);
    line(u"7100"_s, u"P1"_s, u"0002"_s, u"2"_s, u"PT01"_s, u"T1"_s, u"0001"_s, -10.5, -0.525, u"N"_s);
    line(u"7100"_s, u"P1"_s, u"0003"_s, u"6"_s, u"EP01"_s, u"E1"_s, e, 55.55, 2.778, u"N"_s);
    expectPartlyPostedEndsRight({ kPayable, { u"7100"_s, u"P1"_s },
        { u"ACPTA"_s, u"ACPTB"_s, u"PURTH"_s, u"PURTJ"_s, u"EPSTI"_s }, { u"ACPTA.TA035"_s },
        [this](bool) { failWrites(u"ACPTB"_s, u"UPDATE"_s, u"NEW.TB003='0002' AND NEW.TB012<>OLD.TB012"_s); },
        u"SELECT TA024 FROM ACPTA WHERE TA002='P1'"_s });
}

TEST_F(PayableBillPostingTest, EveryLineKindRoundTrip)
{
    // The bill links start empty, as the link updaters leave them.
    const QString e;
    // TH030 is the confirmed status, TH031 the billed mark, and TH039 to TH041 the type, number
    // and line of the bill. The two FLAG values show both steps of that counter: 2 becomes 3, and
    // 999 becomes 1.
    rows(u"PURTH"_s, u"TH001,TH002,TH003,TH007,TH030,TH031,TH039,TH040,TH041,FLAG"_s,
        { { u"PR01"_s, u"R1"_s, u"0001"_s, 12.345, u"Y"_s, u"N"_s, e, e, e, 2 },
            { u"PR01"_s, u"R1"_s, u"0002"_s, 0.5, u"Y"_s, u"N"_s, e, e, e, 999 } });
    rows(u"PURTJ"_s, u"TJ001,TJ002,TJ003,TJ007,TJ020,TJ021,TJ025,TJ026,TJ027,FLAG"_s,
        { { u"PT01"_s, u"T1"_s, u"0001"_s, 1.25, u"Y"_s, u"N"_s, e, e, e, 4 },
            { u"PT01"_s, u"T1"_s, u"0002"_s, 2.75, u"Y"_s, u"N"_s, e, e, e, 4 } });
    rows(u"MOCTI"_s, u"TI001,TI002,TI003,TI007,TI037,TI038,TI029,TI030,TI031,FLAG"_s,
        { { u"SR01"_s, u"S1"_s, u"0001"_s, 3.125, u"Y"_s, u"N"_s, e, e, e, 5 },
            { u"SR01"_s, u"S1"_s, u"0002"_s, 4.5, u"Y"_s, u"N"_s, e, e, e, 5 },
            { u"SR01"_s, u"S2"_s, u"0001"_s, 0.333, u"Y"_s, u"N"_s, e, e, e, 5 },
            { u"SR01"_s, u"S2"_s, u"0002"_s, 0.667, u"Y"_s, u"N"_s, e, e, e, 5 } });
    // A transfer slip of the receipt's key: the detail query joins it once.
    rows(u"SFCTB"_s, u"TB001,TB002"_s, { { u"SR01"_s, u"S1"_s } });
    rows(u"MOCTL"_s, u"TL001,TL002,TL003,TL007,TL024,TL025,TL019,TL020,TL021,FLAG"_s,
        { { u"SL01"_s, u"L1"_s, u"0001"_s, 2.25, u"Y"_s, u"N"_s, e, e, e, 6 } });
    // The columns stand the other way round here: TI014 is the confirmed status and TI013 the
    // billed mark.
    rows(u"EPSTI"_s, u"TI001,TI002,TI003,TI014,TI013,TI010,TI011,TI012,FLAG"_s,
        { { u"EP01"_s, u"E1"_s, u"0001"_s, u"Y"_s, u"N"_s, e, e, e, 7 },
            { u"EP01"_s, u"E1"_s, u"0002"_s, u"Y"_s, u"N"_s, e, e, e, 7 } });
    bill(u"7100"_s, u"P1"_s, u"N"_s);
    line(u"7100"_s, u"P1"_s, u"0001"_s, u"1"_s, u"PR01"_s, u"R1"_s, e, 100.125, 5.005, u"N"_s);
    line(u"7100"_s, u"P1"_s, u"0002"_s, u"2"_s, u"PT01"_s, u"T1"_s, u"0001"_s, -10.5, -0.525, u"N"_s);
    line(u"7100"_s, u"P1"_s, u"0003"_s, u"3"_s, u"SR01"_s, u"S1"_s, e, 20.333, 1.017, u"N"_s);
    line(u"7100"_s, u"P1"_s, u"0004"_s, u"3"_s, u"SR01"_s, u"S2"_s, u"0001"_s, 7.77, 0.389, u"N"_s);
    line(u"7100"_s, u"P1"_s, u"0005"_s, u"4"_s, u"SL01"_s, u"L1"_s, e, -3.3, -0.165, u"N"_s);
    line(u"7100"_s, u"P1"_s, u"0006"_s, u"6"_s, u"EP01"_s, u"E1"_s, e, 55.55, 2.778, u"N"_s);
    // Settles what the bill 7300-0100 has left.
    line(u"7100"_s, u"P1"_s, u"0007"_s, u"A"_s, u"7300"_s, u"0100"_s, e, -300.5, -15.025, u"N"_s);
    // The 7400 documents named from here on are in no table. The follow-up bill just carries their
    // type and number in TA022 and TA023.
    line(u"7100"_s, u"P1"_s, u"0008"_s, u"B"_s, u"7400"_s, u"X1"_s, e, 11.11, 0.556, u"N"_s);
    line(u"7100"_s, u"P1"_s, u"0009"_s, u"D"_s, u"7400"_s, u"X2"_s, e, 22.22, 1.111, u"N"_s);
    line(u"7100"_s, u"P1"_s, u"0010"_s, u"F"_s, u"7400"_s, u"X3"_s, u"0002"_s, 33.33, 1.667, u"N"_s);
    line(u"7100"_s, u"P1"_s, u"0011"_s, u"F"_s, u"7400"_s, u"X4"_s, e, 4.4, 0.22, u"N"_s);
    line(u"7100"_s, u"P1"_s, u"0012"_s, u"9"_s, e, e, e, 70.07, 3.5035, u"N"_s);
    line(u"7100"_s, u"P1"_s, u"0013"_s, u"C"_s, u"7400"_s, u"X5"_s, e, 1.1, 0, u"N"_s);
    line(u"7100"_s, u"P1"_s, u"0014"_s, u"E"_s, e, e, e, 2.2, 0, u"N"_s);
    line(u"7100"_s, u"P1"_s, u"0015"_s, u"I"_s, e, e, e, 3.3, 0, u"N"_s);
    const QStringList tables { u"ACPTA"_s, u"ACPTB"_s, u"PURTH"_s, u"PURTJ"_s, u"MOCTI"_s, u"MOCTL"_s,
        u"EPSTI"_s, u"SFCTB"_s };
    const QStringList left = roundTrip(kPayable, { u"7100"_s, u"P1"_s }, tables, { u"ACPTA.TA035"_s }, [&] {
        // Confirming writes the posting date 20240305 over the bill's 20240301. TA003 is not among
        // the differences left at the end, so the un-confirm puts the old date back.
        EXPECT_EQ(row(u"SELECT TA003,TA024,TA035 FROM ACPTA WHERE TA002='P1'"_s), u"20240305|Y|U1"_s);
        EXPECT_EQ(value(u"SELECT COUNT(*) FROM ACPTB WHERE TB002='P1' AND TB012='Y'"_s), u"15"_s);
        EXPECT_EQ(rowList(u"SELECT TH003,TH031,TH039,TH040,TH041,FLAG FROM PURTH ORDER BY TH003"_s),
            (QStringList { u"0001|Y|7100|P1|0001|3"_s, u"0002|Y|7100|P1|0001|1"_s }));
        EXPECT_EQ(rowList(u"SELECT TJ003,TJ021,TJ025,TJ026,TJ027,FLAG FROM PURTJ ORDER BY TJ003"_s),
            (QStringList { u"0001|Y|7100|P1|0002|5"_s, u"0002|N||||4"_s }));
        EXPECT_EQ(
            rowList(u"SELECT TI002,TI003,TI038,TI029,TI030,TI031,FLAG FROM MOCTI ORDER BY TI002,TI003"_s),
            (QStringList { u"S1|0001|Y|7100|P1|0003|6"_s, u"S1|0002|Y|7100|P1|0003|6"_s,
                u"S2|0001|Y|7100|P1|0004|6"_s, u"S2|0002|N||||5"_s }));
        EXPECT_EQ(row(u"SELECT TL025,TL019,TL020,TL021,FLAG FROM MOCTL"_s), u"Y|7100|P1|0005|7"_s);
        EXPECT_EQ(rowList(u"SELECT TI003,TI013,TI010,TI011,TI012,FLAG FROM EPSTI ORDER BY TI003"_s),
            (QStringList { u"0001|Y|7100|P1|0006|8"_s, u"0002|Y|7100|P1|0006|8"_s }));
        // The offset settles the bill drawn on.
        EXPECT_EQ(row(u"SELECT TA026,TA030,TA043,TA048,FLAG FROM ACPTA WHERE TA002='0100'"_s),
            u"Y|300.5|15.025|315.525|4"_s);
        // The follow-up bills of the lines "B", "D", "F" naming a line and "9", confirmed.
        EXPECT_EQ(rowList(u"SELECT TA002,TA003,TA004,TA005,TA006,TA008,TA009,TA010,TA011,TA012,TA013,TA019,"
                          "TA021,TA022,TA023,TA024,TA025,TA026,TA028,TA029,TA030,TA031,TA032,TA034,TA035,"
                          "TA036,TA037,TA038,TA043,FLAG FROM ACPTA WHERE TA001='7300' AND TA002<>'0100' "
                          "ORDER BY TA002"_s),
            (QStringList {
                u"0101|20240305|V001|P01|87654321|NTD|1|2|1|1|N|20240305|7100-P1|7400|X1|Y|N|N|11.11|0.556|0|"
                u"N|202403|20240305|U1|0.05|11.11|0.556|0|1"_s,
                u"0102|20240305|V001|P01|87654321|NTD|1|2|1|1|N|20240305|7100-P1|7400|X2|Y|N|N|22.22|1.111|0|"
                u"N|202403|20240305|U1|0.05|22.22|1.111|0|1"_s,
                u"0103|20240305|V001|P01|87654321|NTD|1|2|1|1|N|20240305|7100-P1|7400|X3|Y|N|N|33.33|1.667|0|"
                u"N|202403|20240305|U1|0.05|33.33|1.667|0|1"_s,
                u"0104|20240305|V001|P01|87654321|NTD|1|2|1|1|N|20240305|7100-P1|||Y|N|N|70.07|3.5035|0|"
                u"N|202403|20240305|U1|0.05|70.07|3.5035|0|1"_s }));
        // Each follow-up bill has one line of kind 9 that points back through TB005, TB006 and
        // TB007 to the bill line it came from. Its remark is the one that line had before the new
        // number was added. TB009 is again amount plus tax, as in 70.07 + 3.5035 = 73.5735.
        EXPECT_EQ(rowList(u"SELECT TB002,TB003,TB004,TB005,TB006,TB007,TB008,TB009,TB010,TB011,TB012,TB013,"
                          "TB014,TB015,TB016,TB017,TB018 FROM ACPTB WHERE TB001='7300' ORDER BY TB002"_s),
            (QStringList {
                u"0101|0001|9|7100|P1|0008|20240305|11.666|0|r0008|Y|2141|D1|11.11|0.556|11.11|0.556"_s,
                u"0102|0001|9|7100|P1|0009|20240305|23.331|0|r0009|Y|2141|D1|22.22|1.111|22.22|1.111"_s,
                u"0103|0001|9|7100|P1|0010|20240305|34.997|0|r0010|Y|2141|D1|33.33|1.667|33.33|1.667"_s,
                u"0104|0001|9|7100|P1|0012|20240305|73.5735|0|r0012|Y|2141|D1|70.07|3.5035|70.07|3.5035"_s }));
    });
    // Only the follow-up bills stay, void, and the remarks that name them.
    EXPECT_EQ(left,
        (QStringList { u"ACPTA[7300|0101]: added"_s, u"ACPTA[7300|0102]: added"_s,
            u"ACPTA[7300|0103]: added"_s, u"ACPTA[7300|0104]: added"_s,
            u"ACPTB[7100|P1|0008].TB011: r0008 -> r0008 7300-0101"_s,
            u"ACPTB[7100|P1|0009].TB011: r0009 -> r0009 7300-0102"_s,
            u"ACPTB[7100|P1|0010].TB011: r0010 -> r0010 7300-0103"_s,
            u"ACPTB[7100|P1|0012].TB011: r0012 -> r0012 7300-0104"_s, u"ACPTB[7300|0101|0001]: added"_s,
            u"ACPTB[7300|0102|0001]: added"_s, u"ACPTB[7300|0103|0001]: added"_s,
            u"ACPTB[7300|0104|0001]: added"_s }));
    // Un-confirming sets the follow-up bills to V and does not delete them, so their numbers stay
    // taken. 7300-0100 keeps its Y, because the offset changed its amounts and not its status.
    EXPECT_EQ(rowList(u"SELECT TA002,TA024,TA035 FROM ACPTA WHERE TA001='7300' ORDER BY TA002"_s),
        (QStringList { u"0100|Y|~"_s, u"0101|V|U1"_s, u"0102|V|U1"_s, u"0103|V|U1"_s, u"0104|V|U1"_s }));
    EXPECT_EQ(rowList(u"SELECT DISTINCT TB012 FROM ACPTB WHERE TB001='7300'"_s), QStringList { u"V"_s });
}

TEST_F(PayableBillPostingTest, ALineNineOfAnotherNatureWritesNoBill)
{
    bill(u"7200"_s, u"P2"_s, u"N"_s);
    line(u"7200"_s, u"P2"_s, u"0001"_s, u"9"_s, QString(), QString(), QString(), 70.07, 3.5035, u"N"_s);
    // K has no action of its own: the line is marked as confirmed and its remark stays as it was.
    line(u"7200"_s, u"P2"_s, u"0002"_s, u"K"_s, QString(), QString(), QString(), 1, 0, u"N"_s);
    const QStringList left
        = roundTrip(kPayable, { u"7200"_s, u"P2"_s }, { u"ACPTA"_s, u"ACPTB"_s }, { u"ACPTA.TA035"_s }, [&] {
              EXPECT_EQ(rowList(u"SELECT TB012,TB011 FROM ACPTB WHERE TB002='P2' ORDER BY TB003"_s),
                  (QStringList { u"Y|r0001"_s, u"Y|r0002"_s }));
              // The one bill counted is 7300-0100 from SetUp().
              EXPECT_EQ(value(u"SELECT COUNT(*) FROM ACPTA WHERE TA001='7300'"_s), u"1"_s);
          });
    EXPECT_EQ(left, QStringList {});
}

// ===== failures

TEST_F(PayableBillPostingTest, AFailingLineTakesItsFollowUpBillBack)
{
    rows(u"EPSTI"_s, u"TI001,TI002,TI003,TI014,TI013,FLAG"_s,
        { { u"EP01"_s, u"E1"_s, u"0001"_s, u"Y"_s, u"N"_s, 7 } });
    bill(u"7100"_s, u"P1"_s, u"N"_s);
    // One line writes a follow-up bill, one links a slip and one does neither. When the first or
    // the second fails, the remaining lines still have to be posted.
    line(u"7100"_s, u"P1"_s, u"0001"_s, u"B"_s, u"7400"_s, u"X1"_s, QString(), 11.11, 0.556, u"N"_s);
    line(u"7100"_s, u"P1"_s, u"0002"_s, u"6"_s, u"EP01"_s, u"E1"_s, QString(), 5.5, 0.275, u"N"_s);
    line(u"7100"_s, u"P1"_s, u"0003"_s, u"I"_s, QString(), QString(), QString(), 1, 0, u"N"_s);
    const struct Case {
        const char *name;
        std::function<void()> arrange;
        QString alert; // the updater's alert on Glb.ErrMsg
        QStringList lines; // the bill's line statuses after
    } cases[] = {
        { "the remark cannot be written",
            [&] { failWrites(u"ACPTB"_s, u"UPDATE"_s, u"NEW.TB011 LIKE '%7300-%'"_s, u"remark locked"_s); },
            u"TRANSMANAGERS-TXNACPI02:ACPTA LINE[2322] remark locked"_s,
            { u"0001|N"_s, u"0002|Y"_s, u"0003|Y"_s } },
        { "99 numbers taken",
            [&] {
                // Each number tried for a 7300 bill is answered as taken. The updater goes on to
                // the next number after such an answer, until it gives up and reports the failure.
                failWrites(u"ACPTA"_s, u"INSERT"_s, u"NEW.TA001='7300'"_s, u"Cannot insert duplicate key"_s);
            },
            u"TRANSMANAGERS-TXNACPI02:ACPTA LINE[2322] "_s, { u"0001|N"_s, u"0002|Y"_s, u"0003|Y"_s } },
        { "a type without a numbering rule", [&] { numberingAnswersEmpty(u"7300"_s); },
            u"TRANSMANAGERS-TXNACPI02:ACPTA LINE[2081] ACPTA 7300: no document number"_s,
            { u"0001|N"_s, u"0002|Y"_s, u"0003|Y"_s } },
        { "numbering that fails",
            [&] { numberingAnswersError(u"7300"_s, u"ACPTA"_s, u"TA001"_s, u"TA002"_s); },
            u"TRANSMANAGERS-TXNACPI02:ACPTA LINE[2081] "_s, { u"0001|N"_s, u"0002|Y"_s, u"0003|Y"_s } },
        { "a slip line that cannot be linked",
            [&] { failWrites(u"EPSTI"_s, u"UPDATE"_s, u"1"_s, u"slip locked"_s); },
            u"TRANSMANAGERS-TXNACPI02:EPSTI LINE[197] slip locked"_s,
            { u"0001|Y"_s, u"0002|N"_s, u"0003|Y"_s } },
    };
    const QStringList tables { u"ACPTA"_s, u"ACPTB"_s, u"CMSMQ"_s, u"EPSTI"_s };
    const Snapshot fixture = snapshot(tables);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The last case expects a follow-up bill to be written, which the insert fault of the
        // second case would prevent. A fault must therefore not outlast its own case.
        c.arrange();
        const QString followUps = u"SELECT COUNT(*) FROM ACPTA WHERE TA001='7300'"_s;
        const int before = value(followUps).toInt();
        const ConfirmOutcome out = confirm(kPayable, { u"7100"_s, u"P1"_s }, true, 0);
        EXPECT_FALSE(out.verdict);
        EXPECT_TRUE(out.errLines.contains(c.alert)) << out.errLines.toStdString();
        // The failed line wrote nothing that stays; the bill stays "U".
        EXPECT_EQ(rowList(u"SELECT TB003,TB012 FROM ACPTB WHERE TB002='P1' ORDER BY TB003"_s), c.lines);
        EXPECT_EQ(value(u"SELECT TA024 FROM ACPTA WHERE TA002='P1'"_s), u"U"_s);
        const bool followUp = c.lines.first() == u"0001|Y"_s;
        EXPECT_EQ(value(followUps).toInt(), before + (followUp ? 1 : 0));
        EXPECT_EQ(value(u"SELECT COUNT(*) FROM ACPTB WHERE TB001='7300'"_s), followUp ? u"1"_s : u"0"_s);
        EXPECT_EQ(row(u"SELECT TI013,FLAG FROM EPSTI"_s), c.lines.at(1) == u"0002|Y"_s ? u"Y|8"_s : u"N|7"_s);
        restore(tables, fixture);
    }
}

TEST_F(PayableBillPostingTest, FollowUpBillNumbersAndCodes)
{
    bill(u"7100"_s, u"P1"_s, u"N"_s);
    line(u"7100"_s, u"P1"_s, u"0001"_s, u"D"_s, u"7400"_s, u"X1"_s, QString(), 22.22, 1.111, u"N"_s);
    // Gives the updater one row with the bill line, its header and the type's MQ021 and MQ003,
    // since the follow-up bill takes its amounts from the line and its other fields from the
    // header.
    const QString sql = u"SELECT ACPTB.*,ACPTA.*,MQ021,MQ003 FROM ACPTB "
                        "LEFT JOIN ACPTA ON TA001=TB001 AND TA002=TB002 "
                        "LEFT JOIN CMSMQ ON CMSMQ.MQ001=ACPTB.TB001 WHERE TB002='P1'"_s;
    const QVariantList other { kToday, u"DEMO"_s, kToday };
    // A number taken meanwhile: the next one is written, and reported.
    failWrites(u"ACPTA"_s, u"INSERT"_s, u"NEW.TA002 IN ('0101','0102')"_s, u"Cannot insert duplicate key"_s);
    rolledBack({ u"ACPTA"_s, u"ACPTB"_s }, [&] {
        TUpdateACPTA updater(kPayable, dm->ADOConnection1, dm.get());
        QVariant msg;
        EXPECT_TRUE(updater.update(*source(sql), u"A"_s, msg, other, userData()));
        // 0101 and 0102 are answered as duplicates, so 0103 is the third try and the one written.
        EXPECT_EQ(updater.WrittenBillNo(), u"0103"_s);
        // The first entry is the error text, empty in spite of the two refused inserts. The table
        // and the key of the bill line follow.
        EXPECT_EQ(msg.toStringList(), (QStringList { QString(), u"ACPTA"_s, u"7100 P1 0001"_s }));
        EXPECT_EQ(value(u"SELECT TB011 FROM ACPTB WHERE TB002='P1'"_s), u"r0001 7300-0103"_s);
        // Un-confirming voids it; once void, a second un-confirm finds nothing.
        for (int i = 0; i < 2; ++i) {
            // The query runs again on each pass, so the updater reads the line as it now stands,
            // with the number in its remark. FLAG goes from 1 to 2 on the first pass and stays at
            // 2 on the second, where no open bill is left to void.
            EXPECT_TRUE(updater.update(*source(sql), u"B"_s, msg, other, userData()));
            EXPECT_EQ(updater.WrittenBillNo(), QString());
            EXPECT_EQ(row(u"SELECT TA024,FLAG FROM ACPTA WHERE TA002='0103'"_s), u"V|2"_s);
            EXPECT_EQ(row(u"SELECT TB012,FLAG FROM ACPTB WHERE TB002='0103'"_s), u"V|2"_s);
        }
    });
    // An unknown code writes nothing.
    QVariant msg;
    auto empty = source(u"SELECT 1 AS X"_s);
    TUpdateACPTA other_(u"TXNOTHER"_s, dm->ADOConnection1, dm.get());
    msg = QStringList { u"kept"_s };
    EXPECT_TRUE(other_.update(*empty, u"A"_s, msg, QVariantList { kToday }, userData()));
}

// ===== export payable slips

// An export payable slip failing at a middle line ends as a clean run.
TEST_F(PayableBillPostingTest, APartlyPostedExportPayableSlipEndsRight)
{
    // Replaces the payable periods from SetUp() with the two stock parameters, because the slip's
    // date is checked against MA011 and MA013.
    setCMSMA({ { u"MA011"_s, u"202403"_s }, { u"MA013"_s, u"20240229"_s } });
    rows(u"EPSTH"_s, u"TH001,TH002,TH003,TH014,TH017,FLAG"_s,
        { { u"EP01"_s, u"E1"_s, u"20240301"_s, u"N"_s, u"20240301"_s, 1 } });
    rows(u"EPSTI"_s, u"TI001,TI002,TI003,TI013,TI014,FLAG"_s,
        { { u"EP01"_s, u"E1"_s, u"0001"_s, u"N"_s, u"N"_s, 1 },
            { u"EP01"_s, u"E1"_s, u"0002"_s, u"N"_s, u"N"_s, 1 },
            { u"EP01"_s, u"E1"_s, u"0003"_s, u"N"_s, u"N"_s, 1 } });
    // TI014 is the status of a slip line. The fault hits the middle one of three, so there is a
    // line on either side of it.
    expectPartlyPostedEndsRight({ u"TXNEPSI10"_s, { u"EP01"_s, u"E1"_s }, { u"EPSTH"_s, u"EPSTI"_s }, {},
        [this](bool) { failWrites(u"EPSTI"_s, u"UPDATE"_s, u"NEW.TI003='0002' AND NEW.TI014<>OLD.TI014"_s); },
        u"SELECT TH014 FROM EPSTH"_s });
}

TEST_F(PayableBillPostingTest, ExportPayableSlipChecks)
{
    const QString code = u"TXNEPSI10"_s;
    const struct Case {
        const char *name;
        bool confirm;
        QString date;
        QString billLine; // status of the bill line that names the slip; empty: none
        QString message; // empty: passes
        // Stands last and has a default, so the one case that needs another freeze date can give
        // it. There 20240305 against 20240305 is refused, because the date has to be later than
        // the freeze.
        QString freeze = u"20240229"_s; // Sys013
    } cases[] = {
        { "at Sys011 + 01", true, u"20240301"_s, QString(), QString() },
        { "before Sys011 + 01", true, u"20240229"_s, QString(),
            u"異動日期需大於等於庫存現行年月及大於帳務凍結日期!"_s },
        { "on the freeze date", true, u"20240305"_s, QString(),
            u"異動日期需大於等於庫存現行年月及大於帳務凍結日期!"_s, u"20240305"_s },
        { "a bill line names the slip", false, u"20240305"_s, u"N"_s,
            u"此來源單據已在結帳單 AP01-B1-0003 中結帳!"_s },
        { "only a void bill line names it", false, u"20240305"_s, u"V"_s, QString() },
        { "no bill line names it", false, u"20240305"_s, QString(), QString() },
    };
    const QStringList tables { u"EPSTH"_s, u"EPSTI"_s, u"ACPTB"_s };
    const Snapshot fixture = snapshot(tables);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        restore(tables, fixture);
        setCMSMA({ { u"MA011"_s, u"202403"_s }, { u"MA013"_s, c.freeze } });
        const QString status = c.confirm ? u"N"_s : u"Y"_s;
        rows(u"EPSTH"_s, u"TH001,TH002,TH003,TH014,TH017,FLAG"_s,
            { { u"EP01"_s, u"E1"_s, u"20240301"_s, status, u"20240301"_s, 1 } });
        rows(u"EPSTI"_s, u"TI001,TI002,TI003,TI013,TI014,FLAG"_s,
            { { u"EP01"_s, u"E1"_s, u"0001"_s, u"N"_s, status, 1 },
                { u"EP01"_s, u"E1"_s, u"0002"_s, u"N"_s, status, 1 } });
        // The bill line gives no source line number and so names the whole slip. No ACPTA header
        // is written for it: the message takes AP01-B1-0003 from the line, and a line in status V
        // does not hold the slip.
        if (!c.billLine.isEmpty())
            rows(u"ACPTB"_s, u"TB001,TB002,TB003,TB004,TB005,TB006,TB007,TB012"_s,
                { { u"AP01"_s, u"B1"_s, u"0003"_s, u"6"_s, u"EP01"_s, u"E1"_s, QString(), c.billLine } });
        const ConfirmOutcome out = call(option(code, { u"EP01"_s, u"E1"_s }, c.confirm, 0, c.date));
        const QString after = c.message.isEmpty() ? (c.confirm ? u"Y"_s : u"N"_s) : status;
        EXPECT_EQ(out.verdict, c.message.isEmpty()) << out.errMsg.toStdString();
        if (!c.message.isEmpty()) {
            EXPECT_TRUE(out.errMsg.startsWith(c.message + u'\r')) << out.errMsg.toStdString();
        }
        EXPECT_EQ(row(u"SELECT TH014 FROM EPSTH"_s), after);
        // TI014 follows the header on both lines. TI013, the billed mark, is not touched by
        // confirming or un-confirming the slip itself.
        EXPECT_EQ(rowList(u"SELECT TI014,TI013 FROM EPSTI ORDER BY TI003"_s),
            (QStringList { after + u"|N"_s, after + u"|N"_s }));
    }
}

// A bill line's case: the named slip and line, the action, the note on the
// bill line and the slip lines' mark, links and FLAG after.
TEST_F(PayableBillPostingTest, SlipLinesSettledByABillLine)
{
    // The bill line that receives the updater's note. Its remark starts empty, so each expected
    // note is the whole text of TB011.
    rows(u"ACPTB"_s, u"TB001,TB002,TB003,TB011"_s, { { u"AP01"_s, u"B1"_s, u"0001"_s, QString() } });
    // E1 two confirmed lines; E2 a line billed by another bill that is also
    // unconfirmed, and a free one; E3 an unconfirmed line; E4 at FLAG 999.
    const QString e;
    rows(u"EPSTI"_s, u"TI001,TI002,TI003,TI014,TI013,TI010,TI011,TI012,FLAG"_s,
        { { u"EP01"_s, u"E1"_s, u"0001"_s, u"Y"_s, u"N"_s, e, e, e, 5 },
            { u"EP01"_s, u"E1"_s, u"0002"_s, u"Y"_s, u"N"_s, e, e, e, 5 },
            { u"EP01"_s, u"E2"_s, u"0001"_s, u"N"_s, u"Y"_s, u"AP09"_s, u"B9"_s, u"0009"_s, 5 },
            { u"EP01"_s, u"E2"_s, u"0002"_s, u"Y"_s, u"N"_s, e, e, e, 5 },
            { u"EP01"_s, u"E3"_s, u"0001"_s, u"N"_s, u"N"_s, e, e, e, 5 },
            { u"EP01"_s, u"E4"_s, u"0001"_s, u"Y"_s, u"N"_s, e, e, e, 999 } });
    const struct Case {
        const char *name;
        // An empty line stands for the whole slip, and note is what TB011 must hold afterwards. A
        // refused link is not an error: update() still returns true with an empty error text, and
        // the note says why nothing was linked.
        QString slip, line, action, note;
        // One entry per slip line in TI003 order: TI013, the three links and FLAG. Wherever a note
        // is written the FLAGs stay at 5, so a refused slip is left alone as a whole.
        QStringList lines;
    } cases[] = {
        { "a blank line marks the whole slip", u"E1"_s, e, u"A"_s, e,
            { u"Y|AP01|B1|0001|6"_s, u"Y|AP01|B1|0001|6"_s } },
        { "a line number marks that line", u"E1"_s, u"0002"_s, u"A"_s, e,
            { u"N||||5"_s, u"Y|AP01|B1|0001|6"_s } },
        { "a missing slip", u"E9"_s, e, u"A"_s, u"無此憑證"_s, {} },
        { "a missing line, also on un-confirm", u"E1"_s, u"0009"_s, u"B"_s, u"無此憑證"_s,
            { u"N||||5"_s, u"N||||5"_s } },
        { "billed wins over unconfirmed", u"E2"_s, u"0001"_s, u"A"_s, u"重覆結帳"_s,
            { u"Y|AP09|B9|0009|5"_s, u"N||||5"_s } },
        { "one billed line blocks the slip", u"E2"_s, e, u"A"_s, u"重覆結帳"_s,
            { u"Y|AP09|B9|0009|5"_s, u"N||||5"_s } },
        { "unconfirmed", u"E3"_s, e, u"A"_s, u"憑證未確認"_s, { u"N||||5"_s } },
        { "un-confirm clears the links another bill set", u"E2"_s, e, u"B"_s, e,
            { u"N||||6"_s, u"N||||6"_s } },
        { "FLAG 999 is followed by 1", u"E4"_s, u"0001"_s, u"A"_s, e, { u"Y|AP01|B1|0001|1"_s } },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        rolledBack({ u"EPSTI"_s, u"ACPTB"_s }, [&] {
            TUpdateEPSTI updater(kPayable, dm->ADOConnection1, dm.get());
            // Builds the bill line from constants, so slip and line number vary by case while
            // ACPTB keeps the single row whose TB011 is read. An empty c.line becomes '', a blank
            // line number.
            auto billLine = source(
                u"SELECT 'AP01' AS TB001,'B1' AS TB002,'0001' AS TB003,'EP01' AS TB005,'%1' AS TB006,'%2' AS TB007"_s
                    .arg(c.slip, c.line));
            QVariant msg;
            EXPECT_TRUE(updater.update(*billLine, c.action, msg, QVariantList { kToday }, userData()));
            EXPECT_EQ(msg.toStringList(), (QStringList { QString(), u"EPSTI"_s, u"AP01 B1 0001"_s }));
            EXPECT_EQ(value(u"SELECT TB011 FROM ACPTB"_s), c.note);
            EXPECT_EQ(rowList(u"SELECT TI013,TI010,TI011,TI012,FLAG FROM EPSTI WHERE TI002='"_s + c.slip
                          + u"' ORDER BY TI003"_s),
                c.lines);
        });
    }
    // Another code writes nothing.
    TUpdateEPSTI other(u"TXNOTHER"_s, dm->ADOConnection1, dm.get());
    QVariant msg;
    // For a code the updater does not handle, update() returns true even on a row that has just
    // the column X.
    EXPECT_TRUE(other.update(*source(u"SELECT 1 AS X"_s), u"A"_s, msg, QVariantList { kToday }, userData()));
}

} // namespace
} // namespace qntest
