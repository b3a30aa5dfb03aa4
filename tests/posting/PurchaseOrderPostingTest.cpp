// Purchase price approvals, requisitions, orders and order changes confirmed
// and un-confirmed through the factory ("TXNPURI03", "TXNPURI05", "TXNPURI07",
// "TXNPURI08"): the checks that refuse them, the supplier price list they
// write, and the order lines and header an order change rewrites and puts back.
#include "posting/kit/PostingKit.h"

using namespace Qt::StringLiterals;

namespace qntest {
namespace {

// Each code is passed twice for a posting, once to confirm() and once to masterFlag(), which
// supplies the last argument of confirm(); the two calls must name the same document.
const QString kApproval = u"TXNPURI03"_s;
const QString kRequisition = u"TXNPURI05"_s;
const QString kPurchaseOrder = u"TXNPURI07"_s;
const QString kPurchaseChange = u"TXNPURI08"_s;

// Fixture of one supplier with prices for items A and B. order() and change() write documents
// whose totals agree with their lines, so that the totals a posting works out anew can be compared
// with figures that were right beforehand.
class PurchaseOrderPostingTest : public PostingKit {
protected:
    QStringList erpTables() const override
    {
        return { u"PURTA"_s, u"PURTB"_s, u"PURTC"_s, u"PURTD"_s, u"PURTE"_s, u"PURTF"_s, u"PURTL"_s,
            u"PURTM"_s, u"PURTN"_s, u"PURMA"_s, u"PURMB"_s, u"PURMC"_s, u"PURTH"_s, u"ACPTB"_s, u"PURTJ"_s,
            u"IPSTB"_s, u"IPSTF"_s, u"IPSTI"_s, u"CMSMF"_s, u"INVMB"_s, u"INVMD"_s };
    }

    void SetUp() override
    {
        PostingKit::SetUp();
        // MA006 is the company's tax setting, used when the supplier has none of its own. The test
        // about that replaces this whole set of parameters.
        setCMSMA({ { u"MA003"_s, u"NTD"_s }, { u"MA024"_s, u"1"_s }, { u"MA006"_s, u"1"_s } });
        rows(u"CMSMF"_s, u"MF001,MF003,MF004"_s, { { u"NTD"_s, u"2"_s, u"2"_s } });
        // MQ018 tells whether a type posts prices: PN01 and PA02 do not, their Y counterparts PO01
        // and PA01 do. MQ003 is the kind, and kind 27 frees an order or a change from the checks
        // that would refuse it.
        rows(u"CMSMQ"_s, u"MQ001,MQ003,MQ018"_s,
            { { u"PO01"_s, u"22"_s, u"Y"_s }, { u"PO27"_s, u"27"_s, u"Y"_s }, { u"PN01"_s, u"22"_s, u"N"_s },
                { u"PA01"_s, u"31"_s, u"Y"_s }, { u"PA02"_s, u"31"_s, u"N"_s },
                { u"PR01"_s, u"11"_s, u"N"_s } });
        // MA053 is the supplier's own tax setting and goes before the company's as long as it is
        // filled.
        rows(u"PURMA"_s, u"MA001,MA053"_s, { { u"S1"_s, u"1"_s } });
        // A's price excludes tax, B's includes it.
        rows(u"PURMB"_s, u"MB001,MB002,MB003,MB004,MB008,MB010,MB011,MB013,MB014,FLAG"_s,
            { { u"A"_s, u"S1"_s, u"NTD"_s, u"PCS"_s, u"20240201"_s, u"N"_s, 10, u"N"_s, u"20240101"_s, 1 },
                { u"B"_s, u"S1"_s, u"NTD"_s, u"PCS"_s, u"20240201"_s, u"N"_s, 3, u"Y"_s, u"20240101"_s,
                    1 } });
    }

    void sql(const QString &xSql) { dm->ADOConnection1.execute(xSql); }

    // Order xCode of xType: 0001 2.5 of A at 10.25, 0002 4 of B at 3.5, its
    // totals as its lines give them; xReceived of each line received.
    void order(const QString &xType, const QString &xCode, const QString &xStatus,
        const std::pair<double, double> &xReceived = { 0, 0 })
    {
        // The totals follow from the two lines below: 25.63 + 14 = 39.63, 5 percent tax on it is
        // 1.98, and the quantities 2.5 + 4 make 6.5. Change a line and these have to be changed
        // with it.
        rows(u"PURTC"_s,
            u"TC001,TC002,TC003,TC004,TC005,TC006,TC007,TC008,TC014,TC015,TC016,TC017,TC018,TC019,TC020,"
            u"TC021,"
            u"TC022,TC023,TC024,TC025,TC026,TC027,TC028,TC029,FLAG"_s,
            { { xType, xCode, u"20240305"_s, u"S1"_s, u"NTD"_s, 1, u"舊"_s, QString(), xStatus, QString(),
                QString(), QString(), u"2"_s, 39.63, 1.98, QString(), QString(), 6.5, u"20240305"_s, u"U1"_s,
                0.05, QString(), QString(), 0, 1 } });
        const QString columns
            = u"TD001,TD002,TD003,TD004,TD005,TD006,TD007,TD008,TD009,TD010,TD011,TD012,"
              u"TD015,TD016,TD017,TD018,TD019,TD020,TD022,TD025,TD029,TD030,TD031,TD032,FLAG"_s;
        // 2.5 at 10.25 is 25.625, held as 25.63. The received quantity in TD015 matters when
        // closed lines are opened again, since it is then compared with the ordered quantity in
        // TD008.
        rows(u"PURTD"_s, columns,
            { { xType, xCode, u"0001"_s, u"A"_s, QString(), QString(), QString(), 2.5, u"PCS"_s, 10.25, 25.63,
                  QString(), xReceived.first, u"N"_s, QString(), xStatus, 0, QString(), QString(), QString(),
                  QString(), 0, 0, QString(), 1 },
                { xType, xCode, u"0002"_s, u"B"_s, QString(), QString(), QString(), 4, u"PCS"_s, 3.5, 14,
                    QString(), xReceived.second, u"N"_s, QString(), xStatus, 0, QString(), QString(),
                    QString(), QString(), 0, 0, QString(), 1 } });
    }

