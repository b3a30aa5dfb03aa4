// Ledger vouchers ("TXNACTI10", "TXNACTI80") and bank deposit and withdrawal
// documents ("TXNNOTI02") confirmed and un-confirmed through the factory: the
// checks that refuse a voucher, and the account balances a bank document moves,
// its own account once per run even when a line fails.
#include "posting/engines/TxnACTI10.h"
#include "posting/engines/TxnNOTI02.h"
#include "posting/kit/PostingKit.h"

using namespace Qt::StringLiterals;

namespace qntest {
namespace {

// Confirms and un-confirms whole documents and compares status, balances and messages. The voucher
// cases start from a voucher that passes, vary a detail and expect either success or one message.
// The bank cases follow the amounts that reach NOTMB and must come back when the document is
// un-confirmed. Where a test sets a fault with failWrites(), the run stops part way, and a further
// run must bring the document to the state a clean run would have given.
const QString kVoucher = u"TXNACTI10"_s;
const QString kVoucher80 = u"TXNACTI80"_s;
const QString kBank = u"TXNNOTI02"_s;

// The master data of SetUp() is chosen so that the documents built by the helpers pass as they
// stand. Head and lines are written by separate calls and need the same status: "N" before a
// confirm, "Y" before an un-confirm.
class LedgerBankPostingTest : public PostingKit {
protected:
    QStringList erpTables() const override
    {
        return { u"ACTTA"_s, u"ACTTB"_s, u"ACTMA"_s, u"ACTMH"_s, u"ACTMN"_s, u"ACTME"_s, u"ACTMF"_s,
            u"CMSME"_s, u"CMSMV"_s, u"COPMA"_s, u"PURMA"_s, u"NOTTF"_s, u"NOTTG"_s, u"NOTMB"_s };
    }

    void SetUp() override
    {
        PostingKit::SetUp();
        setCMSMA(parameters());
        // B1 and 01 are the key that parameters() names, and the closed period ends on 20240229. A
        // voucher must be dated later: 20240301 passes, 20240229 is refused.
        rows(u"ACTMH"_s, u"MH001,MH002,MH004"_s, { { u"B1"_s, u"01"_s, u"20240229"_s } });
        // The account 1123: item 1 a customer (rule 4), item 2 an ACTMF item
        // (rule 2), a department within D00-D05.
        rows(u"ACTMA"_s, u"MA001,MA002,MA005,MA008,MA009,MA012,MA013,MA014,MA015,MA016"_s,
            { { u"1123"_s, u"應收帳款"_s, u"1"_s, u"2"_s, u"Y"_s, u"1"_s, u"4"_s, u"9"_s, u"2"_s, u"Y"_s } });
        // This name and the one in ACTMF must equal what voucherLine() writes to TB017 and TB018,
        // because some item rules compare them.
        rows(u"COPMA"_s, u"MA001,MA002"_s, { { u"C001"_s, u"甲客戶"_s } });
        rows(u"ACTMF"_s, u"MF001,MF002,MF003"_s, { { u"2"_s, u"F1"_s, u"費用甲"_s } });
        // D09 exists but lies outside D00-D05, and D02 lies inside but does not exist, so a case
        // can fail the range check or the existence check alone.
        rows(u"CMSME"_s, u"ME001,ME002"_s, { { u"D01"_s, u"業務部"_s }, { u"D09"_s, u"總務部"_s } });
        rows(u"ACTME"_s, u"ME001,ME002,ME003"_s, { { u"1123"_s, u"D00"_s, u"D05"_s } });
        // The open item that item 1 of a line offsets: 100, of which 20 offset.
        rows(u"ACTMN"_s, u"MN001,MN002,MN003,MN005,MN006,MN007,MN008,MN014,MN019,MN020"_s,
            { { u"1123"_s, u"1"_s, u"C001"_s, u"V0"_s, u"0009"_s, u"0001"_s, -1, 100, 20, u"N"_s } });
        rows(u"CMSMQ"_s, u"MQ001,MQ003"_s, { { u"BD"_s, u"81"_s }, { u"BW"_s, u"82"_s } });
    }

