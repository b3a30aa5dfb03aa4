// The customer tables of confirmed sales documents: the price list and its
// breaks (TUpdateCOPMB, TUpdateCOPMC), the last sale date (TUpdateCOPMA) and the
// item code register (TUpdateCOPMG). Each case runs in a transaction that is
// rolled back.
#include "posting/sales/CustomerUpdaters.h"
#include "posting/kit/PostingKit.h"

using namespace Qt::StringLiterals;

namespace qntest {
namespace {

// Runs one updater at a time against a line built from a literal one-row SELECT, so a case states
// the document's fields itself and needs no document tables. The tests then read back the customer
// tables, the Msg list, the alert text and the message boxes.
class CustomerUpdatersTest : public PostingKit {
protected:
    // INVMB is in the list because the item code test seeds ITEM1 there and depends on ITEM9 being
    // absent from it.
    QStringList erpTables() const override
    {
        return { u"COPMA"_s, u"COPMB"_s, u"COPMC"_s, u"COPMG"_s, u"INVMB"_s };
    }

    // Works for the three kinds of updater used here because they take the same update()
    // arguments. The answer pairs the returned flag with Msg as a list: position 0 holds a text
    // such as "skip", position 1 the table and position 2 the keys.
    template<class Updater>
    std::pair<bool, QStringList> call(
        Updater &xUpdater, const QString &xSql, const QString &xAction, const QVariantList &xOther)
    {
        // The local keeps the line alive while update() reads from it through the reference.
        auto line = source(xSql);
        QVariant msg;
        // xOther is wrapped into one QVariant that holds the whole list. Its order matters: the
        // date comes first, and the price tests put the engine's price and the quantity after it.
        const bool done = xUpdater.update(*line, xAction, msg, QVariant(xOther), userData());
        return { done, msg.toStringList() };
    }

    void priceRows();

