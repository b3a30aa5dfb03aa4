// Work orders, work-order changes and bill-of-material changes confirmed and
// un-confirmed through the factory ("TXNMOCI02", "TXNMOCI12", "TXNBOMI04"): the
// checks that refuse them, versions taken in order, and the work orders and
// bills the changes rewrite and put back.
#include "posting/kit/PostingKit.h"

using namespace Qt::StringLiterals;

namespace qntest {
namespace {

// The codes pick the engine that confirm() runs, and the keys passed with them must match that
// document: type and code for a work order or a BOM change, plus the version as a third key for a
// work-order change.
const QString kWorkOrder = u"TXNMOCI02"_s;
const QString kWorkChange = u"TXNMOCI12"_s;
const QString kBom = u"TXNBOMI04"_s;
// Fills the item column on the side of a change line that has no material: TP104 when the line
// adds one, TP004 when it removes one. change() writes both kinds.
const QString kAsterisks = u"********************"_s;

// SetUp() leaves one confirmed work order, WO51/A1, with two materials. Changes of it and the
// bills are not part of that state: a test adds them with change(), bill() and bomChange(), in the
// status it wants to start from.
class WorkOrderPostingTest : public PostingKit {
protected:
    // PostingKit::companyTables() appends this list to the fixture's own tables, so a table that a
    // new case writes or reads belongs here.
    QStringList erpTables() const override
    {
        return { u"MOCTA"_s, u"MOCTB"_s, u"MOCTO"_s, u"MOCTP"_s, u"MOCTE"_s, u"MOCTG"_s, u"MOCTI"_s,
            u"SFCTC"_s, u"BOMTA"_s, u"BOMTB"_s, u"BOMTC"_s, u"BOMMC"_s, u"BOMMD"_s };
    }

    void SetUp() override
    {
        // Must come first: setCMSMA() and rows() below write through the data module that the base
        // fixture sets up.
        PostingKit::SetUp();
        // MA001 is not given, so setCMSMA() adds it with the value 1. It also replaces the whole
        // content of CMSMA and has the data module read it again.
        setCMSMA({ { u"MA003"_s, u"NTD"_s }, { u"MA011"_s, u"202403"_s }, { u"MA013"_s, u"20240229"_s } });
        // Work order A1, confirmed, not started, planned 10: materials LOT and PLAIN.
        rows(u"MOCTA"_s, u"TA001,TA002,TA003,TA011,TA013,TA015,TA016,FLAG"_s,
            { { u"WO51"_s, u"A1"_s, u"20240301"_s, u"1"_s, u"Y"_s, 10, 0, 1 } });
        // Both lines start confirmed and with nothing issued (TB005 is 0). The case that needs an
        // issued quantity raises TB005 itself.
        rows(u"MOCTB"_s, u"TB001,TB002,TB003,TB004,TB005,TB006,TB018,FLAG"_s,
            { { u"WO51"_s, u"A1"_s, u"LOT"_s, 5, 0, u"P1"_s, u"Y"_s, 1 },
                { u"WO51"_s, u"A1"_s, u"PLAIN"_s, 40, 0, u"P1"_s, u"Y"_s, 1 } });
    }

    void sql(const QString &xSql) { dm->ADOConnection1.execute(xSql); }