    // Version xVersion of PO01/O1: a new name, line 0001 to 3.75 of A at 10.5
    // and a new line 0003 of 1.5 of B at 2; xWhole closes the whole order.
    void change(const QString &xVersion, const QString &xStatus, bool xWhole = false,
        const QString &xType = u"PO01"_s)
    {
        // The version carries both sides of the change: the new name 新 in TE009 and the old one 舊
        // in TE109, the latter equal to what order() wrote. If the two fixtures drift apart, an
        // un-confirm no longer ends at the order's starting state.
        rows(u"PURTE"_s,
            u"TE001,TE002,TE003,TE004,TE005,TE007,TE008,TE009,TE010,TE011,TE012,TE013,TE014,TE015,TE017,"
            u"TE018,"
            u"TE019,TE020,TE021,TE022,TE023,TE024,TE107,TE108,TE109,TE110,TE113,TE114,TE115,TE118,TE119,"
            u"TE120,"
            u"TE121,TE122,TE123,FLAG"_s,
            { { xType, u"O1"_s, xVersion, u"20240305"_s, u"S1"_s, u"NTD"_s, 1, u"新"_s, QString(),
                u"20240305"_s, xWhole ? u"Y"_s : u"N"_s, QString(), QString(), QString(), xStatus, u"2"_s,
                QString(), QString(), u"U1"_s, 0.05, QString(), QString(), u"NTD"_s, 1, u"舊"_s, QString(),
                QString(), QString(), QString(), u"2"_s, QString(), QString(), 0.05, QString(), QString(),
                1 } });
        // TF004 numbers the line within the change and TF104 the order line it is about. Columns
        // from TF105 on hold the old values of the line.
        const QString columns = u"TF001,TF002,TF003,TF004,TF104,TF005,TF006,TF007,TF008,TF009,TF010,TF011,"
                                u"TF012,TF013,TF014,TF016,"
                                u"TF018,TF019,TF020,TF021,TF022,TF023,TF024,TF025,TF105,TF106,TF107,TF108,"
                                u"TF109,TF110,TF111,TF112,"
                                u"TF113,TF118,TF119,TF120,TF121,TF122,TF123,TF124,TF125,FLAG"_s;
        const QString e;
        rows(u"PURTF"_s, columns,
            { { xType, u"O1"_s, xVersion, u"0001"_s, u"0001"_s, u"A"_s, e, e, e, 3.75, u"PCS"_s, 10.5, 39.38,
                  e, u"N"_s, xStatus, 0, e, e, e, e, e, 0, e, u"A"_s, e, e, e, 2.5, u"PCS"_s, 10.25, 25.63, e,
                  0, e, e, e, e, e, 0, e, 1 },
                { xType, u"O1"_s, xVersion, u"0002"_s, u"0003"_s, u"B"_s, e, e, e, 1.5, u"PCS"_s, 2, 3, e,
                    u"N"_s, xStatus, 0, e, e, e, e, e, 0, e, e, e, e, e, 0, e, 0, 0, e, 0, e, e, e, e, e, 0,
                    e, 1 } });
    }

