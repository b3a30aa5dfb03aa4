// Quotations, sales orders and order changes confirmed and un-confirmed
// through the factory ("TXNCOPI05", "TXNCOPI06", "TXNCOPI07"): the checks
// that refuse them, the round trips over the customer, price and quantity
// tables, the order header totals, whole-order changes and the header's
// letter-of-credit number.
#include "posting/kit/PostingKit.h"
#include "posting/sales/OrderUpdaters.h"

using namespace Qt::StringLiterals;

namespace qntest {
namespace {

// The constants pick the updater chain that confirm() and roundTrip() run. Keys differ by program:
// quotations and orders take type and code, while a change also takes its version as a third key
// part.
const QString kQuotation = u"TXNCOPI05"_s;
const QString kSalesOrder = u"TXNCOPI06"_s;
const QString kSalesChange = u"TXNCOPI07"_s;

// Each test starts from the master data of SetUp(), then adds its own documents through order(),
// change() or rows(). Most expected numbers below derive from these rows, so a changed price,
// quantity or FLAG here moves results in several tests at once.
class SalesOrderPostingTest : public PostingKit {
protected:
    QStringList erpTables() const override
    {
        return { u"COPTA"_s, u"COPTB"_s, u"COPTC"_s, u"COPTD"_s, u"COPTE"_s, u"COPTF"_s, u"COPMA"_s,
            u"COPMB"_s, u"COPMC"_s, u"COPMF"_s, u"COPMG"_s, u"COPMH"_s, u"COPTH"_s, u"COPTJ"_s, u"MTPTD"_s,
            u"MTPTE"_s, u"EPSTG"_s, u"EPSTB"_s, u"EPSTC"_s, u"EPSTK"_s, u"ACRTB"_s, u"MOCTA"_s, u"PURTB"_s,
            u"PURTD"_s, u"INVMB"_s, u"INVMD"_s, u"CMSMF"_s };
    }

    // The base SetUp() has to run first, since the rows below are written through what the kit
    // prepares.
    void SetUp() override
    {
        PostingKit::SetUp();
        setCMSMA({ { u"MA003"_s, u"NTD"_s }, { u"MA024"_s, u"1"_s }, { u"MA006"_s, u"1"_s } });
        rows(u"CMSMF"_s, u"MF001,MF003,MF004"_s, { { u"NTD"_s, u"2"_s, u"2"_s } });
        // MQ003 is the kind that the checks branch on: 27 brings in the purchase price check and,
        // together with a lower-case "y" on the document, the exemption. Tests that need this on
        // SO01 change its MQ003 to 27. The two quotation types differ only in MQ018.
        rows(u"CMSMQ"_s, u"MQ001,MQ003,MQ018"_s,
            { { u"SO01"_s, u"22"_s, u"Y"_s }, { u"SO27"_s, u"27"_s, u"Y"_s }, { u"QT01"_s, u"21"_s, u"Y"_s },
                { u"QT02"_s, u"21"_s, u"N"_s } });
        rows(u"INVMB"_s, u"MB001,MB002,MB004,FLAG"_s,
            { { u"A"_s, u"甲品"_s, u"PCS"_s, 1 }, { u"B"_s, u"乙品"_s, u"PCS"_s, 1 } });
        rows(u"COPMA"_s, u"MA001,MA002,MA032,MA088,MA094,FLAG"_s,
            { { u"C001"_s, u"甲客戶"_s, u"N"_s, u"3"_s, 0, 1 } });
        rows(u"COPMH"_s, u"MH001,MH007"_s, { { u"3"_s, 1 } });
        // The two rows are opposites in MB007 and MB013. A has MB007 "Y", so an order's price for
        // it lands in the COPMC row and MB008 stays 9. B has MB007 "N" and MB013 "Y", so its price
        // goes into MB008 with tax added.
        rows(u"COPMB"_s, u"MB001,MB002,MB003,MB004,MB007,MB008,MB009,MB013,MB017,FLAG"_s,
            { { u"C001"_s, u"A"_s, u"PCS"_s, u"NTD"_s, u"Y"_s, 9, u"20240101"_s, u"N"_s, u"20240101"_s, 1 },
                { u"C001"_s, u"B"_s, u"PCS"_s, u"NTD"_s, u"N"_s, 3, u"20240101"_s, u"Y"_s, u"20240101"_s,
                    1 } });
        rows(u"COPMC"_s, u"MC001,MC002,MC003,MC004,MC005,MC006,MC009,FLAG"_s,
            { { u"C001"_s, u"A"_s, u"PCS"_s, u"NTD"_s, 0, 9, u"20240101"_s, 1 } });
        // Order lines find these rows by TD015 and TD028, matching MF001 and MF002. The FLAG of
        // 999 on the second row is there to show the counter going round to 1 at the next update.
        rows(u"COPMF"_s, u"MF001,MF002,MF003,MF009,MF010,FLAG"_s,
            { { u"MF1"_s, u"01"_s, u"A"_s, 10.5, u"PCS"_s, 5 },
                { u"MF1"_s, u"02"_s, u"B"_s, 20, u"PCS"_s, 999 } });
    }

    void sql(const QString &xSql) { dm->ADOConnection1.execute(xSql); }

    // An order of 0001: 2.5 of A at 10.25 (COPMF MF1/01) and 0002: 4 of B at 3.5,
    // its totals as its lines give them.
    void order(const QString &xType, const QString &xCode, const QString &xStatus)
    {
        rows(u"COPTC"_s,
            u"TC001,TC002,TC003,TC004,TC008,TC009,TC010,TC016,TC026,TC027,TC029,TC030,TC031,TC039,TC040,"
            u"TC041,"
            u"TC043,TC044,TC045,TC046,TC050,FLAG"_s,
            { { xType, xCode, u"20240305"_s, u"C001"_s, u"NTD"_s, 1, u"舊地址"_s, u"2"_s, 0, xStatus, 39.63,
                1.98, 6.5, u"20240305"_s, u"U1"_s, 0.05, 0, 0, 0, 0, u"N"_s, 1 } });
        rows(u"COPTD"_s,
            u"TD001,TD002,TD003,TD004,TD008,TD009,TD010,TD011,TD012,TD014,TD015,TD016,TD021,TD024,TD026,"
            u"TD028,"
            u"TD030,TD031,TD032,TD034,FLAG"_s,
            { { xType, xCode, u"0001"_s, u"A"_s, 2.5, 0, u"PCS"_s, 10.25, 25.63, u"CA-1"_s, u"MF1"_s, u"N"_s,
                  xStatus, 0, 1, u"01"_s, 0, 0, 0, 0, 1 },
                { xType, xCode, u"0002"_s, u"B"_s, 4, 0, u"PCS"_s, 3.5, 14, QString(), u"MF1"_s, u"N"_s,
                    xStatus, 0, 1, u"02"_s, 0, 0, 0, 0, 1 } });
    }

