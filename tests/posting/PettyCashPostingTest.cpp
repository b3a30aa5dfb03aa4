// Petty-cash documents through the factory: transfer slips ("TXNPCMI04"),
// advances ("TXNPCMI05"), return slips ("TXNPCMI06") and expense applications
// ("TXNPCMI07", with the budget check); and bonus-points deduction slips
// ("TXNPOSPI35") posting into the members' points ledger.
#include "posting/kit/PostingKit.h"

using namespace Qt::StringLiterals;

namespace qntest {
namespace {

const QString kPettyTransfer = u"TXNPCMI04"_s;
const QString kAdvance = u"TXNPCMI05"_s;
const QString kPettyReturn = u"TXNPCMI06"_s;
const QString kExpense = u"TXNPCMI07"_s;

class PettyCashPostingTest : public PostingKit {
protected:
    QStringList erpTables() const override
    {
        return { u"PCMMA"_s, u"PCMTA"_s, u"PCMTB"_s, u"PCMTC"_s, u"PCMTD"_s, u"PCMTE"_s, u"PCMTF"_s,
            u"PCMTG"_s, u"ACTMA"_s, u"ACTMH"_s, u"ACTMK"_s, u"ACTMJ"_s };
    }

    // The petty-cash month March 2024; fund F1 holds 1000.25 (FLAG 998), F2 500.
    void SetUp() override
    {
        PostingKit::SetUp();
        setCMSMA({ { u"MA033"_s, u"202403"_s } });
        rows(u"PCMMA"_s, u"MA001,MA006,FLAG"_s, { { u"F1"_s, 1000.25, 998 }, { u"F2"_s, 500, 1 } });
    }

    ConfirmOutcome run(
        const QString &xCode, const QStringList &xKeys, bool xDo, const QString &xDate = u"20240305"_s)
    {
        return confirm(xCode, xKeys, xDo, masterFlag(xCode, xKeys), xDate);
    }
    // The refusal as "id:value|value"; empty when none.
    static QString refusal(const ConfirmOutcome &xOut)
    {
        const QVariantList desc = xOut.resultDesc.toList();
        return desc.isEmpty() ? QString()
                              : desc.value(1).toString() + u':' + desc.value(2).toStringList().join(u'|');
    }
    QString fund(const QString &xFund = u"F1"_s)
    {
        return row(u"SELECT MA006,FLAG FROM PCMMA WHERE MA001='"_s + xFund + u'\'');
    }

