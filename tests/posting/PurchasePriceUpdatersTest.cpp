// The supplier price list (PURMB), its quantity breaks (PURMC) and the order
// header (PURTC) written by their updaters on fixture rows: each case runs in
// a transaction that is then rolled back, and looks at what the call changed.
#include "platform/MessageService.h"
#include "posting/kit/PostingKit.h"
#include "posting/purchase/PurchaseUpdaters.h"

using namespace Qt::StringLiterals;

namespace qntest {
namespace {

// Runs the three purchase updaters against a small price list, a set of approvals and one order,
// and checks which columns each call leaves changed. A case hands updateOn an updater, a SELECT
// for the source line, an action ("A" posts, "B" takes back) and a positional argument list, then
// compares snapshots or reads rows back. The cases share the rows written in SetUp and rely on
// rolledBack to return to them, so an assertion has to sit in the same lambda as the call it
// checks. The approval fixture builds on this class and swaps item A's price rows for ones that
// match a posted approval.
class PurchasePriceUpdatersTest : public PostingKit {
protected:
    // Names each table that rows() fills here, including the approval tables that only the derived
    // fixture uses, since that fixture does not override this list.
    QStringList erpTables() const override
    {
        return { u"PURMB"_s, u"PURMC"_s, u"PURTL"_s, u"PURTM"_s, u"PURTN"_s, u"PURTC"_s, u"PURTD"_s,
            u"PURTE"_s, u"PURTF"_s, u"CMSMF"_s };
    }

    // The price rows are set up so that each selection rule has one deciding value. For 20240305,
    // A's row of 20240301 drops out because its MB015 is that same day, so the expiry day itself
    // is no longer covered, and the row of 20240101 is picked. A null MB015 (A) and an empty one
    // (B) both mean no expiry. C is in force, but its MB008 of 20240401 lies after the posting
    // date, which blocks the price. FLAG 999 on B tests the wrap to 1.
    void SetUp() override
    {
        PostingKit::SetUp();
        rows(u"CMSMF"_s, u"MF001,MF003,MF004"_s, { { u"NTD"_s, u"2"_s, u"2"_s } });
        // A: one price valid on 20240305 (the later one expires on that day);
        // B: prices in breaks; C: priced after the day.
        rows(u"PURMB"_s, u"MB001,MB002,MB003,MB004,MB005,MB008,MB009,MB010,MB011,MB013,MB014,MB015,FLAG"_s,
            { { u"A"_s, u"S1"_s, u"NTD"_s, u"PCS"_s, QString(), u"20240201"_s, u"20240201"_s, u"N"_s, 10,
                  u"N"_s, u"20240101"_s, QVariant(), 5 },
                { u"A"_s, u"S1"_s, u"NTD"_s, u"PCS"_s, u"20240301"_s, u"20240301"_s, u"20240301"_s, u"N"_s,
                    11, u"N"_s, u"20240301"_s, u"20240305"_s, 1 },
                { u"B"_s, u"S1"_s, u"NTD"_s, u"PCS"_s, u"20240101"_s, u"20240201"_s, u"20240201"_s, u"Y"_s, 0,
                    u"N"_s, u"20240101"_s, QString(), 999 },
                { u"C"_s, u"S1"_s, u"NTD"_s, u"PCS"_s, QString(), u"20240401"_s, u"20240501"_s, u"N"_s, 7,
                    u"N"_s, u"20240101"_s, QVariant(), 1 } });
        // MC008 repeats the MB014 of B's row and ties the breaks to it. A quantity takes the
        // highest threshold in MC005 that does not exceed it: 12.5 falls to the break at 10, and
        // 0.5 to the break at 0.
        rows(u"PURMC"_s, u"MC001,MC002,MC003,MC004,MC005,MC006,MC008,FLAG"_s,
            { { u"B"_s, u"S1"_s, u"NTD"_s, u"PCS"_s, 0, 9, u"20240101"_s, 1 },
                { u"B"_s, u"S1"_s, u"NTD"_s, u"PCS"_s, 10, 8, u"20240101"_s, 999 },
                { u"B"_s, u"S1"_s, u"NTD"_s, u"PCS"_s, 20.5, 7, u"20240101"_s, 1 } });
    }

    // A statement on the company connection, inside the case's transaction.
    void sql(const QString &xSql) { dm->ADOConnection1.execute(xSql); }