    // Change xVersion of A1 in status xStatus: planned 10 to 12, and with
    // xLines PLAIN's requirement 40 to 45, NEW added, LOT removed.
    void change(const QString &xVersion, const QString &xStatus, bool xLines = true)
    {
        // TO017 holds the new planned quantity and TO117 the former one. A confirm writes 12 to
        // TA015, and an un-confirm puts the 10 back from here, so the two must stay in step with
        // SetUp().
        rows(u"MOCTO"_s, u"TO001,TO002,TO003,TO004,TO017,TO117,TO041,TO043,FLAG"_s,
            { { u"WO51"_s, u"A1"_s, xVersion, u"20240301"_s, 12, 10, xStatus, u"20240301"_s, 1 } });
        if (!xLines)
            return;
        // TP004, TP005 and TP007 are the line after the change, TP104 to TP107 the line before it.
        // PLAIN stands on both sides (40 to 45), NEW only on the after side, LOT only on the
        // before side with the 5 from which it is rebuilt.
        rows(u"MOCTP"_s, u"TP001,TP002,TP003,TP004,TP005,TP007,TP019,TP104,TP105,TP106,TP107,FLAG"_s,
            { { u"WO51"_s, u"A1"_s, xVersion, u"PLAIN"_s, 45, u"P1"_s, xStatus, u"PLAIN"_s, 40, 0, u"P1"_s,
                  1 },
                { u"WO51"_s, u"A1"_s, xVersion, u"NEW"_s, 3, u"P1"_s, xStatus, kAsterisks, 0, 0, QString(),
                    1 },
                { u"WO51"_s, u"A1"_s, xVersion, kAsterisks, 0, QString(), xStatus, u"LOT"_s, 5, 0, u"P1"_s,
                    1 } });
    }

    // Gives the materials as item, quantity, TB006 and status, for example "PLAIN|45|P1|Y".
    // Sorting by item keeps the result independent of the order in which a posting inserts lines.
    QStringList orderLines()
    {
        return rowList(u"SELECT TB003,TB004,TB006,TB018 FROM MOCTB ORDER BY TB003"_s);
    }

    // The default date lies after the slip date 20240301 that change() writes, so the date check
    // passes unless a case asks for another day.
    ConfirmOutcome changeRun(const QString &xVersion, bool xDo, const QString &xDate = u"20240305"_s)
    {
        return confirm(kWorkChange, { u"WO51"_s, u"A1"_s, xVersion }, xDo, 0, xDate);
    }

    // Bill P at version xVersion with components C1 and C2.
    void bill(const QString &xVersion)
    {
        const QString e;
        // MC006 to MC008 start empty; a confirmed change fills them with its type, code and line.
        // The 舊 and the 1 equal the before values that bomChange() writes, so an un-confirm brings
        // the bill back to this row.
        rows(u"BOMMC"_s, u"MC001,MC002,MC003,MC004,MC005,MC006,MC007,MC008,MC009,FLAG"_s,
            { { u"P"_s, u"舊"_s, e, 1, e, e, e, e, xVersion, 1 } });
        rows(u"BOMMD"_s, u"MD001,MD002,MD003,MD009,MD011,FLAG"_s,
            { { u"P"_s, u"0001"_s, u"C1"_s, u"S1"_s, u"20240101"_s, 1 },
                { u"P"_s, u"0002"_s, u"C2"_s, u"S1"_s, u"20240101"_s, 1 } });
    }

    // BOM change xCode (000n): its line moves P (renamed to xNewItem) from xFrom
    // to xTo and adds component C(n+2) as line 000(n+2).
    void bomChange(const QString &xCode, const QString &xFrom, const QString &xTo, const QString &xStatus,
        const QString &xNewItem = u"P"_s)
    {
        // The status goes into the header here and into the line below (TB012), so a change can be
        // set up as already confirmed without a run.
        rows(u"BOMTA"_s, u"TA001,TA002,TA003,TA007,TA009,FLAG"_s,
            { { u"BC01"_s, xCode, u"20240305"_s, xStatus, u"20240305"_s, 1 } });
        // TB004 to TB008 hold the bill after the change and TB104 to TB108 before it. The before
        // side names P whatever xNewItem is, which is how a renaming is expressed.
        rows(u"BOMTB"_s,
            u"TB001,TB002,TB003,TB004,TB005,TB007,TB008,TB012,TB104,TB105,TB107,TB108,TB110,TB111,TB112,FLAG"_s,
            { { u"BC01"_s, xCode, u"0001"_s, xNewItem, u"新"_s, xTo, 2, xStatus, u"P"_s, u"舊"_s, xFrom, 1,
                QString(), QString(), QString(), 1 } });
        const QString n = QString::number(xCode.right(1).toInt() + 2);
        rows(u"BOMTC"_s, u"TC001,TC002,TC003,TC004,TC005,TC011,TC013,FLAG"_s,
            { { u"BC01"_s, xCode, u"0001"_s, QString(u"000"_s + n), QString(u"C"_s + n), u"S1"_s,
                u"20240101"_s, 1 } });
    }