    // Advance AD-xCode of kind xKind out of fund F1: amount xAmount, settled xSettled, status xStatus.
    void advance(const QString &xCode, const QString &xKind, double xAmount, const QString &xStatus,
        double xSettled = 0)
    {
        rows(u"PCMTC"_s, u"TC001,TC002,TC003,TC005,TC006,TC011,TC012,TC013,TC016,TC020,TC023,FLAG"_s,
            { { u"AD"_s, xCode, u"20240301"_s, xKind, u"F1"_s, xAmount, xAmount, xSettled, u"N"_s, u"N"_s,
                xStatus, 1 } });
    }
    // Return slip RT-xCode of xAmount against advance AD-xAdvance.
    void returnSlip(
        const QString &xCode, const QString &xAdvance, double xAmount, const QString &xStatus = u"N"_s)
    {
        rows(u"PCMTE"_s, u"TE001,TE002,TE003,TE010,TE011,TE012,TE014,TE015,TE018,FLAG"_s,
            { { u"RT"_s, xCode, u"20240304"_s, u"AD"_s, xAdvance, xAmount, QString(u"R-"_s + xCode), xStatus,
                u"N"_s, 1 } });
    }
    // Expense application EX-xCode of department D1 dated 20240305: kind xKind, fund F1, amount xAmount.
    void application(const QString &xCode, const QString &xKind, double xAmount)
    {
        rows(u"PCMTF"_s, u"TF001,TF002,TF003,TF005,TF006,TF009,TF014,TF017,TF022,FLAG"_s,
            { { u"EX"_s, xCode, u"20240305"_s, xKind, u"F1"_s, xAmount, u"N"_s, u"N"_s, u"D1"_s, 1 } });
    }
    // A line of EX-xCode: its kind, amount, advance (AD-xAdvance) offset and budget pair.
    void expenseLine(const QString &xCode, const QString &xLine, const QString &xKind, double xAmount,
        const QString &xAdvance = QString(), const QString &xBudget = QString(),
        const QString &xAccount = QString())
    {
        rows(u"PCMTG"_s, u"TG001,TG002,TG003,TG004,TG010,TG019,TG020,TG021,TG024,TG025,TG026,TG027,FLAG"_s,
            { { u"EX"_s, xCode, xLine, xKind, xAmount, xAdvance.isEmpty() ? QString() : u"AD"_s, xAdvance,
                xAmount, QString(u"N-"_s + xLine), u"N"_s, xBudget, xAccount, 1 } });
    }
};

// ===== fund balances

// Each document moves its fund on confirm and back on un-confirm; the fund's
// FLAG moves twice, 999 followed by 0.
TEST_F(PettyCashPostingTest, FundRoundTrips)
{
    rows(u"PCMTA"_s, u"TA001,TA002,TA003,TA010,TA012,FLAG"_s,
        { { u"TR"_s, u"0001"_s, u"20240305"_s, u"N"_s, u"N"_s, 1 } });
    rows(u"PCMTB"_s, u"TB001,TB002,TB003,TB004,TB007,FLAG"_s,
        { { u"TR"_s, u"0001"_s, u"F1"_s, 100.125, u"N"_s, 1 },
            { u"TR"_s, u"0001"_s, u"F2"_s, 0.5, u"N"_s, 1 } });
    advance(u"0001"_s, u"3"_s, 200.5, u"N"_s);
    advance(u"0002"_s, u"3"_s, 50, u"Y"_s);
    returnSlip(u"0001"_s, u"0002"_s, 20.25);
    application(u"0001"_s, u"3"_s, 30.3);
    expenseLine(u"0001"_s, u"0001"_s, u"1"_s, 30.3);
    // Applications without lines, and with only a void line.
    application(u"0002"_s, u"3"_s, 0.35);
    application(u"0003"_s, u"3"_s, 12.5);
    expenseLine(u"0003"_s, u"0001"_s, u"1"_s, 12.5);
    rawSql(u"UPDATE PCMTG SET TG025='V' WHERE TG002='0003'"_s);
    const struct {
        QString code, type, number;
        QStringList tables;
        QString confirmed; // F1 between the calls
    } cases[] = {
        { kPettyTransfer, u"TR"_s, u"0001"_s, { u"PCMMA"_s, u"PCMTB"_s }, u"1100.375|999"_s },
        { kAdvance, u"AD"_s, u"0001"_s, { u"PCMMA"_s }, u"799.75|999"_s },
        { kPettyReturn, u"RT"_s, u"0001"_s, { u"PCMMA"_s, u"PCMTC"_s, u"PCMTD"_s }, u"1020.5|999"_s },
        { kExpense, u"EX"_s, u"0001"_s, { u"PCMMA"_s, u"PCMTG"_s }, u"969.95|999"_s },
        { kExpense, u"EX"_s, u"0002"_s, { u"PCMMA"_s }, u"999.9|999"_s },
        { kExpense, u"EX"_s, u"0003"_s, { u"PCMMA"_s, u"PCMTG"_s }, u"987.75|999"_s },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(QString(c.code + u' ' + c.number).toStdString());
        rawSql(u"UPDATE PCMMA SET FLAG=998 WHERE MA001='F1'"_s);
        const QStringList left = roundTrip(c.code, { c.type, c.number }, c.tables, {}, [&] {
            EXPECT_EQ(fund(), c.confirmed);
            if (c.code == kPettyTransfer) {
                EXPECT_EQ(fund(u"F2"_s), u"500.5|2"_s);
            }
        });
        EXPECT_EQ(left, QStringList {});
        EXPECT_EQ(fund(), u"1000.25|0"_s);
    }
}

// A return of an advance not paid out of a fund, or of a fund that does not
// exist, leaves the funds alone; so do an advance and an application of
// another payment kind.
TEST_F(PettyCashPostingTest, DocumentsNotPaidOutOfAFund)
{
    advance(u"0001"_s, u"1"_s, 2000, u"N"_s);
    advance(u"0002"_s, u"1"_s, 50, u"Y"_s);
    rows(u"PCMTC"_s, u"TC001,TC002,TC005,TC006,TC011,TC023,FLAG"_s,
        { { u"AD"_s, u"0003"_s, u"3"_s, u"F9"_s, 50, u"Y"_s, 1 } });
    returnSlip(u"0001"_s, u"0002"_s, 5);
    returnSlip(u"0002"_s, u"0003"_s, 5);
    application(u"0001"_s, u"2"_s, 3000);
    const Snapshot before = snapshot({ u"PCMMA"_s });
    for (const auto &[code, keys] : QList<std::pair<QString, QStringList>> {
             { kAdvance, { u"AD"_s, u"0001"_s } }, { kPettyReturn, { u"RT"_s, u"0001"_s } },
             { kPettyReturn, { u"RT"_s, u"0002"_s } }, { kExpense, { u"EX"_s, u"0001"_s } } }) {
        SCOPED_TRACE(QString(code + u' ' + keys.join(u'-')).toStdString());
        EXPECT_TRUE(run(code, keys, true).verdict);
    }
    EXPECT_EQ(diff(before, snapshot({ u"PCMMA"_s })), QStringList {});
}

// ===== checks

TEST_F(PettyCashPostingTest, ConfirmChecks)
{
    struct Case {
        QString what, code, type, month, date, refused;
    };
    const Case cases[] = {
        { u"transfer before the month"_s, kPettyTransfer, u"TR"_s, u"202403"_s, u"20240229"_s, u"100701:"_s },
        { u"advance before the month"_s, kAdvance, u"AD"_s, u"202403"_s, u"20240229"_s, u"100701:"_s },
        { u"return before the month"_s, kPettyReturn, u"RT"_s, u"202403"_s, u"20240229"_s, u"100701:"_s },
        { u"application before the month"_s, kExpense, u"EX"_s, u"202403"_s, u"20240229"_s, u"100701:"_s },
        { u"the month's first day"_s, kPettyTransfer, u"TR"_s, u"202403"_s, u"20240301"_s, QString() },
        { u"no month"_s, kAdvance, u"AD"_s, QString(), u"19990101"_s, QString() },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what.toStdString());
        for (const QString &table : { u"PCMTA"_s, u"PCMTB"_s, u"PCMTC"_s, u"PCMTE"_s, u"PCMTF"_s })
            rawSql(u"DELETE FROM "_s + table);
        setCMSMA({ { u"MA033"_s, c.month } });
        rows(u"PCMTA"_s, u"TA001,TA002,TA012,FLAG"_s, { { u"TR"_s, u"0001"_s, u"N"_s, 1 } });
        rows(u"PCMTB"_s, u"TB001,TB002,TB003,TB004,TB007,FLAG"_s,
            { { u"TR"_s, u"0001"_s, u"F2"_s, 1, u"N"_s, 1 } });
        advance(u"0001"_s, u"1"_s, 1, u"N"_s);
        advance(u"0002"_s, u"1"_s, 1, u"Y"_s);
        returnSlip(u"0001"_s, u"0002"_s, 1);
        application(u"0001"_s, u"1"_s, 1);
        const ConfirmOutcome out = run(c.code, { c.type, u"0001"_s }, true, c.date);
        EXPECT_EQ(refusal(out), c.refused);
        EXPECT_EQ(out.verdict, c.refused.isEmpty()) << out.errMsg.toStdString();
    }
}

// An advance out of a fund must be covered by its balance (equal passes, a
// missing fund passes) and may not have settlement records yet.
TEST_F(PettyCashPostingTest, AdvanceChecks)
{
    struct Case {
        QString kind, fund;
        double amount;
        bool records;
        QString refused;
    };
    const Case cases[] = {
        { u"3"_s, u"F1"_s, 1000.25, false, QString() },
        { u"3"_s, u"F1"_s, 1000.250001, false, u"100280:原幣借支金額|零用金餘額"_s },
        { u"1"_s, u"F1"_s, 5000, false, QString() },
        { u"3"_s, u"F9"_s, 5000, false, QString() },
        { u"1"_s, u"F1"_s, 1, true, u"100160:"_s },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(
            QString(c.kind + u' ' + c.fund + u' ' + QString::number(c.amount, 'f', 6)).toStdString());
        rawSql(u"DELETE FROM PCMTC"_s);
        rawSql(u"DELETE FROM PCMTD"_s);
        rows(u"PCMTC"_s, u"TC001,TC002,TC005,TC006,TC011,TC012,TC023,FLAG"_s,
            { { u"AD"_s, u"0001"_s, c.kind, c.fund, c.amount, 0, u"N"_s, 1 } });
        if (c.records)
            rows(u"PCMTD"_s, u"TD001,TD002,TD003,TD008"_s, { { u"AD"_s, u"0001"_s, u"0001"_s, 1 } });
        const ConfirmOutcome out = run(kAdvance, { u"AD"_s, u"0001"_s }, true);
        EXPECT_EQ(refusal(out), c.refused);
        expectChecked(out, true, c.refused.isEmpty() ? QString() : out.errMsg.section(u'\r', 0, 0),
            u"SELECT TC023 FROM PCMTC"_s);
    }
}

// The un-confirm guards of each document, in their order.
TEST_F(PettyCashPostingTest, UnconfirmGuards)
{
    struct Case {
        QString what, code, type, table, set, refused;
    };
    const Case cases[] = {
        { u"transfer: deposit slip before journal"_s, kPettyTransfer, u"TR"_s, u"PCMTA"_s,
            u"TA006='DP',TA007='0001',TA010='Y'"_s, u"100205:轉撥單|存提單"_s },
        { u"transfer: journal"_s, kPettyTransfer, u"TR"_s, u"PCMTA"_s, u"TA010='Y'"_s, u"100159:"_s },
        { u"advance: deposit slip first"_s, kAdvance, u"AD"_s, u"PCMTC"_s, u"TC014='DP',TC016='Y'"_s,
            u"100205:借支申請|存提單"_s },
        { u"advance: journal before returns"_s, kAdvance, u"AD"_s, u"PCMTC"_s, u"TC016='Y'"_s, u"100159:"_s },
        { u"advance: a return slip"_s, kAdvance, u"AD"_s, u"PCMTE"_s, u"TE014='X'"_s,
            u"100205:借支單|歸還單"_s },
        { u"advance: an expense line"_s, kAdvance, u"AD"_s, u"PCMTG"_s, u"TG025='Y'"_s,
            u"100205:借支單|費用申請單"_s },
        { u"advance: void returns and lines pass"_s, kAdvance, u"AD"_s, u"PCMTC"_s, u"TC016='N'"_s,
            QString() },
        { u"return: journal"_s, kPettyReturn, u"RT"_s, u"PCMTE"_s, u"TE018='Y'"_s, u"100159:"_s },
        { u"application: journal before deposit slip"_s, kExpense, u"EX"_s, u"PCMTF"_s,
            u"TF014='Y',TF013='0001'"_s, u"100159:"_s },
        { u"application: deposit slip"_s, kExpense, u"EX"_s, u"PCMTF"_s, u"TF012='DP'"_s,
            u"100205:費用申請|存提單"_s },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what.toStdString());
        for (const QString &table : { u"PCMTA"_s, u"PCMTC"_s, u"PCMTE"_s, u"PCMTF"_s, u"PCMTG"_s })
            rawSql(u"DELETE FROM "_s + table);
        rows(u"PCMTA"_s, u"TA001,TA002,TA010,TA012,FLAG"_s, { { u"TR"_s, u"0001"_s, u"N"_s, u"Y"_s, 1 } });
        advance(u"0001"_s, u"1"_s, 10, u"Y"_s);
        // The advance's return slip and expense line, both void.
        returnSlip(u"0001"_s, u"0001"_s, 1, u"Y"_s);
        rawSql(u"UPDATE PCMTE SET TE014='V'"_s);
        application(u"0001"_s, u"1"_s, 1);
        rawSql(u"UPDATE PCMTF SET TF017='Y'"_s);
        expenseLine(u"0001"_s, u"0001"_s, u"5"_s, 1, u"0001"_s);
        rawSql(u"UPDATE PCMTG SET TG025='V'"_s);
        rawSql(u"UPDATE "_s + c.table + u" SET "_s + c.set);
        const QString status = c.code == kPettyTransfer ? u"SELECT TA012 FROM PCMTA"_s
            : c.code == kAdvance                        ? u"SELECT TC023 FROM PCMTC"_s
            : c.code == kPettyReturn                    ? u"SELECT TE015 FROM PCMTE"_s
                                                        : u"SELECT TF017 FROM PCMTF"_s;
        const ConfirmOutcome out = run(c.code, { c.type, u"0001"_s }, false);
        EXPECT_EQ(refusal(out), c.refused);
        expectChecked(out, false, c.refused.isEmpty() ? QString() : out.errMsg.section(u'\r', 0, 0), status);
    }
}