    // A source line of literal columns.
    static QString line(const QString &xColumns) { return u"SELECT "_s + xColumns; }
};

// ===== price refresh

TEST_F(PurchasePriceUpdatersTest, ReceiptsRefreshThePriceValidOnTheirDate)
{
    // msg is the expected first message: "skip" where the call ends before the price step, empty
    // where it gets that far. Empty does not prove that a price was written: item C expects an
    // empty message although its MB011 stays at 7.
    struct Case {
        const char *name;
        QString item, mq018, action;
        double price, quantity;
        QStringList changed;
        QString msg;
    };
    // Snapshot keys are the table name with its key values in brackets, here MB001 to MB004 and
    // then MB014. A break's key ends with its threshold as well, as in PURMC[...|20240101|10].
    const QString validA = u"PURMB[A|S1|NTD|PCS|20240101]"_s;
    // A receipt updates in two stages. The first bumps FLAG, fills MB005 only when it is empty (B
    // keeps its 20240101) and moves MB009 forward but never back (C keeps 20240501). The second
    // writes MB008 and the price, and needs a nonzero price, MQ018 "Y" and an MB008 that is not
    // later than the receipt. On a row with breaks the price goes into PURMC.MC006, 8 to 6.25 for
    // a quantity of 12.5, and MB011 stays 0.
    const QList<Case> cases {
        { "a price of 0: only FLAG, MB005 and MB009", u"A"_s, u"Y"_s, u"A"_s, 0, 1,
            { validA + u".FLAG: 5 -> 6"_s, validA + u".MB005:  -> 20240305"_s,
                validA + u".MB009: 20240201 -> 20240305"_s },
            u"skip"_s },
        { "a type that posts no price", u"A"_s, u"N"_s, u"A"_s, 12.5, 1,
            { validA + u".FLAG: 5 -> 6"_s, validA + u".MB005:  -> 20240305"_s,
                validA + u".MB009: 20240201 -> 20240305"_s },
            u"skip"_s },
        { "priced", u"A"_s, u"Y"_s, u"A"_s, 12.5, 1,
            { validA + u".FLAG: 5 -> 6"_s, validA + u".MB005:  -> 20240305"_s,
                validA + u".MB008: 20240201 -> 20240305"_s, validA + u".MB009: 20240201 -> 20240305"_s,
                validA + u".MB011: 10 -> 12.5"_s },
            QString() },
        { "priced later: FLAG and MB005 only", u"C"_s, u"Y"_s, u"A"_s, 12.5, 1,
            { u"PURMB[C|S1|NTD|PCS|20240101].FLAG: 1 -> 2"_s,
                u"PURMB[C|S1|NTD|PCS|20240101].MB005:  -> 20240305"_s },
            QString() },
        { "prices in breaks: the break at 10 for 12.5", u"B"_s, u"Y"_s, u"A"_s, 6.25, 12.5,
            { u"PURMB[B|S1|NTD|PCS|20240101].FLAG: 999 -> 1"_s,
                u"PURMB[B|S1|NTD|PCS|20240101].MB008: 20240201 -> 20240305"_s,
                u"PURMB[B|S1|NTD|PCS|20240101].MB009: 20240201 -> 20240305"_s,
                u"PURMC[B|S1|NTD|PCS|20240101|10].FLAG: 999 -> 1"_s,
                u"PURMC[B|S1|NTD|PCS|20240101|10].MC006: 8 -> 6.25"_s },
            QString() },
        { "no row: a new one", u"D"_s, u"Y"_s, u"A"_s, 3.5, 1, { u"PURMB[D|S1|NTD|PCS|20240305]: added"_s },
            QString() },
        { "no row at a price of 0", u"D"_s, u"Y"_s, u"A"_s, 0, 1, {}, u"skip"_s },
        { "an un-confirm", u"A"_s, u"Y"_s, u"B"_s, 12.5, 1, {}, u"skip"_s },
    };
    const QStringList prices { u"PURMB"_s, u"PURMC"_s };
    // One updater serves the whole loop, so anything it carried over from one call would show up
    // in the next case.
    TUpdatePURMB updater(u"TXNPURI09"_s, dm->ADOConnection1, dm.get());
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The rollback is what keeps the cases independent: item D is added in one of them and has
        // to be absent again for "no row at a price of 0".
        rolledBack(prices, [&] {
            const Snapshot before = snapshot(prices);
            // The arguments go by position: posting date, price, quantity. Item, supplier,
            // currency and unit come from the line's columns instead.
            const auto [done, msg] = updateOn(updater,
                line(u"'"_s + c.item + u"' AS TH004,'S1' AS TG005,'NTD' AS TG007,'PCS' AS TH056,'"_s + c.mq018
                    + u"' AS MQ018,'1' AS TG010"_s),
                c.action, { u"20240305"_s, c.price, c.quantity });
            EXPECT_TRUE(done);
            EXPECT_EQ(msg.value(0), c.msg);
            // The lists are compared in order, so a new expectation has to go where diff puts it:
            // PURMB before PURMC, and FLAG ahead of the MB and MC columns.
            EXPECT_EQ(diff(before, snapshot(prices)), c.changed);
        });
    }
    // The diff reports a new row only as "added", so its content is read here. The posting date
    // fills MB005, MB008, MB009 and the start date MB014, TG010 "1" becomes MB013 "Y", and FLAG
    // starts at 1.
    rolledBack(prices, [&] {
        updateOn(updater,
            line(u"'D' AS TH004,'S1' AS TG005,'NTD' AS TG007,'PCS' AS TH056,'Y' AS MQ018,'1' AS TG010"_s),
            u"A"_s, { u"20240305"_s, 3.5, 1 });
        EXPECT_EQ(row(u"SELECT MB005,MB008,MB009,MB010,MB011,MB013,MB014,FLAG FROM PURMB WHERE MB001='D'"_s),
            u"20240305|20240305|20240305|N|3.5|Y|20240305|1"_s);
    });
}

TEST_F(PurchasePriceUpdatersTest, OrdersAndChangesRefreshOnlyPastTheirGates)
{
    struct Case {
        const char *name;
        QString code, columns;
        double price;
        QStringList changed;
    };
    const QString order = u"TXNPURI07"_s, change = u"TXNPURI08"_s;
    // Builds the columns that an order supplies. They carry other names than those of a receipt,
    // so the code given to the updater has to match the line it is run on.
    const auto orderLine = [](const QString &xItem, const QString &xMq018) -> QString {
        return u"'"_s + xItem + u"' AS TD004,'S1' AS TC004,'NTD' AS TC005,'PCS' AS TD009,'"_s + xMq018
            + u"' AS MQ018,'1' AS TC018,'R-1' AS TD020"_s;
    };
    // Carries the new price (TF011) and the old one (TF111), because a change only refreshes the
    // list when the two differ: 10 against 10 writes nothing. QString::number keeps six
    // significant digits, so a longer price would reach the SQL rounded.
    const auto changeLine = [](const QString &xItem, double xNew, double xOld) -> QString {
        return u"'"_s + xItem + u"' AS TF005,'S1' AS TE005,'NTD' AS TE007,'PCS' AS TF010,'Y' AS MQ018,"_s
            + u"'2' AS TE018,'R-2' AS TF019,'20240305' AS TE004,"_s + QString::number(xNew) + u" AS TF011,"_s
            + QString::number(xOld) + u" AS TF111"_s;
    };
    const QString validA = u"PURMB[A|S1|NTD|PCS|20240101]"_s;
    // Unlike a receipt, an order or change that fails a gate leaves the row wholly alone, FLAG
    // included, and one that passes does not touch MB005 or MB009. The quantity is fixed at 0.5
    // below, so item B's price lands in the break at 0 (9 to 12.5). The change passes 13.13 while
    // its TF011 is 12.5, which shows that an existing row takes the price argument.
    const QList<Case> cases {
        { "an order", order, orderLine(u"A"_s, u"Y"_s), 12.5,
            { validA + u".FLAG: 5 -> 6"_s, validA + u".MB008: 20240201 -> 20240305"_s,
                validA + u".MB011: 10 -> 12.5"_s } },
        { "an order whose type posts no price", order, orderLine(u"A"_s, u"N"_s), 12.5, {} },
        { "an order at a price of 0", order, orderLine(u"A"_s, u"Y"_s), 0, {} },
        { "an order priced later", order, orderLine(u"C"_s, u"Y"_s), 12.5, {} },
        { "an order on breaks", order, orderLine(u"B"_s, u"Y"_s), 12.5,
            { u"PURMB[B|S1|NTD|PCS|20240101].FLAG: 999 -> 1"_s,
                u"PURMB[B|S1|NTD|PCS|20240101].MB008: 20240201 -> 20240305"_s,
                u"PURMC[B|S1|NTD|PCS|20240101|0].FLAG: 1 -> 2"_s,
                u"PURMC[B|S1|NTD|PCS|20240101|0].MC006: 9 -> 12.5"_s } },
        { "an order without a row", order, orderLine(u"D"_s, u"Y"_s), 12.5,
            { u"PURMB[D|S1|NTD|PCS|20240305]: added"_s } },
        { "a change", change, changeLine(u"A"_s, 12.5, 10), 13.13,
            { validA + u".FLAG: 5 -> 6"_s, validA + u".MB008: 20240201 -> 20240305"_s,
                validA + u".MB011: 10 -> 13.13"_s } },
        { "a change that keeps its price", change, changeLine(u"A"_s, 10, 10), 10, {} },
        { "a change at a price of 0", change, changeLine(u"A"_s, 0, 10), 0, {} },
    };
    const QStringList prices { u"PURMB"_s, u"PURMC"_s };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The code is fixed when the updater is built, and the cases mix orders with changes, so
        // each case needs its own.
        TUpdatePURMB updater(c.code, dm->ADOConnection1, dm.get());
        rolledBack(prices, [&] {
            const Snapshot before = snapshot(prices);
            EXPECT_TRUE(updateOn(updater, line(c.columns), u"A"_s, { u"20240305"_s, c.price, 0.5 }).first);
            EXPECT_EQ(diff(before, snapshot(prices)), c.changed);
            // Taken back: nothing is written.
            const Snapshot confirmed = snapshot(prices);
            // Runs on top of the confirm, in the same transaction. Taking back does not restore
            // the former price: A stays at 12.5 with FLAG 6.
            const auto [done, msg]
                = updateOn(updater, line(c.columns), u"B"_s, { u"20240305"_s, c.price, 0.5 });
            EXPECT_TRUE(done);
            EXPECT_EQ(msg.value(0), u"skip"_s);
            EXPECT_EQ(diff(confirmed, snapshot(prices)), QStringList());
        });
    }
    // A new row from an order takes its tax flag and MB016; one from a change its own price.
    rolledBack(prices, [&] {
        // TC018 "1" gives MB013 "Y" and TE018 "2" gives "N"; TD020 and TF019 supply MB016. For E
        // the argument is 4.46 but MB011 becomes 4.25, the line's own TF011, so a change feeds a
        // new row from a different source than an existing one.
        TUpdatePURMB orders(order, dm->ADOConnection1, dm.get()), changes(change, dm->ADOConnection1);
        updateOn(orders, line(orderLine(u"D"_s, u"Y"_s)), u"A"_s, { u"20240305"_s, 12.5, 1 });
        updateOn(changes, line(changeLine(u"E"_s, 4.25, 3)), u"A"_s, { u"20240305"_s, 4.46, 1 });
        EXPECT_EQ(rowList(u"SELECT MB001,MB008,MB010,MB011,MB013,MB014,MB016 FROM PURMB WHERE MB001 IN "
                          u"('D','E') ORDER BY MB001"_s),
            (QStringList { u"D|20240305|N|12.5|Y|20240305|R-1"_s, u"E|20240305|N|4.25|N|20240305|R-2"_s }));
    });
}

