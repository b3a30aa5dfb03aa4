// The manufacturing table updaters on fixture rows: each case calls update inside
// a transaction on the company connection and rolls it back, so its statements
// must have joined that transaction and the next case starts from the fixture.
#include "posting/manufacturing/ManufacturingUpdaters.h"
#include "posting/kit/PostingKit.h"

using namespace Qt::StringLiterals;

namespace qntest {
namespace {

// Runs the updaters for MOCTA, MOCTB, MOCMA, MOCTH, BOMMC and BOMMD against rows written into the
// ERP tables and compares the stored rows with expected text. A test writes its fixture, then
// walks a table of cases; inside rolledBack a case adds rows of its own, builds an updater for one
// transaction code and hands it a source, an action ("A" confirms, "B" un-confirms) and a list
// that begins with the date. Results are read back before the rollback. Columns are joined by |, a
// column that was not set reads as ~, and FLAG shows how often a row was written.
class ManufacturingUpdatersTest : public PostingKit {
protected:
    // Hands the base fixture the ERP tables these tests work on. BomUpdatersTest inherits this
    // list, so the BOM tables have to stand here although only the tests of that derived class use
    // them.
    QStringList erpTables() const override
    {
        return { u"MOCTA"_s, u"MOCTB"_s, u"MOCTD"_s, u"MOCTO"_s, u"MOCTP"_s, u"SFCTA"_s, u"SFCTB"_s,
            u"SFCTC"_s, u"SFCMA"_s, u"MOCMA"_s, u"MOCTM"_s, u"MOCTN"_s, u"MOCTH"_s, u"MOCTI"_s, u"CMSMF"_s,
            u"BOMMC"_s, u"BOMMD"_s, u"BOMTB"_s, u"BOMTC"_s, u"BOMMJ"_s, u"BOMMK"_s, u"BOMMI"_s };
    }

    // One call of an updater: its verdict and Msg.
    template<class Updater>
    std::pair<bool, QStringList> call(
        Updater &xUpdater, const QString &xSql, const QString &xAction, const QVariantList &xOther)
    {
        // The source stays in a local variable for the whole call because update takes a reference
        // to what it points to. Msg starts as a null QVariant on each call, so the texts returned
        // come from this call and cannot be left over from an earlier step of the same case.
        auto line = source(xSql);
        QVariant msg;
        const bool done = xUpdater.update(*line, xAction, msg, QVariant(xOther), userData());
        return { done, msg.toStringList() };
    }

    // Tests call this once before the updater runs, to drop what earlier steps left, and again
    // afterwards, so that the second result holds just the boxes the updater raised.
    QStringList shownBoxes() { return qntest::takeShownTexts(messages.service()); }

    // Work orders of MO01: W1 not started, W2 issued, W3 in production (7 of 10
    // done), W4 completed by hand ("y"), W5 at FLAG 999, W6 3 done and nothing
    // issued, W7 3 done and 4 issued, W8 complete ("Y").
    void workOrders()
    {
        // TA015 is the target of 10 in each row, TA016 the issued quantity, and TA017 plus TA018
        // the quantity done: W3 has 6 + 1 = 7, W8 has 9 + 1 = 10. FLAG 5 makes the number of
        // writes easy to read, since one update gives 6 and two give 7. The expected texts of
        // several tests are worked out from these numbers, so changing one here means
        // recalculating them there.
        rows(u"MOCTA"_s,
            u"TA001,TA002,TA011,TA012,TA014,TA015,TA016,TA017,TA018,TA046,TA047,TA013,TA006,FLAG"_s,
            { { u"MO01"_s, u"W1"_s, u"1"_s, u""_s, u""_s, 10, 0, 0, 0, 0, 0, u"U"_s, u"PROD1"_s, 5 },
                { u"MO01"_s, u"W2"_s, u"2"_s, u"20240301"_s, u""_s, 10, 4, 0, 0, 0, 0, u"N"_s, u"PROD2"_s,
                    5 },
                { u"MO01"_s, u"W3"_s, u"3"_s, u"20240301"_s, u"20240302"_s, 10, 4, 6, 1, 0.5, 0.5, u"N"_s,
                    u"PROD3"_s, 5 },
                { u"MO01"_s, u"W4"_s, u"y"_s, u"20240301"_s, u"20240302"_s, 10, 4, 6, 1, 0.5, 0.5, u"N"_s,
                    u"PROD4"_s, 5 },
                { u"MO01"_s, u"W5"_s, u"2"_s, u"20240301"_s, u""_s, 10, 4, 0, 0, 0, 0, u"N"_s, u"PROD5"_s,
                    999 },
                { u"MO01"_s, u"W6"_s, u"3"_s, u"20240301"_s, u"20240302"_s, 10, 0, 3, 0, 0, 0, u"N"_s,
                    u"PROD6"_s, 5 },
                { u"MO01"_s, u"W7"_s, u"3"_s, u"20240301"_s, u"20240302"_s, 10, 4, 3, 0, 0, 0, u"N"_s,
                    u"PROD7"_s, 5 },
                { u"MO01"_s, u"W8"_s, u"Y"_s, u"20240301"_s, u"20240302"_s, 10, 4, 9, 1, 0, 0, u"N"_s,
                    u"PROD8"_s, 5 } });
    }

    // Reads one work order as a single text in the order that WorkOrderCase::expected uses. TA002
    // alone is enough for the key because the fixture's work orders all belong to MO01. TA015 is
    // left out of the text because it is the fixed target of these cases.
    QString workOrder(const QString &xCode)
    {
        return row(u"SELECT TA011,TA012,TA014,TA016,TA017,TA018,TA046,TA047,FLAG FROM MOCTA WHERE TA002='"_s
            + xCode + u"'"_s);
    }