// ===== advances settled by returns

// Records "0001" upward, the next free number after an un-confirm; the
// advance settled exactly at its amount (0.7 + 0.1 reach 0.8), an un-confirmed
// return leaving it open.
TEST_F(PettyCashPostingTest, ReturnsSettleTheAdvance)
{
    advance(u"0001"_s, u"1"_s, 0.8, u"Y"_s);
    returnSlip(u"0001"_s, u"0001"_s, 0.7);
    returnSlip(u"0002"_s, u"0001"_s, 0.1);
    returnSlip(u"0003"_s, u"0001"_s, 0.05);
    const auto settled = [this] { return row(u"SELECT TC013,TC020,FLAG FROM PCMTC"_s); };
    const auto records = [this] {
        return rowList(u"SELECT TD003,TD004,TD005,TD006,TD007,TD008,TD009,FLAG FROM PCMTD ORDER BY TD003"_s);
    };
    ASSERT_TRUE(run(kPettyReturn, { u"RT"_s, u"0001"_s }, true).verdict);
    EXPECT_EQ(settled(), u"0.7|N|2"_s);
    ASSERT_TRUE(run(kPettyReturn, { u"RT"_s, u"0002"_s }, true).verdict);
    EXPECT_EQ(settled(), u"0.8|Y|3"_s);
    EXPECT_EQ(records(),
        (QStringList {
            u"0001|1|20240304|RT|0001|0.7|R-0001|1"_s, u"0002|1|20240304|RT|0002|0.1|R-0002|1"_s }));
    ASSERT_TRUE(run(kPettyReturn, { u"RT"_s, u"0001"_s }, false).verdict);
    EXPECT_EQ(settled(), u"0.1|N|4"_s);
    ASSERT_TRUE(run(kPettyReturn, { u"RT"_s, u"0003"_s }, true).verdict);
    ASSERT_TRUE(run(kPettyReturn, { u"RT"_s, u"0001"_s }, true).verdict);
    EXPECT_EQ(settled(), u"0.85|Y|6"_s);
    EXPECT_EQ(rowList(u"SELECT TD003,TD007 FROM PCMTD ORDER BY TD003"_s),
        (QStringList { u"0002|0002"_s, u"0003|0003"_s, u"0004|0001"_s }));
    // FLAG 999 is followed by 0.
    rawSql(u"UPDATE PCMTC SET FLAG=999"_s);
    ASSERT_TRUE(run(kPettyReturn, { u"RT"_s, u"0003"_s }, false).verdict);
    EXPECT_EQ(settled(), u"0.8|N|0"_s);
}

