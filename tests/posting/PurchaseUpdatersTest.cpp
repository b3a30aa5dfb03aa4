// The purchase table updaters on fixture rows: each case calls update inside a
// transaction on the company connection and rolls it back, so its statements
// must have joined that transaction and the next case starts from the fixture.
#include "posting/purchase/PurchaseUpdaters.h"
#include "posting/kit/PostingKit.h"

using namespace Qt::StringLiterals;

namespace qntest {
namespace {

// Drives the updaters of six purchase tables through the cases their program codes and actions
// select, then compares the stored columns with expected text. A case fills its tables with rows,
// builds an updater for a program code, and hands it one source line from a SELECT, action "A" to
// confirm or "B" to un-confirm, and a positional list that starts with the date. The answer comes
// back as true or false plus a message list of text, table and key, and the written row is read as
// values joined by "|", with "~" for null and "-" for no row. FLAG serves as a write counter
// throughout: it goes up by one per write and from 999 to 1, so an expected FLAG also proves how
// many writes happened. The last test makes writes fail, after the codes an updater does not serve
// have been shown to write nothing.
class PurchaseUpdatersTest : public PostingKit {
protected:
    QStringList erpTables() const override
    {
        // Covers the tables the tests fill with rows() as well as PURMD, which several cases start
        // empty. Some are there just because an updater looks something up in them, such as CMSMF
        // for decimals or INVMD for unit ratios.
        return { u"PURTD"_s, u"PURTF"_s, u"PURMA"_s, u"PURTG"_s, u"PURTH"_s, u"PURTJ"_s, u"ACPTB"_s,
            u"CMSMF"_s, u"INVMB"_s, u"INVMD"_s, u"PURMD"_s, u"QMSMA"_s, u"MOCTH"_s, u"MOCTI"_s, u"SFCTB"_s,
            u"SFCTC"_s };
    }
};

// ===== order lines

TEST_F(PurchaseUpdatersTest, OrderLineOfAReceiptOrReturn)
{
    rows(u"PURTD"_s, u"TD001,TD002,TD003,TD008,TD030,TD015,TD031,TD016,FLAG"_s,
        { { u"PO01"_s, u"0001"_s, u"0001"_s, 10, 2, 6, 1, u"N"_s, 5 },
            { u"PO01"_s, u"0001"_s, u"0002"_s, 10, 2, 6, 1, u"y"_s, 5 },
            { u"PO01"_s, u"0001"_s, u"0003"_s, 10, 2, 6, 1, u"N"_s, 999 },
            // everything received
            { u"PO01"_s, u"0001"_s, u"0004"_s, 10, 2, 10, 2, u"Y"_s, 5 } });
    struct Step {
        QString action;
        // Both codes take the received quantity as the new total that replaces TD015, not as an
        // amount to add. Packages differ: a receipt's number replaces TD031, while a return's
        // TJ024 is subtracted from TD031 on "A" and added back on "B".
        double received, packages; // a receipt's [1] and [2]; a return's [1] and its TJ024
    };
    struct Case {
        const char *name;
        // ma045 stays null for the return cases because the return's SELECT has no such column.
        // For receipts, "N" closes a short line with "y".
        QString code, line, ma045;
        QList<Step> steps;
        QString expected; // TD015|TD031|TD016|FLAG
    };
    const QString receipt = u"TXNPURI09"_s, inspected = u"txnpuri13"_s, purchaseReturn = u"TXNPURI11"_s;
    // TD016 becomes "Y" when quantity and packages are both reached within 1e-8: 10 - 9.999999 is
    // 1e-6 and stays "N", while 10 - 1e-9 closes. A line already at "y" keeps it in either
    // direction, even when the totals are complete. For the returns, 2 packages less 1/3 and 0.7
    // leave 0.966667; taking off 0.1 more and then adding all three back must land on 2 closely
    // enough to close the line again, and six writes move FLAG from 5 to 11.
    const QList<Case> cases {
        { "a receipt completing the line", receipt, u"0001"_s, u"Y"_s, { { u"A"_s, 10, 2 } }, u"10|2|Y|6"_s },
        { "short by more than 1e-8", receipt, u"0001"_s, u"Y"_s, { { u"A"_s, 9.999999, 2 } },
            u"9.999999|2|N|6"_s },
        { "short by less than 1e-8", inspected, u"0001"_s, u"Y"_s, { { u"A"_s, 10 - 1e-9, 2 } },
            u"10|2|Y|6"_s },
        { "the packages short", receipt, u"0001"_s, u"Y"_s, { { u"A"_s, 10, 1.5 } }, u"10|1.5|N|6"_s },
        { "short from a supplier whose MA045 is N", receipt, u"0001"_s, u"N"_s, { { u"A"_s, 9, 2 } },
            u"9|2|y|6"_s },
        { "complete from that supplier", receipt, u"0001"_s, u"N"_s, { { u"A"_s, 10, 2 } }, u"10|2|Y|6"_s },
        { "a receipt keeps y", receipt, u"0002"_s, u"Y"_s, { { u"A"_s, 10, 2 } }, u"10|2|y|6"_s },
        { "a receipt keeps Y", receipt, u"0004"_s, u"N"_s, { { u"A"_s, 9, 2 } }, u"9|2|Y|6"_s },
        { "un-confirming reopens Y", receipt, u"0004"_s, u"Y"_s, { { u"B"_s, 6, 1 } }, u"6|1|N|6"_s },
        { "un-confirming a y line leaves it closed", receipt, u"0002"_s, u"Y"_s, { { u"B"_s, 10, 2 } },
            u"10|2|y|6"_s },
        { "confirm and un-confirm", inspected, u"0001"_s, u"N"_s, { { u"A"_s, 9, 2 }, { u"B"_s, 10, 2 } },
            u"10|2|y|7"_s },
        { "FLAG 999 becomes 1", receipt, u"0003"_s, u"Y"_s, { { u"A"_s, 10, 2 } }, u"10|2|Y|1"_s },
        { "a return reopens the line", purchaseReturn, u"0004"_s, QString(), { { u"A"_s, 8.9, 0.1 } },
            u"8.9|1.9|N|6"_s },
        { "its un-confirm closes it again", purchaseReturn, u"0004"_s, QString(),
            { { u"A"_s, 8.9, 0.1 }, { u"B"_s, 10, 0.1 } }, u"10|2|Y|7"_s },
        { "fractions come back", purchaseReturn, u"0004"_s, QString(),
            { { u"A"_s, 9.9, 1.0 / 3 }, { u"A"_s, 9.2, 0.7 }, { u"A"_s, 9.1, 0.1 }, { u"B"_s, 9.2, 0.1 },
                { u"B"_s, 9.9, 0.7 }, { u"B"_s, 10, 1.0 / 3 } },
            u"10|2|Y|11"_s },
        { "fractions left out", purchaseReturn, u"0004"_s, QString(),
            { { u"A"_s, 9.9, 1.0 / 3 }, { u"A"_s, 9.2, 0.7 } }, u"9.2|0.966667|N|7"_s },
        { "a return keeps y", purchaseReturn, u"0002"_s, QString(), { { u"A"_s, 5, 1 } }, u"5|0|y|6"_s },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        rolledBack({ u"PURTD"_s }, [&] {
            // One updater object serves all steps of a case, so a confirm followed by an
            // un-confirm also shows that nothing kept in the object from the first call disturbs
            // the second.
            TUpdatePURTD updater(c.code, dm->ADOConnection1, dm.get());
            for (const Step &step : c.steps) {
                const bool isReturn = c.code == purchaseReturn;
                // A return names its order line in TJ016 to TJ018 and a receipt in TH011 to TH013,
                // so the source line must be built to suit the code. The packages go into the SQL
                // as text from exactNumber, because 1/3 and 0.7 need enough digits for the later
                // additions to return to 2.
                const QString sql = isReturn
                    ? u"SELECT 'PO01' AS TJ016, '0001' AS TJ017, '%1' AS TJ018, %2 AS TJ024"_s.arg(
                        c.line, exactNumber(step.packages))
                    : u"SELECT 'PO01' AS TH011, '0001' AS TH012, '%1' AS TH013, '%2' AS MA045"_s.arg(
                        c.line, c.ma045);
                // The list is read by position. A receipt passes its packages as the third entry;
                // a return leaves that entry out because its packages travel in the source line as
                // TJ024.
                const QVariantList other = isReturn ? QVariantList { kToday, step.received }
                                                    : QVariantList { kToday, step.received, step.packages };
                const auto [done, msg] = updateOn(updater, sql, step.action, other);
                EXPECT_TRUE(done);
                // An empty first entry means there is nothing to report. The third entry is the
                // key of the order line written, its parts separated by single spaces, not the key
                // of the receipt or return that caused the write.
                EXPECT_EQ(msg, (QStringList { QString(), u"PURTD"_s, u"PO01 0001 "_s + c.line }));
            }
            EXPECT_EQ(row(u"SELECT TD015,TD031,TD016,FLAG FROM PURTD WHERE TD003='"_s + c.line + u"'"_s),
                c.expected);
            EXPECT_TRUE(updater.AlertFile.isEmpty());
        });
    }
    // A line naming no order line changes nothing.
    for (const QString &code : { receipt, purchaseReturn }) {
        rolledBack({ u"PURTD"_s }, [&] {
            TUpdatePURTD updater(code, dm->ADOConnection1, dm.get());
            const auto [done, msg] = updateOn(updater,
                u"SELECT 'PO01' AS TH011, '0001' AS TH012, '0009' AS TH013, 'N' AS MA045, "
                "'PO01' AS TJ016, '0001' AS TJ017, '0009' AS TJ018, 1 AS TJ024"_s,
                u"A"_s, { kToday, 1, 1 });
            EXPECT_TRUE(done);
            EXPECT_EQ(msg, (QStringList { QString(), u"PURTD"_s, u"PO01 0001 0009"_s }));
        });
    }
}

// The change line's columns: keys, TF014, the new TF009/TF024, the old item
// TF105 and the old TF109/TF124, then the other mapped columns.
const QString kOrderChangeColumns
    = u"TF001,TF002,TF003,TF004,TF104,TF014,TF009,TF024,TF105,TF109,TF124,"
      "TF005,TF006,TF007,TF008,TF010,TF011,TF012,TF013,TF018,TF019,TF020,TF021,TF022,TF023,TF025,"
      "TF106,TF107,TF108,TF110,TF111,TF112,TF113,TF118,TF119,TF120,TF121,TF122,TF123,TF125,FLAG"_s;

// A change line of order PO01 0001: version, line, order line, TF014, new
// quantity and packages, old item (null: none), old quantity and packages.
QVariantList orderChangeLine(const QString &xVersion, const QString &xLine, const QString &xOrderLine,
    const QString &xTF014, double xQuantity, double xPackages, const QVariant &xOldItem, double xOldQuantity,
    double xOldPackages)
{
    // The values are matched to kOrderChangeColumns by position, so a column added or moved there
    // needs the same change here. The new values end in N and the old ones in O, or differ in
    // number, so a column copied from the wrong side shows up. Price and amount (12.5 and 125) are
    // plain markers and do not follow from the quantity passed in.
    return { u"PO01"_s, u"0001"_s, xVersion, xLine, xOrderLine, xTF014, xQuantity, xPackages, xOldItem,
        xOldQuantity, xOldPackages, u"ITEM-N"_s, u"name N"_s, u"spec N"_s, u"W1"_s, u"PCS"_s, 12.5, 125,
        u"20240401"_s, 0.3, u"A"_s, u"REF-N"_s, u"C-N"_s, u"P-N"_s, u"Q-N"_s, 1.5, u"name O"_s, u"spec O"_s,
        u"W0"_s, u"KG"_s, 11, 110, u"20240301"_s, 0.2, u"B"_s, u"REF-O"_s, u"C-O"_s, u"P-O"_s, u"Q-O"_s, 1,
        1 };
}

// A confirm copies the new TF0nn values into the order line and an un-confirm writes the old TF1nn
// values back. On a confirm the line closes with "y" if TF014 is "Y", or if something was received
// and either the quantity or the packages received reach the new figure. On an un-confirm it gets
// "Y" when the old figures are fully received. TD018 turns "Y" on the confirm and is left alone by
// the un-confirm.
TEST_F(PurchaseUpdatersTest, OrderLineOfAnOrderChange)
{
    // 0001 received 6; 0002 nothing; 0003 received packages only; 0004 all of its
    // old quantities.
    rows(u"PURTD"_s, u"TD001,TD002,TD003,TD004,TD008,TD030,TD015,TD031,TD016,TD018,FLAG"_s,
        { { u"PO01"_s, u"0001"_s, u"0001"_s, u"ITEM-O"_s, 10, 0, 6, 0, u"N"_s, u"N"_s, 5 },
            { u"PO01"_s, u"0001"_s, u"0002"_s, u"ITEM-O"_s, 10, 0, 0, 0, u"N"_s, u"N"_s, 5 },
            { u"PO01"_s, u"0001"_s, u"0003"_s, u"ITEM-O"_s, 10, 2, 0, 1.5, u"N"_s, u"N"_s, 5 },
            { u"PO01"_s, u"0001"_s, u"0004"_s, u"ITEM-O"_s, 10, 2, 10, 2, u"y"_s, u"N"_s, 999 } });
    // The same item stands in TD004 of the order lines and in TF105 of the changes. A filled TF105
    // tells the updater that the order line existed before the change, so an un-confirm restores
    // it instead of deleting it.
    const QString item = u"ITEM-O"_s;
    rows(u"PURTF"_s, kOrderChangeColumns,
        { orderChangeLine(u"0001"_s, u"0001"_s, u"0001"_s, u"N"_s, 6, 0, item, 10, 0),
            orderChangeLine(u"0002"_s, u"0001"_s, u"0001"_s, u"N"_s, 8, 0, item, 10, 0),
            orderChangeLine(u"0001"_s, u"0002"_s, u"0002"_s, u"N"_s, 0, 0, item, 10, 0),
            orderChangeLine(u"0001"_s, u"0003"_s, u"0002"_s, u"Y"_s, 12, 0, item, 10, 0),
            orderChangeLine(u"0001"_s, u"0004"_s, u"0003"_s, u"N"_s, 12, 1, item, 10, 2),
            orderChangeLine(u"0001"_s, u"0005"_s, u"0004"_s, u"N"_s, 12, 2, item, 10, 2),
            orderChangeLine(u"0001"_s, u"0006"_s, u"0009"_s, u"N"_s, 5, 0.5, QVariant(), 0, 0),
            orderChangeLine(u"0001"_s, u"0007"_s, u"0008"_s, u"Y"_s, 5, 0.5, u""_s, 0, 0) });
    // The order is that of the TD columns read back below, from TD004 to TD032. The numbers do not
    // run in parallel: TF005 goes to TD004, but TF018 to TD019, TF020 to TD022, TF022 to TD017 and
    // TF025 to TD032.
    const QString newValues = u"ITEM-N|name N|spec N|W1|PCS|12.5|125|20240401|0.3|A|REF-N|C-N|P-N|Q-N|1.5"_s;
    const QString oldValues = u"ITEM-O|name O|spec O|W0|KG|11|110|20240301|0.2|B|REF-O|C-O|P-O|Q-O|1"_s;
    struct Case {
        const char *name;
        QString version, changeLine, orderLine;
        QStringList actions;
        QString expected; // TD008|TD030|TD016|TD018|FLAG|mapped columns, or "-"
        QString tf014 = u"N,N"_s; // TF014 of the two changes of order line 0001
    };
    const QList<Case> cases {
        { "raised above what was received", u"0002"_s, u"0001"_s, u"0001"_s, { u"A"_s },
            u"8|0|N|Y|6|"_s + newValues },
        { "lowered to what was received closes every change", u"0001"_s, u"0001"_s, u"0001"_s, { u"A"_s },
            u"6|0|y|Y|6|"_s + newValues, u"Y,Y"_s },
        { "nothing received, quantity 0", u"0001"_s, u"0002"_s, u"0002"_s, { u"A"_s },
            u"0|0|N|Y|6|"_s + newValues },
        { "TF014 Y closes the line", u"0001"_s, u"0003"_s, u"0002"_s, { u"A"_s },
            u"12|0|y|Y|6|"_s + newValues },
        { "the packages received close it", u"0001"_s, u"0004"_s, u"0003"_s, { u"A"_s },
            u"12|1|y|Y|6|"_s + newValues },
        { "FLAG 999 becomes 1", u"0001"_s, u"0005"_s, u"0004"_s, { u"A"_s }, u"12|2|y|Y|1|"_s + newValues },
        { "a restore below the old quantity reopens the line", u"0001"_s, u"0001"_s, u"0001"_s, { u"B"_s },
            u"10|0|N|N|6|"_s + oldValues },
        { "a restore of a line received in full", u"0001"_s, u"0005"_s, u"0004"_s, { u"B"_s },
            u"10|2|Y|N|1|"_s + oldValues },
        { "the restore keeps TD018", u"0002"_s, u"0001"_s, u"0001"_s, { u"A"_s, u"B"_s },
            u"10|0|N|Y|7|"_s + oldValues },
        { "a missing order line is inserted", u"0001"_s, u"0006"_s, u"0009"_s, { u"A"_s },
            u"5|0.5|N|Y|1|"_s + newValues },
        { "inserted closed by TF014 Y", u"0001"_s, u"0007"_s, u"0008"_s, { u"A"_s },
            u"5|0.5|y|Y|1|"_s + newValues },
        { "the un-confirm deletes it (TF105 null)", u"0001"_s, u"0006"_s, u"0009"_s, { u"A"_s, u"B"_s },
            u"-"_s },
        { "the un-confirm deletes it (TF105 empty)", u"0001"_s, u"0007"_s, u"0008"_s, { u"A"_s, u"B"_s },
            u"-"_s },
        { "un-confirming a missing line", u"0001"_s, u"0006"_s, u"0009"_s, { u"B"_s }, u"-"_s },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        rolledBack({ u"PURTD"_s, u"PURTF"_s }, [&] {
            const QString where = u" WHERE TF003='%1' AND TF004='%2'"_s.arg(c.version, c.changeLine);
            TUpdatePURTD updater(u"TXNPURI08"_s, dm->ADOConnection1, dm.get());
            for (const QString &action : c.actions) {
                const auto [done, msg]
                    = updateOn(updater, u"SELECT * FROM PURTF"_s + where, action, { kToday });
                EXPECT_TRUE(done);
                EXPECT_EQ(msg, (QStringList { QString(), u"PURTD"_s, u"PO01 0001 "_s + c.orderLine }));
            }
            // The first five columns are the ones the updater decides or counts; the rest are
            // plain copies checked against newValues or oldValues. A deleted or never inserted
            // line reads as "-".
            EXPECT_EQ(row(u"SELECT TD008,TD030,TD016,TD018,FLAG,TD004,TD005,TD006,TD007,TD009,TD010,TD011,"
                          "TD012,TD019,TD020,TD022,TD025,TD017,TD029,TD032 FROM PURTD WHERE TD003='"_s
                          + c.orderLine + u"'"_s),
                c.expected);
            EXPECT_EQ(
                rowList(u"SELECT TF014 FROM PURTF WHERE TF104='0001' ORDER BY TF003"_s).join(u','), c.tf014);
        });
    }
    // The inserted line carries the user's audit columns.
    rolledBack({ u"PURTD"_s }, [&] {
        TUpdatePURTD updater(u"TXNPURI08"_s, dm->ADOConnection1, dm.get());
        updateOn(updater, u"SELECT * FROM PURTF WHERE TF004='0006'"_s, u"A"_s, { kToday });
        EXPECT_EQ(row(u"SELECT COMPANY,CREATOR,USR_GROUP,CREATE_DATE FROM PURTD WHERE TD003='0009'"_s),
            u"COMP|U1|G1|20240305"_s);
    });
}

// ===== suppliers

TEST_F(PurchaseUpdatersTest, SupplierLastReceiptDate)
{
    // The five suppliers place MA023 on each side of the posting date 20240305: earlier, equal,
    // later, empty and null. FLAG 999 sits on the supplier with the empty date, so that write also
    // tests the wrap to 1.
    rows(u"PURMA"_s, u"MA001,MA023,FLAG"_s,
        { { u"S1"_s, u"20240301"_s, 5 }, { u"S2"_s, u"20240305"_s, 5 }, { u"S3"_s, u"20240310"_s, 5 },
            { u"S4"_s, u""_s, 999 }, { u"S5"_s, QVariant(), 5 } });
    struct Case {
        const char *name;
        // The programs hold the supplier number in different columns, TG005, TH005 or TO005, so a
        // case names the column its code reads as well as the supplier.
        QString code, column, supplier, action;
        QString expected; // MA023|FLAG of the supplier ("-": none)
        QString msg = QString();
    };
    const QString receipt = u"TXNPURI09"_s;
    // The date moves forward or not at all, and dates are compared as text: an empty string sorts
    // before 20240305 and is replaced, an equal or later date is kept. Where nothing qualifies,
    // FLAG stays as it was, which distinguishes no write from a write of the same date. An
    // un-confirm does not go back to the earlier date and reports "skip".
    const QList<Case> cases {
        { "a later date", receipt, u"TG005"_s, u"S1"_s, u"A"_s, u"20240305|6"_s },
        { "an equal date", u"TXNPURI13"_s, u"TG005"_s, u"S2"_s, u"A"_s, u"20240305|5"_s },
        { "an earlier date", receipt, u"TG005"_s, u"S3"_s, u"A"_s, u"20240310|5"_s },
        { "an empty date, FLAG 999", receipt, u"TG005"_s, u"S4"_s, u"A"_s, u"20240305|1"_s },
        // "MA023<:MA023" is not true for a null date.
        { "a null date stays", receipt, u"TG005"_s, u"S5"_s, u"A"_s, u"~|5"_s },
        { "an un-confirm writes nothing", receipt, u"TG005"_s, u"S1"_s, u"B"_s, u"20240301|5"_s, u"skip"_s },
        { "a missing supplier", receipt, u"TG005"_s, u"S9"_s, u"A"_s, u"-"_s },
        { "a subcontract receipt", u"TXNMOCI06"_s, u"TH005"_s, u"S1"_s, u"A"_s, u"20240305|6"_s },
        { "a subcontract receipt by inspection", u"txnmoci11"_s, u"TH005"_s, u"S1"_s, u"A"_s,
            u"20240305|6"_s },
        { "ASTI13", u"TXNASTI13"_s, u"TO005"_s, u"S1"_s, u"A"_s, u"20240305|6"_s },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        rolledBack({ u"PURMA"_s }, [&] {
            TUpdatePURMA updater(c.code, dm->ADOConnection1, dm.get());
            const auto [done, msg]
                = updateOn(updater, u"SELECT '%1' AS %2"_s.arg(c.supplier, c.column), c.action, { kToday });
            EXPECT_TRUE(done);
            // The supplier number is reported as the key even for S9, which has no row, and the
            // answer is still true. A supplier that is not found is therefore not treated as an
            // error.
            EXPECT_EQ(msg, (QStringList { c.msg, u"PURMA"_s, c.supplier }));
            EXPECT_EQ(row(u"SELECT MA023,FLAG FROM PURMA WHERE MA001='"_s + c.supplier + u"'"_s), c.expected);
        });
    }
}

// ===== receipt headers

TEST_F(PurchaseUpdatersTest, ReceiptHeaderTotals)
{
    // MF004 gives the number of decimals for amounts in that currency. An empty MF004 works as 0
    // decimals, whereas a currency with no row at all falls back to 2, so the two situations need
    // separate receipts.
    rows(u"CMSMF"_s, u"MF001,MF004"_s, { { u"USD"_s, u"1"_s }, { u"EMP"_s, u""_s } });
    // 0001 in USD (1 decimal), 0002 in a currency without a row, 0003 in one with an empty MF004.
    rows(u"PURTG"_s, u"TG001,TG002,TG007,TG020,TG041,FLAG"_s,
        { { u"PR01"_s, u"0001"_s, u"USD"_s, 77, 66, 5 }, { u"PR01"_s, u"0002"_s, u"XXX"_s, 77, 66, 999 },
            { u"PR01"_s, u"0003"_s, u"EMP"_s, 77, 66, 5 } });
    // All three receipts get identical lines, so a difference between their totals can come from
    // nothing but the currency. The sums before rounding are 15.39 for TH019, 1.55 for TH020 and
    // 4.24159 for TH024, which become 15.4, 1.6 and 4.2 at one decimal or 15, 2 and 4 at none.
    for (const QString &receipt : { u"0001"_s, u"0002"_s, u"0003"_s })
        rows(u"PURTH"_s, u"TH001,TH002,TH003,TH015,TH019,TH020,TH024,TH045,TH046,TH047,TH048,TH050,TH052"_s,
            { { u"PR01"_s, receipt, u"0001"_s, 2.7, 10.26, 1.05, 3.14159, 8.1234, 0.4567, 250.123, 12.0061,
                  1.5, 0.25 },
                { u"PR01"_s, receipt, u"0002"_s, 1.6, 5.13, 0.5, 1.1, 1, 0.1, 2, 0.3, 0.7, 0.1 },
                // CONVERT(INT, -0.5) is 0: toward zero
                { u"PR01"_s, receipt, u"0003"_s, -0.5, 0, 0, 0, 0, 0, 0, 0, 0, 0 } });
    struct Case {
        const char *name;
        QString code, receipt, mode;
        QString expected; // TG017|TG018|TG020|TG026|TG028|TG019|TG031|TG032|TG041|TG040|FLAG
    };
    // The receipt code writes all the totals and leaves FLAG alone, so 5 and 999 stay. The
    // inspection code leaves TG020 and TG041 at their fixture values 77 and 66 but does raise
    // FLAG. Starting those columns from odd numbers makes an unwanted write visible.
    const QString byReceipt = u"TXNPURI13"_s, byInspection = u"TXNQMSI07"_s;
    // These four sums keep all their decimals whatever the currency: 8.1234 + 1, 0.4567 + 0.1,
    // 250.123 + 2 and 12.0061 + 0.3.
    const QString unrounded = u"9.1234|0.5567|252.123|12.3061"_s;
    // Mode 1 adds the quantities as they are: 2.7 + 1.6 - 0.5 = 3.8. Mode 2 cuts each line to a
    // whole number first, so 2 + 1 + 0 = 3; rounding down instead would give 2 because of the
    // negative line. Mode 3 keeps 3.8 and is the one mode that fills TG040, with the packages 1.5
    // + 0.7 = 2.2.
    const QList<Case> cases {
        { "receipt, mode 1", byReceipt, u"0001"_s, u"1"_s,
            u"15.4|1.6|4.2|3.8|"_s + unrounded + u"|0.35|0|5"_s },
        { "receipt, mode 2: whole quantities", byReceipt, u"0001"_s, u"2"_s,
            u"15.4|1.6|4.2|3|"_s + unrounded + u"|0.35|0|5"_s },
        { "receipt, mode 3: packages", byReceipt, u"0001"_s, u"3"_s,
            u"15.4|1.6|4.2|3.8|"_s + unrounded + u"|0.35|2.2|5"_s },
        { "receipt, no currency row: 2 decimals", byReceipt, u"0002"_s, u"1"_s,
            u"15.39|1.55|4.24|3.8|"_s + unrounded + u"|0.35|0|999"_s },
        { "receipt, empty MF004: whole numbers", byReceipt, u"0003"_s, u"3"_s,
            u"15|2|4|3.8|"_s + unrounded + u"|0.35|2.2|5"_s },
        { "inspection, mode 1", byInspection, u"0001"_s, u"1"_s,
            u"15.4|1.6|77|3.8|"_s + unrounded + u"|66|0|6"_s },
        { "inspection, mode 2", byInspection, u"0001"_s, u"2"_s,
            u"15.4|1.6|77|3|"_s + unrounded + u"|66|0|6"_s },
        { "inspection, mode 3", byInspection, u"0001"_s, u"3"_s,
            u"15.4|1.6|77|3.8|"_s + unrounded + u"|66|2.2|6"_s },
        { "inspection, no currency row, FLAG 999 wraps", byInspection, u"0002"_s, u"2"_s,
            u"15.39|1.55|77|3|"_s + unrounded + u"|66|0|1"_s },
        { "inspection, empty MF004", byInspection, u"0003"_s, u"3"_s,
            u"15|2|77|3.8|"_s + unrounded + u"|66|2.2|6"_s },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Confirm and un-confirm must give the same result, because the header totals are
        // recomputed from the lines as they stand and are not moved up or down by an amount. It
        // also means the lines have to be up to date before the header is updated.
        for (const QString &action : { u"A"_s, u"B"_s }) {
            rolledBack({ u"PURTG"_s }, [&] {
                TUpdatePURTG updater(c.code, dm->ADOConnection1, dm.get());
                // The receipt code reads the key from the header row itself, while an inspection
                // points to a receipt line through TA001 to TA003. Both lead to the same header,
                // so the message key is the same two-part key.
                const QString sql = c.code == byReceipt
                    ? u"SELECT * FROM PURTG WHERE TG002='"_s + c.receipt + u"'"_s
                    : u"SELECT 'PR01' AS TA001, '"_s + c.receipt + u"' AS TA002, '0001' AS TA003"_s;
                const auto [done, msg] = updateOn(updater, sql, action, { kToday, u"DEMO"_s, c.mode });
                EXPECT_TRUE(done);
                EXPECT_EQ(msg, (QStringList { QString(), u"PURTG"_s, u"PR01 "_s + c.receipt }));
                EXPECT_EQ(row(u"SELECT TG017,TG018,TG020,TG026,TG028,TG019,TG031,TG032,TG041,TG040,FLAG "
                              "FROM PURTG WHERE TG002='"_s
                              + c.receipt + u"'"_s),
                    c.expected);
            });
        }
    }
}

// ===== receipt lines

TEST_F(PurchaseUpdatersTest, ReceiptLinesOfAPayableVoucher)
{
    // PR01 0001: two confirmed lines; 0002: one settled and one not confirmed;
    // 0003: one not confirmed; 0004: a settled line of FLAG 999.
    rows(u"PURTH"_s, u"TH001,TH002,TH003,TH030,TH031,TH039,TH040,TH041,FLAG"_s,
        { { u"PR01"_s, u"0001"_s, u"0001"_s, u"Y"_s, u"N"_s, u""_s, u""_s, u""_s, 5 },
            { u"PR01"_s, u"0001"_s, u"0002"_s, u"Y"_s, u"N"_s, u""_s, u""_s, u""_s, 5 },
            { u"PR01"_s, u"0002"_s, u"0001"_s, u"Y"_s, u"Y"_s, u"AP09"_s, u"0009"_s, u"0001"_s, 5 },
            { u"PR01"_s, u"0002"_s, u"0002"_s, u"N"_s, u"N"_s, u""_s, u""_s, u""_s, 5 },
            { u"PR01"_s, u"0003"_s, u"0001"_s, u"N"_s, u"N"_s, u""_s, u""_s, u""_s, 5 },
            { u"PR01"_s, u"0004"_s, u"0001"_s, u"Y"_s, u"Y"_s, u"AP01"_s, u"0001"_s, u"0009"_s, 999 } });
    // These rows mirror the receipt rows value for value, with TJ020 for TH030, TJ021 for TH031
    // and TJ025 to TJ027 for TH039 to TH041. Keep the two sets in step, since one list of cases
    // and expectations is run against both.
    rows(u"PURTJ"_s, u"TJ001,TJ002,TJ003,TJ020,TJ021,TJ025,TJ026,TJ027,FLAG"_s,
        { { u"PT01"_s, u"0001"_s, u"0001"_s, u"Y"_s, u"N"_s, u""_s, u""_s, u""_s, 5 },
            { u"PT01"_s, u"0001"_s, u"0002"_s, u"Y"_s, u"N"_s, u""_s, u""_s, u""_s, 5 },
            { u"PT01"_s, u"0002"_s, u"0001"_s, u"Y"_s, u"Y"_s, u"AP09"_s, u"0009"_s, u"0001"_s, 5 },
            { u"PT01"_s, u"0002"_s, u"0002"_s, u"N"_s, u"N"_s, u""_s, u""_s, u""_s, 5 },
            { u"PT01"_s, u"0003"_s, u"0001"_s, u"N"_s, u"N"_s, u""_s, u""_s, u""_s, 5 },
            { u"PT01"_s, u"0004"_s, u"0001"_s, u"Y"_s, u"Y"_s, u"AP01"_s, u"0001"_s, u"0009"_s, 999 } });
    // On a confirm one bad line blocks the whole voucher line: document 0002 has a settled and an
    // unconfirmed line, the settled one decides the note, and neither is marked. An un-confirm
    // looks at neither condition. It clears the lines found, including the unconfirmed one and the
    // one settled by AP09, and raises FLAG on both.
    struct Case {
        const char *name;
        QString document, line, action;
        QString note; // TB011
        QString lines; // settled|type|number|line|FLAG of the document's lines, ";"-joined
    };
    // Receipts (TH031, TH039-TH041) and returns (TJ021, TJ025-TJ027) alike.
    const QList<Case> cases {
        { "a document that is not there", u"0009"_s, QString(), u"A"_s, u"無此憑證"_s, QString() },
        { "a line that is not there", u"0001"_s, u"0009"_s, u"B"_s, u"無此憑證"_s, u"N||||5;N||||5"_s },
        { "a whole document", u"0001"_s, QString(), u"A"_s, QString(),
            u"Y|AP01|0001|0001|6;Y|AP01|0001|0001|6"_s },
        { "one line of it", u"0001"_s, u"0002"_s, u"A"_s, QString(), u"N||||5;Y|AP01|0001|0001|6"_s },
        { "settled twice wins over unconfirmed", u"0002"_s, QString(), u"A"_s, u"重覆結帳"_s,
            u"Y|AP09|0009|0001|5;N||||5"_s },
        { "one line settled before", u"0002"_s, u"0001"_s, u"A"_s, u"重覆結帳"_s,
            u"Y|AP09|0009|0001|5;N||||5"_s },
        { "a line not confirmed", u"0003"_s, QString(), u"A"_s, u"憑證未確認"_s, u"N||||5"_s },
        { "one line not confirmed", u"0002"_s, u"0002"_s, u"A"_s, u"憑證未確認"_s,
            u"Y|AP09|0009|0001|5;N||||5"_s },
        { "the un-confirm clears every line", u"0002"_s, QString(), u"B"_s, QString(), u"N||||6;N||||6"_s },
        { "FLAG 999 becomes 1", u"0004"_s, QString(), u"B"_s, QString(), u"N||||1"_s },
    };
    for (const bool returns : { false, true }) {
        for (const Case &c : cases) {
            SCOPED_TRACE(std::string(returns ? "return: " : "receipt: ") + c.name);
            rolledBack({ u"PURTH"_s, u"PURTJ"_s, u"ACPTB"_s }, [&] {
                // The voucher line is inserted per case, since it carries the case's document and
                // line. TB004 is "1" for a receipt and "2" for a return, and TB005 to TB007 name
                // the document type, number and line.
                rows(u"ACPTB"_s, u"TB001,TB002,TB003,TB004,TB005,TB006,TB007"_s,
                    { { u"AP01"_s, u"0001"_s, u"0001"_s, returns ? u"2"_s : u"1"_s,
                        returns ? u"PT01"_s : u"PR01"_s, c.document, c.line } });
                std::pair<bool, QStringList> result;
                QString lines, alert;
                if (returns) {
                    // The updaters are separate types with their own tables, so each branch
                    // collects answer, alert and lines into the shared variables and the checks
                    // after it are written once. The receipt branch passes the code in lower case,
                    // which has to be accepted as well.
                    TUpdatePURTJ updater(u"TXNACPI02"_s, dm->ADOConnection1, dm.get());
                    result = updateOn(updater, u"SELECT * FROM ACPTB"_s, c.action, { kToday });
                    alert = updater.AlertFile;
                    lines = rowList(u"SELECT TJ021,TJ025,TJ026,TJ027,FLAG FROM PURTJ WHERE TJ002='"_s
                        + c.document + u"' ORDER BY TJ003"_s)
                                .join(u';');
                } else {
                    TUpdatePURTH updater(u"txnacpi02"_s, dm->ADOConnection1, dm.get());
                    result = updateOn(updater, u"SELECT * FROM ACPTB"_s, c.action, { kToday });
                    alert = updater.AlertFile;
                    lines = rowList(u"SELECT TH031,TH039,TH040,TH041,FLAG FROM PURTH WHERE TH002='"_s
                        + c.document + u"' ORDER BY TH003"_s)
                                .join(u';');
                }
                EXPECT_TRUE(result.first);
                // The key here is that of the voucher line, not of the receipt or return. A
                // refusal is not an error either: the answer stays true, the text entry stays
                // empty, and the reason is found in TB011 alone.
                EXPECT_EQ(result.second,
                    (QStringList { QString(), returns ? u"PURTJ"_s : u"PURTH"_s, u"AP01 0001 0001"_s }));
                EXPECT_EQ(value(u"SELECT TB011 FROM ACPTB"_s), c.note);
                EXPECT_EQ(lines, c.lines);
                EXPECT_TRUE(alert.isEmpty());
            });
        }
    }
}

// Voucher AP01 settles a receipt and a return; AP02 on the same documents only
// gets "重覆結帳", yet un-confirming AP02 clears the marks AP01 set: an
// un-confirm clears every line its voucher line names, whichever voucher set them.
TEST_F(PurchaseUpdatersTest, UnconfirmingTheDuplicateVoucherClearsTheFirstVouchersMarks)
{
    // One receipt line and one return line, both confirmed and not yet settled, so that the first
    // voucher can mark them and the second finds them taken.
    rows(u"PURTH"_s, u"TH001,TH002,TH003,TH030,TH031,FLAG"_s,
        { { u"PR01"_s, u"0001"_s, u"0001"_s, u"Y"_s, u"N"_s, 1 } });
    rows(u"PURTJ"_s, u"TJ001,TJ002,TJ003,TJ020,TJ021,FLAG"_s,
        { { u"PT01"_s, u"0001"_s, u"0001"_s, u"Y"_s, u"N"_s, 1 } });
    rows(u"ACPTB"_s, u"TB001,TB002,TB003,TB004,TB005,TB006,TB007"_s,
        { { u"AP01"_s, u"0001"_s, u"0001"_s, u"1"_s, u"PR01"_s, u"0001"_s, u""_s },
            { u"AP01"_s, u"0001"_s, u"0002"_s, u"2"_s, u"PT01"_s, u"0001"_s, u""_s },
            { u"AP02"_s, u"0001"_s, u"0001"_s, u"1"_s, u"PR01"_s, u"0001"_s, u""_s },
            { u"AP02"_s, u"0001"_s, u"0002"_s, u"2"_s, u"PT01"_s, u"0001"_s, u""_s } });
    TUpdatePURTH receipts(u"TXNACPI02"_s, dm->ADOConnection1, dm.get());
    TUpdatePURTJ returns(u"TXNACPI02"_s, dm->ADOConnection1, dm.get());
    auto post = [&](const QString &voucher, const QString &action) {
        const QString where = u" WHERE TB001='"_s + voucher + u"' AND TB003="_s;
        EXPECT_TRUE(
            updateOn(receipts, u"SELECT * FROM ACPTB"_s + where + u"'0001'"_s, action, { kToday }).first);
        EXPECT_TRUE(
            updateOn(returns, u"SELECT * FROM ACPTB"_s + where + u"'0002'"_s, action, { kToday }).first);
    };
    // The select has no join condition and relies on PURTH and PURTJ holding one row each, which
    // makes the product a single row. With a second row in either table the expected text would no
    // longer be one line.
    const QString marks = u"SELECT TH031,TH039,TH040,TH041,TJ021,TJ025,TJ026,TJ027 FROM PURTH, PURTJ"_s;
    post(u"AP01"_s, u"A"_s);
    post(u"AP02"_s, u"A"_s);
    EXPECT_EQ(row(marks), u"Y|AP01|0001|0001|Y|AP01|0001|0002"_s);
    EXPECT_EQ(rowList(u"SELECT TB011 FROM ACPTB WHERE TB001='AP02'"_s).join(u','), u"重覆結帳,重覆結帳"_s);
    post(u"AP02"_s, u"B"_s);
    EXPECT_EQ(row(marks), u"N||||N|||"_s);
}

TEST_F(PurchaseUpdatersTest, ReceiptLineOfAnInspection)
{
    // The real UnitConvert reads the quantity mode from the common parameters.
    setCMSMA({ { u"MA024"_s, u"3"_s } });
    // Two currencies with different decimals are needed, because the line keeps its amounts twice:
    // in the receipt's currency, EUR with 2 decimals, and in the local one, NTD with none.
    rows(u"CMSMF"_s, u"MF001,MF004"_s, { { u"EUR"_s, u"2"_s }, { u"NTD"_s, u"0"_s } });
    // Tax added at 5 %, 30 NTD to the EUR.
    rows(u"PURTG"_s, u"TG001,TG002,TG007,TG008,TG010,TG030"_s,
        { { u"PR01"_s, u"0005"_s, u"EUR"_s, 30, u"2"_s, 0.05 } });
    // ITEM1 counts packages in boxes of 12; ITEM2 counts none.
    rows(u"INVMB"_s, u"MB001,MB004,MB072,MB090"_s,
        { { u"ITEM1"_s, u"PCS"_s, u"BOX"_s, u"BOX"_s }, { u"ITEM2"_s, u"PCS"_s, u""_s, u""_s } });
    // The ratio reads 1 BOX to 12 PCS, so the 20.5 pieces accepted become 1.708 boxes and the 3.5
    // rejected become 0.292.
    rows(u"INVMD"_s, u"MD001,MD002,MD003,MD004"_s, { { u"ITEM1"_s, u"BOX"_s, 1, 12 } });
    // Both lines start with 24 pieces at 2.5 and differ in item and FLAG. TH020 and TH025 begin at
    // 9 and "N" so that it shows whether an action replaced them: a confirm writes 1.3 and "Y", an
    // un-confirm leaves whatever it finds.
    rows(u"PURTH"_s, u"TH001,TH002,TH003,TH004,TH007,TH008,TH018,TH020,TH025,TH028,TH035,TH053,FLAG"_s,
        { { u"PR01"_s, u"0005"_s, u"0001"_s, u"ITEM1"_s, 24, u"PCS"_s, 2.5, 9, u"N"_s, u"1"_s, u"PCS"_s,
              u"BOX"_s, 5 },
            { u"PR01"_s, u"0005"_s, u"0002"_s, u"ITEM2"_s, 24, u"PCS"_s, 2.5, 9, u"N"_s, u"1"_s, u"PCS"_s,
                u"BOX"_s, 999 } });
    const QString columns = u"TH014,TH015,TH016,TH017,TH019,TH020,TH025,TH028,TH045,TH046,TH047,TH048,TH050,"
                            "TH051,FLAG"_s;
    struct Case {
        const char *name;
        QString line, mode;
        QStringList actions;
        QString expected; // the columns above
        QStringList asked = {}; // the counters asked
    };
    // 20.5 left at 2.5: 51.25; less 1.3 taken off: 49.95 and 2.5 tax; 1499 NTD and 75 tax.
    const QString amounts = u"51.25|1.3|Y|2|49.95|2.5|1499|75"_s;
    // In mode 2 the quantity is 20.006 as the counter QtyAdd answers, but the amount is worked out
    // from QtyDToS: 246 at 2.5 is 615, less 1.3 is 613.7, with 30.69 tax at 5 %. At 30 NTD that is
    // 18411 and 921 tax. An un-confirm clears the date, quantities and amounts and puts TH028 back
    // to "1". Item ITEM2 has no package unit, so no conversion is asked for and both package
    // columns stay 0.
    const QList<Case> cases {
        { "mode 1", u"0001"_s, u"1"_s, { u"A"_s }, u"20240305|20.5|20.5|3.5|"_s + amounts + u"|0|0|6"_s },
        { "mode 3, packages of boxes", u"0001"_s, u"3"_s, { u"A"_s },
            u"20240305|20.5|20.5|3.5|"_s + amounts + u"|1.708|0.292|6"_s,
            { u"UNITCONVERT"_s, u"UNITCONVERT"_s } },
        { "mode 3 without MB090, FLAG 999", u"0002"_s, u"3"_s, { u"A"_s },
            u"20240305|20.5|20.5|3.5|"_s + amounts + u"|0|0|1"_s },
        { "mode 2 through the counters", u"0001"_s, u"2"_s, { u"A"_s },
            u"20240305|20.006|20.006|3.5|615|1.3|Y|2|613.7|30.69|18411|921|0|0|6"_s,
            { u"QTYADD"_s, u"QTYDTOS"_s } },
        { "the un-confirm", u"0001"_s, u"3"_s, { u"A"_s, u"B"_s }, u"|0|0|0|0|1.3|Y|1|0|0|0|0|0|0|7"_s,
            { u"UNITCONVERT"_s, u"UNITCONVERT"_s } },
        { "an un-confirm on its own", u"0001"_s, u"1"_s, { u"B"_s }, u"|0|0|0|0|9|N|1|0|0|0|0|0|0|6"_s },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        rolledBack({ u"PURTH"_s }, [&] {
            ScopedCounters counters;
            // These two counters get fixed answers, which makes the mode 2 figures independent of
            // their real calculation. UnitConvert gets none, so the mode 3 packages come from the
            // INVMD ratio above.
            counters.answer(u"QtyAdd"_s, 20.006).answer(u"QtyDToS"_s, 246);
            TUpdatePURTH updater(u"TXNQMSI07"_s, dm->ADOConnection1, dm.get());
            for (const QString &action : c.actions) {
                // TA008 is the quantity rejected, subtracted from the 24 received, and TA009 the
                // sum taken off the amount. The last entry of the list is the local currency, used
                // for the second set of amounts.
                const auto [done, msg] = updateOn(updater,
                    u"SELECT 'PR01' AS TA001, '0005' AS TA002, '%1' AS TA003, 3.5 AS TA008, 1.3 AS TA009, "
                    "'Y' AS TA010, '2' AS TA011"_s.arg(c.line),
                    action, { kToday, u"DEMO"_s, c.mode, u"NTD"_s });
                EXPECT_TRUE(done);
                EXPECT_EQ(msg, (QStringList { QString(), u"PURTH"_s, u"PR01 0005 "_s + c.line }));
            }
            EXPECT_EQ(
                row(u"SELECT "_s + columns + u" FROM PURTH WHERE TH003='"_s + c.line + u"'"_s), c.expected);
            // Compares which counters were called, in order and in upper case. Mode 1 must call
            // none, mode 3 converts twice, for accepted and for rejected packages, and the
            // un-confirm adds no call of its own.
            EXPECT_EQ(counters.asked, c.asked);
            EXPECT_TRUE(updater.AlertFile.isEmpty());
        });
    }
    // A failing counter: its label, false, nothing written.
    struct Failure {
        QString counter, mode;
        int line;
    };
    // The numbers are part of the expected alert text, a label telling the places of failure
    // apart, so they have to agree with what the updater writes.
    for (const Failure &f : { Failure { u"QtyAdd"_s, u"2"_s, 320 }, Failure { u"QtyDToS"_s, u"2"_s, 345 },
             Failure { u"UnitConvert"_s, u"3"_s, 398 } }) {
        SCOPED_TRACE(f.counter.toStdString());
        rolledBack({ u"PURTH"_s }, [&] {
            const Snapshot before = snapshot({ u"PURTH"_s });
            ScopedCounters counters;
            // QtyAdd is given an answer before the failure is set, because the updater asks it
            // first in mode 2; without it a run meant to fail in QtyDToS might not get that far.
            // When QtyAdd itself is the failing counter, raise comes after answer and takes
            // effect.
            counters.answer(u"QtyAdd"_s, 20.006).raise(f.counter);
            TUpdatePURTH updater(u"TXNQMSI07"_s, dm->ADOConnection1, dm.get());
            const auto [done, msg] = updateOn(updater,
                u"SELECT 'PR01' AS TA001, '0005' AS TA002, '0001' AS TA003, 3.5 AS TA008, 1.3 AS TA009, "
                "'Y' AS TA010, '2' AS TA011"_s,
                u"A"_s, { kToday, u"DEMO"_s, f.mode, u"NTD"_s });
            EXPECT_FALSE(done);
            EXPECT_FALSE(msg.value(0).isEmpty());
            // The alert combines the program code, table, label and the same text that the message
            // list carries, and ends in a carriage return. The comparison with the snapshot then
            // shows that a failure in the calculation comes before any write to the line.
            EXPECT_EQ(updater.AlertFile,
                u"TRANSMANAGERS-TXNQMSI07:PURTH LINE[%1] "_s.arg(f.line) + msg.value(0) + u"\r"_s);
            EXPECT_EQ(diff(before, snapshot({ u"PURTH"_s })), QStringList {});
        });
    }
    // A line that is not there: nothing to write.
    rolledBack({ u"PURTH"_s }, [&] {
        TUpdatePURTH updater(u"TXNQMSI07"_s, dm->ADOConnection1, dm.get());
        const auto [done, msg] = updateOn(updater,
            u"SELECT 'PR01' AS TA001, '0005' AS TA002, '0009' AS TA003, 3.5 AS TA008, 1.3 AS TA009, "
            "'Y' AS TA010, '2' AS TA011"_s,
            u"A"_s, { kToday, u"DEMO"_s, u"1"_s, u"NTD"_s });
        EXPECT_TRUE(done);
        EXPECT_EQ(msg.value(0), QString());
    });
}

// ===== inspection levels

TEST_F(PurchaseUpdatersTest, InspectionLevels)
{
    // Level 1: 2 bad among the last 5 move it up; level 2: more than 1 bad among
    // the last 5 and 2 among the last 3 move it up, a full window of 5 with at
    // most 1 moves it down; level 3: more than 1 bad among the last 4 and 2
    // among the last 3 set MD007 "3", a full window of 4 with at most 1 moves it down.
    rows(u"QMSMA"_s, u"MA001,MA002,MA003,MA004,MA005,MA006,MA007,MA008,MA009,MA010,MA011"_s,
        { { 5, 1, 3, 2, 5, 2, 4, 1, 3, 2, u"Y"_s } });
    // Supplier and item are not in the inspection itself. For QMSI07 they come from TG005 of the
    // receipt header and TH004 of its line; QMSI08 finds them the same way in MOCTH and MOCTI.
    rows(u"PURTG"_s, u"TG001,TG002,TG005"_s, { { u"PR01"_s, u"0001"_s, u"S1"_s } });
    rows(u"PURTH"_s, u"TH001,TH002,TH003,TH004"_s, { { u"PR01"_s, u"0001"_s, u"0001"_s, u"ITEM1"_s } });
    rows(u"MOCTH"_s, u"TH001,TH002,TH005"_s, { { u"MO01"_s, u"0001"_s, u"S3"_s } });
    rows(u"MOCTI"_s, u"TI001,TI002,TI003,TI004"_s, { { u"MO01"_s, u"0001"_s, u"0001"_s, u"ITEM3"_s } });
    // For QMSI10 the supplier is TB005 and the item and operation come from the SFCTC line.
    // Document 0002 differs just in TB004, "1" instead of "2", and must therefore leave PURMD
    // alone.
    rows(u"SFCTB"_s, u"TB001,TB002,TB004,TB005"_s,
        { { u"SC01"_s, u"0001"_s, u"2"_s, u"S2"_s }, { u"SC01"_s, u"0002"_s, u"1"_s, u"S2"_s } });
    rows(u"SFCTC"_s, u"TC001,TC002,TC003,TC007,TC047"_s,
        { { u"SC01"_s, u"0001"_s, u"0001"_s, u"OP1"_s, u"ITEM2"_s },
            { u"SC01"_s, u"0002"_s, u"0001"_s, u"OP1"_s, u"ITEM2"_s } });
    struct Case {
        const char *name;
        QString code, document, action, result, level;
        // A PURMD row is keyed by supplier, item and operation, with "****" where no operation
        // applies. MD003 is the current level and MD004 the history, one character per inspection
        // with the newest last. An empty list stands for a first inspection.
        QList<QVariantList> before; // PURMD: MD001, MD002, MD006, MD003, MD004, MD007, FLAG
        QString after; // MD001|MD002|MD006|MD003|MD004|MD007|FLAG of every row, ";"-joined
    };
    const QString qc = u"TXNQMSI07"_s;
    // Builds the single starting row for supplier S1 and ITEM1, so that a case states just its
    // level and history and, where it matters, MD007 and FLAG.
    auto s1 = [](const QString &level, const QString &history, const QString &md007 = u"1"_s, int flag = 5) {
        return QList<QVariantList> { { u"S1"_s, u"ITEM1"_s, u"****"_s, level, history, md007, flag } };
    };
    // With a "3" in front this makes a history of 30 characters, the longest kept. Adding "1"
    // makes 31, so the leading "3" drops out and thirty ones remain.
    const QString ones29 = QString(29, u'1');
    // "3" and "4" count as bad, and a change of level empties the history. At level 2, "1133" plus
    // "4" has 3 bad in five and 3 in the last three, so it moves to 3; "33111" has 2 in five but
    // none in the last three and stays. Moving up needs no full window, as "3" plus "4" shows at
    // level 1, but moving down does. Removing the "4" from "11341" leaves "1131", a full window of
    // four with one bad, so level 3 drops to 2.
    const QList<Case> cases {
        { "the first inspection", qc, u"0001"_s, u"A"_s, u"3"_s, u"2"_s, {}, u"S1|ITEM1|****|2|3|1|1"_s },
        { "the first, an un-confirm", qc, u"0001"_s, u"B"_s, u"1"_s, u"2"_s, {}, u"S1|ITEM1|****|2|1|1|1"_s },
        { "the 31st drops the oldest", qc, u"0001"_s, u"A"_s, u"1"_s, u"1"_s, s1(u"1"_s, u"3"_s + ones29),
            u"S1|ITEM1|****|1|1"_s + ones29 + u"|1|6"_s },
        { "level 1: the second bad of five", qc, u"0001"_s, u"A"_s, u"4"_s, u"1"_s, s1(u"1"_s, u"3111"_s),
            u"S1|ITEM1|****|2||1|6"_s },
        { "level 1: one bad in the window", qc, u"0001"_s, u"A"_s, u"4"_s, u"1"_s, s1(u"1"_s, u"311111"_s),
            u"S1|ITEM1|****|1|3111114|1|6"_s },
        { "level 2 to 3", qc, u"0001"_s, u"A"_s, u"4"_s, u"1"_s, s1(u"2"_s, u"1133"_s),
            u"S1|ITEM1|****|3||1|6"_s },
        { "level 2, too few bad of three", qc, u"0001"_s, u"A"_s, u"1"_s, u"1"_s, s1(u"2"_s, u"3311"_s),
            u"S1|ITEM1|****|2|33111|1|6"_s },
        { "level 2 to 1 with a full window", qc, u"0001"_s, u"A"_s, u"1"_s, u"1"_s, s1(u"2"_s, u"1111"_s),
            u"S1|ITEM1|****|1||1|6"_s },
        { "level 2, a short window stays", qc, u"0001"_s, u"A"_s, u"3"_s, u"1"_s, s1(u"2"_s, u"111"_s),
            u"S1|ITEM1|****|2|1113|1|6"_s },
        { "level 3 sets MD007 3", qc, u"0001"_s, u"A"_s, u"4"_s, u"1"_s, s1(u"3"_s, u"113"_s),
            u"S1|ITEM1|****|3|1134|3|6"_s },
        { "level 3 to 2", qc, u"0001"_s, u"A"_s, u"1"_s, u"1"_s, s1(u"3"_s, u"111"_s),
            u"S1|ITEM1|****|2||1|6"_s },
        { "an un-confirm takes the newest occurrence, FLAG 999", qc, u"0001"_s, u"B"_s, u"1"_s, u"1"_s,
            s1(u"2"_s, u"12131"_s, u"1"_s, 999), u"S1|ITEM1|****|2|1213|1|1"_s },
        { "the rules run after an un-confirm", qc, u"0001"_s, u"B"_s, u"4"_s, u"1"_s, s1(u"3"_s, u"11341"_s),
            u"S1|ITEM1|****|2||1|6"_s },
        { "a code that does not occur", qc, u"0001"_s, u"B"_s, u"4"_s, u"1"_s, s1(u"9"_s, u"1131"_s),
            u"S1|ITEM1|****|9|1131|1|6"_s },
        { "no receipt line: nothing", qc, u"0009"_s, u"A"_s, u"1"_s, u"1"_s, {}, QString() },
        { "QMSI08", u"TXNQMSI08"_s, u"0001"_s, u"A"_s, u"4"_s, u"1"_s,
            { { u"S3"_s, u"ITEM3"_s, u"****"_s, u"1"_s, u"3"_s, u"1"_s, 5 } }, u"S3|ITEM3|****|2||1|6"_s },
        { "QMSI10: the first by operation", u"TXNQMSI10"_s, u"0001"_s, u"A"_s, u"4"_s, u"3"_s,
            { { u"S2"_s, u"ITEM2"_s, u"****"_s, u"1"_s, u"3"_s, u"1"_s, 5 } },
            u"S2|ITEM2|****|1|3|1|5;S2|ITEM2|OP1|3|4|1|1"_s },
        { "QMSI10: its row", u"TXNQMSI10"_s, u"0001"_s, u"A"_s, u"4"_s, u"3"_s,
            { { u"S2"_s, u"ITEM2"_s, u"****"_s, u"1"_s, u"3"_s, u"1"_s, 5 },
                { u"S2"_s, u"ITEM2"_s, u"OP1"_s, u"1"_s, u"3"_s, u"1"_s, 5 } },
            u"S2|ITEM2|****|1|3|1|5;S2|ITEM2|OP1|2||1|6"_s },
        { "QMSI10: no subcontract of kind 2", u"TXNQMSI10"_s, u"0002"_s, u"A"_s, u"4"_s, u"3"_s, {},
            QString() },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        rolledBack({ u"PURMD"_s }, [&] {
            // The starting rows go in inside the rolled back block, because they differ from case
            // to case and the later count of PURMD expects an empty table.
            rows(u"PURMD"_s, u"MD001,MD002,MD006,MD003,MD004,MD007,FLAG"_s, c.before);
            // The three inspection programs use the same column numbers under different prefixes,
            // so the prefix and the type of the source document are derived from the code.
            const QString prefix = c.code == qc ? u"TA"_s : c.code == u"TXNQMSI08"_s ? u"TD"_s : u"TJ"_s;
            const QString type = c.code == qc ? u"PR01"_s : c.code == u"TXNQMSI08"_s ? u"MO01"_s : u"SC01"_s;
            TUpdatePURMD updater(c.code, dm->ADOConnection1, dm.get());
            // The columns are written with the placeholder prefix P0 and renamed after the values
            // are filled in. The blank in the search text is what keeps a value such as 'PR01'
            // from being altered, since there a quote comes before the P.
            const auto [done, msg] = updateOn(updater,
                u"SELECT '%1' AS P001, '%2' AS P002, '0001' AS P003, '%3' AS P011, '%4' AS P012"_s
                    .arg(type, c.document, c.result, c.level)
                    .replace(u" P0"_s, u" "_s + prefix + u"0"_s),
                c.action, { kToday });
            EXPECT_TRUE(done);
            // Nothing found to keep: nothing was written.
            EXPECT_EQ(msg,
                (QStringList { c.after.isEmpty() ? u"skip"_s : QString(), u"PURMD"_s,
                    type + u' ' + c.document + u" 0001"_s }));
            // Ordering by MD006 puts the "****" row ahead of "OP1", which keeps the text stable
            // where an operation row stands beside the general one. Reading all rows also shows
            // that the general row is not touched by QMSI10.
            EXPECT_EQ(rowList(u"SELECT MD001,MD002,MD006,MD003,MD004,MD007,FLAG FROM PURMD ORDER BY MD006"_s)
                          .join(u';'),
                c.after);
        });
    }
    // With MA011 not "Y" nothing is kept.
    rawSql(u"UPDATE QMSMA SET MA011='N'"_s);
    TUpdatePURMD updater(qc, dm->ADOConnection1, dm.get());
    const auto [done, msg] = updateOn(updater,
        u"SELECT 'PR01' AS TA001, '0001' AS TA002, '0001' AS TA003, '3' AS TA011, '1' AS TA012"_s, u"A"_s,
        { kToday });
    EXPECT_TRUE(done);
    EXPECT_EQ(msg.value(0), QString());
    EXPECT_EQ(value(u"SELECT COUNT(*) FROM PURMD"_s), u"0"_s);
    // Counts matches anywhere in the text, not a run of them: "3433" holds three. An empty search
    // text counts as 0.
    EXPECT_EQ(TUpdatePURMD::CountChar(u"3433"_s, u"3"_s), 3);
    EXPECT_EQ(TUpdatePURMD::CountChar(u"3433"_s, QString()), 0);
}

// ===== all six

// A failing statement: the error text in Msg[0], the alert line of the
// updater, false (the return line of a payable bill too); a code an updater does
// not serve writes nothing and answers true.
TEST_F(PurchaseUpdatersTest, FailuresAndCodesNotServed)
{
    // This and the following rows give each served code something to write, since a failing write
    // can be seen only if the updater gets as far as trying one. The supplier's date is before the
    // posting date for that reason, and the receipt and return lines are confirmed and not yet
    // settled.
    rows(u"PURTD"_s, u"TD001,TD002,TD003,TD008,TD015,TD016,FLAG"_s,
        { { u"PO01"_s, u"0001"_s, u"0001"_s, 10, 6, u"N"_s, 1 } });
    rows(u"PURTF"_s, kOrderChangeColumns,
        { orderChangeLine(u"0001"_s, u"0001"_s, u"0001"_s, u"N"_s, 8, 0, u"ITEM-O"_s, 10, 0) });
    rows(u"PURMA"_s, u"MA001,MA023,FLAG"_s, { { u"S1"_s, u"20240101"_s, 1 } });
    rows(u"PURTG"_s, u"TG001,TG002,TG005,TG007,FLAG"_s, { { u"PR01"_s, u"0001"_s, u"S1"_s, u"NTD"_s, 1 } });
    rows(u"PURTH"_s, u"TH001,TH002,TH003,TH004,TH007,TH030,TH031,FLAG"_s,
        { { u"PR01"_s, u"0001"_s, u"0001"_s, u"ITEM1"_s, 5, u"Y"_s, u"N"_s, 1 } });
    rows(u"PURTJ"_s, u"TJ001,TJ002,TJ003,TJ020,TJ021,FLAG"_s,
        { { u"PT01"_s, u"0001"_s, u"0001"_s, u"Y"_s, u"N"_s, 1 } });
    rows(u"ACPTB"_s, u"TB001,TB002,TB003,TB004,TB005,TB006,TB007"_s,
        { { u"AP01"_s, u"0001"_s, u"0001"_s, u"1"_s, u"PR01"_s, u"0001"_s, u""_s },
            { u"AP01"_s, u"0001"_s, u"0002"_s, u"2"_s, u"PT01"_s, u"0001"_s, u""_s } });
    rows(u"QMSMA"_s, u"MA001,MA005,MA006,MA011"_s, { { 5, 5, 2, u"Y"_s } });
    rows(u"MOCTH"_s, u"TH001,TH002,TH005"_s, { { u"MO01"_s, u"0001"_s, u"S1"_s } });
    rows(u"MOCTI"_s, u"TI001,TI002,TI003,TI004"_s, { { u"MO01"_s, u"0001"_s, u"0001"_s, u"ITEM1"_s } });
    rows(u"SFCTB"_s, u"TB001,TB002,TB004,TB005"_s, { { u"SC01"_s, u"0001"_s, u"2"_s, u"S1"_s } });
    rows(u"SFCTC"_s, u"TC001,TC002,TC003,TC007,TC047"_s,
        { { u"SC01"_s, u"0001"_s, u"0001"_s, u"OP1"_s, u"ITEM1"_s } });
    // One line carries the order keys and MA045 for the order updater and the supplier under all
    // three of its column names, so the receipt, subcontract and ASTI13 cases can share it.
    const QString receiptLine = u"SELECT 'PO01' AS TH011, '0001' AS TH012, '0001' AS TH013, 'Y' AS MA045, "
                                "'S1' AS TG005, 'S1' AS TH005, 'S1' AS TO005"_s;
    const QString returnLine = u"SELECT 'PO01' AS TJ016, '0001' AS TJ017, '0001' AS TJ018, 1 AS TJ024"_s;
    // Holds the columns of all three inspection programs side by side, under TA, TD and TJ. An
    // updater picks those of its own code, and the same line serves the receipt header, receipt
    // line and inspection level cases.
    const QString inspection
        = u"SELECT 'PR01' AS TA001, '0001' AS TA002, '0001' AS TA003, 1 AS TA008, 0 AS TA009, 'Y' AS TA010, "
          "'2' AS TA011, '1' AS TA012, 'MO01' AS TD001, '0001' AS TD002, '0001' AS TD003, '2' AS TD011, "
          "'1' AS TD012, 'SC01' AS TJ001, '0001' AS TJ002, '0001' AS TJ003, '2' AS TJ011, '1' AS TJ012"_s;
    const QString receiptBill = u"SELECT * FROM ACPTB WHERE TB003='0001'"_s;
    const QString returnBill = u"SELECT * FROM ACPTB WHERE TB003='0002'"_s;
    const QStringList tables { u"PURTD"_s, u"PURTF"_s, u"PURMA"_s, u"PURTG"_s, u"PURTH"_s, u"PURTJ"_s,
        u"ACPTB"_s, u"PURMD"_s };
    struct Case {
        const char *name;
        // An empty alert does double duty: it marks the code as not served and so also decides
        // which set of checks is applied. Otherwise it holds the table and label expected in the
        // middle of the alert text.
        QString table, code, sql, action, alert; // alert: "" when the code is not served
        QVariantList other;
    };
    const QVariantList header { kToday, u"DEMO"_s, u"1"_s, u"NTD"_s };
    // The codes not served first: every write fails from the first failing case on.
    const QList<Case> cases {
        { "order line, other code", u"PURTD"_s, u"TXNCOPI08"_s, receiptLine, u"A"_s, QString(),
            { kToday, 10, 0 } },
        { "supplier, other code", u"PURMA"_s, u"TXNPURI11"_s, receiptLine, u"A"_s, QString(), { kToday } },
        { "receipt header, other code", u"PURTG"_s, u"TXNPURI09"_s, u"SELECT * FROM PURTG"_s, u"A"_s,
            QString(), header },
        { "receipt line, other code", u"PURTH"_s, u"TXNACRI02"_s, receiptBill, u"B"_s, QString(),
            { kToday } },
        { "return line, other code", u"PURTJ"_s, u"TXNACRI02"_s, returnBill, u"B"_s, QString(), { kToday } },
        { "inspection level, other code", u"PURMD"_s, u"TXNQMSI09"_s, inspection, u"A"_s, QString(),
            { kToday } },
        { "order line, change", u"PURTD"_s, u"TXNPURI08"_s, u"SELECT * FROM PURTF"_s, u"A"_s,
            u"PURTD LINE[249] "_s, { kToday } },
        { "order line, return", u"PURTD"_s, u"TXNPURI11"_s, returnLine, u"A"_s, u"PURTD LINE[334] "_s,
            { kToday, 5 } },
        { "order line, receipt", u"PURTD"_s, u"TXNPURI13"_s, receiptLine, u"A"_s, u"PURTD LINE[428] "_s,
            { kToday, 7, 0 } },
        { "supplier, receipt", u"PURMA"_s, u"TXNPURI09"_s, receiptLine, u"A"_s, u"PURMA LINE[82] "_s,
            { kToday } },
        { "supplier, subcontract", u"PURMA"_s, u"TXNMOCI06"_s, receiptLine, u"A"_s, u"PURMA LINE[125] "_s,
            { kToday } },
        { "supplier, ASTI13", u"PURMA"_s, u"TXNASTI13"_s, receiptLine, u"A"_s, u"PURMA LINE[167] "_s,
            { kToday } },
        { "receipt header, receipt", u"PURTG"_s, u"TXNPURI13"_s, u"SELECT * FROM PURTG"_s, u"A"_s,
            u"PURTG LINE[158] "_s, header },
        { "receipt header, inspection", u"PURTG"_s, u"TXNQMSI07"_s, inspection, u"B"_s, u"PURTG LINE[287] "_s,
            header },
        { "receipt line, voucher", u"PURTH"_s, u"TXNACPI02"_s, receiptBill, u"A"_s, u"PURTH LINE[203] "_s,
            { kToday } },
        { "receipt line, inspection", u"PURTH"_s, u"TXNQMSI07"_s, inspection, u"A"_s, u"PURTH LINE[436] "_s,
            header },
        { "return line, bill", u"PURTJ"_s, u"TXNACPI02"_s, returnBill, u"A"_s, u"PURTJ LINE[197] "_s,
            { kToday } },
        { "inspection level, QMSI07", u"PURMD"_s, u"TXNQMSI07"_s, inspection, u"A"_s, u"PURMD LINE[230] "_s,
            { kToday } },
        { "inspection level, QMSI08", u"PURMD"_s, u"TXNQMSI08"_s, inspection, u"A"_s, u"PURMD LINE[418] "_s,
            { kToday } },
        { "inspection level, QMSI10", u"PURMD"_s, u"TXNQMSI10"_s, inspection, u"B"_s, u"PURMD LINE[619] "_s,
            { kToday } },
    };
    bool faults = false;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The faults are set once, at the first case with an alert, and stay for the remaining
        // ones. Cases for codes not served have to stand before that point: there a stray write
        // would succeed and be caught by comparing snapshots.
        if (!c.alert.isEmpty() && !faults) {
            faults = true;
            // All three kinds of write are made to fail on all eight tables, with a condition that
            // holds for any row, so a case need not know whether its updater inserts, updates or
            // deletes first.
            for (const QString &table : tables)
                for (const QString &op : { u"INSERT"_s, u"UPDATE"_s, u"DELETE"_s })
                    failWrites(table, op, u"1=1"_s, u"row locked"_s);
        }
        rolledBack(tables, [&] {
            const Snapshot before = snapshot(tables);
            auto line = source(c.sql);
            QVariant msg;
            bool done = false;
            QString alert;
            // The updaters are different types, so the call is a template on the type. It takes no
            // argument from which the type could be deduced, which is why it is called through
            // operator() with the type spelled out. The alert is copied out because the updater
            // ends with the lambda.
            auto run = [&]<class Updater>() {
                Updater updater(c.code, dm->ADOConnection1, dm.get());
                done = updater.update(*line, c.action, msg, QVariant(c.other), userData());
                alert = updater.AlertFile;
            };
            // The last branch takes PURMD without testing for it, so a table name added to the
            // cases but not to this chain would run the inspection level updater.
            if (c.table == u"PURTD")
                run.operator()<TUpdatePURTD>();
            else if (c.table == u"PURMA")
                run.operator()<TUpdatePURMA>();
            else if (c.table == u"PURTG")
                run.operator()<TUpdatePURTG>();
            else if (c.table == u"PURTH")
                run.operator()<TUpdatePURTH>();
            else if (c.table == u"PURTJ")
                run.operator()<TUpdatePURTJ>();
            else
                run.operator()<TUpdatePURMD>();
            if (c.alert.isEmpty()) {
                EXPECT_TRUE(done);
                EXPECT_EQ(diff(before, snapshot(tables)), QStringList {});
                EXPECT_TRUE(alert.isEmpty());
            } else {
                // The database may add to the raised text, so just its beginning is compared. The
                // alert must then repeat the full text as the message list gives it, which ties
                // the two reports to the same failure.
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
