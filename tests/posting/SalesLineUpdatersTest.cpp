// The sales line updaters on fixture rows: each case calls update inside a
// transaction on the company connection and rolls it back, so its statements
// must have joined that transaction and the next case starts from the fixture.
#include "posting/kit/PostingKit.h"
#include "posting/sales/LineUpdaters.h"

using namespace Qt::StringLiterals;

namespace qntest {
namespace {

// Drives TUpdateCOPTD, TUpdateCOPTH, TUpdateCOPTJ and TUpdateCOPTG one source line at a time and
// compares the rows they leave with expected text. A test fills its tables with rows(), then a
// case hands call() a query for one line, an action ("A" confirms, "B" un-confirms) and a value
// list whose entries depend on the transaction code. The tables are read back before the rollback.
// Steps of one case share the transaction, so a "B" works on what its "A" wrote. The last test
// makes writes fail and checks the error path.
class SalesLineUpdatersTest : public PostingKit {
protected:
    QStringList erpTables() const override
    {
        // A test that fills or reads another table needs it added here; these six cover the
        // rows(), snapshot() and SELECT calls of the tests below.
        return { u"COPTD"_s, u"COPTF"_s, u"COPTG"_s, u"COPTH"_s, u"COPTJ"_s, u"ACRTB"_s };
    }

    // One call of an updater: its verdict and Msg.
    template<class Updater>
    std::pair<bool, QStringList> call(
        Updater &xUpdater, const QString &xSql, const QString &xAction, const QVariantList &xOther)
    {
        // The source must stay alive until update returns, because the updater gets it by
        // reference. Msg comes back as a list: [0] is empty, an error text or "skip", [1] the
        // table, [2] the key of the line.
        auto line = source(xSql);
        QVariant msg;
        const bool done = xUpdater.update(*line, xAction, msg, QVariant(xOther), userData());
        return { done, msg.toStringList() };
    }