// The return's updaters run settlement record, advance, fund: the advance
// failing leaves no record and no fund change behind.
TEST_F(PettyCashPostingTest, AFailingAdvanceRollsTheReturnBack)
{
    advance(u"0001"_s, u"3"_s, 10, u"Y"_s);
    returnSlip(u"0001"_s, u"0001"_s, 4);
    failWrites(u"PCMTC"_s, u"UPDATE"_s, u"NEW.TC013<>OLD.TC013"_s);
    const QStringList tables { u"PCMMA"_s, u"PCMTC"_s, u"PCMTD"_s };
    const Snapshot before = snapshot(tables);
    EXPECT_FALSE(run(kPettyReturn, { u"RT"_s, u"0001"_s }, true).verdict);
    EXPECT_EQ(diff(before, snapshot(tables)), QStringList {});
}

// ===== expense applications

// A line of kind "5" settles its advance, TC013 recomputed from all its
// records (an earlier return too); a line of another kind changes nothing.
TEST_F(PettyCashPostingTest, ExpenseLinesSettleAdvances)
{
    advance(u"0001"_s, u"1"_s, 100, u"Y"_s, 30);
    rows(u"PCMTD"_s, u"TD001,TD002,TD003,TD004,TD006,TD007,TD008,FLAG"_s,
        { { u"AD"_s, u"0001"_s, u"0001"_s, u"1"_s, u"RT"_s, u"0009"_s, 30, 1 } });
    application(u"0001"_s, u"1"_s, 75.5);
    expenseLine(u"0001"_s, u"0001"_s, u"5"_s, 70.5, u"0001"_s);
    expenseLine(u"0001"_s, u"0002"_s, u"1"_s, 5, u"0001"_s);
    const QStringList keys { u"EX"_s, u"0001"_s };
    ASSERT_TRUE(run(kExpense, keys, true, u"20240306"_s).verdict);
    EXPECT_EQ(row(u"SELECT TC013,TC020 FROM PCMTC"_s), u"100.5|Y"_s);
    EXPECT_EQ(rowList(u"SELECT TD003,TD004,TD005,TD006,TD007,TD008,TD009 FROM PCMTD ORDER BY TD003"_s),
        (QStringList { u"0001|1|~|RT|0009|30|~"_s, u"0002|2|20240306|EX|0001|70.5|N-0001"_s }));
    EXPECT_EQ(row(u"SELECT TF017 FROM PCMTF"_s), u"Y"_s);
    ASSERT_TRUE(run(kExpense, keys, false).verdict);
    EXPECT_EQ(row(u"SELECT TC013,TC020 FROM PCMTC"_s), u"30|N"_s);
    EXPECT_EQ(value(u"SELECT COUNT(*) FROM PCMTD"_s), u"1"_s);
}

// An expense line that brings the advance exactly to its amount settles it; a
// cent less leaves it open.
TEST_F(PettyCashPostingTest, AnExpenseLineSettlesTheAdvanceExactlyAtItsAmount)
{
    for (const auto &[amount, expected] :
        { std::pair { 70.0, u"100|Y"_s }, std::pair { 69.99, u"99.99|N"_s } }) {
        SCOPED_TRACE(expected.toStdString());
        for (const QString &table :
            { u"PCMTC"_s, u"PCMTD"_s, u"PCMTE"_s, u"PCMTF"_s, u"PCMTG"_s, u"PCMMA"_s })
            rawSql(u"DELETE FROM "_s + table);
        advance(u"0001"_s, u"1"_s, 100, u"Y"_s, 30);
        rows(u"PCMTD"_s, u"TD001,TD002,TD003,TD004,TD006,TD007,TD008,FLAG"_s,
            { { u"AD"_s, u"0001"_s, u"0001"_s, u"1"_s, u"RT"_s, u"0009"_s, 30, 1 } });
        application(u"0001"_s, u"1"_s, amount);
        expenseLine(u"0001"_s, u"0001"_s, u"5"_s, amount, u"0001"_s);
        ASSERT_TRUE(run(kExpense, { u"EX"_s, u"0001"_s }, true, u"20240306"_s).verdict);
        EXPECT_EQ(row(u"SELECT TC013,TC020 FROM PCMTC"_s), expected);
    }
}

// Two lines of one application settle one advance: an un-confirm that fails
// on the second line takes back only the first line's record, so the confirm
// after it settles the advance in full again.
TEST_F(PettyCashPostingTest, AnUnconfirmedLineTakesBackOnlyItsOwnSettlement)
{
    advance(u"0001"_s, u"1"_s, 0.8, u"Y"_s);
    application(u"0001"_s, u"1"_s, 0.8);
    expenseLine(u"0001"_s, u"0001"_s, u"5"_s, 0.1, u"0001"_s);
    expenseLine(u"0001"_s, u"0002"_s, u"5"_s, 0.7, u"0001"_s);
    const QStringList keys { u"EX"_s, u"0001"_s };
    ASSERT_TRUE(run(kExpense, keys, true).verdict);
    EXPECT_EQ(row(u"SELECT TC013,TC020 FROM PCMTC"_s), u"0.8|Y"_s);

    failWrites(u"PCMTG"_s, u"UPDATE"_s, u"NEW.TG003='0002' AND NEW.TG025='N'"_s);
    EXPECT_FALSE(run(kExpense, keys, false).verdict);
    EXPECT_EQ(rowList(u"SELECT TG025 FROM PCMTG ORDER BY TG003"_s), (QStringList { u"N"_s, u"Y"_s }));
    EXPECT_EQ(rowList(u"SELECT TD008 FROM PCMTD ORDER BY TD003"_s), QStringList { u"0.7"_s });
    EXPECT_EQ(row(u"SELECT TC013,TC020 FROM PCMTC"_s), u"0.7|N"_s);
    dropFaults();

    const ConfirmOutcome again = run(kExpense, keys, true);
    EXPECT_TRUE(again.verdict) << again.errMsg.toStdString();
    EXPECT_EQ(row(u"SELECT SUM(TD008),COUNT(*) FROM PCMTD"_s), u"0.8|2"_s);
    EXPECT_EQ(row(u"SELECT TC013,TC020 FROM PCMTC"_s), u"0.8|Y"_s);
}

