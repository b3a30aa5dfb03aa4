// Inspections of purchase receipt lines ("TXNQMSI07"), subcontract receipt
// lines ("TXNQMSI08") and process-transfer lines ("TXNQMSI10") confirmed and
// un-confirmed through the factory: the result on the inspected line, the
// receipt's totals and the supplier's inspection history, the checks, the
// receipt posted at once by its type ("TXNPURI13", "TXNMOCI11") or its tax
// rounding re-balanced over its lines.
#include "PurchaseReceiptKit.h"
#include "SubcontractReceiptKit.h"

using namespace Qt::StringLiterals;

namespace qntest {
namespace {

// The code handed to the confirm decides which inspection row a run works on: QMSTA for the
// purchase inspection here, QMSTD for the subcontract one and QMSTJ for the process one. The
// status is read back from TA014, TD014 and TJ014 respectively.
const QString kPurchaseInspection = u"TXNQMSI07"_s;
const QString kSubInspection = u"TXNQMSI08"_s;
const QString kProcessInspection = u"TXNQMSI10"_s;

// The inspection history kept per supplier and item.
const QString kHistorySql = u"SELECT MD001,MD002,MD006,MD003,MD004 FROM PURMD ORDER BY MD006"_s;

// The switching of inspection levels on: the history is kept.
const QString kQMSMA
    = u"INSERT INTO QMSMA (MA001,MA002,MA003,MA004,MA005,MA006,MA007,MA008,MA009,MA010,MA011) "
      "VALUES (5,1,3,2,5,2,4,1,3,2,'Y')"_s;

// What a run writes on the inspection beside its status.
const QStringList kRunColumns { u"FLAG"_s, u"COMPANY"_s, u"MODIFIER"_s, u"MODI_DATE"_s, u"QMSTJ.TJ004"_s,
    u"QMSTJ.TJ020"_s };

// ===== purchase receipts

// The receipt PR01-0002: its line 0001 (1.5 boxes of A) waits for
// inspection, its line 0002 is accepted; the inspection rejects a quarter box
// and takes 0.75 off.
class PurchaseInspectionTest : public PurchaseReceiptKit {
protected:
    // Extends the kit's list rather than replacing it, since the receipt tables are still needed
    // beside the inspection, level-switching and history tables that SetUp fills.
    QStringList erpTables() const override
    {
        return PurchaseReceiptKit::erpTables()
            + QStringList { u"QMSTA"_s, u"QMSTB"_s, u"QMSMA"_s, u"PURMD"_s };
    }

    void SetUp() override
    {
        PurchaseReceiptKit::SetUp();
        sql(kQMSMA);
        // The supplier already has the history "11" for item A, so a confirm with judgement 2 must
        // append to it and give "112", and the un-confirm must bring it back to "11".
        rows(u"PURMD"_s, u"MD001,MD002,MD006,MD003,MD004,MD007,FLAG"_s,
            { { u"V001"_s, u"A"_s, u"****"_s, u"1"_s, u"11"_s, u"1"_s, 1 } });
        inspectedReceipt(u"N"_s);
        sql(u"UPDATE PURTH SET TH007=TH015"_s);
        sql(u"UPDATE PURTH SET TH014='',TH015=0,TH016=0,TH019=0,TH028='1',TH045=0,TH046=0,TH047=0,TH048=0,"
            "TH050=0,TH051=0 WHERE TH003='0001'"_s);
        // The accepted line's tax one cent above its share.
        sql(u"UPDATE PURTH SET TH046=1.14,TH048=1.14 WHERE TH003='0002'"_s);
        sql(u"UPDATE PURTG SET TG017=22.5,TG019=1.14,TG026=3,TG028=22.5,TG031=22.5,TG032=1.14"_s);
        // TA008 is the quarter box rejected, TA009 the 0.75 taken off, TA011 the judgement. TA014
        // 'N' leaves the inspection open, and its keys are those of the receipt line it belongs
        // to.
        rows(u"QMSTA"_s, u"TA001,TA002,TA003,TA008,TA009,TA010,TA011,TA012,TA014,TA019,FLAG"_s,
            { { u"PR01"_s, u"0002"_s, u"0001"_s, 0.25, 0.75, u"Y"_s, u"2"_s, u"1"_s, u"N"_s, u"20240301"_s,
                1 } });
    }

    // The default day 20240305 lies after the freeze date and after the receipt's date, so a test
    // that isn't about dates passes the date checks. The same day ends up in TH014 as the
    // acceptance date.
    ConfirmOutcome inspect(bool xDo, const QString &xDate = u"20240305"_s)
    {
        return confirm(kPurchaseInspection, { u"PR01"_s, u"0002"_s, u"0001"_s }, xDo, 0, xDate);
    }