    // The closed period's key (Sys020, Sys018) and bank documents from 2024-03 (Sys021).
    static QMap<QString, QString> parameters()
    {
        // MA021 202403 makes 20240301 the first date on which a bank document can be confirmed or
        // un-confirmed.
        return { { u"MA001"_s, u"1"_s }, { u"MA018"_s, u"01"_s }, { u"MA020"_s, u"B1"_s },
            { u"MA021"_s, u"202403"_s } };
    }

    // The voucher V1-0001, balanced at 100.5.
    void voucher(const QString &xStatus)
    {
        rows(u"ACTTA"_s, u"TA001,TA002,TA003,TA007,TA008,TA010,TA011,FLAG"_s,
            { { u"V1"_s, u"0001"_s, u"20240301"_s, 100.5, 100.5, xStatus, u"N"_s, 1 } });
    }

    // A voucher line on 1123 that passes every line check; xOffset the amount
    // that offsets the open item V0-0009-0001 (0: none).
    void voucherLine(const QString &xSeq, const QString &xStatus, double xOffset = 0)
    {
        // An offset also fills the key of the open item: 50 puts V0, 0009 and 0001 into TB021 to
        // TB023, while 0 leaves them empty and the line offsets nothing.
        const QString open = xOffset != 0 ? u"V0"_s : QString();
        rows(u"ACTTB"_s,
            u"TB001,TB002,TB003,TB004,TB005,TB006,TB008,TB009,TB015,TB016,TB017,TB018,TB021,TB022,TB023,"
            u"TB024,"
            "FLAG"_s,
            { { u"V1"_s, u"0001"_s, xSeq, 1, u"1123"_s, u"D01"_s, u"C001"_s, u"F1"_s, xOffset, xStatus,
                u"甲客戶"_s, u"費用甲"_s, open, xOffset != 0 ? u"0009"_s : QString(),
                xOffset != 0 ? u"0001"_s : QString(), QString(), 1 } });
    }

    void set(const QString &xTable, const QString &xAssignments)
    {
        // There is no WHERE, so each row of the table changes. That suits cases with one voucher
        // and one line; with two lines both would be altered.
        rawSql(u"UPDATE "_s + xTable + u" SET "_s + xAssignments);
    }

    struct VoucherCase {
        const char *name;
        bool confirm;
        std::function<void()> arrange; // after the voucher and its line 0001
        QString message; // empty: passes
    };
    void runVoucherCases(const QString &xCode, const QList<VoucherCase> &xCases);

    // A bank document of type xType (nature "81" for BD): its own account A1,
    // totals 1000 and 30000, factor 30.
    void bankDocument(const QString &xType, const QString &xStatus, const QString &xJournal = u"N"_s)
    {
        // The totals are fixed and do not follow from the lines. The own account moves by them:
        // lines of 1000, 400, 100 and 70 still move A1 by 1000 and 30000.
        rows(u"NOTTF"_s, u"TF001,TF002,TF003,TF004,TF005,TF006,TF010,TF011,TF013,TF014,TF016,FLAG"_s,
            { { xType, u"0001"_s, u"20240301"_s, u"A1"_s, u"NTD"_s, 30, xStatus, u"20240301"_s, 1000, 30000,
                xJournal, 1 } });
    }

    // A line: kind, the account it names and whether it moves it, amount, fee and its side.
    void bankLine(const QString &xType, const QString &xSeq, const QString &xKind, const QString &xAccount,
        const QString &xMoves, double xAmount, double xFee, const QString &xFeeSide, const QString &xStatus)
    {
        // A line changes the balance of xAccount when xMoves is "1"; with "N" it leaves it alone
        // even if an account is named. The document's own account stands in TF004 of the head, not
        // here.
        rows(u"NOTTG"_s, u"TG001,TG002,TG003,TG004,TG005,TG008,TG010,TG011,TG014,TG015,FLAG"_s,
            { { xType, u"0001"_s, xSeq, xKind, xAccount, xAmount, xStatus, xMoves, xFee, xFeeSide, 1 } });
    }