// ===== approvals

class PriceApprovalFixture : public PurchasePriceUpdatersTest {
protected:
    void SetUp() override
    {
        PurchasePriceUpdatersTest::SetUp();
        // The base rows for A have to go first: one has the same key as the row inserted below,
        // and both would be counted by the checks on MB001='A'.
        sql(u"DELETE FROM PURMB WHERE MB001='A'"_s);
        // P1 confirmed (its row and breaks in the price list), P2 newer, P0 older.
        rows(u"PURTL"_s, u"TL001,TL002,TL003,TL004,TL005,TL006,TL008"_s,
            { { u"PA01"_s, u"P0"_s, u"20240115"_s, u"S1"_s, u"NTD"_s, u"N"_s, u"N"_s },
                { u"PA01"_s, u"P1"_s, u"20240201"_s, u"S1"_s, u"NTD"_s, u"Y"_s, u"Y"_s },
                { u"PA01"_s, u"P2"_s, u"20240301"_s, u"S1"_s, u"NTD"_s, u"N"_s, u"N"_s } });
        // The three lines share item, supplier, currency, unit and start date 20240101, so they
        // compete for a single PURMB row, and the header date TL003 decides which one is newer.
        // TM011 marks a confirmed line, and only P1 has it set.
        rows(u"PURTM"_s, u"TM001,TM002,TM003,TM004,TM007,TM008,TM009,TM010,TM011,TM012,TM014,TM015,TM016"_s,
            { { u"PA01"_s, u"P0"_s, u"0001"_s, u"A"_s, u"A-0"_s, u"Y"_s, u"PCS"_s, 9.5, u"N"_s, QString(),
                  u"20240101"_s, QString(), QString() },
                { u"PA01"_s, u"P1"_s, u"0001"_s, u"A"_s, u"A-1"_s, u"Y"_s, u"PCS"_s, 10.25, u"Y"_s, u"M1"_s,
                    u"20240101"_s, QVariant(), u"R1"_s },
                { u"PA01"_s, u"P2"_s, u"0001"_s, u"A"_s, u"A-2"_s, u"N"_s, u"PCS"_s, 11.125, u"N"_s, u"M2"_s,
                    u"20240101"_s, u"20241231"_s, u"R2"_s } });
        // P2 has a break here although its TM008 is "N". That lets the tests show that TM008
        // decides whether breaks are posted, not the mere presence of PURTN rows.
        rows(u"PURTN"_s, u"TN001,TN002,TN003,TN004,TN007,TN008,TN009"_s,
            { { u"PA01"_s, u"P0"_s, u"0001"_s, u"0001"_s, 0, 9.5, u"n0"_s },
                { u"PA01"_s, u"P1"_s, u"0001"_s, u"0001"_s, 0, 10.25, u"n1"_s },
                { u"PA01"_s, u"P1"_s, u"0001"_s, u"0002"_s, 10.5, 9.75, QVariant() },
                { u"PA01"_s, u"P2"_s, u"0001"_s, u"0001"_s, 0, 11.125, u"n2"_s } });
        // This row and the breaks after it hold what posting P1 leaves behind, so a take-back that
        // restores P1 can be compared directly with the untouched fixture.
        rows(u"PURMB"_s,
            u"MB001,MB002,MB003,MB004,MB007,MB008,MB010,MB011,MB012,MB013,MB014,MB015,MB016,FLAG"_s,
            { { u"A"_s, u"S1"_s, u"NTD"_s, u"PCS"_s, u"A-1"_s, u"20240201"_s, u"Y"_s, 10.25, u"M1"_s, u"Y"_s,
                u"20240101"_s, QVariant(), u"R1"_s, 1 } });
        rows(u"PURMC"_s, u"MC001,MC002,MC003,MC004,MC005,MC006,MC007,MC008,FLAG"_s,
            { { u"A"_s, u"S1"_s, u"NTD"_s, u"PCS"_s, 0, 10.25, u"n1"_s, u"20240101"_s, 1 },
                { u"A"_s, u"S1"_s, u"NTD"_s, u"PCS"_s, 10.5, 9.75, QVariant(), u"20240101"_s, 1 } });
    }