    QString lineResult()
    {
        return row(u"SELECT TH014,TH015,TH016,TH017,TH019,TH020,TH025,TH028,TH045,TH046,TH047,TH048,TH030 "
                   "FROM PURTH WHERE TH003='0001'"_s);
    }

    // The scope of snapshot, restore and comparison. A table outside this list is neither put back
    // between cases nor seen as changed, so a test that alters one has to set it again itself.
    const QStringList kInspected = kTables + QStringList { u"QMSTA"_s, u"PURMD"_s };
};

TEST_F(PurchaseInspectionTest, TheResultOnTheLineAndTheHistoryRoundTrip)
{
    // The lambda runs between the confirm and the un-confirm, and what the un-confirm fails to put
    // back is returned as a list of differences. TA004 and TA020 are written by the run itself and
    // are left out of that comparison.
    const QStringList left = roundTrip(kPurchaseInspection, { u"PR01"_s, u"0002"_s, u"0001"_s }, kInspected,
        { u"QMSTA.TA004"_s, u"QMSTA.TA020"_s }, [&] {
            EXPECT_EQ(value(u"SELECT TA014 FROM QMSTA"_s), u"Y"_s);
            // 1.25 boxes at 100.5, less 0.75: 124.88 and 5 % tax.
            EXPECT_EQ(lineResult(), u"20240305|1.25|1.25|0.25|125.63|0.75|Y|2|124.88|6.24|124.88|6.24|N"_s);
            EXPECT_EQ(row(u"SELECT TG017,TG018,TG026,TG028,TG019,TG031,TG032,TG013 FROM PURTG"_s),
                u"148.13|0.75|4.25|147.38|7.38|147.38|7.38|N"_s);
            EXPECT_EQ(rowList(kHistorySql), QStringList { u"V001|A|****|1|112"_s });
        });
    // The deduction and its flag stay on the line.
    EXPECT_EQ(left,
        (QStringList { u"PURTG[PR01|0002].TG018: 0 -> 0.75"_s, u"PURTH[PR01|0002|0001].TH020: 0 -> 0.75"_s,
            u"PURTH[PR01|0002|0001].TH025: <null> -> Y"_s }));
}

// An inspection posts in one step: a run failing at the receipt's header
// leaves the line, the history and the inspection as they were.
TEST_F(PurchaseInspectionTest, AFailedInspectionEndsRight)
{
    // The condition "1" holds for whatever row is written, so the first update of the header
    // fails. With oneStep the expectation is that nothing of the run remains, in contrast to a
    // posting that goes line by line and may keep the lines already done.
    expectPartlyPostedEndsRight({ .code = kPurchaseInspection,
        .keys = { u"PR01"_s, u"0002"_s, u"0001"_s },
        .tables = kInspected,
        .failMiddleLine = [this](bool) { failWrites(u"PURTG"_s, u"UPDATE"_s, u"1"_s); },
        .statusSql = u"SELECT TA014 FROM QMSTA"_s,
        .oneStep = true });
}

// Two settings act after the result is on the line. MQ015 'Y' posts the line; MA053 '1', or sys006
// '1' when MA053 is empty, re-balances the tax. A supplier's own '2' wins over sys006 '1', as the
// first case shows, and judgement 3 switches both off even with MQ015 'Y' and MA053 '1'.
TEST_F(PurchaseInspectionTest, TheReceiptIsConfirmedOrReBalancedButForJudgement3)
{
    const struct Case {
        const char *name;
        QString judgement, confirms, supplier, sys006; // TA011, PR01's MQ015, MA053, sys006
        QString line; // TH045-TH048, TH030 of the line after
        QString header; // TG019, TG032 after
        QString currency = u"NTD"_s; // TG007
    } cases[] = {
        { "neither posted nor re-balanced", u"2"_s, u"N"_s, u"2"_s, u"1"_s, u"124.88|6.24|124.88|6.24|N"_s,
            u"7.38|7.38"_s },
        { "the cent over comes off the largest tax", u"2"_s, u"N"_s, u"1"_s, QString(),
            u"124.88|6.23|124.88|6.23|N"_s, u"7.37|7.37"_s },
        { "sys006 for a supplier without a setting", u"2"_s, u"N"_s, QString(), u"1"_s,
            u"124.88|6.23|124.88|6.23|N"_s, u"7.37|7.37"_s },
        { "the type confirms the line", u"2"_s, u"Y"_s, u"2"_s, u"1"_s, u"124.88|6.24|124.88|6.24|Y"_s,
            u"7.38|7.38"_s },
        { "a currency without decimals: its tax in whole units", u"2"_s, u"N"_s, u"1"_s, QString(),
            u"124.88|5.86|124.88|6.23|N"_s, u"7|7.37"_s, u"JPY"_s },
        { "judgement 3 does neither", u"3"_s, u"Y"_s, u"1"_s, QString(), u"124.88|6.24|124.88|6.24|N"_s,
            u"7.38|7.38"_s },
    };
    const Snapshot fixture = snapshot(kInspected);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        restore(kInspected, fixture);
        // The parameter, judgement, type, supplier and currency are rewritten for each case, also
        // where the value equals the fixture's, so no case depends on what the one before it left
        // in a table outside kInspected.
        setCMSMA(parameters({ { u"MA006"_s, c.sys006 } }));
        sql(u"UPDATE QMSTA SET TA011='"_s + c.judgement + u'\'');
        sql(u"UPDATE CMSMQ SET MQ015='"_s + c.confirms + u"' WHERE MQ001='PR01'"_s);
        sql(u"UPDATE PURMA SET MA053='"_s + c.supplier + u'\'');
        sql(u"UPDATE PURTG SET TG007='"_s + c.currency + u'\'');
        const ConfirmOutcome out = inspect(true);
        EXPECT_TRUE(out.verdict) << out.errMsg.toStdString();
        EXPECT_EQ(value(u"SELECT TA014 FROM QMSTA"_s), u"Y"_s);
        EXPECT_EQ(row(u"SELECT TH045,TH046,TH047,TH048,TH030 FROM PURTH WHERE TH003='0001'"_s), c.line);
        EXPECT_EQ(row(u"SELECT TG019,TG032 FROM PURTG"_s), c.header);
    }
}

// Once the inspection has posted the receipt line, withdrawing the inspection alone would leave
// stock booked for a quantity no longer accepted, so the un-confirm has to be refused and the line
// must stay as posted.
TEST_F(PurchaseInspectionTest, AConfirmedReceiptLineRefusesTheUnConfirm)
{
    sql(u"UPDATE CMSMQ SET MQ015='Y' WHERE MQ001='PR01'"_s);
    ASSERT_TRUE(inspect(true).verdict);
    // Posted by its own run on the inspection's day; the other line keeps the receipt open.
    EXPECT_EQ(row(u"SELECT LA004,LA008,LA011 FROM INVLA"_s), u"20240305|0001|15"_s);
    EXPECT_EQ(value(u"SELECT TG013 FROM PURTG"_s), u"N"_s);
    expectChecked(
        inspect(false), false, u"該進貨單已確認,不可確認或取消確認"_s, u"SELECT TA014 FROM QMSTA"_s);
    EXPECT_EQ(lineResult(), u"20240305|1.25|1.25|0.25|125.63|0.75|Y|2|124.88|6.24|124.88|6.24|Y"_s);
}

TEST_F(PurchaseInspectionTest, ChecksRefuseAnInspection)
{
    const struct Case {
        const char *name;
        bool confirm;
        QString date, arrange; // the run's date, a change of the fixture
        QString message; // empty: passes
    } cases[] = {
        { "on Sys013", true, u"20240229"_s, QString(),
            u"檢驗日期需大於等於庫存現行年月及大於帳務凍結日期!"_s },
        { "the first day of the stock month", true, u"20240301"_s, QString(), QString() },
        { "before the receipt's date", true, u"20240305"_s, u"UPDATE PURTG SET TG014='20240306'"_s,
            u"檢驗日期需大於等於進貨單單據日期!"_s },
        { "a confirmed receipt line", true, u"20240305"_s, u"UPDATE PURTH SET TH030='Y' WHERE TH003='0001'"_s,
            u"該進貨單已確認,不可確認或取消確認"_s },
        { "another confirmed line", true, u"20240305"_s, u"UPDATE PURTH SET TH030='Y' WHERE TH003='0002'"_s,
            QString() },
        { "no receipt line", true, u"20240305"_s, u"DELETE FROM PURTH WHERE TH003='0001'"_s, QString() },
        { "an un-confirm on Sys013", false, u"20240229"_s, QString(),
            u"檢驗日期需大於等於庫存現行年月及大於帳務凍結日期!"_s },
    };
    const Snapshot fixture = snapshot(kInspected);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        restore(kInspected, fixture);
        if (!c.arrange.isEmpty())
            sql(c.arrange);
        // An un-confirm takes the inspection's own date.
        if (!c.confirm)
            sql(u"UPDATE QMSTA SET TA014='Y',TA004='"_s + c.date + u'\'');
        // An empty message means the run must succeed and the status must follow the direction;
        // otherwise the run must be refused with just this text. The status query lets the helper
        // see whether the inspection itself moved.
        expectChecked(inspect(c.confirm, c.date), c.confirm, c.message, u"SELECT TA014 FROM QMSTA"_s);
    }
}