    QStringList balances()
    {
        // FLAG shows whether and how often a row was written: a new row has 1, a later write makes
        // 3 into 4, and 999 goes back to 1.
        return rowList(u"SELECT MB001,MB002,MB003,MB004,FLAG FROM NOTMB ORDER BY MB001"_s);
    }
};

// The snapshot is taken before a voucher exists, so restoring it removes the last case's voucher
// and undoes what arrange did to ACTMA and ACTMH. A case that edits another table needs that table
// in the list as well.
void LedgerBankPostingTest::runVoucherCases(const QString &xCode, const QList<VoucherCase> &xCases)
{
    const QStringList tables { u"ACTTA"_s, u"ACTTB"_s, u"ACTMA"_s, u"ACTMH"_s };
    const Snapshot fixture = snapshot(tables);
    for (const VoucherCase &c : xCases) {
        SCOPED_TRACE(c.name);
        restore(tables, fixture);
        const QString status = c.confirm ? u"N"_s : u"Y"_s;
        voucher(status);
        voucherLine(u"0001"_s, status);
        // arrange edits rows that are already there, so it has to follow voucher() and
        // voucherLine() and come before the run.
        c.arrange();
        expectChecked(confirm(xCode, { u"V1"_s, u"0001"_s }, c.confirm, 0), c.confirm, c.message,
            u"SELECT TA010 FROM ACTTA"_s);
    }
}

// ===== ledger vouchers

TEST_F(LedgerBankPostingTest, VoucherChecks)
{
    const QString closed = u"傳票日期所屬年期需大於會計關帳年期!"_s;
    // One text answers for a wrong account, item, department or open item. The message cannot tell
    // which check refused, so a case has to break a single thing to prove its check.
    const QString wrong = u"序號0001 的科目或立沖帳或部門有誤!"_s;
    const QString account = u"ACTMA"_s;
    auto line = [&](const QString &xAssignments) { set(u"ACTTB"_s, xAssignments); };
    // The account's rules, then the line.
    auto rules = [&](const QString &xAccount, const QString &xLine) {
        // The two strings are captured by copy because the parameters are gone when the case runs;
        // line and account are captured by reference and live until the test ends.
        return [&, xAccount, xLine] {
            set(account, xAccount);
            line(xLine);
        };
    };
    // In these cases rule 1 forbids a code, rule 2 allows one and compares its name, rule 3
    // requires one, and rule 4 requires one with the right name. A code of blanks counts as none
    // for item 1 but as a code for item 2, so rule 1 passes it for item 1 and refuses it for item
    // 2, and rule 3 does the reverse. The balance has no tolerance: 100.5 against 100.500001 is
    // refused.
    const QList<VoucherCase> cases {
        { "a line that fits", true, [] {}, QString() },
        { "the voucher date on the closed period", true, [&] { set(u"ACTTA"_s, u"TA003='20240229'"_s); },
            closed },
        { "no closed period row", true,
            [&] {
                // With no closed period there is nothing to compare with, so even 20240101 passes.
                rawSql(u"DELETE FROM ACTMH"_s);
                set(u"ACTTA"_s, u"TA003='20240101'"_s);
            },
            QString() },
        { "out of balance by 0.000001", true, [&] { set(u"ACTTA"_s, u"TA008=100.500001"_s); },
            u"借貸不平!"_s },
        { "an account missing", true, [&] { line(u"TB005='9999'"_s); }, wrong },
        { "an account not in use", true, [&] { set(account, u"MA016='N'"_s); }, wrong },
        { "an account of another kind", true, [&] { set(account, u"MA008='1'"_s); }, wrong },
        { "an account without a name", true, [&] { set(account, u"MA002=''"_s); }, wrong },
        { "item 1 rule 1 with a code", true, [&] { set(account, u"MA013='1'"_s); }, wrong },
        { "item 1 rule 1 with a code of blanks", true, rules(u"MA013='1'"_s, u"TB008='   '"_s), QString() },
        { "item 1 rule 2 without a code, any name", true, rules(u"MA013='2'"_s, u"TB008='',TB017='x'"_s),
            QString() },
        { "item 1 rule 2 with another name", true, rules(u"MA013='2'"_s, u"TB017='x'"_s), wrong },
        { "item 1 rule 3 with a code of blanks", true, rules(u"MA013='3'"_s, u"TB008='  '"_s), wrong },
        { "item 1 rule 4 without a code", true, [&] { line(u"TB008=''"_s); }, wrong },
        { "item 1 rule 4 with another name", true, [&] { line(u"TB017='x'"_s); }, wrong },
        { "item 2 rule 2 with another name", true, [&] { line(u"TB018='x'"_s); }, wrong },
        { "item 2 rule 3 with a code of blanks", true, rules(u"MA015='3'"_s, u"TB009='  '"_s), QString() },
        { "item 2 rule 1 with a code of blanks", true, rules(u"MA015='1'"_s, u"TB009='  '"_s), wrong },
        { "a department where none is allowed", true, [&] { set(account, u"MA009='N'"_s); }, wrong },
        { "no department where one is required", true, [&] { line(u"TB006=''"_s); }, wrong },
        { "no such department", true, [&] { line(u"TB006='D02'"_s); }, wrong },
        { "a department outside the account's ranges", true, [&] { line(u"TB006='D09'"_s); }, wrong },
        { "no department, none required", true, rules(u"MA009='N'"_s, u"TB006=''"_s), QString() },
        { "two lines offsetting what is open", true,
            [&] {
                // The open item has 100 - 20 = 80 left, and 50 + 30 uses exactly that.
                rawSql(u"DELETE FROM ACTTB"_s);
                voucherLine(u"0001"_s, u"N"_s, 50);
                voucherLine(u"0002"_s, u"N"_s, 30);
            },
            QString() },
        { "two lines offsetting a cent more", true,
            [&] {
                // 50 + 30.01 = 80.01 exceeds the 80 left, although each line alone would fit, so
                // the lines must be added up. Numbering them 0002 and 0003 shows that the message
                // names the first line of the item, not the one that goes over.
                rawSql(u"DELETE FROM ACTTB"_s);
                voucherLine(u"0002"_s, u"N"_s, 50);
                voucherLine(u"0003"_s, u"N"_s, 30.01);
            },
            u"[0002]可沖金額不足,無法確認 !"_s },
        { "item 1 offsets no open item", true,
            [&] {
                // An offset of 10 is well within the 80 left, so the changed TB023 is the one
                // reason to refuse.
                rawSql(u"DELETE FROM ACTTB"_s);
                voucherLine(u"0001"_s, u"N"_s, 10);
                line(u"TB023='0002'"_s);
            },
            wrong },
        { "item 2 offsets no open item", true, [&] { line(u"TB024='V0',TB025='0009',TB026='0001'"_s); },
            wrong },
        { "un-confirming a posted voucher", false, [&] { set(u"ACTTA"_s, u"TA011='Y'"_s); },
            u"傳票已過帳,不可取消確認!"_s },
        { "the closed period comes first", false, [&] { set(u"ACTTA"_s, u"TA011='Y',TA003='20240229'"_s); },
            closed },
        { "un-confirming an unposted voucher", false, [] {}, QString() },
    };
    runVoucherCases(kVoucher, cases);
}

// The second code keeps the checks on the voucher's head, which are date, balance and posted
// state, but lets lines pass whose account or open item does not exist. The first two cases would
// be refused under kVoucher.
TEST_F(LedgerBankPostingTest, VoucherChecksOfTheSecondProgram)
{
    const QList<VoucherCase> cases {
        { "accounts missing from ACTMA", true, [&] { rawSql(u"DELETE FROM ACTMA"_s); }, QString() },
        { "offsets of no open item", true, [&] { set(u"ACTTB"_s, u"TB021='V9',TB024='V9'"_s); }, QString() },
        { "the voucher date on the closed period", true, [&] { set(u"ACTTA"_s, u"TA003='20240229'"_s); },
            u"傳票日期所屬年期需大於會計關帳年期!"_s },
        { "out of balance", true, [&] { set(u"ACTTA"_s, u"TA007=100.49"_s); }, u"借貸不平!"_s },
        { "un-confirming a posted voucher", false, [&] { set(u"ACTTA"_s, u"TA011='Y'"_s); },
            u"傳票已過帳,不可取消確認!"_s },
    };
    runVoucherCases(kVoucher80, cases);
}

// A missing open item is worded without the blank for item 1, with it for
// item 2, in the run log.
TEST_F(LedgerBankPostingTest, MissingOpenItemsInTheRunLog)
{
    voucher(u"N"_s);
    voucherLine(u"0001"_s, u"N"_s, 10);
    // The run log lies in the SYS database, so it is read over a connection of its own.
    plat::db::Connection sys(connectionString(u"SYS"_s));
    auto logOf = [&] {
        // Emptied before each run, so the first row read below comes from this run and not from
        // the one before.
        sys.execute(u"DELETE FROM SYSMSG"_s);
        EXPECT_FALSE(call(option(kVoucher, { u"V1"_s, u"0001"_s }, true, 0, kToday, u"Y"_s)).verdict);
        return sys.select(u"SELECT MESSAGE FROM SYSMSG"_s).rows.value(0).value(0).toString();
    };
    set(u"ACTTB"_s, u"TB023='0002'"_s);
    EXPECT_TRUE(logOf().contains(u"-> 序號0001的科目或立沖帳或部門有誤 !!"_s));
    set(u"ACTTB"_s, u"TB023='0001',TB024='V0',TB025='0009',TB026='0001'"_s);
    // Item 1 is put right again so that item 2 is the one refused: it names V0-0009-0001, which is
    // open for item 1 and not for item 2.
    EXPECT_TRUE(logOf().contains(u"-> 序號0001 的科目或立沖帳或部門有誤 !!"_s));
    EXPECT_EQ(value(u"SELECT TA010 FROM ACTTA"_s), u"N"_s);
}

// ===== bank documents

TEST_F(LedgerBankPostingTest, BankDocumentChecks)
{
    // The date is the one given to the run. The document itself stays dated 20240301, so the
    // refusal of 20240229 comes from the run's date.
    const struct Case {
        const char *name;
        bool confirm;
        QString date, journal, message; // message empty: passes
    } cases[] = {
        { "on Sys021 + 01", true, u"20240301"_s, u"N"_s, QString() },
        { "a day earlier", true, u"20240229"_s, u"N"_s, u"輸入之存提日期不可小於銀行存款現行年月!"_s },
        { "un-confirm before Sys021 + 01", false, u"20240229"_s, u"N"_s,
            u"輸入之存提日期不可小於銀行存款現行年月!"_s },
        { "un-confirm after journal entries", false, u"20240305"_s, u"Y"_s, u"已有分錄,不可取消確認!"_s },
        { "confirm with journal entries", true, u"20240305"_s, u"Y"_s, QString() },
    };
    const QStringList tables { u"NOTTF"_s, u"NOTTG"_s, u"NOTMB"_s };
    const Snapshot fixture = snapshot(tables);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        restore(tables, fixture);
        const QString status = c.confirm ? u"N"_s : u"Y"_s;
        bankDocument(u"BD"_s, status, c.journal);
        bankLine(u"BD"_s, u"0001"_s, u"1"_s, QString(), u"N"_s, 1000, 0, QString(), status);
        expectChecked(call(option(kBank, { u"BD"_s, u"0001"_s }, c.confirm, 0, c.date)), c.confirm, c.message,
            u"SELECT TF010 FROM NOTTF"_s);
        // A refused run must leave NOTMB without a row, while one that passes creates the row of
        // A1 with the head's totals.
        EXPECT_EQ(
            balances(), c.message.isEmpty() ? QStringList { u"A1|NTD|1000|30000|1"_s } : QStringList {});
    }
}

TEST_F(LedgerBankPostingTest, BankDocumentsRoundTrip)
{
    rows(u"NOTMB"_s, u"MB001,MB002,MB003,MB004,FLAG"_s,
        { { u"A1"_s, u"NTD"_s, 5000, 150000, 999 }, { u"A2"_s, u"NTD"_s, 800, 24000, 3 } });
    const struct Case {
        const char *name;
        QString type;
        QStringList confirmed; // NOTMB after the confirm
    } cases[] = {
        // Nature 81 raises the own account, lowers the named ones, a fee on side 2 lowers them further.
        { "a deposit", u"BD"_s,
            { u"A1|NTD|6000|180000|1"_s, u"A2|NTD|385|11550|4"_s, u"A3|NTD|-100|-3000|1"_s } },
        // Another nature the other way round, a fee on side 1.
        { "a withdrawal", u"BW"_s,
            { u"A1|NTD|4000|120000|1"_s, u"A2|NTD|1185|35550|4"_s, u"A3|NTD|100|3000|1"_s } },
    };
    const QStringList tables { u"NOTTF"_s, u"NOTTG"_s, u"NOTMB"_s };
    const Snapshot fixture = snapshot(tables);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        restore(tables, fixture);
        bankDocument(c.type, u"N"_s);
        bankLine(c.type, u"0001"_s, u"1"_s, QString(), u"N"_s, 1000, 0, QString(), u"N"_s);
        // The fee side changes with the type, so that this line's fee counts in both cases and the
        // next line's fee in neither.
        bankLine(
            c.type, u"0002"_s, u"2"_s, u"A2"_s, u"1"_s, 400, 15, c.type == u"BD"_s ? u"2"_s : u"1"_s, u"N"_s);
        bankLine(
            c.type, u"0003"_s, u"2"_s, u"A3"_s, u"1"_s, 100, 5, c.type == u"BD"_s ? u"1"_s : u"2"_s, u"N"_s);
        // A transfer line that does not move the named account.
        bankLine(c.type, u"0004"_s, u"2"_s, u"A4"_s, u"N"_s, 70, 1, u"1"_s, u"N"_s);
        // The balances are also compared between confirm and un-confirm, because a wrong amount
        // posted both ways would cancel out and be invisible at the end.
        const QStringList left = roundTrip(kBank, { c.type, u"0001"_s }, tables,
            { u"NOTTF.TF003"_s, u"NOTTF.TF012"_s }, [&] { EXPECT_EQ(balances(), c.confirmed); });
        // Un-confirming posts exactly the opposite amounts; the row it created stays.
        EXPECT_EQ(left, QStringList { u"NOTMB[A3|NTD]: added"_s });
        EXPECT_EQ(rowList(u"SELECT MB001,MB003,MB004 FROM NOTMB ORDER BY MB001"_s),
            (QStringList { u"A1|5000|150000"_s, u"A2|800|24000"_s, u"A3|0|0"_s }));
    }
}