    // Joins in the header columns because the updaters read date, supplier, currency and tax flag
    // from the same record as the line. Each code has one PURTM line in the fixture, so this
    // yields one record.
    static QString approvalLine(const QString &xCode)
    {
        return u"SELECT PURTM.*,TL003,TL004,TL005,TL008 FROM PURTM LEFT JOIN PURTL ON TL001=TM001 AND "
               u"TL002=TM002 WHERE TM002='"_s
            + xCode + u"'"_s;
    }

    // The price updater and then the break updater on a line, as the engine calls them.
    std::pair<bool, bool> post(const QString &xCode, const QString &xAction)
    {
        // Prices have to go first, since the breaks follow the row's MB008: when P0 fails to move
        // the row, its breaks stay out too. The second call is made even if the first returns
        // false, and fresh updaters on each call mean that a take-back cannot lean on state left
        // by the confirm.
        TUpdatePURMB prices(u"TXNPURI03"_s, dm->ADOConnection1, dm.get());
        TUpdatePURMC breaks(u"TXNPURI03"_s, dm->ADOConnection1, dm.get());
        const bool priced = updateOn(prices, approvalLine(xCode), xAction, { u"20240305"_s }).first;
        return { priced, updateOn(breaks, approvalLine(xCode), xAction, { u"20240305"_s, u"DEMO"_s }).first };
    }
};