    // Takes the texts out as it reads them: the refused price test expects exactly one box in each
    // of its three cases, so an earlier case's box must be gone. Call it once and keep the result.
    QStringList shown() { return qntest::takeShownTexts(messages.service()); }
};

// ===== customer prices

// Price rows of customer C1, unit PCS, currency NTD, in force on 20240305 unless
// said otherwise: ITEM1 one price; ITEM2 by breaks 1, 10, 100; ITEM3 priced by a
// later document; ITEM6 without delivery dates; ITEM7 only from 20240401; ITEM8
// ended on 20240305 (its key is the one a new row of that day takes).
void CustomerUpdatersTest::priceRows()
{
    // An invalid QVariant is stored as null, which the expected strings show as "~". An empty
    // string stays a different value and shows as nothing between two bars.
    const QVariant null;
    // The FLAG values are chosen to show whether a row was written: an update adds one, so 5
    // becomes 6, and ITEM6's 999 starts again at 1. ITEM4 is priced by breaks like ITEM2, but its
    // price dates from 20240401, as ITEM3's does. ITEM1's first row ends on the day its second
    // begins, and no case may change it.
    rows(u"COPMB"_s, u"MB001,MB002,MB003,MB004,MB017,MB018,MB007,MB008,MB009,MB010,MB011,MB013,MB014,FLAG"_s,
        { { u"C1"_s, u"ITEM1"_s, u"PCS"_s, u"NTD"_s, u"20230101"_s, u"20240101"_s, u"N"_s, 9, u"20230101"_s,
              u"20230101"_s, null, u"N"_s, u"20230101"_s, 1 },
            { u"C1"_s, u"ITEM1"_s, u"PCS"_s, u"NTD"_s, u"20240101"_s, u""_s, u"N"_s, 10, u"20240201"_s,
                u"20240201"_s, u"X1"_s, u"N"_s, u"20240101"_s, 5 },
            { u"C1"_s, u"ITEM2"_s, u"PCS"_s, u"NTD"_s, u"20240101"_s, null, u"Y"_s, 0, u"20240201"_s,
                u"20240201"_s, null, u"N"_s, u"20240101"_s, 7 },
            { u"C1"_s, u"ITEM3"_s, u"PCS"_s, u"NTD"_s, u"20240101"_s, u""_s, u"N"_s, 10, u"20240401"_s,
                u"20240401"_s, null, u"N"_s, u"20240101"_s, 5 },
            { u"C1"_s, u"ITEM4"_s, u"PCS"_s, u"NTD"_s, u"20240101"_s, u""_s, u"Y"_s, 0, u"20240401"_s,
                u"20240401"_s, null, u"N"_s, u"20240101"_s, 5 },
            { u"C1"_s, u"ITEM6"_s, u"PCS"_s, u"NTD"_s, u"20240101"_s, u""_s, u"N"_s, 10, u"20240201"_s, null,
                null, u"N"_s, u""_s, 999 },
            { u"C1"_s, u"ITEM7"_s, u"PCS"_s, u"NTD"_s, u"20240401"_s, u""_s, u"N"_s, 10, u"20240401"_s,
                u"20240401"_s, null, u"N"_s, u"20240401"_s, 5 },
            { u"C1"_s, u"ITEM8"_s, u"PCS"_s, u"NTD"_s, u"20240305"_s, u"20240305"_s, u"N"_s, 10,
                u"20240305"_s, u"20240305"_s, null, u"N"_s, u"20240305"_s, 5 } });
    QList<QVariantList> breaks;
    // Both items get the breaks 1, 10 and 100 at prices 9, 8 and 7. MC009 repeats the MB017 of the
    // price row the breaks belong to, 20240101; keep the two equal when changing either.
    for (const QString &item : { u"ITEM2"_s, u"ITEM4"_s })
        breaks << QVariantList { u"C1"_s, item, u"PCS"_s, u"NTD"_s, u"20240101"_s, 1, 9, 3 }
               << QVariantList { u"C1"_s, item, u"PCS"_s, u"NTD"_s, u"20240101"_s, 10, 8, 3 }
               << QVariantList { u"C1"_s, item, u"PCS"_s, u"NTD"_s, u"20240101"_s, 100, 7, 3 };
    rows(u"COPMC"_s, u"MC001,MC002,MC003,MC004,MC009,MC005,MC006,FLAG"_s, breaks);
}

TEST_F(CustomerUpdatersTest, CustomerPricesOfOrdersChangesAndDeliveries)
{
    // Seeded once, outside the transactions of the cases, so that each rollback returns to these
    // rows.
    priceRows();
    const QString order = u"TXNCOPI06"_s, change = u"TXNCOPI07"_s, delivery = u"TXNCOPI08"_s;
    struct Case {
        const char *name;
        QString code, action, item, mq018;
        // A new row takes this price, not the engine's: an order with 12.5 here and 11 from the
        // engine inserts 12.5. A 0 here makes an order skip, while a delivery then inserts nothing
        // and leaves an existing price alone, yet still moves its dates.
        double listed; // TD011, TF013 or TH012
        // An existing row or break takes the engine's price: an order for ITEM1 with 12 listed and
        // 0.1 from the engine stores 0.1. The quantity picks the break and has no effect on a row
        // priced without breaks.
        double price, quantity; // the engine's price and quantity
        // Several rows are joined with ";" in the order of MB017, and an empty string means that
        // the item has no row at all.
        QString expected; // the item's rows: MB017|MB007|MB008|MB009|MB010|MB011|MB013|MB014|FLAG|CREATOR
        QString breaks = {}; // the item's breaks: MC005|MC006|FLAG, when it has any
        // "skip" marks a line the updater passed over, which still counts as a success. A line
        // that was handled but found nothing to change, such as a price dated later than the
        // document, leaves this empty.
        QString msg0 = {};
        // Kind 1 gives a new row MB013 "Y", and the default 2 gives "N". An existing row keeps its
        // flag, as the order for ITEM1 with kind 1 shows.
        QString tax = u"2"_s;
        // Differs from the 20240305 of the other documents on purpose, so that an expected
        // 20240310 proves that a change is dated by its own TE004.
        QString changeDate = u"20240310"_s; // TE004
        // The default differs from the listed prices of the change cases, so they count as price
        // changes. The case with 13 on both sides is skipped.
        double oldPrice = 1; // TF113
    };
    // The ended row of ITEM1, which sorts first and must stay as seeded. The closing ";" joins it
    // to the row in force that a case appends.
    const QString item1 = u"20230101|N|9|20230101|20230101|~|N|20230101|1|~;"_s;
    // The seeded breaks, for cases that must leave them alone; a refreshed break shows its new
    // price and FLAG 4 instead of 3.
    const QString breaks = u"1|9|3;10|8|3;100|7|3"_s;
    const QString skip = u"skip"_s;
    // The break chosen is the largest one not above the quantity: 10 and 99.9 both change break
    // 10, and 100.5 changes break 100. With 0.7 no break fits, yet the price row still gets the
    // new MB009 and FLAG 8. Prices are kept to six decimals, so a third is stored as 0.333333. For
    // deliveries, MB010 moves only forward and MB014 is filled only when empty: ITEM6 gets
    // 20240305, while ITEM1 keeps 20240101.
    const QList<Case> cases {
        // orders
        { "order: a new row takes TD011, tax kind 1", order, u"A"_s, u"ITEM5"_s, u"Y"_s, 12.5, 11, 3,
            u"20240305|N|12.5|20240305|~|~|Y|~|1|U1"_s, {}, {}, u"1"_s },
        { "order: another tax kind, a third", order, u"A"_s, u"ITEM5"_s, u"Y"_s, 1.0 / 3, 1, 3,
            u"20240305|N|0.333333|20240305|~|~|N|~|1|U1"_s },
        { "order: an empty MQ018 is not N", order, u"A"_s, u"ITEM5"_s, QString(), 0.7, 1, 3,
            u"20240305|N|0.7|20240305|~|~|N|~|1|U1"_s },
        { "order: MQ018 N", order, u"A"_s, u"ITEM5"_s, u"N"_s, 12.5, 11, 3, u""_s, {}, skip },
        { "order: price 0", order, u"A"_s, u"ITEM5"_s, u"Y"_s, 0, 11, 3, u""_s, {}, skip },
        { "order: the row in force takes the price, its tax flag stays", order, u"A"_s, u"ITEM1"_s, u"Y"_s,
            12, 0.1, 3, item1 + u"20240101|N|0.1|20240305|20240201|X1|N|20240101|6|~"_s, {}, {}, u"1"_s },
        { "order: a row priced later keeps its price", order, u"A"_s, u"ITEM3"_s, u"Y"_s, 12, 11, 3,
            u"20240101|N|10|20240401|20240401|~|N|20240101|5|~"_s },
        { "order: a row priced later keeps its breaks", order, u"A"_s, u"ITEM4"_s, u"Y"_s, 12, 11, 10,
            u"20240101|Y|0|20240401|20240401|~|N|20240101|5|~"_s, breaks },
        { "order: the break at the quantity", order, u"A"_s, u"ITEM2"_s, u"Y"_s, 12, 7.5, 10,
            u"20240101|Y|0|20240305|20240201|~|N|20240101|8|~"_s, u"1|9|3;10|7.5|4;100|7|3"_s },
        { "order: the largest break below the quantity", order, u"A"_s, u"ITEM2"_s, u"Y"_s, 12, 1.0 / 3, 99.9,
            u"20240101|Y|0|20240305|20240201|~|N|20240101|8|~"_s, u"1|9|3;10|0.333333|4;100|7|3"_s },
        { "order: below every break", order, u"A"_s, u"ITEM2"_s, u"Y"_s, 12, 7.5, 0.7,
            u"20240101|Y|0|20240305|20240201|~|N|20240101|8|~"_s, breaks },
        { "order: a row only from a later day", order, u"A"_s, u"ITEM7"_s, u"Y"_s, 12, 11, 3,
            u"20240305|N|12|20240305|~|~|N|~|1|U1;20240401|N|10|20240401|20240401|~|N|20240401|5|~"_s },
        { "order: un-confirmed", order, u"B"_s, u"ITEM1"_s, u"Y"_s, 12, 11, 3,
            item1 + u"20240101|N|10|20240201|20240201|X1|N|20240101|5|~"_s, {}, skip },
        // order changes, on the change's date
        { "change: a new row takes TF013 and TE018", change, u"A"_s, u"ITEM5"_s, u"Y"_s, 0.7, 11, 3,
            u"20240310|N|0.7|20240310|~|~|Y|~|1|U1"_s, {}, {}, u"1"_s },
        { "change: the row in force on its date", change, u"A"_s, u"ITEM1"_s, u"Y"_s, 13, 13, 3,
            item1 + u"20240101|N|13|20240310|20240201|X1|N|20240101|6|~"_s },
        { "change: dated before the row's price", change, u"A"_s, u"ITEM1"_s, u"Y"_s, 13, 13, 3,
            item1 + u"20240101|N|10|20240201|20240201|X1|N|20240101|5|~"_s, {}, {}, u"2"_s, u"20240115"_s },
        { "change: the price did not change", change, u"A"_s, u"ITEM1"_s, u"Y"_s, 13, 13, 3,
            item1 + u"20240101|N|10|20240201|20240201|X1|N|20240101|5|~"_s, {}, skip, u"2"_s, u"20240310"_s,
            13 },
        { "change: the engine's price 0", change, u"A"_s, u"ITEM5"_s, u"Y"_s, 13, 0, 3, u""_s, {}, skip },
        { "change: MQ018 N", change, u"A"_s, u"ITEM5"_s, u"N"_s, 13, 13, 3, u""_s, {}, skip },
        { "change: un-confirmed", change, u"B"_s, u"ITEM5"_s, u"Y"_s, 13, 13, 3, u""_s, {}, skip },
        // deliveries
        { "delivery: a new row with its dates and TH019", delivery, u"A"_s, u"ITEM5"_s, u"Y"_s, 0.1, 11, 3,
            u"20240305|N|0.1|20240305|20240305|CODE-9|Y|20240305|1|U1"_s, {}, {}, u"1"_s },
        { "delivery: an empty MQ018 inserts", delivery, u"A"_s, u"ITEM5"_s, QString(), 0.7, 11, 3,
            u"20240305|N|0.7|20240305|20240305|CODE-9|N|20240305|1|U1"_s },
        { "delivery: MQ018 N inserts nothing", delivery, u"A"_s, u"ITEM5"_s, u"N"_s, 12, 11, 3, u""_s },
        { "delivery: price 0 inserts nothing", delivery, u"A"_s, u"ITEM5"_s, u"Y"_s, 0, 11, 3, u""_s },
        { "delivery: MQ018 Y refreshes the price", delivery, u"A"_s, u"ITEM1"_s, u"Y"_s, 12, 11.5, 3,
            item1 + u"20240101|N|11.5|20240305|20240305|X1|N|20240101|6|~"_s },
        { "delivery: an empty MQ018 moves only the dates", delivery, u"A"_s, u"ITEM1"_s, QString(), 12, 11.5,
            3, item1 + u"20240101|N|10|20240201|20240305|X1|N|20240101|6|~"_s },
        { "delivery: MQ018 N moves only the dates", delivery, u"A"_s, u"ITEM1"_s, u"N"_s, 12, 11.5, 3,
            item1 + u"20240101|N|10|20240201|20240305|X1|N|20240101|6|~"_s },
        { "delivery: price 0 moves only the dates", delivery, u"A"_s, u"ITEM1"_s, u"Y"_s, 0, 11.5, 3,
            item1 + u"20240101|N|10|20240201|20240305|X1|N|20240101|6|~"_s },
        { "delivery: empty delivery dates are set", delivery, u"A"_s, u"ITEM6"_s, u"Y"_s, 12, 11.5, 3,
            u"20240101|N|11.5|20240305|20240305|~|N|20240305|1|~"_s },
        { "delivery: MB010 only forward, MB014 once, a later price stays", delivery, u"A"_s, u"ITEM3"_s,
            u"Y"_s, 12, 11.5, 3, u"20240101|N|10|20240401|20240401|~|N|20240101|6|~"_s },
        { "delivery: the break", delivery, u"A"_s, u"ITEM2"_s, u"Y"_s, 12, 6.5, 100.5,
            u"20240101|Y|0|20240305|20240305|~|N|20240101|8|~"_s, u"1|9|3;10|8|3;100|6.5|4"_s },
        { "delivery: an empty MQ018 refreshes the break, not the row", delivery, u"A"_s, u"ITEM2"_s,
            QString(), 12, 0.7, 10, u"20240101|Y|0|20240201|20240305|~|N|20240101|8|~"_s,
            u"1|9|3;10|0.7|4;100|7|3"_s },
        { "delivery: a row priced later keeps its breaks", delivery, u"A"_s, u"ITEM4"_s, u"Y"_s, 12, 6.5, 10,
            u"20240101|Y|0|20240401|20240401|~|N|20240101|6|~"_s, breaks },
        { "delivery: un-confirmed", delivery, u"B"_s, u"ITEM6"_s, u"Y"_s, 12, 11.5, 3,
            u"20240101|N|10|20240201|~|~|N||999|~"_s, {}, skip },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QString sql;
        // The keys expected at position 2 of Msg: customer, item, unit and currency, separated by
        // blanks.
        QString keys = u"C1 "_s + c.item + u" PCS NTD"_s;
        if (c.code == order) {
            // The texts are put in by one arg() call, which replaces the markers in a single pass,
            // so a "%" inside a value could not be taken for a marker. A null MQ018 becomes ''
            // here, which is the empty value the case names speak of.
            sql = u"SELECT 'C1' AS TC004,'NTD' AS TC008,'%1' AS TC016,'%2' AS TD004,'PCS' AS TD010,%3 AS "
                  u"TD011,"
                  "'%4' AS MQ018"_s.arg(c.tax, c.item, exactNumber(c.listed), c.mq018);
            // The keys of an order end with one more blank than those of a change or a delivery,
            // and the comparison below is exact.
            keys += u' ';
        } else if (c.code == change) {
            // A change brings its date and tax kind in the TE columns and both prices in the TF
            // columns, new in TF013 and old in TF113.
            sql = u"SELECT '%1' AS TE004,'C1' AS TE007,'NTD' AS TE011,'%2' AS TE018,'%3' AS TF005,'PCS' AS "
                  "TF010,%4 AS TF013,%5 AS TF113,'%6' AS MQ018"_s.arg(
                      c.changeDate, c.tax, c.item, exactNumber(c.listed), exactNumber(c.oldPrice), c.mq018);
        } else {
            sql = u"SELECT 'C1' AS TG004,'NTD' AS TG011,'%1' AS TG017,'%2' AS TH004,'PCS' AS TH009,%3 AS "
                  u"TH012,"
                  "'CODE-9' AS TH019,'%4' AS MQ018"_s.arg(c.tax, c.item, exactNumber(c.listed), c.mq018);
        }
        // The rollback lets the cases run in any order: each one starts from FLAG 5 or 7 again,
        // not from what the case before left.
        rolledBack({ u"COPMB"_s, u"COPMC"_s }, [&] {
            // A new updater for each case, so AlertFile holds nothing from an earlier one when it
            // is checked below.
            TUpdateCOPMB updater(c.code, dm->ADOConnection1, dm.get());
            const auto [done, msg] = call(updater, sql, c.action, { kToday, c.price, c.quantity });
            // True is expected for skipped lines too; the reason stands in Msg, not in the
            // returned flag.
            EXPECT_TRUE(done);
            EXPECT_EQ(msg, (QStringList { c.msg0, u"COPMB"_s, keys }));
            EXPECT_EQ(
                rowList(u"SELECT MB017,MB007,MB008,MB009,MB010,MB011,MB013,MB014,FLAG,CREATOR FROM COPMB "
                        "WHERE MB002='%1' ORDER BY MB017"_s.arg(c.item))
                    .join(u';'),
                c.expected);
            EXPECT_EQ(
                rowList(u"SELECT MC005,MC006,FLAG FROM COPMC WHERE MC002='%1' ORDER BY MC005"_s.arg(c.item))
                    .join(u';'),
                c.breaks);
            // None of these outcomes, skipped lines included, may leave an alert line or a message
            // box.
            EXPECT_TRUE(updater.AlertFile.isEmpty()) << updater.AlertFile.toStdString();
            EXPECT_EQ(shown(), QStringList {});
        });
    }
}

// A new row whose key is taken (another writer's, or a row that ended on the
// day) is shown and noted; the line goes on as a success in its transaction.
TEST_F(CustomerUpdatersTest, ARefusedNewPriceIsShownAndTheLineGoesOn)
{
    priceRows();
    struct Case {
        const char *name;
        QString code, sql;
        // The number expected between the brackets of LINE[ ] in the alert. FailuresAnswerFalse
        // expects the same three numbers for these codes, so the two tests change together.
        int line;
    };
    // ITEM8's row ended on 20240305, so it is not in force that day and a new row is tried, with
    // the same MB017 and therefore a taken key. The change sets TE004 to that day for the same
    // reason, and its prices 12 and 11 differ so that it is not skipped.
    const QList<Case> cases {
        { "order", u"TXNCOPI06"_s,
            u"SELECT 'C1' AS TC004,'NTD' AS TC008,'1' AS TC016,'ITEM8' AS TD004,'PCS' AS TD010,12 AS TD011,"
            "'Y' AS MQ018"_s,
            445 },
        { "order change", u"TXNCOPI07"_s,
            u"SELECT '20240305' AS TE004,'C1' AS TE007,'NTD' AS TE011,'1' AS TE018,'ITEM8' AS TF005,'PCS' AS "
            "TF010,12 AS TF013,11 AS TF113,'Y' AS MQ018"_s,
            621 },
        { "delivery", u"TXNCOPI08"_s,
            u"SELECT 'C1' AS TG004,'NTD' AS TG011,'1' AS TG017,'ITEM8' AS TH004,'PCS' AS TH009,12 AS TH012,"
            "'' AS TH019,'Y' AS MQ018"_s,
            825 },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        rolledBack({ u"COPMB"_s, u"COPMC"_s }, [&] {
            // Written before in the same transaction: it must survive the refused insert.
            dm->ADOConnection1.execute(u"UPDATE COPMB SET MB011='KEPT' WHERE MB002='ITEM1'"_s);
            TUpdateCOPMB updater(c.code, dm->ADOConnection1, dm.get());
            const auto [done, msg] = call(updater, c.sql, u"A"_s, { kToday, 12, 3 });
            // Unlike the failures in FailuresAnswerFalse, a refused key answers true and leaves
            // position 0 of Msg empty, so the caller learns of it only from the box and the alert.
            EXPECT_TRUE(done);
            EXPECT_EQ(msg.value(0), QString());
            // Kept in a local because the texts can be taken only once, and the checks below need
            // them again.
            const QStringList boxes = shown();
            // ASSERT rather than EXPECT, because boxes[0] is read next and would be out of range
            // in an empty list. It leaves only the lambda, not the test.
            ASSERT_EQ(boxes.size(), 1);
            EXPECT_TRUE(boxes[0].contains(u"PK_COPMB"_s)) << boxes[0].toStdString();
            // The alert repeats the text of the box between its prefix and a carriage return, so
            // both must come from the same message.
            EXPECT_EQ(updater.AlertFile,
                u"TRANSMANAGERS-%1:COPMB LINE[%2] "_s.arg(c.code).arg(c.line) + boxes[0] + u'\r');
            // The row that holds the key keeps its price 10 and FLAG 5: the refused insert must
            // not turn into an update.
            EXPECT_EQ(rowList(u"SELECT MB017,MB008,FLAG FROM COPMB WHERE MB002='ITEM8'"_s),
                QStringList { u"20240305|10|5"_s });
            // The transaction opened around the case must still be the only one open: the refused
            // insert neither ended it nor left a nested one behind.
            EXPECT_EQ(dm->ADOConnection1.transactionLevel(), 1);
            EXPECT_EQ(
                value(u"SELECT MB011 FROM COPMB WHERE MB002='ITEM1' AND MB017='20240101'"_s), u"KEPT"_s);
        });
    }
}

// Quotations change no price and no break, confirmed or not; COPMC writes nothing
// for any code.
TEST_F(CustomerUpdatersTest, QuotationsLeaveThePriceListAlone)
{
    priceRows();
    // Chosen so that nothing else could explain an unchanged table: ITEM2 has a break at quantity
    // 10, the price is not 0 and MQ018 is "Y", values with which an order does change the break.
    const QString line = u"SELECT 'C1' AS TA004,'NTD' AS TA007,'ITEM2' AS TB004,'PCS' AS TB009,12 AS TB011,"
                         "10 AS TB007,'Y' AS MQ018"_s;
    for (const QString &action : { u"A"_s, u"B"_s }) {
        for (const QString &code : { u"TXNCOPI05"_s, u"TXNCOPI09"_s, u"TXNACRI02"_s }) {
            SCOPED_TRACE(QString(action + u' ' + code).toStdString());
            // Taken anew in each round because these calls are not rolled back; a write in one
            // round is then reported there and not again in the next.
            const Snapshot before = snapshot({ u"COPMB"_s, u"COPMC"_s });
            TUpdateCOPMB prices(code, dm->ADOConnection1, dm.get());
            TUpdateCOPMC breaks(code, dm->ADOConnection1, dm.get());
            EXPECT_TRUE(call(prices, line, action, { kToday, 12, 10 }).first);
            // The breaks updater is given another list after the date than the price updater: two
            // texts instead of price and quantity.
            EXPECT_TRUE(call(breaks, line, action, { kToday, u"DEMO"_s, u"1"_s }).first);
            EXPECT_EQ(diff(before, snapshot({ u"COPMB"_s, u"COPMC"_s })), QStringList {});
        }
    }
}

// ===== last sale date

TEST_F(CustomerUpdatersTest, LastSaleDateOfADelivery)
{
    const QVariant null;
    // One customer for each state of MA022 against 20240305: earlier, equal, later, empty and
    // null. Empty and null part ways: C4 gets the date and its FLAG goes from 999 to 1, while C5
    // stays null with FLAG 5.
    rows(u"COPMA"_s, u"MA001,MA022,FLAG"_s,
        { { u"C1"_s, u"20240301"_s, 5 }, { u"C2"_s, u"20240305"_s, 5 }, { u"C3"_s, u"20240401"_s, 5 },
            { u"C4"_s, u""_s, 999 }, { u"C5"_s, null, 5 } });
    struct Case {
        const char *name;
        QString code, action, customer;
        // How often the same updater is called within one transaction, as for a delivery of
        // several lines. Three calls must leave FLAG at 6, not 8, since after the first one the
        // date is no longer earlier.
        int calls;
        QString expected; // MA022|FLAG, "-" for no row
        QString msg0;
    };
    const QString delivery = u"TXNCOPI08"_s;
    const QList<Case> cases {
        { "an earlier date moves", delivery, u"A"_s, u"C1"_s, 1, u"20240305|6"_s, QString() },
        { "the next lines of the delivery change nothing", delivery, u"A"_s, u"C1"_s, 3, u"20240305|6"_s,
            QString() },
        { "the same date stays", delivery, u"A"_s, u"C2"_s, 1, u"20240305|5"_s, QString() },
        { "a later date stays", delivery, u"A"_s, u"C3"_s, 1, u"20240401|5"_s, QString() },
        { "an empty date is set", u"txncopi08"_s, u"A"_s, u"C4"_s, 1, u"20240305|1"_s, QString() },
        { "a null date stays null", delivery, u"A"_s, u"C5"_s, 1, u"~|5"_s, QString() },
        { "a customer that is not there", delivery, u"A"_s, u"C9"_s, 1, u"-"_s, QString() },
        { "un-confirming moves nothing back", delivery, u"B"_s, u"C3"_s, 1, u"20240401|5"_s, u"skip"_s },
        { "another code", u"TXNCOPI06"_s, u"A"_s, u"C1"_s, 1, u"20240301|5"_s, QString() },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        rolledBack({ u"COPMA"_s }, [&] {
            TUpdateCOPMA updater(c.code, dm->ADOConnection1, dm.get());
            for (int i = 0; i < c.calls; ++i) {
                // A new line is built for each call, with only the delivery's keys and the
                // customer; the date comes from the list passed along.
                const auto [done, msg]
                    = call(updater, u"SELECT 'SD01' AS TG001,'0001' AS TG002,'%1' AS TG004"_s.arg(c.customer),
                        c.action, { kToday });
                EXPECT_TRUE(done);
                // Compared without regard to case because one case passes the code in lower case
                // and must still get the full Msg. For the other code only the row is checked.
                if (c.code.compare(delivery, Qt::CaseInsensitive) == 0) {
                    EXPECT_EQ(msg, (QStringList { c.msg0, u"COPMA"_s, c.customer }));
                }
            }
            EXPECT_EQ(row(u"SELECT MA022,FLAG FROM COPMA WHERE MA001='%1'"_s.arg(c.customer)), c.expected);
        });
    }
}

// ===== item code register

TEST_F(CustomerUpdatersTest, ItemCodesOfQuotationsOrdersAndDeliveries)
{
    rows(u"INVMB"_s, u"MB001"_s, { { u"ITEM1"_s } });
    // The one registered code has FLAG 4, so registering it again must leave 4: a known code is
    // neither added twice nor updated.
    rows(u"COPMG"_s, u"MG001,MG002,MG003,FLAG"_s, { { u"C1"_s, u"ITEM1"_s, u"OLD"_s, 4 } });
    // The "~" marks are the four columns the fixture leaves null, which tells this row from one
    // written by the updater.
    const QString old = u"C1|ITEM1|OLD|~|~|~|~|4"_s;
    struct Case {
        const char *name;
        QString code, action, item, itemCode;
        QStringList expected; // the register, MG001|MG002|MG003|COMPANY|CREATOR|USR_GROUP|CREATE_DATE|FLAG
    };
    // A registered row also carries company, user, group and creation date and starts at FLAG 1.
    // It sorts before the old one, because NEW comes before OLD under the same item.
    const QString added = u"C1|ITEM1|NEW|COMP|U1|G1|20240305|1"_s;
    QList<Case> cases;
    // The last code is in lower case to show that the updater accepts either.
    for (const QString &code : { u"TXNCOPI05"_s, u"TXNCOPI06"_s, u"txncopi08"_s }) {
        cases << Case { "registered", code, u"A"_s, u"ITEM1"_s, u"NEW"_s, { added, old } }
              << Case { "registered once", code, u"A"_s, u"ITEM1"_s, u"OLD"_s, { old } }
              << Case { "an empty code", code, u"A"_s, u"ITEM1"_s, u""_s, { old } }
              << Case { "an item that is not there", code, u"A"_s, u"ITEM9"_s, u"NEW"_s, { old } }
              << Case { "un-confirmed", code, u"B"_s, u"ITEM1"_s, u"NEW"_s, { old } };
    }
    // TXNNSSI10 registers ITEM9 although INVMB lacks it, where the three codes above refuse the
    // same item. TXNCOPI07 registers nothing, even with an item and a code that would pass.
    cases << Case { "TXNNSSI10 without the item test", u"TXNNSSI10"_s, u"A"_s, u"ITEM9"_s, u"NEW"_s,
        { old, u"C1|ITEM9|NEW|COMP|U1|G1|20240305|1"_s } }
          << Case { "TXNNSSI10 un-confirmed", u"TXNNSSI10"_s, u"B"_s, u"ITEM9"_s, u"NEW"_s, { old } }
          << Case { "another code", u"TXNCOPI07"_s, u"A"_s, u"ITEM1"_s, u"NEW"_s, { old } };
    for (const Case &c : cases) {
        SCOPED_TRACE(QString(c.code + u": "_s + QString::fromUtf8(c.name)).toStdString());
        // One line carries the columns of all four kinds of document with the same values, so the
        // code given to the updater alone decides which are read. arg() fills each repeated marker
        // everywhere it occurs.
        const QString sql = u"SELECT 'C1' AS TA004,'%1' AS TB004,'%2' AS TB018,'C1' AS TC004,'%1' AS TD004,"
                            "'%2' AS TD014,'C1' AS TG004,'%1' AS TH004,'%2' AS TH019,'C1' AS TI004,"
                            "'%1' AS TJ004,'%2' AS TJ012"_s.arg(c.item, c.itemCode);
        rolledBack({ u"COPMG"_s }, [&] {
            TUpdateCOPMG updater(c.code, dm->ADOConnection1, dm.get());
            const auto [done, msg] = call(updater, sql, c.action, { kToday });
            EXPECT_TRUE(done);
            // Position 0 stays empty here even for un-confirmed lines, where the price and
            // customer updaters answer "skip". Msg is not checked for TXNCOPI07.
            if (c.code != u"TXNCOPI07"_s) {
                EXPECT_EQ(msg, (QStringList { QString(), u"COPMG"_s, u"C1 "_s + c.item }));
            }
            // Reads the whole register without a condition, so a row added under a wrong customer
            // or item would show as well.
            EXPECT_EQ(
                rowList(u"SELECT MG001,MG002,MG003,COMPANY,CREATOR,USR_GROUP,CREATE_DATE,FLAG FROM COPMG "
                        "ORDER BY MG002,MG003"_s),
                c.expected);
        });
    }
}

// A failing statement answers false with its text in Msg and (except for
// TXNNSSI10) an alert line; the caller rolls the line back.
TEST_F(CustomerUpdatersTest, FailuresAnswerFalse)
{
    priceRows();
    rows(u"COPMA"_s, u"MA001,MA022,FLAG"_s, { { u"C1"_s, u"20240301"_s, 5 } });
    rows(u"INVMB"_s, u"MB001"_s, { { u"ITEM1"_s } });
    // Set up after the rows above, because seeding writes to the same tables. The condition 1=1
    // refuses inserts and updates of any row, so a case fails at whichever of the two its updater
    // tries first.
    for (const QString &table : { u"COPMA"_s, u"COPMB"_s, u"COPMC"_s, u"COPMG"_s })
        for (const QString &op : { u"INSERT"_s, u"UPDATE"_s })
            failWrites(table, op, u"1=1"_s, u"row locked"_s);
    // Serves two updaters: with ITEM1 the price updater finds a row in force to change, and the
    // item code updater finds an unregistered code NEW for an item that is in INVMB.
    const QString order = u"SELECT 'C1' AS TC004,'NTD' AS TC008,'1' AS TC016,'%1' AS TD004,'PCS' AS TD010,"
                          "12 AS TD011,'Y' AS MQ018,'NEW' AS TD014"_s;
    const QString change = u"SELECT '20240305' AS TE004,'C1' AS TE007,'NTD' AS TE011,'1' AS TE018,'ITEM2' AS "
                           "TF005,'PCS' AS TF010,12 AS TF013,11 AS TF113,'Y' AS MQ018"_s;
    // Serves three updaters. For the customer date, C1 stands at 20240301, earlier than the
    // delivery, so an update is really tried.
    const QString delivery = u"SELECT 'C1' AS TG004,'NTD' AS TG011,'1' AS TG017,'ITEM1' AS TH004,'PCS' AS "
                             "TH009,12 AS TH012,'NEW' AS TH019,'Y' AS MQ018"_s;
    struct Case {
        const char *name;
        QString table, code, sql, alert; // alert: "" for none
    };
    // Each case must reach a write, since a skipped line would answer true. The alert names code
    // and table, then the number for that place and the database's text.
    const QList<Case> cases {
        { "price row of an order", u"COPMB"_s, u"TXNCOPI06"_s, order.arg(u"ITEM1"_s),
            u"TRANSMANAGERS-TXNCOPI06:COPMB LINE[445] row locked\r"_s },
        { "price row of an order change", u"COPMB"_s, u"TXNCOPI07"_s, change,
            u"TRANSMANAGERS-TXNCOPI07:COPMB LINE[621] row locked\r"_s },
        { "price row of a delivery", u"COPMB"_s, u"TXNCOPI08"_s, delivery,
            u"TRANSMANAGERS-TXNCOPI08:COPMB LINE[825] row locked\r"_s },
        { "customer date", u"COPMA"_s, u"TXNCOPI08"_s, delivery,
            u"TRANSMANAGERS-TXNCOPI08:COPMA LINE[77] row locked\r"_s },
        { "item code of an order", u"COPMG"_s, u"TXNCOPI06"_s, order.arg(u"ITEM1"_s),
            u"TRANSMANAGERS-TXNCOPI06:COPMG LINE[121] row locked\r"_s },
        { "item code of a delivery", u"COPMG"_s, u"TXNCOPI08"_s, delivery,
            u"TRANSMANAGERS-TXNCOPI08:COPMG LINE[270] row locked\r"_s },
        { "item code of TXNNSSI10", u"COPMG"_s, u"TXNNSSI10"_s,
            u"SELECT 'C1' AS TI004,'ITEM1' AS TJ004,'NEW' AS TJ012"_s, QString() },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto line = source(c.sql);
        QVariant msg;
        // Starts as true so that the check below fails if update() is never reached.
        bool done = true;
        QString alert;
        // Takes the updaters as temporaries of different types. The alert text is copied out
        // inside, because the updater is gone once the call ends.
        auto run = [&](auto &&updater) {
            done = updater.update(*line, u"A"_s, msg, QVariant(QVariantList { kToday, 12, 10 }), userData());
            alert = updater.AlertFile;
        };
        if (c.table == u"COPMB")
            run(TUpdateCOPMB(c.code, dm->ADOConnection1, dm.get()));
        else if (c.table == u"COPMA")
            run(TUpdateCOPMA(c.code, dm->ADOConnection1, dm.get()));
        else
            run(TUpdateCOPMG(c.code, dm->ADOConnection1, dm.get()));
        EXPECT_FALSE(done);
        // Position 0 carries the bare database text, without the prefix that the alert puts before
        // it.
        EXPECT_EQ(msg.toStringList().value(0), u"row locked"_s);
        EXPECT_EQ(alert, c.alert);
    }
}

} // namespace
} // namespace qntest