// A third at a rate of 30.5 with a fee of 0.1: each direction posts the
// amount rounded to the balance's six decimals, so five round trips in a row
// leave the balances as they were.
TEST_F(LedgerBankPostingTest, AThirdAtARateComesBackExactly)
{
    rows(u"NOTMB"_s, u"MB001,MB002,MB003,MB004,FLAG"_s,
        { { u"A1"_s, u"NTD"_s, 5000, 150000, 999 }, { u"A2"_s, u"NTD"_s, 800, 24000, 3 } });
    bankDocument(u"BD"_s, u"N"_s);
    // The factor changes but the head's totals stay, so A1 still moves by 30000 and the rounding
    // concerns A2 alone.
    rawSql(u"UPDATE NOTTF SET TF006=30.5"_s);
    bankLine(u"BD"_s, u"0001"_s, u"2"_s, u"A2"_s, u"1"_s, 1.0 / 3, 0.1, u"2"_s, u"N"_s);
    const QStringList tables { u"NOTTF"_s, u"NOTTG"_s, u"NOTMB"_s };
    // A difference in the sixth decimal would add up over the trips, and the comparison inside the
    // loop shows in which trip it first appears.
    for (int i = 1; i <= 5; ++i) {
        SCOPED_TRACE(i);
        const QStringList left
            = roundTrip(kBank, { u"BD"_s, u"0001"_s }, tables, { u"NOTTF.TF003"_s, u"NOTTF.TF012"_s }, [&] {
                  // 0.333333 + 0.1 at 30.5: 13.2166565, posted as 13.216657
                  EXPECT_EQ(value(u"SELECT MB004 FROM NOTMB WHERE MB001='A2'"_s), u"23986.783343"_s);
              });
        // Both accounts had a row before the first trip, so unlike A3 in the round trip above no
        // added row is left over.
        EXPECT_EQ(left, QStringList {});
    }
    EXPECT_EQ(rowList(u"SELECT MB001,MB003,MB004 FROM NOTMB ORDER BY MB001"_s),
        (QStringList { u"A1|5000|150000"_s, u"A2|800|24000"_s }));
}