    // The texts come in the order they were recorded. A test that compares the whole list has to
    // clear the recorder first, or boxes of an earlier case are counted too.
    QStringList boxes()
    {
        QStringList texts;
        for (const plat::RecordedMessage &m : messages->recorded())
            texts << m.request.text;
        return texts;
    }
};

// ===== order lines

TEST_F(SalesLineUpdatersTest, OrderLineOfADeliveryOrReturn)
{
    const QString columns = u"TD001,TD002,TD003,TD008,TD024,TD032,TD034,TD009,TD025,TD033,TD035,TD016,FLAG"_s;
    rows(u"COPTD"_s, columns,
        { { u"SO01"_s, u"0001"_s, u"0001"_s, 10, 2, 4, 1, 6, 1, 2, 0.5, u"N"_s, 5 },
            { u"SO01"_s, u"0001"_s, u"0002"_s, 10, 2, 4, 1, 6, 1, 2, 0.5, u"y"_s, 5 },
            { u"SO01"_s, u"0001"_s, u"0003"_s, 10, 2, 4, 1, 6, 1, 2, 0.5, u"N"_s, 999 },
            // everything delivered
            { u"SO01"_s, u"0001"_s, u"0004"_s, 10, 2, 4, 1, 10, 2, 4, 1, u"Y"_s, 5 } });
    struct Call {
        QString action;
        // The caller works out these two totals and the updater stores them as given. The
        // delivered TD033 and TD035 are instead moved by the amounts on the source line. A return
        // passes no [2].
        QVariantList other; // [1] new TD009, [2] new TD025
    };
    struct Case {
        const char *name;
        QString code, line, th031;
        // A delivery adds these to TD033 and TD035 and its un-confirm takes them off. A return
        // takes packages off TD033 and leaves TD035 alone, so its cases give 0 for second.
        double packages, second; // TH039 / TJ035 and TH040
        QList<Call> calls;
        QString expected; // TD009|TD025|TD033|TD035|TD016|FLAG
    };
    const QString d = kToday;
    const QString delivery = u"TXNCOPI08"_s, salesReturn = u"TXNCOPI09"_s;
    const QList<Case> cases {
        { "a delivery completing all four pairs", delivery, u"0001"_s, u"1"_s, 2, 0.5,
            { { u"A"_s, { d, 10, 2 } } }, u"10|2|4|1|Y|6"_s },
        { "short by more than 1e-8", delivery, u"0001"_s, u"1"_s, 1.999999, 0.5, { { u"A"_s, { d, 10, 2 } } },
            u"10|2|3.999999|1|N|6"_s },
        { "short by less than 1e-8", delivery, u"0001"_s, u"1"_s, 2 - 1e-9, 0.5, { { u"A"_s, { d, 10, 2 } } },
            u"10|2|4|1|Y|6"_s },
        { "the second quantity short", delivery, u"0001"_s, u"1"_s, 2, 0.5, { { u"A"_s, { d, 10, 1.5 } } },
            u"10|1.5|4|1|N|6"_s },
        { "its un-confirm reopens the line", delivery, u"0001"_s, u"1"_s, 2, 0.5,
            { { u"A"_s, { d, 10, 2 } }, { u"B"_s, { d, 6, 1 } } }, u"6|1|2|0.5|N|7"_s },
        { "fractions come back", delivery, u"0001"_s, u"1"_s, 0.7, 1.0 / 3,
            { { u"A"_s, { d, 6.1, 1.1 } }, { u"B"_s, { d, 6, 1 } } }, u"6|1|2|0.5|N|7"_s },
        { "a line closed by a change keeps y", delivery, u"0002"_s, u"1"_s, 2, 0.5,
            { { u"A"_s, { d, 4, 0 } }, { u"B"_s, { d, 6, 1 } } }, u"6|1|2|0.5|y|7"_s },
        // TD025 and TD035 stay, but the caller's [2] and the candidate TD035 close the line.
        { "TH031 not 1", delivery, u"0001"_s, u"2"_s, 2, 0.5, { { u"A"_s, { d, 10, 2 } } },
            u"10|1|4|0.5|Y|6"_s },
        { "TH031 not 1, the caller's [2] short", delivery, u"0001"_s, u"2"_s, 2, 0.5,
            { { u"A"_s, { d, 10, 1 } } }, u"10|1|4|0.5|N|6"_s },
        { "FLAG 999 becomes 1", delivery, u"0003"_s, u"1"_s, 2, 0.5, { { u"A"_s, { d, 10, 2 } } },
            u"10|2|4|1|Y|1"_s },
        { "a return reopens the line", salesReturn, u"0004"_s, QString(), 1.1, 0, { { u"A"_s, { d, 8.9 } } },
            u"8.9|2|2.9|1|N|6"_s },
        { "its un-confirm closes it again", salesReturn, u"0004"_s, QString(), 1.0 / 3, 0,
            { { u"A"_s, { d, 9.7 } }, { u"B"_s, { d, 10 } } }, u"10|2|4|1|Y|7"_s },
        { "a return keeps y", salesReturn, u"0002"_s, QString(), 1, 0, { { u"A"_s, { d, 5 } } },
            u"5|1|1|0.5|y|6"_s },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The source line is made of constants, so no delivery or return row is needed. Seventeen
        // significant digits carry a double through the text unchanged; with six, 2 - 1e-9 would
        // be written as 2 and the tolerance case would no longer test anything.
        const QString sql = c.code == delivery
            ? u"SELECT 'SO01' AS TH014, '0001' AS TH015, '%1' AS TH016, %2 AS TH039, %3 AS TH040, '%4' AS TH031"_s
                  .arg(c.line)
                  .arg(c.packages, 0, 'g', 17)
                  .arg(c.second, 0, 'g', 17)
                  .arg(c.th031)
            : u"SELECT 'SO01' AS TJ018, '0001' AS TJ019, '%1' AS TJ020, %2 AS TJ035"_s.arg(c.line).arg(
                c.packages, 0, 'g', 17);
        rolledBack({ u"COPTD"_s }, [&] {
            // One updater serves the steps of a case, so an "A" followed by a "B" also shows that
            // nothing kept in the object from the first call upsets the second.
            TUpdateCOPTD updater(c.code, dm->ADOConnection1, dm.get());
            for (const Call &step : c.calls) {
                const auto [done, msg] = call(updater, sql, step.action, step.other);
                EXPECT_TRUE(done);
                // The key names the order line (type, number, line), not the delivery or return
                // that caused the update.
                EXPECT_EQ(msg, (QStringList { QString(), u"COPTD"_s, u"SO01 0001 "_s + c.line }));
            }
            EXPECT_EQ(row(u"SELECT TD009,TD025,TD033,TD035,TD016,FLAG FROM COPTD WHERE TD003='"_s + c.line
                          + u"'"_s),
                c.expected);
            // A successful call must leave the alert text empty; it is filled on the failure path,
            // as the last test checks.
            EXPECT_TRUE(updater.AlertFile.isEmpty());
        });
    }
    // A line naming no order line changes nothing.
    rolledBack({ u"COPTD"_s }, [&] {
        // A missing order line counts as success, with a true verdict and no error text. The
        // delivery header updater differs: it fails when the delivery to copy is missing.
        TUpdateCOPTD updater(delivery, dm->ADOConnection1, dm.get());
        const auto [done, msg] = call(updater,
            u"SELECT 'SO01' AS TH014, '0001' AS TH015, '0009' AS TH016, 1 AS TH039, 1 AS TH040, '1' AS TH031"_s,
            u"A"_s, { d, 1, 1 });
        EXPECT_TRUE(done);
        EXPECT_EQ(msg.value(0), QString());
    });
}

// The change line's mapped columns: new values (TF005 ..) and old ones (TF105 ..).
const QString kChangeColumns
    = u"TF001,TF002,TF003,TF004,TF104,TF017,TF009,TF020,TF026,TF027,TF105,TF109,TF120,"
      "TF128,TF129,TF005,TF006,TF007,TF008,TF010,TF012,TF013,TF014,TF015,TF016,TF021,"
      "TF022,TF023,TF024,TF025,TF028,TF106,TF107,TF108,TF110,TF112,TF113,TF114,TF115,"
      "TF116,TF121,TF122,TF125,TF126,TF127,TF132,FLAG"_s;

// A change line of order SO01 0001: version, line, order line, TF017, new
// quantities TF009/TF020/TF026/TF027, old item TF105 and old quantities.
QVariantList changeLine(const QString &xVersion, const QString &xLine, const QString &xOrderLine,
    const QString &xTF017, const QList<double> &xNew, const QString &xOldItem, const QList<double> &xOld)
{
    // The values go in by position, so their order has to follow kChangeColumns, 47 columns ending
    // in FLAG. xNew fills TF009, TF020, TF026, TF027 and xOld fills TF109, TF120, TF128, TF129.
    // Each list needs exactly four numbers; one too few shifts the columns after it.
    QVariantList values { u"SO01"_s, u"0001"_s, xVersion, xLine, xOrderLine, xTF017 };
    for (double v : xNew)
        values << v;
    values << xOldItem;
    for (double v : xOld)
        values << v;
    // Text for the new side ends in N and for the old side in O, and the numbers differ as well
    // (12.5 against 11, 125 against 110). An updater that takes a column from the wrong side
    // therefore shows up in the comparison.
    values << u"ITEM-N"_s << u"name N"_s << u"spec N"_s << u"W1"_s << u"PCS"_s << u"REF-N"_s << 12.5 << 125
           << u"20240401"_s << u"remark N"_s << 0.3 << u"C-N"_s << u"P-N"_s << 1.5 << 2.5 << u"BOX"_s
           << u"name O"_s << u"spec O"_s << u"W0"_s << u"KG"_s << u"REF-O"_s << 11 << 110 << u"20240301"_s
           << u"remark O"_s << 0.2 << u"C-O"_s << u"P-O"_s << 1 << 2 << u"CTN"_s << 1;
    return values;
}

// Under this code "A" writes the new values of the change line into the order line and "B" writes
// the old ones back. Delivered quantities stay as they are, and TD016 is worked out again by
// comparing them with the quantities just written.
TEST_F(SalesLineUpdatersTest, OrderLineOfAnOrderChange)
{
    // Line 0001 delivered 6 (nothing else); 0002 nothing delivered; 0003
    // delivered in the second pair only; 0004 delivered all of its old quantities.
    rows(u"COPTD"_s, u"TD001,TD002,TD003,TD004,TD008,TD024,TD032,TD034,TD009,TD025,TD033,TD035,TD016,FLAG"_s,
        { { u"SO01"_s, u"0001"_s, u"0001"_s, u"ITEM-O"_s, 10, 0, 0, 0, 6, 0, 0, 0, u"N"_s, 5 },
            { u"SO01"_s, u"0001"_s, u"0002"_s, u"ITEM-O"_s, 10, 0, 0, 0, 0, 0, 0, 0, u"N"_s, 5 },
            { u"SO01"_s, u"0001"_s, u"0003"_s, u"ITEM-O"_s, 10, 2, 4, 1, 6, 1, 3, 1, u"N"_s, 5 },
            { u"SO01"_s, u"0001"_s, u"0004"_s, u"ITEM-O"_s, 10, 2, 4, 1, 10, 2, 4, 1, u"y"_s, 999 } });
    const QList<double> none { 0, 0, 0, 0 };
    rows(u"COPTF"_s, kChangeColumns,
        { changeLine(u"0001"_s, u"0001"_s, u"0001"_s, u"N"_s, { 6, 0, 0, 0 }, u"ITEM-O"_s, { 10, 0, 0, 0 }),
            changeLine(u"0002"_s, u"0001"_s, u"0001"_s, u"N"_s, { 8, 0, 0, 0 }, u"ITEM-O"_s, { 10, 0, 0, 0 }),
            changeLine(u"0001"_s, u"0002"_s, u"0002"_s, u"N"_s, none, u"ITEM-O"_s, { 10, 0, 0, 0 }),
            changeLine(
                u"0001"_s, u"0003"_s, u"0002"_s, u"Y"_s, { 12, 0, 0, 0 }, u"ITEM-O"_s, { 10, 0, 0, 0 }),
            changeLine(
                u"0001"_s, u"0004"_s, u"0003"_s, u"N"_s, { 12, 2, 3, 1 }, u"ITEM-O"_s, { 10, 2, 4, 1 }),
            changeLine(
                u"0001"_s, u"0005"_s, u"0004"_s, u"N"_s, { 12, 2, 4, 1 }, u"ITEM-O"_s, { 10, 2, 4, 1 }),
            changeLine(u"0001"_s, u"0006"_s, u"0009"_s, u"N"_s, { 5, 1, 2, 0.5 }, QString(), none),
            changeLine(u"0001"_s, u"0007"_s, u"0008"_s, u"Y"_s, { 5, 1, 2, 0.5 }, QString(), none) });
    // This follows the SELECT on COPTD below, not changeLine: 0.3 (TD026) stands between 12.5
    // (TD011) and 125 (TD012), while changeLine lists it after the remark. A column added to the
    // mapping has to be placed in both strings and in that SELECT.
    const QString newValues
        = u"ITEM-N|name N|spec N|W1|PCS|REF-N|12.5|0.3|125|20240401|remark N|C-N|P-N|1.5|2.5|BOX"_s;
    const QString oldValues
        = u"ITEM-O|name O|spec O|W0|KG|REF-O|11|0.2|110|20240301|remark O|C-O|P-O|1|2|CTN"_s;
    struct Case {
        const char *name;
        QString version, changeLine, orderLine;
        // Run in order within one transaction, so the "B" of the delete case finds the line its
        // "A" inserted.
        QStringList actions;
        QString expected; // TD008|TD024|TD032|TD034|TD016|FLAG|mapped columns, or "-"
        QString tf017; // TF017 of the change lines of order line 0001, by version and line
    };
    // The closing rule differs from that of a delivery. New quantities 12, 2, 3, 1 against
    // delivered 6, 1, 3, 1 leave the first two pairs short, yet TD032 and TD034 are met and the
    // line closes. Pairs of 0 against 0 do not close it: 8 against 6 with zeros elsewhere stays N,
    // and so does 0 with nothing delivered. A change closes with a small y; a restore to
    // quantities already delivered gives a capital Y. An inserted line starts at FLAG 1.
    const QList<Case> cases {
        { "lowered, still above what was delivered", u"0002"_s, u"0001"_s, u"0001"_s, { u"A"_s },
            u"8|0|0|0|N|6|"_s + newValues, u"N,N"_s },
        { "lowered to the delivered quantity closes it", u"0001"_s, u"0001"_s, u"0001"_s, { u"A"_s },
            u"6|0|0|0|y|6|"_s + newValues, u"Y,Y"_s },
        { "nothing delivered, quantity 0: TF017 N", u"0001"_s, u"0002"_s, u"0002"_s, { u"A"_s },
            u"0|0|0|0|N|6|"_s + newValues, u"N,N"_s },
        { "TF017 Y closes the line", u"0001"_s, u"0003"_s, u"0002"_s, { u"A"_s },
            u"12|0|0|0|y|6|"_s + newValues, u"N,N"_s },
        { "the second group of pairs closes it", u"0001"_s, u"0004"_s, u"0003"_s, { u"A"_s },
            u"12|2|3|1|y|6|"_s + newValues, u"N,N"_s },
        { "a restore with something below the old quantity reopens the line", u"0001"_s, u"0001"_s, u"0001"_s,
            { u"B"_s }, u"10|0|0|0|N|6|"_s + oldValues, u"N,N"_s },
        { "a restore of a line delivered in full", u"0001"_s, u"0005"_s, u"0004"_s, { u"B"_s },
            u"10|2|4|1|Y|1|"_s + oldValues, u"N,N"_s },
        { "FLAG 999 becomes 1", u"0001"_s, u"0005"_s, u"0004"_s, { u"A"_s }, u"12|2|4|1|y|1|"_s + newValues,
            u"N,N"_s },
        { "a missing order line is inserted", u"0001"_s, u"0006"_s, u"0009"_s, { u"A"_s },
            u"5|1|2|0.5|N|1|"_s + newValues, u"N,N"_s },
        { "inserted closed by TF017 Y", u"0001"_s, u"0007"_s, u"0008"_s, { u"A"_s },
            u"5|1|2|0.5|y|1|"_s + newValues, u"N,N"_s },
        { "the un-confirm deletes it", u"0001"_s, u"0006"_s, u"0009"_s, { u"A"_s, u"B"_s }, u"-"_s,
            u"N,N"_s },
        { "un-confirming a missing line", u"0001"_s, u"0006"_s, u"0009"_s, { u"B"_s }, u"-"_s, u"N,N"_s },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // COPTF is listed as well because the updater writes TF017 there, and the status update
        // below touches it too.
        rolledBack({ u"COPTD"_s, u"COPTF"_s }, [&] {
            const QString where = u" WHERE TF001='SO01' AND TF002='0001' AND TF003='%1' AND TF004='%2'"_s.arg(
                c.version, c.changeLine);
            // The run has just written the change line's status in this transaction.
            dm->ADOConnection1.execute(u"UPDATE COPTF SET TF019='Y', FLAG=FLAG+1"_s + where);
            // The code is given in lower case here and in upper case further down, and both are
            // served, so the match does not depend on case.
            TUpdateCOPTD updater(u"txncopi07"_s, dm->ADOConnection1, dm.get());
            for (const QString &action : c.actions) {
                const auto [done, msg] = call(updater, u"SELECT * FROM COPTF"_s + where, action, { kToday });
                EXPECT_TRUE(done);
                EXPECT_EQ(msg, (QStringList { QString(), u"COPTD"_s, u"SO01 0001 "_s + c.changeLine }));
            }
            EXPECT_EQ(
                row(u"SELECT TD008,TD024,TD032,TD034,TD016,FLAG,TD004,TD005,TD006,TD007,TD010,TD023,TD011,"
                    "TD026,TD012,TD013,TD014,TD027,TD029,TD030,TD031,TD036 FROM COPTD WHERE TD003='"_s
                    + c.orderLine + u"'"_s),
                c.expected);
            // Ordering by version puts version 0001 before 0002. When 0001 lowers the quantity to
            // the 6 delivered, the expected "Y,Y" means that both versions are marked, though a
            // single one was passed in. Other order lines' marks are not read here.
            EXPECT_EQ(
                rowList(u"SELECT TF017 FROM COPTF WHERE TF104='0001' ORDER BY TF003"_s).join(u','), c.tf017);
            // The line whose status was just written is marked as well.
            if (c.tf017 == u"Y,Y"_s) {
                // TF019 was written just before the call in the same transaction. Finding it still
                // Y next to the new TF017 shows that the mark did not overwrite the status with an
                // older copy of the row.
                EXPECT_EQ(row(u"SELECT TF017,TF019 FROM COPTF"_s + where), u"Y|Y"_s);
            }
        });
    }
    // The inserted line: confirmed, with the user's audit columns.
    rolledBack({ u"COPTD"_s }, [&] {
        TUpdateCOPTD updater(u"TXNCOPI07"_s, dm->ADOConnection1, dm.get());
        // TF004 alone is enough to pick one row, since 0006 is used by a single change line of the
        // fixture.
        call(updater, u"SELECT * FROM COPTF WHERE TF004='0006'"_s, u"A"_s, { kToday });
        EXPECT_EQ(row(u"SELECT TD021,COMPANY,CREATOR,USR_GROUP,CREATE_DATE FROM COPTD WHERE TD003='0009'"_s),
            u"Y|COMP|U1|G1|20240305"_s);
    });
}

// ===== delivery lines

TEST_F(SalesLineUpdatersTest, DeliveryLinesOfAClosingBill)
{
    // SD01 0001: two confirmed lines; 0002: one billed line and one not confirmed;
    // 0003: one line not confirmed; 0004: a confirmed line of FLAG 999.
    rows(u"COPTH"_s, u"TH001,TH002,TH003,TH020,TH026,TH027,TH028,TH029,FLAG"_s,
        { { u"SD01"_s, u"0001"_s, u"0001"_s, u"Y"_s, u"N"_s, u""_s, u""_s, u""_s, 5 },
            { u"SD01"_s, u"0001"_s, u"0002"_s, u"Y"_s, u"N"_s, u""_s, u""_s, u""_s, 5 },
            { u"SD01"_s, u"0002"_s, u"0001"_s, u"Y"_s, u"Y"_s, u"AR09"_s, u"0009"_s, u"0001"_s, 5 },
            { u"SD01"_s, u"0002"_s, u"0002"_s, u"N"_s, u"N"_s, u""_s, u""_s, u""_s, 5 },
            { u"SD01"_s, u"0003"_s, u"0001"_s, u"N"_s, u"N"_s, u""_s, u""_s, u""_s, 5 },
            { u"SD01"_s, u"0004"_s, u"0001"_s, u"Y"_s, u"Y"_s, u"AR01"_s, u"0001"_s, u"0009"_s, 999 } });
    struct Case {
        const char *name;
        // An empty line stands for the whole delivery. It goes into TB007 of the bill line.
        QString document, line, action;
        QString note, box; // TB011 and the box shown
        // A marked line carries Y and then the key of the bill line, TB001 to TB003, in TH027 to
        // TH029.
        QString lines; // TH026|TH027|TH028|TH029|FLAG of the document's lines, ";"-joined
        QString customer = QString();
    };
    // A refusal takes in the whole document: in 0002 neither line is touched and FLAG stays 5,
    // although just one was billed before. The billed check comes before the confirmed check, so
    // that document reports the duplicate and not its unconfirmed second line. An un-confirm runs
    // neither check. A missing delivery passes silently unless the customer setting is on, and
    // then just a bill line naming a single line is refused.
    const QList<Case> cases {
        { "a whole delivery", u"0001"_s, QString(), u"A"_s, QString(), QString(),
            u"Y|AR01|0001|0001|6;Y|AR01|0001|0001|6"_s },
        { "one line of it", u"0001"_s, u"0002"_s, u"A"_s, QString(), QString(),
            u"N||||5;Y|AR01|0001|0001|6"_s },
        { "billed twice wins over unconfirmed", u"0002"_s, QString(), u"A"_s, u"重覆結帳"_s, u"重覆結帳"_s,
            u"Y|AR09|0009|0001|5;N||||5"_s },
        { "one line billed before", u"0002"_s, u"0001"_s, u"A"_s, u"重覆結帳"_s, u"重覆結帳"_s,
            u"Y|AR09|0009|0001|5;N||||5"_s },
        { "a line not confirmed", u"0003"_s, QString(), u"A"_s, u"憑證未確認"_s, u"憑證未確認"_s,
            u"N||||5"_s },
        { "one line not confirmed", u"0002"_s, u"0002"_s, u"A"_s, u"憑證未確認"_s, u"憑證未確認"_s,
            u"Y|AR09|0009|0001|5;N||||5"_s },
        // Whichever bill marked them.
        { "the un-confirm clears every line", u"0002"_s, QString(), u"B"_s, QString(), QString(),
            u"N||||6;N||||6"_s },
        { "FLAG 999 becomes 1", u"0004"_s, QString(), u"B"_s, QString(), QString(), u"N||||1"_s },
        { "a delivery that is not there", u"0009"_s, u"0001"_s, u"A"_s, QString(), QString(), QString() },
        { "QELSO: one line that is not there counts as unconfirmed", u"0009"_s, u"0001"_s, u"A"_s,
            u"憑證未確認"_s, u"憑證未確認"_s, QString(), u"QELSO"_s },
        { "QELSO: a whole delivery that is not there", u"0009"_s, QString(), u"A"_s, QString(), QString(),
            QString(), u"QELSO"_s },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        rolledBack({ u"COPTH"_s, u"ACRTB"_s }, [&] {
            // Set for each case, also to an empty string, so that a case does not run with the
            // customer of the one before it.
            Glb->CustomID = c.customer;
            // boxes() is compared as a complete list below, so the recorder has to start empty.
            messages->clear();
            // This is the one row in ACRTB during the case, which is why the query passed to
            // call() needs no condition. Here TB004 is "1" for a delivery; the return tests use
            // "2".
            rows(u"ACRTB"_s, u"TB001,TB002,TB003,TB004,TB005,TB006,TB007"_s,
                { { u"AR01"_s, u"0001"_s, u"0001"_s, u"1"_s, u"SD01"_s, c.document, c.line } });
            TUpdateCOPTH updater(u"TXNACRI02"_s, dm->ADOConnection1, dm.get());
            const auto [done, msg] = call(updater, u"SELECT * FROM ACRTB"_s, c.action, { kToday });
            // A refused bill line still returns true with an empty Msg[0]. The refusal can be seen
            // just in TB011 and in the box, so a caller cannot tell it from the verdict.
            EXPECT_TRUE(done);
            EXPECT_EQ(msg, (QStringList { QString(), u"COPTH"_s, u"AR01 0001 0001"_s }));
            EXPECT_EQ(value(u"SELECT TB011 FROM ACRTB"_s), c.note);
            EXPECT_EQ(boxes(), c.box.isEmpty() ? QStringList() : QStringList { c.box });
            EXPECT_EQ(rowList(u"SELECT TH026,TH027,TH028,TH029,FLAG FROM COPTH WHERE TH002='"_s + c.document
                          + u"' ORDER BY TH003"_s)
                          .join(u';'),
                c.lines);
        });
    }
    // The last case leaves a customer set on the shared Glb object, which would otherwise still be
    // there for code that runs afterwards.
    Glb->CustomID.clear();
}

TEST_F(SalesLineUpdatersTest, DeliveryLineOfAReturnAndTheInvoiceChangeCopy)
{
    // The running totals start at TH043 0, TH044 10 and 5 in each of TH045 to TH048, so that an
    // addition to the wrong column gives a different number. FLAG 999 makes the first update wrap
    // to 1.
    rows(u"COPTH"_s,
        u"TH001,TH002,TH003,TH004,TH008,TH010,TH012,TH013,TH014,TH020,TH031,TH032,TH039,TH040,TH041,TH043,"
        u"TH044,"
        "TH045,TH046,TH047,TH048,FLAG"_s,
        { { u"SD01"_s, u"0001"_s, u"1"_s, u"ITEM1"_s, 10, 3, 12.5, 125, u"SO01"_s, u"Y"_s, u"1"_s, u"LN01"_s,
            2, 0.5, u"BOX"_s, 0, 10, 5, 5, 5, 5, 999 } });
    const QString totals = u"SELECT TH043,TH044,TH045,TH046,TH047,TH048,FLAG FROM COPTH WHERE TH003='1'"_s;
    struct Case {
        const char *name;
        QString line;
        // The new TH043 is given by the caller and stored as it is, while TH044 to TH048 are moved
        // by the amounts of the return line.
        QList<std::pair<QString, double>> calls; // action, new TH043
        double quantity, amount; // TJ035, TJ031 (TJ032 0.1, TJ033 0.7, TJ034 a third)
        QString expected;
    };
    const QList<Case> cases {
        { "a return of 3", u"1"_s, { { u"A"_s, 3 } }, 3, 1.1, u"3|13|6.1|5.1|5.7|5.333333|1"_s },
        { "its un-confirm", u"1"_s, { { u"A"_s, 3 }, { u"B"_s, 0 } }, 3, 1.1, u"0|10|5|5|5|5|2"_s },
        { "fractions come back", u"1"_s, { { u"A"_s, 0.7 }, { u"B"_s, 0 } }, 0.7, 1.0 / 3,
            u"0|10|5|5|5|5|2"_s },
        { "a delivery line that is not there", u"2"_s, { { u"A"_s, 3 } }, 3, 1.1, u"0|10|5|5|5|5|999"_s },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        rolledBack({ u"COPTH"_s }, [&] {
            TUpdateCOPTH updater(u"TXNCOPI09"_s, dm->ADOConnection1, dm.get());
            for (const auto &[action, returned] : c.calls) {
                // The amounts are written with seventeen digits here as well, so the confirm and
                // the un-confirm work with the same value of a third.
                const auto [done, msg] = call(updater,
                    u"SELECT 'SD01' AS TJ015, '0001' AS TJ016, '%1' AS TJ017, %2 AS TJ035, %3 AS TJ031, "
                    "0.1 AS TJ032, 0.7 AS TJ033, %4 AS TJ034"_s.arg(c.line)
                        .arg(c.quantity, 0, 'g', 17)
                        .arg(c.amount, 0, 'g', 17)
                        .arg(1.0 / 3, 0, 'g', 17),
                    action, { kToday, returned });
                EXPECT_TRUE(done);
                EXPECT_EQ(msg, (QStringList { QString(), u"COPTH"_s, u"SD01 0001 "_s + c.line }));
            }
            EXPECT_EQ(row(totals), c.expected);
        });
    }

    // The invoice-change copy: line 1 becomes line 0007 of delivery 0009; the
    // old line is voided. The action is not looked at.
    for (const QString &action : { u"A"_s, u"B"_s }) {
        SCOPED_TRACE(action.toStdString());
        rolledBack({ u"COPTH"_s }, [&] {
            TUpdateCOPTH updater(u"TXNACRI06"_s, dm->ADOConnection1, dm.get());
            // Under this code the list holds the new delivery number in [1], the new line number
            // in [2] and the amounts for TH035 to TH038 in [3] to [6]. The line number is passed
            // as 7 and stored as "0007", padded to four digits.
            const auto [done, msg] = call(updater, u"SELECT * FROM COPTH WHERE TH003='1'"_s, action,
                { kToday, u"0009"_s, 7, 1.5, 2.5, 3.5, 4.5 });
            EXPECT_TRUE(done);
            EXPECT_EQ(msg, (QStringList { QString(), u"COPTH"_s, u"SD01 0001 1"_s }));
            // Item, quantities and order reference come over from the old line, while status and
            // billing marks start again at N, and FLAG at 1. TH043 and TH044 read "~" instead of
            // the old 0 and 10, so the returned totals are not carried to the new line.
            EXPECT_EQ(
                row(u"SELECT TH001,TH004,TH008,TH010,TH012,TH013,TH014,TH020,TH021,TH026,TH027,TH028,TH029,"
                    "TH031,TH032,TH035,TH036,TH037,TH038,TH039,TH040,TH041,TH043,TH044,FLAG,CREATOR FROM "
                    "COPTH WHERE TH002='0009' AND TH003='0007'"_s),
                u"SD01|ITEM1|10|3|12.5|125|SO01|N|N|N||||1|LN01|1.5|2.5|3.5|4.5|2|0.5|BOX|~|~|1|U1"_s);
            EXPECT_EQ(value(u"SELECT TH020 FROM COPTH WHERE TH002='0001'"_s), u"V"_s);
        });
    }

    // The delivery's own call writes nothing.
    rolledBack({ u"COPTH"_s }, [&] {
        TUpdateCOPTH updater(u"TXNCOPI08"_s, dm->ADOConnection1, dm.get());
        const auto [done, msg] = call(updater, u"SELECT * FROM COPTH"_s, u"A"_s, { kToday });
        EXPECT_TRUE(done);
        // A true verdict with "skip" in Msg[0] means that there was nothing to do. A non-empty
        // Msg[0] is therefore no sign of failure by itself; the verdict has to be read with it.
        EXPECT_EQ(msg, (QStringList { u"skip"_s, u"COPTH"_s, u"SD01 0001 1"_s }));
    });
}

// ===== return lines

TEST_F(SalesLineUpdatersTest, ReturnLinesOfAReceivableBill)
{
    // SR01 0001: two confirmed lines; 0002: one billed and one not confirmed;
    // 0003: one not confirmed; 0004: a billed line of FLAG 999.
    rows(u"COPTJ"_s, u"TJ001,TJ002,TJ003,TJ021,TJ024,TJ025,TJ026,TJ027,FLAG"_s,
        { { u"SR01"_s, u"0001"_s, u"0001"_s, u"Y"_s, u"N"_s, u""_s, u""_s, u""_s, 5 },
            { u"SR01"_s, u"0001"_s, u"0002"_s, u"Y"_s, u"N"_s, u""_s, u""_s, u""_s, 5 },
            { u"SR01"_s, u"0002"_s, u"0001"_s, u"Y"_s, u"Y"_s, u"AR09"_s, u"0009"_s, u"0001"_s, 5 },
            { u"SR01"_s, u"0002"_s, u"0002"_s, u"N"_s, u"N"_s, u""_s, u""_s, u""_s, 5 },
            { u"SR01"_s, u"0003"_s, u"0001"_s, u"N"_s, u"N"_s, u""_s, u""_s, u""_s, 5 },
            { u"SR01"_s, u"0004"_s, u"0001"_s, u"Y"_s, u"Y"_s, u"AR01"_s, u"0001"_s, u"0009"_s, 999 } });
    // Much like the delivery cases, but with no box column, because these cases check just the
    // note on the bill line.
    struct Case {
        const char *name;
        QString document, line, action;
        QString note; // TB011
        QString lines; // TJ024|TJ025|TJ026|TJ027|FLAG of the document's lines
    };
    const QList<Case> cases {
        { "a return that is not there", u"0009"_s, QString(), u"A"_s, u"無此憑證"_s, QString() },
        { "a return line that is not there", u"0001"_s, u"0009"_s, u"B"_s, u"無此憑證"_s,
            u"N||||5;N||||5"_s },
        { "a whole return", u"0001"_s, QString(), u"A"_s, QString(),
            u"Y|AR01|0001|0001|6;Y|AR01|0001|0001|6"_s },
        { "one line of it", u"0001"_s, u"0001"_s, u"A"_s, QString(), u"Y|AR01|0001|0001|6;N||||5"_s },
        { "billed twice wins over unconfirmed", u"0002"_s, QString(), u"A"_s, u"重覆結帳"_s,
            u"Y|AR09|0009|0001|5;N||||5"_s },
        { "one line billed before", u"0002"_s, u"0001"_s, u"A"_s, u"重覆結帳"_s,
            u"Y|AR09|0009|0001|5;N||||5"_s },
        { "a line not confirmed", u"0003"_s, QString(), u"A"_s, u"憑證未確認"_s, u"N||||5"_s },
        { "one line not confirmed", u"0002"_s, u"0002"_s, u"A"_s, u"憑證未確認"_s,
            u"Y|AR09|0009|0001|5;N||||5"_s },
        { "the un-confirm clears every line", u"0002"_s, QString(), u"B"_s, QString(), u"N||||6;N||||6"_s },
        { "FLAG 999 becomes 1", u"0004"_s, QString(), u"B"_s, QString(), u"N||||1"_s },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        rolledBack({ u"COPTJ"_s, u"ACRTB"_s }, [&] {
            rows(u"ACRTB"_s, u"TB001,TB002,TB003,TB004,TB005,TB006,TB007"_s,
                { { u"AR01"_s, u"0001"_s, u"0001"_s, u"2"_s, u"SR01"_s, c.document, c.line } });
            TUpdateCOPTJ updater(u"TXNACRI02"_s, dm->ADOConnection1, dm.get());
            const auto [done, msg] = call(updater, u"SELECT * FROM ACRTB"_s, c.action, { kToday });
            EXPECT_TRUE(done);
            // The key is that of the bill line, not of the return it names.
            EXPECT_EQ(msg, (QStringList { QString(), u"COPTJ"_s, u"AR01 0001 0001"_s }));
            EXPECT_EQ(value(u"SELECT TB011 FROM ACRTB"_s), c.note);
            EXPECT_EQ(rowList(u"SELECT TJ024,TJ025,TJ026,TJ027,FLAG FROM COPTJ WHERE TJ002='"_s + c.document
                          + u"' ORDER BY TJ003"_s)
                          .join(u';'),
                c.lines);
        });
    }
}

// Bill AR01 marks a delivery and a return; bill AR02 on the same documents only
// gets "重覆結帳", yet un-confirming AR02 clears the marks AR01 set: an
// un-confirm clears every line its bill line names, whichever bill set them.
TEST_F(SalesLineUpdatersTest, UnconfirmingTheDuplicateBillClearsTheFirstBillsMarks)
{
    rows(u"COPTH"_s, u"TH001,TH002,TH003,TH020,TH026,FLAG"_s,
        { { u"SD01"_s, u"0001"_s, u"0001"_s, u"Y"_s, u"N"_s, 1 } });
    rows(u"COPTJ"_s, u"TJ001,TJ002,TJ003,TJ021,TJ024,FLAG"_s,
        { { u"SR01"_s, u"0001"_s, u"0001"_s, u"Y"_s, u"N"_s, 1 } });
    rows(u"ACRTB"_s, u"TB001,TB002,TB003,TB004,TB005,TB006,TB007"_s,
        { { u"AR01"_s, u"0001"_s, u"0001"_s, u"1"_s, u"SD01"_s, u"0001"_s, u""_s },
            { u"AR01"_s, u"0001"_s, u"0002"_s, u"2"_s, u"SR01"_s, u"0001"_s, u""_s },
            { u"AR02"_s, u"0001"_s, u"0001"_s, u"1"_s, u"SD01"_s, u"0001"_s, u""_s },
            { u"AR02"_s, u"0001"_s, u"0002"_s, u"2"_s, u"SR01"_s, u"0001"_s, u""_s } });
    TUpdateCOPTH deliveries(u"TXNACRI02"_s, dm->ADOConnection1, dm.get());
    TUpdateCOPTJ returns(u"TXNACRI02"_s, dm->ADOConnection1, dm.get());
    // Posts one bill with one action, the delivery line first and then the return line, through
    // the same two updaters each time.
    auto post = [&](const QString &bill, const QString &action) {
        const QString where = u" WHERE TB001='"_s + bill + u"' AND TB003="_s;
        EXPECT_TRUE(
            call(deliveries, u"SELECT * FROM ACRTB"_s + where + u"'0001'"_s, action, { kToday }).first);
        EXPECT_TRUE(call(returns, u"SELECT * FROM ACRTB"_s + where + u"'0002'"_s, action, { kToday }).first);
    };
    // The join has no condition and still gives a single row, since each of the two tables holds
    // one.
    const QString marks = u"SELECT TH026,TH027,TH028,TH029,TJ024,TJ025,TJ026,TJ027 FROM COPTH, COPTJ"_s;
    post(u"AR01"_s, u"A"_s);
    post(u"AR02"_s, u"A"_s);
    // The marks still name AR01 after AR02 was posted. TJ027 is 0002 because the return is on the
    // second line of the bill, while TH029 is 0001.
    EXPECT_EQ(row(marks), u"Y|AR01|0001|0001|Y|AR01|0001|0002"_s);
    EXPECT_EQ(rowList(u"SELECT TB011 FROM ACRTB WHERE TB001='AR02'"_s).join(u','), u"重覆結帳,重覆結帳"_s);
    post(u"AR02"_s, u"B"_s);
    EXPECT_EQ(row(marks), u"N||||N|||"_s);
}

// ===== delivery headers

TEST_F(SalesLineUpdatersTest, DeliveryHeaderOfAnInvoiceChange)
{
    // Delivery 0002 is a bystander that has to come through the delete unharmed. Delivery 0009 has
    // lines but no header yet: this updater copies the header alone, so its lines are put there
    // beforehand, one of them with status V to show that the status does not hold back the delete.
    rows(u"COPTG"_s,
        u"TG001,TG002,TG003,TG004,TG012,TG013,TG014,TG016,TG020,TG023,TG030,TG032,TG052,TG056,FLAG"_s,
        { { u"SD01"_s, u"0001"_s, u"20240301"_s, u"C1"_s, 1, 100, u"AB00000001"_s, u"1"_s, u"note"_s, u"Y"_s,
              u"N"_s, 2, 0.7, u"N"_s, 3 },
            { u"SD01"_s, u"0002"_s, u"20240301"_s, u"C2"_s, 1, 100, u"AB00000002"_s, u"1"_s, u"other"_s,
                u"Y"_s, u"N"_s, 0, 0, u"N"_s, 3 } });
    rows(u"COPTH"_s, u"TH001,TH002,TH003,TH020"_s,
        { { u"SD01"_s, u"0001"_s, u"0001"_s, u"Y"_s }, { u"SD01"_s, u"0009"_s, u"0001"_s, u"N"_s },
            { u"SD01"_s, u"0009"_s, u"0002"_s, u"V"_s }, { u"SD01"_s, u"0002"_s, u"0001"_s, u"Y"_s } });
    // Columns of the same name do not match between this slip and the delivery header. The slip's
    // TG016 goes to the header's TG014, TG013 to TG016, TG017 to TG021, TG020 to TG038 and TG008
    // to TG045. The distinct values make a mix-up visible.
    const QString slip
        = u"SELECT 'IC01' AS TG001, '0001' AS TG002, 1050 AS TG006, 50 AS TG007, 1000 AS TG008, "
          "50 AS TG009, '2' AS TG013, 'CD00000001' AS TG016, '20240305' AS TG017, "
          "'202403' AS TG020"_s;
    // For a confirm the list holds the delivery type, the old number and the new number. For an
    // un-confirm [2] is the number to delete, and there is no [3].
    const QVariantList other { kToday, u"SD01"_s, u"0001"_s, u"0009"_s };

    // A confirm copies the header under the new number and voids the old one.
    rolledBack({ u"COPTG"_s, u"COPTH"_s }, [&] {
        TUpdateCOPTG updater(u"TXNACRI06"_s, dm->ADOConnection1, dm.get());
        const auto [done, msg] = call(updater, slip, u"A"_s, other);
        EXPECT_TRUE(done);
        EXPECT_EQ(msg, (QStringList { QString(), u"COPTG"_s, u"IC01 0001"_s }));
        // Date, customer, note, TG032 and TG052 come from the old header, while the invoice fields
        // come from the slip. TG056 turns from N to Y on the copy, and TG057 and TG058 stay empty
        // there.
        EXPECT_EQ(
            row(u"SELECT TG003,TG004,TG012,TG013,TG014,TG016,TG020,TG021,TG022,TG023,TG025,TG030,TG032,TG038,"
                "TG045,TG046,TG052,TG056,TG057,TG058,FLAG,CREATOR FROM COPTG WHERE TG002='0009'"_s),
            u"20240301|C1|1|1050|CD00000001|2|note|20240305|0|N|50|N|2|202403|1000|50|0.7|Y|||1|U1"_s);
        // The voided header points to its replacement through TG057 and TG058, type and number.
        // Its FLAG stays 3, so this write does not count it up as the line updates do.
        EXPECT_EQ(row(u"SELECT TG023,TG030,TG057,TG058,FLAG FROM COPTG WHERE TG002='0001'"_s),
            u"V|Y|SD01|0009|3"_s);
    });

    // An un-confirm deletes the named delivery and all its lines, whatever their status.
    rolledBack({ u"COPTG"_s, u"COPTH"_s }, [&] {
        TUpdateCOPTG updater(u"TXNACRI06"_s, dm->ADOConnection1, dm.get());
        EXPECT_TRUE(call(updater, slip, u"A"_s, other).first);
        // The number passed is that of the copy, 0009, not of the original. Passing 0001 here
        // would aim the delete at the old delivery.
        const auto [done, msg] = call(updater, slip, u"B"_s, { kToday, u"SD01"_s, u"0009"_s });
        EXPECT_TRUE(done);
        EXPECT_EQ(msg.value(0), QString());
        EXPECT_EQ(rowList(u"SELECT TG002 FROM COPTG ORDER BY TG002"_s).join(u','), u"0001,0002"_s);
        EXPECT_EQ(rowList(u"SELECT TH002 FROM COPTH ORDER BY TH002"_s).join(u','), u"0001,0002"_s);
    });

    // A delivery that is not there is not copied: the line fails.
    rolledBack({ u"COPTG"_s, u"COPTH"_s }, [&] {
        TUpdateCOPTG updater(u"TXNACRI06"_s, dm->ADOConnection1, dm.get());
        const auto [done, msg] = call(updater, slip, u"A"_s, { kToday, u"SD01"_s, u"0008"_s, u"0009"_s });
        EXPECT_FALSE(done);
        EXPECT_EQ(msg.value(0), u"找不到銷貨單: SD01 0008"_s);
        // The alert is built as the prefix, the code, the table with a fixed number in LINE[], the
        // error text and a carriage return. The number 208 is the same one a failing write of this
        // updater reports in the next test.
        EXPECT_EQ(updater.AlertFile, u"TRANSMANAGERS-TXNACRI06:COPTG LINE[208] 找不到銷貨單: SD01 0008\r"_s);
    });
}

// ===== all four

// A failing statement: the error text in Msg[0], the alert line of the
// updater, false; a code an updater does not serve writes nothing.
TEST_F(SalesLineUpdatersTest, FailuresAndCodesNotServed)
{
    // The rows use the keys that the sources below name, so a served code finds the row it is to
    // write and reaches the failing statement.
    rows(u"COPTD"_s, u"TD001,TD002,TD003,TD008,TD009,TD016,FLAG"_s,
        { { u"SO01"_s, u"0001"_s, u"0001"_s, 10, 6, u"N"_s, 1 } });
    rows(u"COPTH"_s, u"TH001,TH002,TH003,TH020,TH026,TH044,FLAG"_s,
        { { u"SD01"_s, u"0001"_s, u"0001"_s, u"Y"_s, u"N"_s, 10, 1 } });
    rows(u"COPTJ"_s, u"TJ001,TJ002,TJ003,TJ021,TJ024,FLAG"_s,
        { { u"SR01"_s, u"0001"_s, u"0001"_s, u"Y"_s, u"N"_s, 1 } });
    rows(u"COPTG"_s, u"TG001,TG002,FLAG"_s, { { u"SD01"_s, u"0001"_s, 1 } });
    rows(u"ACRTB"_s, u"TB001,TB002,TB003,TB004,TB005,TB006,TB007"_s,
        { { u"AR01"_s, u"0001"_s, u"0001"_s, u"1"_s, u"SD01"_s, u"0001"_s, u""_s },
            { u"AR01"_s, u"0001"_s, u"0002"_s, u"2"_s, u"SR01"_s, u"0001"_s, u""_s } });
    const QString delivery
        = u"SELECT 'SO01' AS TH014, '0001' AS TH015, '0001' AS TH016, 1 AS TH039, 1 AS TH040, '1' AS TH031"_s;
    // Carries the order line key in TJ018 to TJ020 and the delivery line key in TJ015 to TJ017, so
    // the same source serves both the order line and the delivery line updater.
    const QString returned
        = u"SELECT 'SO01' AS TJ018, '0001' AS TJ019, '0001' AS TJ020, 1 AS TJ035, 'SD01' AS TJ015, "
          "'0001' AS TJ016, '0001' AS TJ017, 0 AS TJ031, 0 AS TJ032, 0 AS TJ033, 0 AS TJ034"_s;
    const QString deliveryBill = u"SELECT * FROM ACRTB WHERE TB003='0001'"_s;
    const QString returnBill = u"SELECT * FROM ACRTB WHERE TB003='0002'"_s;
    rows(u"COPTF"_s, kChangeColumns,
        { changeLine(
            u"0001"_s, u"0001"_s, u"0001"_s, u"N"_s, { 6, 0, 0, 0 }, u"ITEM-O"_s, { 10, 0, 0, 0 }) });
    const QString change = u"SELECT * FROM COPTF"_s;
    // Used for the faults, the snapshots and the rollback alike, so a write to an unexpected one
    // of these tables is noticed as well.
    const QStringList tables { u"COPTD"_s, u"COPTF"_s, u"COPTG"_s, u"COPTH"_s, u"COPTJ"_s, u"ACRTB"_s };
    struct Case {
        const char *name;
        QString table, code, sql, action, alert; // alert: "" when the code is not served
        QVariantList other;
    };
    // The codes not served first: every write fails from the first failing case on.
    const QList<Case> cases {
        { "order line, other code", u"COPTD"_s, u"TXNINVI05"_s, delivery, u"A"_s, QString(),
            { kToday, 7, 0 } },
        { "delivery line, other code", u"COPTH"_s, u"TXNCOPI07"_s, returned, u"A"_s, QString(),
            { kToday, 1 } },
        { "return line, other code", u"COPTJ"_s, u"TXNCOPI09"_s, returnBill, u"B"_s, QString(), { kToday } },
        { "delivery header, other code", u"COPTG"_s, u"TXNACRI02"_s, deliveryBill, u"B"_s, QString(),
            { kToday, u"SD01"_s, u"0001"_s } },
        { "order line, delivery", u"COPTD"_s, u"TXNCOPI08"_s, delivery, u"A"_s, u"COPTD LINE[377] "_s,
            { kToday, 7, 0 } },
        { "order line, return", u"COPTD"_s, u"TXNCOPI09"_s, returned, u"A"_s, u"COPTD LINE[466] "_s,
            { kToday, 5 } },
        { "order line, change", u"COPTD"_s, u"TXNCOPI07"_s, change, u"B"_s, u"COPTD LINE[272] "_s,
            { kToday } },
        { "delivery line, bill", u"COPTH"_s, u"TXNACRI02"_s, deliveryBill, u"A"_s, u"COPTH LINE[207] "_s,
            { kToday } },
        { "delivery line, return", u"COPTH"_s, u"TXNCOPI09"_s, returned, u"A"_s, u"COPTH LINE[448] "_s,
            { kToday, 1 } },
        { "delivery line, copy", u"COPTH"_s, u"TXNACRI06"_s, u"SELECT * FROM COPTH"_s, u"A"_s,
            u"COPTH LINE[350] "_s, { kToday, u"0009"_s, 1 } },
        { "return line, bill", u"COPTJ"_s, u"TXNACRI02"_s, returnBill, u"A"_s, u"COPTJ LINE[197] "_s,
            { kToday } },
        { "delivery header", u"COPTG"_s, u"TXNACRI06"_s,
            u"SELECT 'IC01' AS TG001, '0001' AS TG002, 0 AS TG006, 0 AS TG007, 0 AS TG008, 0 AS TG009, "
            "'' AS TG013, '' AS TG016, '' AS TG017, '' AS TG020"_s,
            u"A"_s, u"COPTG LINE[208] "_s, { kToday, u"SD01"_s, u"0001"_s, u"0009"_s } },
    };
    bool faults = false;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The faults are switched on once, on reaching the first case with an alert. Before that
        // the tables can be written, so an empty difference means that the updater did not try to
        // write, not that a write was stopped.
        if (!c.alert.isEmpty() && !faults) {
            faults = true;
            // Six tables times three operations give 18 faults, with a condition that holds for
            // any row, so it does not matter which statement an updater runs first.
            for (const QString &table : tables)
                for (const QString &op : { u"INSERT"_s, u"UPDATE"_s, u"DELETE"_s })
                    failWrites(table, op, u"1=1"_s, u"row locked"_s);
        }
        rolledBack(tables, [&] {
            const Snapshot before = snapshot(tables);
            auto line = source(c.sql);
            QVariant msg;
            bool done = false;
            // The four updaters are separate classes, so the call is a generic lambda. Its return
            // type is plain auto, which copies AlertFile; the text stays valid after the updater,
            // local to the branch, is gone.
            auto run = [&](auto &updater) {
                done = updater.update(*line, c.action, msg, QVariant(c.other), userData());
                return updater.AlertFile;
            };
            QString alert;
            // The table name picks the class to create, and any name not tested here ends up with
            // TUpdateCOPTG. A case for a new updater needs its own branch.
            if (c.table == u"COPTD")
                alert = [&] {
                    TUpdateCOPTD u(c.code, dm->ADOConnection1, dm.get());
                    return run(u);
                }();
            else if (c.table == u"COPTH")
                alert = [&] {
                    TUpdateCOPTH u(c.code, dm->ADOConnection1, dm.get());
                    return run(u);
                }();
            else if (c.table == u"COPTJ")
                alert = [&] {
                    TUpdateCOPTJ u(c.code, dm->ADOConnection1, dm.get());
                    return run(u);
                }();
            else
                alert = [&] {
                    TUpdateCOPTG u(c.code, dm->ADOConnection1, dm.get());
                    return run(u);
                }();
            if (c.alert.isEmpty()) {
                EXPECT_TRUE(done);
                // Comparing whole snapshots also catches a write to a table other than the one the
                // updater is named after.
                EXPECT_EQ(diff(before, snapshot(tables)), QStringList {});
                EXPECT_TRUE(alert.isEmpty());
            } else {
                // The error may go on after "row locked", so just its beginning is checked. The
                // alert, however, has to repeat the full text of Msg[0] exactly, which is why it
                // is kept for the comparison below.
                const QString text = msg.toStringList().value(0);
                EXPECT_FALSE(done);
                EXPECT_TRUE(text.startsWith(u"row locked"_s)) << text.toStdString();
                EXPECT_EQ(alert, u"TRANSMANAGERS-"_s + c.code + u":"_s + c.alert + text + u"\r"_s);
            }
        });
    }
}

} // namespace
} // namespace qntest
