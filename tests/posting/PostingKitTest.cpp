// What the posting kit offers engine tests: counters that answer or raise, the
// common parameters the counters read, company tables, seeded messages,
// numbering that fails, batch runs, the factory as posting host, and snapshots
// that miss nothing.
#include "posting/kit/PostingKit.h"

#include "counters/CounterModule.h"

using namespace Qt::StringLiterals;

namespace qntest {
namespace {

// Each test seeds a small database through the kit, runs confirms through an engine whose hooks
// stand in for the real posting work, and then reads the tables or the outcome text back. SetUp
// stores the common parameters, and document() adds the header and line that a confirm takes. The
// engines, counters and host are scoped objects, so what they install lasts until their block
// ends, and some tests check that nothing stays behind. The snapshot test mostly works on raw
// tables and hand-made snapshots, with no engine.
class PostingKitTest : public PostingKit {
protected:
    QStringList erpTables() const override { return { u"STKTA"_s, u"STKTB"_s, u"TAXMB"_s, u"POSLD"_s }; }
    void SetUp() override
    {
        PostingKit::SetUp();
        // MA011 is read back as Sys011 and MA024 as Sys024.
        setCMSMA({ { u"MA011"_s, u"202403"_s }, { u"MA024"_s, u"2"_s } });
    }
    void document(const QString &xCode, int xFlag = 1, const QString &xStatus = u"N"_s)
    {
        rows(u"STKTA"_s, u"TA001,TA002,TA006,FLAG"_s, { { u"TA"_s, xCode, xStatus, xFlag } });
        rows(u"STKTB"_s, u"TB001,TB002,TB003,TB017,TB018,FLAG"_s,
            { { u"TA"_s, xCode, u"0001"_s, 0, xStatus, xFlag } });
    }
};

TEST_F(PostingKitTest, CountersAnswerOrRaiseForTheScope)
{
    document(u"0001"_s);
    document(u"0002"_s);
    // The line hook stores what the unit-cost counter answers.
    EngineHooks hooks;
    hooks.updateOtherTables = [](TbaseTxnDM &e) {
        const QVariant cost = e.GetCounter(u"UnitCost"_s, QVariantList { u"I1"_s, u"PCS"_s });
        // TB002 alone finds the row because each document here has one line and shares the type
        // TA.
        e.Query1.setSQL(u"UPDATE $$STKTB SET TB017=:COST WHERE TB002=:TB002"_s);
        e.TransSqlCommand(e.Query1);
        e.Query1.paramByName(u"COST"_s).setValue(cost);
        e.Query1.paramByName(u"TB002"_s).setValue(e.QrySourceD.fieldByName(u"TB002"_s).value());
        e.Query1.execSQL();
        return true;
    };
    ScopedTestEngine engine(u"TXNMODI005"_s, stockTableMap(), hooks);
    {
        ScopedCounters counters;
        // Names match whatever their case: the answer is set for UNITCOST, the hook asks for
        // UnitCost, and the data module asks for unitcost.
        counters.answer(u"UNITCOST"_s, 12.5);
        ASSERT_TRUE(confirm(u"TXNMODI005"_s, { u"TA"_s, u"0001"_s }, true, 1).verdict);
        EXPECT_EQ(value(u"SELECT TB017 FROM STKTB WHERE TB002='0001'"_s).toDouble(), 12.5);
        EXPECT_EQ(counters.asked, QStringList { u"UNITCOST"_s });
        // The data module's GetCounter reaches the same seam.
        EXPECT_EQ(dm->GetCounter(u"unitcost"_s, QVariantList {}, QVariantList { u"C01"_s, u"DEMO"_s }), 12.5);

        // This takes over from the 12.5 set for the same name. The hook raises before its UPDATE,
        // so the line counts as failed and TB018 stays N. It needs the second document, since the
        // first is already confirmed.
        counters.raise(u"UnitCost"_s);
        const ConfirmOutcome failed = confirm(u"TXNMODI005"_s, { u"TA"_s, u"0002"_s }, true, 1);
        EXPECT_FALSE(failed.verdict);
        // Counts are padded to three characters, so 1 prints as two blanks and the digit.
        EXPECT_TRUE(failed.errMsg.contains(u"失敗  1筆"_s)) << failed.errMsg.toStdString();
        EXPECT_EQ(value(u"SELECT TB018 FROM STKTB WHERE TB002='0002'"_s), u"N");
    }
    // Out of scope no stand-in is left.
    EXPECT_FALSE(SetCounterStandIn({}));
}

TEST_F(PostingKitTest, CountersSeeTheCommonParameters)
{
    EXPECT_EQ(dm->Counter->GetSysValue(u"Sys024"_s), u"2"_s);
    EXPECT_EQ(dm->Counter->GetSysValue(u"Sys011"_s), u"202403"_s);
    // The new set replaces the old one whole: MA011 is not named, so Sys011 turns empty. The same
    // Counter object answers with the new values.
    setCMSMA({ { u"MA024"_s, u"1"_s } });
    EXPECT_EQ(dm->Counter->GetSysValue(u"Sys024"_s), u"1"_s);
    EXPECT_EQ(dm->Counter->GetSysValue(u"Sys011"_s), QString());
}

TEST_F(PostingKitTest, CompanyTablesAndSeededMessages)
{
    // Tables of the company schema are named as the ERP's are.
    rows(u"TAXMB"_s, u"MB001,MB002,MB003,MB004,MB005,MB006,MB007"_s,
        { { u"C01"_s, u"202403"_s, u"202404"_s, u"2"_s, 0, u"AB00000001"_s, u"AB00000050"_s } });
    EXPECT_EQ(value(u"SELECT COUNT(*) FROM POSLD"_s), u"0");
    // A refusal shows the installation's text of its message.
    document(u"0001"_s);
    EngineHooks hooks;
    // The refusal names its message by type and number, and FSubResultDesc fills the %s of the
    // text: TA-0001 in "%s twice" gives "TA-0001 twice".
    hooks.checkPay = [](TbaseTxnDM &e) {
        e.FCanDo = false;
        e.FResultDesc = QVariantList { u"E"_s, u"000002"_s };
        e.FSubResultDesc = QVariantList { u"TA-0001"_s };
    };
    ScopedTestEngine engine(u"TXNMODI005"_s, stockTableMap(), hooks);
    const ConfirmOutcome out = confirm(u"TXNMODI005"_s, { u"TA"_s, u"0001"_s }, true, 1);
    EXPECT_TRUE(out.errMsg.startsWith(u"TA-0001 重覆,請重新輸入!\r"_s)) << out.errMsg.toStdString();
    // A test's own row replaces the seeded one.
    addMessage(u"E"_s, u"000002"_s, u"%s twice"_s);
    EXPECT_TRUE(
        confirm(u"TXNMODI005"_s, { u"TA"_s, u"0001"_s }, true, 1).errMsg.startsWith(u"TA-0001 twice"_s));
}

TEST_F(PostingKitTest, NumberingThatFails)
{
    document(u"0001"_s);
    QString number;
    EngineHooks hooks;
    // The hook runs on confirms and un-confirms alike, so each call below overwrites number.
    hooks.checkPay = [&number](TbaseTxnDM &e) {
        number = e.GetSeqNo(QVariantList { u"TA"_s }, u"STKTA"_s, u"TA001,TA002"_s, kToday);
    };
    ScopedTestEngine engine(u"TXNMODI005"_s, stockTableMap(), hooks);
    setNumberingRule(u"TA"_s, 3);
    confirm(u"TXNMODI005"_s, { u"TA"_s, u"0001"_s }, true, 1);
    // STKTA already holds 0001, so the next number is 0002.
    EXPECT_EQ(number, u"0002"_s);
    numberingAnswersError(u"TA"_s, u"STKTA"_s, u"TA001"_s, u"TA002"_s);
    // The first confirm went through, so this one un-confirms and the last confirms again. FLAG
    // has moved since, and passing 0 leaves it unchecked.
    confirm(u"TXNMODI005"_s, { u"TA"_s, u"0001"_s }, false, 0);
    EXPECT_EQ(number, u"ERROR"_s);
    numberingAnswersEmpty(u"TA"_s);
    // The marker shows that the empty value comes from the hook and not from a variable left
    // alone.
    number = u"unset"_s;
    confirm(u"TXNMODI005"_s, { u"TA"_s, u"0001"_s }, true, 0);
    EXPECT_EQ(number, QString());
}

TEST_F(PostingKitTest, BatchRunsAndTheFactoryAsHost)
{
    document(u"0001"_s);
    document(u"0002"_s);
    document(u"0003"_s);
    ScopedTestEngine engine(u"TXNMODI005"_s, stockTableMap());
    // The range stops at 0002 so that 0003 is still unconfirmed, with its first FLAG, for the host
    // below.
    const ConfirmOutcome batch = confirmBatch(u"TXNMODI005"_s, true, u"TA"_s, range(u"0001"_s, u"0002"_s));
    EXPECT_TRUE(batch.verdict);
    EXPECT_EQ(batch.errMsg, u"確認或取消確認資料共  2筆;成功  2筆;失敗  0筆;\r"_s);
    EXPECT_EQ(value(u"SELECT COUNT(*) FROM STKTA WHERE TA006='Y'"_s), u"2");

    ASSERT_EQ(postingHost(), nullptr);
    {
        ScopedPostingHost host(dm.get());
        // An assertion, because the pointer is used next.
        ASSERT_NE(postingHost(), nullptr);
        QString error, description;
        EXPECT_TRUE(
            postingHost()->ConfirmByTxnCode(option(u"TXNMODI005"_s, { u"TA"_s, u"0003"_s }, true, 1, kToday),
                nullptr, error, nullptr, description));
        EXPECT_EQ(value(u"SELECT TA006 FROM STKTA WHERE TA002='0003'"_s), u"Y");
    }
    EXPECT_EQ(postingHost(), nullptr);
}

TEST_F(PostingKitTest, SnapshotsMissNothing)
{
    // A table without a primary key: every row by all its columns, repeats counted.
    rawSql(u"CREATE TABLE KEYLESS (A varchar(4), B numeric(20,6))"_s);
    rawSql(u"INSERT INTO KEYLESS VALUES ('X', 1); INSERT INTO KEYLESS VALUES ('X', 1)"_s);
    const Snapshot before = snapshot({ u"KEYLESS"_s });
    EXPECT_EQ(before.value(u"KEYLESS"_s).size(), 2);
    // The two rows are equal in every column, so only SQLite's rowid can pick one of them.
    rawSql(u"DELETE FROM KEYLESS WHERE rowid=2"_s);
    // The key is the columns joined by a bar, and the second equal row gets #2. With one copy
    // left, it is #2 that is missing.
    EXPECT_EQ(diff(before, snapshot({ u"KEYLESS"_s })), QStringList { u"KEYLESS[X|1#2]: removed"_s });
    // Keys as stored: a trailing blank is a difference.
    document(u"0001"_s);
    const Snapshot stored = snapshot({ u"STKTA"_s });
    rawSql(u"UPDATE STKTA SET TA002='0001 '"_s);
    // The changed key counts as two differences, the old row removed and a new one added.
    EXPECT_EQ(diff(stored, snapshot({ u"STKTA"_s }), { u"FLAG"_s }).size(), 2);
    // Every column of both rows.
    Snapshot a, b;
    a[u"T"_s][u"k"_s] = { { u"C1"_s, u"1"_s } };
    b[u"T"_s][u"k"_s] = { { u"C1"_s, u"1"_s }, { u"C2"_s, u"2"_s } };
    // C2 exists only in the second snapshot, so comparing just the first one's columns would miss
    // it.
    EXPECT_EQ(diff(a, b), QStringList { u"T[k].C2: <none> -> 2"_s });
}

TEST_F(PostingKitTest, RoundTripPassesTheFlagEachCallTakes)
{
    document(u"0001"_s, 5);
    EngineHooks hooks;
    hooks.updateOtherTables = [](TbaseTxnDM &e) {
        // The confirm adds 0.7 and the un-confirm takes it off, so TB017 is back at 0. No WHERE is
        // needed with a single line.
        e.Query1.setSQL(u"UPDATE $$STKTB SET TB017=TB017+(CASE WHEN :A='A' THEN 0.7 ELSE -0.7 END)"_s);
        e.TransSqlCommand(e.Query1);
        e.Query1.paramByName(u"A"_s).setAsString(e.Action());
        e.Query1.execSQL();
        return true;
    };
    ScopedTestEngine engine(u"TXNMODI005"_s, stockTableMap(), hooks);
    // FLAG 5 before DO, 6 after its lock: a FLAG of 0 would not check it at all.
    EXPECT_EQ(roundTrip(u"TXNMODI005"_s, { u"TA"_s, u"0001"_s }, { u"STKTA"_s, u"STKTB"_s },
                  { u"TA006"_s, u"TB018"_s }),
        QStringList {});
    // The confirm moves FLAG from 5 to 6 and the un-confirm to 7, a change the empty list above
    // does not report.
    EXPECT_EQ(value(u"SELECT FLAG FROM STKTA"_s), u"7");
}

} // namespace
} // namespace qntest