    // Version xVersion of the order SO01/O1: a new address, line 0001 to 3.75 of A
    // at 10.5 and a new line 0003 of 1.5 of B at 2; xWhole closes the whole order.
    void change(const QString &xType, const QString &xVersion, const QString &xStatus, bool xWhole = false,
        const QString &xCode = u"O1"_s)
    {
        // TE1xx columns hold the values from before the change, next to the new ones: TE013 is the
        // new address and TE113 the old one. Un-confirming writes the old set back to the order
        // header, so both sets must be filled.
        rows(u"COPTE"_s,
            u"TE001,TE002,TE003,TE004,TE005,TE007,TE011,TE012,TE013,TE018,TE029,TE038,TE039,TE040,TE045,"
            u"TE107,"
            u"TE111,TE112,TE113,TE118,TE136,FLAG"_s,
            { { xType, xCode, xVersion, u"20240305"_s, xWhole ? u"Y"_s : u"N"_s, u"C001"_s, u"NTD"_s, 1,
                u"新地址"_s, u"2"_s, xStatus, u"20240305"_s, u"U1"_s, 0.05, u"N"_s, u"C001"_s, u"NTD"_s, 1,
                u"舊地址"_s, u"2"_s, 0.05, 1 } });
        rows(u"COPTF"_s,
            u"TF001,TF002,TF003,TF004,TF104,TF005,TF009,TF010,TF013,TF014,TF016,TF017,TF019,TF020,TF021,"
            u"TF105,"
            u"TF109,TF110,TF113,TF114,TF116,TF120,TF121,TF123,FLAG"_s,
            { { xType, xCode, xVersion, u"0001"_s, u"0001"_s, u"A"_s, 3.75, u"PCS"_s, 10.5, 39.38, u"CA-1"_s,
                  u"N"_s, xStatus, 0, 1, u"A"_s, 2.5, u"PCS"_s, 10.25, 25.63, u"CA-1"_s, 0, 1, 0, 1 },
                { xType, xCode, xVersion, u"0002"_s, u"0003"_s, u"B"_s, 1.5, u"PCS"_s, 2, 3, QString(),
                    u"N"_s, xStatus, 0, 1, QString(), 0, QString(), 0, 0, QString(), 0, 1, 0, 1 } });
    }

    // Returns the query, not the status, so that the check can run it after the confirm. The code
    // is fixed to O1, which is the code the tests give their orders.
    QString orderStatus(const QString &xType = u"SO01"_s)
    {
        return u"SELECT TC027 FROM COPTC WHERE TC001='"_s + xType + u"' AND TC002='O1'"_s;
    }

