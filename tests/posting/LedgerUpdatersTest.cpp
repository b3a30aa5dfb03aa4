// The stock ledger, batch-number movement and batch-number register updaters
// on fixture rows, and through the posting kit.
#include "InventoryHooks.h"
#include "support/StatementPlans.h"

using namespace Qt::StringLiterals;

namespace qntest {
namespace {

// The source columns of a transfer-like document.
struct TransferColumns {
    // Filled by position, and the members are strings, so a swapped pair in a table below still
    // compiles and only shows up as a wrong ledger row. Apart from code, which goes to the
    // updater's constructor, the members are column names that transferLine turns into aliases.
    QString code, item, type, number, line, out, in, text, batch, packing;
};
// The TB names here are the INVTB columns that LedgerKitTest::SetUp fills, so the direct tests and
// the engine tests feed the updaters the same column names.
const TransferColumns kInvi08 { u"TXNINVI08"_s, u"TB004"_s, u"TB001"_s, u"TB002"_s, u"TB003"_s, u"TB012"_s,
    u"TB013"_s, u"TB017"_s, u"TB014"_s, u"TB022"_s };
// Differs from kInvi08 in the code and the column names alone; transferLine selects the same
// literals under them, so the expected rows stay the same for the three codes.
const TransferColumns kInvi11 { u"TXNINVI11"_s, u"TG004"_s, u"TG001"_s, u"TG002"_s, u"TG003"_s, u"TG007"_s,
    u"TG008"_s, u"TG019"_s, u"TG017"_s, u"TG028"_s };
// The lending return keeps W1 as the out warehouse and W2 as the in warehouse, like the other two,
// so its case expects the -1 row on W1.
const TransferColumns kInvi12 { u"TXNINVI12"_s, u"TI004"_s, u"TI001"_s, u"TI002"_s, u"TI003"_s, u"TI007"_s,
    u"TI008"_s, u"TI021"_s, u"TI017"_s, u"TI023"_s };

// Quantity 5, unit cost 10, amount 50, components 6, 2, 1, 1.
QVariantList transferCosts()
{
    // Read by position. The four components add up to the unit cost (6 + 2 + 1 + 1 = 10) and
    // quantity times unit cost gives the amount (5 * 10 = 50), so a mixed-up column is visible in
    // the expected rows.
    return { kToday, 5, 10, 50, 6, 2, 1, 1 };
}

// Drives the updaters directly: a test selects one source row of literals, calls update or update2
// with action A (confirm) or B (un-confirm) and reads the written rows back as text. No engine
// wraps these calls, so what an updater wrote before a failure stays in the table; the classes
// derived from this one repeat the work through the engine.
class LedgerUpdatersTest : public PostingKit {
protected:
    // The tables the tests work on. INVLA, INVMF and INVME take the updaters' output, while the
    // other four get their rows in LedgerKitTest::SetUp.
    QStringList erpTables() const override
    {
        // The direct tests need no rows in CMSMC or CMSMQ, because transferLine supplies MQ008,
        // MQ011 and the two MC004 values as literals of the source row.
        return { u"INVLA"_s, u"INVMF"_s, u"INVME"_s, u"CMSMC"_s, u"CMSMQ"_s, u"INVTA"_s, u"INVTB"_s };
    }

    // Line 0001 of T1 0001: 5 of item I1 with batch number xBatch, W1 to W2.
    std::unique_ptr<plat::db::Query> transferLine(const TransferColumns &xColumns,
        const QString &xKindOut = u"1"_s, const QString &xKindIn = u"1"_s, const QString &xBatch = u"L1"_s)
    {
        // The twelve values go through one arg call, which replaces the markers in a single pass:
        // %11 and %12 are read as two-digit markers and inserted text is not scanned again.
        // MC004_1 carries the kind of the out warehouse and MC004_2 that of the in warehouse. A
        // null xBatch becomes an empty SQL string, which the tests use for a line without batch
        // number.
        return source(u"SELECT 'I1' AS %1, 'T1' AS %2, '0001' AS %3, '0001' AS %4, 'W1' AS %5, 'W2' AS %6, "
                      "'memo' AS %7, '%8' AS %9, 2 AS %10, '11' AS MQ008, 'Y' AS MQ011, '%11' AS MC004_1, "
                      "'%12' AS MC004_2"_s.arg(xColumns.item, xColumns.type, xColumns.number, xColumns.line,
                          xColumns.out, xColumns.in, xColumns.text, xBatch, xColumns.batch, xColumns.packing,
                          xKindOut, xKindIn));
    }