TEST_F(PriceApprovalFixture, ConfirmWritesTheRowAndItsBreaksAndUnconfirmPutsBackTheLatestOther)
{
    const QStringList prices { u"PURMB"_s, u"PURMC"_s };
    const Snapshot fixture = snapshot(prices);
    rolledBack(prices, [&] {
        // P2: a newer approval without posted breaks takes the row and leaves no break.
        EXPECT_EQ(post(u"P2"_s, u"A"_s), std::pair(true, true));
        EXPECT_EQ(
            row(u"SELECT MB007,MB008,MB010,MB011,MB012,MB013,MB015,MB016,FLAG FROM PURMB WHERE MB001='A'"_s),
            u"A-2|20240301|N|11.125|M2|N|20241231|R2|2"_s);
        EXPECT_EQ(value(u"SELECT COUNT(*) FROM PURMC WHERE MC001='A'"_s), u"0"_s);
        // Taken back (its line already "N"): P1 comes back with its breaks.
        EXPECT_EQ(post(u"P2"_s, u"B"_s), std::pair(true, true));
        // FLAG and the creation columns are left out because the row and breaks are written again;
        // the business values have to match P1's exactly.
        EXPECT_EQ(diff(fixture, snapshot(prices),
                      { u"FLAG"_s, u"COMPANY"_s, u"CREATOR"_s, u"USR_GROUP"_s, u"CREATE_DATE"_s }),
            QStringList());
    });
    rolledBack(prices, [&] {
        // P0 is older than the row's last price: neither the row nor its breaks move.
        EXPECT_EQ(post(u"P0"_s, u"A"_s), std::pair(true, true));
        EXPECT_EQ(diff(fixture, snapshot(prices)), QStringList());
    });
    rolledBack(prices, [&] {
        // P1 taken back with no other confirmed approval: row and breaks are gone.
        sql(u"UPDATE PURTM SET TM011='N' WHERE TM002='P1'"_s);
        // TM011 is cleared beforehand because a line is already unconfirmed when it is taken back;
        // left at "Y", P1 would still stand as a confirmed approval.
        EXPECT_EQ(post(u"P1"_s, u"B"_s), std::pair(true, true));
        EXPECT_EQ(value(u"SELECT COUNT(*) FROM PURMB WHERE MB001='A'"_s), u"0"_s);
        EXPECT_EQ(value(u"SELECT COUNT(*) FROM PURMC WHERE MC001='A'"_s), u"0"_s);
    });
    rolledBack(prices, [&] {
        // P2 posted with breaks: they replace P1's.
        sql(u"UPDATE PURTM SET TM008='Y' WHERE TM002='P2'"_s);
        EXPECT_EQ(post(u"P2"_s, u"A"_s), std::pair(true, true));
        EXPECT_EQ(rowList(u"SELECT MC005,MC006,MC007 FROM PURMC WHERE MC001='A'"_s),
            QStringList { u"0|11.125|n2"_s });
    });
}