    // Type and code are fixed to SO01 and O1. A test on another order type has to write its own
    // query, as the SO27 one does.
    static QString changeStatus(const QString &xVersion)
    {
        return u"SELECT TE029 FROM COPTE WHERE TE001='SO01' AND TE002='O1' AND TE003='"_s + xVersion + u"'"_s;
    }
};

// ===== quotations

TEST_F(SalesOrderPostingTest, APartlyPostedQuotationEndsRight)
{
    rows(u"COPTA"_s, u"TA001,TA002,TA003,TA004,TA013,TA015,TA016,TA019,FLAG"_s,
        { { u"QT01"_s, u"Q1"_s, u"20240305"_s, u"C001"_s, u"20240305"_s, u"U1"_s, u"N"_s, u"N"_s, 1 } });
    // Three lines are needed so that the failing one has a neighbour on both sides. 0002 has no
    // customer item code, while 0001 and 0003 have one to register.
    rows(u"COPTB"_s, u"TB001,TB002,TB003,TB004,TB008,TB009,TB011,TB018,FLAG"_s,
        { { u"QT01"_s, u"Q1"_s, u"0001"_s, u"A"_s, u"PCS"_s, 10.25, u"N"_s, u"CA-1"_s, 1 },
            { u"QT01"_s, u"Q1"_s, u"0002"_s, u"B"_s, u"PCS"_s, 3.5, u"N"_s, QString(), 1 },
            { u"QT01"_s, u"Q1"_s, u"0003"_s, u"B"_s, u"PCS"_s, 3.25, u"N"_s, u"CB-2"_s, 1 } });
    expectPartlyPostedEndsRight({ kQuotation, { u"QT01"_s, u"Q1"_s },
        { u"COPTA"_s, u"COPTB"_s, u"COPMB"_s, u"COPMC"_s, u"COPMG"_s }, {},
        [this](bool) { failWrites(u"COPTB"_s, u"UPDATE"_s, u"NEW.TB003='0002' AND NEW.TB011<>OLD.TB011"_s); },
        u"SELECT TA019 FROM COPTA"_s });
}

// Follows two quotations, one of a type with MQ018 "Y" and one with "N", to show that both
// register their codes and neither touches the price tables. It then un-confirms both and checks
// that the register keeps its rows.
TEST_F(SalesOrderPostingTest, QuotationsRegisterItemCodesAndKeepCustomerConfirmedOnes)
{
    rows(u"COPTA"_s, u"TA001,TA002,TA003,TA004,TA013,TA015,TA016,TA019,FLAG"_s,
        { { u"QT01"_s, u"Q1"_s, u"20240305"_s, u"C001"_s, u"20240305"_s, u"U1"_s, u"N"_s, u"N"_s, 1 },
            { u"QT02"_s, u"Q2"_s, u"20240305"_s, u"C001"_s, u"20240305"_s, u"U1"_s, u"N"_s, u"N"_s, 1 } });
    rows(u"COPTB"_s, u"TB001,TB002,TB003,TB004,TB008,TB009,TB011,TB018,FLAG"_s,
        { { u"QT01"_s, u"Q1"_s, u"0001"_s, u"A"_s, u"PCS"_s, 10.25, u"N"_s, u"CA-1"_s, 1 },
            { u"QT01"_s, u"Q1"_s, u"0002"_s, u"B"_s, u"PCS"_s, 3.5, u"N"_s, QString(), 1 },
            { u"QT02"_s, u"Q2"_s, u"0001"_s, u"B"_s, u"PCS"_s, 3.5, u"N"_s, u"CB-2"_s, 1 } });
    const QStringList prices { u"COPMB"_s, u"COPMC"_s };
    const Snapshot before = snapshot(prices);
    for (const QString &type : { u"QT01"_s, u"QT02"_s }) {
        const QString code = type == u"QT01"_s ? u"Q1"_s : u"Q2"_s;
        const ConfirmOutcome out
            = confirm(kQuotation, { type, code }, true, masterFlag(kQuotation, { type, code }));
        EXPECT_TRUE(out.verdict) << out.errMsg.toStdString();
    }
    // Two rows come from three lines, because the line without a TB018 is passed over.
    EXPECT_EQ(rowList(u"SELECT MG001,MG002,MG003 FROM COPMG ORDER BY MG002"_s),
        (QStringList { u"C001|A|CA-1"_s, u"C001|B|CB-2"_s }));
    EXPECT_EQ(diff(before, snapshot(prices)), QStringList());

    // Confirmed by the customer: kept; otherwise the un-confirm leaves the register.
    sql(u"UPDATE COPTA SET TA016='Y' WHERE TA001='QT01'"_s);
    // TA016 "Y" blocks the un-confirm, so the quotation has to keep its confirmed status. The FLAG
    // is read again here because the confirm and the update above came after the row was written.
    ConfirmOutcome out
        = confirm(kQuotation, { u"QT01"_s, u"Q1"_s }, false, masterFlag(kQuotation, { u"QT01"_s, u"Q1"_s }));
    expectChecked(
        out, false, u"已執行客戶確認，不可取消確認 !"_s, u"SELECT TA019 FROM COPTA WHERE TA001='QT01'"_s);
    out = confirm(kQuotation, { u"QT02"_s, u"Q2"_s }, false, masterFlag(kQuotation, { u"QT02"_s, u"Q2"_s }));
    expectChecked(out, false, QString(), u"SELECT TA019 FROM COPTA WHERE TA001='QT02'"_s);
    // The count stays at 2 after Q2 is un-confirmed: a registered code outlives the quotation that
    // brought it.
    EXPECT_EQ(value(u"SELECT COUNT(*) FROM COPMG"_s), u"2"_s);
    EXPECT_EQ(diff(before, snapshot(prices)), QStringList());
}

// ===== orders

TEST_F(SalesOrderPostingTest, OrderChecksRefuseInTheirOrder)
{
    // One row of the table below. arrange runs on a freshly restored fixture, so a case states
    // only what differs from a plain order that would pass.
    struct Case {
        const char *name;
        bool confirm;
        std::function<void()> arrange;
        QString message; // empty: passes
    };
    ScopedCounters credit;
    // The balance is the eighth of the nine values the counter answers with, and it is the figure
    // quoted after ">" in the refusal message.
    const auto balance = [&](double xBalance) {
        credit.answer(u"CreditCtrl"_s, QVariantList { 0, 0, 0, 0, 0, 0, 0, xBalance, 0 });
    };
    const auto kind27 = [&] { sql(u"UPDATE CMSMQ SET MQ003='27' WHERE MQ001='SO01'"_s); };
    // Gives the order one document in each table that can refer to it, all with the same status.
    // "N" makes every one of them block an un-confirm and "V" none. The ACRTB line is of kind 6
    // because other kinds do not block.
    const auto everyReference = [&](const QString &xStatus) {
        rows(u"COPTE"_s, u"TE001,TE002,TE003,TE029"_s, { { u"SO01"_s, u"O1"_s, u"1"_s, xStatus } });
        rows(u"COPTH"_s, u"TH001,TH002,TH003,TH014,TH015,TH020"_s,
            { { u"SD01"_s, u"S1"_s, u"0001"_s, u"SO01"_s, u"O1"_s, xStatus } });
        rows(u"EPSTG"_s, u"TG001,TG002,TG003,TG004,TG006"_s,
            { { u"LC01"_s, u"L1"_s, u"SO01"_s, u"O1"_s, xStatus } });
        rows(u"EPSTB"_s, u"TB001,TB002,TB003,TB004,TB005,TB025"_s,
            { { u"SN01"_s, u"N1"_s, u"0001"_s, u"SO01"_s, u"O1"_s, xStatus } });
        rows(u"EPSTC"_s, u"TC001,TC002,TC003,TC020,TC021,TC023"_s,
            { { u"PK01"_s, u"P1"_s, u"0001"_s, u"SO01"_s, u"O1"_s, xStatus } });
        rows(u"ACRTB"_s, u"TB001,TB002,TB003,TB004,TB005,TB006,TB012"_s,
            { { u"6100"_s, u"B1"_s, u"0001"_s, u"6"_s, u"SO01"_s, u"O1"_s, xStatus } });
        rows(u"COPTJ"_s, u"TJ001,TJ002,TJ003,TJ018,TJ019,TJ021"_s,
            { { u"SR01"_s, u"R1"_s, u"0001"_s, u"SO01"_s, u"O1"_s, xStatus } });
        rows(u"MOCTA"_s, u"TA001,TA002,TA003,TA026,TA027,TA013"_s,
            { { u"MO01"_s, u"M1"_s, u"20240305"_s, u"SO01"_s, u"O1"_s, xStatus } });
        rows(u"PURTB"_s, u"TB001,TB002,TB003,TB029,TB030,TB025"_s,
            { { u"PR01"_s, u"Q1"_s, u"0001"_s, u"SO01"_s, u"O1"_s, xStatus } });
        rows(u"PURTD"_s, u"TD001,TD002,TD003,TD013,TD021,TD018"_s,
            { { u"PO01"_s, u"P1"_s, u"0001"_s, u"SO01"_s, u"O1"_s, xStatus } });
    };
    // The references from the last to the first: each case leaves one more.
    const QStringList referenceTables { u"PURTD"_s, u"PURTB"_s, u"MOCTA"_s, u"COPTJ"_s, u"ACRTB"_s,
        u"EPSTC"_s, u"EPSTB"_s, u"EPSTG"_s, u"COPTH"_s, u"COPTE"_s };
    // Writes all references, then deletes those listed after xKept. onlyFrom(4), for example,
    // leaves PURTD, PURTB, MOCTA, COPTJ and ACRTB, and the message must name ACRTB; this proves
    // that it is checked before the other four. xKept is captured by value because the returned
    // lambda runs after this call has ended.
    const auto onlyFrom = [&](int xKept) {
        return [&, xKept] {
            everyReference(u"N"_s);
            for (int i = xKept + 1; i < referenceTables.size(); ++i)
                sql(u"DELETE FROM "_s + referenceTables.at(i));
        };
    };
    // The order's total with tax is 39.63 + 1.98 = 41.61. With MA032 "Y" it is multiplied by MH007
    // of the COPMH row "3": 41.61 x 2 = 83.22, whatever MA088 says. With "y" it is multiplied by
    // MA094, and only if MA088 is "3": 41.61 x 0.5 = 20.805, compared unrounded. A balance equal
    // to the amount passes. Without the COPMH row, or when the counter raises, credit refuses
    // nothing.
    const QList<Case> cases {
        { "a live change slip before deliveries", false, [&] { everyReference(u"N"_s); },
            u"已執行變更作業，不可取消確認 !"_s },
        { "a delivery", false, onlyFrom(8), u"此單據已有銷貨單號 :[ SD01 - S1 - 0001 ]!"_s },
        { "a letter of credit", false, onlyFrom(7), u"此單據已有信用狀號 :[ LC01-L1 ]! 不可取消確認 !"_s },
        { "a shipping notice", false, onlyFrom(6),
            u"此單據已有出貨通知單 :[ SN01-N1-0001 ]! 不可取消確認 !"_s },
        { "a packing list", false, onlyFrom(5), u"此單據已有包裝明細 :[ PK01-P1-0001 ]! 不可取消確認 !"_s },
        { "a closing bill line of kind 6", false, onlyFrom(4),
            u"此單據已有結帳單 :[ 6100-B1-0001 ]! 不可取消確認 !"_s },
        { "a sales return", false, onlyFrom(3), u"此單據已有銷退單 :[ SR01-R1-0001 ]! 不可取消確認 !"_s },
        { "a work order", false, onlyFrom(2), u"此單據已有製令單號:[ MO01-M1 ]! 不可取消確認 !"_s },
        { "a requisition", false, onlyFrom(1), u"此單據已有請購單號:[ PR01-Q1 ]! 不可取消確認 !"_s },
        { "a purchase order", false, onlyFrom(0), u"此單據已有採購單號:[ PO01-P1 ]! 不可取消確認 !"_s },
        { "every reference void", false, [&] { everyReference(u"V"_s); }, QString() },
        { "a closing bill line of another kind", false,
            [&] {
                rows(u"ACRTB"_s, u"TB001,TB002,TB003,TB004,TB005,TB006,TB012"_s,
                    { { u"6100"_s, u"B1"_s, u"0001"_s, u"1"_s, u"SO01"_s, u"O1"_s, u"N"_s } });
            },
            QString() },
        { "kind 27 and y: un-confirmed over every reference", false,
            [&] {
                kind27();
                sql(u"UPDATE COPTC SET TC050='y'"_s);
                everyReference(u"N"_s);
            },
            QString() },
        { "kind 27 and Y: not exempt", false,
            [&] {
                kind27();
                sql(u"UPDATE COPTC SET TC050='Y'"_s);
                everyReference(u"N"_s);
            },
            u"已執行變更作業，不可取消確認 !"_s },
        { "credit Y equal to the balance", true,
            [&] {
                sql(u"UPDATE COPMA SET MA032='Y',MA088='2'"_s);
                sql(u"UPDATE COPMH SET MH007=2"_s);
                balance(83.22);
            },
            QString() },
        { "credit Y over the balance", true,
            [&] {
                sql(u"UPDATE COPMA SET MA032='Y',MA088='2'"_s);
                sql(u"UPDATE COPMH SET MH007=2"_s);
                balance(83.21);
            },
            u"已超過信用額度,不可確認: 83.22 > 83.21"_s },
        { "credit Y without MH001 3", true,
            [&] {
                sql(u"UPDATE COPMA SET MA032='Y'"_s);
                sql(u"UPDATE COPMH SET MH001='2'"_s);
                balance(0);
            },
            QString() },
        { "credit y over the balance", true,
            [&] {
                sql(u"UPDATE COPMA SET MA032='y',MA094=0.5"_s);
                sql(u"UPDATE COPMH SET MH001='2',MH007=2"_s);
                balance(20.8);
            },
            u"已超過信用額度,不可確認: 20.805 > 20.8"_s },
        { "credit y without MA088 3", true,
            [&] {
                sql(u"UPDATE COPMA SET MA032='y',MA088='2',MA094=0.5"_s);
                balance(0);
            },
            QString() },
        { "credit counter fails", true,
            [&] {
                sql(u"UPDATE COPMA SET MA032='Y'"_s);
                credit.raise(u"CreditCtrl"_s);
            },
            QString() },
        { "kind 27 without purchase prices", true,
            [&] {
                kind27();
                rows(u"MTPTD"_s, u"TD001,TD002,TD003"_s, { { u"SO01"_s, u"O1"_s, u"0001"_s } });
            },
            u"該訂單有未產生採購單價之資料,請先產生再確認 !"_s },
        { "kind 27 with every purchase price", true,
            [&] {
                kind27();
                rows(u"MTPTD"_s, u"TD001,TD002,TD003"_s,
                    { { u"SO01"_s, u"O1"_s, u"0001"_s }, { u"SO01"_s, u"O1"_s, u"0002"_s } });
            },
            QString() },
        { "kind 27 and y: neither credit nor prices", true,
            [&] {
                kind27();
                sql(u"UPDATE COPTC SET TC050='y'"_s);
                sql(u"UPDATE COPMA SET MA032='Y'"_s);
                balance(0);
            },
            QString() },
    };
    // Holds the tables the cases arrange as well as those a passing confirm writes, such as COPMB
    // and COPMG. A table a new case touches must be added here, or its rows leak into the cases
    // that follow.
    const QStringList tables { u"COPTC"_s, u"COPTD"_s, u"COPTE"_s, u"COPTH"_s, u"EPSTG"_s, u"EPSTB"_s,
        u"EPSTC"_s, u"ACRTB"_s, u"COPTJ"_s, u"MOCTA"_s, u"PURTB"_s, u"PURTD"_s, u"MTPTD"_s, u"CMSMQ"_s,
        u"COPMA"_s, u"COPMH"_s, u"COPMB"_s, u"COPMC"_s, u"COPMF"_s, u"COPMG"_s };
    // Written unconfirmed and captured once; un-confirm cases switch the status themselves after
    // each restore.
    order(u"SO01"_s, u"O1"_s, u"N"_s);
    const Snapshot fixture = snapshot(tables);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        restore(tables, fixture);
        // Must come before arrange(), so that a case can replace this large balance with its own.
        // Cases that say nothing about credit then cannot be refused for it.
        credit.answer(u"CreditCtrl"_s, QVariantList { 0, 0, 0, 0, 0, 0, 0, 1000000, 0 });
        // The order is marked confirmed directly instead of being posted. That is enough for the
        // checks, but the COPMF quantities do not contain this order's lines.
        if (!c.confirm)
            sql(u"UPDATE COPTC SET TC027='Y'"_s), sql(u"UPDATE COPTD SET TD021='Y'"_s);
        c.arrange();
        // masterFlag is evaluated after arrange(), so it sees the header as the case left it.
        const ConfirmOutcome out = confirm(
            kSalesOrder, { u"SO01"_s, u"O1"_s }, c.confirm, masterFlag(kSalesOrder, { u"SO01"_s, u"O1"_s }));
        expectChecked(out, c.confirm, c.message, orderStatus());
    }
}

TEST_F(SalesOrderPostingTest, APartlyPostedChangeEndsRight)
{
    ScopedCounters credit;
    credit.answer(u"CreditCtrl"_s, QVariantList { 0, 0, 0, 0, 0, 0, 0, 1000000, 0 });
    order(u"SO01"_s, u"O1"_s, u"Y"_s);
    change(u"SO01"_s, u"2"_s, u"N"_s);
    expectPartlyPostedEndsRight({ kSalesChange, { u"SO01"_s, u"O1"_s, u"2"_s },
        { u"COPTC"_s, u"COPTD"_s, u"COPTE"_s, u"COPTF"_s, u"COPTH"_s, u"MTPTD"_s, u"CMSMQ"_s, u"COPMA"_s,
            u"COPMB"_s, u"COPMC"_s, u"COPMF"_s },
        {},
        [this](bool) { failWrites(u"COPTF"_s, u"UPDATE"_s, u"NEW.TF004='0001' AND NEW.TF019<>OLD.TF019"_s); },
        u"SELECT TE029 FROM COPTE"_s });
}

TEST_F(SalesOrderPostingTest, APartlyPostedOrderEndsRight)
{
    order(u"SO01"_s, u"O1"_s, u"N"_s);
    // The failure is placed on the second line, so that the first one can already have written its
    // prices, reference quantity and item code.
    expectPartlyPostedEndsRight({ kSalesOrder, { u"SO01"_s, u"O1"_s },
        { u"COPTC"_s, u"COPTD"_s, u"COPMB"_s, u"COPMC"_s, u"COPMF"_s, u"COPMG"_s }, {},
        [this](bool) { failWrites(u"COPTD"_s, u"UPDATE"_s, u"NEW.TD003='0002' AND NEW.TD021<>OLD.TD021"_s); },
        u"SELECT TC027 FROM COPTC"_s });
}

// Separates what an un-confirm takes back from what it leaves: reference quantities return to
// their old value, while prices and registered codes stay.
TEST_F(SalesOrderPostingTest, OrderRoundTripKeepsPricesAndMovesReferenceQuantities)
{
    order(u"SO01"_s, u"O1"_s, u"N"_s);
    const QStringList tables { u"COPTC"_s, u"COPTD"_s, u"COPMB"_s, u"COPMC"_s, u"COPMF"_s, u"COPMG"_s };
    // The lambda runs while the order is confirmed. The returned list holds what still differs
    // from the start after the un-confirm.
    const QStringList left = roundTrip(kSalesOrder, { u"SO01"_s, u"O1"_s }, tables, {}, [&] {
        // 10.5 plus the ordered 2.5 gives 13, and the one update raises FLAG from 5 to 6.
        EXPECT_EQ(row(u"SELECT MF009,FLAG FROM COPMF WHERE MF002='01'"_s), u"13|6"_s);
        // The second row wraps its FLAG.
        EXPECT_EQ(row(u"SELECT MF009,FLAG FROM COPMF WHERE MF002='02'"_s), u"24|1"_s);
        // Only A appears, since the order line for B carries no customer code in TD014.
        EXPECT_EQ(rowList(u"SELECT MG001,MG002,MG003 FROM COPMG"_s), QStringList { u"C001|A|CA-1"_s });
    });
    // The price list keeps what the confirm gave it (B's price restated with tax,
    // as its row holds prices); the register keeps its code.
    EXPECT_EQ(left,
        (QStringList { u"COPMB[C001|A|PCS|NTD|20240101].MB009: 20240101 -> 20240305"_s,
            u"COPMB[C001|B|PCS|NTD|20240101].MB008: 3 -> 3.68"_s,
            u"COPMB[C001|B|PCS|NTD|20240101].MB009: 20240101 -> 20240305"_s,
            u"COPMC[C001|A|PCS|NTD|20240101|0].MC006: 9 -> 10.25"_s, u"COPMG[C001|A|CA-1]: added"_s }));
    // The quantity is back to 10.5, but FLAG counts both updates, 5 to 6 to 7. This is why the row
    // is checked by itself.
    EXPECT_EQ(row(u"SELECT MF009,FLAG FROM COPMF WHERE MF002='01'"_s), u"10.5|7"_s);
}

// A reference row is moved only if it exists and its item equals the line's. A mismatch is passed
// over without failing the order, whereas an error while computing the quantity fails the line as
// a whole.
TEST_F(SalesOrderPostingTest, OrderReferenceQuantitiesOnlyForTheirItemAndAFailingCounterFailsTheLine)
{
    order(u"SO01"_s, u"O1"_s, u"N"_s);
    // A row of another item, and a line pointing at no row: nothing moves.
    sql(u"UPDATE COPMF SET MF003='X' WHERE MF002='01'"_s);
    // No COPMF row has MF002 "09", so the second line has nothing to move.
    sql(u"UPDATE COPTD SET TD028='09' WHERE TD003='0002'"_s);
    // The snapshot is taken after the two updates above, so that it compares only what the confirm
    // does.
    const Snapshot before = snapshot({ u"COPMF"_s });
    ConfirmOutcome out
        = confirm(kSalesOrder, { u"SO01"_s, u"O1"_s }, true, masterFlag(kSalesOrder, { u"SO01"_s, u"O1"_s }));
    EXPECT_TRUE(out.verdict) << out.errMsg.toStdString();
    EXPECT_EQ(diff(before, snapshot({ u"COPMF"_s })), QStringList());

    // Confirmed again with the counter failing: no line goes through, the register stays empty.
    sql(u"DELETE FROM COPMG"_s);
    sql(u"UPDATE COPTC SET TC027='N'"_s);
    // TD028 is set on both lines, so the line for B now points at row 01 as well.
    sql(u"UPDATE COPTD SET TD021='N',TD028='01'"_s);
    sql(u"UPDATE COPMF SET MF003='A' WHERE MF002='01'"_s);
    ScopedCounters counters;
    counters.raise(u"QtyDTos"_s);
    out = confirm(kSalesOrder, { u"SO01"_s, u"O1"_s }, true, masterFlag(kSalesOrder, { u"SO01"_s, u"O1"_s }));
    EXPECT_FALSE(out.verdict);
    // The order ends as "U", neither confirmed nor back at "N", because its lines failed after the
    // confirm had begun.
    EXPECT_EQ(value(orderStatus()), u"U"_s);
    // The register was emptied above. A count of 0 shows that a failed line does not leave its
    // item code behind.
    EXPECT_EQ(value(u"SELECT COUNT(*) FROM COPMG"_s), u"0"_s);
    EXPECT_EQ(row(u"SELECT MF009 FROM COPMF WHERE MF002='01'"_s), u"10.5"_s);
    // The error text carries a fixed label for the place that failed, and the test expects it
    // character by character, including the trailing blank.
    EXPECT_TRUE(out.errLines.contains(u"COPMF LINE[94] "_s)) << out.errLines.toStdString();
}

// ===== order changes

TEST_F(SalesOrderPostingTest, ChangeChecksRefuseInTheirOrder)
{
    struct Case {
        const char *name;
        bool confirm;
        std::function<void()> arrange; // on version 2, N to confirm, Y to un-confirm
        QString message;
        QString date = u"20240305"_s;
    };
    ScopedCounters credit;
    // Turns the customer's credit check on and sets the balance together, because the balance has
    // no effect while MA032 is "N".
    const auto creditY = [&](double xBalance) {
        sql(u"UPDATE COPMA SET MA032='Y'"_s);
        credit.answer(u"CreditCtrl"_s, QVariantList { 0, 0, 0, 0, 0, 0, 0, xBalance, 0 });
    };
    const QList<Case> cases {
        { "version 1 not confirmed", true, [&] { change(u"SO01"_s, u"1"_s, u"N"_s); },
            u"該變更單有較小版次之變更單,請先確認之!"_s },
        { "version 1 in process", true, [&] { change(u"SO01"_s, u"1"_s, u"U"_s); },
            u"該變更單有較小版次之變更單,請先確認之!"_s },
        { "version 1 void", true, [&] { change(u"SO01"_s, u"1"_s, u"V"_s); }, QString() },
        { "version 1 confirmed", true, [&] { change(u"SO01"_s, u"1"_s, u"Y"_s); }, QString() },
        { "version 10 not confirmed", true, [&] { change(u"SO01"_s, u"10"_s, u"N"_s); }, QString() },
        { "version 3 exists", false, [&] { change(u"SO01"_s, u"3"_s, u"N"_s); },
            u"該變更單有較大版次之變更單!"_s },
        { "version 10 void", false, [&] { change(u"SO01"_s, u"10"_s, u"V"_s); },
            u"該變更單有較大版次之變更單!"_s },
        { "a date before the document date", true, [] {}, u"變更日期不可小於單據日期!"_s, u"20240304"_s },
        { "the document date", true, [] {}, QString() },
        { "a whole-order change", false, [&] { sql(u"UPDATE COPTE SET TE005='Y'"_s); },
            u"該變更單已整張結案, 不可取消確認!"_s },
        { "a delivered line", false,
            [&] {
                rows(u"COPTH"_s, u"TH001,TH002,TH003,TH014,TH015,TH016,TH020"_s,
                    { { u"SD01"_s, u"S1"_s, u"0002"_s, u"SO01"_s, u"O1"_s, u"0001"_s, u"N"_s } });
            },
            u"此單據已有銷貨單號 :[ SD01 - S1 - 0002 ]!"_s },
        { "a void delivery", false,
            [&] {
                rows(u"COPTH"_s, u"TH001,TH002,TH003,TH014,TH015,TH016,TH020"_s,
                    { { u"SD01"_s, u"S1"_s, u"0002"_s, u"SO01"_s, u"O1"_s, u"0001"_s, u"V"_s } });
            },
            QString() },
        { "credit: the increase equals the balance", true, [&] { creditY(17.58); }, QString() },
        { "credit: the increase over the balance", true, [&] { creditY(17.57); },
            u"已超過信用額度,不可確認: 17.58 > 17.57"_s },
        { "credit y with a ratio of 0 and a balance below 0", true,
            [&] {
                sql(u"UPDATE COPMA SET MA032='y',MA094=0"_s);
                credit.answer(u"CreditCtrl"_s, QVariantList { 0, 0, 0, 0, 0, 0, 0, -0.01, 0 });
            },
            u"已超過信用額度,不可確認: 0 > -0.01"_s },
        { "kind 27 without purchase prices", true,
            [&] {
                sql(u"UPDATE CMSMQ SET MQ003='27' WHERE MQ001='SO01'"_s);
                rows(u"MTPTD"_s, u"TD001,TD002,TD003"_s, { { u"SO01"_s, u"O1"_s, u"0001"_s } });
            },
            u"該訂單有未產生採購單價之資料,請先產生再確認 !"_s },
        { "kind 27 and y: every check passed over", true,
            [&] {
                sql(u"UPDATE CMSMQ SET MQ003='27' WHERE MQ001='SO01'"_s);
                sql(u"UPDATE COPTE SET TE045='y'"_s);
                change(u"SO01"_s, u"1"_s, u"N"_s);
                creditY(0);
            },
            QString(), u"20240301"_s },
    };
    const QStringList tables { u"COPTC"_s, u"COPTD"_s, u"COPTE"_s, u"COPTF"_s, u"COPTH"_s, u"MTPTD"_s,
        u"CMSMQ"_s, u"COPMA"_s, u"COPMB"_s, u"COPMC"_s, u"COPMF"_s };
    // The order is already confirmed and version 2 is not: the state in which a change can be
    // confirmed.
    order(u"SO01"_s, u"O1"_s, u"Y"_s);
    change(u"SO01"_s, u"2"_s, u"N"_s);
    const Snapshot fixture = snapshot(tables);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        restore(tables, fixture);
        // Set before both the preparing confirm and arrange(), so that the former cannot meet a
        // case's small balance and the latter can still override this one.
        credit.answer(u"CreditCtrl"_s, QVariantList { 0, 0, 0, 0, 0, 0, 0, 1000000, 0 });
        // Un-confirm cases need a really posted change, because taking it back works on the order
        // lines it altered and added. A changed status alone would not provide them.
        if (!c.confirm) {
            // Version 2 as its confirm left it.
            ASSERT_TRUE(confirm(kSalesChange, { u"SO01"_s, u"O1"_s, u"2"_s }, true, 1).verdict);
        }
        // Runs after the preparing confirm on purpose. Setting TE005 to "Y" earlier, for example,
        // would have made that confirm close the whole order instead of applying its lines.
        c.arrange();
        const ConfirmOutcome out = confirm(kSalesChange, { u"SO01"_s, u"O1"_s, u"2"_s }, c.confirm,
            masterFlag(kSalesChange, { u"SO01"_s, u"O1"_s, u"2"_s }), c.date);
        expectChecked(out, c.confirm, c.message, changeStatus(u"2"_s));
    }
}