// ===== subcontract receipts and process transfers

// The receipt SR01-0001: its line 0001 (1.5 boxes of PLAIN, a quarter box
// of it accepted apart) waits for inspection, its line 0003 is posted; the
// inspection rejects a quarter box and takes 0.5 off. The transfer SR01-0001
// of V001 (kind 2) on operation OP1.
class SubcontractInspectionTest : public SubcontractReceiptKit {
protected:
    QStringList erpTables() const override
    {
        return SubcontractReceiptKit::erpTables()
            + QStringList { u"QMSTD"_s, u"QMSTE"_s, u"QMSTJ"_s, u"QMSTK"_s, u"SFCTC"_s, u"QMSMA"_s,
                  u"PURMD"_s, u"ADMMQ"_s };
    }

    void SetUp() override
    {
        SubcontractReceiptKit::SetUp();
        sql(kQMSMA);
        receipt(u"0001"_s, u"N"_s, { kSubLines[0], kSubLines[2] });
        sql(u"UPDATE MOCTI SET TI037='Y' WHERE TI003='0003'"_s);
        // Clears the result columns as in the purchase fixture, and the package quantities TI017
        // and TI051 too. The package unit TI049 is kept filled, since quantity mode 3 needs it to
        // give package figures.
        sql(u"UPDATE MOCTI SET TI018='',TI019=0,TI020=0,TI022=0,TI025=0,TI026=0,TI035='1',TI044=0,TI045=0,"
            "TI046=0,TI047=0,TI017=0,TI051=0,TI049='PCS' WHERE TI003='0001'"_s);
        retotal();
        rows(u"QMSTD"_s, u"TD001,TD002,TD003,TD008,TD009,TD010,TD011,TD012,TD014,TD019,FLAG"_s,
            { { u"SR01"_s, u"0001"_s, u"0001"_s, 0.25, 0.5, u"Y"_s, u"2"_s, u"1"_s, u"N"_s, u"20240301"_s,
                1 } });
        // The transfer deliberately shares the number SR01-0001 with the subcontract receipt. A
        // process inspection re-balances the receipt found under its own number, so this shared
        // key is what links the two in the rounding tests.
        rows(u"SFCTB"_s, u"TB001,TB002,TB003,TB004,TB005,TB015"_s,
            { { u"SR01"_s, u"0001"_s, u"20240301"_s, u"2"_s, u"V001"_s, u"20240301"_s } });
        rows(u"SFCTC"_s, u"TC001,TC002,TC003,TC007,TC022,TC047"_s,
            { { u"SR01"_s, u"0001"_s, u"0001"_s, u"OP1"_s, u"N"_s, u"PLAIN"_s } });
        // Judgement 4 differs from the 2 of the subcontract inspection, so a history entry shows
        // which of the two inspections wrote it.
        rows(u"QMSTJ"_s, u"TJ001,TJ002,TJ003,TJ011,TJ012,TJ014,TJ019,FLAG"_s,
            { { u"SR01"_s, u"0001"_s, u"0001"_s, u"4"_s, u"2"_s, u"N"_s, u"20240301"_s, 1 } });
    }