TEST_F(PriceApprovalFixture, BreakInsertErrorsAreReportedAndTheWorkGoesOn)
{
    const QStringList prices { u"PURMB"_s, u"PURMC"_s };
    rolledBack(prices, [&] {
        // Two breaks of P2 at the same threshold: the second is reported and skipped.
        sql(u"UPDATE PURTM SET TM008='Y' WHERE TM002='P2'"_s);
        rows(u"PURTN"_s, u"TN001,TN002,TN003,TN004,TN007,TN008"_s,
            { { u"PA01"_s, u"P2"_s, u"0001"_s, u"0002"_s, 0, 1 } });
        // Has to be in place before the updater runs, so that the error message is recorded for
        // the count below.
        plat::ScopedHeadlessMessages shown;
        TUpdatePURMC breaks(u"TXNPURI03"_s, dm->ADOConnection1, dm.get());
        // The price updater is not run here, so the row is given P2's date by hand, as that step
        // would have done.
        sql(u"UPDATE PURMB SET MB008='20240301'"_s);
        const auto [done, msg]
            = updateOn(breaks, approvalLine(u"P2"_s), u"A"_s, { u"20240305"_s, u"DEMO"_s });
        EXPECT_TRUE(done);
        EXPECT_EQ(msg.value(0), QString());
        // The break with the lower TN004 got in first, so 11.125 stays and the price of 1 is
        // dropped.
        EXPECT_EQ(rowList(u"SELECT MC005,MC006 FROM PURMC WHERE MC001='A'"_s), QStringList { u"0|11.125"_s });
        EXPECT_EQ(shown->recorded().size(), 1);
        EXPECT_TRUE(breaks.AlertFile.contains(u"PURMC LINE[291] "_s)) << breaks.AlertFile.toStdString();
    });
    // A failure after the old breaks went (the break table is gone): false, so
    // that the line rolls back and keeps them.
    rawSql(u"UPDATE PURMB SET MB008='20240301' WHERE MB001='A'"_s);
    rawSql(u"UPDATE PURTM SET TM008='Y' WHERE TM002='P2'"_s);
    rawSql(u"ALTER TABLE PURTN RENAME TO PURTN_GONE"_s);
    rolledBack(prices, [&] {
        TUpdatePURMC breaks(u"TXNPURI03"_s, dm->ADOConnection1, dm.get());
        const auto [done, msg]
            = updateOn(breaks, approvalLine(u"P2"_s), u"A"_s, { u"20240305"_s, u"DEMO"_s });
        // In contrast to the duplicate break, which is shown, logged and passed over with an empty
        // message, this failure comes back as false with a text in msg. The count of 0, read
        // before the rollback, shows that the updater does not restore the deleted breaks itself.
        EXPECT_FALSE(done);
        EXPECT_FALSE(msg.value(0).isEmpty());
        EXPECT_EQ(value(u"SELECT COUNT(*) FROM PURMC WHERE MC001='A'"_s), u"0"_s);
        EXPECT_TRUE(breaks.AlertFile.contains(u"PURMC LINE[291] "_s)) << breaks.AlertFile.toStdString();
    });
}