    // Builds the query that expectChecked() reads a document's status with. The condition must
    // pick one row, which matters where several versions of a change exist.
    static QString status(const QString &xTable, const QString &xColumn, const QString &xWhere)
    {
        return u"SELECT "_s + xColumn + u" FROM "_s + xTable + u" WHERE "_s + xWhere;
    }
};

// ===== price approvals

TEST_F(PurchaseOrderPostingTest, ApprovalRoundTripPutsBackThePreviousApproval)
{
    // P1 confirmed: the row and its breaks; P2 newer, with breaks of its own.
    rows(u"PURTL"_s, u"TL001,TL002,TL003,TL004,TL005,TL006,TL008,TL010,FLAG"_s,
        { { u"PA01"_s, u"P1"_s, u"20240201"_s, u"S1"_s, u"NTD"_s, u"Y"_s, u"Y"_s, u"20240201"_s, 1 },
            { u"PA01"_s, u"P2"_s, u"20240301"_s, u"S1"_s, u"NTD"_s, u"N"_s, u"N"_s, u"20240301"_s, 1 },
            { u"PA02"_s, u"P3"_s, u"20240301"_s, u"S1"_s, u"NTD"_s, u"N"_s, u"N"_s, u"20240301"_s, 1 } });
    // TM011 is the line's status. P2 differs from P1 in each value the price row takes over, so
    // that the row shows which approval it came from.
    rows(u"PURTM"_s, u"TM001,TM002,TM003,TM004,TM007,TM008,TM009,TM010,TM011,TM012,TM014,TM015,TM016,FLAG"_s,
        { { u"PA01"_s, u"P1"_s, u"0001"_s, u"C"_s, u"C-1"_s, u"Y"_s, u"PCS"_s, 10.25, u"Y"_s, u"M1"_s,
              u"20240101"_s, QString(), u"R1"_s, 1 },
            { u"PA01"_s, u"P2"_s, u"0001"_s, u"C"_s, u"C-2"_s, u"Y"_s, u"PCS"_s, 11.125, u"N"_s, u"M2"_s,
                u"20240101"_s, u"20241231"_s, u"R2"_s, 1 },
            { u"PA02"_s, u"P3"_s, u"0001"_s, u"C"_s, u"C-3"_s, u"Y"_s, u"PCS"_s, 12, u"N"_s, u"M3"_s,
                u"20240101"_s, QString(), u"R3"_s, 1 } });
    // P1 has two breaks and P2 only one, so a confirm that merely overwrote matching breaks would
    // leave one of P1's behind.
    rows(u"PURTN"_s, u"TN001,TN002,TN003,TN004,TN007,TN008,TN009"_s,
        { { u"PA01"_s, u"P1"_s, u"0001"_s, u"0001"_s, 0, 10.25, u"n1"_s },
            { u"PA01"_s, u"P1"_s, u"0001"_s, u"0002"_s, 10.5, 9.75, u"n2"_s },
            { u"PA01"_s, u"P2"_s, u"0001"_s, u"0001"_s, 0.5, 11.125, u"n3"_s },
            { u"PA02"_s, u"P3"_s, u"0001"_s, u"0001"_s, 0, 12, u"n4"_s } });
    // The price row and the breaks after it are written as P1's confirm would have left them, with
    // P1's supplier number C-1, price 10.25 and date 20240201. Taking P2 back has to arrive at
    // this state again.
    rows(u"PURMB"_s, u"MB001,MB002,MB003,MB004,MB007,MB008,MB010,MB011,MB012,MB013,MB014,MB015,MB016,FLAG"_s,
        { { u"C"_s, u"S1"_s, u"NTD"_s, u"PCS"_s, u"C-1"_s, u"20240201"_s, u"Y"_s, 10.25, u"M1"_s, u"Y"_s,
            u"20240101"_s, QString(), u"R1"_s, 1 } });
    rows(u"PURMC"_s, u"MC001,MC002,MC003,MC004,MC005,MC006,MC007,MC008,FLAG"_s,
        { { u"C"_s, u"S1"_s, u"NTD"_s, u"PCS"_s, 0, 10.25, u"n1"_s, u"20240101"_s, 1 },
            { u"C"_s, u"S1"_s, u"NTD"_s, u"PCS"_s, 10.5, 9.75, u"n2"_s, u"20240101"_s, 1 } });
    const QStringList prices { u"PURMB"_s, u"PURMC"_s };
    // The approval takes its posting date, the price row that date; the rows put
    // back are new rows, with their own audit columns.
    const QStringList left = roundTrip(
        kApproval, { u"PA01"_s, u"P2"_s }, prices, { u"CREATOR"_s, u"USR_GROUP"_s, u"CREATE_DATE"_s }, [&] {
            // The date is that of the posting, 20240305, and not P2's own 20240301.
            EXPECT_EQ(row(u"SELECT MB007,MB008,MB011,MB015 FROM PURMB WHERE MB001='C'"_s),
                u"C-2|20240305|11.125|20241231"_s);
            // P1's breaks at 0 and 10.5 are gone; the only one left is P2's.
            EXPECT_EQ(rowList(u"SELECT MC005,MC006,MC007 FROM PURMC"_s), QStringList { u"0.5|11.125|n3"_s });
        });
    EXPECT_EQ(left, QStringList());
    EXPECT_EQ(value(u"SELECT TL006 FROM PURTL WHERE TL002='P2'"_s), u"N"_s);

    // A type that posts no price writes none.
    const Snapshot before = snapshot(prices);
    // P3 has a price of 12 for the same item, so an unwanted posting would show up in the
    // difference. The confirm itself still succeeds.
    ConfirmOutcome out
        = confirm(kApproval, { u"PA02"_s, u"P3"_s }, true, masterFlag(kApproval, { u"PA02"_s, u"P3"_s }));
    EXPECT_TRUE(out.verdict) << out.errMsg.toStdString();
    EXPECT_EQ(diff(before, snapshot(prices)), QStringList());

    // Breaks that cannot be read after the old ones went fail the line: all rolled back.
    rawSql(u"ALTER TABLE PURTN RENAME TO PURTN_GONE"_s);
    // The table stays renamed from here on, so this step has to be the last of the test. P2 is at
    // N again after the round trip above and can be confirmed once more.
    out = confirm(kApproval, { u"PA01"_s, u"P2"_s }, true, masterFlag(kApproval, { u"PA01"_s, u"P2"_s }));
    EXPECT_FALSE(out.verdict);
    EXPECT_EQ(diff(before, snapshot(prices)), QStringList());
    EXPECT_EQ(value(u"SELECT TM011 FROM PURTM WHERE TM002='P2'"_s), u"N"_s);
}

// An approval of three items failing at its middle line ends as a clean run.
TEST_F(PurchaseOrderPostingTest, APartlyPostedApprovalEndsRight)
{
    // No price rows are written for items C, D and E, so the confirm has to create them and a
    // rollback has to leave none.
    rows(u"PURTL"_s, u"TL001,TL002,TL003,TL004,TL005,TL006,TL008,TL010,FLAG"_s,
        { { u"PA01"_s, u"P2"_s, u"20240301"_s, u"S1"_s, u"NTD"_s, u"N"_s, u"N"_s, u"20240301"_s, 1 } });
    QList<QVariantList> lines, breaks;
    int seq = 0;
    // None of these prices has an exact binary value, and 1/3 has no finite decimal one either.
    // Comparing the rows of the interrupted and the clean run therefore also compares how the
    // prices were rounded on the way.
    for (const auto &[item, price] : { std::pair { u"C"_s, 0.1 }, { u"D"_s, 1.0 / 3 }, { u"E"_s, 0.7 } }) {
        const QString line = QString::asprintf("%04d", ++seq);
        // The explicit QString yields a finished string for the QVariant even where the + operator
        // produces a string builder expression.
        lines << QVariantList { u"PA01"_s, u"P2"_s, line, item, QString(item + u"-2"_s), u"Y"_s, u"PCS"_s,
            price, u"N"_s, u"M2"_s, u"20240101"_s, u"20241231"_s, u"R2"_s, 1 };
        breaks << QVariantList { u"PA01"_s, u"P2"_s, line, u"0001"_s, 0.5, price, u"n"_s };
    }
    rows(u"PURTM"_s, u"TM001,TM002,TM003,TM004,TM007,TM008,TM009,TM010,TM011,TM012,TM014,TM015,TM016,FLAG"_s,
        lines);
    rows(u"PURTN"_s, u"TN001,TN002,TN003,TN004,TN007,TN008,TN009"_s, breaks);
    expectPartlyPostedEndsRight({ .code = kApproval,
        .keys = { u"PA01"_s, u"P2"_s },
        .tables = { u"PURTL"_s, u"PURTM"_s, u"PURMB"_s, u"PURMC"_s },
        .ignored = { u"CREATOR"_s, u"USR_GROUP"_s, u"CREATE_DATE"_s },
        .failMiddleLine
        = [this](
              bool) { failWrites(u"PURTM"_s, u"UPDATE"_s, u"NEW.TM003='0002' AND NEW.TM011<>OLD.TM011"_s); },
        .statusSql = u"SELECT TL006 FROM PURTL"_s });
}

// ===== requisitions

TEST_F(PurchaseOrderPostingTest, APartlyPostedRequisitionEndsRight)
{
    // The header is at N with three lines of the same status; TB025 is the status of a line and
    // TA007 that of the header.
    rows(u"PURTA"_s, u"TA001,TA002,TA003,TA007,TA013,TA014,TA016,FLAG"_s,
        { { u"PR01"_s, u"R1"_s, u"20240305"_s, u"N"_s, u"20240305"_s, u"U1"_s, u"N"_s, 1 } });
    rows(u"PURTB"_s, u"TB001,TB002,TB003,TB004,TB020,TB021,TB025,TB039,FLAG"_s,
        { { u"PR01"_s, u"R1"_s, u"0001"_s, u"A"_s, u"N"_s, u"N"_s, u"N"_s, u"N"_s, 1 },
            { u"PR01"_s, u"R1"_s, u"0002"_s, u"B"_s, u"N"_s, u"N"_s, u"N"_s, u"N"_s, 1 },
            { u"PR01"_s, u"R1"_s, u"0003"_s, u"A"_s, u"N"_s, u"N"_s, u"N"_s, u"N"_s, 1 } });
    // The failure sits on the status change of the second of three lines, leaving one line on
    // either side of it.
    expectPartlyPostedEndsRight({ kRequisition, { u"PR01"_s, u"R1"_s }, { u"PURTA"_s, u"PURTB"_s }, {},
        [this](bool) { failWrites(u"PURTB"_s, u"UPDATE"_s, u"NEW.TB003='0002' AND NEW.TB025<>OLD.TB025"_s); },
        u"SELECT TA007 FROM PURTA"_s });
}

TEST_F(PurchaseOrderPostingTest, RequisitionUnconfirmRefusedForPurchasedLockedOrClosedLines)
{
    rows(u"PURTA"_s, u"TA001,TA002,TA003,TA007,TA013,TA014,TA016,FLAG"_s,
        { { u"PR01"_s, u"R1"_s, u"20240305"_s, u"N"_s, u"20240305"_s, u"U1"_s, u"N"_s, 1 } });
    rows(u"PURTB"_s, u"TB001,TB002,TB003,TB004,TB020,TB021,TB025,TB039,FLAG"_s,
        { { u"PR01"_s, u"R1"_s, u"0001"_s, u"A"_s, u"N"_s, u"N"_s, u"N"_s, u"N"_s, 1 },
            { u"PR01"_s, u"R1"_s, u"0002"_s, u"B"_s, u"N"_s, u"N"_s, u"N"_s, u"N"_s, 1 } });
    const QStringList tables { u"PURTA"_s, u"PURTB"_s };
    // Confirms and takes back the requisition with its marks at N, so that a refusal in the cases
    // below can only come from the mark a case sets.
    EXPECT_EQ(roundTrip(kRequisition, { u"PR01"_s, u"R1"_s }, tables), QStringList());
    struct Case {
        const char *name;
        bool confirm;
        QString line; // an update of line 0002
        QString message;
    };
    const QString refused = u"單身有已採購、已鎖定或己結案資料!"_s;
    // The marks are not read alike: TB039 refuses as y and as Y, TB021 only as Y. Marks that
    // refuse an un-confirm have no effect on a confirm.
    const QList<Case> cases {
        { "TB039 y", false, u"TB039='y'"_s, refused },
        { "TB039 Y", false, u"TB039='Y'"_s, refused },
        { "TB020 Y", false, u"TB020='Y'"_s, refused },
        { "TB021 Y", false, u"TB021='Y'"_s, refused },
        { "TB021 y is no mark", false, u"TB021='y'"_s, QString() },
        { "a confirm is never refused", true, u"TB021='Y',TB039='y'"_s, QString() },
    };
    const Snapshot fixture = snapshot(tables);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        restore(tables, fixture);
        // The comma joins both updates into the one statement the if governs, so header and lines
        // are set to confirmed together or not at all.
        if (!c.confirm)
            sql(u"UPDATE PURTA SET TA007='Y'"_s), sql(u"UPDATE PURTB SET TB025='Y'"_s);
        // Only one of the two lines is marked, which is enough to refuse the un-confirm of the
        // whole requisition.
        sql(u"UPDATE PURTB SET "_s + c.line + u" WHERE TB003='0002'"_s);
        const ConfirmOutcome out = confirm(kRequisition, { u"PR01"_s, u"R1"_s }, c.confirm,
            masterFlag(kRequisition, { u"PR01"_s, u"R1"_s }));
        expectChecked(out, c.confirm, c.message, status(u"PURTA"_s, u"TA007"_s, u"TA002='R1'"_s));
    }
}

// ===== orders

TEST_F(PurchaseOrderPostingTest, OrderUnconfirmRefusedByTheFirstLaterDocument)
{
    // Writes at least one row that points at PO01/O1 into each of the later documents' tables. The
    // two receipt lines are inserted in reverse and point at the order lines crosswise, so the
    // expected 0001 in the message proves that the lowest receipt line is named, not the first
    // inserted.
    const auto everyReference = [&](const QString &xStatus) {
        rows(u"PURTE"_s, u"TE001,TE002,TE003,TE017"_s, { { u"PO01"_s, u"O1"_s, u"0001"_s, xStatus } });
        rows(u"PURTH"_s, u"TH001,TH002,TH003,TH011,TH012,TH013,TH030"_s,
            { { u"PH01"_s, u"H1"_s, u"0002"_s, u"PO01"_s, u"O1"_s, u"0001"_s, xStatus },
                { u"PH01"_s, u"H1"_s, u"0001"_s, u"PO01"_s, u"O1"_s, u"0002"_s, xStatus } });
        rows(u"ACPTB"_s, u"TB001,TB002,TB003,TB004,TB005,TB006,TB012"_s,
            { { u"AP01"_s, u"B1"_s, u"0001"_s, u"B"_s, u"PO01"_s, u"O1"_s, xStatus } });
        rows(u"PURTJ"_s, u"TJ001,TJ002,TJ003,TJ016,TJ017,TJ020"_s,
            { { u"RT01"_s, u"T1"_s, u"0001"_s, u"PO01"_s, u"O1"_s, xStatus } });
        rows(u"IPSTB"_s, u"TB001,TB002,TB003,TB004,TB005,TB009"_s,
            { { u"IB01"_s, u"B1"_s, u"0001"_s, u"PO01"_s, u"O1"_s, xStatus } });
        // The S/I row is written without a status, so it cannot be made void; for V it is left
        // out, as it would still refuse the un-confirm.
        if (xStatus != u"V"_s)
            rows(u"IPSTF"_s, u"TF001,TF002,TF003"_s, { { u"SI-1"_s, u"PO01"_s, u"O1"_s } });
        rows(u"IPSTI"_s, u"TI001,TI002,TI003,TI004,TI005,TI025"_s,
            { { u"IC01"_s, u"C1"_s, u"0001"_s, u"PO01"_s, u"O1"_s, xStatus } });
    };
    // Listed from the last table checked to the first, the reverse of the order of the checks.
    // onlyFrom() relies on this order.
    const QStringList referenceTables { u"IPSTI"_s, u"IPSTF"_s, u"IPSTB"_s, u"PURTJ"_s, u"ACPTB"_s,
        u"PURTH"_s, u"PURTE"_s };
    // Fills every table and then empties those after position xKept, which are the ones checked
    // earlier. With 5 only PURTE is emptied, so the receipt is found first although later
    // references exist too; with 0 just the customs document is left.
    const auto onlyFrom = [&](int xKept) {
        // xKept is copied because this lambda outlives the call that makes it; the helpers it uses
        // by reference live until the end of the test.
        return [&, xKept] {
            everyReference(u"N"_s);
            for (int i = xKept + 1; i < referenceTables.size(); ++i)
                sql(u"DELETE FROM "_s + referenceTables.at(i));
        };
    };
    struct Case {
        const char *name;
        std::function<void()> arrange;
        QString message;
    };
    // The cases go down the chain of checks in order. The last two are the ones that pass: void
    // references do not count, and a type of kind 27 is not checked although live references
    // exist.
    const QList<Case> cases {
        { "a live order change first", [&] { everyReference(u"N"_s); }, u"已執行變更作業，不可取消確認 !"_s },
        { "a receipt, its first line", onlyFrom(5), u"此單據已有進貨單號 :[ PH01 - H1 - 0001 ]!"_s },
        { "a payable voucher line of kind B", onlyFrom(4), u"單身已產生應付憑單資料,不可取消確認"_s },
        { "a return", onlyFrom(3), u"此單據已有退貨單 :[ RT01-T1-0001 ]不可取消確認!"_s },
        { "a prepaid purchase", onlyFrom(2), u"此單據已有預付購料單 :[ IB01-B1-0001 ]不可取消確認!"_s },
        { "an S/I", onlyFrom(1), u"此單據已有 S/I :[ SI-1 ]不可取消確認!"_s },
        { "a customs document", onlyFrom(0), u"此單據已有報關/贖單 :[ IC01-C1-0001 ]不可取消確認!"_s },
        { "every reference void", [&] { everyReference(u"V"_s); }, QString() },
        { "kind 27: no check",
            [&] {
                sql(u"UPDATE CMSMQ SET MQ003='27' WHERE MQ001='PO01'"_s);
                everyReference(u"N"_s);
            },
            QString() },
    };
    // CMSMQ is restored as well, because one case turns PO01 into kind 27.
    const QStringList tables
        = referenceTables + QStringList { u"PURTC"_s, u"PURTD"_s, u"CMSMQ"_s, u"PURMB"_s };
    order(u"PO01"_s, u"O1"_s, u"Y"_s);
    const Snapshot fixture = snapshot(tables);
    const Snapshot prices = snapshot({ u"PURMB"_s });
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        restore(tables, fixture);
        c.arrange();
        const ConfirmOutcome out = confirm(kPurchaseOrder, { u"PO01"_s, u"O1"_s }, false,
            masterFlag(kPurchaseOrder, { u"PO01"_s, u"O1"_s }));
        expectChecked(out, false, c.message, status(u"PURTC"_s, u"TC014"_s, u"TC002='O1'"_s));
        // An empty message means the un-confirm went through, and it must then have left the price
        // list alone.
        if (c.message.isEmpty()) {
            EXPECT_EQ(diff(prices, snapshot({ u"PURMB"_s })), QStringList());
        }
    }
}