// A settlement record written again by a later run takes the next free
// serial TD003: the records compare as a set.
TEST_F(PettyCashPostingTest, APartlyPostedFundTransferEndsRight)
{
    rows(u"PCMTA"_s, u"TA001,TA002,TA003,TA010,TA012,FLAG"_s,
        { { u"TR"_s, u"0001"_s, u"20240305"_s, u"N"_s, u"N"_s, 1 } });
    rows(u"PCMTB"_s, u"TB001,TB002,TB003,TB004,TB007,FLAG"_s,
        { { u"TR"_s, u"0001"_s, u"F1"_s, 100.125, u"N"_s, 1 },
            { u"TR"_s, u"0001"_s, u"F2"_s, 0.5, u"N"_s, 1 } });
    expectPartlyPostedEndsRight({ u"TXNPCMI04"_s, { u"TR"_s, u"0001"_s },
        { u"PCMMA"_s, u"PCMTA"_s, u"PCMTB"_s }, {},
        [this](bool) { failWrites(u"PCMTB"_s, u"UPDATE"_s, u"NEW.TB003='F1' AND NEW.TB007<>OLD.TB007"_s); },
        u"SELECT TA012 FROM PCMTA"_s });
}

// Advances and return slips post in one step: a run failing at the fund
// leaves the document as it was, and the next run ends as a clean one.
TEST_F(PettyCashPostingTest, AFailedAdvanceOrReturnEndsRight)
{
    advance(u"0001"_s, u"3"_s, 200.5, u"N"_s);
    advance(u"0002"_s, u"3"_s, 0.8, u"Y"_s);
    returnSlip(u"0001"_s, u"0002"_s, 0.1);
    const auto failFund = [this](bool) { failWrites(u"PCMMA"_s, u"UPDATE"_s, u"NEW.MA001='F1'"_s); };
    const QStringList tables { u"PCMMA"_s, u"PCMTC"_s, u"PCMTD"_s, u"PCMTE"_s };
    {
        SCOPED_TRACE("advance");
        expectPartlyPostedEndsRight({ .code = kAdvance,
            .keys = { u"AD"_s, u"0001"_s },
            .tables = tables,
            .failMiddleLine = failFund,
            .statusSql = u"SELECT TC023 FROM PCMTC WHERE TC002='0001'"_s,
            .oneStep = true });
    }
    {
        SCOPED_TRACE("return slip");
        expectPartlyPostedEndsRight({ .code = kPettyReturn,
            .keys = { u"RT"_s, u"0001"_s },
            .tables = tables,
            .failMiddleLine = failFund,
            .statusSql = u"SELECT TE015 FROM PCMTE"_s,
            .serials = { u"PCMTD.TD003"_s },
            .oneStep = true });
    }
}

TEST_F(PettyCashPostingTest, APartlyPostedApplicationEndsRight)
{
    advance(u"0001"_s, u"1"_s, 0.8, u"Y"_s);
    application(u"0001"_s, u"3"_s, 1.3);
    expenseLine(u"0001"_s, u"0001"_s, u"5"_s, 0.1, u"0001"_s);
    expenseLine(u"0001"_s, u"0002"_s, u"5"_s, 0.7, u"0001"_s);
    expenseLine(u"0001"_s, u"0003"_s, u"1"_s, 0.5);
    expectPartlyPostedEndsRight({ kExpense, { u"EX"_s, u"0001"_s },
        { u"PCMMA"_s, u"PCMTC"_s, u"PCMTD"_s, u"PCMTF"_s, u"PCMTG"_s }, {},
        [this](bool) { failWrites(u"PCMTG"_s, u"UPDATE"_s, u"NEW.TG003='0002' AND NEW.TG025<>OLD.TG025"_s); },
        u"SELECT TF017 FROM PCMTF"_s, { u"PCMTD.TD003"_s } });
}