// The own account is posted once a run, by the first line that commits: a
// failed line takes its posting with it, and a rerun finds it posted.
TEST_F(LedgerBankPostingTest, TheOwnAccountOnceWhenALineFails)
{
    bankDocument(u"BD"_s, u"N"_s);
    bankLine(u"BD"_s, u"0001"_s, u"2"_s, u"A2"_s, u"1"_s, 400, 0, QString(), u"N"_s);
    bankLine(u"BD"_s, u"0002"_s, u"2"_s, u"A3"_s, u"1"_s, 100, 0, QString(), u"N"_s);
    bankLine(u"BD"_s, u"0003"_s, u"1"_s, QString(), u"N"_s, 500, 0, QString(), u"N"_s);
    const QStringList tables { u"NOTTF"_s, u"NOTTG"_s, u"NOTMB"_s };
    // 400 and 100 at factor 30 are 12000 and 3000. FLAG 1 on A1 means that its row was written
    // once, although the document has three lines.
    const QStringList posted { u"A1|NTD|1000|30000|1"_s, u"A2|NTD|-400|-12000|1"_s,
        u"A3|NTD|-100|-3000|1"_s };
    const QString lines = u"SELECT TG003,TG010 FROM NOTTG ORDER BY TG003"_s;
    for (const bool confirmIt : { true, false }) {
        SCOPED_TRACE(confirmIt ? "confirm" : "un-confirm");
        const Snapshot before = snapshot(tables);
        // The first line fails, then the second one.
        for (const QString &account : { u"A2"_s, u"A3"_s }) {
            failWrites(u"NOTMB"_s, confirmIt ? u"INSERT"_s : u"UPDATE"_s, u"NEW.MB001='"_s + account + u'\'');
            EXPECT_FALSE(confirm(kBank, { u"BD"_s, u"0001"_s }, confirmIt, 0).verdict);
            const Snapshot failed = snapshot(tables);
            // The rows are put back just as they are; what matters is that the fault goes, since
            // the rerun has to write the same account.
            restore(tables, failed);
            EXPECT_TRUE(confirm(kBank, { u"BD"_s, u"0001"_s }, confirmIt, 0).verdict);
            const QString status = confirmIt ? u"Y"_s : u"N"_s;
            EXPECT_EQ(rowList(lines),
                (QStringList { u"0001|"_s + status, u"0002|"_s + status, u"0003|"_s + status }));
            // A1 at 1000 and not at 2000 shows that the rerun did not post the own account a
            // second time; after an un-confirm it must be 0 and not -1000.
            if (confirmIt)
                EXPECT_EQ(rowList(u"SELECT MB001,MB002,MB003,MB004 FROM NOTMB ORDER BY MB001"_s),
                    (QStringList {
                        u"A1|NTD|1000|30000"_s, u"A2|NTD|-400|-12000"_s, u"A3|NTD|-100|-3000"_s }));
            else
                EXPECT_EQ(rowList(u"SELECT MB001,MB002,MB003,MB004 FROM NOTMB ORDER BY MB001"_s),
                    (QStringList { u"A1|NTD|0|0"_s, u"A2|NTD|0|0"_s, u"A3|NTD|0|0"_s }));
            restore(tables, before);
        }
        // The loop above restored the unconfirmed state after each account. One more confirm
        // without a fault gives the un-confirm pass its starting point.
        if (confirmIt) {
            EXPECT_TRUE(confirm(kBank, { u"BD"_s, u"0001"_s }, true, 0).verdict);
            EXPECT_EQ(balances(), posted);
        }
    }
}