// ===== order header

TEST_F(PurchasePriceUpdatersTest, OrderHeaderTakesTheVersionAndTheTotalsOfItsLines)
{
    rows(u"PURTC"_s, u"TC001,TC002,TC005,TC006,TC007,TC018,TC019,TC020,TC023,TC026,TC029,FLAG"_s,
        { { u"PO01"_s, u"O1"_s, u"NTD"_s, 1, u"舊"_s, u"1"_s, 0, 0, 0, 0.05, 0, 999 } });
    // The first line has TD015 equal to TD008, the second falls short by 0.000001; this only
    // matters when a closed order is reopened at the end of the test.
    rows(u"PURTD"_s, u"TD001,TD002,TD003,TD008,TD011,TD015,TD016,TD030,FLAG"_s,
        { { u"PO01"_s, u"O1"_s, u"0001"_s, 2.5, 25.63, 2.5, u"N"_s, 1.5, 999 },
            { u"PO01"_s, u"O1"_s, u"0002"_s, 4, 14, 3.999999, u"N"_s, 2, 1 } });
    // The version holds new and old values side by side: confirming copies TE009 and TE018 to the
    // header, taking back copies TE109 and TE118.
    rows(u"PURTE"_s, u"TE001,TE002,TE003,TE007,TE008,TE009,TE012,TE018,TE022,TE107,TE108,TE109,TE118,TE121"_s,
        { { u"PO01"_s, u"O1"_s, u"0001"_s, u"NTD"_s, 1, u"新"_s, u"N"_s, u"2"_s, 0.05, u"NTD"_s, 1, u"舊"_s,
            u"1"_s, 0.05 } });
    rows(u"PURTF"_s, u"TF001,TF002,TF003,TF004,TF019"_s,
        { { u"PO01"_s, u"O1"_s, u"0001"_s, u"0001"_s, u"N"_s } });
    struct Case {
        const char *name;
        QString mode, setting;
        QString header; // TC007|TC018|TC019|TC020|TC023|TC029|FLAG
    };
    // On the sum, 25.63 + 14 = 39.63 and 5% tax on top is 1.9815, rounded to 1.98. Per line with
    // tax included, 25.63 / 1.05 gives 24.41 and 1.22, 14 / 1.05 gives 13.33 and 0.67, together
    // 37.74 and 1.89. Quantities 2.5 and 4 make 6.5, or 6 when mode 2 drops the fractions first.
    // Only mode 3 fills TC029, with 1.5 + 2.
    const QList<Case> cases {
        { "mode 1: one Tax call on the sum", u"1"_s, u"1"_s, u"新|2|39.63|1.98|6.5|0|1"_s },
        { "mode 2: whole parts only", u"2"_s, u"1"_s, u"新|2|39.63|1.98|6|0|1"_s },
        { "mode 3: packages too", u"3"_s, u"1"_s, u"新|2|39.63|1.98|6.5|3.5|1"_s },
        { "another mode totals as 1", u"9"_s, u"1"_s, u"新|2|39.63|1.98|6.5|0|1"_s },
        // Per line, with the order's own tax kind (included) as read.
        { "tax per line", u"1"_s, u"2"_s, u"新|2|37.74|1.89|6.5|0|1"_s },
    };
    const QStringList tables { u"PURTC"_s, u"PURTD"_s, u"PURTF"_s };
    const QString change = u"SELECT * FROM PURTE"_s;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        rolledBack(tables, [&] {
            TUpdatePURTC updater(u"TXNPURI08"_s, dm->ADOConnection1, dm.get());
            // The third argument picks how quantities are totalled, the fourth whether tax is
            // worked out on the sum ("1") or per line ("2").
            const auto [done, msg]
                = updateOn(updater, change, u"A"_s, { u"20240305"_s, u"DEMO"_s, c.mode, c.setting });
            EXPECT_TRUE(done);
            EXPECT_EQ(msg.value(0), QString());
            EXPECT_EQ(row(u"SELECT TC007,TC018,TC019,TC020,TC023,TC029,FLAG FROM PURTC"_s), c.header);
            // Taken back: the old values, the totals again.
            EXPECT_TRUE(
                updateOn(updater, change, u"B"_s, { u"20240305"_s, u"DEMO"_s, u"1"_s, u"1"_s }).first);
            // FLAG goes up once per call, from 999 to 1 and then to 2.
            EXPECT_EQ(row(u"SELECT TC007,TC018,FLAG FROM PURTC"_s), u"舊|1|2"_s);
        });
    }
    rolledBack(tables, [&] {
        // A failing Tax counter: false, nothing written, Msg kept.
        ScopedCounters counters;
        counters.raise(u"Tax"_s);
        TUpdatePURTC updater(u"TXNPURI08"_s, dm->ADOConnection1, dm.get());
        const Snapshot before = snapshot(tables);
        const auto [done, msg]
            = updateOn(updater, change, u"A"_s, { u"20240305"_s, u"DEMO"_s, u"1"_s, u"1"_s });
        EXPECT_FALSE(done);
        EXPECT_EQ(msg.value(0), u"skip"_s);
        EXPECT_EQ(diff(before, snapshot(tables)), QStringList());
    });
    rolledBack(tables, [&] {
        // No order, or another code: nothing.
        const Snapshot before = snapshot(tables);
        TUpdatePURTC updater(u"TXNPURI08"_s, dm->ADOConnection1, dm.get()),
            other(u"TXNPURI07"_s, dm->ADOConnection1);
        EXPECT_TRUE(updateOn(other, change, u"A"_s, { u"20240305"_s, u"DEMO"_s, u"1"_s, u"1"_s }).first);
        // Points the version at an order that does not exist, after the other code has been tried
        // on a valid one. PURTE is not among the compared tables, so this edit stays out of the
        // diff.
        sql(u"UPDATE PURTE SET TE002='O9'"_s);
        EXPECT_TRUE(updateOn(updater, change, u"A"_s, { u"20240305"_s, u"DEMO"_s, u"1"_s, u"1"_s }).first);
        EXPECT_EQ(diff(before, snapshot(tables)), QStringList());
    });
    rolledBack(tables, [&] {
        // Closing the whole order: no totals; every line closed, FLAG wrapping; the
        // version's lines marked. Taken back: reopened below the ordered quantity.
        sql(u"UPDATE PURTE SET TE012='Y'"_s);
        TUpdatePURTC updater(u"TXNPURI08"_s, dm->ADOConnection1, dm.get());
        EXPECT_TRUE(updateOn(updater, change, u"A"_s, { u"20240305"_s, u"DEMO"_s, u"1"_s, u"1"_s }).first);
        // The version text is still copied; TC019 and TC023 keep the 0 of the fixture because the
        // totals are skipped.
        EXPECT_EQ(row(u"SELECT TC007,TC019,TC023,FLAG FROM PURTC"_s), u"新|0|0|1"_s);
        EXPECT_EQ(
            rowList(u"SELECT TD016,FLAG FROM PURTD ORDER BY TD003"_s), (QStringList { u"y|1"_s, u"y|2"_s }));
        EXPECT_EQ(value(u"SELECT TF019 FROM PURTF"_s), u"Y"_s);
        EXPECT_TRUE(updateOn(updater, change, u"B"_s, { u"20240305"_s, u"DEMO"_s, u"1"_s, u"1"_s }).first);
        // Closing marks lines with a small "y". On reopening, the first line (2.5 of 2.5) becomes
        // "Y" and stays closed, while the second (3.999999 of 4) returns to "N", so even a tiny
        // shortfall counts as open.
        EXPECT_EQ(
            rowList(u"SELECT TD016,FLAG FROM PURTD ORDER BY TD003"_s), (QStringList { u"Y|2"_s, u"N|3"_s }));
    });
}

} // namespace
} // namespace qntest