// The budget check: each budget number and account once, with all its
// amounts, in account order; the first refusal ends it; a refusal of the
// fund's balance comes before it. The budgets of 2024 (periods of ACTMH):
// "B1" of A1 for D1 100 a month, of A2 for D1 10 a month.
TEST_F(PettyCashPostingTest, BudgetCheck)
{
    for (int month = 1; month <= 12; ++month) {
        const QDate first(2024, month, 1);
        rows(u"ACTMH"_s, u"MH001,MH002,MH003,MH004"_s,
            { { u"2024"_s, QString::number(month).rightJustified(2, u'0'), first.toString(u"yyyyMMdd"_s),
                first.addMonths(1).addDays(-1).toString(u"yyyyMMdd"_s) } });
        for (const auto &[account, amount] : { std::pair { u"A1"_s, 100 }, std::pair { u"A2"_s, 10 } })
            rows(u"ACTMK"_s, u"MK001,MK002,MK003,MK004,MK005,MK006"_s,
                { { u"B1"_s, u"2024"_s, account, u"D1"_s, QString::number(month).rightJustified(2, u'0'),
                    amount } });
    }
    rows(u"ACTMA"_s, u"MA001,MA002,MA008,MA010"_s,
        { { u"A1"_s, u"11"_s, u"2"_s, u"Y"_s }, { u"A2"_s, u"12"_s, u"2"_s, u"Y"_s } });
    rows(u"ACTMJ"_s, u"MJ001,MJ002,MJ003,MJ005,MJ006"_s,
        { { u"B1"_s, u"2024"_s, u"A1"_s, u"D1"_s, 1 }, { u"B1"_s, u"2024"_s, u"A2"_s, u"D1"_s, 1 } });
    // Up to March: 300 of A1, 30 of A2.
    struct Line {
        QString budget, account;
        double amount;
    };
    struct Case {
        QString what, kind;
        QList<Line> lines;
        QStringList asked; // budget-account: amounts
        QString refused;
    };
    const Case cases[] = {
        { u"no budget number, no call"_s, u"1"_s, { { QString(), u"A1"_s, 999 } }, {}, QString() },
        { u"one pair, both amounts"_s, u"1"_s, { { u"B1"_s, u"A1"_s, 100.5 }, { u"B1"_s, u"A1"_s, 199.5 } },
            { u"B1-A1:100.5,199.5"_s }, QString() },
        { u"two accounts in order"_s, u"1"_s,
            { { u"B1"_s, u"A2"_s, 5 }, { QString(), u"A1"_s, 1 }, { u"B1"_s, u"A1"_s, 7 } },
            { u"B1-A1:7"_s, u"B1-A2:5"_s }, QString() },
        { u"no budget row ends the check"_s, u"1"_s, { { u"B1"_s, u"A9"_s, 1 }, { u"B9"_s, u"A1"_s, 1 } },
            { u"B1-A9:1"_s }, u"100971:"_s },
        { u"over the budget"_s, u"1"_s, { { u"B1"_s, u"A1"_s, 1 }, { u"B1"_s, u"A2"_s, 30.5 } },
            { u"B1-A1:1"_s, u"B1-A2:30.5"_s }, u"100968:|30"_s },
        { u"the fund's balance first"_s, u"3"_s, { { u"B1"_s, u"A2"_s, 3000 } }, {},
            u"100280:原幣借支金額|零用金餘額"_s },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what.toStdString());
        rawSql(u"DELETE FROM PCMTF"_s);
        rawSql(u"DELETE FROM PCMTG"_s);
        double total = 0;
        for (qsizetype i = 0; i < c.lines.size(); ++i) {
            const Line &line = c.lines.at(i);
            expenseLine(u"0001"_s, QString::number(i + 1).rightJustified(4, u'0'), u"1"_s, line.amount,
                QString(), line.budget, line.account);
            total += line.amount;
        }
        application(u"0001"_s, c.kind, total);
        ScopedCounters counters;
        const ConfirmOutcome out = run(kExpense, { u"EX"_s, u"0001"_s }, true);
        EXPECT_EQ(refusal(out), c.refused);
        EXPECT_EQ(value(u"SELECT TF017 FROM PCMTF"_s), c.refused.isEmpty() ? u"Y"_s : u"N"_s);
        QStringList asked;
        for (qsizetype i = 0; i < counters.asked.size(); ++i) {
            if (counters.asked.at(i) != u"BUDGET"_s)
                continue;
            const QVariantList request = counters.requests.at(i).toList();
            EXPECT_EQ(request.value(1).toString(), u"20240305"_s);
            EXPECT_EQ(request.value(3).toString(), u"D1"_s);
            QStringList amounts;
            for (const QVariant &entry : request.value(5).toList()) {
                const QVariantList e = entry.toList();
                EXPECT_EQ(e.value(0).toString(), u"7"_s);
                amounts << QString::number(e.value(1).toDouble());
            }
            asked << request.value(0).toString() + u'-' + request.value(2).toString() + u':'
                    + amounts.join(u',');
        }
        EXPECT_EQ(asked, c.asked);
    }
    // What is left of a budget of 1000.333333 after 1000 used, shown at the
    // amounts' scale.
    rawSql(u"UPDATE ACTMK SET MK006=0 WHERE MK003='A2'"_s);
    rawSql(u"UPDATE ACTMK SET MK006=1000.333333 WHERE MK003='A2' AND MK005='01'"_s);
    rawSql(u"DELETE FROM PCMTF"_s);
    rawSql(u"DELETE FROM PCMTG"_s);
    expenseLine(u"0002"_s, u"0001"_s, u"1"_s, 1000, QString(), u"B1"_s, u"A2"_s);
    application(u"0002"_s, u"1"_s, 1000);
    rawSql(u"UPDATE PCMTF SET TF017='Y' WHERE TF002='0002'"_s);
    expenseLine(u"0001"_s, u"0001"_s, u"1"_s, 1, QString(), u"B1"_s, u"A2"_s);
    application(u"0001"_s, u"1"_s, 1);
    EXPECT_EQ(refusal(run(kExpense, { u"EX"_s, u"0001"_s }, true)), u"100968:|0.333333"_s);
}

// The first line confirmed takes the application's amount out of its fund,
// the last one un-confirmed gives it back: a line that fails leaves the
// application in process, and the re-run moves the fund no more.
TEST_F(PettyCashPostingTest, TheFundMovesOnceTheLinesArePosted)
{
    advance(u"0001"_s, u"1"_s, 100, u"Y"_s);
    application(u"0001"_s, u"3"_s, 40.4);
    expenseLine(u"0001"_s, u"0001"_s, u"1"_s, 10.1);
    expenseLine(u"0001"_s, u"0002"_s, u"5"_s, 30.3, u"0001"_s);
    const QStringList keys { u"EX"_s, u"0001"_s };
    const Snapshot clean = snapshot({});
    failWrites(u"PCMTD"_s, u"INSERT"_s, u"1=1"_s);
    ConfirmOutcome out = run(kExpense, keys, true);
    EXPECT_FALSE(out.verdict);
    EXPECT_EQ(row(u"SELECT TF017 FROM PCMTF"_s), u"U"_s);
    EXPECT_EQ(rowList(u"SELECT TG025 FROM PCMTG ORDER BY TG003"_s), (QStringList { u"Y"_s, u"N"_s }));
    EXPECT_EQ(fund(), u"959.85|999"_s);
    restore({}, clean);
    ASSERT_TRUE(run(kExpense, keys, true).verdict);
    EXPECT_EQ(row(u"SELECT TF017 FROM PCMTF"_s), u"Y"_s);
    EXPECT_EQ(fund(), u"959.85|999"_s);
    EXPECT_EQ(row(u"SELECT TC013 FROM PCMTC"_s), u"30.3"_s);

    // Un-confirmed with the fund refusing: the last line stays confirmed with
    // the fund's money, the run fails; the re-run gives the fund back once.
    failWrites(u"PCMMA"_s, u"UPDATE"_s, u"1=1"_s);
    out = run(kExpense, keys, false);
    EXPECT_FALSE(out.verdict);
    EXPECT_TRUE(out.errMsg.contains(u"失敗  1筆"_s)) << out.errMsg.toStdString();
    EXPECT_EQ(row(u"SELECT TF017 FROM PCMTF"_s), u"U"_s);
    EXPECT_EQ(rowList(u"SELECT TG025 FROM PCMTG ORDER BY TG003"_s), (QStringList { u"N"_s, u"Y"_s }));
    EXPECT_EQ(fund(), u"959.85|999"_s);
    EXPECT_EQ(row(u"SELECT TC013 FROM PCMTC"_s), u"30.3"_s);
    restore({}, clean);
    ASSERT_TRUE(run(kExpense, keys, false).verdict);
    EXPECT_EQ(row(u"SELECT TF017 FROM PCMTF"_s), u"N"_s);
    EXPECT_EQ(fund(), u"1000.25|0"_s);
    EXPECT_EQ(row(u"SELECT TC013,TC020 FROM PCMTC"_s), u"0|N"_s);
}