    // The receipt's header as its lines give it.
    void retotal()
    {
        QStringList sums;
        for (const auto &[total, line] : { std::pair { u"TH018"_s, u"TI025"_s }, { u"TH019"_s, u"TI026"_s },
                 { u"TH020"_s, u"TI045"_s }, { u"TH022"_s, u"TI019"_s }, { u"TH027"_s, u"TI044"_s },
                 { u"TH031"_s, u"TI046"_s }, { u"TH032"_s, u"TI047"_s }, { u"TH034"_s, u"TI017"_s } })
            sums << total + u"=(SELECT SUM("_s + line + u") FROM MOCTI)"_s;
        sql(u"UPDATE MOCTH SET "_s + sums.join(u','));
    }

    ConfirmOutcome inspect(bool xDo, const QString &xDate = u"20240305"_s)
    {
        return confirm(kSubInspection, { u"SR01"_s, u"0001"_s, u"0001"_s }, xDo, 0, xDate);
    }

    ConfirmOutcome inspectProcess(bool xDo, const QString &xDate = u"20240305"_s)
    {
        return confirm(kProcessInspection, { u"SR01"_s, u"0001"_s, u"0001"_s }, xDo, 0, xDate);
    }

    // Covers both kinds of inspection, so that a process inspection touching the receipt, or a
    // subcontract one touching the transfer, shows up as a difference. CMSMQ is in the list
    // because a test changes the type's posting flag.
    const QStringList kInspected
        = kSubTables + QStringList { u"QMSTD"_s, u"QMSTJ"_s, u"SFCTB"_s, u"SFCTC"_s, u"PURMD"_s, u"CMSMQ"_s };
};