// Uses 9 and 10 because their order as text is the reverse of their order as numbers: "10" sorts
// before "9". Confirms must go upwards and un-confirms downwards.
TEST_F(SalesOrderPostingTest, VersionsCompareAsNumbers)
{
    order(u"SO01"_s, u"O1"_s, u"Y"_s);
    change(u"SO01"_s, u"9"_s, u"N"_s);
    change(u"SO01"_s, u"10"_s, u"N"_s);
    // Reads the FLAG anew on every run, since version 10 is confirmed twice and each version is
    // later un-confirmed, with updates to their headers in between.
    const auto run = [&](const QString &xVersion, bool xDo) {
        return confirm(kSalesChange, { u"SO01"_s, u"O1"_s, xVersion }, xDo,
            masterFlag(kSalesChange, { u"SO01"_s, u"O1"_s, xVersion }));
    };
    expectChecked(
        run(u"10"_s, true), true, u"該變更單有較小版次之變更單,請先確認之!"_s, changeStatus(u"10"_s));
    expectChecked(run(u"9"_s, true), true, QString(), changeStatus(u"9"_s));
    expectChecked(run(u"10"_s, true), true, QString(), changeStatus(u"10"_s));
    // Version 9 cannot be taken back while 10 exists; the next call shows that 10, having nothing
    // above it, can.
    expectChecked(run(u"9"_s, false), false, u"該變更單有較大版次之變更單!"_s, changeStatus(u"9"_s));
    expectChecked(run(u"10"_s, false), false, QString(), changeStatus(u"10"_s));
}