// A run that fails at line 0002, then a run the other way: the own account
// went with the first line that reached "Y" and comes back with the last one
// that leaves, so the document ends as it started (or as confirmed once).
TEST_F(LedgerBankPostingTest, TheOwnAccountFollowsTheLinesWhenTheDirectionChanges)
{
    bankDocument(u"BD"_s, u"N"_s);
    bankLine(u"BD"_s, u"0001"_s, u"2"_s, u"A2"_s, u"1"_s, 400, 0, QString(), u"N"_s);
    bankLine(u"BD"_s, u"0002"_s, u"2"_s, u"A3"_s, u"1"_s, 100, 0, QString(), u"N"_s);
    bankLine(u"BD"_s, u"0003"_s, u"1"_s, QString(), u"N"_s, 500, 0, QString(), u"N"_s);
    const QStringList tables { u"NOTTF"_s, u"NOTTG"_s, u"NOTMB"_s };
    const QString amounts = u"SELECT MB001,MB003,MB004 FROM NOTMB ORDER BY MB001"_s;
    const QStringList posted { u"A1|1000|30000"_s, u"A2|-400|-12000"_s, u"A3|-100|-3000"_s };
    // Line 0002 never posted its account A3.
    const QStringList none { u"A1|0|0"_s, u"A2|0|0"_s };
    const Snapshot start = snapshot(tables);
    for (const bool confirmFails : { true, false }) {
        SCOPED_TRACE(
            confirmFails ? "a confirm fails, then an un-confirm" : "an un-confirm fails, then a confirm");
        restore(tables, start);
        if (!confirmFails) {
            ASSERT_TRUE(confirm(kBank, { u"BD"_s, u"0001"_s }, true, 0).verdict);
        }
        failWrites(u"NOTTG"_s, u"UPDATE"_s, u"NEW.TG003='0002' AND NEW.TG010<>OLD.TG010"_s);
        EXPECT_FALSE(confirm(kBank, { u"BD"_s, u"0001"_s }, confirmFails, 0).verdict);
        // "U" is the head's status after a run that stopped part way, and the run in the other
        // direction has to accept it as a start.
        EXPECT_EQ(value(u"SELECT TF010 FROM NOTTF"_s), u"U"_s);
        dropFaults();
        const ConfirmOutcome back = confirm(kBank, { u"BD"_s, u"0001"_s }, !confirmFails, 0);
        EXPECT_TRUE(back.verdict) << back.errMsg.toStdString();
        EXPECT_EQ(value(u"SELECT TF010 FROM NOTTF"_s), confirmFails ? u"N"_s : u"Y"_s);
        EXPECT_EQ(rowList(amounts), confirmFails ? none : posted);
    }
}