TEST_F(SubcontractInspectionTest, TheResultOnTheLineRoundTrip)
{
    const struct Case {
        const char *name;
        QString mode; // sys024
        QString line; // TI018,TI019,TI020,TI022,TI025,TI026,TI028,TI035,TI044-TI047,TI017,TI051
        QString header; // TH018,TH019,TH020,TH022,TH027,TH031,TH032,TH034
    } cases[] = {
        // 1.5 less a quarter rejected and a quarter apart: 1 box at 100.5, less 0.5.
        { "quantity mode 1", u"1"_s, u"20240305|1|1|0.25|100.5|0.5|Y|2|100|5|100|5|0|0"_s,
            u"123|0.5|6.13|4|122.5|122.5|6.13|0"_s },
        { "packages of 12 pieces in mode 3", u"3"_s, u"20240305|1|1|0.25|100.5|0.5|Y|2|100|5|100|5|12|3"_s,
            u"123|0.5|6.13|4|122.5|122.5|6.13|12"_s },
    };
    const QString lineSql = u"SELECT TI018,TI019,TI020,TI022,TI025,TI026,TI028,TI035,TI044,TI045,TI046,TI047,"
                            "TI017,TI051 FROM MOCTI WHERE TI003='0001'"_s;
    const Snapshot fixture = snapshot(kInspected);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        restore(kInspected, fixture);
        setCMSMA(common({ { u"MA024"_s, c.mode } }));
        // The item's package unit has to be set in both cases, so that the mode alone makes the
        // difference between 0 and 12 packages.
        sql(u"UPDATE INVMB SET MB090='PCS' WHERE MB001='PLAIN'"_s);
        const QStringList left = roundTrip(kSubInspection, { u"SR01"_s, u"0001"_s, u"0001"_s }, kInspected,
            { u"QMSTD.TD004"_s, u"QMSTD.TD020"_s }, [&] {
                EXPECT_EQ(row(lineSql), c.line);
                EXPECT_EQ(
                    row(u"SELECT TH018,TH019,TH020,TH022,TH027,TH031,TH032,TH034 FROM MOCTH"_s), c.header);
                // There was no history row for this supplier and item, so the confirm adds one
                // holding just this judgement. The un-confirm withdraws the judgement but keeps
                // the row, which is why it appears among the differences below.
                EXPECT_EQ(rowList(kHistorySql), QStringList { u"V001|PLAIN|****|1|2"_s });
            });
        // The deduction and its flag stay; the first history row stays too.
        EXPECT_EQ(left,
            (QStringList { u"MOCTH[SR01|0001].TH019: 0 -> 0.5"_s, u"MOCTI[SR01|0001|0001].TI026: 0 -> 0.5"_s,
                u"MOCTI[SR01|0001|0001].TI028: <null> -> Y"_s, u"PURMD[V001|PLAIN|****]: added"_s }));
    }
}

// Subcontract and process inspections post in one step: a run failing at
// the receipt or the history leaves everything as it was.
TEST_F(SubcontractInspectionTest, AFailedInspectionEndsRight)
{
    const Snapshot fixture = snapshot(kInspected);
    {
        SCOPED_TRACE("subcontract receipt line");
        expectPartlyPostedEndsRight({ .code = kSubInspection,
            .keys = { u"SR01"_s, u"0001"_s, u"0001"_s },
            .tables = kInspected,
            .failMiddleLine = [this](bool) { failWrites(u"MOCTH"_s, u"UPDATE"_s, u"1"_s); },
            .statusSql = u"SELECT TD014 FROM QMSTD"_s,
            .oneStep = true });
    }
    // The second scenario needs the untouched fixture again, since both share the tables and the
    // first has been running confirms against them.
    restore(kInspected, fixture);
    {
        SCOPED_TRACE("process transfer line");
        // History is kept for transfers of kind 2 only. With another kind the run would not write
        // PURMD, and the failure set below would not be reached.
        sql(u"UPDATE SFCTB SET TB004='2'"_s);
        expectPartlyPostedEndsRight({ .code = kProcessInspection,
            .keys = { u"SR01"_s, u"0001"_s, u"0001"_s },
            .tables = kInspected,
            .failMiddleLine =
                [this](bool) {
                    // Both ways of writing are blocked because the direction decides which one is
                    // used: a confirm adds the missing history row, an un-confirm changes the row
                    // that is already there.
                    failWrites(u"PURMD"_s, u"INSERT"_s, u"1"_s);
                    failWrites(u"PURMD"_s, u"UPDATE"_s, u"1"_s);
                },
            .statusSql = u"SELECT TJ014 FROM QMSTJ"_s,
            .oneStep = true });
    }
}