    ConfirmOutcome bomRun(const QString &xCode, bool xDo)
    {
        return confirm(kBom, { u"BC01"_s, xCode }, xDo, 0);
    }
};

// Each case leaves one trace on the order and then takes the confirm back. A slip in status N is
// already enough to refuse, as the change and issue cases show, while the same slip in status V
// does not count.
TEST_F(WorkOrderPostingTest, AWorkOrderUnConfirmIsRefusedOnceItMoved)
{
    struct Case {
        const char *name;
        QString statement;
        QString message; // empty: passes
    };
    const QList<Case> cases {
        { "nothing done", QString(), QString() },
        { "a change slip", u"INSERT INTO MOCTO (TO001,TO002,TO003,TO041) VALUES ('WO51','A1','1','N')"_s,
            u"已執行變更作業，不可取消確認 !"_s },
        { "a void change slip", u"INSERT INTO MOCTO (TO001,TO002,TO003,TO041) VALUES ('WO51','A1','1','V')"_s,
            QString() },
        { "production started", u"UPDATE MOCTA SET TA011='2'"_s, u"此製令已有生產資訊!!"_s },
        { "an issue line",
            u"INSERT INTO MOCTE (TE001,TE002,TE003,TE011,TE012,TE019) VALUES ('MI01','1','1','WO51','A1','N')"_s,
            u"已執行領/退料作業，不可取消確認 !"_s },
        { "a void issue line",
            u"INSERT INTO MOCTE (TE001,TE002,TE003,TE011,TE012,TE019) VALUES ('MI01','1','1','WO51','A1','V')"_s,
            QString() },
        { "a production receipt",
            u"INSERT INTO MOCTG (TG001,TG002,TG003,TG014,TG015,TG022) VALUES ('MG01','1','1','WO51','A1','Y')"_s,
            u"已執行生產入庫作業，不可取消確認 !"_s },
        { "a subcontract receipt",
            u"INSERT INTO MOCTI (TI001,TI002,TI003,TI013,TI014,TI037) VALUES ('MH01','1','1','WO51','A1','N')"_s,
            u"已執行託外進貨作業，不可取消確認 !"_s },
        { "a process transfer",
            u"INSERT INTO SFCTC (TC001,TC002,TC003,TC004,TC005,TC022) VALUES ('SF01','1','1','WO51','A1','Y')"_s,
            u"已執行製程移轉作業，不可取消確認 !"_s },
    };
    // Has to name each table that a case statement or a run writes; restore() leaves other tables
    // alone, and a row there would carry over into the next case.
    const QStringList tables { u"MOCTA"_s, u"MOCTB"_s, u"MOCTO"_s, u"MOCTE"_s, u"MOCTG"_s, u"MOCTI"_s,
        u"SFCTC"_s };
    const Snapshot fixture = snapshot(tables);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The previous case ended with the order confirmed and TA011 at 2, and its slip still in
        // place, so the fixture has to be put back before the next statement.
        restore(tables, fixture);
        if (!c.statement.isEmpty())
            sql(c.statement);
        // A passing un-confirm must leave TA013 at N. A refused one must leave it at Y and answer
        // the message followed by a carriage return.
        expectChecked(confirm(kWorkOrder, { u"WO51"_s, u"A1"_s }, false, 0), false, c.message,
            u"SELECT TA013 FROM MOCTA"_s);
        // On a pass the two material lines, LOT and PLAIN, must have followed the header to N;
        // expectChecked() looks at the header alone.
        if (c.message.isEmpty()) {
            EXPECT_EQ(rowList(u"SELECT TB018 FROM MOCTB"_s), (QStringList { u"N"_s, u"N"_s }));
        }
        // A confirm is never refused.
        sql(u"UPDATE MOCTA SET TA011='2',TA013='N'"_s);
        // A refused un-confirm left the lines at Y, so they are opened together with the header to
        // give the confirm lines to post.
        sql(u"UPDATE MOCTB SET TB018='N'"_s);
        // The slip of the case is still there and TA011 is 2, yet the confirm passes: these checks
        // belong to the un-confirm.
        expectChecked(confirm(kWorkOrder, { u"WO51"_s, u"A1"_s }, true, 0), true, QString(),
            u"SELECT TA013 FROM MOCTA"_s);
    }
}

TEST_F(WorkOrderPostingTest, AChangeAddsChangesAndRemovesMaterialsAndPutsThemBack)
{
    change(u"1"_s, u"N"_s);
    // Confirms with the planned quantity at 10 and the lines LOT 5 and PLAIN 40. Afterwards the
    // order must hold 12, PLAIN 45 and NEW 3, with LOT gone.
    EXPECT_TRUE(changeRun(u"1"_s, true).verdict);
    EXPECT_EQ(value(u"SELECT TA015 FROM MOCTA"_s), u"12"_s);
    EXPECT_EQ(orderLines(), (QStringList { u"NEW|3|P1|Y"_s, u"PLAIN|45|P1|Y"_s }));
    // The line that removes LOT is marked confirmed too, although no order line is left for it.
    EXPECT_EQ(value(u"SELECT COUNT(*) FROM MOCTP WHERE TP019='Y'"_s), u"3"_s);
    EXPECT_TRUE(changeRun(u"1"_s, false).verdict);
    EXPECT_EQ(value(u"SELECT TA015 FROM MOCTA"_s), u"10"_s);
    // LOT comes back from the before values, unconfirmed as a change puts it back.
    EXPECT_EQ(orderLines(), (QStringList { u"LOT|5|P1|N"_s, u"PLAIN|40|P1|Y"_s }));
    EXPECT_EQ(value(u"SELECT TO041 FROM MOCTO"_s), u"N"_s);
}

// A work order and a change of it failing at a middle line end as clean runs.
TEST_F(WorkOrderPostingTest, APartlyPostedDocumentEndsRight)
{
    // Covers header and lines of the order and of the change, because posting a change writes to
    // both documents.
    const QStringList tables { u"MOCTA"_s, u"MOCTB"_s, u"MOCTO"_s, u"MOCTP"_s };
    {
        SCOPED_TRACE("a change");
        change(u"1"_s, u"N"_s);
        // In the trigger condition the prefix NEW is SQLite's name for the row being written and
        // 'NEW' is the material. Comparing TP019 with its old value makes the condition hold for a
        // confirm and an un-confirm alike, so the direction argument is not used.
        expectPartlyPostedEndsRight({ kWorkChange, { u"WO51"_s, u"A1"_s, u"1"_s }, tables, {},
            [this](
                bool) { failWrites(u"MOCTP"_s, u"UPDATE"_s, u"NEW.TP004='NEW' AND NEW.TP019<>OLD.TP019"_s); },
            u"SELECT TO041 FROM MOCTO"_s });
    }
    {
        SCOPED_TRACE("a work order");
        // The change used above is still there in status N, and an un-confirm of the order is
        // refused while it has a change slip that is not void.
        sql(u"DELETE FROM MOCTO"_s);
        sql(u"DELETE FROM MOCTP"_s);
        // The kit's scenario opens with a confirm, so header and lines must start unconfirmed.
        sql(u"UPDATE MOCTA SET TA013='N'"_s);
        sql(u"UPDATE MOCTB SET TB018='N'"_s);
        // With ZED added the order has LOT, PLAIN and ZED, which makes PLAIN the middle line that
        // the trigger below stops.
        rows(u"MOCTB"_s, u"TB001,TB002,TB003,TB004,TB005,TB006,TB018,FLAG"_s,
            { { u"WO51"_s, u"A1"_s, u"ZED"_s, 1, 0, u"P1"_s, u"N"_s, 1 } });
        expectPartlyPostedEndsRight({ kWorkOrder, { u"WO51"_s, u"A1"_s }, tables, {},
            [this](bool) {
                failWrites(u"MOCTB"_s, u"UPDATE"_s, u"NEW.TB003='PLAIN' AND NEW.TB018<>OLD.TB018"_s);
            },
            u"SELECT TA013 FROM MOCTA"_s });
    }
}

TEST_F(WorkOrderPostingTest, ChangeChecksAndVersionOrder)
{
    struct Case {
        const char *name;
        // Written as "10:N", for example. Every entry becomes a slip of A1, but only the first is
        // confirmed or un-confirmed.
        QStringList versions; // version:status, the one run first
        bool confirm;
        std::function<void()> arrange;
        QString message; // empty: passes
        QString date = u"20240305"_s;
    };
    const QString lower = u"該變更單有較小版次之變更單,請先確認之!"_s;
    const QString higher = u"該變更單有較大版次之變更單!"_s;
    const QString issued = u"該製令已有領料數量不允許取消確認製令變更單!"_s;
    // Versions 9 and 10 are used because they sort the other way round as text. Confirming 10 over
    // an open 9 must be refused, which holds only if they are compared as numbers. A void 9 does
    // not stop a confirm of 10, whereas a void 10 does stop an un-confirm of 9.
    const QList<Case> cases {
        { "version 10 after an open 9", { u"10:N"_s, u"9:N"_s }, true, [] {}, lower },
        { "version 10 after a void 9", { u"10:N"_s, u"9:V"_s }, true, [] {}, QString() },
        { "version 10 after a confirmed 9", { u"10:N"_s, u"9:Y"_s }, true, [] {}, QString() },
        { "version 9 back under an open 10", { u"9:Y"_s, u"10:N"_s }, false, [] {}, higher },
        { "version 9 back under a void 10", { u"9:Y"_s, u"10:V"_s }, false, [] {}, higher },
        { "version 10 back over 9", { u"10:Y"_s, u"9:Y"_s }, false, [] {}, QString() },
        { "dated before the slip", { u"1:N"_s }, true, [] {}, u"變更日期不可小於單據日期!"_s, u"20240229"_s },
        { "dated on the slip", { u"1:N"_s }, true, [] {}, QString(), u"20240301"_s },
        { "a changed line issued since", { u"1:Y"_s }, false,
            [&] { sql(u"UPDATE MOCTB SET TB005=1 WHERE TB003='PLAIN'"_s); }, issued },
        { "a changed line issued before", { u"1:Y"_s }, false,
            [&] { sql(u"UPDATE MOCTP SET TP106=1 WHERE TP004='PLAIN'"_s); }, issued },
    };
    const QStringList tables { u"MOCTA"_s, u"MOCTB"_s, u"MOCTO"_s, u"MOCTP"_s };
    // Taken before any change is written, so restore() also empties MOCTO and MOCTP between cases.
    const Snapshot fixture = snapshot(tables);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        restore(tables, fixture);
        // Cases with two slips test the order of versions and need headers only. Cases with one
        // slip get material lines too, because the issued-quantity cases update PLAIN in MOCTB or
        // MOCTP.
        for (const QString &v : c.versions)
            change(v.section(u':', 0, 0), v.section(u':', 1, 1), c.versions.size() == 1);
        // Has to follow change(): one of the statements updates a MOCTP line that does not exist
        // before.
        c.arrange();
        const QString version = c.versions.first().section(u':', 0, 0);
        // The WHERE is needed because value() reads only the first row, and a case may hold two
        // slips.
        expectChecked(changeRun(version, c.confirm, c.date), c.confirm, c.message,
            u"SELECT TO041 FROM MOCTO WHERE TO003='"_s + version + u"'"_s);
    }
}