// Three lines with the fault on the middle one put a line before the failure and a line after it.
TEST_F(LedgerBankPostingTest, APartlyPostedVoucherEndsRight)
{
    // Both voucher codes post the same document.
    for (const QString &code : { kVoucher, kVoucher80 }) {
        SCOPED_TRACE(code.toStdString());
        // The voucher of the first code has to go before the second code builds the same key
        // again. The lines offset nothing, so the open item can go with it.
        for (const QString &table : { u"ACTTA"_s, u"ACTTB"_s, u"ACTMN"_s })
            rawSql(u"DELETE FROM "_s + table);
        voucher(u"N"_s);
        voucherLine(u"0001"_s, u"N"_s);
        voucherLine(u"0002"_s, u"N"_s);
        voucherLine(u"0003"_s, u"N"_s);
        expectPartlyPostedEndsRight(
            { code, { u"V1"_s, u"0001"_s }, { u"ACTTA"_s, u"ACTTB"_s, u"ACTMN"_s }, {},
                [this](bool) {
                    // The fault fires on a change of TB016 to either value, so one condition
                    // serves a confirm and an un-confirm.
                    failWrites(u"ACTTB"_s, u"UPDATE"_s, u"NEW.TB003='0002' AND NEW.TB016<>OLD.TB016"_s);
                },
                u"SELECT TA010 FROM ACTTA"_s });
    }
}