TEST_F(SalesOrderPostingTest, ChangeRoundTripAppliesAndTakesBackTheVersion)
{
    order(u"SO01"_s, u"O1"_s, u"Y"_s);
    change(u"SO01"_s, u"1"_s, u"N"_s);
    const QStringList tables { u"COPTC"_s, u"COPTD"_s, u"COPTE"_s, u"COPTF"_s, u"COPMB"_s, u"COPMC"_s,
        u"COPMF"_s };
    // The three excluded columns are the price list values that a confirm writes and an un-confirm
    // leaves, so they would show up as differences here.
    const QStringList left = roundTrip(kSalesChange, { u"SO01"_s, u"O1"_s, u"1"_s }, tables,
        { u"COPMB.MB008"_s, u"COPMB.MB009"_s, u"COPMC.MC006"_s }, [&] {
            // 0001 is altered, 0002 is not named by the change and stays as it was, and 0003 is
            // created as confirmed.
            EXPECT_EQ(rowList(u"SELECT TD003,TD004,TD008,TD011,TD012,TD021 FROM COPTD ORDER BY TD003"_s),
                (QStringList {
                    u"0001|A|3.75|10.5|39.38|Y"_s, u"0002|B|4|3.5|14|Y"_s, u"0003|B|1.5|2|3|Y"_s }));
            // The header's new values and the totals of its lines: 56.38 at 5% excluded.
            EXPECT_EQ(row(u"SELECT TC010,TC029,TC030,TC031 FROM COPTC"_s), u"新地址|56.38|2.82|9.25"_s);
            // Only the difference moves: 10.5 + 3.75 - 2.5 = 11.75. FLAG rises by two, from 5 to
            // 7, and the un-confirm adds two more.
            EXPECT_EQ(row(u"SELECT MF009,FLAG FROM COPMF WHERE MF002='01'"_s), u"11.75|7"_s);
            EXPECT_EQ(value(changeStatus(u"1"_s)), u"Y"_s);
        });
    // Text columns the change carries as null come back as empty texts.
    QStringList changed;
    // Only differences from null to an empty text are dropped. A lost value would still be
    // reported, because its left side would not be <null>.
    for (const QString &difference : left)
        if (!difference.endsWith(u"<null> -> "_s))
            changed << difference;
    EXPECT_EQ(changed, QStringList());
    EXPECT_EQ(row(u"SELECT MF009,FLAG FROM COPMF WHERE MF002='01'"_s), u"10.5|9"_s);
}