TEST_F(PurchaseOrderPostingTest, APartlyPostedChangeEndsRight)
{
    order(u"PO01"_s, u"O1"_s, u"Y"_s);
    change(u"2"_s, u"N"_s);
    // The change has two lines and the status update of the first is made to fail. The order, its
    // lines and the prices are compared too, because the change writes to them as well as to
    // itself.
    expectPartlyPostedEndsRight({ kPurchaseChange, { u"PO01"_s, u"O1"_s, u"2"_s },
        { u"PURTC"_s, u"PURTD"_s, u"PURTE"_s, u"PURTF"_s, u"PURTH"_s, u"CMSMQ"_s, u"PURMB"_s }, {},
        [this](bool) { failWrites(u"PURTF"_s, u"UPDATE"_s, u"NEW.TF004='0001' AND NEW.TF016<>OLD.TF016"_s); },
        u"SELECT TE017 FROM PURTE"_s });
}

TEST_F(PurchaseOrderPostingTest, APartlyPostedOrderEndsRight)
{
    order(u"PO01"_s, u"O1"_s, u"N"_s);
    expectPartlyPostedEndsRight({ kPurchaseOrder, { u"PO01"_s, u"O1"_s },
        { u"PURTC"_s, u"PURTD"_s, u"PURMB"_s }, {},
        [this](bool) { failWrites(u"PURTD"_s, u"UPDATE"_s, u"NEW.TD003='0001' AND NEW.TD018<>OLD.TD018"_s); },
        u"SELECT TC014 FROM PURTC"_s });
}