TEST_F(LedgerBankPostingTest, APartlyPostedDocumentEndsRight)
{
    rows(u"NOTMB"_s, u"MB001,MB002,MB003,MB004,FLAG"_s, { { u"A1"_s, u"NTD"_s, 5000, 150000, 999 } });
    bankDocument(u"BD"_s, u"N"_s);
    bankLine(u"BD"_s, u"0001"_s, u"2"_s, u"A2"_s, u"1"_s, 400, 15, u"2"_s, u"N"_s);
    bankLine(u"BD"_s, u"0002"_s, u"2"_s, u"A3"_s, u"1"_s, 100, 5, u"1"_s, u"N"_s);
    bankLine(u"BD"_s, u"0003"_s, u"1"_s, QString(), u"N"_s, 500, 0, QString(), u"N"_s);
    expectPartlyPostedEndsRight({ kBank, { u"BD"_s, u"0001"_s }, { u"NOTTF"_s, u"NOTTG"_s, u"NOTMB"_s },
        { u"NOTTF.TF003"_s, u"NOTTF.TF012"_s },
        [this](bool) { failWrites(u"NOTTG"_s, u"UPDATE"_s, u"NEW.TG003='0002' AND NEW.TG010<>OLD.TG010"_s); },
        u"SELECT TF010 FROM NOTTF"_s });
}

} // namespace
} // namespace qntest
