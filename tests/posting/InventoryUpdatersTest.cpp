// The inventory table updaters on fixture rows, and through the posting kit.
#include "InventoryHooks.h"
#include "support/StatementPlans.h"

using namespace Qt::StringLiterals;

namespace qntest {
namespace {

// Fixture shared by the tests below. Most of them seed rows, build one source line, call an
// updater and compare the table as one '|'-joined string. In those strings a missing row reads
// "-", a column that was not set reads "~", and an empty string reads as nothing between two bars.
// The later tests drive the same updaters through a posting engine, where a line's writes share a
// transaction.
class InventoryUpdatersTest : public PostingKit {
protected:
    // The cases fill and read these tables through rows(), row() and plain SQL, so a case that
    // touches another table needs its name added here. CMSMA is not listed because setCMSMA()
    // supplies it.
    QStringList erpTables() const override
    {
        return { u"INVMB"_s, u"INVMC"_s, u"INVTD"_s, u"INVMD"_s, u"CMSMC"_s, u"CMSMQ"_s, u"INVTA"_s,
            u"INVTB"_s, u"PURTG"_s, u"PURTH"_s, u"BOMMI"_s, u"BOMMN"_s, u"BOMMM"_s, u"INVLA"_s, u"INVMF"_s,
            u"INVME"_s };
    }
    void SetUp() override
    {
        // Comes first because the rows written next need the database that the base class opens.
        PostingKit::SetUp();
        setCMSMA({ { u"MA011"_s, u"202403"_s } });
        // W1, W3 ordinary stock; W2 quantities without cost.
        rows(u"CMSMC"_s, u"MC001,MC004"_s, { { u"W1"_s, u"1"_s }, { u"W2"_s, u"2"_s }, { u"W3"_s, u"1"_s } });
        // IN: stock in, every date moves; INN: in, no date moves; OUT: out, MC013 moves.
        rows(u"CMSMQ"_s, u"MQ001,MQ010,MQ012,MQ013,MQ014"_s,
            { { u"IN"_s, u"1"_s, u"Y"_s, u"Y"_s, u"Y"_s }, { u"INN"_s, u"1"_s, u"N"_s, u"N"_s, u"N"_s },
                { u"OUT"_s, u"2"_s, u"Y"_s, u"Y"_s, u"N"_s } });
    }

    // An INVTA/INVTB line as the inventory engines select it: the document
    // type's flags and the warehouses' kinds joined in.
    std::unique_ptr<plat::db::Query> stockLine(const QString &xType, const QString &xCode,
        const QString &xItem, const QString &xWarehouse, double xPacking,
        const QString &xInWarehouse = u"W3"_s)
    {
        // The quantity TB007 is fixed at 1. The expected quantities come from the value list
        // handed to update(), not from this column, while the packing quantity TB022 is taken from
        // the line.
        rows(u"INVTB"_s, u"TB001,TB002,TB003,TB004,TB007,TB012,TB013,TB018,TB022"_s,
            { { xType, xCode, u"0001"_s, xItem, 1, xWarehouse, xInWarehouse, u"N"_s, xPacking } });
        // The filter names the document only, so a caller needs a fresh type and code for each
        // line. A second line under the same pair would come back in the same result.
        return source(stockLineSql() + u" WHERE TB001='"_s + xType + u"' AND TB002='"_s + xCode + u"'"_s);
    }
    static QString stockLineSql()
    {
        // CMSMC is joined three times: MC004 and MC004_1 both give the kind of the out warehouse
        // TB012, MC004_2 the kind of the in warehouse TB013. The left joins keep the line when a
        // document type or warehouse has no row, and the joined columns are then null.
        return u"SELECT INVTB.*, Q.MQ010, Q.MQ012, Q.MQ013, Q.MQ014, C.MC004, C1.MC004 AS MC004_1, "
               "C2.MC004 AS MC004_2 FROM INVTB LEFT JOIN CMSMQ Q ON Q.MQ001=INVTB.TB001 "
               "LEFT JOIN CMSMC C ON C.MC001=INVTB.TB012 LEFT JOIN CMSMC C1 ON C1.MC001=INVTB.TB012 "
               "LEFT JOIN CMSMC C2 ON C2.MC001=INVTB.TB013"_s;
    }