TEST_F(PurchaseOrderPostingTest, OrderConfirmRefreshesPricesOnlyForTypesThatPostThem)
{
    // Two orders with the same lines, one of a type that posts prices and one of a type that does
    // not, so the type alone accounts for the difference in PURMB.
    order(u"PO01"_s, u"O1"_s, u"N"_s);
    order(u"PN01"_s, u"O2"_s, u"N"_s);
    const QStringList tables { u"PURTC"_s, u"PURTD"_s, u"PURMB"_s };
    // B's price restated with tax, as its row holds prices; the un-confirm writes nothing.
    EXPECT_EQ(roundTrip(kPurchaseOrder, { u"PO01"_s, u"O1"_s }, tables),
        (QStringList { u"PURMB[A|S1|NTD|PCS|20240101].MB008: 20240201 -> 20240305"_s,
            u"PURMB[A|S1|NTD|PCS|20240101].MB011: 10 -> 10.25"_s,
            u"PURMB[B|S1|NTD|PCS|20240101].MB008: 20240201 -> 20240305"_s,
            u"PURMB[B|S1|NTD|PCS|20240101].MB011: 3 -> 3.68"_s }));
    // Taken after the first round trip, since that has already moved both prices; the second order
    // is measured against this state.
    const Snapshot before = snapshot({ u"PURMB"_s });
    EXPECT_EQ(roundTrip(kPurchaseOrder, { u"PN01"_s, u"O2"_s }, tables), QStringList());
    EXPECT_EQ(diff(before, snapshot({ u"PURMB"_s })), QStringList());
    // A price row that cannot be inserted is shown and noted; the lines still go through.
    rawSql(u"DELETE FROM PURMB"_s);
    // With PURMB emptied, both items need a new price row and both inserts fail. An update would
    // not run into this.
    failWrites(u"PURMB"_s, u"INSERT"_s, u"1=1"_s);
    order(u"PO01"_s, u"O3"_s, u"N"_s);
    const ConfirmOutcome out = confirm(
        kPurchaseOrder, { u"PO01"_s, u"O3"_s }, true, masterFlag(kPurchaseOrder, { u"PO01"_s, u"O3"_s }));
    EXPECT_TRUE(out.verdict) << out.errMsg.toStdString();
    EXPECT_EQ(value(u"SELECT TC014 FROM PURTC WHERE TC002='O3'"_s), u"Y"_s);
    EXPECT_EQ(value(u"SELECT COUNT(*) FROM PURMB"_s), u"0"_s);
    // Two order lines could not insert their price, and two boxes were shown.
    EXPECT_EQ(out.boxes.size(), 2);
    EXPECT_TRUE(out.errLines.contains(u"PURMB LINE[665] "_s)) << out.errLines.toStdString();
}