// Calls the header updater directly, so that the quantity and tax modes can be passed as arguments
// rather than taken from the settings.
TEST_F(SalesOrderPostingTest, HeaderTotalsByQuantityAndTaxMode)
{
    order(u"SO01"_s, u"O1"_s, u"Y"_s);
    // The values are chosen to make the modes differ. Both lines get the same amount of 10.08,
    // whose tax of 0.504 rounds differently alone than summed, and TD024 of 0.75 has no whole
    // part.
    sql(u"UPDATE COPTD SET TD024=0.75,TD012=10.08,TD030=1.5,TD031=2,TD032=0.25,TD034=0.5"_s);
    change(u"SO01"_s, u"1"_s, u"Y"_s);
    struct Case {
        const char *name;
        QString quantityMode, taxMode;
        QString totals; // TC029|TC030|TC031|TC043|TC044|TC046
    };
    const QList<Case> cases {
        { "fractions, one tax call", u"1"_s, u"1"_s, u"20.16|1.01|8|3|4|1.5"_s },
        { "whole parts, one tax call", u"2"_s, u"1"_s, u"20.16|1.01|6|3|4|1.5"_s },
        { "whole parts, tax per line", u"3"_s, u"2"_s, u"20.16|1|6|3|4|1.5"_s },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // COPTC is put back after each case, so every mode computes from the same header.
        rolledBack({ u"COPTC"_s }, [&] {
            TUpdateCOPTC updater(kSalesChange, dm->ADOConnection1, dm.get());
            // "this->" is required: the new variable hides the method of the same name already
            // within its own initializer.
            auto source = this->source(u"SELECT * FROM COPTE"_s);
            QVariant msg;
            ASSERT_TRUE(updater.update(*source, u"A"_s, msg,
                QVariantList { u"20240305"_s, u"DEMO"_s, c.quantityMode, c.taxMode }, userData()));
            EXPECT_EQ(row(u"SELECT TC029,TC030,TC031,TC043,TC044,TC046 FROM COPTC"_s), c.totals);
            EXPECT_EQ(msg.toStringList().value(0), QString());
        });
    }
    // A failing tax counter: alerted, nothing written.
    ScopedCounters counters;
    // Raised only after the cases above, which need the working tax counter.
    counters.raise(u"Tax"_s);
    const Snapshot before = snapshot({ u"COPTC"_s });
    {
        TUpdateCOPTC updater(kSalesChange, dm->ADOConnection1, dm.get());
        auto source = this->source(u"SELECT * FROM COPTE"_s);
        QVariant msg;
        EXPECT_FALSE(updater.update(
            *source, u"A"_s, msg, QVariantList { u"20240305"_s, u"DEMO"_s, u"1"_s, u"1"_s }, userData()));
        // The first entry of msg tells the caller how the update went: "skip" here, empty after a
        // success.
        EXPECT_EQ(msg.toStringList().value(0), u"skip"_s);
        EXPECT_TRUE(updater.AlertFile.contains(u"TRANSMANAGERS-TXNCOPI07:COPTF LINE[212] "_s))
            << updater.AlertFile.toStdString();
    }
    EXPECT_EQ(diff(before, snapshot({ u"COPTC"_s })), QStringList());
}