// Unlike the purchase case, where another line keeps the receipt open, here the inspected line is
// the last one. Posting it therefore confirms the header as well, moves its date TH003 to the
// inspection's day and creates the bill; the one accepted box is booked as 12 pieces.
TEST_F(SubcontractInspectionTest, TheTypePostsTheLineWhichConfirmsTheReceipt)
{
    sql(u"UPDATE CMSMQ SET MQ015='Y' WHERE MQ001='SR01'"_s);
    const ConfirmOutcome out = inspect(true);
    EXPECT_TRUE(out.verdict) << out.errMsg.toStdString();
    EXPECT_EQ(value(u"SELECT TD014 FROM QMSTD"_s), u"Y"_s);
    // The last open line: posted on the inspection's day, the receipt with it,
    // and its bill made.
    EXPECT_EQ(value(u"SELECT TI037 FROM MOCTI WHERE TI003='0001'"_s), u"Y"_s);
    EXPECT_EQ(row(u"SELECT TA001,TA003,TA024 FROM ACPTA"_s), u"7300|20240305|N"_s);
    EXPECT_EQ(row(u"SELECT TH003,TH023 FROM MOCTH"_s), u"20240305|Y"_s);
    EXPECT_EQ(row(u"SELECT LA004,LA008,LA011 FROM INVLA"_s), u"20240305|0001|12"_s);
    expectChecked(
        inspect(false), false, u"該託外進貨單已確認,不可確認或取消確認!"_s, u"SELECT TD014 FROM QMSTD"_s);
}

// Both codes go through one table of cases. The limits are the same, but the wording differs
// between them, so the messages are compared in full. As with purchases, a missing receipt or
// transfer line does not stop the inspection.
TEST_F(SubcontractInspectionTest, ChecksRefuseAnInspection)
{
    const struct Case {
        const char *name;
        QString code;
        bool confirm;
        QString date, arrange;
        QString message; // empty: passes
        QString status; // the inspection's status
    } cases[] = {
        { "a posted line", kSubInspection, true, u"20240305"_s, u"UPDATE MOCTI SET TI037='Y'"_s,
            u"該託外進貨單已確認,不可確認或取消確認!"_s, u"SELECT TD014 FROM QMSTD"_s },
        { "an un-confirm of a posted line", kSubInspection, false, u"20240305"_s,
            u"UPDATE MOCTI SET TI037='Y'"_s, u"該託外進貨單已確認,不可確認或取消確認!"_s,
            u"SELECT TD014 FROM QMSTD"_s },
        { "before the receipt's date", kSubInspection, true, u"20240305"_s,
            u"UPDATE MOCTH SET TH029='20240306'"_s, u"檢驗日期需大於等於託外進貨單據日期!"_s,
            u"SELECT TD014 FROM QMSTD"_s },
        { "on Sys013", kSubInspection, true, u"20240229"_s, QString(),
            u"檢驗日期需大於等於庫存現行年月及大於帳務凍結日期!"_s, u"SELECT TD014 FROM QMSTD"_s },
        { "no receipt line", kSubInspection, true, u"20240305"_s, u"DELETE FROM MOCTI WHERE TI003='0001'"_s,
            QString(), u"SELECT TD014 FROM QMSTD"_s },
        { "a process inspection on Sys013", kProcessInspection, true, u"20240229"_s, QString(),
            u"確認日期需大於等於庫存現行年月及大於帳務凍結日期!"_s, u"SELECT TJ014 FROM QMSTJ"_s },
        { "a confirmed transfer line", kProcessInspection, false, u"20240305"_s,
            u"UPDATE SFCTC SET TC022='Y'"_s, u"該移轉單已確認,不可確認或取消確認"_s,
            u"SELECT TJ014 FROM QMSTJ"_s },
        { "before the transfer's date", kProcessInspection, true, u"20240305"_s,
            u"UPDATE SFCTB SET TB015='20240306'"_s, u"檢驗日期需大於等於移轉單單據日期!"_s,
            u"SELECT TJ014 FROM QMSTJ"_s },
        { "no transfer line", kProcessInspection, true, u"20240305"_s, u"DELETE FROM SFCTC"_s, QString(),
            u"SELECT TJ014 FROM QMSTJ"_s },
    };
    const Snapshot fixture = snapshot(kInspected);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        restore(kInspected, fixture);
        if (!c.arrange.isEmpty())
            sql(c.arrange);
        // An un-confirm needs an inspection that is already confirmed and takes its date from
        // there. Both inspections are set whichever code the case runs, which does no harm as the
        // run reads just its own.
        if (!c.confirm) {
            sql(u"UPDATE QMSTD SET TD014='Y',TD004='"_s + c.date + u'\'');
            sql(u"UPDATE QMSTJ SET TJ014='Y',TJ004='"_s + c.date + u'\'');
        }
        expectChecked(confirm(c.code, { u"SR01"_s, u"0001"_s, u"0001"_s }, c.confirm, 0, c.date), c.confirm,
            c.message, c.status);
    }
}