TEST_F(WorkOrderPostingTest, ABomChangeMovesTheBillVersionByVersion)
{
    bill(u"1"_s);
    bomChange(u"0001"_s, u"1"_s, u"2"_s, u"N"_s);
    bomChange(u"0002"_s, u"2"_s, u"3"_s, u"N"_s);
    // The later change first: its line is refused, says why (FLAG 999 going
    // round to 1) and stays; the change as it was.
    sql(u"UPDATE BOMTB SET FLAG=999 WHERE TB002='0002'"_s);
    // Change 0002 starts from version 2 while the bill is still at 1, so it has to wait for change
    // 0001.
    EXPECT_FALSE(bomRun(u"0002"_s, true).verdict);
    EXPECT_EQ(
        row(u"SELECT TB011,TB012,FLAG FROM BOMTB WHERE TB002='0002'"_s), u"上一版次之變更資料未確認|N|1"_s);
    EXPECT_EQ(value(u"SELECT TA007 FROM BOMTA WHERE TA002='0002'"_s), u"N"_s);
    EXPECT_EQ(value(u"SELECT MC009 FROM BOMMC"_s), u"1"_s);
    // In order both go through; the bill names the last change.
    EXPECT_TRUE(bomRun(u"0001"_s, true).verdict);
    EXPECT_TRUE(bomRun(u"0002"_s, true).verdict);
    EXPECT_EQ(row(u"SELECT MC002,MC004,MC006,MC007,MC008,MC009 FROM BOMMC"_s), u"新|2|BC01|0002|0001|3"_s);
    // The older change cannot be taken back under the newer one.
    const ConfirmOutcome refused = bomRun(u"0001"_s, false);
    EXPECT_FALSE(refused.verdict);
    EXPECT_TRUE(refused.errMsg.startsWith(u"該變更單有較大版次之變更單!"_s)) << refused.errMsg.toStdString();
    EXPECT_EQ(value(u"SELECT TA007 FROM BOMTA WHERE TA002='0001'"_s), u"Y"_s);
    // Version 3 goes back to 2. MC002 and MC004 return to 舊 and 1, not to the values change 0001
    // had set, because they come from the before side of change 0002, and bomChange() writes the
    // same before values for both changes.
    EXPECT_TRUE(bomRun(u"0002"_s, false).verdict);
    EXPECT_EQ(row(u"SELECT MC002,MC004,MC009 FROM BOMMC"_s), u"舊|1|2"_s);
}