    // The ledger row of a line and sign.
    QString ledger(int xSign, const QString &xType = u"T1"_s, const QString &xLine = u"0001"_s)
    {
        // The result is the columns joined by bars, "-" when no row matches and "~" for a column
        // that was not set. The sign is part of the lookup because a transfer line owns two rows,
        // -1 and 1, under the same type, number and line. The first arg fills %1, the lowest
        // marker, and the second call fills %2 and %3.
        return row(
            u"SELECT LA001,LA004,LA009,LA010,LA011,LA012,LA013,LA014,LA015,LA016,LA017,LA018,LA019,"
            "LA020,LA021,FLAG FROM INVLA WHERE LA005=%1 AND LA006='%2' AND LA007='0001' AND LA008='%3'"_s
                .arg(xSign)
                .arg(xType, xLine));
    }
    // A ledger row as another writer left it: quantity 1, warehouse OLD.
    void ledgerRow(int xSign, int xFlag, const QString &xType = u"T1"_s, const QString &xLine = u"0001"_s)
    {
        // Date, memo, costs and batch number are left unset, so a test that expects a complete row
        // afterwards proves that the rewrite fills them and not just the quantity and the
        // warehouse.
        rows(u"INVLA"_s, u"LA001,LA005,LA006,LA007,LA008,LA009,LA011,FLAG"_s,
            { { u"I1"_s, xSign, xType, u"0001"_s, xLine, u"OLD"_s, 1, xFlag } });
    }
    // Type and sign vary here, while number and line are fixed at 0001, which is what transferLine
    // writes.
    QString batchRow(int xSign, const QString &xType = u"T1"_s)
    {
        // MF008 holds the sign. It is in the condition and not in the output, so a row written
        // with the wrong sign shows up as "-".
        return row(u"SELECT MF001,MF002,MF003,MF007,MF009,MF010,MF011,MF012,MF013,MF014,FLAG FROM INVMF "
                   "WHERE MF008=%1 AND MF004='%2' AND MF005='0001' AND MF006='0001'"_s.arg(xSign)
                       .arg(xType));
    }
    // Reads the register row of item I1 and the given batch number. ME004 and FLAG are the two
    // values that tell a moved row from one that was left alone.
    QString batchNumber(const QString &xBatch)
    {
        return row(u"SELECT ME003,ME004,ME005,ME006,ME007,ME008,ME009,ME010,FLAG FROM INVME WHERE ME001='I1' "
                   "AND ME002='"_s
            + xBatch + u"'"_s);
    }
    // A trigger that creates the row the insert is about (as another writer
    // would) and fails the insert with a key error.
    void otherWriter(
        const QString &xTable, const QString &xWhen, const QString &xColumns, const QString &xValues)
    {
        // RAISE(FAIL) stops the insert with an error but keeps what the statement has already
        // done, so the row made inside the trigger remains; RAISE(ABORT) would undo it and leave
        // nothing to rewrite. By SQLite's default the trigger's own insert does not fire it again.
        // The trigger name is fixed, so it has to be dropped before a second one is made.
        rawSql(
            u"CREATE TRIGGER OTHER_WRITER BEFORE INSERT ON %1 WHEN %2 BEGIN INSERT INTO %1 (%3) VALUES (%4); "
            "SELECT RAISE(FAIL,'Violation of PRIMARY KEY constraint ''PK_%1''.'); END"_s.arg(
                xTable, xWhen, xColumns, xValues));
    }
    // Inserts that the database accepts without adding a row.
    void ignoreInserts(const QString &xTable, const QString &xWhen)
    {
        // RAISE(IGNORE) skips the row and reports no error, so the statement succeeds with zero
        // rows affected. An updater can notice this only by looking at the row count or at the
        // table. The name is fixed here too, so one such trigger can exist at a time.
        rawSql(
            u"CREATE TRIGGER IGNORE_INSERT BEFORE INSERT ON %1 WHEN %2 BEGIN SELECT RAISE(IGNORE); END"_s.arg(
                xTable, xWhen));
    }
};

// ===== stock ledger: transfers

TEST_F(LedgerUpdatersTest, LedgerRowsOfATransferLine)
{
    // LA011 to LA021 in order: quantity, unit cost, amount, MQ008, MQ011, batch number, the four
    // components and the packing quantity 2.
    const QString costs = u"5|10|50|11|Y|L1|6|2|1|1|2"_s;
    // The same columns for a row that carries no cost: the quantity 5 stays and unit cost, amount
    // and components are 0.
    const QString zeros = u"5|0|0|11|Y|L1|0|0|0|0|2"_s;
    struct Case {
        const char *name;
        // The whole column table rather than just the code, since the code selects the routine and
        // the columns must match what that routine reads.
        TransferColumns columns;
        // They end up in MC004_1 and MC004_2 and decide whether a row gets costs.
        QString kindOut, kindIn;
        QList<std::pair<int, int>> existing; // sign, FLAG
        bool confirm;
        QString out, in; // the rows after, "-" for none
    };
    // Kind 2 on the out side clears the costs of both rows, while kind 2 on the in side clears
    // those of the receiving row alone. A rewrite raises FLAG by one (5 becomes 6) except that 999
    // starts again at 1. Un-confirming a line that has no rows counts as success.
    const QList<Case> cases {
        { "two ordinary warehouses", kInvi08, u"1"_s, u"1"_s, {}, true,
            u"I1|20240305|W1|memo|"_s + costs + u"|1"_s, u"I1|20240305|W2|memo|"_s + costs + u"|1"_s },
        { "out of a kind 2 warehouse", kInvi08, u"2"_s, u"1"_s, {}, true,
            u"I1|20240305|W1|memo|"_s + zeros + u"|1"_s, u"I1|20240305|W2|memo|"_s + zeros + u"|1"_s },
        { "into a kind 2 warehouse", kInvi08, u"1"_s, u"2"_s, {}, true,
            u"I1|20240305|W1|memo|"_s + costs + u"|1"_s, u"I1|20240305|W2|memo|"_s + zeros + u"|1"_s },
        { "lending", kInvi11, u"1"_s, u"1"_s, {}, true, u"I1|20240305|W1|memo|"_s + costs + u"|1"_s,
            u"I1|20240305|W2|memo|"_s + costs + u"|1"_s },
        { "lending return", kInvi12, u"1"_s, u"1"_s, {}, true, u"I1|20240305|W1|memo|"_s + costs + u"|1"_s,
            u"I1|20240305|W2|memo|"_s + costs + u"|1"_s },
        { "re-confirm rewrites; FLAG 999 becomes 1", kInvi08, u"1"_s, u"1"_s, { { -1, 999 }, { 1, 5 } }, true,
            u"I1|20240305|W1|memo|"_s + costs + u"|1"_s, u"I1|20240305|W2|memo|"_s + costs + u"|6"_s },
        { "un-confirm deletes", kInvi08, u"1"_s, u"1"_s, { { -1, 3 }, { 1, 3 } }, false, u"-"_s, u"-"_s },
        { "un-confirm finds none", kInvi08, u"1"_s, u"1"_s, {}, false, u"-"_s, u"-"_s },
    };
    // The cases share one table and one connection, so they are kept apart by the delete and by a
    // new updater for each.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Rows of the case before would turn an expected insert into a rewrite and give FLAG 2
        // instead of 1.
        rawSql(u"DELETE FROM INVLA"_s);
        // The structured binding unpacks the sign and FLAG pair; most cases have an empty list and
        // start without rows.
        for (const auto &[sign, flag] : c.existing)
            ledgerRow(sign, flag);
        // The Query is held by a unique_ptr and must outlive the update call, which receives it by
        // reference.
        auto line = transferLine(c.columns, c.kindOut, c.kindIn);
        TUpdateINVLA updater(c.columns.code, dm->ADOConnection1, dm.get());
        QVariant msg;
        // ASSERT rather than EXPECT: after a failed update the row checks below would only add
        // noise.
        ASSERT_TRUE(updater.update(*line, c.confirm ? u"A"_s : u"B"_s, msg, transferCosts(), userData()));
        // Msg holds three parts: the error text, empty on success, then the table and the key of
        // the line. The key of a transfer is item, date, type, number and line; it has no sign, as
        // one call handles both rows. An un-confirmation reports the same three parts.
        EXPECT_EQ(msg.toStringList(), (QStringList { QString(), u"INVLA"_s, u"I1 20240305 T1 0001 0001"_s }));
        EXPECT_EQ(ledger(-1), c.out);
        EXPECT_EQ(ledger(1), c.in);
        EXPECT_TRUE(updater.AlertFile.isEmpty());
    }
    // The audit columns of an insert.
    rawSql(u"DELETE FROM INVLA"_s);
    // The loop ended with un-confirm cases, so one more confirmation is needed to have an inserted
    // row to look at.
    auto line = transferLine(kInvi08);
    TUpdateINVLA updater(u"TXNINVI08"_s, dm->ADOConnection1, dm.get());
    QVariant msg;
    ASSERT_TRUE(updater.update(*line, u"A"_s, msg, transferCosts(), userData()));
    // COMPANY, CREATOR and USR_GROUP match the values expected for userData(). LA002 and LA003 are
    // read as well to pin that the updater leaves them unset.
    EXPECT_EQ(row(u"SELECT COMPANY,CREATOR,USR_GROUP,CREATE_DATE,LA002,LA003 FROM INVLA WHERE LA005=1"_s),
        u"COMP|U1|G1|20240305|~|~"_s);
}

// The blocks run on one table and hand their state on: the third leaves both rows with FLAG 1 and
// 8, and the next three rely on finding them. Moving or removing a block changes what the later
// ones expect.
TEST_F(LedgerUpdatersTest, LedgerTransferFailures)
{
    // What Msg holds when a statement ran without error but changed no row: a message code in
    // place of database text, then table and key as on success.
    const QStringList noRow { u"I+100021"_s, u"INVLA"_s, u"I1 20240305 T1 0001 0001"_s };
    // Selects a fresh source row for each call, so an attempt never starts from a query that an
    // earlier one has already read.
    auto post = [this](const QString &action, QVariant &msg, TUpdateINVLA &updater) {
        auto line = transferLine(kInvi08);
        return updater.update(*line, action, msg, transferCosts(), userData());
    };
    QVariant msg;
    {
        // The issuing row (-1) is written before the receiving row (1), so a fault on sign 1 shows
        // what is left behind when the second pass fails.
        SCOPED_TRACE("the receiving row's insert adds no row");
        ignoreInserts(u"INVLA"_s, u"NEW.LA005=1"_s);
        TUpdateINVLA updater(u"TXNINVI08"_s, dm->ADOConnection1, dm.get());
        EXPECT_FALSE(post(u"A"_s, msg, updater));
        EXPECT_EQ(msg.toStringList(), noRow);
        // The insert reported no error, yet the update returned false. Without the check on
        // affected rows half a transfer would pass as posted.
        EXPECT_EQ(ledger(1), u"-"_s);
        // Outside a posting line the issuing row stays.
        EXPECT_NE(ledger(-1), u"-"_s);
        // A statement without effect is reported through Msg alone; AlertFile is filled when the
        // database raises an error.
        EXPECT_TRUE(updater.AlertFile.isEmpty());
        // The trigger and the issuing row both have to go: the next block counts rows and expects
        // 0.
        rawSql(u"DROP TRIGGER IGNORE_INSERT; DELETE FROM INVLA"_s);
    }
    {
        SCOPED_TRACE("the issuing row's insert adds no row: no receiving row");
        ignoreInserts(u"INVLA"_s, u"NEW.LA005=-1"_s);
        TUpdateINVLA updater(u"TXNINVI08"_s, dm->ADOConnection1, dm.get());
        // Here the first pass fails, so the second must not start; a receiving row by itself would
        // add stock in W2 that never left W1.
        EXPECT_FALSE(post(u"A"_s, msg, updater));
        EXPECT_EQ(msg.toStringList(), noRow);
        EXPECT_EQ(value(u"SELECT COUNT(*) FROM INVLA"_s), u"0");
        rawSql(u"DROP TRIGGER IGNORE_INSERT"_s);
    }
    {
        SCOPED_TRACE("a failed insert rewrites the row another writer made");
        // The row does not exist when the updater looks for it, since it is created during the
        // insert. Warehouse X and FLAG 7 mark it as foreign.
        otherWriter(u"INVLA"_s, u"NEW.LA005=1"_s, u"LA005,LA006,LA007,LA008,LA009,FLAG"_s,
            u"1,NEW.LA006,NEW.LA007,NEW.LA008,'X',7"_s);
        TUpdateINVLA updater(u"TXNINVI08"_s, dm->ADOConnection1, dm.get());
        EXPECT_TRUE(post(u"A"_s, msg, updater));
        EXPECT_EQ(msg.toStringList().value(0), QString());
        // X has become W2, the columns the trigger left unset are filled, and FLAG went from 7 to
        // 8: the failed insert was followed by an update of the existing row. The issuing row was
        // inserted normally and has FLAG 1.
        EXPECT_EQ(ledger(1), u"I1|20240305|W2|memo|5|10|50|11|Y|L1|6|2|1|1|2|8"_s);
        EXPECT_EQ(ledger(-1), u"I1|20240305|W1|memo|5|10|50|11|Y|L1|6|2|1|1|2|1"_s);
        rawSql(u"DROP TRIGGER OTHER_WRITER"_s);
    }
    {
        SCOPED_TRACE("a rewrite that changes no row");
        // Both rows exist from the block above, so this confirmation takes the rewrite path and
        // the fault hits its first pass.
        affectNoRows(u"INVLA"_s, u"OLD.LA005=-1"_s);
        TUpdateINVLA updater(u"TXNINVI08"_s, dm->ADOConnection1, dm.get());
        EXPECT_FALSE(post(u"A"_s, msg, updater));
        EXPECT_EQ(msg.toStringList(), noRow);
        EXPECT_EQ(row(u"SELECT FLAG FROM INVLA WHERE LA005=1"_s), u"8"_s); // the second pass did not run
        // The kit numbers its fault triggers, and the counter gives the name of the one made last.
        // It has to be dropped before the kit makes another, as the counter moves on.
        rawSql(u"DROP TRIGGER KIT_FAULT%1"_s.arg(triggers));
    }
    {
        SCOPED_TRACE("a delete that changes no row");
        // The trigger has no condition, so the delete of the first pass already has no effect. A
        // row that is found and then not removed is a failure, unlike an un-confirmation that
        // finds no row.
        rawSql(u"CREATE TRIGGER KEEP BEFORE DELETE ON INVLA BEGIN SELECT RAISE(IGNORE); END"_s);
        TUpdateINVLA updater(u"TXNINVI08"_s, dm->ADOConnection1, dm.get());
        EXPECT_FALSE(post(u"B"_s, msg, updater));
        EXPECT_EQ(msg.toStringList(), noRow);
        rawSql(u"DROP TRIGGER KEEP"_s);
    }
    // Emptied so that the check on ErrMsg further down can match only text from the failing
    // statement.
    Glb->ErrMsg.clear();
    {
        SCOPED_TRACE("a failing statement");
        // Sign -1 again, so the error arises in the first pass and the receiving row must keep its
        // FLAG 8.
        failWrites(u"INVLA"_s, u"UPDATE"_s, u"OLD.LA005=-1"_s, u"ledger locked"_s);
        TUpdateINVLA updater(u"TXNINVI08"_s, dm->ADOConnection1, dm.get());
        EXPECT_FALSE(post(u"A"_s, msg, updater));
        // The database's own text replaces the message code in the first part, while table and key
        // stay the same.
        EXPECT_TRUE(msg.toStringList().value(0).contains(u"ledger locked"_s));
        EXPECT_EQ(msg.toStringList().mid(1), noRow.mid(1));
        EXPECT_EQ(row(u"SELECT FLAG FROM INVLA WHERE LA005=1"_s), u"8"_s);
        // The alert line starts with a fixed prefix, the updater's code and the table; the LINE
        // value is fixed text that differs by routine (340, 609 and 880 for the three transfer
        // codes).
        EXPECT_TRUE(updater.AlertFile.startsWith(u"TRANSMANAGERS-TXNINVI08:INVLA LINE[340] "_s))
            << updater.AlertFile.toStdString();
    }
    // Read after the block has ended and the updater with it.
    // AFailingAssemblyMasterRowTakesTheLineRowBack likewise resets its updater before it looks
    // into ErrMsg.
    EXPECT_TRUE(Glb->ErrMsg.contains(u" 確認問題:TRANSMANAGERS-TXNINVI08:INVLA LINE[340] "_s));
    {
        SCOPED_TRACE("the lending codes' alert lines");
        // The UPDATE fault of the block before is still in place and is what makes these two codes
        // fail.
        for (const auto &[columns, prefix] :
            { std::pair { kInvi11, u"INVLA LINE[609] "_s }, std::pair { kInvi12, u"INVLA LINE[880] "_s } }) {
            rawSql(u"DELETE FROM INVLA"_s);
            // The row has to exist: without it the updater would insert, and the fault sits on
            // UPDATE with sign -1.
            ledgerRow(-1, 1);
            auto line = transferLine(columns);
            TUpdateINVLA updater(columns.code, dm->ADOConnection1, dm.get());
            EXPECT_FALSE(updater.update(*line, u"A"_s, msg, transferCosts(), userData()));
            EXPECT_TRUE(updater.AlertFile.startsWith(u"TRANSMANAGERS-"_s + columns.code + u':' + prefix));
        }
    }
    {
        // An unknown code is not an error: update returns true, writes nothing and hands back Msg
        // as it was.
        SCOPED_TRACE("a code without a routine");
        rawSql(u"DELETE FROM INVLA"_s);
        TUpdateINVLA updater(u"TXNPURI09"_s, dm->ADOConnection1, dm.get());
        // Set beforehand so that an untouched Msg can be told from one that was reset to an empty
        // error text.
        updater.Msg = QStringList { u"x"_s, u"INVLA"_s, u"before"_s };
        EXPECT_TRUE(post(u"A"_s, msg, updater));
        EXPECT_EQ(msg.toStringList(), (QStringList { u"x"_s, u"INVLA"_s, u"before"_s }));
        EXPECT_EQ(value(u"SELECT COUNT(*) FROM INVLA"_s), u"0");
    }
}

// ===== stock ledger: the value array

TEST_F(LedgerUpdatersTest, LedgerRowsFromTheValueArray)
{
    // [database, LA001, -, -, LA004, LA005 .. LA021]
    auto values = [](int sign, double quantity) {
        // From element 4 on, the index equals the LA number: element 5 is the sign for LA005,
        // element 11 the quantity for LA011. Elements 2 and 3 hold junk on purpose, and the check
        // on LA002 and LA003 below proves that they are not written. Amount follows quantity, so 4
        // gives 40 and 6 gives 60.
        return QVariantList { u"DEMO"_s, u"I1"_s, u"ignored"_s, 99, kToday, sign, u"R1"_s, u"0001"_s,
            u"0001"_s, u"W1"_s, u"memo"_s, quantity, 10, quantity * 10, u"11"_s, u"Y"_s, u"L1"_s, 1, 2, 3, 4,
            1.5 };
    };
    // One call handles one row, chosen by the sign in the array, whereas update() on a transfer
    // writes both signs itself.
    auto post = [&](TUpdateINVLA &updater, int sign, double quantity, const QString &action, QVariant &msg) {
        return updater.update2(values(sign, quantity), action, msg, QVariantList { kToday }, userData());
    };
    // A single updater serves the whole test, so its AlertFile being empty near the end covers
    // every call made before that check.
    TUpdateINVLA updater(u"TXNCOPI08"_s, dm->ADOConnection1, dm.get());
    QVariant msg;
    // -1 and +1 for one line: two rows.
    ASSERT_TRUE(post(updater, -1, 4, u"A"_s, msg));
    // The key contains the sign here, between date and type, because the two rows of a line come
    // from separate calls.
    EXPECT_EQ(msg.toStringList(), (QStringList { QString(), u"INVLA"_s, u"I1 20240305 -1 R1 0001 0001"_s }));
    ASSERT_TRUE(post(updater, 1, 4, u"A"_s, msg));
    EXPECT_EQ(ledger(-1, u"R1"_s), u"I1|20240305|W1|memo|4|10|40|11|Y|L1|1|2|3|4|1.5|1"_s);
    EXPECT_EQ(ledger(1, u"R1"_s), u"I1|20240305|W1|memo|4|10|40|11|Y|L1|1|2|3|4|1.5|1"_s);
    EXPECT_EQ(row(u"SELECT LA002,LA003,COMPANY FROM INVLA WHERE LA005=1"_s), u"~|~|COMP"_s);
    // Re-confirm rewrites its own sign's row only.
    ASSERT_TRUE(post(updater, 1, 6, u"A"_s, msg));
    // Quantity 6 and amount 60 with FLAG 2 for sign 1, while the -1 row keeps 4, 40 and FLAG 1:
    // the lookup goes by sign as well as by document line.
    EXPECT_EQ(ledger(1, u"R1"_s), u"I1|20240305|W1|memo|6|10|60|11|Y|L1|1|2|3|4|1.5|2"_s);
    EXPECT_EQ(ledger(-1, u"R1"_s), u"I1|20240305|W1|memo|4|10|40|11|Y|L1|1|2|3|4|1.5|1"_s);
    // Un-confirm deletes its sign's row; a second time finds none.
    ASSERT_TRUE(post(updater, -1, 4, u"B"_s, msg));
    EXPECT_EQ(ledger(-1, u"R1"_s), u"-"_s);
    EXPECT_NE(ledger(1, u"R1"_s), u"-"_s);
    ASSERT_TRUE(post(updater, -1, 4, u"B"_s, msg));
    // A delete that finds no row leaves the error text empty, the same rule as for transfers.
    EXPECT_EQ(msg.toStringList().value(0), QString());

    // A failed insert rewrites the row another writer made.
    otherWriter(u"INVLA"_s, u"NEW.LA005=-1"_s, u"LA005,LA006,LA007,LA008,FLAG"_s,
        u"-1,NEW.LA006,NEW.LA007,NEW.LA008,999"_s);
    // The trigger's row has FLAG 999, so the rewrite also passes through the step from 999 to 1.
    ASSERT_TRUE(post(updater, -1, 2, u"A"_s, msg));
    EXPECT_EQ(ledger(-1, u"R1"_s), u"I1|20240305|W1|memo|2|10|20|11|Y|L1|1|2|3|4|1.5|1"_s);
    // Only the -1 row goes. The row with sign 1 must stay, because the rewrite and the delete
    // below need an existing row to fail on.
    rawSql(u"DROP TRIGGER OTHER_WRITER; DELETE FROM INVLA WHERE LA005=-1"_s);
    // An insert that adds no row, a rewrite and a delete that change none.
    ignoreInserts(u"INVLA"_s, u"1"_s);
    EXPECT_FALSE(post(updater, -1, 2, u"A"_s, msg));
    EXPECT_EQ(msg.toStringList().value(0), u"I+100021"_s);
    // Sign 1 has a row, so this call updates instead of inserting and the insert trigger, still in
    // place, does not matter.
    affectNoRows(u"INVLA"_s, u"1"_s);
    EXPECT_FALSE(post(updater, 1, 2, u"A"_s, msg));
    EXPECT_EQ(msg.toStringList().value(0), u"I+100021"_s);
    rawSql(u"CREATE TRIGGER KEEP BEFORE DELETE ON INVLA BEGIN SELECT RAISE(IGNORE); END"_s);
    EXPECT_FALSE(post(updater, 1, 2, u"B"_s, msg));
    EXPECT_EQ(msg.toStringList().value(0), u"I+100021"_s);
    // Three failures have happened by now, none of them raised by the database, hence no alert
    // line.
    EXPECT_TRUE(updater.AlertFile.isEmpty());
    // A failing statement.
    rawSql(u"DROP TRIGGER KEEP"_s);
    // KEEP was dropped first: both triggers would fire before the same delete, and its IGNORE
    // could skip the row before this one raises the error.
    failWrites(u"INVLA"_s, u"DELETE"_s, u"1"_s, u"ledger locked"_s);
    EXPECT_FALSE(post(updater, 1, 2, u"B"_s, msg));
    EXPECT_TRUE(msg.toStringList().value(0).contains(u"ledger locked"_s));
    EXPECT_TRUE(updater.AlertFile.startsWith(u"TRANSMANAGERS-TXNCOPI08:INVLA LINE[1093] "_s));
}

// ===== stock ledger: assembly and dismantling

// An assembly line: line 000n of A1 0001 takes component Cn out of W1 into item
// P1 in W3 (TD008 3).
QString assemblyLine(int xLine, const QString &xFlags = u"'Y' AS D_MB019, 'Y' AS M_MB019"_s,
    const QString &xMasterKind = u"1"_s)
{
    return u"SELECT 'A1' AS TE001, '0001' AS TE002, '000%1' AS TE003, 'C%1' AS TE004, 'W1' AS TE007, "
           "'B%1' AS TE013, 'A1' AS TD001, '0001' AS TD002, 'P1' AS TD004, 'W3' AS TD010, 'PB' AS TD017, "
           "3 AS TD008, '%2' AS M_MC004, "_s.arg(xLine)
               .arg(xMasterKind)
        + xFlags;
}

// [date, quantity, amount, unit cost, master quantity, unit cost decimals,
// divisor, cost mode, -, four components, four standard components, their decimals]
QVariantList assemblyValues(const QList<double> &xComponents, double xDivisor = 2,
    const QString &xMode = u"2"_s, const QList<double> &xStandard = { 0, 0, 0, 0 })
{
    // The updater reads this by position. The nine fixed elements come first, so components start
    // at index 9 and standard components at 13.
    QVariantList values { kToday, 4, 10, 2.5, 2, u"2"_s, xDivisor, xMode, QVariant() };
    // Neither loop checks the length: a list with fewer than four values would shift everything
    // behind it.
    for (const double c : xComponents)
        values << c;
    for (const double s : xStandard)
        values << s;
    // The decimals of the standard components, at index 17, behind both lists.
    values << u"2"_s;
    return values;
}

TEST_F(LedgerUpdatersTest, AssemblyMasterRowCosts)
{
    struct Case {
        const char *name;
        QString masterKind;
        double divisor;
        QString mode;
        // One inner list per line, holding its four components; the number of inner lists is the
        // number of update calls.
        QList<QList<double>> lines;
        QString master; // LA011|LA012|LA013|LA017|LA018|LA019|LA020 after the lines
    };
    // Passed in every case, although only mode 1 uses it. The value 1.255 has three decimals so
    // that rounding to two shows.
    const QList<double> standard { 1.255, 0, 0, 0 };
    // Actual cost: TD008 (3) goes into the second component once, with the first line, so 10, 2,
    // 1, 0 become 10, 5, 1, 0; the sum 16 over divisor 2 gives 8. The second line adds 5 and 1: 22
    // and 11. Divisor 0 leaves the unit cost 0 and keeps the amount. Standard cost: 1.255 * 3 =
    // 3.765, rounded to 3.77, and a further line changes nothing. A kind 2 master starts at 0, but
    // a later line still adds 5 + 1 = 6, hence 3.
    const QList<Case> cases {
        { "actual cost, first line", u"1"_s, 2, u"2"_s, { { 10, 2, 1, 0 } }, u"2|8|16|10|5|1|0"_s },
        { "actual cost, second line adds", u"1"_s, 2, u"2"_s, { { 10, 2, 1, 0 }, { 5, 1, 0, 0 } },
            u"2|11|22|15|6|1|0"_s },
        { "divisor 0", u"1"_s, 0, u"2"_s, { { 10, 2, 1, 0 } }, u"2|0|16|10|5|1|0"_s },
        { "standard cost", u"1"_s, 3, u"1"_s, { { 10, 2, 1, 0 } }, u"2|1.26|3.77|3.77|0|0|0"_s },
        { "standard cost, second line", u"1"_s, 3, u"1"_s, { { 10, 2, 1, 0 }, { 5, 1, 0, 0 } },
            u"2|1.26|3.77|3.77|0|0|0"_s },
        { "kind 2 master", u"2"_s, 2, u"2"_s, { { 10, 2, 1, 0 } }, u"2|0|0|0|0|0|0"_s },
        { "kind 2 master, later line adds", u"2"_s, 2, u"2"_s, { { 10, 2, 1, 0 }, { 5, 1, 0, 0 } },
            u"2|3|6|5|1|0|0"_s },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        rawSql(u"DELETE FROM INVLA"_s);
        TUpdateINVLA updater(u"TXNBOMI05"_s, dm->ADOConnection1, dm.get());
        // Counts the lines from 1, as 0000 belongs to the master row.
        int n = 0;
        for (const QList<double> &components : c.lines) {
            // The pre-increment makes the line number match the text expected for the message
            // below.
            auto line = source(assemblyLine(++n, u"'Y' AS D_MB019, 'Y' AS M_MB019"_s, c.masterKind));
            QVariant msg;
            ASSERT_TRUE(updater.update(
                *line, u"A"_s, msg, assemblyValues(components, c.divisor, c.mode, standard), userData()));
            // The key of an assembly names type, number and line without item or date, even when
            // the same call also wrote the master row.
            EXPECT_EQ(msg.toStringList(), (QStringList { QString(), u"INVLA"_s, u"A1 0001 000%1"_s.arg(n) }));
        }
        EXPECT_EQ(row(u"SELECT LA011,LA012,LA013,LA017,LA018,LA019,LA020 FROM INVLA WHERE LA008='0000'"_s),
            c.master);
    }
    // The fixed values of both rows.
    EXPECT_EQ(row(u"SELECT LA001,LA004,LA005,LA009,LA010,LA011,LA012,LA013,LA014,LA015,LA016,LA017,LA018,"
                  "LA019,LA020,FLAG FROM INVLA WHERE LA008='0001'"_s),
        u"C1|20240305|-1|W1||4|2.5|10|3|N|B1|10|2|1|0|1"_s);
    // FLAG is 2 because the first line inserted the master row and the second updated it. Putting
    // another case last in the table above could change this number.
    EXPECT_EQ(row(u"SELECT LA001,LA004,LA005,LA009,LA010,LA014,LA015,LA016,FLAG,COMPANY FROM INVLA WHERE "
                  "LA008='0000'"_s),
        u"P1|20240305|1|W3||1|Y|PB|2|COMP"_s);
}

// Assembly issues the component (-1) and receives the master item (1); dismantling turns both
// signs round. The blocks share the table, and those that need an empty one clear it first or rely
// on the block before having done so.
TEST_F(LedgerUpdatersTest, AssemblyAndDismantlingRows)
{
    QVariant msg;
    // Goes by line number alone and returns the sign, so a row with a wrong sign is seen as such
    // instead of being reported as absent.
    const QString lineRow = u"SELECT LA001,LA005,LA009,LA011,LA012,LA013,LA014,LA015,LA016,LA017,LA018,LA019,"
                            "LA020,FLAG FROM INVLA WHERE LA008='0001'"_s;
    // The same columns in the same order for the master row, so the two expected texts can be
    // compared side by side.
    const QString masterRow = u"SELECT LA001,LA005,LA009,LA011,LA012,LA013,LA014,LA015,LA016,LA017,LA018,"
                              "LA019,LA020,FLAG FROM INVLA WHERE LA008='0000'"_s;
    {
        SCOPED_TRACE("D_MB019 off: the master row still");
        TUpdateINVLA updater(u"TXNBOMI05"_s, dm->ADOConnection1, dm.get());
        // The two flags work independently: with D_MB019 at N the line row is left out, yet its
        // costs still go into the master row (8 and 16 as in the cost cases).
        auto line = source(assemblyLine(1, u"'N' AS D_MB019, 'Y' AS M_MB019"_s));
        ASSERT_TRUE(updater.update(*line, u"A"_s, msg, assemblyValues({ 10, 2, 1, 0 }), userData()));
        EXPECT_EQ(row(lineRow), u"-"_s);
        EXPECT_EQ(row(masterRow), u"P1|1|W3|2|8|16|1|Y|PB|10|5|1|0|1"_s);
    }
    {
        SCOPED_TRACE("re-confirm rewrites the line row");
        rawSql(u"DELETE FROM INVLA"_s);
        // The existing row has sign 1 although an assembly line row is -1. The expected result
        // shows that the lookup ignores the sign and that the rewrite corrects it, with FLAG going
        // from 999 to 1.
        ledgerRow(1, 999, u"A1"_s, u"0001"_s);
        TUpdateINVLA updater(u"TXNBOMI05"_s, dm->ADOConnection1, dm.get());
        auto line = source(assemblyLine(1, u"'Y' AS D_MB019, 'N' AS M_MB019"_s));
        ASSERT_TRUE(updater.update(*line, u"A"_s, msg, assemblyValues({ 10, 2, 1, 0 }), userData()));
        EXPECT_EQ(row(lineRow), u"C1|-1|W1|4|2.5|10|3|N|B1|10|2|1|0|1"_s);
        EXPECT_EQ(row(masterRow), u"-"_s); // M_MB019 off
    }
    {
        SCOPED_TRACE("un-confirm without a line row deletes the master row");
        rawSql(u"DELETE FROM INVLA"_s);
        // Only a master row exists, so the delete of the line row finds nothing. That must not
        // stop the updater before it removes the master row.
        ledgerRow(1, 1, u"A1"_s, u"0000"_s);
        TUpdateINVLA updater(u"TXNBOMI05"_s, dm->ADOConnection1, dm.get());
        auto line = source(assemblyLine(1));
        ASSERT_TRUE(updater.update(*line, u"B"_s, msg, assemblyValues({ 10, 2, 1, 0 }), userData()));
        EXPECT_EQ(msg.toStringList().value(0), QString());
        EXPECT_EQ(value(u"SELECT COUNT(*) FROM INVLA"_s), u"0");
    }
    {
        SCOPED_TRACE("a failed line insert rewrites the row another writer made");
        // The foreign row has sign 0, FLAG 4 and no item; afterwards it is the full line row with
        // sign -1 and FLAG 5.
        otherWriter(u"INVLA"_s, u"NEW.LA008='0001'"_s, u"LA005,LA006,LA007,LA008,FLAG"_s,
            u"0,NEW.LA006,NEW.LA007,NEW.LA008,4"_s);
        TUpdateINVLA updater(u"TXNBOMI05"_s, dm->ADOConnection1, dm.get());
        auto line = source(assemblyLine(1, u"'Y' AS D_MB019, 'N' AS M_MB019"_s));
        ASSERT_TRUE(updater.update(*line, u"A"_s, msg, assemblyValues({ 10, 2, 1, 0 }), userData()));
        EXPECT_EQ(row(lineRow), u"C1|-1|W1|4|2.5|10|3|N|B1|10|2|1|0|5"_s);
        rawSql(u"DROP TRIGGER OTHER_WRITER; DELETE FROM INVLA"_s);
    }
    {
        SCOPED_TRACE("the line row's insert adds no row: no master row");
        ignoreInserts(u"INVLA"_s, u"NEW.LA008='0001'"_s);
        TUpdateINVLA updater(u"TXNBOMI05"_s, dm->ADOConnection1, dm.get());
        auto line = source(assemblyLine(1));
        // The line row is written first, and its failure ends the call, so no cost reaches the
        // master row for a component that was not issued.
        EXPECT_FALSE(updater.update(*line, u"A"_s, msg, assemblyValues({ 10, 2, 1, 0 }), userData()));
        EXPECT_EQ(msg.toStringList(), (QStringList { u"I+100021"_s, u"INVLA"_s, u"A1 0001 0001"_s }));
        EXPECT_EQ(value(u"SELECT COUNT(*) FROM INVLA"_s), u"0");
        rawSql(u"DROP TRIGGER IGNORE_INSERT"_s);
    }
    {
        SCOPED_TRACE("a failing master insert fails the line");
        // Faults the second write, with the line row already in the table. The trigger stays for
        // both codes of the loop.
        failWrites(u"INVLA"_s, u"INSERT"_s, u"NEW.LA008='0000'"_s, u"ledger locked"_s);
        for (const auto &[code, prefix] : { std::pair { u"TXNBOMI05"_s, u"INVLA LINE[1576] "_s },
                 std::pair { u"TXNBOMI06"_s, u"INVLA LINE[1916] "_s } }) {
            rawSql(u"DELETE FROM INVLA"_s);
            TUpdateINVLA updater(code, dm->ADOConnection1, dm.get());
            // Assembly reads TE and TD columns, dismantling TG and TF, so each code needs its own
            // source row. Both get assemblyValues, as the master insert fails in either case and
            // no cost is compared.
            auto line
                = source(code == u"TXNBOMI05" ? assemblyLine(1)
                                              : u"SELECT 'D1' AS TG001, '0001' AS TG002, '0001' AS TG003, "
                                                "'C1' AS TG004, 'W1' AS TG007, 'B1' AS TG011, "
                                                "'D1' AS TF001, '0001' AS TF002, 'P1' AS TF004, "
                                                "'W3' AS TF008, 'PB' AS TF015, 'Y' AS D_MB019, "
                                                "'Y' AS M_MB019"_s);
            // The line row is in place by now, but the call must still return false; within the
            // engine that result is what takes the line back.
            EXPECT_FALSE(updater.update(*line, u"A"_s, msg, assemblyValues({ 10, 2, 1, 0 }), userData()));
            EXPECT_TRUE(msg.toStringList().value(0).contains(u"ledger locked"_s));
            EXPECT_EQ(row(masterRow), u"-"_s);
            EXPECT_TRUE(updater.AlertFile.startsWith(u"TRANSMANAGERS-"_s + code + u':' + prefix))
                << updater.AlertFile.toStdString();
        }
        rawSql(u"DROP TRIGGER KIT_FAULT%1; DELETE FROM INVLA"_s.arg(triggers));
    }
    {
        SCOPED_TRACE("dismantling");
        auto line = source(u"SELECT 'D1' AS TG001, '0001' AS TG002, '0001' AS TG003, 'C1' AS TG004, "
                           "'W1' AS TG007, 'B1' AS TG011, 'D1' AS TF001, '0001' AS TF002, 'P1' AS TF004, "
                           "'W3' AS TF008, 'PB' AS TF015, 'Y' AS D_MB019, 'Y' AS M_MB019"_s);
        // [date, quantity, amount, unit cost, master amount, master unit cost,
        // master quantity, -, four components, -, the master's components]
        const QVariantList values { kToday, 4, 10, 2.5, 30, 15, 2, QVariant(), 5, 3, 1, 1, QVariant(), 20, 6,
            2, 2 };
        // The values above are consistent in themselves: the line's components 5, 3, 1, 1 add up
        // to its amount 10, and the master's 20, 6, 2, 2 to 30, which is 2 units at 15.
        TUpdateINVLA updater(u"TXNBOMI06"_s, dm->ADOConnection1, dm.get());
        ASSERT_TRUE(updater.update(*line, u"A"_s, msg, values, userData()));
        EXPECT_EQ(msg.toStringList(), (QStringList { QString(), u"INVLA"_s, u"D1 0001 0001"_s }));
        // The component enters W1 with sign 1 and the master item leaves W3 with sign -1, the
        // reverse of an assembly.
        EXPECT_EQ(row(lineRow), u"C1|1|W1|4|2.5|10|1|N|B1|5|3|1|1|1"_s);
        EXPECT_EQ(row(masterRow), u"P1|-1|W3|2|15|30|3|N|PB|20|6|2|2|1"_s);
        // A further confirm rewrites the line row and leaves the master row.
        ASSERT_TRUE(updater.update(*line, u"A"_s, msg, values, userData()));
        // FLAG is the last column, so section with index -1 picks it out. The line row was
        // rewritten (2) and the master row was not (1); in an assembly a further line would have
        // added to the master row.
        EXPECT_EQ(row(lineRow).section(u'|', -1), u"2"_s);
        EXPECT_EQ(row(masterRow).section(u'|', -1), u"1"_s);
        // One un-confirmation removes the line row and the master row together.
        ASSERT_TRUE(updater.update(*line, u"B"_s, msg, values, userData()));
        EXPECT_EQ(value(u"SELECT COUNT(*) FROM INVLA"_s), u"0");
    }
}

// ===== batch-number movements

TEST_F(LedgerUpdatersTest, BatchRowsOfATransferLine)
{
    QVariant msg;
    // Date and quantity suffice, since the movement rows carry no costs.
    const QVariantList other { kToday, 4 };
    {
        SCOPED_TRACE("4 units of L1 from W1 to W2");
        auto line = transferLine(kInvi08);
        TUpdateINVMF updater(u"TXNINVI08"_s, dm->ADOConnection1, dm.get());
        ASSERT_TRUE(updater.update(*line, u"A"_s, msg, other, userData()));
        // For this code the key ends with the out warehouse; the lending codes below leave it out.
        EXPECT_EQ(
            msg.toStringList(), (QStringList { QString(), u"INVMF"_s, u"I1 L1 20240305 T1 0001 0001 W1"_s }));
        EXPECT_EQ(batchRow(-1), u"I1|L1|20240305|W1|11|4|||memo|2|1"_s);
        EXPECT_EQ(batchRow(1), u"I1|L1|20240305|W2|11|4|||memo|2|1"_s);
        // Sign times quantity gives the effect on a warehouse: -1 * 4 in W1 and 1 * 4 in W2, so
        // the transfer adds up to zero over both.
        EXPECT_EQ(row(u"SELECT SUM(MF008*MF010) FROM INVMF WHERE MF007='W1'"_s), u"-4"_s);
        EXPECT_EQ(row(u"SELECT SUM(MF008*MF010) FROM INVMF WHERE MF007='W2'"_s), u"4"_s);
        EXPECT_EQ(row(u"SELECT COMPANY,CREATOR,USR_GROUP,CREATE_DATE FROM INVMF WHERE MF008=1"_s),
            u"COMP|U1|G1|20240305"_s);
        // Confirming again leaves the rows (FLAG too).
        rawSql(u"UPDATE INVMF SET MF010=9, FLAG=5"_s);
        // Unlike the ledger, an existing movement row is not rewritten: quantity 9 and FLAG 5, set
        // by hand just before, survive the second confirmation.
        ASSERT_TRUE(updater.update(*line, u"A"_s, msg, other, userData()));
        EXPECT_EQ(batchRow(1), u"I1|L1|20240305|W2|11|9|||memo|2|5"_s);
        // Un-confirm deletes both; a second time finds none.
        ASSERT_TRUE(updater.update(*line, u"B"_s, msg, other, userData()));
        EXPECT_EQ(value(u"SELECT COUNT(*) FROM INVMF"_s), u"0");
        ASSERT_TRUE(updater.update(*line, u"B"_s, msg, other, userData()));
        EXPECT_EQ(msg.toStringList().value(0), QString());
    }
    {
        SCOPED_TRACE("lending and lending return");
        for (const TransferColumns &columns : { kInvi11, kInvi12 }) {
            // Both codes post under the same document key, so rows of the first would make the
            // second confirmation leave everything as it is and prove nothing.
            rawSql(u"DELETE FROM INVMF"_s);
            auto line = transferLine(columns);
            TUpdateINVMF updater(columns.code, dm->ADOConnection1, dm.get());
            ASSERT_TRUE(updater.update(*line, u"A"_s, msg, other, userData()));
            // Item, batch number, date, type, number and line, with no warehouse at the end.
            EXPECT_EQ(msg.toStringList().value(2), u"I1 L1 20240305 T1 0001 0001"_s);
            EXPECT_EQ(batchRow(-1), u"I1|L1|20240305|W1|11|4|||memo|2|1"_s);
            EXPECT_EQ(batchRow(1), u"I1|L1|20240305|W2|11|4|||memo|2|1"_s);
        }
        rawSql(u"DELETE FROM INVMF"_s);
    }
    {
        SCOPED_TRACE("no batch number");
        // A line without batch number has nothing to record. The update returns true, and "skip"
        // in the first part of Msg is not an error text.
        auto line = transferLine(kInvi08, u"1"_s, u"1"_s, QString());
        TUpdateINVMF updater(u"TXNINVI08"_s, dm->ADOConnection1, dm.get());
        ASSERT_TRUE(updater.update(*line, u"A"_s, msg, other, userData()));
        EXPECT_EQ(msg.toStringList().value(0), u"skip"_s);
        EXPECT_EQ(value(u"SELECT COUNT(*) FROM INVMF"_s), u"0");
    }
    {
        SCOPED_TRACE("a failed insert rewrites the row another writer made");
        // Here the insert itself meets the foreign row, and then it is rewritten, in contrast to a
        // row that is found beforehand. FLAG 999 becomes 1.
        otherWriter(u"INVMF"_s, u"NEW.MF008=1"_s, u"MF001,MF002,MF003,MF004,MF005,MF006,MF007,MF008,FLAG"_s,
            u"NEW.MF001,NEW.MF002,NEW.MF003,NEW.MF004,NEW.MF005,NEW.MF006,NEW.MF007,1,999"_s);
        auto line = transferLine(kInvi08);
        TUpdateINVMF updater(u"TXNINVI08"_s, dm->ADOConnection1, dm.get());
        ASSERT_TRUE(updater.update(*line, u"A"_s, msg, other, userData()));
        EXPECT_EQ(batchRow(1), u"I1|L1|20240305|W2|11|4|||memo|2|1"_s);
        // COMPANY stays unset: the rewrite fills the movement's columns but not the audit columns,
        // which an insert sets.
        EXPECT_EQ(row(u"SELECT COMPANY FROM INVMF WHERE MF008=1"_s), u"~"_s); // the other writer's row
        rawSql(u"DROP TRIGGER OTHER_WRITER"_s);
    }
    {
        SCOPED_TRACE("a failing statement skips the second pass");
        // Works on the two rows that the block before left. Deleting the issuing row fails first,
        // so the receiving row must still be there and the count stays 2.
        failWrites(u"INVMF"_s, u"DELETE"_s, u"OLD.MF008=-1"_s, u"batch locked"_s);
        auto line = transferLine(kInvi08);
        TUpdateINVMF updater(u"TXNINVI08"_s, dm->ADOConnection1, dm.get());
        EXPECT_FALSE(updater.update(*line, u"B"_s, msg, other, userData()));
        EXPECT_TRUE(msg.toStringList().value(0).contains(u"batch locked"_s));
        EXPECT_EQ(value(u"SELECT COUNT(*) FROM INVMF"_s), u"2");
        EXPECT_TRUE(updater.AlertFile.startsWith(u"TRANSMANAGERS-TXNINVI08:INVMF LINE[222] "_s));
        rawSql(u"DROP TRIGGER KIT_FAULT%1"_s.arg(triggers));
    }
    {
        SCOPED_TRACE("a code without a routine");
        auto line = transferLine(kInvi08);
        TUpdateINVMF updater(u"TXNINVI05"_s, dm->ADOConnection1, dm.get());
        // As in the ledger test, a preset Msg shows that an unknown code neither resets it nor
        // touches the two remaining rows.
        updater.Msg = QStringList { u"x"_s, u"INVMF"_s, u"before"_s };
        EXPECT_TRUE(updater.update(*line, u"B"_s, msg, other, userData()));
        EXPECT_EQ(msg.toStringList(), (QStringList { u"x"_s, u"INVMF"_s, u"before"_s }));
        EXPECT_EQ(value(u"SELECT COUNT(*) FROM INVMF"_s), u"2");
    }
}

TEST_F(LedgerUpdatersTest, BatchRowsFromTheValueArray)
{
    // [database, MF001 .. MF014]
    auto values = [](const QString &batch, int sign, double quantity) {
        // The index equals the MF number, so element 8 is the sign and element 10 the quantity.
        // MF011, MF012 and MF014 get values of their own here, to show that they are copied from
        // the array.
        return QVariantList { u"DEMO"_s, u"I1"_s, batch, kToday, u"T1"_s, u"0001"_s, u"0001"_s, u"W1"_s, sign,
            u"11"_s, quantity, u"a"_s, u"b"_s, u"memo"_s, 1.5 };
    };
    TUpdateINVMF updater(u"TXNCOPI08"_s, dm->ADOConnection1, dm.get());
    // The source array is passed in whole, as the calls below vary batch number, sign and
    // quantity.
    auto post = [&](const QVariantList &source, const QString &action, QVariant &msg) {
        return updater.update2(source, action, msg, QVariantList { kToday }, userData());
    };
    QVariant msg;
    ASSERT_TRUE(post(values(u"L1"_s, -1, 4), u"A"_s, msg));
    EXPECT_EQ(msg.toStringList(), (QStringList { QString(), u"INVMF"_s, u"I1 L1 20240305 T1 0001 0001"_s }));
    EXPECT_EQ(batchRow(-1), u"I1|L1|20240305|W1|11|4|a|b|memo|1.5|1"_s);
    // The line's key finds the row whatever the sign: nothing more is written.
    ASSERT_TRUE(post(values(u"L1"_s, 1, 4), u"A"_s, msg));
    // Sign 1 would be a second row in the ledger's value array path. Here the existing -1 row of
    // the same line is enough, and the call succeeds without an insert.
    EXPECT_EQ(value(u"SELECT COUNT(*) FROM INVMF"_s), u"1");
    // No batch number: nothing.
    ASSERT_TRUE(post(values(QString(), 1, 4), u"B"_s, msg));
    // The action is B and a row of that line exists, yet the empty batch number ends the call
    // first and the row stays.
    EXPECT_EQ(msg.toStringList().value(0), u"skip"_s);
    EXPECT_EQ(value(u"SELECT COUNT(*) FROM INVMF"_s), u"1");
    // Un-confirm deletes every row of the line.
    rows(u"INVMF"_s, u"MF001,MF002,MF004,MF005,MF006,MF008"_s,
        { { u"I1"_s, u"L1"_s, u"T1"_s, u"0001"_s, u"0001"_s, 1 },
            { u"I1"_s, u"L1"_s, u"T1"_s, u"0001"_s, u"0002"_s, 1 } });
    ASSERT_TRUE(post(values(u"L1"_s, -1, 4), u"B"_s, msg));
    EXPECT_EQ(row(u"SELECT COUNT(*), MIN(MF006) FROM INVMF"_s), u"1|0002"_s);
    // A failed insert rewrites the row another writer made.
    otherWriter(u"INVMF"_s, u"NEW.MF006='0001'"_s, u"MF001,MF002,MF003,MF004,MF005,MF006,MF007,MF008,FLAG"_s,
        u"NEW.MF001,NEW.MF002,NEW.MF003,NEW.MF004,NEW.MF005,NEW.MF006,NEW.MF007,-1,7"_s);
    ASSERT_TRUE(post(values(u"L1"_s, -1, 6), u"A"_s, msg));
    // Quantity 6 is written into the foreign row and its FLAG goes from 7 to 8.
    EXPECT_EQ(batchRow(-1), u"I1|L1|20240305|W1|11|6|a|b|memo|1.5|8"_s);
    // A failing statement.
    failWrites(u"INVMF"_s, u"DELETE"_s, u"1"_s, u"batch locked"_s);
    // The row rewritten above is needed here, since a delete that matches no row would not fire
    // the trigger.
    EXPECT_FALSE(post(values(u"L1"_s, -1, 6), u"B"_s, msg));
    EXPECT_TRUE(msg.toStringList().value(0).contains(u"batch locked"_s));
    EXPECT_TRUE(updater.AlertFile.startsWith(u"TRANSMANAGERS-TXNCOPI08:INVMF LINE[675] "_s));
}

// ===== batch-number register

TEST_F(LedgerUpdatersTest, BatchNumberRegister)
{
    // ["Y", item, batch, ME003, ME004, ME005, ME006, ME007, database, 9, 10, 11]
    auto values = [](const QString &batch, const QVariant &e9, const QVariant &e10 = u"x10"_s) {
        // Elements 3 to 7 go to ME003 to ME007. The last three depend on the code: TXNCOPI08
        // stores elements 9 and 10 in ME009 and ME010, while the stock and work order codes store
        // 10 and 11 there and use element 9 as a switch for moving ME004.
        return QVariantList { u"Y"_s, u"I1"_s, batch, kToday, QString(), u"T1"_s, u"0001"_s, u"N"_s,
            u"DEMO"_s, e9, e10, u"x11"_s };
    };
    struct Case {
        const char *name;
        QString code;
        // The message check takes the batch number from element 2 of this list, so a case without
        // one expects a key that ends in a blank.
        QVariantList source;
        QString action;
        QString existing; // ME004 of a row there before (FLAG 5); "-" none
        QString expected; // ME003|ME004|ME005|ME006|ME007|ME008|ME009|ME010|FLAG, "-" none
        // Defaults to an empty text, so only the cases that end in "skip" have to name it.
        QString msg0 = QString();
    };
    // Existing rows are never rewritten in full: at most ME004 moves to the date, with FLAG going
    // from 5 to 6. It moves when element 9 is exactly Y and ME004 is empty or earlier, so one day
    // before kToday moves and kToday itself does not. Un-confirming leaves the register alone, and
    // an element 0 of N or an empty batch number skips the call.
    const QList<Case> cases {
        { "a new batch number", u"TXNCOPI08"_s, values(u"L1"_s, u"x9"_s), u"A"_s, u"-"_s,
            u"20240305||T1|0001|N|~|x9|x10|1"_s },
        { "a known one stays", u"TXNCOPI08"_s, values(u"L1"_s, u"Y"_s), u"A"_s, QString(),
            u"~||~|~|~|~|~|~|5"_s },
        { "un-confirm", u"TXNCOPI08"_s, values(u"L1"_s, u"x9"_s), u"B"_s, u"-"_s, u"-"_s, u"skip"_s },
        { "un-confirm, stock document", u"TXNINVI05"_s, values(u"L1"_s, u"Y"_s), u"B"_s, QString(),
            u"~||~|~|~|~|~|~|5"_s, u"skip"_s },
        { "nothing to register", u"TXNINVI05"_s, QVariantList { u"N"_s } + values(u"L1"_s, u"Y"_s).mid(1),
            u"A"_s, u"-"_s, u"-"_s, u"skip"_s },
        { "no batch number", u"TXNINVI05"_s, values(QString(), u"Y"_s), u"A"_s, u"-"_s, u"-"_s, u"skip"_s },
        { "stock document, new", u"TXNINVI05"_s, values(u"L1"_s, u"Y"_s), u"A"_s, u"-"_s,
            u"20240305||T1|0001|N|~|x10|x11|1"_s },
        { "MQ014 Y moves ME004", u"TXNINVI07"_s, values(u"L1"_s, u"Y"_s), u"A"_s, QString(),
            u"~|20240305|~|~|~|~|~|~|6"_s },
        { "MQ014 N", u"TXNINVI05"_s, values(u"L1"_s, u"N"_s), u"A"_s, QString(), u"~||~|~|~|~|~|~|5"_s },
        { "ME004 not before the date", u"TXNINVI05"_s, values(u"L1"_s, u"Y"_s), u"A"_s, u"20240305"_s,
            u"~|20240305|~|~|~|~|~|~|5"_s },
        { "ME004 before the date", u"TXNINVI05"_s, values(u"L1"_s, u"Y"_s), u"A"_s, u"20240304"_s,
            u"~|20240305|~|~|~|~|~|~|6"_s },
        { "work order, new", u"TXNMOCI05"_s, values(u"L1"_s, u"Y"_s), u"A"_s, u"-"_s,
            u"20240305||T1|0001|N|Y|x10|x11|1"_s },
        { "work order moves ME004", u"TXNMOCI11"_s, values(u"L1"_s, u"Y"_s), u"A"_s, QString(),
            u"~|20240305|~|~|~|~|~|~|6"_s },
        { "work order, element 9 not exactly Y", u"TXNMOCI06"_s, values(u"L1"_s, u"y"_s), u"A"_s, QString(),
            u"~||~|~|~|~|~|~|5"_s },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        rawSql(u"DELETE FROM INVME"_s);
        // A null string means a row with an empty ME004, which is different from "-", where no row
        // is made.
        if (c.existing != u"-")
            rows(u"INVME"_s, u"ME001,ME002,ME004,FLAG"_s, { { u"I1"_s, u"L1"_s, c.existing, 5 } });
        TUpdateINVME updater(c.code, dm->ADOConnection1, dm.get());
        QVariant msg;
        ASSERT_TRUE(updater.update(c.source, c.action, msg, QVariantList { kToday }, userData()));
        // The first part distinguishes "skip" from a completed call, as update returns true for
        // both.
        EXPECT_EQ(msg.toStringList(),
            (QStringList { c.msg0, u"INVME"_s, u"I1 "_s + c.source.value(2).toString() }));
        EXPECT_EQ(batchNumber(u"L1"_s), c.expected);
    }
    // The audit columns of an insert.
    rawSql(u"DELETE FROM INVME"_s);
    // The loop ended on a case with an existing row, so an insert is made here to have audit
    // columns to read.
    TUpdateINVME updater(u"TXNCOPI08"_s, dm->ADOConnection1, dm.get());
    QVariant msg;
    ASSERT_TRUE(updater.update(values(u"L1"_s, u"x9"_s), u"A"_s, msg, QVariantList { kToday }, userData()));
    EXPECT_EQ(row(u"SELECT COMPANY,CREATOR,USR_GROUP,CREATE_DATE FROM INVME"_s), u"COMP|U1|G1|20240305"_s);
}

// What happens when the insert fails after the lookup found no row: the updater looks again, and
// the code decides whether a row found then is enough, gets a new ME004, or is missing and makes
// the failure real.
TEST_F(LedgerUpdatersTest, BatchNumberRegisterInsertFallbacks)
{
    // Taken before the first call, so boxes recorded earlier do not count in the comparison at the
    // end.
    const qsizetype boxes = messages->recorded().size();
    QVariant msg;
    auto values = [](const QString &e9) {
        return QVariantList { u"Y"_s, u"I1"_s, u"L1"_s, kToday, QString(), u"T1"_s, u"0001"_s, u"N"_s,
            u"DEMO"_s, e9, u"x10"_s, u"x11"_s };
    };
    // The foreign row has an ME004 well before kToday and FLAG 6, so it is plain whether the
    // updater moved it.
    otherWriter(u"INVME"_s, u"1"_s, u"ME001,ME002,ME004,FLAG"_s, u"NEW.ME001,NEW.ME002,'20240101',6"_s);
    {
        SCOPED_TRACE("default path: another writer's row is success");
        TUpdateINVME updater(u"TXNCOPI08"_s, dm->ADOConnection1, dm.get());
        EXPECT_TRUE(updater.update(values(u"x9"_s), u"A"_s, msg, QVariantList { kToday }, userData()));
        EXPECT_EQ(msg.toStringList().value(0), QString());
        // Both values are those of the trigger: the default path accepts the row and does not
        // update it, and it reports neither an error text nor an alert.
        EXPECT_EQ(batchNumber(u"L1"_s), u"~|20240101|~|~|~|~|~|~|6"_s);
        EXPECT_TRUE(updater.AlertFile.isEmpty());
    }
    {
        SCOPED_TRACE("stock document: the row's ME004 moves whatever element 9");
        rawSql(u"DELETE FROM INVME"_s);
        TUpdateINVME updater(u"TXNINVI05"_s, dm->ADOConnection1, dm.get());
        EXPECT_TRUE(updater.update(values(u"N"_s), u"A"_s, msg, QVariantList { kToday }, userData()));
        // Element 9 is N, which keeps ME004 from moving when the row is found at the start. After
        // a failed insert the date is moved all the same, and FLAG goes from 6 to 7.
        EXPECT_EQ(batchNumber(u"L1"_s), u"~|20240305|~|~|~|~|~|~|7"_s);
    }
    rawSql(u"DROP TRIGGER OTHER_WRITER; DELETE FROM INVME"_s);
    {
        SCOPED_TRACE("default path: no row after the failure");
        // This fault raises an error without leaving a row, so the second lookup finds nothing and
        // the insert's error text has to reach both Msg and AlertFile.
        failWrites(u"INVME"_s, u"INSERT"_s, u"1"_s, u"register locked"_s);
        TUpdateINVME updater(u"TXNCOPI08"_s, dm->ADOConnection1, dm.get());
        EXPECT_FALSE(updater.update(values(u"x9"_s), u"A"_s, msg, QVariantList { kToday }, userData()));
        EXPECT_TRUE(msg.toStringList().value(0).contains(u"register locked"_s));
        EXPECT_TRUE(
            updater.AlertFile.startsWith(u"TRANSMANAGERS-TXNCOPI08:INVME LINE[112] register locked"_s))
            << updater.AlertFile.toStdString();
    }
    {
        SCOPED_TRACE("the other paths' alert lines");
        // The insert fault is no longer wanted, and the rows call just below inserts into INVME,
        // which it would block.
        rawSql(u"DROP TRIGGER KIT_FAULT%1"_s.arg(triggers));
        // ME004 is left unset and element 9 is Y, so both codes try to move the date and run into
        // the UPDATE fault.
        rows(u"INVME"_s, u"ME001,ME002,FLAG"_s, { { u"I1"_s, u"L1"_s, 1 } });
        failWrites(u"INVME"_s, u"UPDATE"_s, u"1"_s, u"register locked"_s);
        for (const auto &[code, prefix] : { std::pair { u"TXNINVI05"_s, u"INVME LINE[228] "_s },
                 std::pair { u"TXNMOCI07"_s, u"INVME LINE[345] "_s } }) {
            TUpdateINVME updater(code, dm->ADOConnection1, dm.get());
            EXPECT_FALSE(updater.update(values(u"Y"_s), u"A"_s, msg, QVariantList { kToday }, userData()));
            EXPECT_TRUE(updater.AlertFile.startsWith(u"TRANSMANAGERS-"_s + code + u':' + prefix));
        }
    }
    // The register reports its failures through Msg and AlertFile; a message box would hold up a
    // posting run.
    EXPECT_EQ(messages->recorded().size(), boxes); // no message box
}

// ===== through the posting kit

class LedgerKitTest : public LedgerUpdatersTest {
protected:
    // Lays out one unconfirmed transfer document, MV 0001, with a single line that both kit
    // updaters will post.
    void SetUp() override
    {
        // The base call comes first: the rows below need the tables it sets up.
        LedgerUpdatersTest::SetUp();
        // The same month as kToday, the date on which the documents are posted.
        setCMSMA({ { u"MA011"_s, u"202403"_s } });
        // Kind 1 for both warehouses; a kind 2 would clear the costs that the round trip expects.
        rows(u"CMSMC"_s, u"MC001,MC004"_s, { { u"W1"_s, u"1"_s }, { u"W2"_s, u"1"_s } });
        // MQ008 and MQ011 come back in the ledger rows as "12|N", where the direct tests used the
        // literals 11 and Y.
        rows(u"CMSMQ"_s, u"MQ001,MQ008,MQ011"_s, { { u"MV"_s, u"12"_s, u"N"_s } });
        rows(u"INVTA"_s, u"TA001,TA002,TA006,TA009,FLAG"_s,
            { { u"MV"_s, u"0001"_s, u"N"_s, u"12"_s, 1 } }); // 12: a transfer
        // Quantity 4 and amount 40 are all the line says about cost; the unit cost 10 in the
        // expected ledger rows is 40 / 4.
        rows(u"INVTB"_s, u"TB001,TB002,TB003,TB004,TB007,TB011,TB012,TB013,TB014,TB017,TB018,TB022,FLAG"_s,
            { { u"MV"_s, u"0001"_s, u"0001"_s, u"I1"_s, 4, 40, u"W1"_s, u"W2"_s, u"L1"_s, u"memo"_s, u"N"_s,
                2, 1 } });
    }
};

TEST_F(LedgerKitTest, ATransferLineLeavesItsRowsAndTakesThemBack)
{
    // Declared before the engine and therefore destroyed after it, so the updaters behind the
    // hooks are there for as long as the engine can call them.
    TransferUpdaters updaters;
    ScopedTestEngine engine(u"TXNINVI08"_s, stockDocumentMap(), updaters.hooks());
    // The lambda runs while the document is confirmed, so it is the place to look at the rows; the
    // list compared with an empty one holds what still differs in the four tables after the
    // un-confirmation.
    EXPECT_EQ(roundTrip(u"TXNINVI08"_s, { u"MV"_s, u"0001"_s },
                  { u"INVLA"_s, u"INVMF"_s, u"INVTA"_s, u"INVTB"_s }, {},
                  [this] {
                      // The whole amount 40 is in the first component and the other three are 0,
                      // while 2 is the packing quantity and 1 the FLAG of a new row.
                      EXPECT_EQ(ledger(-1, u"MV"_s), u"I1|20240305|W1|memo|4|10|40|12|N|L1|40|0|0|0|2|1"_s);
                      EXPECT_EQ(ledger(1, u"MV"_s), u"I1|20240305|W2|memo|4|10|40|12|N|L1|40|0|0|0|2|1"_s);
                      EXPECT_EQ(batchRow(-1, u"MV"_s), u"I1|L1|20240305|W1|12|4|||memo|2|1"_s);
                      EXPECT_EQ(batchRow(1, u"MV"_s), u"I1|L1|20240305|W2|12|4|||memo|2|1"_s);
                  }),
        QStringList {});
    // A round trip can end with the right rows and still have raised an alert on the way.
    EXPECT_TRUE(Glb->ErrMsg.isEmpty()) << Glb->ErrMsg.toStdString();
}

TEST_F(LedgerKitTest, AFailingReceivingRowLeavesNothingOfTheLine)
{
    // The same fault as in LedgerTransferFailures, where the issuing row stayed; through the
    // engine it must not.
    ignoreInserts(u"INVLA"_s, u"NEW.LA005=1"_s);
    TransferUpdaters updaters;
    ScopedTestEngine engine(u"TXNINVI08"_s, stockDocumentMap(), updaters.hooks());
    // INVTA is left out, so this comparison covers the line and its postings, not the header.
    const Snapshot before = snapshot({ u"INVLA"_s, u"INVMF"_s, u"INVTB"_s });
    // The last argument is the header's FLAG, 1 as SetUp wrote it.
    const ConfirmOutcome out = confirm(u"TXNINVI08"_s, { u"MV"_s, u"0001"_s }, true, 1);
    EXPECT_FALSE(out.verdict);
    // The text reports one failed line, in line with the document's single INVTB row.
    EXPECT_TRUE(out.errMsg.contains(u"失敗  1筆"_s)) << out.errMsg.toStdString();
    // The issuing row went back with the line.
    EXPECT_EQ(diff(before, snapshot({ u"INVLA"_s, u"INVMF"_s, u"INVTB"_s })), QStringList {});
    EXPECT_EQ(value(u"SELECT COUNT(*) FROM INVLA"_s), u"0");
}

TEST_F(LedgerKitTest, AFailingAssemblyMasterRowTakesTheLineRowBack)
{
    // An engine posting assembly rows for each of its lines.
    std::unique_ptr<TUpdateINVLA> updater;
    EngineHooks hooks;
    // The function stands in for the updaters of a real transfer. What it returns decides the
    // line: false makes the engine take the line back.
    hooks.updateOtherTables = [&updater](TbaseTxnDM &e) {
        // Made on the first call, since its connection and data module belong to an engine that is
        // constructed further down.
        if (!updater)
            updater = std::make_unique<TUpdateINVLA>(u"TXNBOMI05"_s, e.Database1, e.DataModule());
        // Uses the engine's own connection, so that the reading and the posting belong to the work
        // the engine can undo.
        plat::db::Query line(&e.Database1);
        line.setSQL(assemblyLine(1));
        line.open();
        QVariant msg;
        return updater->update(line, e.Action(), msg, assemblyValues({ 10, 2, 1, 0 }), e.FUserData);
    };
    // The engine runs the transfer document and its tables, while the updater inside the hook has
    // the assembly code; that is why the alert text below names TXNBOMI05.
    ScopedTestEngine engine(u"TXNINVI08"_s, stockDocumentMap(), hooks);
    failWrites(u"INVLA"_s, u"INSERT"_s, u"NEW.LA008='0000'"_s, u"ledger locked"_s);
    const ConfirmOutcome out = confirm(u"TXNINVI08"_s, { u"MV"_s, u"0001"_s }, true, 1);
    EXPECT_FALSE(out.verdict);
    EXPECT_TRUE(out.errMsg.contains(u"失敗  1筆"_s)) << out.errMsg.toStdString();
    // The line row was inserted before the master insert failed, so a count of 0 means that it was
    // rolled back with the line.
    EXPECT_EQ(value(u"SELECT COUNT(*) FROM INVLA"_s), u"0");
    // Ends the updater while the engine and its connection still exist, and before ErrMsg is read
    // for its alert text.
    updater.reset();
    EXPECT_TRUE(Glb->ErrMsg.contains(u"TRANSMANAGERS-TXNBOMI05:INVLA LINE[1576] ledger locked"_s))
        << Glb->ErrMsg.toStdString();
}

// A confirmation and its undoing through the engine (the lock, the lines'
// status, the ledger and batch-number updaters of each line) read no whole
// table that grows.
class LedgerKitPlans : public LedgerKitTest {
protected:
    StatementRecorder recorder; // made before SetUp opens the databases
};

TEST_F(LedgerKitPlans, NoStatementOfAConfirmationReadsAWholeTable)
{
    // Checks the recorded statements against the schema, so it needs no large tables to find a
    // statement that would read one in full.
    EmbeddedSchema schema;
    TransferUpdaters updaters;
    ScopedTestEngine engine(u"TXNINVI08"_s, stockDocumentMap(), updaters.hooks());
    // The order matters: the un-confirmation works on the rows that the confirmation has just
    // posted.
    for (const bool confirming : { true, false }) {
        SCOPED_TRACE(confirming ? "confirm" : "un-confirm");
        // Read again for each pass, because the confirmation may have changed the header's FLAG
        // and confirm is given the current one.
        const int flag = value(u"SELECT FLAG FROM INVTA"_s).toInt();
        // Recording covers just the confirm call, which keeps the lookup of FLAG above out of the
        // list.
        recorder.start();
        const ConfirmOutcome out = confirm(u"TXNINVI08"_s, { u"MV"_s, u"0001"_s }, confirming, flag);
        const QStringList statements = recorder.stop();
        // Without a successful confirmation the second pass would have nothing to undo, so the
        // test ends here.
        ASSERT_TRUE(out.verdict) << out.errMsg.toStdString();
        // An empty recording would let the loop below pass without checking anything; a statement
        // on INVLA shows that the ledger updater's work was recorded.
        EXPECT_FALSE(statements.filter(u"INVLA"_s).isEmpty());
        for (const QString &sql : statements)
            EXPECT_EQ(schema.fullScansOfTranslated(sql), QStringList()) << sql.toStdString();
    }
}

} // namespace
} // namespace qntest