// The process history is filed under the operation OP1, not under "****" as for receipts. Kind 1
// must leave no row at all. After the un-confirm the row remains with an empty judgement string,
// so "2|4" becomes "2|".
TEST_F(SubcontractInspectionTest, AProcessInspectionKeepsTheHistoryOfSubcontractTransfers)
{
    const struct Case {
        const char *name;
        QString kind; // TB004
        QStringList history; // after the confirm
    } cases[] = {
        { "a subcontract transfer", u"2"_s, { u"V001|PLAIN|OP1|2|4"_s } },
        { "an in-house transfer", u"1"_s, {} },
    };
    const Snapshot fixture = snapshot(kInspected);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        restore(kInspected, fixture);
        sql(u"UPDATE SFCTB SET TB004='"_s + c.kind + u'\'');
        const QStringList left = roundTrip(kProcessInspection, { u"SR01"_s, u"0001"_s, u"0001"_s },
            kInspected, kRunColumns, [&] { EXPECT_EQ(rowList(kHistorySql), c.history); });
        // The history row stays, its judgement withdrawn; nothing else moved.
        EXPECT_EQ(
            left, c.history.isEmpty() ? QStringList() : QStringList { u"PURMD[V001|PLAIN|OP1]: added"_s });
        EXPECT_EQ(rowList(kHistorySql),
            c.history.isEmpty() ? QStringList() : QStringList { u"V001|PLAIN|OP1|2|"_s });
    }
}