// ===== order changes

TEST_F(PurchaseOrderPostingTest, ChangeChecksRefuseInTheirOrder)
{
    struct Case {
        const char *name;
        bool confirm;
        std::function<void()> arrange; // on version 2, N to confirm, Y to un-confirm
        QString message;
    };
    // Version 10 does not stand in the way of confirming version 2, so versions are compared as
    // numbers; as text, "10" would sort before "2". A void smaller version is passed over on
    // confirm, yet a void larger one still refuses the un-confirm.
    const QList<Case> cases {
        { "version 1 not confirmed", true, [&] { change(u"1"_s, u"N"_s); },
            u"該變更單有較小版次之變更單,請先確認之!"_s },
        { "version 1 in process", true, [&] { change(u"1"_s, u"U"_s); },
            u"該變更單有較小版次之變更單,請先確認之!"_s },
        { "version 1 void", true, [&] { change(u"1"_s, u"V"_s); }, QString() },
        { "version 10 not confirmed", true, [&] { change(u"10"_s, u"N"_s); }, QString() },
        { "version 3 exists", false, [&] { change(u"3"_s, u"V"_s); }, u"該變更單有較大版次之變更單!"_s },
        { "a whole-order version, before the version test", false,
            [&] {
                sql(u"UPDATE PURTE SET TE012='Y' WHERE TE003='2'"_s);
                change(u"3"_s, u"N"_s);
            },
            u"該變更單已整張結案, 不可取消確認!"_s },
        { "a received line, before the version test", false,
            [&] {
                change(u"3"_s, u"N"_s);
                rows(u"PURTH"_s, u"TH001,TH002,TH003,TH011,TH012,TH013,TH030"_s,
                    { { u"PH01"_s, u"H1"_s, u"0002"_s, u"PO01"_s, u"O1"_s, u"0003"_s, u"N"_s } });
            },
            u"此單據已有進貨單號 :[ PH01 - H1 - 0002 ]!"_s },
        { "a void receipt", false,
            [&] {
                rows(u"PURTH"_s, u"TH001,TH002,TH003,TH011,TH012,TH013,TH030"_s,
                    { { u"PH01"_s, u"H1"_s, u"0002"_s, u"PO01"_s, u"O1"_s, u"0001"_s, u"V"_s } });
            },
            QString() },
        { "kind 27 skips every check", true,
            [&] {
                sql(u"UPDATE CMSMQ SET MQ003='27' WHERE MQ001='PO01'"_s);
                change(u"1"_s, u"N"_s);
            },
            QString() },
    };
    // Holds each table a case or a confirm writes to, including CMSMQ for the change of kind, so
    // restore() brings back the same start for each case.
    const QStringList tables { u"PURTC"_s, u"PURTD"_s, u"PURTE"_s, u"PURTF"_s, u"PURTH"_s, u"CMSMQ"_s,
        u"PURMB"_s };
    order(u"PO01"_s, u"O1"_s, u"Y"_s);
    change(u"2"_s, u"N"_s);
    const Snapshot fixture = snapshot(tables);
    // Picks version 2 explicitly, as most cases add another version of the same change.
    const QString versionStatus = status(u"PURTE"_s, u"TE017"_s, u"TE003='2'"_s);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        restore(tables, fixture);
        if (!c.confirm) {
            // Version 2 confirmed as its confirm leaves it.
            const ConfirmOutcome done = confirm(kPurchaseChange, { u"PO01"_s, u"O1"_s, u"2"_s }, true,
                masterFlag(kPurchaseChange, { u"PO01"_s, u"O1"_s, u"2"_s }));
            ASSERT_TRUE(done.verdict) << done.errMsg.toStdString();
        }
        // Runs only after version 2 is confirmed. A smaller version or a whole-order mark set
        // earlier would have changed that confirm itself.
        c.arrange();
        const ConfirmOutcome out = confirm(kPurchaseChange, { u"PO01"_s, u"O1"_s, u"2"_s }, c.confirm,
            masterFlag(kPurchaseChange, { u"PO01"_s, u"O1"_s, u"2"_s }));
        expectChecked(out, c.confirm, c.message, versionStatus);
    }
}