// A run that fails on the line of the advance, first or last, then a run the
// other way: the application ends as after a single confirm (or none), the
// fund too. Once a line is confirmed the fund's balance no longer has to hold
// the amount (600.5 out of 1000.25).
TEST_F(PettyCashPostingTest, AFailedLineThenARunTheOtherWay)
{
    const struct {
        QString what;
        bool confirmedFirst; // the failing run un-confirms
        QString advanceLine, otherLine;
        QString fundLeft, lines, status; // after the failing run
        QString fundEnd; // after the run the other way
    } cases[] = {
        { u"un-confirm, advance last"_s, true, u"0002"_s, u"0001"_s, u"399.75|999"_s, u"N,Y"_s, u"Y"_s,
            u"399.75|999"_s },
        { u"un-confirm, advance first"_s, true, u"0001"_s, u"0002"_s, u"399.75|999"_s, u"Y,N"_s, u"Y"_s,
            u"399.75|999"_s },
        { u"confirm, advance last"_s, false, u"0002"_s, u"0001"_s, u"399.75|999"_s, u"Y,N"_s, u"N"_s,
            u"1000.25|0"_s },
        { u"confirm, advance first"_s, false, u"0001"_s, u"0002"_s, u"399.75|999"_s, u"N,Y"_s, u"N"_s,
            u"1000.25|0"_s },
    };
    const QStringList tables { u"PCMMA"_s, u"PCMTC"_s, u"PCMTD"_s, u"PCMTF"_s, u"PCMTG"_s };
    const QStringList keys { u"EX"_s, u"0001"_s };
    const Snapshot start = snapshot(tables); // F1 as set up, no documents
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what.toStdString());
        restore(tables, start);
        advance(u"0001"_s, u"1"_s, 1000, u"Y"_s);
        application(u"0001"_s, u"3"_s, 600.5);
        expenseLine(u"0001"_s, c.advanceLine, u"5"_s, 450.25, u"0001"_s);
        expenseLine(u"0001"_s, c.otherLine, u"1"_s, 150.25);
        if (c.confirmedFirst) {
            ASSERT_TRUE(run(kExpense, keys, true).verdict);
        }
        failWrites(u"PCMTD"_s, c.confirmedFirst ? u"DELETE"_s : u"INSERT"_s, u"1=1"_s);
        EXPECT_FALSE(run(kExpense, keys, !c.confirmedFirst).verdict);
        EXPECT_EQ(row(u"SELECT TF017 FROM PCMTF"_s), u"U"_s);
        EXPECT_EQ(rowList(u"SELECT TG025 FROM PCMTG ORDER BY TG003"_s).join(u','), c.lines);
        EXPECT_EQ(fund(), c.fundLeft);
        restore({}, start);
        const ConfirmOutcome out = run(kExpense, keys, c.confirmedFirst);
        EXPECT_TRUE(out.verdict) << out.errMsg.toStdString();
        EXPECT_EQ(row(u"SELECT TF017 FROM PCMTF"_s), c.status);
        EXPECT_EQ(rowList(u"SELECT TG025 FROM PCMTG ORDER BY TG003"_s).join(u','),
            c.status == u"Y"_s ? u"Y,Y"_s : u"N,N"_s);
        EXPECT_EQ(fund(), c.fundEnd);
        EXPECT_EQ(row(u"SELECT TC013 FROM PCMTC"_s), c.status == u"Y"_s ? u"450.25"_s : u"0"_s);
    }
}

// ===== bonus points

class BonusPostingTest : public PostingKit {
protected:
    QStringList erpTables() const override { return { u"POSTL"_s, u"POSLD"_s, u"POSMF"_s }; }

    // Members M1 (points kept from 100 on 1 March and 50 on 10 March, a row
    // not counted), M2 (not recomputed), M3 (no rows) and O'NEIL.
    void SetUp() override
    {
        PostingKit::SetUp();
        rows(u"POSMF"_s, u"VIPNO,MF003,MF005,MF013"_s,
            { { u"M1"_s, 150, u"N"_s, u"Y"_s }, { u"M2"_s, 77, u"Y"_s, u"Y"_s },
                { u"M3"_s, 0, u"N"_s, u"Y"_s }, { u"O'NEIL"_s, 5, u"N"_s, u"Y"_s } });
        rows(u"POSLD"_s, u"LD001,LD002,LD003,LD004,LD010,LD012,LD014,LD015"_s,
            { { u"S1"_s, u"B1"_s, u"0001"_s, u"20240301"_s, u"N"_s, 100, u"M1"_s, 100 },
                { u"S1"_s, u"B2"_s, u"0001"_s, u"20240310"_s, u"N"_s, 150, u"M1"_s, 50 },
                { u"S1"_s, u"B3"_s, u"0002"_s, u"20240301"_s, u"Y"_s, 999, u"M1"_s, 999 } });
    }
    void slip(const QString &xCode, const QString &xMember, int xPoints)
    {
        rows(u"POSTL"_s, u"TL001,TL002,TL003,TL004,TL008,TL010,TL013,FLAG"_s,
            { { u"PD"_s, xCode, u"20240305"_s, xMember, xPoints, u"N"_s, u"X1"_s, 1 } });
    }
    ConfirmOutcome run(const QString &xCode, bool xDo)
    {
        return confirm(
            u"TXNPOSPI35"_s, { u"PD"_s, xCode }, xDo, masterFlag(u"TXNPOSPI35"_s, { u"PD"_s, xCode }));
    }
    QString ledger(const QString &xCode)
    {
        return row(
            u"SELECT LD001,LD002,LD003,LD004,LD005,LD006,LD007,LD008,LD009,LD010,LD011,LD012,LD013,LD014,"
            u"LD015,LD016 FROM POSLD WHERE LD002='"_s
            + xCode + u'\'');
    }
    QString points(const QString &xMember)
    {
        return value(
            u"SELECT MF003 FROM POSMF WHERE VIPNO='"_s + QString(xMember).replace(u"'"_s, u"''"_s) + u'\'');
    }
};