TEST_F(SubcontractInspectionTest, TheTaxRoundingIsReBalancedOverTheReceiptsLines)
{
    const struct Case {
        const char *name;
        QString code, currency;
        double rate;
        QVariantList first, second; // TI044-TI047 of the lines 0001 and 0003
        // A condition on the new header row, not a plain failure: "NEW.TH020>5.995" lets a write
        // of the old 5.99 through and stops the re-balanced 6, so the error strikes in the
        // re-balancing itself.
        QString fault; // a MOCTH update that fails (empty: none)
        QStringList lines; // TI044-TI047 after
        QString header; // TH027,TH020,TH031,TH032 after
        // Needed for the case with lines all 0: retotal() would give 0 in the header too, so 10
        // and 0.6 are set by hand. The run must end without looking for a line to take the
        // difference from, and bring the header to 0.
        QString totals = {}; // the header's totals set apart from its lines
    } cases[] = {
        { "a positive cent goes to the largest line", kProcessInspection, u"USD"_s, 30,
            { 100, 4.99, 3000, 149.7 }, { 20, 1, 600, 30 }, QString(),
            { u"100|5|3000|150"_s, u"20|1|600|30"_s }, u"120|6|3600|180"_s },
        { "the local currency copies the line's amounts", kProcessInspection, u"NTD"_s, 1,
            { 100, 4.99, 99, 4 }, { 20, 1, 20, 1 }, QString(), { u"100|5|100|5"_s, u"20|1|20|1"_s },
            u"120|6|120|6"_s },
        { "a negative difference larger than the line", kProcessInspection, u"NTD"_s, 1, { 2, 0.6, 2, 0.6 },
            { 2, 0.5, 2, 0.5 }, QString(), { u"2|0|2|0"_s, u"2|0.2|2|0.2"_s }, u"4|0.2|4|0.2"_s },
        { "lines all 0 stop at once", kProcessInspection, u"NTD"_s, 1, { 0, 0, 0, 0 }, { 0, 0, 0, 0 },
            QString(), { u"0|0|0|0"_s, u"0|0|0|0"_s }, u"0|0|0|0"_s,
            u"UPDATE MOCTH SET TH027=10,TH020=0.6,TH031=10,TH032=0.6"_s },
        { "a currency without decimals keeps its amounts", kProcessInspection, u"JPY"_s, 1,
            { 100, 5.01, 3000, 150.3 }, { 20, 1, 600, 30 }, QString(),
            { u"100|5.01|3000|150.3"_s, u"20|1|600|30"_s }, u"120|6.01|3600|180.3"_s },
        { "an error leaves the receipt as it was", kProcessInspection, u"USD"_s, 30,
            { 100, 4.99, 3000, 149.7 }, { 20, 1, 600, 30 }, u"NEW.TH020>5.995"_s,
            { u"100|4.99|3000|149.7"_s, u"20|1|600|30"_s }, u"120|5.99|3600|179.7"_s },
        { "after a subcontract inspection too", kSubInspection, u"USD"_s, 30, {}, { 20, 1.01, 600, 30.3 },
            QString(), { u"100|4.99|3000|149.7"_s, u"20|1.01|600|30.3"_s }, u"120|6|3600|180"_s },
    };
    const Snapshot fixture = snapshot(kInspected);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        restore(kInspected, fixture);
        // Switches the re-balancing on for the supplier; without it the cents in the cases could
        // stay where they are.
        sql(u"UPDATE PURMA SET MA053='1'"_s);
        sql(u"UPDATE MOCTH SET TH007='"_s + c.currency + u"',TH008="_s + QString::number(c.rate));
        for (const auto &[seq, values] :
            { std::pair { u"0001"_s, c.first }, std::pair { u"0003"_s, c.second } })
            if (!values.isEmpty())
                sql(u"UPDATE MOCTI SET TI044=%1,TI045=%2,TI046=%3,TI047=%4 WHERE TI003='%5'"_s.arg(
                    values[0].toString(), values[1].toString(), values[2].toString(), values[3].toString(),
                    seq));
        // Comes after the lines are set and before c.totals, which it would overwrite.
        retotal();
        if (!c.totals.isEmpty())
            sql(c.totals);
        if (!c.fault.isEmpty())
            failWrites(u"MOCTH"_s, u"UPDATE"_s, c.fault);
        const ConfirmOutcome out = confirm(c.code, { u"SR01"_s, u"0001"_s, u"0001"_s }, true, 0);
        EXPECT_EQ(out.verdict, c.fault.isEmpty()) << out.errMsg.toStdString();
        EXPECT_EQ(rowList(u"SELECT TI044,TI045,TI046,TI047 FROM MOCTI ORDER BY TI003"_s), c.lines);
        EXPECT_EQ(row(u"SELECT TH027,TH020,TH031,TH032 FROM MOCTH"_s), c.header);
        if (!c.fault.isEmpty()) {
            // The run ends; the inspection stays in process.
            EXPECT_EQ(value(u"SELECT TJ014 FROM QMSTJ"_s), u"U"_s);
            EXPECT_EQ(out.boxes.size(), 1);
            EXPECT_TRUE(out.boxes.value(0).startsWith(u"TXNQMSI10 確認失敗. "_s))
                << out.boxes.value(0).toStdString();
        }
    }
}

// The counterpart to the shared number in SetUp: the transfer and its inspection move to 0002, for
// which no receipt exists. Receipt 0001 must not be touched, although it is ready to be
// re-balanced.
TEST_F(SubcontractInspectionTest, NoReceiptOfTheNumberOnlyTheHistoryChanges)
{
    sql(u"UPDATE PURMA SET MA053='1'"_s);
    sql(u"UPDATE SFCTB SET TB002='0002'"_s);
    sql(u"UPDATE SFCTC SET TC002='0002'"_s);
    sql(u"UPDATE QMSTJ SET TJ002='0002'"_s);
    // Line 0003 a cent over: the receipt 0001 would be re-balanced.
    sql(u"UPDATE MOCTI SET TI045=1.14,TI047=1.14 WHERE TI003='0003'"_s);
    retotal();
    const Snapshot before = snapshot(kInspected);
    const ConfirmOutcome out = confirm(kProcessInspection, { u"SR01"_s, u"0002"_s, u"0001"_s }, true, 0);
    EXPECT_TRUE(out.verdict) << out.errMsg.toStdString();
    // kRunColumns is left out because a run stamps those columns on the inspection in any case.
    // What remains is the status and the new history row, so a change to the receipt would show as
    // a third entry.
    EXPECT_EQ(diff(before, snapshot(kInspected), kRunColumns),
        (QStringList { u"QMSTJ[SR01|0002|0001].TJ014: N -> Y"_s, u"PURMD[V001|PLAIN|OP1]: added"_s }));
}

} // namespace
} // namespace qntest