// A whole-order change closes lines instead of applying its own line values. It normally cannot be
// taken back; kind 27 with TE045 "y" lifts that, and the lines then reopen according to what was
// delivered.
TEST_F(SalesOrderPostingTest, WholeOrderChangeClosesEveryLineAndAnExemptOneReopensThem)
{
    order(u"SO01"_s, u"O1"_s, u"Y"_s);
    // 2.5 delivered of 2.5 ordered makes this line complete, which matters only when it is
    // reopened. FLAG 999 shows the wrap to 1 in the closing update.
    sql(u"UPDATE COPTD SET TD009=2.5,FLAG=999 WHERE TD003='0001'"_s);
    // 1 of 4 is delivered, so this line must come back open.
    sql(u"UPDATE COPTD SET TD009=1 WHERE TD003='0002'"_s);
    change(u"SO01"_s, u"1"_s, u"N"_s, true);
    const Snapshot before = snapshot({ u"COPMB"_s, u"COPMC"_s, u"COPMF"_s });
    // 1 is the FLAG that change() gives a new header, so it need not be looked up.
    ConfirmOutcome out = confirm(kSalesChange, { u"SO01"_s, u"O1"_s, u"1"_s }, true, 1);
    expectChecked(out, true, QString(), changeStatus(u"1"_s));
    // Closed with "y", no line values, the header's values but not its totals.
    EXPECT_EQ(rowList(u"SELECT TD003,TD008,TD016,FLAG FROM COPTD ORDER BY TD003"_s),
        (QStringList { u"0001|2.5|y|1"_s, u"0002|4|y|2"_s }));
    // The address is taken over, but the totals stay at the order's own figures, because no line
    // quantity or amount has changed.
    EXPECT_EQ(row(u"SELECT TC010,TC029,TC030,TC031 FROM COPTC"_s), u"新地址|39.63|1.98|6.5"_s);
    EXPECT_EQ(diff(before, snapshot({ u"COPMB"_s, u"COPMC"_s, u"COPMF"_s })), QStringList());

    out = confirm(kSalesChange, { u"SO01"_s, u"O1"_s, u"1"_s }, false,
        masterFlag(kSalesChange, { u"SO01"_s, u"O1"_s, u"1"_s }));
    expectChecked(out, false, u"該變更單已整張結案, 不可取消確認!"_s, changeStatus(u"1"_s));

    // Exempt: each line reopens by its deliveries, the change's lines go back to "N".
    sql(u"UPDATE CMSMQ SET MQ003='27' WHERE MQ001='SO01'"_s);
    // Both halves of the exemption are needed: kind 27 on the type above and the lower-case "y" on
    // the change.
    sql(u"UPDATE COPTE SET TE045='y'"_s);
    out = confirm(kSalesChange, { u"SO01"_s, u"O1"_s, u"1"_s }, false,
        masterFlag(kSalesChange, { u"SO01"_s, u"O1"_s, u"1"_s }));
    expectChecked(out, false, QString(), changeStatus(u"1"_s));
    EXPECT_EQ(rowList(u"SELECT TD003,TD016 FROM COPTD ORDER BY TD003"_s),
        (QStringList { u"0001|Y"_s, u"0002|N"_s }));
    EXPECT_EQ(rowList(u"SELECT TF019 FROM COPTF"_s), (QStringList { u"N"_s, u"N"_s }));
    EXPECT_EQ(row(u"SELECT TC010 FROM COPTC"_s), u"舊地址"_s);

    // Exempt and confirmed again: still the whole order, no line values.
    out = confirm(kSalesChange, { u"SO01"_s, u"O1"_s, u"1"_s }, true,
        masterFlag(kSalesChange, { u"SO01"_s, u"O1"_s, u"1"_s }));
    expectChecked(out, true, QString(), changeStatus(u"1"_s));
    EXPECT_EQ(rowList(u"SELECT TD003,TD008,TD016 FROM COPTD ORDER BY TD003"_s),
        (QStringList { u"0001|2.5|y"_s, u"0002|4|y"_s }));
}