TEST_F(WorkOrderPostingTest, BomVersionsCompareAsIntegersWhenTakenBack)
{
    bill(u"10"_s);
    // Both changes are written as confirmed without a run, with the bill already at 10. As text
    // "10" would sort below "9", and the newer change would not be noticed.
    bomChange(u"0001"_s, u"8"_s, u"9"_s, u"Y"_s);
    bomChange(u"0002"_s, u"9"_s, u"10"_s, u"Y"_s);
    // "10" is above "9": the older change waits for the newer.
    const ConfirmOutcome refused = bomRun(u"0001"_s, false);
    EXPECT_FALSE(refused.verdict);
    EXPECT_TRUE(refused.errMsg.startsWith(u"該變更單有較大版次之變更單!"_s)) << refused.errMsg.toStdString();
    // Voiding the line of the newer change and setting the bill to 9 imitates that change being
    // gone. Unlike a void work-order change, the void line no longer holds the older one back, and
    // the bill returns to 8, the version change 0001 started from.
    sql(u"UPDATE BOMTB SET TB012='V' WHERE TB002='0002'"_s);
    sql(u"UPDATE BOMMC SET MC009='9'"_s);
    EXPECT_TRUE(bomRun(u"0001"_s, false).verdict);
    EXPECT_EQ(value(u"SELECT MC009 FROM BOMMC"_s), u"8"_s);
}