TEST_F(PurchaseOrderPostingTest, ChangeRoundTripRestoresTheOrderAndKeepsThePrices)
{
    order(u"PO01"_s, u"O1"_s, u"Y"_s);
    change(u"1"_s, u"N"_s);
    const QStringList tables { u"PURTC"_s, u"PURTD"_s, u"PURTF"_s, u"PURMB"_s, u"PURMC"_s };
    // Version 1 has no smaller one before it and no larger one after it, so both the confirm and
    // the un-confirm pass their checks.
    const QStringList left = roundTrip(kPurchaseChange, { u"PO01"_s, u"O1"_s, u"1"_s }, tables, {}, [&] {
        // The new totals come from three lines: 39.38 + 14 + 3 = 56.38, tax 2.82, and the quantity
        // 3.75 + 4 + 1.5 = 9.25.
        EXPECT_EQ(row(u"SELECT TC007,TC019,TC020,TC023,TC029 FROM PURTC"_s), u"新|56.38|2.82|9.25|0"_s);
        EXPECT_EQ(rowList(u"SELECT TD003,TD004,TD008,TD010,TD011,TD016,TD018 FROM PURTD ORDER BY TD003"_s),
            (QStringList {
                u"0001|A|3.75|10.5|39.38|N|Y"_s, u"0002|B|4|3.5|14|N|Y"_s, u"0003|B|1.5|2|3|N|Y"_s }));
    });
    // The added line is gone again, the header and lines are as before; the
    // prices keep what the change gave them (B's restated with tax).
    EXPECT_EQ(left,
        (QStringList { u"PURMB[A|S1|NTD|PCS|20240101].MB008: 20240201 -> 20240305"_s,
            u"PURMB[A|S1|NTD|PCS|20240101].MB011: 10 -> 10.5"_s,
            u"PURMB[B|S1|NTD|PCS|20240101].MB008: 20240201 -> 20240305"_s,
            u"PURMB[B|S1|NTD|PCS|20240101].MB011: 3 -> 2.1"_s }));
}