    // Reads one warehouse row as MC007|MC008|MC011|MC012|MC013|MC014|FLAG, that is quantity,
    // amount, three dates, packing quantity and the row's write counter. The untouched fixture row
    // reads "10|100|20240101|20240101|20240101|3|5".
    QString stock(const QString &xItem, const QString &xWarehouse)
    {
        return row(u"SELECT MC007,MC008,MC011,MC012,MC013,MC014,FLAG FROM INVMC WHERE MC001='"_s + xItem
            + u"' AND MC002='"_s + xWarehouse + u"'"_s);
    }
    // Reads one item row as MB064|MB065|MB089|FLAG|MODI_DATE. The untouched fixture row reads
    // "10|100|3|5|~"; the "~" turns into a date once an updater stamps the row, which makes it a
    // handy sign of whether a write happened.
    QString item(const QString &xItem)
    {
        return row(u"SELECT MB064,MB065,MB089,FLAG,MODI_DATE FROM INVMB WHERE MB001='"_s + xItem + u"'"_s);
    }
    // An INVMC row: quantity 10, amount 100, all dates 20240101, packing 3.
    void stockRow(const QString &xItem, const QString &xWarehouse, int xFlag = 5)
    {
        rows(u"INVMC"_s, u"MC001,MC002,MC007,MC008,MC011,MC012,MC013,MC014,FLAG"_s,
            { { xItem, xWarehouse, 10, 100, u"20240101"_s, u"20240101"_s, u"20240101"_s, 3, xFlag } });
    }
    // An INVMB row: quantity 10, amount 100, packing 3.
    void itemRow(const QString &xItem, int xFlag = 5)
    {
        rows(u"INVMB"_s, u"MB001,MB004,MB064,MB065,MB089,FLAG"_s, { { xItem, u"PCS"_s, 10, 100, 3, xFlag } });
    }
};

// ===== warehouse stock

struct Invi05Case {
    const char *name;
    QString type, warehouse;
    // Whether an INVMC row is seeded first. Without one the updater is also handed an empty read
    // quantity and has to insert instead of update.
    bool existing;
    // FLAG of the seeded row, unused when there is none. A write raises it by one, and 999 wraps
    // to 1.
    int flag;
    bool confirm;
    QString date;
    QString expected; // MC007|MC008|MC011|MC012|MC013|MC014|FLAG
};

// For TXNINVI05 the handed quantity is written as it stands, while amount and packing are added to
// or taken from the row. The sign follows the document type's direction MQ010 and is turned round
// on un-confirm.
TEST_F(InventoryUpdatersTest, WarehouseStockOfAStockDocumentLine)
{
    // Each case hands quantity 4 and amount 40 with packing 2. On the seeded row "in" gives MC007
    // = 4, MC008 = 100 + 40 = 140, MC014 = 3 + 2 = 5 and FLAG = 6; un-confirming it gives 100 - 40
    // = 60 and 3 - 2 = 1. Dates move only on confirm, only where the type's flag is Y, and only
    // forward: 20231231 leaves 20240101 standing. An inserted row differs, since its date is
    // filled in even on un-confirm.
    const QList<Invi05Case> cases {
        { "in, new row", u"IN"_s, u"W1"_s, false, 0, true, kToday, u"4|40||20240305||2|1"_s },
        { "in, new row on un-confirm", u"IN"_s, u"W1"_s, false, 0, false, kToday,
            u"4|-40||20240305||-2|1"_s },
        { "out, new row", u"OUT"_s, u"W1"_s, false, 0, true, kToday, u"4|-40|||20240305|-2|1"_s },
        { "in, new row, kind 2", u"IN"_s, u"W2"_s, false, 0, true, kToday, u"4|0||20240305||2|1"_s },
        { "in", u"IN"_s, u"W1"_s, true, 5, true, kToday, u"4|140|20240305|20240305|20240101|5|6"_s },
        { "in, un-confirm", u"IN"_s, u"W1"_s, true, 5, false, kToday,
            u"4|60|20240101|20240101|20240101|1|6"_s },
        { "out", u"OUT"_s, u"W1"_s, true, 5, true, kToday, u"4|60|20240101|20240101|20240305|1|6"_s },
        { "MQ012 not Y", u"INN"_s, u"W1"_s, true, 5, true, kToday,
            u"4|140|20240101|20240101|20240101|5|6"_s },
        { "kind 2 keeps the amount", u"IN"_s, u"W2"_s, true, 5, true, kToday,
            u"4|100|20240305|20240305|20240101|5|6"_s },
        { "older date", u"IN"_s, u"W1"_s, true, 5, true, u"20231231"_s,
            u"4|140|20240101|20240101|20240101|5|6"_s },
        { "equal date", u"IN"_s, u"W1"_s, true, 5, true, u"20240101"_s,
            u"4|140|20240101|20240101|20240101|5|6"_s },
        { "FLAG 999", u"IN"_s, u"W1"_s, true, 999, true, kToday, u"4|140|20240305|20240305|20240101|5|1"_s },
    };
    int n = 0;
    for (const Invi05Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Numbers the documents 0001, 0002 and so on, and the items I0001, I0002 to match. Each
        // case therefore has its own rows and nothing has to be deleted between cases. The check
        // after the loop relies on I0001 being the inserted row of the first case.
        const QString code = u"%1"_s.arg(++n, 4, 10, QChar(u'0'));
        const QString itemCode = u"I"_s + code;
        if (c.existing)
            stockRow(itemCode, c.warehouse, c.flag);
        auto line = stockLine(c.type, code, itemCode, c.warehouse, 2);
        TUpdateINVMC updater(u"TXNINVI05"_s, dm->ADOConnection1, dm.get());
        QVariant msg;
        // The value list is date, new quantity, amount, then the quantity read beforehand. An
        // invalid QVariant in the last place says that no row was found, which leads to the
        // insert. "A" confirms and "B" un-confirms.
        ASSERT_TRUE(updater.update(*line, c.confirm ? u"A"_s : u"B"_s, msg,
            QVariantList { c.date, 4, 40, c.existing ? QVariant(10) : QVariant() }, userData()));
        // The message has three parts: the error text, empty on success, then the table and the
        // key of the row.
        EXPECT_EQ(msg.toStringList(), (QStringList { QString(), u"INVMC"_s, itemCode + u' ' + c.warehouse }));
        EXPECT_EQ(stock(itemCode, c.warehouse), c.expected);
        // An update stamps MODI_DATE, an insert leaves it unset.
        EXPECT_EQ(row(u"SELECT MODI_DATE FROM INVMC WHERE MC001='"_s + itemCode + u"'"_s),
            c.existing ? kToday : u"~"_s);
    }
    // The insert's defaults and audit columns.
    EXPECT_EQ(
        row(u"SELECT MC003,MC004,MC005,MC006,MC009,MC010,COMPANY,CREATOR,USR_GROUP,CREATE_DATE FROM INVMC "
            "WHERE MC001='I0001'"_s),
        u"|0|0|0|0|0|COMP|U1|G1|20240305"_s);
}

// Here the meaning of the value list depends on the transaction code. The MOCI codes take quantity
// and amount as differences to apply, INVI11 and INVI12 take finished quantities for two
// warehouses, and INVI07 takes only the date and reads the rest from the line.
TEST_F(InventoryUpdatersTest, WarehouseStockOfOtherDocumentKinds)
{
    struct Case {
        const char *name;
        QString code, sql; // the line
        // The layouts used here are: MOCI03 and MOCI04 date, quantity, amount; MOCI05 to MOCI07
        // the same plus packing; INVI11 and INVI12 date, new out quantity, new in quantity,
        // amount, and the two quantities read before.
        QVariantList other;
        bool confirm;
        QString expected; // the rows named in check, in order
        QStringList check; // item,warehouse
    };
    const QString moc03 = u"SELECT 'M1' AS TE004, 'W1' AS TE008, 2 AS TE021"_s;
    // MOCI03 with 4 and 40 takes the row from 10 to 6 and from 100 to 60, and TE021 = 2 takes
    // packing from 3 to 1. INVI11 instead writes 6 into W1 and 4 into W2 as given, while the
    // amount goes to 60 in W1 and 140 in W2. An empty or null warehouse writes nothing and still
    // succeeds, so M1 keeps its values and M3 gets no row.
    const QList<Case> cases {
        { "MOCI03 takes out", u"TXNMOCI03"_s, moc03, { kToday, 4, 40 }, true,
            u"6|60|20240101|20240101|20240305|1|6"_s, { u"M1,W1"_s } },
        { "MOCI03 new row", u"TXNMOCI03"_s, u"SELECT 'M2' AS TE004, 'W1' AS TE008, 2 AS TE021"_s,
            { kToday, 4, 40 }, true, u"-4|-40|||20240305|-2|1"_s, { u"M2,W1"_s } },
        { "MOCI04 puts back on un-confirm", u"TXNMOCI04"_s, moc03, { kToday, 4, 40 }, false,
            u"6|60|20240101|20240101|20240101|1|6"_s, { u"M1,W1"_s } },
        { "MOCI05 moves MC012", u"TXNMOCI05"_s, u"SELECT 'M1' AS TG004, 'W1' AS TG010"_s,
            { kToday, 4, 40, 2 }, true, u"14|140|20240101|20240305|20240101|5|6"_s, { u"M1,W1"_s } },
        { "MOCI06 without a warehouse", u"TXNMOCI06"_s, u"SELECT 'M1' AS TI004, '' AS TI009"_s,
            { kToday, 4, 40, 2 }, true, u"10|100|20240101|20240101|20240101|3|5"_s, { u"M1,W1"_s } },
        { "MOCI07 without a warehouse", u"TXNMOCI07"_s, u"SELECT 'M3' AS TL004, NULL AS TL013"_s,
            { kToday, 4, 40, 2 }, true, u"-"_s, { u"M3,"_s } },
        { "MOCI07 moves no date", u"TXNMOCI07"_s, u"SELECT 'M1' AS TL004, 'W1' AS TL013"_s,
            { kToday, 4, 40, 2 }, true, u"6|60|20240101|20240101|20240101|1|6"_s, { u"M1,W1"_s } },
        { "INVI11 moves the amount in a kind 2 warehouse", u"TXNINVI11"_s,
            u"SELECT 'M1' AS TG004, 'W1' AS TG007, 'W2' AS TG008, 2 AS TG028, 'Y' AS MQ012, 'Y' AS MQ013"_s,
            { kToday, 6, 4, 40, 10, 10 }, true,
            u"6|60|20240101|20240101|20240305|1|6;4|140|20240101|20240305|20240101|5|6"_s,
            { u"M1,W1"_s, u"M1,W2"_s } },
        { "INVI12 un-confirm", u"TXNINVI12"_s,
            u"SELECT 'M1' AS TI004, 'W1' AS TI007, 'W2' AS TI008, 2 AS TI023, 'Y' AS MQ012, 'Y' AS MQ013"_s,
            { kToday, 14, -4, 40, 10, 10 }, false,
            u"14|140|20240101|20240101|20240101|5|6;-4|60|20240101|20240101|20240101|1|6"_s,
            { u"M1,W1"_s, u"M1,W2"_s } },
        { "INVI07 adds in the statement; FLAG 999 becomes 0", u"TXNINVI07"_s,
            u"SELECT 'M9' AS TK004, 'W1' AS TK017, 4 AS TK007, 40 AS TK016, 2 AS TK024, 'Y' AS MQ012, "
            "'Y' AS MQ013, 'Y' AS MQ014, '1' AS MC004"_s,
            { kToday }, true, u"14|140|20240305|20240305|20240101|5|0"_s, { u"M9,W1"_s } },
        { "INVI07 in a kind 2 warehouse, stock out", u"TXNINVI07"_s,
            u"SELECT 'M1' AS TK004, 'W2' AS TK017, -4 AS TK007, 40 AS TK016, -2 AS TK024, 'Y' AS MQ012, "
            "'Y' AS MQ013, 'N' AS MQ014, '2' AS MC004"_s,
            { kToday }, true, u"6|100|20240101|20240101|20240305|1|6"_s, { u"M1,W2"_s } },
        { "INVI07 new row, stock out", u"TXNINVI07"_s,
            u"SELECT 'M4' AS TK004, 'W1' AS TK017, -4 AS TK007, -40 AS TK016, -2 AS TK024, 'Y' AS MQ012, "
            "'Y' AS MQ013, 'Y' AS MQ014, '1' AS MC004"_s,
            { kToday }, true, u"-4|-40|||20240305|-2|1"_s, { u"M4,W1"_s } },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The cases reuse the same item and warehouse codes, so each starts again from fresh rows.
        rawSql(u"DELETE FROM INVMC"_s);
        stockRow(u"M1"_s, u"W1"_s);
        stockRow(u"M1"_s, u"W2"_s);
        // M9 carries the counter limit. INVI07 turns 999 into 0, where the INVI05 update turns it
        // into 1.
        stockRow(u"M9"_s, u"W1"_s, 999);
        auto line = source(c.sql);
        TUpdateINVMC updater(c.code, dm->ADOConnection1, dm.get());
        QVariant msg;
        ASSERT_TRUE(updater.update(*line, c.confirm ? u"A"_s : u"B"_s, msg, c.other, userData()));
        EXPECT_TRUE(msg.toStringList().value(0).isEmpty());
        QStringList found;
        // Splits "item,warehouse" at the comma. "M3," yields an empty warehouse, which is how the
        // case without a warehouse proves that no row was written under an empty code.
        for (const QString &key : c.check)
            found << stock(key.section(u',', 0, 0), key.section(u',', 1));
        EXPECT_EQ(found.join(u';'), c.expected);
    }
}

// An assembly line touches two rows, the component's and the assembled (or source) item's. Each
// half is written only if its own flag, D_MB019 or M_MB019, is 'Y', so one can be skipped while
// the other goes through.
TEST_F(InventoryUpdatersTest, WarehouseStockOfAssemblyHalves)
{
    struct Case {
        const char *name;
        QString code, flags; // D_MB019, M_MB019
        // Marks the document's first line. The quantity of the assembled or source item belongs to
        // the whole document, so on an existing row it is written with the first line only.
        bool firstLine;
        QString component, other; // rows after
    };
    // BOMI05 takes 10 off the component (100 to 90) and gives it to the assembled item, with TD008
    // = 3 on top for the first line: 100 + 10 + 3 = 113. A further line adds just the 10 and
    // leaves the quantity at 10. BOMI06 runs the other way: the component gains 10 (110), the
    // source loses 7 (93), and a further line does not touch the source at all. Packing stays at 3
    // throughout.
    const QList<Case> cases {
        { "BOMI05 first line", u"TXNBOMI05"_s, u"'Y' AS D_MB019, 'Y' AS M_MB019"_s, true,
            u"6|90|20240101|20240101|20240305|3|6"_s, u"8|113|20240101|20240305|20240101|3|6"_s },
        { "BOMI05 further line", u"TXNBOMI05"_s, u"'Y' AS D_MB019, 'Y' AS M_MB019"_s, false,
            u"6|90|20240101|20240101|20240305|3|6"_s, u"10|110|20240101|20240305|20240101|3|6"_s },
        { "BOMI05 component not stock-kept", u"TXNBOMI05"_s, u"'N' AS D_MB019, 'Y' AS M_MB019"_s, true,
            u"10|100|20240101|20240101|20240101|3|5"_s, u"8|113|20240101|20240305|20240101|3|6"_s },
        { "BOMI05 assembled item not stock-kept", u"TXNBOMI05"_s, u"'Y' AS D_MB019, 'N' AS M_MB019"_s, true,
            u"6|90|20240101|20240101|20240305|3|6"_s, u"10|100|20240101|20240101|20240101|3|5"_s },
        { "BOMI06 first line", u"TXNBOMI06"_s, u"'Y' AS D_MB019, 'Y' AS M_MB019"_s, true,
            u"6|110|20240101|20240305|20240101|3|6"_s, u"8|93|20240101|20240101|20240305|3|6"_s },
        { "BOMI06 further line leaves the source", u"TXNBOMI06"_s, u"'Y' AS D_MB019, 'Y' AS M_MB019"_s, false,
            u"6|110|20240101|20240305|20240101|3|6"_s, u"10|100|20240101|20240101|20240101|3|5"_s },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        rawSql(u"DELETE FROM INVMC"_s);
        stockRow(u"C1"_s, u"W1"_s);
        stockRow(u"A1"_s, u"W3"_s);
        // The two codes read different column names, so the literal source line has to be chosen
        // by code.
        const bool bomi05 = c.code == u"TXNBOMI05";
        // BOMI05: component TE, assembled TD; BOMI06: component TG, source TF.
        auto line = source(bomi05 ? u"SELECT 'C1' AS TE004, 'W1' AS TE007, 'A1' AS TD004, 'W3' AS TD010, "
                                    "3 AS TD008, 'Y' AS MQ012, 'Y' AS MQ013, "_s
                    + c.flags
                                  : u"SELECT 'C1' AS TG004, 'W1' AS TG007, 'A1' AS TF004, 'W3' AS TF008, "
                                    "'Y' AS MQ012, 'Y' AS MQ013, "_s
                    + c.flags);
        TUpdateINVMC updater(c.code, dm->ADOConnection1, dm.get());
        QVariant msg;
        // After the date and the first-line mark come the component's new quantity 6, the other
        // item's new quantity 8 and the component amount 10. BOMI06 needs one value more, the
        // source's own amount 7.
        const QVariantList other = bomi05 ? QVariantList { kToday, c.firstLine, 6, 8, 10 }
                                          : QVariantList { kToday, c.firstLine, 6, 8, 10, 7 };
        ASSERT_TRUE(updater.update(*line, u"A"_s, msg, other, userData()));
        // The key names the component only, even though the other row was written too.
        EXPECT_EQ(msg.toStringList(), (QStringList { QString(), u"INVMC"_s, u"C1 W1"_s }));
        EXPECT_EQ(stock(u"C1"_s, u"W1"_s), c.component);
        EXPECT_EQ(stock(u"A1"_s, u"W3"_s), c.other);
    }
    // A new assembled row: MC007 and MC008 with TD008, no MC014.
    rawSql(u"DELETE FROM INVMC"_s);
    auto line = source(u"SELECT 'C1' AS TE004, 'W1' AS TE007, 'A1' AS TD004, 'W3' AS TD010, 3 AS TD008, "
                       "'Y' AS MQ012, 'Y' AS MQ013, 'Y' AS D_MB019, 'Y' AS M_MB019"_s);
    TUpdateINVMC updater(u"TXNBOMI05"_s, dm->ADOConnection1, dm.get());
    QVariant msg;
    // Posted as a further line, yet the missing A1 row is inserted with quantity 8 and amount 10 +
    // 3 = 13. The first-line rule holds back changes to an existing row, not the values of a new
    // one.
    ASSERT_TRUE(updater.update(*line, u"A"_s, msg, QVariantList { kToday, false, 6, 8, 10 }, userData()));
    EXPECT_EQ(stock(u"C1"_s, u"W1"_s), u"6|-10|||20240305|~|1"_s);
    EXPECT_EQ(stock(u"A1"_s, u"W3"_s), u"8|13||20240305||~|1"_s);
}

// update2() takes its line as plain values instead of a query. The transaction code inside the
// array decides which date may move, so one updater built for TXNPURI09 can post lines of
// TXNCOPI09 and TXNPURI11 as well.
TEST_F(InventoryUpdatersTest, WarehouseStockFromTheValueArray)
{
    struct Case {
        const char *name;
        bool existing;
        // In order: item, warehouse, new quantity, amount, quantity read before, direction (1 in,
        // -1 out), packing, and a transaction code that may be empty. The database name is put in
        // front at the call.
        QVariantList source; // without the database
        bool confirm, result;
        QString expected;
    };
    // The direction signs amount and packing, while the quantity is written as handed. "delivery"
    // gives 100 - 40 = 60 and 3 - 2 = 1; its un-confirm adds both back and moves no date. The read
    // quantity guards against a row changed in between: 10.00000001 differs from the stored 10 by
    // 1e-8 and is refused with nothing written, 10.000000001 passes as equal.
    const QList<Case> cases {
        { "receipt", true, { u"V1"_s, u"W1"_s, 14, 40, 10, 1, 2, QString() }, true, true,
            u"14|140|20240101|20240305|20240101|5|6"_s },
        { "receipt, new row", false, { u"V1"_s, u"W1"_s, 4, 40, 0, 1, 2, QString() }, true, true,
            u"4|40||20240305||2|1"_s },
        { "delivery", true, { u"V1"_s, u"W1"_s, 6, 40, 10, -1, 2, QString() }, true, true,
            u"6|60|20240101|20240101|20240305|1|6"_s },
        { "delivery, un-confirm", true, { u"V1"_s, u"W1"_s, 14, 40, 10, -1, 2, QString() }, false, true,
            u"14|140|20240101|20240101|20240101|5|6"_s },
        { "COPI09 never MC012", true, { u"V1"_s, u"W1"_s, 14, 40, 10, 1, 2, u"TXNCOPI09"_s }, true, true,
            u"14|140|20240101|20240101|20240101|5|6"_s },
        { "COPI09 new row", false, { u"V1"_s, u"W1"_s, 4, 40, 0, 1, 2, u"TXNCOPI09"_s }, true, true,
            u"4|40||||2|1"_s },
        { "PURI11 never MC013", true, { u"V1"_s, u"W1"_s, 6, 40, 10, -1, 2, u"TXNPURI11"_s }, true, true,
            u"6|60|20240101|20240101|20240101|1|6"_s },
        { "PURI11 new row", false, { u"V1"_s, u"W1"_s, -4, 40, 0, -1, 2, u"TXNPURI11"_s }, true, true,
            u"-4|-40||||-2|1"_s },
        { "stale by 1e-8", true, { u"V1"_s, u"W1"_s, 14, 40, 10.00000001, 1, 2, QString() }, true, false,
            u"10|100|20240101|20240101|20240101|3|5"_s },
        { "less than 1e-8 counts as equal", true, { u"V1"_s, u"W1"_s, 14, 40, 10.000000001, 1, 2, QString() },
            true, true, u"14|140|20240101|20240305|20240101|5|6"_s },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        rawSql(u"DELETE FROM INVMC"_s);
        if (c.existing)
            stockRow(u"V1"_s, u"W1"_s);
        TUpdateINVMC updater(u"TXNPURI09"_s, dm->ADOConnection1, dm.get());
        QVariant msg;
        EXPECT_EQ(updater.update2(QVariantList { u"DEMO"_s } + c.source, c.confirm ? u"A"_s : u"B"_s, msg,
                      QVariantList { kToday }, userData()),
            c.result);
        // A stale row is refused as such: the line is posted again.
        EXPECT_EQ(msg.toStringList(),
            (QStringList { c.result ? QString() : StaleRowText(), u"INVMC"_s, u"V1 W1"_s }));
        // The flag tells a stale row from a real failure, as both make update2() return false.
        EXPECT_EQ(updater.FStaleRow, !c.result);
        EXPECT_EQ(stock(u"V1"_s, u"W1"_s), c.expected);
    }
}

TEST_F(InventoryUpdatersTest, WarehouseStockFailuresAndUnhandledCodes)
{
    // Only W1 gets a row. The in warehouse W3 has none, so its half must run as an insert, the
    // statement set up to fail here.
    stockRow(u"T1"_s, u"W1"_s);
    // The in-warehouse statement fails: the out-warehouse row stays written
    // (outside a posting line nothing rolls it back).
    failWrites(u"INVMC"_s, u"INSERT"_s, u"NEW.MC002='W3'"_s, u"stock locked"_s);
    auto line = stockLine(u"OUT"_s, u"0001"_s, u"T1"_s, u"W1"_s, 2);
    // Emptied so that the later startsWith() check sees the alert of this updater alone.
    Glb->ErrMsg.clear();
    {
        // Lives in a block of its own because the alert is handed to Glb->ErrMsg when the updater
        // is destroyed.
        TUpdateINVMC updater(u"TXNINVI08"_s, dm->ADOConnection1, dm.get());
        QVariant msg;
        // Quantity 6 for W1 and 4 for W3, amount 40, read quantity 10 for W1 and none for W3. The
        // W1 half is done before the W3 insert fails, which is why W1 reads 6 and 60 afterwards
        // although the call returns false.
        EXPECT_FALSE(updater.update(
            *line, u"A"_s, msg, QVariantList { kToday, 6, 4, 40, 10, QVariant() }, userData()));
        const QStringList failed = msg.toStringList();
        EXPECT_TRUE(failed.value(0).contains(u"stock locked"_s)) << failed.value(0).toStdString();
        EXPECT_EQ(failed.mid(1), (QStringList { u"INVMC"_s, u"T1 W1 W3"_s }));
        EXPECT_EQ(stock(u"T1"_s, u"W1"_s), u"6|60|20240101|20240101|20240305|1|6"_s);
    }
    // Its alert line reaches Glb.ErrMsg when the updater goes.
    EXPECT_TRUE(Glb->ErrMsg.startsWith(u"\r 確認問題:TRANSMANAGERS-TXNINVI08:INVMC LINE[563] stock locked"_s))
        << Glb->ErrMsg.toStdString();

    // An unhandled code writes nothing and hands back the previous message.
    TUpdateINVMC other(u"TXNPURI09"_s, dm->ADOConnection1, dm.get());
    QVariant kept;
    // Planted beforehand to show that an unhandled code does not reset the message: the caller
    // gets back whatever the previous call left there.
    other.Msg = QStringList { u"x"_s, u"INVMC"_s, u"before"_s };
    EXPECT_TRUE(other.update(*line, u"A"_s, kept, QVariantList { kToday, 1, 1, 1 }, userData()));
    EXPECT_EQ(kept.toStringList(), (QStringList { u"x"_s, u"INVMC"_s, u"before"_s }));
    EXPECT_EQ(stock(u"T1"_s, u"W1"_s), u"6|60|20240101|20240101|20240305|1|6"_s);
}

// ===== item master

TEST_F(InventoryUpdatersTest, ItemTotalsOfStockLines)
{
    struct Case {
        const char *name;
        QString code, sql;
        // The order differs by code. TXNINVI05 takes date, new quantity, read quantity, amount;
        // COPI08, COPI09, PURI11, WSCI12 and RMAI13 take date, new quantity, amount, read
        // quantity. Swapping the last two makes the stale check compare an amount with the stored
        // quantity. The MOCI codes take differences and no read quantity.
        QVariantList other;
        bool confirm, result;
        QString expected; // MB064|MB065|MB089|FLAG|MODI_DATE
        // Expected first part of the message. "skip" comes with a true result and means that the
        // item row was left alone on purpose: a warehouse of kind 2, no warehouse, or an item that
        // is not stock-kept.
        QString msg0 = QString();
    };
    const QString invi05 = u"SELECT 'B1' AS TB004, 2 AS TB022, '1' AS MQ010, '1' AS MC004"_s;
    // INVI05 in writes 14 as handed, 100 + 40 = 140 and packing 3 + 2 = 5. MOCI03 gets 4 and 40
    // and subtracts them, giving 6 and 60, while MOCI04 adds them. COPI08 sums two packing
    // columns, TH039 1 and TH040 1, so packing goes from 3 to 1. The counter 999 becomes 1 with
    // COPI08 but 0 with INVI07.
    const QList<Case> cases {
        { "INVI05 in", u"TXNINVI05"_s, invi05, { kToday, 14, 10, 40 }, true, true, u"14|140|5|6|20240305"_s },
        { "INVI05 in, un-confirm", u"TXNINVI05"_s, invi05, { kToday, 6, 10, 40 }, false, true,
            u"6|60|1|6|20240305"_s },
        { "INVI05 out", u"TXNINVI05"_s, u"SELECT 'B1' AS TB004, 2 AS TB022, '2' AS MQ010, '1' AS MC004"_s,
            { kToday, 6, 10, 40 }, true, true, u"6|60|1|6|20240305"_s },
        { "warehouse kind 2", u"TXNINVI05"_s,
            u"SELECT 'B1' AS TB004, 2 AS TB022, '1' AS MQ010, '2' AS MC004"_s, { kToday, 14, 10, 40 }, true,
            true, u"10|100|3|5|~"_s, u"skip"_s },
        { "stale by 1e-8", u"TXNINVI05"_s, invi05, { kToday, 14, 10.00000001, 40 }, true, false,
            u"10|100|3|5|~"_s, StaleRowText() },
        { "less than 1e-8", u"TXNINVI05"_s, invi05, { kToday, 14, 9.999999999, 40 }, true, true,
            u"14|140|5|6|20240305"_s },
        { "FLAG 999", u"TXNCOPI08"_s, u"SELECT 'B9' AS TH004, 1 AS TH039, 1 AS TH040, '1' AS MC004"_s,
            { kToday, 6, 40, 10 }, true, true, u"6|60|1|1|20240305"_s },
        { "COPI09", u"TXNCOPI09"_s, u"SELECT 'B1' AS TJ004, 2 AS TJ035, '1' AS MC004"_s,
            { kToday, 14, 40, 10 }, true, true, u"14|140|5|6|20240305"_s },
        { "PURI11", u"TXNPURI11"_s, u"SELECT 'B1' AS TJ004, 2 AS TJ024, '1' AS MC004"_s,
            { kToday, 6, 40, 10 }, true, true, u"6|60|1|6|20240305"_s },
        { "WSCI12 leaves MB089", u"TXNWSCI12"_s, u"SELECT 'B1' AS TB004, '1' AS MC004"_s,
            { kToday, 6, 40, 10 }, true, true, u"6|60|3|6|20240305"_s },
        { "RMAI13", u"TXNRMAI13"_s, u"SELECT 'B1' AS TD004, 2 AS TD015, '1' AS MC004"_s,
            { kToday, 6, 40, 10 }, true, true, u"6|60|1|6|20240305"_s },
        { "MOCI03 adds negatives", u"TXNMOCI03"_s, u"SELECT 'B1' AS TE004, 2 AS TE021, '1' AS MC004"_s,
            { kToday, 4, 40 }, true, true, u"6|60|1|6|20240305"_s },
        { "MOCI04", u"TXNMOCI04"_s, u"SELECT 'B1' AS TE004, 2 AS TE021, '1' AS MC004"_s, { kToday, 4, 40 },
            true, true, u"14|140|5|6|20240305"_s },
        { "MOCI06", u"TXNMOCI06"_s, u"SELECT 'B1' AS TI004, 'W1' AS TI009, '1' AS MC004"_s,
            { kToday, 4, 40, 2 }, false, true, u"6|60|1|6|20240305"_s },
        { "MOCI07 without a warehouse", u"TXNMOCI07"_s, u"SELECT 'B1' AS TL004, '' AS TL013, '1' AS MC004"_s,
            { kToday, 4, 40, 2 }, true, true, u"10|100|3|5|~"_s, u"skip"_s },
        { "MOCI07", u"TXNMOCI07"_s, u"SELECT 'B1' AS TL004, 'W1' AS TL013, '1' AS MC004"_s,
            { kToday, 4, 40, 2 }, true, true, u"6|60|1|6|20240305"_s },
        { "INVI07 FLAG 999 becomes 0", u"TXNINVI07"_s,
            u"SELECT 'B9' AS TK004, 4 AS TK007, 40 AS TK016, 2 AS TK024, 'Y' AS MB019, '1' AS MC004"_s,
            { kToday }, true, true, u"14|140|5|0|20240305"_s },
        { "INVI07 not stock-kept", u"TXNINVI07"_s,
            u"SELECT 'B1' AS TK004, 4 AS TK007, 40 AS TK016, 2 AS TK024, 'N' AS MB019, '1' AS MC004"_s,
            { kToday }, true, true, u"10|100|3|5|~"_s, u"skip"_s },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        rawSql(u"DELETE FROM INVMB"_s);
        itemRow(u"B1"_s);
        itemRow(u"B9"_s, 999);
        auto line = source(c.sql);
        // Takes the item from the first selected column, whose name changes with the code. A new
        // case must therefore select its item column first.
        const QString itemCode = line->field(0)->asString();
        TUpdateINVMB updater(c.code, dm->ADOConnection1, dm.get());
        QVariant msg;
        EXPECT_EQ(updater.update(*line, c.confirm ? u"A"_s : u"B"_s, msg, c.other, userData()), c.result);
        EXPECT_EQ(msg.toStringList(), (QStringList { c.msg0, u"INVMB"_s, itemCode }));
        EXPECT_EQ(item(itemCode), c.expected);
        // A stale row is an expected outcome and raises no alert, so this holds for the refused
        // case too.
        EXPECT_TRUE(updater.AlertFile.isEmpty());
    }
    // A missing item row: COPI09 writes nothing and answers true.
    auto line = source(u"SELECT 'NONE' AS TJ004, 2 AS TJ035, '1' AS MC004"_s);
    TUpdateINVMB updater(u"TXNCOPI09"_s, dm->ADOConnection1, dm.get());
    QVariant msg;
    EXPECT_TRUE(updater.update(*line, u"A"_s, msg, QVariantList { kToday, 14, 40, 10 }, userData()));
    EXPECT_EQ(item(u"NONE"_s), u"-"_s);

    // Handed no data module (no server date to stamp the row with), the line
    // fails with its alert and the row stays as it was.
    rawSql(u"DELETE FROM INVMB"_s);
    itemRow(u"B1"_s);
    auto stockLine = source(u"SELECT 'B1' AS TB004, 2 AS TB022, '1' AS MQ010, '1' AS MC004"_s);
    // Built without the third argument. The check below on AlertFile shows that this counts as a
    // real failure, unlike a stale row or a skip.
    TUpdateINVMB unhanded(u"TXNINVI05"_s, dm->ADOConnection1);
    EXPECT_FALSE(unhanded.update(*stockLine, u"A"_s, msg, QVariantList { kToday, 14, 10, 40 }, userData()));
    EXPECT_EQ(item(u"B1"_s), u"10|100|3|5|~"_s);
    EXPECT_TRUE(msg.toStringList().value(0).contains(u"No data module"_s))
        << msg.toStringList().value(0).toStdString();
    EXPECT_FALSE(unhanded.AlertFile.isEmpty());
}

// A purchase receipt also stores the last price: currency MB048, price in that currency MB049 and
// price in local currency MB050. The totals are updated in the same call whether or not the price
// is.
TEST_F(InventoryUpdatersTest, ItemLastPurchasePrices)
{
    // Two units for P1: BOX converts with 12 / 1, and ZERO has a zero divisor to show that such a
    // row gives a price of 0 instead of an error.
    rows(u"INVMD"_s, u"MD001,MD002,MD003,MD004"_s,
        { { u"P1"_s, u"BOX"_s, 12, 1 }, { u"P1"_s, u"ZERO"_s, 12, 0 } });
    struct Case {
        const char *name;
        QString currency, unit, tg010;
        bool lastPrice;
        QString expected; // MB048|MB049|MB050|MB102|MB064|MB065|MB089
    };
    // 2.5 at rate 31.25 is 78.125, stored as 78.13 with two local decimals. For BOX the foreign
    // price is 2.5 * 12 = 30, but the local one is 78.13 * 12 = 937.56 and not 30 * 31.25 = 937.5,
    // so rounding comes before the unit conversion. When the line is in the local currency the
    // rate is not applied. Without the last-price mark the price columns stay unset.
    const QList<Case> cases {
        { "foreign currency", u"USD"_s, u"PCS"_s, u"1"_s, true, u"USD|2.5|78.13|Y|14|140|5"_s },
        { "local currency", u"NTD"_s, u"PCS"_s, u"2"_s, true, u"NTD|2.5|2.5|N|14|140|5"_s },
        { "line unit converted", u"USD"_s, u"BOX"_s, u"1"_s, true, u"USD|30|937.56|Y|14|140|5"_s },
        { "MD004 0", u"USD"_s, u"ZERO"_s, u"1"_s, true, u"USD|0|0|Y|14|140|5"_s },
        { "no last price", u"USD"_s, u"PCS"_s, u"1"_s, false, u"~|~|~|~|14|140|5"_s },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        rawSql(u"DELETE FROM INVMB"_s);
        itemRow(u"P1"_s);
        auto line
            = source(u"SELECT 'P1' AS TH004, 2.5 AS TH018, '"_s + c.unit + u"' AS TH056, '"_s + c.currency
                + u"' AS TG007, 31.25 AS TG008, '"_s + c.tg010 + u"' AS TG010, 'N' AS TG024, '1' AS MC004"_s);
        TUpdateINVMB updater(u"TXNPURI09"_s, dm->ADOConnection1, dm.get());
        QVariant msg;
        // [5] local decimals, [6] document decimals, [8] packing, [9] local currency, [10] read quantity.
        ASSERT_TRUE(updater.update(*line, u"A"_s, msg,
            QVariantList { kToday, 14, 40, c.lastPrice, 0, u"2"_s, u"3"_s, 0, 2, u"NTD"_s, 10 }, userData()));
        EXPECT_EQ(row(u"SELECT MB048,MB049,MB050,MB102,MB064,MB065,MB089 FROM INVMB"_s), c.expected);
    }
}

// The item-master side of the assembly lines. Besides the stock-kept flag, each half also depends
// on its warehouse kind, D_MC004 or M_MC004, and each has its own read quantity to be checked
// against the stored one.
TEST_F(InventoryUpdatersTest, ItemTotalsOfAssemblyHalves)
{
    struct Case {
        const char *name;
        QString code, flags;
        // Date, first-line mark, component quantity read and new, other item's quantity read and
        // new, component amount, and for BOMI06 the source's amount. The read value stands before
        // the new one, the reverse of the purchase and sales codes.
        QVariantList other;
        bool result;
        QString component, other2; // MB064|MB065|MB089|FLAG|MODI_DATE of C1 and A1
    };
    const QString all = u"'Y' AS D_MB019, '1' AS D_MC004, 'Y' AS M_MB019, '1' AS M_MC004"_s;
    // BOMI05 brings the component to 6 and 100 - 7 = 93, the assembled item to 18 and 100 + 7 + 3
    // = 110. On a further line the 99s are ignored: BOMI05 adds only the 7 (107) and leaves
    // MODI_DATE alone, BOMI06 skips the source. The component is written first, so a stale
    // assembled item (read 11, stored 10) leaves the component's change in place, while a stale
    // component stops both.
    const QList<Case> cases {
        { "BOMI05 first line", u"TXNBOMI05"_s, all, { kToday, true, 10, 6, 10, 18, 7 }, true,
            u"6|93|3|6|20240305"_s, u"18|110|3|6|20240305"_s },
        { "BOMI05 further line adds the amount only", u"TXNBOMI05"_s, all,
            { kToday, false, 10, 6, 99, 99, 7 }, true, u"6|93|3|6|20240305"_s, u"10|107|3|6|~"_s },
        { "BOMI05 component in a kind 2 warehouse", u"TXNBOMI05"_s,
            u"'Y' AS D_MB019, '2' AS D_MC004, 'Y' AS M_MB019, '1' AS M_MC004"_s,
            { kToday, true, 10, 6, 10, 18, 7 }, true, u"10|100|3|5|~"_s, u"18|110|3|6|20240305"_s },
        { "BOMI05 stale assembled item keeps the component half", u"TXNBOMI05"_s, all,
            { kToday, true, 10, 6, 11, 18, 7 }, false, u"6|93|3|6|20240305"_s, u"10|100|3|5|~"_s },
        { "BOMI06 first line", u"TXNBOMI06"_s, all, { kToday, true, 10, 14, 10, 6, 7, 9 }, true,
            u"14|107|3|6|20240305"_s, u"6|91|3|6|20240305"_s },
        { "BOMI06 further line leaves the source", u"TXNBOMI06"_s, all,
            { kToday, false, 10, 14, 99, 99, 7, 9 }, true, u"14|107|3|6|20240305"_s, u"10|100|3|5|~"_s },
        { "BOMI06 stale component", u"TXNBOMI06"_s, all, { kToday, true, 9, 14, 10, 6, 7, 9 }, false,
            u"10|100|3|5|~"_s, u"10|100|3|5|~"_s },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        rawSql(u"DELETE FROM INVMB"_s);
        itemRow(u"C1"_s);
        itemRow(u"A1"_s);
        const bool bomi05 = c.code == u"TXNBOMI05";
        auto line = source(bomi05 ? u"SELECT 'C1' AS TE004, 'A1' AS TD004, 3 AS TD008, "_s + c.flags
                                  : u"SELECT 'C1' AS TG004, 'A1' AS TF004, "_s + c.flags);
        TUpdateINVMB updater(c.code, dm->ADOConnection1, dm.get());
        QVariant msg;
        EXPECT_EQ(updater.update(*line, u"A"_s, msg, c.other, userData()), c.result);
        // The key is the component's even when it was the assembled item that proved stale.
        EXPECT_EQ(
            msg.toStringList(), (QStringList { c.result ? QString() : StaleRowText(), u"INVMB"_s, u"C1"_s }));
        EXPECT_EQ(updater.FStaleRow, !c.result);
        EXPECT_EQ(item(u"C1"_s), c.component);
        EXPECT_EQ(item(u"A1"_s), c.other2);
    }
}

// The change line holds each value twice, before and after, in neighbouring MJ columns. Confirming
// writes the after values into the item, un-confirming the before values.
TEST_F(InventoryUpdatersTest, ItemChangeCopiesAfterOrBeforeValues)
{
    // FLAG starts at 999, so the first write shows the wrap to 1 and the second the normal step to
    // 2.
    rows(u"INVMB"_s, u"MB001,MB047,MB052,MB108,FLAG"_s, { { u"K1"_s, 1, u"o"_s, u"o"_s, 999 } });
    QStringList columns, values;
    // Every MJ column gets a value of its own, so a wrong mapping shows in the result. MJ003 to
    // MJ018 hold their own number; there the odd column is the before value and the even one the
    // after value.
    for (int n = 3; n <= 18; ++n) {
        columns << u"MJ%1"_s.arg(n, 3, 10, QChar(u'0'));
        values << QString::number(n);
    }
    // MJ019 is left out, and from here the pairs start on an even number: MJ020 'A' is before and
    // MJ021 'B' after. MJ036 and MJ037 hold '6' and '7' instead of letters.
    for (int n = 20; n <= 39; ++n) {
        columns << u"MJ%1"_s.arg(n, 3, 10, QChar(u'0'));
        // One letter each; MB097 (from MJ036/MJ037) is a number.
        values << (n == 36 || n == 37 ? u"'%1'"_s.arg(n - 30) : u"'%1'"_s.arg(QChar(u'A' + n - 20)));
    }
    QStringList select;
    for (int i = 0; i < columns.size(); ++i)
        select << values[i] + u" AS "_s + columns[i];
    const QString sql = u"SELECT 'K1' AS MJ001, "_s + select.join(u", "_s);
    // The columns are listed so that the two number runs and the letters come out in a readable
    // order. On confirm MB047 shows 4 from MJ004, MB052 shows B from MJ021 and MB097 shows 7 from
    // MJ037; after "B" the same places show 3, A and 6.
    const QString read
        = u"SELECT MB047,MB051,MB053,MB054,MB055,MB056,MB069,MB070,MB052,MB097,MB098,MB101,MB103,MB104,MB105,"
          "MB106,MB107,MB108,FLAG,MODI_DATE FROM INVMB WHERE MB001='K1'"_s;
    auto line = source(sql);
    TUpdateINVMB updater(u"TXNWSCI10"_s, dm->ADOConnection1, dm.get());
    QVariant msg;
    ASSERT_TRUE(updater.update(*line, u"A"_s, msg, QVariantList { kToday }, userData()));
    EXPECT_EQ(msg.toStringList(), (QStringList { QString(), u"INVMB"_s, u"K1"_s }));
    EXPECT_EQ(row(read), u"4|6|8|10|12|14|16|18|B|7|T|D|F|H|J|L|N|P|1|20240305"_s);
    ASSERT_TRUE(updater.update(*line, u"B"_s, msg, QVariantList { kToday }, userData()));
    EXPECT_EQ(row(read), u"3|5|7|9|11|13|15|17|A|6|S|C|E|G|I|K|M|O|2|20240305"_s);
    // An item without a row: nothing to write.
    auto missing = source(u"SELECT 'K2' AS MJ001, "_s + select.join(u", "_s));
    EXPECT_TRUE(updater.update(*missing, u"A"_s, msg, QVariantList { kToday }, userData()));
    EXPECT_EQ(msg.toStringList(), (QStringList { QString(), u"INVMB"_s, u"K2"_s }));
    EXPECT_EQ(item(u"K2"_s), u"-"_s);
}

// A request either creates a new item or, when MI006 already names one, hands that item on to the
// rows waiting for it. Both ways close the BOMMN and BOMMM rows by setting their last column to 2.
// The steps build on each other, so their order matters.
TEST_F(InventoryUpdatersTest, ItemCreationFromARequest)
{
    rows(u"BOMMI"_s, u"MI001,MI002,MI003,MI004,MI005,MI006,MI007,MI008,MI009,MI010,MI011,MI012,FLAG"_s,
        { { u"R1"_s, u"Bolt"_s, u"M6"_s, u"PCS"_s, u"GRP"_s, QString(), u"BC"_s, u"ACC"_s, u"P"_s, 5, u"1"_s,
              u"SUP"_s, 999 },
            { u"R2"_s, u"Nut"_s, u"M6"_s, u"PCS"_s, u"GRP"_s, u"EX1"_s, u"BC"_s, u"ACC"_s, u"P"_s, 5, u"1"_s,
                u"SUP"_s, 1 } });
    rows(u"BOMMN"_s, u"MN001,MN002,MN004,MN005,MN008"_s,
        { { u"P1"_s, u"0001"_s, u"R1"_s, QString(), u"1"_s },
            { u"P2"_s, u"0001"_s, u"R1"_s, QString(), u"1"_s },
            { u"P1"_s, u"0002"_s, u"R2"_s, QString(), u"1"_s },
            { u"P3"_s, u"0001"_s, u"R2"_s, QString(), u"1"_s } });
    rows(u"BOMMM"_s, u"MM001,MM002,MM005"_s,
        { { u"R1"_s, QString(), u"1"_s }, { u"R2"_s, QString(), u"1"_s } });
    rows(u"INVMB"_s, u"MB001,MB030,MB031,FLAG"_s, { { u"EX1"_s, u"20240101"_s, u"20241231"_s, 1 } });
    TUpdateINVMB updater(u"TXNBOMI13"_s, dm->ADOConnection1, dm.get());
    QVariant msg;
    // Database, request key, new item code, two dates, the kind, and the key of one BOMMN row (P1,
    // 0001) which is treated apart from the request's other rows.
    auto request = [](const QString &key, const QString &itemCode, const QString &kind) {
        return QVariantList { u"DEMO"_s, key, itemCode, u"20240301"_s, u"20240331"_s, kind, u"P1"_s,
            u"0001"_s };
    };

    // An existing item code: false, nothing written.
    ASSERT_FALSE(updater.update2(
        request(u"R1"_s, u"EX1"_s, u"D"_s), u"A"_s, msg, QVariantList { kToday }, userData()));
    // The error text is empty although the call returned false, so a caller has to look at the
    // result and not only at the message. The key is the request's, not the item's.
    EXPECT_EQ(msg.toStringList(), (QStringList { QString(), u"INVMB"_s, u"R1"_s }));
    EXPECT_EQ(row(u"SELECT ISNULL(MI006,''),FLAG FROM BOMMI WHERE MI001='R1'"_s), u"|999"_s);
    EXPECT_EQ(value(u"SELECT COUNT(*) FROM INVMB"_s), u"1");

    // A new item code: the item row, the request's MI006, its BOMMN and BOMMM rows.
    ASSERT_TRUE(updater.update2(
        request(u"R1"_s, u"NEW1"_s, u"D"_s), u"A"_s, msg, QVariantList { kToday }, userData()));
    EXPECT_EQ(msg.toStringList(), (QStringList { QString(), u"INVMB"_s, u"R1"_s }));
    EXPECT_EQ(
        row(u"SELECT MB002,MB003,MB004,MB005,MB010,MB011,MB019,MB020,MB022,MB025,MB026,MB028,MB030,MB031,"
            "MB034,MB035,MB042,MB043,MB046,MB064,MB065,MB089,MB109,FLAG,COMPANY,CREATOR,CREATE_DATE FROM "
            "INVMB WHERE MB001='NEW1'"_s),
        u"Bolt|M6|PCS|GRP|BC|ACC|Y|1|N|P|99|SUP|20240301|20240331|R|2|1|2|5|0|0|0|N|1|COMP|U1|20240305"_s);
    // The request now carries the new item code, and its counter went from 999 to 1.
    EXPECT_EQ(row(u"SELECT MI006,MODI_DATE,FLAG FROM BOMMI WHERE MI001='R1'"_s), u"NEW1|20240305|1"_s);
    EXPECT_EQ(
        row(u"SELECT MN005,MN006,MN007,MN008 FROM BOMMN WHERE MN001='P2'"_s), u"NEW1|20240301|20240331|2"_s);
    // The BOMMN row named in the request values is left as it was, while P2, which waits for the
    // same request, was filled and closed.
    EXPECT_EQ(row(u"SELECT ISNULL(MN005,''),MN008 FROM BOMMN WHERE MN001='P1' AND MN002='0001'"_s), u"|1"_s);
    EXPECT_EQ(
        row(u"SELECT MM002,MM003,MM004,MM005 FROM BOMMM WHERE MM001='R1'"_s), u"NEW1|20240301|20240331|2"_s);

    // An item already assigned (MI006): the request's rows take it, no item is created.
    ASSERT_TRUE(updater.update2(
        request(u"R2"_s, u"NEW2"_s, u"D"_s), u"A"_s, msg, QVariantList { kToday }, userData()));
    // The code NEW2 from the call is not used, because R2 already points to EX1.
    EXPECT_EQ(item(u"NEW2"_s), u"-"_s);
    // With an assigned item the named row does get the item in MN005, but its MN008 stays 1. P3,
    // an ordinary row of R2, is moved on to 2.
    EXPECT_EQ(row(u"SELECT MN005,MN008 FROM BOMMN WHERE MN001='P1' AND MN002='0001'"_s), u"EX1|1"_s);
    EXPECT_EQ(row(u"SELECT MN005,MN008 FROM BOMMN WHERE MN001='P3'"_s), u"EX1|2"_s);
    EXPECT_EQ(row(u"SELECT MM002,MM005 FROM BOMMM WHERE MM001='R2'"_s), u"EX1|2"_s);

    // Kind "M" with an assigned item copies the item's MB030 and MB031.
    rawSql(u"UPDATE BOMMN SET MN008='1'; UPDATE BOMMM SET MM005='1'"_s);
    // The rows were set back to 1 just before, as they would otherwise still read 2 from the
    // previous call and prove nothing. The dates expected next are those of item EX1, not 20240301
    // and 20240331 from the call.
    ASSERT_TRUE(updater.update2(
        request(u"R2"_s, u"NEW2"_s, u"M"_s), u"A"_s, msg, QVariantList { kToday }, userData()));
    EXPECT_EQ(
        row(u"SELECT MN005,MN006,MN007,MN008 FROM BOMMN WHERE MN001='P3'"_s), u"EX1|20240101|20241231|2"_s);
    EXPECT_EQ(
        row(u"SELECT MM002,MM003,MM004,MM005 FROM BOMMM WHERE MM001='R2'"_s), u"EX1|20240101|20241231|2"_s);

    // A missing request, and any other code: false.
    EXPECT_FALSE(updater.update2(
        request(u"R9"_s, u"NEW9"_s, u"D"_s), u"A"_s, msg, QVariantList { kToday }, userData()));
    TUpdateINVMB otherCode(u"TXNBOMI05"_s, dm->ADOConnection1, dm.get());
    EXPECT_FALSE(otherCode.update2(
        request(u"R1"_s, u"NEW9"_s, u"D"_s), u"A"_s, msg, QVariantList { kToday }, userData()));
    EXPECT_EQ(item(u"NEW9"_s), u"-"_s);
}

// ===== stock counts

TEST_F(InventoryUpdatersTest, StockCountRows)
{
    TUpdateINVTD updater(u"TXNINVI06"_s, dm->ADOConnection1, dm.get());
    // The position in the list matches the column number: index 1 is TD001, 3 is TD003, 6 is
    // TD006, 9 is TD009 and 15 is TD015. Index 0 holds the database name.
    auto count = [](const QString &td003, double td006) {
        QVariantList values { u"DEMO"_s, u"C001"_s, kToday, td003, u"L1"_s, u"W1"_s, td006, 2, 3, u"note"_s,
            u"Y"_s, u"2024"_s, u"x"_s, u"y"_s, 4, 5 };
        return QVariant(values);
    };
    const QString read = u"SELECT TD002,TD006,TD009,TD015,FLAG,COMPANY,CREATOR,MODI_DATE FROM INVTD WHERE "
                         "TD003='I1'"_s;
    QVariant msg;
    // First call for this key, so the row is inserted with FLAG 1 and the audit columns of the
    // user data.
    ASSERT_TRUE(updater.update(count(u"I1"_s, 10), u"A"_s, msg, QVariantList { kToday }, userData()));
    EXPECT_EQ(msg.toStringList(), (QStringList { QString(), u"INVTD"_s, u"C001 I1 L1 W1"_s }));
    EXPECT_EQ(row(read), u"20240305|10|note|5|1|COMP|U1|~"_s);
    ASSERT_TRUE(updater.update(count(u"I2"_s, 1), u"A"_s, msg, QVariantList { kToday }, userData()));

    // Again: an update that leaves the audit columns and MODI_DATE alone.
    rawSql(u"UPDATE INVTD SET FLAG=999 WHERE TD003='I1'"_s);
    ASSERT_TRUE(updater.update(count(u"I1"_s, 12), u"A"_s, msg, QVariantList { u"20240306"_s }, userData()));
    EXPECT_EQ(row(read), u"20240305|12|note|5|1|COMP|U1|~"_s);

    // A row created by another writer between the select and the insert.
    rawSql(u"CREATE TRIGGER OTHER_WRITER BEFORE INSERT ON INVTD WHEN NEW.TD003='I3' BEGIN "
           "INSERT INTO INVTD (TD001,TD003,TD004,TD005,TD006,FLAG) VALUES "
           "(NEW.TD001,'I3',NEW.TD004,NEW.TD005,0,4); "
           "SELECT RAISE(FAIL,'Violation of PRIMARY KEY constraint ''PK_INVTD''.'); END"_s);
    // The trigger adds a row with TD006 0 and FLAG 4 and then reports a duplicate key. RAISE(FAIL)
    // keeps what was written before it, so that row remains. The updater answers the duplicate by
    // updating: TD006 becomes 7, TD015 5 and FLAG 5, while COMPANY stays unset because this row
    // did not come from its own insert.
    ASSERT_TRUE(updater.update(count(u"I3"_s, 7), u"A"_s, msg, QVariantList { kToday }, userData()));
    EXPECT_EQ(msg.toStringList().value(0), QString());
    EXPECT_EQ(row(u"SELECT TD006,TD015,FLAG,COMPANY FROM INVTD WHERE TD003='I3'"_s), u"7|5|5|~"_s);
    EXPECT_TRUE(updater.AlertFile.isEmpty());

    // An insert that fails with no row there to update loses no count result silently.
    failWrites(u"INVTD"_s, u"INSERT"_s, u"NEW.TD003='I5'"_s, u"disk full"_s);
    EXPECT_FALSE(updater.update(count(u"I5"_s, 2), u"A"_s, msg, QVariantList { kToday }, userData()));
    EXPECT_TRUE(msg.toStringList().value(0).contains(u"disk full"_s));
    EXPECT_EQ(value(u"SELECT COUNT(*) FROM INVTD WHERE TD003='I5'"_s), u"0"_s);
    // Cleared so that the startsWith() check further down sees the next alert and not this one.
    updater.AlertFile.clear();

    // A failing statement.
    failWrites(u"INVTD"_s, u"UPDATE"_s, u"NEW.TD003='I2'"_s, u"count locked"_s);
    // I2 has a row from the earlier call, so this goes through the update statement, which the
    // trigger makes fail.
    EXPECT_FALSE(updater.update(count(u"I2"_s, 3), u"A"_s, msg, QVariantList { kToday }, userData()));
    EXPECT_TRUE(msg.toStringList().value(0).contains(u"count locked"_s));
    EXPECT_EQ(msg.toStringList().value(2), u"C001 I2 L1 W1"_s);
    EXPECT_TRUE(updater.AlertFile.startsWith(u"TRANSMANAGERS-TXNINVI06:INVTD LINE[213] "_s));

    // Un-confirming a line deletes the row of its group only: a run that stops
    // on a later line leaves the rows of the groups still confirmed.
    rows(u"INVTD"_s, u"TD001,TD003,TD004,TD005,FLAG"_s, { { u"C002"_s, u"I1"_s, u"L1"_s, u"W1"_s, 1 } });
    ASSERT_TRUE(updater.update(count(u"I2"_s, 0), u"B"_s, msg, QVariantList { kToday }, userData()));
    EXPECT_EQ(rowList(u"SELECT TD003 FROM INVTD WHERE TD001='C001' ORDER BY TD003"_s),
        (QStringList { u"I1"_s, u"I3"_s }));
    // A second un-confirm finds nothing to delete and still succeeds, so repeating it does no
    // harm.
    EXPECT_TRUE(updater.update(count(u"I2"_s, 0), u"B"_s, msg, QVariantList { kToday }, userData()));
    for (const QString &item : { u"I1"_s, u"I3"_s })
        ASSERT_TRUE(updater.update(count(item, 0), u"B"_s, msg, QVariantList { kToday }, userData()));
    EXPECT_EQ(value(u"SELECT COUNT(*) FROM INVTD WHERE TD001='C001'"_s), u"0");
    // The one row left is C002's, which shares item, TD004 and warehouse with a deleted row and
    // differs only in TD001.
    EXPECT_EQ(value(u"SELECT COUNT(*) FROM INVTD"_s), u"1");

    // A run whose database kind is not SQL Server stores an empty TD004 as asterisks.
    QVariantList values = count(u"I4"_s, 1).toList();
    values[4] = QString();
    // The last entry of the user data is the database kind; 1 here selects the branch that
    // replaces an empty TD004.
    ASSERT_TRUE(updater.update(values, u"A"_s, msg, QVariantList { kToday },
        QVariantList { u"COMP"_s, u"U1"_s, u"G1"_s, kToday, QString(), 1 }));
    EXPECT_EQ(value(u"SELECT TD004 FROM INVTD WHERE TD003='I4'"_s), u"********************"_s);
}

// ===== through the posting kit

TEST_F(InventoryUpdatersTest, StockDocumentRoundTrip)
{
    itemRow(u"S1"_s);
    itemRow(u"S2"_s);
    stockRow(u"S1"_s, u"W1"_s);
    stockRow(u"S2"_s, u"W2"_s);
    rows(u"INVTA"_s, u"TA001,TA002,TA006,TA009,FLAG"_s, { { u"OUT"_s, u"0001"_s, u"N"_s, u"11"_s, 1 } });
    rows(u"INVTB"_s, u"TB001,TB002,TB003,TB004,TB007,TB011,TB012,TB018,TB022,FLAG"_s,
        { { u"OUT"_s, u"0001"_s, u"0001"_s, u"S1"_s, 4, 40, u"W1"_s, u"N"_s, 2, 1 },
            { u"OUT"_s, u"0001"_s, u"0002"_s, u"S2"_s, 1.5, 15, u"W2"_s, u"N"_s, 1, 1 } });
    // Declared before the engine and so destroyed after it, which keeps the updaters alive for as
    // long as the engine holds the hooks made from them.
    StockUpdaters updaters;
    ScopedTestEngine engine(u"TXNINVI05"_s, stockDocumentMap(), updaters.hooks(stockLineSql()));
    // Un-confirming restores the stock; the last-move dates stay.
    EXPECT_EQ(roundTrip(u"TXNINVI05"_s, { u"OUT"_s, u"0001"_s },
                  { u"INVMB"_s, u"INVMC"_s, u"INVTA"_s, u"INVTB"_s }, { u"MC011"_s, u"MC012"_s, u"MC013"_s },
                  [this] {
                      EXPECT_EQ(item(u"S1"_s), u"6|60|1|6|20240305"_s);
                      EXPECT_EQ(item(u"S2"_s), u"10|100|3|5|~"_s); // a kind 2 warehouse leaves the item
                      EXPECT_EQ(stock(u"S1"_s, u"W1"_s), u"6|60|20240101|20240101|20240305|1|6"_s);
                      // kind 2: no amount
                      EXPECT_EQ(stock(u"S2"_s, u"W2"_s), u"8.5|100|20240101|20240101|20240305|2|6"_s);
                  }),
        QStringList {});
    EXPECT_TRUE(Glb->ErrMsg.isEmpty()) << Glb->ErrMsg.toStdString();
}

// Quantities and amounts with decimals come back to the last decimal: each
// write keeps the column's scale, so sums computed in floating point do not
// leave 0.10000000000000003 behind.
TEST_F(InventoryUpdatersTest, FractionalQuantitiesComeBackExactly)
{
    // Values such as 0.1 and 0.7 have no exact binary form, so adding and subtracting them leaves
    // residues unless each write is rounded to the column's scale.
    rows(u"INVMB"_s, u"MB001,MB004,MB064,MB065,MB089,FLAG"_s,
        { { u"F1"_s, u"PCS"_s, 10.1, 100.1, 3, 1 }, { u"F2"_s, u"PCS"_s, 0.1, 0.7, 3, 1 } });
    rows(u"INVMC"_s, u"MC001,MC002,MC007,MC008,MC011,MC012,MC013,MC014,FLAG"_s,
        { { u"F1"_s, u"W1"_s, 10.1, 100.1, u"20240101"_s, u"20240101"_s, u"20240101"_s, 3, 1 },
            { u"F2"_s, u"W1"_s, 0.1, 0.7, u"20240101"_s, u"20240101"_s, u"20240101"_s, 3, 1 },
            { u"F2"_s, u"W3"_s, 0.1, 0.7, u"20240101"_s, u"20240101"_s, u"20240101"_s, 3, 1 } });
    rows(u"CMSMQ"_s, u"MQ001,MQ008,MQ010,MQ011"_s, { { u"MV"_s, u"12"_s, 1, u"N"_s } });
    // A value that does not end in decimal either. It is stored as 0.333333, so the same rounded
    // amount has to be used on the way in and on the way back.
    const double third = 1.0 / 3.0; // a third of a box
    // Each pair is quantity and amount of one line. All five lines hit the same item, so rounding
    // errors would add up over the document.
    const QList<QVariantList> quantities { { 0.1, 0.7 }, { 0.2, 1.1 }, { 0.7, 0.3 }, { 1.1, 7.7 },
        { third, third * 10 } };
    struct Document {
        const char *name;
        QString code, type, kind, item, to;
    };
    const QList<Document> documents {
        { "stock out, item totals and warehouse", u"TXNINVI05"_s, u"OUT"_s, u"11"_s, u"F1"_s, QString() },
        { "transfer, warehouses, ledger and batches", u"TXNINVI08"_s, u"MV"_s, u"12"_s, u"F2"_s, u"W3"_s },
    };
    for (const Document &d : documents) {
        SCOPED_TRACE(d.name);
        rows(u"INVTA"_s, u"TA001,TA002,TA006,TA009,FLAG"_s, { { d.type, u"0001"_s, u"N"_s, d.kind, 1 } });
        int n = 0;
        for (const QVariantList &q : quantities)
            rows(u"INVTB"_s, u"TB001,TB002,TB003,TB004,TB007,TB011,TB012,TB013,TB014,TB018,TB022,FLAG"_s,
                { { d.type, u"0001"_s, u"000%1"_s.arg(++n), d.item, q.value(0), q.value(1), u"W1"_s,
                    d.to.isEmpty() ? QVariant(QString()) : QVariant(d.to), u"L1"_s, u"N"_s, 1, 1 } });
        // Besides the stock updaters this one also serves INVLA and INVMF, which hold no rows at
        // the start, so anything the undo left behind there would show up as a difference.
        StockAndLedgerUpdaters updaters;
        ScopedTestEngine engine(d.code, stockDocumentMap(), updaters.hooks(stockLineSql()));
        EXPECT_EQ(roundTrip(d.code, { d.type, u"0001"_s },
                      { u"INVMB"_s, u"INVMC"_s, u"INVLA"_s, u"INVMF"_s, u"INVTA"_s, u"INVTB"_s },
                      { u"MC011"_s, u"MC012"_s, u"MC013"_s },
                      [this, &d] {
                          // The transfer branch reads the receiving warehouse: 0.1 + 0.1 + 0.2 +
                          // 0.7 + 1.1 + 0.333333 = 2.533333.
                          if (d.to.isEmpty()) // 10.1 - 0.1 - 0.2 - 0.7 - 1.1 - 0.333333
                              EXPECT_EQ(stock(u"F1"_s, u"W1"_s).section(u'|', 0, 0), u"7.666667"_s);
                          else
                              EXPECT_EQ(stock(u"F2"_s, u"W3"_s).section(u'|', 0, 0), u"2.533333"_s);
                      }),
            QStringList {});
        EXPECT_TRUE(Glb->ErrMsg.isEmpty()) << Glb->ErrMsg.toStdString();
    }
}

// The same failure as in the direct call above, but now inside a posting line. There the W1 change
// stayed; here the engine rolls the whole line back.
TEST_F(InventoryUpdatersTest, AFailingSecondWarehouseLeavesNothingOfTheLine)
{
    // W1 has a row and W3 has none, so the first half updates and the second must insert, which
    // the trigger refuses.
    stockRow(u"T1"_s, u"W1"_s);
    rows(u"INVTA"_s, u"TA001,TA002,TA006,TA009,FLAG"_s, { { u"OUT"_s, u"0001"_s, u"N"_s, u"12"_s, 1 } });
    rows(u"INVTB"_s, u"TB001,TB002,TB003,TB004,TB007,TB011,TB012,TB013,TB018,TB022,FLAG"_s,
        { { u"OUT"_s, u"0001"_s, u"0001"_s, u"T1"_s, 4, 40, u"W1"_s, u"W3"_s, u"N"_s, 2, 1 } });
    failWrites(u"INVMC"_s, u"INSERT"_s, u"NEW.MC002='W3'"_s, u"stock locked"_s);
    StockUpdaters updaters;
    ScopedTestEngine engine(u"TXNINVI08"_s, stockDocumentMap(), updaters.hooks(stockLineSql()));
    // Taken after the seeding and just before posting. INVTB is included so that the line's status
    // TB018 is compared along with the stock row.
    const Snapshot before = snapshot({ u"INVMC"_s, u"INVTB"_s });
    const ConfirmOutcome out = confirm(u"TXNINVI08"_s, { u"OUT"_s, u"0001"_s }, true, 1);
    EXPECT_FALSE(out.verdict);
    // The out-warehouse row went back with the line.
    EXPECT_EQ(diff(before, snapshot({ u"INVMC"_s, u"INVTB"_s })), QStringList {});
    EXPECT_TRUE(Glb->ErrMsg.contains(u"TRANSMANAGERS-TXNINVI08:INVMC LINE[563] stock locked"_s))
        << Glb->ErrMsg.toStdString();
}

// A receipt engine whose detail query carries the receipt's columns and the
// warehouse kind, as the purchase engines select their lines.
class ReceiptEngine : public TestEngine {
public:
    using TestEngine::TestEngine;
    // The updater for receipts reads the header's currency, rate and flags and the warehouse kind
    // from the line itself, so the detail query has to bring them along with the PURTH columns.
    void prepareDetailSQL() override
    {
        QrySourceD.setSQL(
            u"select PURTH.*, PURTG.TG007, PURTG.TG008, PURTG.TG010, PURTG.TG024, C.MC004 from $$PURTH "
            u"PURTH\r\n"
            " left join $$PURTG PURTG on PURTG.TG001=PURTH.TH001 and PURTG.TG002=PURTH.TH002\r\n"
            " left join $$CMSMC C on C.MC001=PURTH.TH009\r\n"
            " where TH001=:TH001 and TH002=:TH002 and TH030=:DSTATUS order by TH003"_s);
        // Limits the query to lines still waiting for this action: those with TH030 'N' when
        // confirming and 'Y' when un-confirming. Lines already handled are not posted twice.
        QrySourceD.paramByName(u"DSTATUS"_s).setAsString(TargetConfirmStatus);
    }
};

TEST_F(InventoryUpdatersTest, RHModeMarksTheReceiptLineInItsTransaction)
{
    // A switch on the shared Glb object, turned off again at the end of the test. The checks in
    // between are EXPECTs, so a failed one still lets the test reach that line.
    Glb->IsRHMode = true;
    itemRow(u"R1"_s);
    // TG024 is 'Y' here, and the lines start with TH030 and TH031 both 'N'; TH031 is the mark this
    // mode writes.
    rows(u"PURTG"_s, u"TG001,TG002,TG007,TG008,TG010,TG013,TG024,FLAG"_s,
        { { u"RC"_s, u"0001"_s, u"NTD"_s, 1, u"1"_s, u"N"_s, u"Y"_s, 1 } });
    rows(u"PURTH"_s, u"TH001,TH002,TH003,TH004,TH009,TH018,TH030,TH031,TH056,FLAG"_s,
        { { u"RC"_s, u"0001"_s, u"0001"_s, u"R1"_s, u"W1"_s, 2.5, u"N"_s, u"N"_s, u"PCS"_s, 1 },
            { u"RC"_s, u"0001"_s, u"0002"_s, u"R1"_s, u"W1"_s, 2.5, u"N"_s, u"N"_s, u"PCS"_s, 1 } });
    TableMap map;
    map.master = u"PURTG"_s;
    map.type = u"TG001"_s;
    map.code = u"TG002"_s;
    map.status = u"TG013"_s;
    map.detail = u"PURTH"_s;
    map.dType = u"TH001"_s;
    map.dCode = u"TH002"_s;
    map.dSeq = u"TH003"_s;
    map.dStatus = u"TH030"_s;
    std::unique_ptr<TUpdateINVMB> updater;
    // Remembers which engine the updater was built for, so that all lines of one run share an
    // updater and a new engine gets its own.
    TbaseTxnDM *owner = nullptr;
    EngineHooks hooks;
    hooks.updateOtherTables = [&updater, &owner](TbaseTxnDM &e) {
        if (owner != &e) {
            owner = &e;
            updater = std::make_unique<TUpdateINVMB>(e.TxnCode(), e.Database1, e.DataModule());
        }
        QVariant msg;
        // New and read quantity are both 10 and the amount is 0, so the totals do not move and the
        // second line is not stale after the first. What does change with each line is the row's
        // FLAG, on which the fault below depends.
        return updater->update(e.QrySourceD, e.Action(), msg,
            QVariantList { e.confirmDate, 10, 0, false, 0, u"2"_s, u"3"_s, 0, 0, u"NTD"_s, 10 }, e.FUserData);
    };
    // Swaps in the receipt engine for this code and keeps the former creator, which is put back at
    // the end of the test.
    const TxnEngineCreator previous
        = SetTxnEngineCreator(u"TXNPURI09"_s, [map, hooks]() -> std::unique_ptr<TbaseTxnDM> {
              return std::make_unique<ReceiptEngine>(u"TXNPURI09"_s, map, hooks);
          });
    // Line 0002 fails (its INVMB statement): its mark goes back with it.
    failWrites(u"INVMB"_s, u"UPDATE"_s, u"OLD.FLAG=6"_s, u"item locked"_s);
    // The first line's update finds FLAG 5 and raises it to 6, so the trigger on OLD.FLAG=6
    // catches only the second line. That works because the detail query sorts by TH003.
    const ConfirmOutcome done = confirm(u"TXNPURI09"_s, { u"RC"_s, u"0001"_s }, true, 1);
    EXPECT_FALSE(done.verdict);
    EXPECT_EQ(row(u"SELECT TH030,TH031 FROM PURTH WHERE TH003='0001'"_s), u"Y|Y"_s);
    EXPECT_EQ(row(u"SELECT TH030,TH031 FROM PURTH WHERE TH003='0002'"_s), u"N|N"_s);
    updater.reset(); // it goes with its engine
    // Without this a new engine that happened to be allocated at the old address would be taken
    // for the known one, and the hook would call an updater that no longer exists.
    owner = nullptr;
    // Un-confirming writes "N" (line 0002 marked confirmed by hand).
    rawSql(u"DROP TRIGGER KIT_FAULT1"_s);
    rawSql(u"UPDATE PURTH SET TH030='Y' WHERE TH003='0002'; UPDATE PURTG SET TG013='Y'"_s);
    const ConfirmOutcome undone = confirm(u"TXNPURI09"_s, { u"RC"_s, u"0001"_s }, false, 0);
    EXPECT_TRUE(undone.errMsg.contains(u"成功  2筆"_s)) << undone.errMsg.toStdString();
    EXPECT_EQ(row(u"SELECT TH030,TH031 FROM PURTH WHERE TH003='0001'"_s), u"N|N"_s);
    // Puts back the creator that was registered before, so that other tests do not get the receipt
    // engine for this code.
    SetTxnEngineCreator(u"TXNPURI09"_s, previous);
    updater.reset();
    Glb->IsRHMode = false;
}

// The stock, item, count and item-request updaters of a line, confirmed and
// undone, read no whole table that grows.
class InventoryUpdaterPlans : public InventoryUpdatersTest {
protected:
    StatementRecorder recorder; // made before SetUp opens the databases
};

// Runs each updater for both actions while recording the statements it sends, then asks the query
// planner about each of them. A statement added to an updater that cannot use an index is caught
// here.
TEST_F(InventoryUpdaterPlans, NoStatementPerLineReadsAWholeTable)
{
    EmbeddedSchema schema;
    stockRow(u"I1"_s, u"W1"_s);
    itemRow(u"B1"_s);
    itemRow(u"B2"_s);
    auto stockDocument = stockLine(u"IN"_s, u"0001"_s, u"I1"_s, u"W1"_s, 2);
    auto itemLine = source(u"SELECT 'B1' AS TB004, 2 AS TB022, '1' AS MQ010, '1' AS MC004"_s);
    const QVariant countLine = QVariantList { u"DEMO"_s, u"C001"_s, kToday, u"I1"_s, u"L1"_s, u"W1"_s, 10, 2,
        3, u"note"_s, u"Y"_s, u"2024"_s, u"x"_s, u"y"_s, 4, 5 };
    rows(u"BOMMI"_s, u"MI001,MI002,MI004,FLAG"_s, { { u"R1"_s, u"Bolt"_s, u"PCS"_s, 1 } });
    rows(u"BOMMN"_s, u"MN001,MN002,MN004,MN008"_s, { { u"P1"_s, u"0001"_s, u"R1"_s, u"1"_s } });
    rows(u"BOMMM"_s, u"MM001,MM005"_s, { { u"R1"_s, u"1"_s } });
    QVariant msg;
    // Started only after the fixture rows are in, so that the seeding statements are not judged.
    recorder.start();
    for (const QString &action : { u"A"_s, u"B"_s }) {
        TUpdateINVMC stock(u"TXNINVI05"_s, dm->ADOConnection1, dm.get());
        // The read quantity has to follow the row: it is 10 before the first pass, which writes 4,
        // so the second pass must hand in 4.
        EXPECT_TRUE(stock.update(*stockDocument, action, msg,
            QVariantList { kToday, 4, 40, action == u"A" ? 10 : 4 }, userData()));
        TUpdateINVMB item(u"TXNINVI05"_s, dm->ADOConnection1, dm.get());
        EXPECT_TRUE(item.update(*itemLine, action, msg, QVariantList { kToday, 14, 10, 40 }, userData()));
        // The first pass leaves B1 at 14, so the read quantity 10 would be stale for it. The
        // second pass therefore uses B2, whose row still holds 10.
        itemLine = source(u"SELECT 'B2' AS TB004, 2 AS TB022, '1' AS MQ010, '1' AS MC004"_s);
        TUpdateINVTD count(u"TXNINVI06"_s, dm->ADOConnection1, dm.get());
        EXPECT_TRUE(count.update(countLine, action, msg, QVariantList { kToday }, userData()));
    }
    // Creates an item and so covers the statements on BOMMI, BOMMN, BOMMM and the INVMB insert,
    // which the loop does not reach.
    TUpdateINVMB request(u"TXNBOMI13"_s, dm->ADOConnection1, dm.get());
    EXPECT_TRUE(request.update2(QVariantList { u"DEMO"_s, u"R1"_s, u"NEW1"_s, u"20240301"_s, u"20240331"_s,
                                    u"D"_s, u"P1"_s, u"0001"_s },
        u"A"_s, msg, QVariantList { kToday }, userData()));
    const QStringList statements = recorder.stop();
    // Guards against an empty recording, with which the loop below would pass without checking
    // anything.
    EXPECT_FALSE(statements.filter(u"BOMMN"_s).isEmpty());
    for (const QString &sql : statements)
        EXPECT_EQ(schema.fullScansOfTranslated(sql), QStringList()) << sql.toStdString();
}

} // namespace
} // namespace qntest