    // Confirmed shop-floor transfer lines of xOrder: document type (its kind in
    // CMSMQ), number, line.
    void transfer(const QString &xType, const QString &xKind, const QString &xCode, const QString &xOrder,
        const QString &xConfirmed = u"Y"_s, const QString &xDate = u"20240301"_s)
    {
        // The document type is written once, so a case may add several transfers of the same type
        // without inserting the CMSMQ row twice. The count is compared as text because value
        // returns its result that way.
        if (value(u"SELECT COUNT(*) FROM CMSMQ WHERE MQ001='"_s + xType + u"'"_s) == u"0"_s)
            rows(u"CMSMQ"_s, u"MQ001,MQ003"_s, { { xType, xKind } });
        // The date goes into the SFCTB header while the order and the confirmed mark go into the
        // SFCTC line, so both rows are needed before an updater can rank the transfers of an order
        // by date. The line number is fixed at 0001, which means a second transfer of the same
        // type needs another xCode.
        rows(u"SFCTB"_s, u"TB001,TB002,TB003"_s, { { xType, xCode, xDate } });
        rows(u"SFCTC"_s, u"TC001,TC002,TC003,TC004,TC005,TC022"_s,
            { { xType, xCode, u"0001"_s, u"MO01"_s, xOrder, xConfirmed } });
    }
};

// The tables a work order or material line case may write, its setup included: setup runs inside
// the transaction, so shop-floor rows, the SFCMA switch and new CMSMQ types belong here beside
// MOCTA and MOCTB. A case that writes a further table has to add it, as the change test does with
// MOCTP.
const QStringList kWorkOrderTables { u"MOCTA"_s, u"MOCTB"_s, u"MOCTD"_s, u"SFCTA"_s, u"SFCTB"_s, u"SFCTC"_s,
    u"SFCMA"_s, u"CMSMQ"_s };

// ===== work orders

struct WorkOrderStep {
    // "A" confirms the document and "B" un-confirms it. A step list of A then B therefore checks
    // that the second call takes back what the first one added.
    QString action;
    // The date comes first. For receipts four amounts follow, which are added on A and subtracted
    // on B in the order TA017, TA018, TA046, TA047; a subcontract return passes two, which A
    // subtracts from TA017 and TA046.
    QVariantList other;
    QString sql = {}; // the case's source when empty
};

struct WorkOrderCase {
    const char *name;
    // The transaction code chooses the updater's branch, order names the work order that is read
    // back at the end, and sql is the source line. The source carries its own order number, so the
    // two must be kept in step by hand.
    QString code, order, sql;
    // The steps run in order on one updater object, so a case also covers what that object keeps
    // between calls.
    QList<WorkOrderStep> steps;
    // Fractions appear here with at most six decimals, so 4 + 1/3 is written 4.333333. An empty
    // date shows as nothing between two bars.
    QString expected; // TA011|TA012|TA014|TA016|TA017|TA018|TA046|TA047|FLAG
    // Runs inside the transaction and before the updater is built, so its rows are undone together
    // with the updater's writes. Left empty, the case works on the workOrders rows alone.
    std::function<void()> setup = {};
};

// Names just the document. The quantities come from the MOCTD lines with the same type and number,
// which the case's setup has to insert; without them the updater finds nothing to post.
QString issueDocument(const QString &xCode)
{
    return u"SELECT 'IS01' AS TC001, '%1' AS TC002"_s.arg(xCode);
}

// The key of the line is RC01 0001 0001, which is also the text expected in Msg. Kind D3 in MQ003C
// matters when a receipt is un-confirmed: the status is then rebuilt from the order's other
// transfer lines and not from its quantities.
QString productionReceipt(const QString &xOrder, const QString &xKind = QString())
{
    return u"SELECT 'RC01' AS TG001,'0001' AS TG002,'0001' AS TG003,'MO01' AS TG014,'%1' AS TG015,"
           "'%2' AS MQ003C"_s.arg(xOrder, xKind);
}

// The same line for subcontract receipts, where the kind travels as MQ003 and the order in TI013
// and TI014. Both TXNMOCI06 and TXNMOCI11 are run with it.
QString subcontractReceipt(const QString &xOrder, const QString &xKind = QString())
{
    return u"SELECT 'SR01' AS TI001,'0001' AS TI002,'0001' AS TI003,'MO01' AS TI013,'%1' AS TI014,"
           "'%2' AS MQ003"_s.arg(xOrder, xKind);
}

// Carries no kind, so the status after a return follows from the quantities alone.
QString subcontractReturn(const QString &xOrder)
{
    return u"SELECT 'SB01' AS TL001,'0001' AS TL002,'0001' AS TL003,'MO01' AS TL015,'%1' AS TL016"_s.arg(
        xOrder);
}

// A transfer brings its quantities in the source line, TC016 for TA018 and TC045 for TA047, so its
// step passes just the date. Number 0009 differs from the numbers given to transfer(), which keeps
// the rows of a setup distinct from the line being posted; that matters because the rebuild leaves
// out the line's own row.
QString transferLine(const QString &xOrder, const QString &xKind, double xQuantity, double xPackages)
{
    return u"SELECT 'SD2' AS TC001,'0009' AS TC002,'0001' AS TC003,'MO01' AS TC004,'%1' AS TC005,"
           "%2 AS TC016,%3 AS TC045,'%4' AS MQ003"_s.arg(
               xOrder, exactNumber(xQuantity), exactNumber(xPackages), xKind);
}

// Each case posts one or more steps against a fixture work order and compares status, dates,
// quantities and FLAG in one text. A wrong rule for one column therefore fails the case even when
// the status comes out right.
TEST_F(ManufacturingUpdatersTest, WorkOrderQuantitiesStatusAndDates)
{
    workOrders();
    const QString d = kToday;
    // The columns are document type, number, MO01, work order, kind of line and quantity. The
    // fifth value decides whether the quantity counts in TA016: the cases below have 1 and 3
    // counted and 2 left out.
    auto issueLines = [this](const QList<QVariantList> &xLines) {
        rows(u"MOCTD"_s, u"TD001,TD002,TD003,TD004,TD005,TD006"_s, xLines);
    };
    // Gives W3 a shop-floor row with TA032 N. The receipt of 3 that uses it brings the order to 6
    // + 3 + 1 = 10, which would otherwise set Y; the open row holds the status at 3.
    auto openShopFloorRow = [this] {
        rows(u"SFCTA"_s, u"TA001,TA002,TA003,TA032"_s, { { u"MO01"_s, u"W3"_s, u"0010"_s, u"N"_s } });
    };
    // The codes choose the rules as well as the columns. On going back to nothing done,
    // un-confirming a receipt clears TA014, whereas confirming a subcontract return leaves it at
    // 20240302.
    const QString issue = u"TXNMOCI03"_s, materialReturn = u"TXNMOCI04"_s, receipt = u"TXNMOCI05"_s,
                  subcontract = u"TXNMOCI06"_s, subcontractReturned = u"TXNMOCI07"_s,
                  transferred = u"TXNSFCI05"_s;
    // Completion compares TA017 + TA018 with TA015. For W3 a receipt of 2.9 and 0.1 gives 8.9 +
    // 1.1 = 10 and status Y; 3 - 1e-9 still counts as reached, while 2.999999 leaves 9.999999 and
    // status 3. Un-confirming picks the status from what remains: 3 with something done, 2 with
    // nothing done but TA016 above zero, 1 with neither. Status y is kept by ordinary receipts and
    // replaced only by the rebuilds.
    const QList<WorkOrderCase> cases {
        // issues and returns
        { "an issue of kind 2 leaves TA016", issue, u"W1"_s, issueDocument(u"0001"_s), { { u"A"_s, { d } } },
            u"2|20240305||0|0|0|0|0|6"_s,
            [&] {
                // Kind 2 still starts the work order: the status goes from 1 to 2 and TA012 takes
                // the date, while TA016 stays 0 in spite of the quantity of 3.
                issueLines({ { u"IS01"_s, u"0001"_s, u"MO01"_s, u"W1"_s, u"2"_s, 3 } });
            } },
        { "the only issue un-confirmed: back to 1", issue, u"W1"_s, issueDocument(u"0001"_s),
            { { u"A"_s, { d } }, { u"B"_s, { d } } }, u"1|||0|0|0|0|0|7"_s,
            [&] {
                // Confirming adds 0.7 to TA016 and un-confirming takes it away again. With nothing
                // issued the status returns to 1 and TA012 is emptied, as before the issue; FLAG 7
                // counts both writes.
                issueLines({ { u"IS01"_s, u"0001"_s, u"MO01"_s, u"W1"_s, u"1"_s, 0.7 } });
            } },
        { "un-confirmed while a material line holds a quantity: 2", issue, u"W1"_s, issueDocument(u"0001"_s),
            { { u"A"_s, { d } }, { u"B"_s, { d } } }, u"2|20240305||0|0|0|0|0|7"_s,
            [&] {
                // The quantities cancel out as in the case before, but the MOCTB row added next
                // has 1 in TB005. That alone keeps the status at 2 and the start date in place, so
                // TA016 being zero is not enough to reset an order.
                issueLines({ { u"IS01"_s, u"0001"_s, u"MO01"_s, u"W1"_s, u"3"_s, 0.7 } });
                rows(u"MOCTB"_s, u"TB001,TB002,TB003,TB006,TB005"_s,
                    { { u"MO01"_s, u"W1"_s, u"X"_s, u""_s, 1 } });
            } },
        { "fractions issued and taken back", issue, u"W2"_s, QString(),
            { { u"A"_s, { d }, issueDocument(u"0001"_s) }, { u"A"_s, { d }, issueDocument(u"0002"_s) },
                { u"A"_s, { d }, issueDocument(u"0003"_s) }, { u"B"_s, { d }, issueDocument(u"0002"_s) },
                { u"B"_s, { d }, issueDocument(u"0003"_s) }, { u"B"_s, { d }, issueDocument(u"0001"_s) } },
            u"2|20240301||4|0|0|0|0|11"_s,
            [&] {
                // 0.1, 0.7 and 1/3 have no exact binary form, and they are taken back in another
                // order than they were added. TA016 must still come back to 4 with no tiny
                // remainder, since a remainder would count as something issued. Six writes raise
                // FLAG from 5 to 11.
                issueLines({ { u"IS01"_s, u"0001"_s, u"MO01"_s, u"W2"_s, u"1"_s, 0.1 },
                    { u"IS01"_s, u"0002"_s, u"MO01"_s, u"W2"_s, u"1"_s, 0.7 },
                    { u"IS01"_s, u"0003"_s, u"MO01"_s, u"W2"_s, u"3"_s, 1.0 / 3 } });
            } },
        { "an earlier issue moves TA012 back", issue, u"W2"_s, issueDocument(u"0001"_s),
            { { u"A"_s, { u"20240220"_s } } }, u"2|20240220||4.333333|0|0|0|0|6"_s,
            [&] {
                // The issue is dated 20240220, before the stored 20240301, so TA012 moves back to
                // it. Later issues leave TA012 alone, so the column holds the earliest issue date.
                issueLines({ { u"IS01"_s, u"0001"_s, u"MO01"_s, u"W2"_s, u"1"_s, 1.0 / 3 } });
            } },
        { "a return of everything issued: 1, TA012 kept; its un-confirm keeps the status", materialReturn,
            u"W2"_s, issueDocument(u"0001"_s), { { u"A"_s, { d } } }, u"1|20240301||0|0|0|0|0|6"_s,
            [&] {
                // Returning 4 brings TA016 from 4 to 0 and the status to 1. Unlike an un-confirmed
                // issue, a return keeps TA012.
                issueLines({ { u"IS01"_s, u"0001"_s, u"MO01"_s, u"W2"_s, u"1"_s, 4 } });
            } },
        { "a return un-confirmed keeps the status", materialReturn, u"W2"_s, issueDocument(u"0001"_s),
            { { u"A"_s, { d } }, { u"B"_s, { d } } }, u"1|20240301||4|0|0|0|0|7"_s,
            [&] {
                // The un-confirm puts 4 back into TA016 but does not raise the status again, so
                // the result is status 1 with a quantity issued.
                issueLines({ { u"IS01"_s, u"0001"_s, u"MO01"_s, u"W2"_s, u"1"_s, 4 } });
            } },
        { "lines naming a missing work order are passed over", issue, u"W2"_s, issueDocument(u"0001"_s),
            { { u"A"_s, { d } } }, u"2|20240301||4.1|0|0|0|0|6"_s,
            [&] {
                // The first line names W0, which has no MOCTA row. The updater has to go on to the
                // second line and add its 0.1 to W2, giving 4.1; stopping at the first would leave
                // TA016 at 4.
                issueLines({ { u"IS01"_s, u"0001"_s, u"MO01"_s, u"W0"_s, u"1"_s, 1 },
                    { u"IS01"_s, u"0001"_s, u"MO01"_s, u"W2"_s, u"1"_s, 0.1 } });
            } },
        // receipts
        { "a receipt reaching exactly TA015: Y", receipt, u"W3"_s, productionReceipt(u"W3"_s),
            { { u"A"_s, { d, 2.9, 0.1, 0.1, 0.2 } } }, u"Y|20240301|20240305|4|8.9|1.1|0.6|0.7|6"_s },
        { "short by less than 1e-8 counts as reached", receipt, u"W3"_s, productionReceipt(u"W3"_s),
            { { u"A"_s, { d, 3 - 1e-9, 0, 0, 0 } } }, u"Y|20240301|20240305|4|9|1|0.5|0.5|6"_s },
        { "short by more: 3", receipt, u"W3"_s, productionReceipt(u"W3"_s),
            { { u"A"_s, { d, 2.999999, 0, 0, 0 } } }, u"3|20240301|20240305|4|8.999999|1|0.5|0.5|6"_s },
        { "an open SFCTA row keeps 3", receipt, u"W3"_s, productionReceipt(u"W3"_s),
            { { u"A"_s, { d, 3, 0, 0, 0 } } }, u"3|20240301|20240305|4|9|1|0.5|0.5|6"_s, openShopFloorRow },
        { "y left alone", receipt, u"W4"_s, productionReceipt(u"W4"_s),
            { { u"A"_s, { d, 3, 0, 0, 0 } }, { u"B"_s, { d, 9, 0, 0, 0 } } },
            u"y|20240301|20240305|4|0|1|0.5|0.5|7"_s },
        { "the first receipt starts a work order", receipt, u"W1"_s, productionReceipt(u"W1"_s),
            { { u"A"_s, { d, 1, 0, 0, 0 } } }, u"3|20240305|20240305|0|1|0|0|0|6"_s },
        { "TA014 only moves forward", receipt, u"W3"_s, productionReceipt(u"W3"_s),
            { { u"A"_s, { u"20240301"_s, 0.1, 0, 0, 0 } } }, u"3|20240301|20240302|4|6.1|1|0.5|0.5|6"_s },
        { "fractions received and taken back", receipt, u"W3"_s, productionReceipt(u"W3"_s),
            { { u"A"_s, { d, 0.1, 0.7, 1.0 / 3, 0.1 } }, { u"A"_s, { d, 0.7, 1.0 / 3, 0.1, 0.7 } },
                { u"B"_s, { d, 0.1, 0.7, 1.0 / 3, 0.1 } }, { u"B"_s, { d, 0.7, 1.0 / 3, 0.1, 0.7 } } },
            u"3|20240301|20240305|4|6|1|0.5|0.5|9"_s },
        { "un-confirmed down to 3", receipt, u"W8"_s, productionReceipt(u"W8"_s),
            { { u"B"_s, { d, 0.1, 0, 0, 0 } } }, u"3|20240301|20240302|4|8.9|1|0|0|6"_s },
        // Nothing completed any more: the completion date goes with it.
        { "un-confirmed to nothing done: 2 by TA016", receipt, u"W7"_s, productionReceipt(u"W7"_s),
            { { u"B"_s, { d, 3, 0, 0, 0 } } }, u"2|20240301||4|0|0|0|0|6"_s },
        { "un-confirmed to nothing done or issued: 1", receipt, u"W6"_s, productionReceipt(u"W6"_s),
            { { u"B"_s, { d, 3, 0, 0, 0 } } }, u"1|20240301||0|0|0|0|0|6"_s },
        { "D3 rebuild: another D2 line gives 3, y too", receipt, u"W4"_s, productionReceipt(u"W4"_s, u"D3"_s),
            { { u"B"_s, { d, 6, 1, 0, 0 } } }, u"3|20240301||4|0|0|0.5|0.5|6"_s,
            [&] { transfer(u"SD2"_s, u"D2"_s, u"0001"_s, u"W4"_s); } },
        { "D3 rebuild: a D1 line only gives 2", receipt, u"W4"_s, productionReceipt(u"W4"_s, u"D3"_s),
            { { u"B"_s, { d, 6, 1, 0, 0 } } }, u"2|20240301||4|0|0|0.5|0.5|6"_s,
            [&] {
                // W4 has 4 issued and 0 done after the un-confirm. The D1 line gives status 2, and
                // the D2 line, which would give 3, has TC022 N and must not be counted.
                transfer(u"SD1"_s, u"D1"_s, u"0001"_s, u"W4"_s);
                transfer(u"SD2"_s, u"D2"_s, u"0002"_s, u"W4"_s, u"N"_s);
            } },
        { "D3 rebuild: only the receipt's own line: 1", receipt, u"W4"_s, productionReceipt(u"W4"_s, u"D3"_s),
            { { u"B"_s, { d, 6, 1, 0, 0 } } }, u"1|20240301||4|0|0|0.5|0.5|6"_s,
            [&] {
                // The first row has the same key as the receipt itself and is left out of the
                // rebuild; the second is confirmed but belongs to W3. With no line left the status
                // is 1, even though TA016 still holds 4.
                transfer(u"RC01"_s, u"D3"_s, u"0001"_s, u"W4"_s);
                transfer(u"SD1"_s, u"D1"_s, u"0001"_s, u"W3"_s);
            } },
        { "FLAG 999 becomes 1", receipt, u"W5"_s, productionReceipt(u"W5"_s),
            { { u"A"_s, { d, 1, 0, 0, 0 } } }, u"3|20240301|20240305|4|1|0|0|0|1"_s },
        // subcontract receipts and returns
        { "a subcontract receipt completes", subcontract, u"W3"_s, subcontractReceipt(u"W3"_s),
            { { u"A"_s, { u"20240304"_s, 2.9, 0.1, 0.7, 0.1 } } },
            u"Y|20240301|20240304|4|8.9|1.1|1.2|0.6|6"_s },
        { "a subcontract receipt's D3 rebuild", u"TXNMOCI11"_s, u"W4"_s, subcontractReceipt(u"W4"_s, u"D3"_s),
            { { u"B"_s, { d, 6, 1, 0, 0 } } }, u"2|20240301||4|0|0|0.5|0.5|6"_s,
            [&] { transfer(u"SD1"_s, u"D1"_s, u"0001"_s, u"W4"_s); } },
        { "a return down to 3", subcontractReturned, u"W8"_s, subcontractReturn(u"W8"_s),
            { { u"A"_s, { d, 0.7, 0.1 } } }, u"3|20240301|20240302|4|8.3|1|-0.1|0|6"_s },
        { "a return to nothing done: 2", subcontractReturned, u"W7"_s, subcontractReturn(u"W7"_s),
            { { u"A"_s, { d, 3, 0 } } }, u"2|20240301|20240302|4|0|0|0|0|6"_s },
        { "a return to nothing done or issued: 1", subcontractReturned, u"W6"_s, subcontractReturn(u"W6"_s),
            { { u"A"_s, { d, 3, 0 } } }, u"1|20240301|20240302|0|0|0|0|0|6"_s },
        { "a return un-confirmed completes again", subcontractReturned, u"W8"_s, subcontractReturn(u"W8"_s),
            { { u"A"_s, { d, 1.0 / 3, 0.7 } }, { u"B"_s, { d, 1.0 / 3, 0.7 } } },
            u"Y|20240301|20240302|4|9|1|0|0|7"_s },
        // shop-floor transfers
        { "a D2 transfer counted in TA018", transferred, u"W3"_s, transferLine(u"W3"_s, u"D2"_s, 3, 0.1),
            { { u"A"_s, { d } } }, u"Y|20240301|20240305|4|6|4|0.5|0.6|6"_s,
            [&] { rows(u"SFCMA"_s, u"MA005"_s, { { u"Y"_s } }); } },
        { "not counted without MA005 Y", transferred, u"W3"_s, transferLine(u"W3"_s, u"D2"_s, 3, 0.1),
            { { u"A"_s, { d } } }, u"3|20240301|20240305|4|6|1|0.5|0.5|6"_s },
        { "its un-confirm rebuilds y from the latest other line", transferred, u"W4"_s,
            transferLine(u"W4"_s, u"D2"_s, 0.7, 0.1), { { u"B"_s, { d } } },
            u"2|20240301|20240302|4|6|0.3|0.5|0.4|6"_s,
            [&] {
                // MA005 Y makes the transfer count, so the un-confirm leaves TA018 at 1 - 0.7 =
                // 0.3 and TA047 at 0.5 - 0.1 = 0.4. Of the two other lines the D1 one is dated
                // 20240301 and the D3 one 20240201; the later decides, which gives status 2.
                rows(u"SFCMA"_s, u"MA005"_s, { { u"Y"_s } });
                transfer(u"SD3"_s, u"D3"_s, u"0001"_s, u"W4"_s, u"Y"_s, u"20240201"_s);
                transfer(u"SD1"_s, u"D1"_s, u"0001"_s, u"W4"_s, u"Y"_s, u"20240301"_s);
            } },
        { "no other line: 1", transferred, u"W4"_s, transferLine(u"W4"_s, u"D2"_s, 0.7, 0.1),
            { { u"B"_s, { d } } }, u"1|20240301|20240302|4|6|1|0.5|0.5|6"_s },
        { "a D1 transfer is passed over", transferred, u"W3"_s, transferLine(u"W3"_s, u"D1"_s, 3, 0.1),
            { { u"A"_s, { d } } }, u"3|20240301|20240302|4|6|1|0.5|0.5|5"_s },
    };
    for (const WorkOrderCase &c : cases) {
        SCOPED_TRACE(c.name);
        rolledBack(kWorkOrderTables, [&] {
            if (c.setup)
                c.setup();
            TUpdateMOCTA updater(c.code, dm->ADOConnection1, dm.get());
            for (const WorkOrderStep &step : c.steps) {
                // A step with its own sql replaces the case's source, which lets one case post
                // several documents through the same updater.
                const auto [done, msg]
                    = call(updater, step.sql.isEmpty() ? c.sql : step.sql, step.action, step.other);
                EXPECT_TRUE(done);
                EXPECT_EQ(msg.value(1), u"MOCTA"_s);
            }
            // Read while the transaction is still open, since the rollback that follows removes
            // what the updater wrote.
            EXPECT_EQ(workOrder(c.order), c.expected);
            // The alert text collects failures, so it has to stay empty even where a line was
            // skipped or passed over.
            EXPECT_TRUE(updater.AlertFile.isEmpty()) << updater.AlertFile.toStdString();
        });
    }
}

// Skipped and missing lines are no failures: update returns true, Msg names the table and the
// document key, and its first text tells the two apart, being "skip" for a line the code does not
// apply to and empty where a row was looked for and not found.
TEST_F(ManufacturingUpdatersTest, WorkOrderMessagesAndSkippedLines)
{
    workOrders();
    struct Case {
        const char *name;
        QString code, sql;
        QStringList msg;
    };
    // One code is given in lower case, and it has to be served just like its upper-case form. An
    // empty order number and a null one both lead to "skip", so the source line may hold either.
    const QList<Case> cases {
        { "a missing work order", u"TXNMOCI05"_s, productionReceipt(u"W9"_s),
            { QString(), u"MOCTA"_s, u"RC01 0001 0001"_s } },
        { "an empty TG014", u"txnmoci05"_s,
            u"SELECT 'RC01' AS TG001,'0001' AS TG002,'0001' AS TG003,'' AS TG014,'W3' AS TG015,'' AS MQ003C"_s,
            { u"skip"_s, u"MOCTA"_s, u"RC01 0001 0001"_s } },
        { "a null TI014", u"TXNMOCI11"_s,
            u"SELECT 'SR01' AS TI001,'0001' AS TI002,'0001' AS TI003,'MO01' AS TI013,NULL AS TI014,'' AS MQ003"_s,
            { u"skip"_s, u"MOCTA"_s, u"SR01 0001 0001"_s } },
        { "a return without a work order", u"TXNMOCI07"_s,
            u"SELECT 'SB01' AS TL001,'0001' AS TL002,'0001' AS TL003,'' AS TL015,'' AS TL016"_s,
            { u"skip"_s, u"MOCTA"_s, u"SB01 0001 0001"_s } },
        { "a change of a missing work order", u"TXNMOCI12"_s, u"SELECT 'MO01' AS TO001,'W9' AS TO002"_s,
            { QString(), u"MOCTA"_s, u"MO01 W9"_s } },
        { "an issue without lines", u"TXNMOCI03"_s, issueDocument(u"0009"_s),
            { QString(), u"MOCTA"_s, u"IS01 0009"_s } },
        { "a transfer of another kind", u"TXNSFCI05"_s, transferLine(u"W3"_s, u"D3"_s, 1, 1),
            { u"skip"_s, u"MOCTA"_s, u"SD2 0009 0001"_s } },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        rolledBack(kWorkOrderTables, [&] {
            TUpdateMOCTA updater(c.code, dm->ADOConnection1, dm.get());
            // The same list of a date and four amounts goes to each code. Codes that need less,
            // such as the issue and the change, ignore the rest.
            const auto [done, msg] = call(updater, c.sql, u"A"_s, { kToday, 1, 1, 1, 1 });
            EXPECT_TRUE(done);
            EXPECT_EQ(msg, c.msg);
        });
    }
    // A code the updater does not serve writes nothing and leaves Msg.
    rolledBack(kWorkOrderTables, [&] {
        TUpdateMOCTA updater(u"TXNMOCI10"_s, dm->ADOConnection1, dm.get());
        const auto [done, msg] = call(updater, productionReceipt(u"W3"_s), u"A"_s, { kToday, 1, 1, 1, 1 });
        EXPECT_TRUE(done);
        // Three empty texts are expected, not the empty list that a null QVariant would convert
        // to, so update must fill Msg with its three places before it looks at the code.
        EXPECT_EQ(msg, (QStringList { QString(), QString(), QString() }));
    });
}

// The change document's columns 006 to 051 (new) and 106 to 151 (old).
// The text a change slip carries for its column n on side xSide ("n" after the
// change, "o" before it): the side alone for a one-character column.
QString changeText(const QString &xSide, int n)
{
    return n == 14 || n == 32 ? xSide : xSide + QString::number(n);
}

// Builds a change line whose values tell where they came from: column 25 is n25 on the new side
// and o25 on the old one, and the numeric column 17 is 17.5 and 117.5. If the updater read a
// neighbouring column or the wrong side, the value found in MOCTA would show which one it took.
QString workOrderChange(bool xWithValues)
{
    QStringList columns { u"'MO01' AS TO001"_s, u"'W3' AS TO002"_s };
    if (!xWithValues)
        return u"SELECT "_s + columns.join(u',');
    // These columns hold numbers, so they get n + 0.5 in place of a text. The half also shows a
    // loss of decimals on the way. The lambda expected in the test below treats the same nine as
    // numbers, and the two must agree.
    const QList<int> numbers { 17, 18, 19, 20, 24, 46, 48, 49, 50 };
    for (int offset : { 0, 100 }) {
        for (int n = 6; n <= 51; ++n) {
            // The source has no fields for 41 to 44 on either side, and the expected text leaves
            // out the same four.
            if (n >= 41 && n <= 44)
                continue;
            // The number is padded to three digits, so 6 becomes TO006 and 6 + 100 becomes TO106.
            const QString name = u"TO%1"_s.arg(n + offset, 3, 10, QChar(u'0'));
            columns << (numbers.contains(n)
                    ? u"%1 AS %2"_s.arg(exactNumber(n + offset + 0.5), name)
                    : u"'%1' AS %2"_s.arg(changeText(offset ? u"o"_s : u"n"_s, n), name));
        }
    }
    return u"SELECT "_s + columns.join(u',');
}

// Confirming copies the new side of the change over the work order and un-confirming copies the
// old side, without comparing the old values with what is stored. W3 therefore ends up with the o
// values of the change line and not with its fixture values.
TEST_F(ManufacturingUpdatersTest, WorkOrderChangeCopiesItsColumns)
{
    workOrders();
    // These four columns get recognisable values first because the change must not touch them.
    // They come back as U|K|20240101|KEEP after both steps.
    rawSql(u"UPDATE MOCTA SET TA013='U', TA031='K', TA040='20240101', TA041='KEEP' WHERE TA002='W3'"_s);
    const QString columns
        = u"SELECT TA003,TA004,TA005,TA006,TA007,TA008,TA009,TA010,TA011,TA012,TA014,TA015,TA016,"
          "TA017,TA018,TA019,TA020,TA021,TA022,TA023,TA024,TA025,TA026,TA027,TA028,TA029,TA030,"
          "TA032,TA033,TA034,TA035,TA036,TA037,TA038,TA039,TA042,TA043,TA044,TA045,TA046,TA047,"
          "TA048,TA013,TA031,TA040,TA041,FLAG FROM MOCTA WHERE TA002='W3'"_s;
    // Lists the values in the order of the select above, which skips TA013, TA031, TA040 and TA041
    // and reads them at the end. The change columns therefore map with a growing shift: TO006 goes
    // to TA003, TO014 to TA011, TO016 to TA014 and TO051 to TA048.
    auto expected = [](const QString &xSide, int xOffset, int xFlag) {
        QStringList values;
        for (int n : { 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16 })
            values << changeText(xSide, n);
        for (int n : { 17, 18, 19, 20 })
            values << exactNumber(n + xOffset + 0.5);
        for (int n : { 21, 22, 23 })
            values << xSide + QString::number(n);
        values << exactNumber(24 + xOffset + 0.5);
        for (int n = 25; n <= 40; ++n)
            values << changeText(xSide, n);
        values << xSide + u"45"_s << exactNumber(46 + xOffset + 0.5) << xSide + u"47"_s;
        for (int n : { 48, 49, 50 })
            values << exactNumber(n + xOffset + 0.5);
        values << xSide + u"51"_s << u"U|K|20240101|KEEP"_s << QString::number(xFlag);
        return values.join(u'|');
    };
    rolledBack(kWorkOrderTables, [&] {
        TUpdateMOCTA updater(u"TXNMOCI12"_s, dm->ADOConnection1, dm.get());
        auto [done, msg] = call(updater, workOrderChange(true), u"A"_s, { kToday });
        EXPECT_TRUE(done);
        EXPECT_EQ(msg, (QStringList { QString(), u"MOCTA"_s, u"MO01 W3"_s }));
        EXPECT_EQ(row(columns), expected(u"n"_s, 0, 6));
        // The second call works on the row the first one left, so FLAG goes from 6 to 7. The
        // structured names are reassigned with std::tie because they cannot be declared twice in
        // one scope.
        std::tie(done, msg) = call(updater, workOrderChange(true), u"B"_s, { kToday });
        EXPECT_TRUE(done);
        EXPECT_EQ(row(columns), expected(u"o"_s, 100, 7));
    });
}

// ===== material lines

// An issue or return line of work order W1 or W2 for ITEM1 or ITEM9.
QString materialLine(const QString &xOrder, const QString &xItem, const QString &xStatus = u"U"_s)
{
    return u"SELECT 'IS01' AS TE001,'0001' AS TE002,'0001' AS TE003,'%1' AS TE004,'WH1' AS TE008,'' AS TE009,"
           "'MO01' AS TE011,'%2' AS TE012,'L1' AS TE017,'L2' AS TE018,0.5 AS TE021,'PCS' AS MB004,'BOX' AS "
           "MB090,"
           "'PROD' AS TA006,'%3' AS TA013"_s.arg(xItem, xOrder, xStatus);
}

// Each posting changes two rows, the material line in MOCTB and the work order in MOCTA, so both
// are read back after the steps. The MOCTB updater carries the second change itself; no MOCTA
// updater is built here.
TEST_F(ManufacturingUpdatersTest, MaterialLinesOfIssuesAndReturns)
{
    workOrders();
    // The one stored line: 5 in TB004, 2 in TB005, 1 in TB020 and a first issue date of 20240301.
    // Columns left out here read as ~ afterwards, which separates an update of this line from an
    // insert that fills them.
    rows(u"MOCTB"_s, u"TB001,TB002,TB003,TB006,TB004,TB005,TB016,TB020,FLAG"_s,
        { { u"MO01"_s, u"W2"_s, u"ITEM1"_s, u""_s, 5, 2, u"20240301"_s, 1, 5 } });
    const QString line
        = u"SELECT TB004,TB005,TB007,TB008,TB009,TB010,TB011,TB012,TB013,TB014,TB015,TB016,TB018,"
          "TB019,TB020,TB021,COMPANY,CREATOR,USR_GROUP,CREATE_DATE,FLAG FROM MOCTB WHERE TB002='%1' AND "
          "TB003='%2'"_s;
    // A step without a date is posted on kToday. Another date is given where the case is about
    // TB016, which an earlier issue moves back and a later one leaves.
    struct Step {
        QString action;
        double quantity;
        QString date = kToday;
    };
    struct Case {
        const char *name;
        QString code, order, item, status;
        QList<Step> steps;
        QString line; // the material line as the query above reads it, or "-"
        // The order's status follows the material lines: an un-confirm that inserts -0.7 leaves
        // status 2, because the line's quantity is not zero, while 0.7 - 0.7 = 0 leads back to 1.
        QString order2; // TA011|TA012|FLAG
    };
    const QString issue = u"TXNMOCI03"_s, materialReturn = u"TXNMOCI04"_s;
    const QString audit = u"COMP|U1|G1|20240305|"_s;
    // An item not yet on the order is inserted with TB004 0, the posted quantity in TB005 and FLAG
    // 1. A return or an un-confirmed issue inserts it as well, with -0.7 and -0.5. TB016 then
    // tells the two apart: the un-confirmed issue writes an empty text, the return leaves the
    // column null. On ITEM1 the six fractions of the longest case cancel out to exactly 2, and
    // FLAG reaches 5 + 6 = 11.
    const QList<Case> cases {
        { "an unlisted item is inserted", issue, u"W1"_s, u"ITEM9"_s, u"U"_s, { { u"A"_s, 0.7 } },
            u"0|0.7|PCS||WH1||1|L1|L2|PROD|20240305|20240305|Y|0|0.5|BOX|"_s + audit + u"1"_s,
            u"2|20240305|6"_s },
        { "its un-confirm leaves 0 and the work order goes back to 1", issue, u"W1"_s, u"ITEM9"_s, u"U"_s,
            { { u"A"_s, 0.7 }, { u"B"_s, 0.7 } },
            u"0|0|PCS||WH1||1|L1|L2|PROD|20240305|20240305|Y|0|0|BOX|"_s + audit + u"2"_s, u"1||7"_s },
        { "TA013 N gives TB018 N", issue, u"W1"_s, u"ITEM9"_s, u"N"_s, { { u"A"_s, 0.7 } },
            u"0|0.7|PCS||WH1||1|L1|L2|PROD|20240305|20240305|N|0|0.5|BOX|"_s + audit + u"1"_s,
            u"2|20240305|6"_s },
        { "an un-confirmed issue inserts without TB016", issue, u"W1"_s, u"ITEM9"_s, u"U"_s,
            { { u"B"_s, 0.7 } }, u"0|-0.7|PCS||WH1||1|L1|L2|PROD|20240305||Y|0|-0.5|BOX|"_s + audit + u"1"_s,
            u"2||6"_s },
        { "an earlier issue moves TB016 back", issue, u"W2"_s, u"ITEM1"_s, u"U"_s,
            { { u"A"_s, 1.0 / 3, u"20240220"_s } },
            u"5|2.333333|~|~|~|~|~|~|~|~|~|20240220|~|~|1.5|~|~|~|~|~|6"_s, u"2|20240220|6"_s },
        { "a later one leaves it; fractions come back", issue, u"W2"_s, u"ITEM1"_s, u"U"_s,
            { { u"A"_s, 0.1, u"20240310"_s }, { u"A"_s, 0.7 }, { u"A"_s, 1.0 / 3 }, { u"B"_s, 0.7 },
                { u"B"_s, 1.0 / 3 }, { u"B"_s, 0.1 } },
            u"5|2|~|~|~|~|~|~|~|~|~|20240301|~|~|1|~|~|~|~|~|11"_s, u"2|20240301|11"_s },
        { "a return on a missing line inserts it negative", materialReturn, u"W1"_s, u"ITEM9"_s, u"U"_s,
            { { u"A"_s, 0.7 } }, u"0|-0.7|PCS||WH1||1|L1|L2|PROD|20240305|~|Y|0|-0.5|BOX|"_s + audit + u"1"_s,
            u"2||6"_s },
        { "a return and its un-confirm", materialReturn, u"W2"_s, u"ITEM1"_s, u"U"_s,
            { { u"A"_s, 1.0 / 3 }, { u"B"_s, 1.0 / 3 } },
            u"5|2|~|~|~|~|~|~|~|~|~|20240301|~|~|1|~|~|~|~|~|7"_s, u"2|20240301|7"_s },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        rolledBack(kWorkOrderTables, [&] {
            TUpdateMOCTB updater(c.code, dm->ADOConnection1, dm.get());
            for (const Step &step : c.steps) {
                const auto [done, msg] = call(updater, materialLine(c.order, c.item, c.status), step.action,
                    { step.date, step.quantity });
                EXPECT_TRUE(done);
                EXPECT_EQ(msg, (QStringList { QString(), u"MOCTB"_s, u"IS01 0001 0001"_s }));
            }
            EXPECT_EQ(row(line.arg(c.order, c.item)), c.line);
            EXPECT_EQ(
                row(u"SELECT TA011,TA012,FLAG FROM MOCTA WHERE TA002='"_s + c.order + u"'"_s), c.order2);
            EXPECT_TRUE(updater.AlertFile.isEmpty()) << updater.AlertFile.toStdString();
        });
    }
    // A line of no work order writes nothing; a missing work order only skips its step.
    rolledBack(kWorkOrderTables, [&] {
        TUpdateMOCTB updater(issue, dm->ADOConnection1, dm.get());
        auto [done, msg] = call(updater, materialLine(u""_s, u"ITEM9"_s), u"A"_s, { kToday, 1 });
        EXPECT_TRUE(done);
        EXPECT_EQ(msg.value(0), QString());
        // The fixture line is the single row, so a count of 1 shows that the source with an empty
        // order number inserted nothing.
        EXPECT_EQ(value(u"SELECT COUNT(*) FROM MOCTB"_s), u"1"_s);
        std::tie(done, msg) = call(updater, materialLine(u"W9"_s, u"ITEM9"_s), u"A"_s, { kToday, 1 });
        EXPECT_TRUE(done);
        // Without a MOCTA row for W9 the material line is inserted all the same; only the work
        // order's part of the posting falls away.
        EXPECT_EQ(row(u"SELECT TB005 FROM MOCTB WHERE TB002='W9'"_s), u"1"_s);
    });
    // A row another writer inserts meanwhile takes the quantities.
    rawSql(u"CREATE TRIGGER OTHER_MATERIAL_WRITER BEFORE INSERT ON MOCTB WHEN NEW.TB003='ITEM9' BEGIN "
           "INSERT INTO MOCTB (TB001,TB002,TB003,TB006,TB004,TB005,TB020,FLAG) VALUES "
           "(NEW.TB001,NEW.TB002,NEW.TB003,NEW.TB006,3,1,0,8); "
           "SELECT RAISE(FAIL,'Violation of PRIMARY KEY constraint ''PK_MOCTB''.'); END"_s);
    rolledBack(kWorkOrderTables, [&] {
        TUpdateMOCTB updater(issue, dm->ADOConnection1, dm.get());
        const auto [done, msg] = call(updater, materialLine(u"W1"_s, u"ITEM9"_s), u"A"_s, { kToday, 0.7 });
        EXPECT_TRUE(done) << msg.value(0).toStdString();
        // The quantities are added to the other writer's row: 1 + 0.7 = 1.7 in TB005 and 0 + 0.5
        // in TB020, with FLAG going from 8 to 9. TB004 keeps the 3 of that row.
        EXPECT_EQ(row(u"SELECT TB004,TB005,TB016,TB020,FLAG FROM MOCTB WHERE TB003='ITEM9'"_s),
            u"3|1.7|20240305|0.5|9"_s);
        // A level of 1 shows that recovering from the failed insert neither ended the case's
        // transaction nor left a nested one open.
        EXPECT_EQ(dm->ADOConnection1.transactionLevel(), 1);
    });
}

// Twenty asterisks in the item column mean that this side of a change has no line: on the new side
// the line is removed, on the old side it is added.
const QString kMarker = u"********************"_s;

// A change of a work order's materials names an old and a new item. Depending on which of them is
// kMarker the updater updates, inserts or deletes, and the un-confirm does the reverse with the
// old values.
TEST_F(ManufacturingUpdatersTest, MaterialLinesOfAWorkOrderChange)
{
    workOrders();
    rows(u"MOCTB"_s, u"TB001,TB002,TB003,TB006,TB004,TB005,TB007,TB016,TB017,TB018,TB020,FLAG"_s,
        { { u"MO01"_s, u"W2"_s, u"ITEM1"_s, u""_s, 5, 2, u"PCS"_s, u"20240301"_s, u"R1"_s, u"Y"_s, 1, 5 } });
    // Writes one MOCTP row, first the key, then 19 new values for TP004 to TP022 and 19 old ones
    // for TP104 to TP122. Their order is what ties them to the columns, TPn going to TB(n-1):
    // TP005 with 6.5 lands in TB004. The X and Z in TP019 and TP119 must not reach TB018, which
    // the expected lines show as Y or N.
    auto changeLine = [this](const QString &xLine, const QString &xNewItem, const QVariant &xOldItem) {
        QVariantList values { u"MO01"_s, u"W2"_s, xLine, xNewItem, 6.5, 0.7, u""_s, u"KG"_s, u"n9"_s,
            u"WH2"_s, u"n11"_s, u"2"_s, u"n13"_s, u"n14"_s, u"n15"_s, u"20240401"_s, u"20240402"_s, u"n18"_s,
            u"X"_s, 1.5, 0.1, u"CTN"_s };
        values << xOldItem << 5 << 2 << u""_s << u"PCS"_s << u"o9"_s << u"WH1"_s << u"o11"_s << u"1"_s
               << u"o13"_s << u"o14"_s << u"o15"_s << u"20240301"_s << u"20240301"_s << u"R1"_s << u"Z"_s << 0
               << 1 << u"BOX"_s;
        QStringList columns { u"TP001"_s, u"TP002"_s, u"TP003"_s };
        for (int n = 4; n <= 22; ++n)
            columns << u"TP%1"_s.arg(n, 3, 10, QChar(u'0'));
        for (int n = 104; n <= 122; ++n)
            columns << u"TP%1"_s.arg(n);
        rows(u"MOCTP"_s, columns.join(u','), { values });
    };
    const QString lines
        = u"SELECT TB003,TB004,TB005,TB006,TB007,TB008,TB009,TB010,TB011,TB012,TB013,TB014,TB015,"
          "TB016,TB017,TB018,TB019,TB020,TB021,FLAG FROM MOCTB WHERE TB002='W2' ORDER BY TB003"_s;
    // The line after a confirm, from TB004 to TB017. The tail differs by case and is added there,
    // with FLAG 6 for an updated line and 1 for an inserted one.
    const QString fresh = u"6.5|0.7||KG|n9|WH2|n11|2|n13|n14|n15|20240401|20240402|n18"_s;
    const QString before = u"ITEM1|5|2||PCS|~|~|~|~|~|~|~|~|20240301|R1|Y|~|1|~|5"_s;
    // Comes from the old side of the change, not from the stored row, so the columns that were
    // null before, such as TB008, hold o9 and the like after the un-confirm.
    const QString restored = u"ITEM1|5|2||PCS|o9|WH1|o11|1|o13|o14|o15|20240301|20240301|R1"_s;
    struct Case {
        const char *name;
        QString newItem, oldItem;
        QStringList actions;
        QStringList expected;
    };
    // Missing lines are treated differently by direction. A confirm that cannot find the old item
    // inserts the new line; an un-confirm that cannot find the new item writes nothing. A removed
    // line that is put back has TB018 N, where the updated and newly added ones have Y.
    const QList<Case> cases {
        { "a changed line", u"ITEM2"_s, u"ITEM1"_s, { u"A"_s },
            { u"ITEM2|"_s + fresh + u"|Y|1.5|0.1|CTN|6"_s } },
        { "and back", u"ITEM2"_s, u"ITEM1"_s, { u"A"_s, u"B"_s }, { restored + u"|Y|0|1|BOX|7"_s } },
        { "an added line is inserted", u"ITEM3"_s, kMarker, { u"A"_s },
            { before, u"ITEM3|"_s + fresh + u"|Y|1.5|0.1|CTN|1"_s } },
        { "and deleted again", u"ITEM3"_s, kMarker, { u"A"_s, u"B"_s }, { before } },
        { "a removed line is deleted", kMarker, u"ITEM1"_s, { u"A"_s }, {} },
        { "and inserted back from the old values", kMarker, u"ITEM1"_s, { u"A"_s, u"B"_s },
            { restored + u"|N|0|1|BOX|1"_s } },
        { "a changed line whose old line is missing is inserted", u"ITEM2"_s, u"ITEM7"_s, { u"A"_s },
            { before, u"ITEM2|"_s + fresh + u"|Y|1.5|0.1|CTN|1"_s } },
        { "a removed line that is missing stays missing", kMarker, u"ITEM7"_s, { u"A"_s }, { before } },
        { "an un-confirm that finds no line", u"ITEM4"_s, u"ITEM1"_s, { u"B"_s }, { before } },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // MOCTP joins the list because the change row is written inside the case, so that each
        // case starts with an empty MOCTP and its select returns that single row.
        rolledBack(kWorkOrderTables + QStringList { u"MOCTP"_s }, [&] {
            changeLine(u"0001"_s, c.newItem, c.oldItem);
            TUpdateMOCTB updater(u"TXNMOCI12"_s, dm->ADOConnection1, dm.get());
            for (const QString &action : c.actions) {
                const auto [done, msg] = call(
                    updater, u"SELECT MOCTP.*,'c' AS TO021,'d' AS TO121 FROM MOCTP"_s, action, { kToday });
                EXPECT_TRUE(done) << msg.value(0).toStdString();
                // The key uses the new item even when it is the row of asterisks, and ends with a
                // space because the last part of the key, an empty text, still gets its separator.
                EXPECT_EQ(msg, (QStringList { QString(), u"MOCTB"_s, u"MO01 W2 "_s + c.newItem + u" "_s }));
            }
            EXPECT_EQ(rowList(lines), c.expected);
        });
    }
}

// ===== subcontract prices

// The receipt line of ITEM with a price; MA001 null: no supplier.
QString priceReceipt(const QString &xItem, const QString &xKind, const QString &xSupplier = u"'S1'"_s)
{
    return u"SELECT 'SR01' AS TI001,'0001' AS TI002,'0001' AS TI003,'%1' AS TI004,'' AS TI015,'' AS TI023,"
           "12 AS TI024,1.5 AS TI026,'S1' AS TH005,'NTD' AS TH007,'1' AS TH015,%2 AS MA001,'%3' AS MQ018"_s
               .arg(xItem, xSupplier, xKind);
}

// A receipt updates the price row in force on its date, or inserts one if the item has none. Of
// the three ITEM1 rows, which differ in MA012, just the middle one may change.
TEST_F(ManufacturingUpdatersTest, SubcontractPricesFromReceipts)
{
    rows(u"MOCMA"_s, u"MA001,MA002,MA003,MA004,MA010,MA012,MA013,MA005,MA006,MA007,MA008,MA009,MA011,FLAG"_s,
        { { u"ITEM1"_s, u""_s, u"S1"_s, u""_s, u"NTD"_s, u"20240101"_s, u""_s, 10, 1, u"20240101"_s, u""_s,
              u"20240201"_s, u"N"_s, 5 },
            // ended before the receipt
            { u"ITEM1"_s, u""_s, u"S1"_s, u""_s, u"NTD"_s, u"20231001"_s, u"20240101"_s, 8, 1, u"20231001"_s,
                u"20231001"_s, u"20231201"_s, u"N"_s, 5 },
            // not in force yet
            { u"ITEM1"_s, u""_s, u"S1"_s, u""_s, u"NTD"_s, u"20240401"_s, u""_s, 11, 1, u"20240401"_s, u""_s,
                u""_s, u"N"_s, 5 } });
    const QString prices = u"SELECT MA001,MA012,MA013,MA005,MA006,MA007,MA008,MA009,MA011,MA014,MA015,MA016,"
                           "COMPANY,CREATOR,FLAG FROM MOCMA ORDER BY MA001,MA012"_s;
    // The ended row and the one not yet in force are expected unchanged in each case, with FLAG
    // still 5. Had the updater chosen its row without looking at MA012 and MA013, one of these
    // texts would differ.
    const QString old1 = u"ITEM1|20231001|20240101|8|1|20231001|20231001|20231201|N|~|~|~|~|~|5"_s;
    const QString later1 = u"ITEM1|20240401||11|1|20240401|||N|~|~|~|~|~|5"_s;
    struct Case {
        const char *name;
        QString sql, action, date;
        double price;
        QString current; // ITEM1's current row, then an ITEM2 row or nothing
        QString added = {};
        QStringList msg = { QString() };
    };
    // A new price sets MA005, MA007, MA008 and MA009. With a price of 0, or MQ018 N, the price and
    // MA007 stay and the receipt dates move. MA009 only goes forward: a receipt of 20240115 sets
    // MA007 and MA008 but leaves MA009 at 20240201. An insert takes 12 and 1.5 from the receipt
    // and starts on the receipt date.
    const QList<Case> cases {
        { "un-confirmed: untouched", priceReceipt(u"ITEM1"_s, u"Y"_s), u"B"_s, kToday, 12,
            u"ITEM1|20240101||10|1|20240101||20240201|N|~|~|~|~|~|5"_s, {}, { u"skip"_s } },
        { "no supplier: untouched", priceReceipt(u"ITEM1"_s, u"Y"_s, u"NULL"_s), u"A"_s, kToday, 12,
            u"ITEM1|20240101||10|1|20240101||20240201|N|~|~|~|~|~|5"_s, {}, { u"skip"_s } },
        { "a new price", priceReceipt(u"ITEM1"_s, u"Y"_s), u"A"_s, kToday, 12.5,
            u"ITEM1|20240101||12.5|1|20240305|20240305|20240305|N|~|~|~|~|~|6"_s },
        { "a price of 0 moves the receipt dates only", priceReceipt(u"ITEM1"_s, u"Y"_s), u"A"_s, kToday, 0,
            u"ITEM1|20240101||10|1|20240101|20240305|20240305|N|~|~|~|~|~|6"_s },
        { "MQ018 N keeps the price", priceReceipt(u"ITEM1"_s, u"N"_s), u"A"_s, kToday, 12.5,
            u"ITEM1|20240101||10|1|20240101|20240305|20240305|N|~|~|~|~|~|6"_s },
        { "an earlier receipt leaves MA009", priceReceipt(u"ITEM1"_s, u"Y"_s), u"A"_s, u"20240115"_s, 12.5,
            u"ITEM1|20240101||12.5|1|20240115|20240115|20240201|N|~|~|~|~|~|6"_s },
        { "the first receipt of an item inserts its price", priceReceipt(u"ITEM2"_s, u"Y"_s), u"A"_s, kToday,
            12, u"ITEM1|20240101||10|1|20240101||20240201|N|~|~|~|~|~|5"_s,
            u"ITEM2|20240305||12|1.5|20240305|20240305|20240305|Y||N||COMP|U1|1"_s },
        { "not with MQ018 N", priceReceipt(u"ITEM2"_s, u"N"_s), u"A"_s, kToday, 12,
            u"ITEM1|20240101||10|1|20240101||20240201|N|~|~|~|~|~|5"_s, {}, { u"skip"_s } },
        { "nor with a price of 0", priceReceipt(u"ITEM2"_s, u"X"_s), u"A"_s, kToday, 0,
            u"ITEM1|20240101||10|1|20240101||20240201|N|~|~|~|~|~|5"_s, {}, { u"skip"_s } },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        rolledBack({ u"MOCMA"_s }, [&] {
            TUpdateMOCMA updater(u"TXNMOCI11"_s, dm->ADOConnection1, dm.get());
            const auto [done, msg] = call(updater, c.sql, c.action, { c.date, c.price });
            EXPECT_TRUE(done);
            EXPECT_EQ(msg.value(0), c.msg.value(0));
            // The double spaces are the empty MA002 and MA004 of the key, which keep their places
            // between item, supplier and currency.
            EXPECT_EQ(msg.value(2), c.sql.contains(u"ITEM2"_s) ? u"ITEM2  S1  NTD"_s : u"ITEM1  S1  NTD"_s);
            // Follows the order of the query, by item and then by MA012: 20231001, 20240101,
            // 20240401, and an inserted ITEM2 row last.
            QStringList expected { old1, c.current, later1 };
            if (!c.added.isEmpty())
                expected << c.added;
            EXPECT_EQ(rowList(prices), expected);
        });
    }
    // A refused insert is shown; the line goes on in its transaction without the row.
    failWrites(u"MOCMA"_s, u"INSERT"_s, u"1=1"_s, u"price locked"_s);
    rolledBack({ u"MOCMA"_s }, [&] {
        // A write made before the updater runs. If the refused insert led the updater to roll
        // back, this change would be lost, so reading KEPT afterwards proves that the transaction
        // went on.
        dm->ADOConnection1.execute(u"UPDATE MOCMA SET MA014='KEPT' WHERE MA012='20240101'"_s);
        shownBoxes();
        TUpdateMOCMA updater(u"TXNMOCI06"_s, dm->ADOConnection1, dm.get());
        const auto [done, msg] = call(updater, priceReceipt(u"ITEM2"_s, u"Y"_s), u"A"_s, { kToday, 12 });
        // A refused insert does not fail the line here: update returns true with an empty first
        // text and no alert, and the user sees it in one message box. A refused update of MOCMA,
        // by contrast, fails the line in AFailedWriteFailsTheLineWithItsAlert.
        EXPECT_TRUE(done);
        EXPECT_EQ(msg.value(0), QString());
        const QStringList boxes = shownBoxes();
        ASSERT_EQ(boxes.size(), 1);
        EXPECT_TRUE(boxes[0].contains(u"price locked"_s)) << boxes[0].toStdString();
        EXPECT_EQ(value(u"SELECT COUNT(*) FROM MOCMA WHERE MA001='ITEM2'"_s), u"0"_s);
        EXPECT_EQ(dm->ADOConnection1.transactionLevel(), 1);
        EXPECT_EQ(value(u"SELECT MA014 FROM MOCMA WHERE MA012='20240101'"_s), u"KEPT"_s);
        EXPECT_TRUE(updater.AlertFile.isEmpty());
    });
}

// A price document writes a whole MOCMA row under item, supplier, currency and start date. MA007
// holds the date of the last change and guards the row: a document posted on 20240305 replaces a
// row of 20240301 but not one of 20240310.
TEST_F(ManufacturingUpdatersTest, SubcontractPricesFromPriceDocuments)
{
    // Both documents price the same item for the same key and start date, so confirming or
    // un-confirming 0002 touches the very row that 0001 would produce. Document 0001 is confirmed
    // and serves as the one to fall back on.
    rows(u"MOCTM"_s, u"TM001,TM002,TM003,TM004,TM005,TM006,TM007"_s,
        { { u"PD01"_s, u"0001"_s, u"20240101"_s, u"S1"_s, u"NTD"_s, u"Y"_s, u"h1"_s },
            { u"PD01"_s, u"0002"_s, u"20240201"_s, u"S1"_s, u"NTD"_s, u"N"_s, u"h2"_s } });
    rows(u"MOCTN"_s, u"TN001,TN002,TN003,TN004,TN007,TN008,TN009,TN010,TN011,TN012,TN014,TN015,TN016"_s,
        { { u"PD01"_s, u"0001"_s, u"0001"_s, u"ITEM1"_s, u"A"_s, u"B"_s, 9, 0.1, u"20240301"_s, u""_s, u"Y"_s,
              u"Y"_s, u"l1"_s },
            { u"PD01"_s, u"0002"_s, u"0001"_s, u"ITEM1"_s, u"A"_s, u"B"_s, 9.7, 0.7, u"20240301"_s,
                u"20241231"_s, u"N"_s, u"N"_s, u"l2"_s } });
    const QString document
        = u"SELECT TN004,TN007,TN008,TN009,TN010,TN011,TN012,TN015,TN016,TM004,TM005,TM006,"
          "TM007 FROM MOCTN JOIN MOCTM ON TM001=TN001 AND TM002=TN002 WHERE TN002='0002'"_s;
    const QString prices
        = u"SELECT MA001,MA002,MA003,MA004,MA010,MA012,MA013,MA005,MA006,MA007,MA008,MA009,MA011,"
          "MA014,MA015,MA016,FLAG FROM MOCMA"_s;
    // The placeholder stands for MA008 and MA009. An inserted row has two empty texts there, while
    // an updated row keeps its nulls, which read as ~|~.
    const QString fromDocument2 = u"ITEM1|A|S1|B|NTD|20240301|20241231|9.7|0.7|20240305|%1|N|h2|N|l2|"_s;
    struct Case {
        const char *name;
        QString existing; // MA007 of an existing row, or none
        QStringList actions;
        QStringList expected;
    };
    // The un-confirm removes the row and inserts it again from document 0001: price 9, quantity
    // 0.1, no end date, and MA007 set to that document's date of 20240101. FLAG 1 shows that the
    // row is a new one.
    const QList<Case> cases {
        { "a new row", QString(), { u"A"_s }, { fromDocument2.arg(u"|"_s) + u"1"_s } },
        { "a row changed before", u"20240301"_s, { u"A"_s }, { fromDocument2.arg(u"~|~"_s) + u"6"_s } },
        { "a row changed later stays", u"20240310"_s, { u"A"_s },
            { u"ITEM1|A|S1|B|NTD|20240301|~|1|1|20240310|~|~|~|~|~|~|5"_s } },
        { "the un-confirm puts back the latest other confirmed document", u"20240305"_s, { u"B"_s },
            { u"ITEM1|A|S1|B|NTD|20240301||9|0.1|20240101|||Y|h1|Y|l1|1"_s } },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        rolledBack({ u"MOCMA"_s, u"MOCTN"_s }, [&] {
            if (!c.existing.isEmpty())
                rows(u"MOCMA"_s, u"MA001,MA002,MA003,MA004,MA010,MA012,MA005,MA006,MA007,FLAG"_s,
                    { { u"ITEM1"_s, u"A"_s, u"S1"_s, u"B"_s, u"NTD"_s, u"20240301"_s, 1, 1, c.existing,
                        5 } });
            TUpdateMOCMA updater(u"TXNMOCI10"_s, dm->ADOConnection1, dm.get());
            for (const QString &action : c.actions) {
                const auto [done, msg] = call(updater, document, action, { kToday });
                EXPECT_TRUE(done);
                EXPECT_EQ(msg, (QStringList { QString(), u"MOCMA"_s, u"ITEM1 A S1 B NTD 20240301 "_s }));
            }
            EXPECT_EQ(rowList(prices), c.expected);
        });
    }
    // Without another confirmed document the un-confirm only deletes.
    rolledBack({ u"MOCMA"_s, u"MOCTN"_s }, [&] {
        // With TN014 N on both lines document 0001 no longer counts as confirmed, so the
        // un-confirm has nothing to put back and the table ends up empty.
        dm->ADOConnection1.execute(u"UPDATE MOCTN SET TN014='N'"_s);
        TUpdateMOCMA updater(u"TXNMOCI10"_s, dm->ADOConnection1, dm.get());
        EXPECT_TRUE(call(updater, document, u"A"_s, { kToday }).first);
        EXPECT_TRUE(call(updater, document, u"B"_s, { kToday }).first);
        EXPECT_EQ(rowList(prices), QStringList {});
    });
}

// ===== subcontract receipt totals

TEST_F(ManufacturingUpdatersTest, SubcontractReceiptTotals)
{
    rows(u"CMSMF"_s, u"MF001,MF004"_s, { { u"NTD"_s, u"2"_s }, { u"JPY"_s, u"0"_s } });
    // TH021 and TH034 start at 7, a value that no sum gives, so the result shows which of the two
    // a code writes: the receipt code sets TH021 and leaves TH034, the inspection code does the
    // opposite.
    rows(u"MOCTH"_s, u"TH001,TH002,TH007,TH021,TH034,FLAG"_s,
        { { u"SR01"_s, u"0001"_s, u"NTD"_s, 7, 7, 5 }, { u"SR01"_s, u"0002"_s, u"JPY"_s, 7, 7, 5 },
            { u"SR01"_s, u"0003"_s, u"XXX"_s, 7, 7, 5 }, { u"SR01"_s, u"0004"_s, u"NTD"_s, 7, 7, 5 } });
    // The two lines are chosen to land on a half: 1.1 + 1.245 = 2.345 and -1 - 1.345 = -2.345.
    // Receipt 0004 gets no lines, and its totals must then become 0 and not null.
    for (const QString &receipt : { u"0001"_s, u"0002"_s, u"0003"_s })
        rows(u"MOCTI"_s, u"TI001,TI002,TI003,TI025,TI026,TI027,TI019,TI044,TI045,TI046,TI047,TI017"_s,
            { { u"SR01"_s, receipt, u"0001"_s, 1.1, -1, 0.2, 0.1, 1, 0.5, 1, 0, 1.0 / 3 },
                { u"SR01"_s, receipt, u"0002"_s, 1.245, -1.345, 0.3, 0.7, 2, 0.5, 0, 1, 0.7 } });
    const QString totals
        = u"SELECT TH018,TH019,TH020,TH021,TH022,TH027,TH031,TH032,TH034,FLAG FROM MOCTH WHERE "
          "TH002='%1'"_s;
    struct Case {
        const char *name;
        QString code, receipt, action, expected;
    };
    // Two decimals turn 2.345 into 2.35 and -2.345 into -2.35. With MF004 0 the same sums become 2
    // and -2, and 0.2 + 0.3 = 0.5 becomes 1. TH022 stays 0.8 even then, so it is not rounded by
    // currency. TXNQMSI08 writes 2.345 as it is, and 1/3 + 0.7 as 1.033333.
    const QList<Case> cases {
        { "two decimals, half away from zero", u"TXNMOCI11"_s, u"0001"_s, u"A"_s,
            u"2.35|-2.35|1|0.5|0.8|3|1|1|7|5"_s },
        { "un-confirmed alike", u"TXNMOCI11"_s, u"0001"_s, u"B"_s, u"2.35|-2.35|1|0.5|0.8|3|1|1|7|5"_s },
        { "MF004 0", u"TXNMOCI11"_s, u"0002"_s, u"A"_s, u"2|-2|1|1|0.8|3|1|1|7|5"_s },
        { "a missing currency rounds to 2", u"TXNMOCI11"_s, u"0003"_s, u"A"_s,
            u"2.35|-2.35|1|0.5|0.8|3|1|1|7|5"_s },
        { "a receipt without lines", u"TXNMOCI11"_s, u"0004"_s, u"A"_s, u"0|0|0|0|0|0|0|0|7|5"_s },
        { "the inspection writes the sums unrounded", u"TXNQMSI08"_s, u"0001"_s, u"A"_s,
            u"2.345|-2.345|1|7|0.8|3|1|1|1.033333|5"_s },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        rolledBack({ u"MOCTH"_s }, [&] {
            TUpdateMOCTH updater(c.code, dm->ADOConnection1, dm.get());
            const QString currency = value(u"SELECT TH007 FROM MOCTH WHERE TH002='"_s + c.receipt + u"'"_s);
            // The receipt key is given under three pairs of names, TH, TI and TD, so that one
            // source serves both codes; the inspection names the receipt in TD001 and TD002.
            const QString sql
                = u"SELECT 'SR01' AS TH001,'%1' AS TH002,'%2' AS TH007,'SR01' AS TI001,'%1' AS TI002,"
                  "'SR01' AS TD001,'%1' AS TD002"_s.arg(c.receipt, currency);
            const auto [done, msg] = call(updater, sql, c.action, { kToday, u"DEMO"_s, u"1"_s });
            EXPECT_TRUE(done);
            EXPECT_EQ(msg, (QStringList { QString(), u"MOCTH"_s, u"SR01 "_s + c.receipt }));
            EXPECT_EQ(row(totals.arg(c.receipt)), c.expected);
        });
    }
    // A missing header is no failure.
    rolledBack({ u"MOCTH"_s }, [&] {
        TUpdateMOCTH updater(u"TXNMOCI11"_s, dm->ADOConnection1, dm.get());
        const auto [done, msg] = call(updater,
            u"SELECT 'SR01' AS TH001,'0009' AS TH002,'NTD' AS TH007,'SR01' AS TI001,'0009' AS TI002"_s,
            u"A"_s, { kToday });
        EXPECT_TRUE(done);
        EXPECT_EQ(msg.value(0), QString());
    });
}

// ===== bills of material

// The source array of the header update: confirm moves TB104 to TB004.
QVariantList bomHeaderSource(bool xConfirm, const QString &xOld = u"P"_s, const QString &xNew = u"Q"_s)
{
    if (xConfirm)
        return { u"DEMO"_s, kToday, xOld, xNew, u"a2"_s, u"a3"_s, 2.5, u"a5"_s, u"CS01"_s, u"0001"_s,
            u"0001"_s, u"0002"_s };
    return { u"DEMO"_s, kToday, xNew, xOld, u"b2"_s, u"b3"_s, 1, u"b5"_s, u"OLD"_s, u"OLD0001"_s, u"0001"_s,
        u"0001"_s };
}

// Adds a bill of material P with three components and one change line that turns it into Q. The
// change covers the three kinds of component change, and component 0003 is left out of it to show
// what happens to the rest.
class BomUpdatersTest : public ManufacturingUpdatersTest {
protected:
    void SetUp() override
    {
        // The base class has to set up first, since the rows below need its tables and connection.
        ManufacturingUpdatersTest::SetUp();
        rows(u"BOMMC"_s, u"MC001,MC002,MC003,MC004,MC005,MC006,MC007,MC008,MC009,MODI_DATE,FLAG"_s,
            { { u"P"_s, u"b2"_s, u"b3"_s, 1, u"b5"_s, u"OLD"_s, u"OLD0001"_s, u"0001"_s, u"0001"_s,
                u"20240101"_s, 5 } });
        const QString columns
            = u"MD001,MD002,MD003,MD004,MD005,MD006,MD007,MD008,MD009,MD010,MD011,MD012,MD013,"
              "MD014,MD015,MD016,MD017,MD018,MD019,MD020,MD021,MD022,MD023,FLAG"_s;
        // The third component has FLAG 999, so moving it to Q also checks that the counter starts
        // again at 1.
        rows(u"BOMMD"_s, columns,
            { component(u"0001"_s, u"C1"_s, u"o", 1, 5), component(u"0002"_s, u"C2"_s, u"o", 2, 5),
                component(u"0003"_s, u"C3"_s, u"o", 3, 999) });
        // The change line P to Q: 0001 changed, 0002 removed, 0004 added.
        rows(u"BOMTB"_s, u"TB001,TB002,TB003,TB004,TB104"_s,
            { { u"CS01"_s, u"0001"_s, u"0001"_s, u"Q"_s, u"P"_s } });
        QStringList tc { u"TC001"_s, u"TC002"_s, u"TC003"_s };
        for (int n = 4; n <= 25; ++n)
            tc << u"TC%1"_s.arg(n, 3, 10, QChar(u'0'));
        for (int n = 104; n <= 125; ++n)
            tc << u"TC%1"_s.arg(n);
        // The second line has number 0005 on its new side but no item there, which makes it a
        // removal of 0002. The third has an item only on the new side and so adds 0004.
        rows(u"BOMTC"_s, tc.join(u','),
            { changeComponent(u"0001"_s, u"0001"_s, u"C1N"_s, u"C1"_s),
                changeComponent(u"0005"_s, u"0002"_s, QString(), u"C2"_s),
                changeComponent(u"0004"_s, QString(), u"C4"_s, QString()) });
    }