TEST_F(PurchaseOrderPostingTest, ASupplierWithoutTaxSettingTakesTheCompanys)
{
    // Setting "2" totals the tax line by line and never asks the failing "Tax" counter.
    order(u"PO01"_s, u"O1"_s, u"Y"_s);
    change(u"1"_s, u"N"_s);
    sql(u"UPDATE PURMA SET MA053=''"_s);
    // The same parameters as in SetUp but for MA006, which is now 2. Together with the emptied
    // supplier setting this selects the company's way of totalling.
    setCMSMA({ { u"MA003"_s, u"NTD"_s }, { u"MA024"_s, u"1"_s }, { u"MA006"_s, u"2"_s } });
    ScopedCounters counters;
    // Stays in force for both postings of the test, so the confirm passing and the un-confirm
    // failing depends only on which setting is used.
    counters.raise(u"Tax"_s);
    const QStringList keys { u"PO01"_s, u"O1"_s, u"1"_s };
    ConfirmOutcome out = confirm(kPurchaseChange, keys, true, masterFlag(kPurchaseChange, keys));
    EXPECT_TRUE(out.verdict) << out.errMsg.toStdString();
    // Tax per line is 1.97 + 0.70 + 0.15 = 2.82, the same figure the other setting gives in the
    // round trip above. The totals alone would not tell the two apart; that the failing counter
    // did not stop the confirm does.
    EXPECT_EQ(row(u"SELECT TC019,TC020 FROM PURTC"_s), u"56.38|2.82"_s);
    // The supplier's own setting "1" asks the counter: its failure fails the version before its lines.
    sql(u"UPDATE PURMA SET MA053='1'"_s);
    // The version is confirmed by now, so this is its un-confirm, which has to work out the
    // header's tax again and meets the failure there.
    out = confirm(kPurchaseChange, keys, false, masterFlag(kPurchaseChange, keys));
    EXPECT_FALSE(out.verdict);
    // Nothing was written: the version stays confirmed, the header as the confirm left it.
    EXPECT_EQ(value(u"SELECT TE017 FROM PURTE"_s), u"Y"_s);
    EXPECT_EQ(value(u"SELECT TC007 FROM PURTC"_s), u"新"_s);
}

TEST_F(PurchaseOrderPostingTest, WholeOrderChangeClosesTheLinesAndAnExemptOneReopensThem)
{
    order(u"PO27"_s, u"O1"_s, u"Y"_s, { 2.5, 1 });
    change(u"1"_s, u"N"_s, true, u"PO27"_s);
    const QStringList prices { u"PURMB"_s, u"PURMC"_s };
    const Snapshot before = snapshot(prices);
    const QStringList keys { u"PO27"_s, u"O1"_s, u"1"_s };
    ConfirmOutcome out = confirm(kPurchaseChange, keys, true, masterFlag(kPurchaseChange, keys));
    EXPECT_TRUE(out.verdict) << out.errMsg.toStdString();
    // No line is posted: the header takes the version, keeps its totals; every line closes.
    EXPECT_EQ(row(u"SELECT TC007,TC019,TC023 FROM PURTC"_s), u"新|39.63|6.5"_s);
    EXPECT_EQ(rowList(u"SELECT TD003,TD008,TD016 FROM PURTD ORDER BY TD003"_s),
        (QStringList { u"0001|2.5|y"_s, u"0002|4|y"_s }));
    // The lines of the change are confirmed and marked closed all the same.
    EXPECT_EQ(
        rowList(u"SELECT TF019,TF016 FROM PURTF ORDER BY TF004"_s), (QStringList { u"Y|Y"_s, u"Y|Y"_s }));
    EXPECT_EQ(diff(before, snapshot(prices)), QStringList());

    // Exempt (kind 27): taken back, each line reopens below its ordered quantity.
    out = confirm(kPurchaseChange, keys, false, masterFlag(kPurchaseChange, keys));
    EXPECT_TRUE(out.verdict) << out.errMsg.toStdString();
    EXPECT_EQ(row(u"SELECT TC007 FROM PURTC"_s), u"舊"_s);
    EXPECT_EQ(rowList(u"SELECT TD003,TD016 FROM PURTD ORDER BY TD003"_s),
        (QStringList { u"0001|Y"_s, u"0002|N"_s }));
    EXPECT_EQ(value(u"SELECT TE017 FROM PURTE"_s), u"N"_s);

    // Not exempt: the un-confirm is refused.
    sql(u"UPDATE CMSMQ SET MQ003='22' WHERE MQ001='PO27'"_s);
    // The version is back at N after the exempt un-confirm, so it can be confirmed again, this
    // time as kind 22.
    out = confirm(kPurchaseChange, keys, true, masterFlag(kPurchaseChange, keys));
    ASSERT_TRUE(out.verdict) << out.errMsg.toStdString();
    out = confirm(kPurchaseChange, keys, false, masterFlag(kPurchaseChange, keys));
    expectChecked(
        out, false, u"該變更單已整張結案, 不可取消確認!"_s, status(u"PURTE"_s, u"TE017"_s, u"TE003='1'"_s));
}

} // namespace
} // namespace qntest