TEST_F(WorkOrderPostingTest, ABomChangeRenamingTheMainItemRoundTrip)
{
    bill(u"1"_s);
    bomChange(u"0001"_s, u"1"_s, u"2"_s, u"N"_s, u"Q"_s);
    const QStringList tables { u"BOMMC"_s, u"BOMMD"_s, u"BOMTA"_s, u"BOMTB"_s };
    // The callback runs between the confirm and the un-confirm, the only moment when the bill is
    // stored under Q. TA010 is left out of the final comparison.
    const QStringList left = roundTrip(kBom, { u"BC01"_s, u"0001"_s }, tables, { u"BOMTA.TA010"_s }, [&] {
        EXPECT_EQ(row(u"SELECT MC001,MC009 FROM BOMMC"_s), u"Q|2"_s);
        // The existing components C1 and C2 move to the new main item together with the added C3.
        EXPECT_EQ(rowList(u"SELECT MD001,MD002,MD003 FROM BOMMD ORDER BY MD002"_s),
            (QStringList { u"Q|0001|C1"_s, u"Q|0002|C2"_s, u"Q|0003|C3"_s }));
    });
    // The un-confirm must bring the rows back under P. A bill left under Q would show as one row
    // removed and another added.
    EXPECT_EQ(left, QStringList {}) << left.join(u'\n').toStdString();
}