    // A BOMMD row of P: values "<side>n" for the texts, xNumber + 0.1 ... for the numbers.
    static QVariantList component(
        const QString &xLine, const QString &xItem, const char16_t *xSide, double xNumber, int xFlag)
    {
        const QString side = QString::fromUtf16(xSide);
        auto t = [&](int xColumn) { return QVariant(side + QString::number(xColumn)); };
        return { u"P"_s, xLine, xItem, t(4), t(5), xNumber + 0.1, xNumber + 0.2, xNumber + 0.3, t(9), t(10),
            u"20240101"_s, t(12), t(13), t(14), u""_s, u"note"_s, t(17), xNumber + 0.7, t(19), t(20), t(21),
            t(22), t(23), xFlag };
    }

    // A BOMTC line: the new side from TC004 and the old side from TC104, each the
    // component's values as component() writes them (new "n", old "o").
    static QVariantList changeComponent(
        const QString &xLine, const QString &xOldLine, const QString &xNewItem, const QString &xOldItem)
    {
        QVariantList values { u"CS01"_s, u"0001"_s, u"0001"_s };
        auto side = [&](const QString &xKey, const QString &xItem, const QString &xLetter, double xNumber) {
            values << QVariant(xKey.isEmpty() ? xLine : xKey);
            if (xItem.isEmpty()) {
                for (int n = 5; n <= 25; ++n)
                    values << QVariant();
                return;
            }
            auto t = [&](int xColumn) { return QVariant(xLetter + QString::number(xColumn)); };
            // TC(n+2) carries MDn. The texts x17 and x18 stand where MD015 and MD016 would be read
            // from, and the expected components contain neither of them, so these two columns are
            // not copied from the change.
            values << QVariant(xItem) << t(4) << t(5) << xNumber + 0.1 << xNumber + 0.2 << xNumber + 0.3
                   << t(9) << t(10) << u"20240101"_s << t(12) << t(13) << t(14) << u"x17"_s << u"x18"_s
                   << t(17) << xNumber + 0.7 << t(19) << t(20) << t(21) << t(22) << t(23);
        };
        side(xLine, xNewItem, u"n"_s, 7);
        side(xOldLine, xOldItem, u"o"_s, xOldLine == u"0002"_s ? 2 : 1);
        return values;
    }