TEST_F(SalesOrderPostingTest, PurchaseVersionMarksItsOrderAndAFailureKeepsTheChangeInProcess)
{
    sql(u"UPDATE CMSMQ SET MQ003='27' WHERE MQ001='SO27'"_s);
    order(u"SO27"_s, u"O1"_s, u"Y"_s);
    rows(u"MTPTD"_s, u"TD001,TD002,TD003"_s,
        { { u"SO27"_s, u"O1"_s, u"0001"_s }, { u"SO27"_s, u"O1"_s, u"0003"_s } });
    // One row for the order, with no version in it. Both marks start as "Y", so that the confirm's
    // switch to "N" and the way back can be seen.
    rows(u"MTPTE"_s, u"TE001,TE002,TE007,TE008"_s, { { u"SO27"_s, u"O1"_s, u"Y"_s, u"Y"_s } });
    change(u"SO27"_s, u"9"_s, u"N"_s);
    const QString status = u"SELECT TE029 FROM COPTE WHERE TE001='SO27'"_s;
    ConfirmOutcome out = confirm(kSalesChange, { u"SO27"_s, u"O1"_s, u"9"_s }, true, 1);
    expectChecked(out, true, QString(), status);
    EXPECT_EQ(row(u"SELECT TE007,TE008 FROM MTPTE"_s), u"N|N"_s);
    // The un-confirm must set both marks back to "Y", which also restores the starting point for
    // the failing run below.
    out = confirm(kSalesChange, { u"SO27"_s, u"O1"_s, u"9"_s }, false,
        masterFlag(kSalesChange, { u"SO27"_s, u"O1"_s, u"9"_s }));
    expectChecked(out, false, QString(), status);
    EXPECT_EQ(row(u"SELECT TE007,TE008 FROM MTPTE"_s), u"Y|Y"_s);

    // The mark fails: the lines stay applied, the change stays "U" and the run fails.
    failWrites(u"MTPTE"_s, u"UPDATE"_s, u"1"_s);
    // The condition given to failWrites above holds for every row, so the first update of MTPTE
    // fails, whatever it sets.
    out = confirm(kSalesChange, { u"SO27"_s, u"O1"_s, u"9"_s }, true,
        masterFlag(kSalesChange, { u"SO27"_s, u"O1"_s, u"9"_s }));
    EXPECT_FALSE(out.verdict);
    // "U" shows that the failure came after the lines but before the change was completed. What
    // the lines wrote is not taken back, as the next two checks confirm.
    EXPECT_EQ(value(status), u"U"_s);
    EXPECT_EQ(rowList(u"SELECT TF019 FROM COPTF"_s), (QStringList { u"Y"_s, u"Y"_s }));
    EXPECT_EQ(row(u"SELECT TD008 FROM COPTD WHERE TD003='0001'"_s), u"3.75"_s);
    EXPECT_EQ(row(u"SELECT TE007,TE008 FROM MTPTE"_s), u"Y|Y"_s);
}

// ===== the letter-of-credit number

TEST_F(SalesOrderPostingTest, HeaderTakesTheLetterOfCreditNumber)
{
    order(u"SO01"_s, u"O1"_s, u"Y"_s);
    // TC017 starts with a recognizable number, so that a kept, a cleared and a replaced value can
    // be told apart. FLAG 999 makes each update end at 1.
    sql(u"UPDATE COPTC SET FLAG=999,TC017='OLD'"_s);
    rows(u"EPSTG"_s, u"TG001,TG002,TG003,TG004"_s, { { u"LC01"_s, u"L1"_s, u"SO01"_s, u"O1"_s } });
    // The two lines differ in TK104, which decides the un-confirm: filled, the header keeps the
    // number it has; empty, the number is cleared.
    rows(u"EPSTK"_s, u"TK001,TK002,TK003,TK004,TK005,TK104"_s,
        { { u"LK01"_s, u"K1"_s, u"0001"_s, u"SO01"_s, u"O1"_s, u"0001"_s },
            { u"LK01"_s, u"K1"_s, u"0002"_s, u"SO01"_s, u"O1"_s, QString() } });
    struct Case {
        const char *name;
        QString code, sourceSql, action, number; // number: TC017 after the call
    };
    // The number written comes from the second argument, "LC-9", not from the source row's own
    // code L1. The un-confirm cases get the same argument and must not write it.
    const QList<Case> cases {
        { "letter confirmed", u"TXNEPSI08"_s, u"SELECT * FROM EPSTG"_s, u"A"_s, u"LC-9"_s },
        { "letter un-confirmed", u"TXNEPSI08"_s, u"SELECT * FROM EPSTG"_s, u"B"_s, QString() },
        { "change confirmed", u"TXNEPSI11"_s, u"SELECT * FROM EPSTK WHERE TK003='0001'"_s, u"A"_s,
            u"LC-9"_s },
        { "change un-confirmed with TK104", u"TXNEPSI11"_s, u"SELECT * FROM EPSTK WHERE TK003='0001'"_s,
            u"B"_s, u"OLD"_s },
        { "change un-confirmed without TK104", u"TXNEPSI11"_s, u"SELECT * FROM EPSTK WHERE TK003='0002'"_s,
            u"B"_s, QString() },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Every case starts again from "OLD" and 999, because the header is put back after each
        // one.
        rolledBack({ u"COPTC"_s }, [&] {
            TUpdateCOPTC updater(c.code, dm->ADOConnection1, dm.get());
            auto source = this->source(c.sourceSql);
            QVariant msg;
            ASSERT_TRUE(updater.update(
                *source, c.action, msg, QVariantList { u"20240305"_s, u"LC-9"_s }, userData()));
            // FLAG is 1 in all cases, so the header is updated even where TC017 keeps its value.
            EXPECT_EQ(row(u"SELECT TC017,FLAG FROM COPTC"_s), c.number + u"|1"_s);
            // On success msg holds an empty first entry, then the table and the key of the order
            // that was written.
            EXPECT_EQ(msg.toStringList(), (QStringList { QString(), u"COPTC"_s, u"SO01 O1"_s }));
        });
    }
}

} // namespace
} // namespace qntest