// A change of three bills failing at its middle line ends as a clean run.
TEST_F(WorkOrderPostingTest, APartlyPostedBomChangeEndsRight)
{
    bill(u"1"_s);
    bomChange(u"0001"_s, u"1"_s, u"2"_s, u"N"_s);
    const QString e;
    for (const QString &item : { u"Q"_s, u"R"_s }) {
        rows(u"BOMMC"_s, u"MC001,MC002,MC003,MC004,MC005,MC006,MC007,MC008,MC009,FLAG"_s,
            { { item, u"舊"_s, e, 1, e, e, e, e, u"1"_s, 1 } });
        rows(u"BOMMD"_s, u"MD001,MD002,MD003,MD009,MD011,FLAG"_s,
            { { item, u"0001"_s, u"C1"_s, u"S1"_s, u"20240101"_s, 1 } });
        const QString line = item == u"Q"_s ? u"0002"_s : u"0003"_s;
        rows(u"BOMTB"_s,
            u"TB001,TB002,TB003,TB004,TB005,TB007,TB008,TB012,TB104,TB105,TB107,TB108,TB110,TB111,TB112,FLAG"_s,
            { { u"BC01"_s, u"0001"_s, line, item, u"新"_s, u"2"_s, 2, u"N"_s, item, u"舊"_s, u"1"_s, 1, e, e,
                e, 1 } });
        rows(u"BOMTC"_s, u"TC001,TC002,TC003,TC004,TC005,TC011,TC013,FLAG"_s,
            { { u"BC01"_s, u"0001"_s, line, u"0002"_s, u"C9"_s, u"S1"_s, u"20240101"_s, 1 } });
    }
    // The trigger hits the write of the bill itself and not the status of the line. Its condition
    // names only the item, so it stops a confirm and an un-confirm alike.
    expectPartlyPostedEndsRight({ .code = kBom,
        .keys = { u"BC01"_s, u"0001"_s },
        .tables = { u"BOMMC"_s, u"BOMMD"_s, u"BOMTA"_s, u"BOMTB"_s, u"BOMTC"_s },
        .ignored = { u"TA010"_s },
        .failMiddleLine = [this](bool) { failWrites(u"BOMMC"_s, u"UPDATE"_s, u"NEW.MC001='Q'"_s); },
        .statusSql = u"SELECT TA007 FROM BOMTA"_s });
}

TEST_F(WorkOrderPostingTest, ABomChangeNamingAComponentTwiceIsRefused)
{
    // Written before the snapshot, so restore() brings the bill back for each case; the change is
    // written anew inside the loop.
    bill(u"1"_s);
    struct Case {
        const char *name;
        QString statement;
    };
    const QList<Case> cases {
        { "twice in the document",
            u"INSERT INTO BOMTC (TC001,TC002,TC003,TC004,TC005,TC011,TC013) "
            "VALUES ('BC01','0001','0001','0004','C3','S1','20240101')"_s },
        { "already in the bill under another line", u"UPDATE BOMTC SET TC005='C1'"_s },
    };
    const QStringList tables { u"BOMMC"_s, u"BOMMD"_s, u"BOMTA"_s, u"BOMTB"_s, u"BOMTC"_s };
    const Snapshot fixture = snapshot(tables);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        restore(tables, fixture);
        bomChange(u"0001"_s, u"1"_s, u"2"_s, u"N"_s);
        sql(c.statement);
        expectChecked(bomRun(u"0001"_s, true), true, u"單身資料不可同元件、同製程、同生效日期!"_s,
            u"SELECT TA007 FROM BOMTA"_s);
    }
}

} // namespace
} // namespace qntest