    // The change line's header then components, as its engine calls them.
    bool changeBom(const QString &xAction, QStringList *xMessages = nullptr)
    {
        TUpdateBOMMC header(u"TXNBOMI04"_s, dm->ADOConnection1, dm.get());
        TUpdateBOMMD components(u"TXNBOMI04"_s, dm->ADOConnection1, dm.get());
        QVariant msg;
        const bool confirm = xAction == u"A"_s;
        if (!header.update(
                QVariant(bomHeaderSource(confirm)), xAction, msg, QVariantList { kToday }, userData()))
            return false;
        if (xMessages)
            *xMessages << msg.toStringList();
        auto line = source(u"SELECT TB001,TB002,TB003 FROM BOMTB"_s);
        const bool done = components.update(*line, xAction, msg, QVariantList { kToday }, userData());
        if (xMessages)
            *xMessages << msg.toStringList();
        return done;
    }

    const QString header
        = u"SELECT MC001,MC002,MC003,MC004,MC005,MC006,MC007,MC008,MC009,MODI_DATE,COMPANY,MODIFIER,FLAG FROM BOMMC"_s;
    const QString components
        = u"SELECT MD001,MD002,MD003,MD004,MD006,MD007,MD008,MD011,MD014,MD015,MD016,MD017,"
          "MD018,MD023,FLAG FROM BOMMD ORDER BY MD001,MD002"_s;
};

// Confirms the change and un-confirms it in one transaction. The whole bill moves from P to Q and
// back, including component 0003, which the change line does not mention.
TEST_F(BomUpdatersTest, AChangeRenamesTheBomAndMovesItsComponents)
{
    const QStringList tables { u"BOMMC"_s, u"BOMMD"_s };
    rolledBack(tables, [&] {
        const Snapshot before = snapshot(tables);
        QStringList messages;
        ASSERT_TRUE(changeBom(u"A"_s, &messages));
        EXPECT_EQ(messages,
            (QStringList {
                QString(), u"BOMMC"_s, u"CS01 0001 0001"_s, QString(), u"BOMMD"_s, u"CS01 0001 0001"_s }));
        EXPECT_EQ(row(header), u"Q|a2|a3|2.5|a5|CS01|0001|0001|0002|20240305|COMP|U1|6"_s);
        // Component 0001 is rewritten from the new side, 0002 is gone, and 0004 is inserted with a
        // generated remark ending in the date. An inserted row has FLAG 1 and the rewritten one 6;
        // 0003 has gone from 999 to 1.
        EXPECT_EQ(rowList(components),
            (QStringList { u"Q|0001|C1N|n4|7.1|7.2|7.3|20240101|n14||note|n17|7.7|n23|6"_s,
                u"Q|0003|C3|o4|3.1|3.2|3.3|20240101|o14||note|o17|3.7|o23|1"_s,
                u"Q|0004|C4|n4|7.1|7.2|7.3|20240101|n14||新增元件品號20240305|n17|7.7|n23|1"_s }));
        ASSERT_TRUE(changeBom(u"B"_s));
        EXPECT_EQ(row(header), u"P|b2|b3|1|b5|OLD|OLD0001|0001|0001|20240305|COMP|U1|7"_s);
        // 0002 is inserted again, hence FLAG 1 and an empty MD016 where the fixture had "note".
        // That is why MD016 is among the columns the comparison below ignores, along with the
        // audit columns.
        EXPECT_EQ(rowList(components),
            (QStringList { u"P|0001|C1|o4|1.1|1.2|1.3|20240101|o14||note|o17|1.7|o23|7"_s,
                u"P|0002|C2|o4|2.1|2.2|2.3|20240101|o14|||o17|2.7|o23|1"_s,
                u"P|0003|C3|o4|3.1|3.2|3.3|20240101|o14||note|o17|3.7|o23|2"_s }));
        // What the change does not carry comes back as it was.
        EXPECT_EQ(diff(before, snapshot(tables),
                      { u"FLAG"_s, u"MODI_DATE"_s, u"COMPANY"_s, u"MODIFIER"_s, u"CREATOR"_s, u"USR_GROUP"_s,
                          u"CREATE_DATE"_s, u"BOMMD.MD016"_s }),
            QStringList {});
    });
}

// Renaming P to Q when Q exists runs into the key of BOMMC. This fails the line: update returns
// false, the database's text goes to Msg and the alert, and no box is shown.
TEST_F(BomUpdatersTest, ARenameOntoAnExistingBomFailsTheLine)
{
    rows(u"BOMMC"_s, u"MC001,FLAG"_s, { { u"Q"_s, 1 } });
    rolledBack({ u"BOMMC"_s, u"BOMMD"_s }, [&] {
        shownBoxes();
        TUpdateBOMMC header(u"TXNBOMI04"_s, dm->ADOConnection1, dm.get());
        QVariant msg;
        EXPECT_FALSE(
            header.update(QVariant(bomHeaderSource(true)), u"A"_s, msg, QVariantList { kToday }, userData()));
        const QStringList texts = msg.toStringList();
        EXPECT_FALSE(texts.value(0).isEmpty());
        // The alert is compared to the letter, with the transaction code, the table, a fixed
        // position mark and a carriage return at the end. The middle part comes from Msg because
        // the wording is the database's own.
        EXPECT_EQ(header.AlertFile, u"TRANSMANAGERS-TXNBOMI04:BOMMC LINE[138] "_s + texts.value(0) + u'\r');
        EXPECT_EQ(shownBoxes(), QStringList {});
    });
    // A header that is missing is passed over.
    rolledBack({ u"BOMMC"_s }, [&] {
        TUpdateBOMMC header(u"TXNBOMI04"_s, dm->ADOConnection1, dm.get());
        QVariant msg;
        EXPECT_TRUE(header.update(
            QVariant(bomHeaderSource(true, u"Z"_s)), u"A"_s, msg, QVariantList { kToday }, userData()));
        EXPECT_EQ(msg.toStringList().value(0), QString());
    });
}

// Builds bill N1 from the source item J1: update2 of the header updater writes BOMMC and marks the
// source in MJ011, then the component updater copies the BOMMK lines.
TEST_F(BomUpdatersTest, ANewBomFromItsSourceRows)
{
    rows(u"BOMMJ"_s, u"MJ001,MJ004,MJ005,MJ009,MJ010,MJ011"_s,
        { { u"J1"_s, 4.5, u"j5"_s, u"0007"_s, u"j10"_s, u"N"_s } });
    rows(u"BOMMI"_s, u"MI001,MI006"_s, { { u"K2"_s, u"K2NEW"_s } });
    QStringList mk { u"MK001"_s, u"MK002"_s, u"MK003"_s, u"MK006"_s, u"MK007"_s, u"MK008"_s, u"MK018"_s,
        u"MK019"_s };
    for (int n : { 9, 10, 11, 12, 13, 14, 16, 17, 20, 21, 22, 23, 24 })
        mk << u"MK%1"_s.arg(n, 3, 10, QChar(u'0'));
    // The last of the named values is MK019. With 1 the component is to be replaced by the item
    // that BOMMI gives for it, so K2 becomes K2NEW; with 0 it is taken over as it is.
    auto part = [](const QString &xLine, const QString &xItem, const QString &xReplace) {
        QVariantList values { u"J1"_s, xLine, xItem, 1.1, 1.2, 1.3, 1.7, xReplace };
        for (int n : { 9, 10, 11, 12, 13, 14, 16, 17, 20, 21, 22, 23, 24 })
            values << u"k%1"_s.arg(n);
        return values;
    };
    rows(u"BOMMK"_s, mk.join(u','), { part(u"0002"_s, u"K2"_s, u"1"_s), part(u"0001"_s, u"K1"_s, u"0"_s) });
    const QString jSource = u"SELECT * FROM BOMMJ"_s;
    rolledBack({ u"BOMMC"_s, u"BOMMD"_s, u"BOMMJ"_s }, [&] {
        TUpdateBOMMC header(u"TXNBOMI13"_s, dm->ADOConnection1, dm.get());
        auto line = source(jSource);
        QVariant msg;
        // The list adds the new item and the mark for MJ011 to the date. MC009 starts at 0000
        // although the source has 0007 in MJ009.
        ASSERT_TRUE(header.update2(*line, u"A"_s, msg, QVariantList { kToday, u"N1"_s, u"Y"_s }, userData()));
        EXPECT_EQ(msg.toStringList(), (QStringList { QString(), u"BOMMC"_s, u"J1"_s }));
        EXPECT_EQ(
            row(u"SELECT MC001,MC002,MC004,MC005,MC006,MC009,MC010,CREATOR,FLAG FROM BOMMC WHERE MC001='N1'"_s),
            u"N1||4.5|j5||0000|j10|U1|1"_s);
        EXPECT_EQ(value(u"SELECT MJ011 FROM BOMMJ"_s), u"Y"_s);
        TUpdateBOMMD parts(u"TXNBOMI13"_s, dm->ADOConnection1, dm.get());
        // The same source line is used for both updaters, and the header has to be there first.
        // The query sorts by MD002 because the source lines were stored in reverse order.
        ASSERT_TRUE(parts.update(*line, u"A"_s, msg, QVariantList { kToday, u"N1"_s }, userData()));
        EXPECT_EQ(
            rowList(u"SELECT MD001,MD002,MD003,MD004,MD006,MD008,MD009,MD014,MD015,MD016,MD017,MD018,MD019,"
                    "MD023,FLAG FROM BOMMD WHERE MD001='N1' ORDER BY MD002"_s),
            (QStringList { u"N1|0001|K1||1.1|1.3|k9|k14||k16|k17|1.7|k20|k24|1"_s,
                u"N1|0002|K2NEW||1.1|1.3|k9|k14||k16|k17|1.7|k20|k24|1"_s }));
    });
    // The refusals: the header exists; a component to replace has no BOMMI row.
    rolledBack({ u"BOMMC"_s, u"BOMMD"_s, u"BOMMJ"_s, u"BOMMI"_s }, [&] {
        TUpdateBOMMC header(u"TXNBOMI13"_s, dm->ADOConnection1, dm.get());
        auto line = source(jSource);
        QVariant msg;
        // The header P is already there, so the updater refuses before writing. It returns false
        // with an empty first text, which sets this apart from a database error, whose text would
        // stand there.
        EXPECT_FALSE(header.update2(*line, u"A"_s, msg, QVariantList { kToday, u"P"_s, u"N"_s }, userData()));
        EXPECT_EQ(msg.toStringList(), (QStringList { QString(), u"BOMMC"_s, u"J1"_s }));
        EXPECT_EQ(value(u"SELECT MJ011 FROM BOMMJ"_s), u"N"_s);
        // Deletes the replacement for K2 inside the transaction. The component updater then
        // returns false with "skip" and no alert: a refusal caused by the data is not reported as
        // a failed write.
        dm->ADOConnection1.execute(u"DELETE FROM BOMMI"_s);
        TUpdateBOMMD parts(u"TXNBOMI13"_s, dm->ADOConnection1, dm.get());
        EXPECT_FALSE(parts.update(*line, u"A"_s, msg, QVariantList { kToday, u"N2"_s }, userData()));
        EXPECT_EQ(msg.toStringList(), (QStringList { u"skip"_s, u"BOMMD"_s, u"J1"_s }));
        EXPECT_TRUE(parts.AlertFile.isEmpty());
    });
}

// ===== failures

TEST_F(BomUpdatersTest, AFailedWriteFailsTheLineWithItsAlert)
{
    workOrders();
    rows(u"MOCTD"_s, u"TD001,TD002,TD003,TD004,TD005,TD006"_s,
        { { u"IS01"_s, u"0001"_s, u"MO01"_s, u"W3"_s, u"1"_s, 1 } });
    rows(u"MOCTH"_s, u"TH001,TH002,TH007"_s, { { u"SR01"_s, u"0001"_s, u"NTD"_s } });
    rows(u"MOCMA"_s, u"MA001,MA002,MA003,MA004,MA010,MA012,FLAG"_s,
        { { u"ITEM1"_s, u""_s, u"S1"_s, u""_s, u"NTD"_s, u"20240101"_s, 1 } });
    struct Case {
        const char *name;
        QString table, op;
        // The updater lives only as long as the run, so the alert text is copied out through the
        // parameter before it is destroyed.
        std::function<std::pair<bool, QStringList>(QString &)> run; // fills the alert text
        QString prefix;
    };
    auto mocta = [this](const QString &xCode, const QString &xSql, const QVariantList &xOther) {
        // Captures by value, because the case keeps this function long after the parameters of
        // mocta are gone.
        return [=, this](QString &xAlert) {
            TUpdateMOCTA updater(xCode, dm->ADOConnection1, dm.get());
            auto result = call(updater, xSql, u"A"_s, xOther);
            xAlert = updater.AlertFile;
            return result;
        };
    };
    // Each statement has its own mark in the alert, so the number shows that the intended write
    // failed and not an earlier one. The marks are fixed text of the updaters; one that changes
    // there has to be changed here.
    const QList<Case> cases {
        { "issue", u"MOCTA"_s, u"UPDATE"_s, mocta(u"TXNMOCI03"_s, issueDocument(u"0001"_s), { kToday }),
            u"MOCTA LINE[182] "_s },
        { "return", u"MOCTA"_s, u"UPDATE"_s, mocta(u"TXNMOCI04"_s, issueDocument(u"0001"_s), { kToday }),
            u"MOCTA LINE[292] "_s },
        { "receipt", u"MOCTA"_s, u"UPDATE"_s,
            mocta(u"TXNMOCI05"_s, productionReceipt(u"W3"_s), { kToday, 1 }), u"MOCTA LINE[425] "_s },
        { "subcontract receipt", u"MOCTA"_s, u"UPDATE"_s,
            mocta(u"TXNMOCI06"_s, subcontractReceipt(u"W3"_s), { kToday, 1 }), u"MOCTA LINE[558] "_s },
        { "subcontract return", u"MOCTA"_s, u"UPDATE"_s,
            mocta(u"TXNMOCI07"_s, subcontractReturn(u"W3"_s), { kToday, 1 }), u"MOCTA LINE[666] "_s },
        { "change", u"MOCTA"_s, u"UPDATE"_s, mocta(u"TXNMOCI12"_s, workOrderChange(true), { kToday }),
            u"MOCTA LINE[868] "_s },
        { "transfer", u"MOCTA"_s, u"UPDATE"_s,
            mocta(u"TXNSFCI05"_s, transferLine(u"W3"_s, u"D2"_s, 1, 1), { kToday }), u"MOCTA LINE[1002] "_s },
        { "material issue", u"MOCTB"_s, u"INSERT"_s,
            [this](QString &xAlert) {
                TUpdateMOCTB updater(u"TXNMOCI03"_s, dm->ADOConnection1, dm.get());
                auto result = call(updater, materialLine(u"W1"_s, u"ITEM9"_s), u"A"_s, { kToday, 1 });
                xAlert = updater.AlertFile;
                return result;
            },
            u"MOCTB LINE[290] "_s },
        { "material return", u"MOCTA"_s, u"UPDATE"_s,
            [this](QString &xAlert) {
                // This case blocks the update of MOCTA, not the insert into MOCTB. The material
                // line is therefore written first and the failure comes from the work order step,
                // yet the alert carries the name MOCTB because that updater ran the statement.
                TUpdateMOCTB updater(u"TXNMOCI04"_s, dm->ADOConnection1, dm.get());
                auto result = call(updater, materialLine(u"W1"_s, u"ITEM9"_s), u"A"_s, { kToday, 1 });
                xAlert = updater.AlertFile;
                return result;
            },
            u"MOCTB LINE[513] "_s },
        { "subcontract price", u"MOCMA"_s, u"UPDATE"_s,
            [this](QString &xAlert) {
                TUpdateMOCMA updater(u"TXNMOCI11"_s, dm->ADOConnection1, dm.get());
                auto result = call(updater, priceReceipt(u"ITEM1"_s, u"Y"_s), u"A"_s, { kToday, 1 });
                xAlert = updater.AlertFile;
                return result;
            },
            u"MOCMA LINE[428] "_s },
        { "receipt totals", u"MOCTH"_s, u"UPDATE"_s,
            [this](QString &xAlert) {
                TUpdateMOCTH updater(u"TXNMOCI11"_s, dm->ADOConnection1, dm.get());
                auto result = call(updater,
                    u"SELECT 'SR01' AS TH001,'0001' AS TH002,'NTD' AS TH007,'SR01' AS TI001,'0001' AS TI002"_s,
                    u"A"_s, { kToday });
                xAlert = updater.AlertFile;
                return result;
            },
            u"MOCTH LINE[143] "_s },
        { "inspection totals", u"MOCTH"_s, u"UPDATE"_s,
            [this](QString &xAlert) {
                TUpdateMOCTH updater(u"TXNQMSI08"_s, dm->ADOConnection1, dm.get());
                auto result = call(updater, u"SELECT 'SR01' AS TD001,'0001' AS TD002"_s, u"A"_s, { kToday });
                xAlert = updater.AlertFile;
                return result;
            },
            u"MOCTH LINE[249] "_s },
        { "BOM components", u"BOMMD"_s, u"UPDATE"_s,
            [this](QString &xAlert) {
                TUpdateBOMMD updater(u"TXNBOMI04"_s, dm->ADOConnection1, dm.get());
                auto result = call(updater, u"SELECT TB001,TB002,TB003 FROM BOMTB"_s, u"A"_s, { kToday });
                xAlert = updater.AlertFile;
                return result;
            },
            u"BOMMD LINE[383] "_s },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // failWrites numbers its triggers, so the name of the next one is worked out before the
        // call and used below to drop it.
        const int trigger = triggers + 1;
        failWrites(c.table, c.op, u"1=1"_s, u"row locked"_s);
        rolledBack({ u"MOCTA"_s, u"MOCTB"_s, u"MOCMA"_s, u"MOCTH"_s, u"BOMMD"_s }, [&] {
            QString alert;
            const auto [done, msg] = c.run(alert);
            EXPECT_FALSE(done);
            EXPECT_EQ(msg.value(0), u"row locked"_s);
            EXPECT_TRUE(alert.contains(u":"_s + c.prefix + u"row locked\r"_s)) << alert.toStdString();
        });
        // The trigger is created outside the transaction and survives the rollback. Left in place,
        // it would also reject writes in the cases that follow and blur which statement failed.
        rawSql(u"DROP TRIGGER KIT_FAULT%1"_s.arg(trigger));
    }
}

} // namespace
} // namespace qntest