// Confirm, un-confirm and confirm again: one row of the slip, with the line
// and the balance of its last confirm; the member's remaining points follow.
TEST_F(BonusPostingTest, ADeductionEntersTheLedger)
{
    slip(u"0001"_s, u"M1"_s, 30);
    ASSERT_TRUE(run(u"0001"_s, true).verdict);
    // The balance of the latest counting row on or before its date: B1.
    EXPECT_EQ(
        ledger(u"0001"_s), u"PD|0001|0001|20240305|-2|-30|扣抵紅利點數|X1|20240305|N|100|70||M1|-30|0"_s);
    EXPECT_EQ(points(u"M1"_s), u"120"_s);
    EXPECT_EQ(value(u"SELECT TL010 FROM POSTL"_s), u"Y"_s);
    ASSERT_TRUE(run(u"0001"_s, false).verdict);
    EXPECT_EQ(ledger(u"0001"_s), u"-"_s);
    EXPECT_EQ(points(u"M1"_s), u"150"_s);
    // Another row of the member on the day before the slip's new confirm.
    rows(u"POSLD"_s, u"LD001,LD002,LD003,LD004,LD010,LD012,LD014,LD015"_s,
        { { u"S1"_s, u"B4"_s, u"0001"_s, u"20240305"_s, u"N"_s, 110, u"M1"_s, 10 } });
    ASSERT_TRUE(run(u"0001"_s, true).verdict);
    EXPECT_EQ(value(u"SELECT COUNT(*) FROM POSLD WHERE LD002='0001'"_s), u"1"_s);
    EXPECT_EQ(row(u"SELECT LD003,LD011,LD012 FROM POSLD WHERE LD002='0001'"_s), u"0002|110|80"_s);
    EXPECT_EQ(points(u"M1"_s), u"130"_s);
}

// Confirmed and un-confirmed, the slip leaves the ledger, the members and the
// slip itself as they were (the points are whole numbers), but for the
// member's changed mark, which every recompute sets, and the slip's posting date.
TEST_F(BonusPostingTest, ARoundTripLeavesTheLedgerAndTheMembersAsTheyWere)
{
    slip(u"0001"_s, u"M1"_s, 30);
    const QStringList left = roundTrip(u"TXNPOSPI35"_s, { u"PD"_s, u"0001"_s }, erpTables(),
        { u"MF013"_s, u"TL011"_s }, [&] { EXPECT_EQ(points(u"M1"_s), u"120"_s); });
    EXPECT_EQ(left, QStringList {});
    EXPECT_EQ(points(u"M1"_s), u"150"_s);
}

// A deduction slip posts in one step: a run failing at the member's points
// leaves the ledger and the slip as they were.
TEST_F(BonusPostingTest, AFailedDeductionEndsRight)
{
    slip(u"0001"_s, u"M1"_s, 30);
    expectPartlyPostedEndsRight({ .code = u"TXNPOSPI35"_s,
        .keys = { u"PD"_s, u"0001"_s },
        .tables = erpTables(),
        .ignored = { u"MF013"_s, u"TL011"_s },
        .failMiddleLine = [this](bool) { failWrites(u"POSMF"_s, u"UPDATE"_s, u"NEW.VIPNO='M1'"_s); },
        .statusSql = u"SELECT TL010 FROM POSTL"_s,
        .oneStep = true });
}

// Which members are recomputed: a member without rows starts from 0, one not
// kept by the ledger ("MF005" other than "N") keeps its points, a number with
// a quote names its member alone.
TEST_F(BonusPostingTest, MembersRecomputed)
{
    rawSql(u"UPDATE POSMF SET MF003=999 WHERE VIPNO='M1'"_s);
    const struct {
        QString code, member, entry, points;
    } cases[] = {
        { u"0001"_s, u"M3"_s, u"0|-30"_s, u"-30"_s },
        { u"0002"_s, u"M2"_s, u"0|-30"_s, u"77"_s },
        { u"0003"_s, u"O'NEIL"_s, u"0|-30"_s, u"-30"_s },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.member.toStdString());
        slip(c.code, c.member, 30);
        ASSERT_TRUE(run(c.code, true).verdict);
        EXPECT_EQ(row(u"SELECT LD011,LD012 FROM POSLD WHERE LD002='"_s + c.code + u'\''), c.entry);
        EXPECT_EQ(points(c.member), c.points);
    }
    EXPECT_EQ(points(u"M1"_s), u"999"_s);
}

// The insert failing (the next line number taken: the highest number on the
// day is no number, so "0001" comes again) fails the step: the slip's earlier
// row and the points stay.
TEST_F(BonusPostingTest, AFailedInsertRollsTheStepBack)
{
    rows(u"POSLD"_s, u"LD001,LD002,LD003,LD004,LD010,LD012,LD014,LD015"_s,
        { { u"S1"_s, u"B4"_s, u"0001"_s, u"20240305"_s, u"N"_s, 110, u"M1"_s, 10 } });
    slip(u"0001"_s, u"M1"_s, 30);
    ASSERT_TRUE(run(u"0001"_s, true).verdict);
    ASSERT_EQ(value(u"SELECT LD003 FROM POSLD WHERE LD002='0001'"_s), u"0002"_s);
    rawSql(u"UPDATE POSTL SET TL010='N'"_s);
    rawSql(u"UPDATE POSMF SET MF003=999 WHERE VIPNO='M1'"_s);
    rows(u"POSLD"_s, u"LD001,LD002,LD003,LD004,LD010,LD012,LD014,LD015"_s,
        { { u"S1"_s, u"B5"_s, u"000A"_s, u"20240305"_s, u"N"_s, 0, u"M1"_s, 0 } });
    const QStringList tables { u"POSLD"_s, u"POSMF"_s };
    const Snapshot before = snapshot(tables);
    const ConfirmOutcome out = run(u"0001"_s, true);
    EXPECT_FALSE(out.verdict);
    EXPECT_EQ(diff(before, snapshot(tables)), QStringList {});
    EXPECT_TRUE(out.errLines.contains(u"POSLD LINE[35652] "_s)) << out.errLines.toStdString();
}

} // namespace
} // namespace qntest
