// The e-invoice queries: the condition each kind appends to its shipped stored
// query, and runs over fixture bills, slips, allocations and summary rows.
#include "RegistersFixture.h"
#include "support/WithForms.h"

#include "controls/ChoiceControls.h"
#include "controls/EditControls.h"
#include "controls/RangeControls.h"
#include "registers/forms/TAXPQ82.h"
#include "registers/forms/TAXPQ83.h"
#include "registers/forms/TAXPQ85.h"
#include "registers/forms/TAXPQ87.h"

using namespace qntest;

namespace {

// Runs four query forms over the bills and slips that SetUp inserts; three of the tests add rows
// of their own. A table row sets the choices of a form, run executes the query, and the test then
// compares both the condition in the statement's marker line and the values returned. Checking
// both catches a condition that is written but has no effect as well as rows that are right by
// chance. One form serves all the cases of its test, so a choice carries over into the next case
// unless it is set again.
class QueryForms : public WithForms<RegistersFixture> {
protected:
    void SetUp() override
    {
        RegistersFixture::SetUp();
        bill(u"S1"_s, u"0001"_s, u"20250110"_s, u"AB00000010"_s, 105, 5, u"04595257"_s);
        // Differs from the bill before it in having a buyer number, which is what the CONO
        // conditions separate.
        bill(u"S1"_s, u"0002"_s, u"20250110"_s, u"AB00000011"_s, 210, 10, u"04595257"_s, u"12345678"_s);
        // A void bill, voided on the 12th and not uploaded: the one row that the TG260 month and
        // the TG259<>'Y' condition find.
        bill(u"S2"_s, u"0003"_s, u"20250111"_s, u"CD00000010"_s, 315, 15, u"22099131"_s, QString(), u"Y"_s,
            u"N"_s, u"20250112"_s);
        // March lies beyond the months asked for below, so this bill must stay out of the rows and
        // keep a blank state.
        bill(u"S2"_s, u"0004"_s, u"20250301"_s, u"CD00000020"_s, 420, 20, u"22099131"_s);
        slip(u"0001"_s, u"20250110"_s, u"AB00000100"_s, 1000, 50);
        slip(u"0002"_s, u"20250111"_s, u"AB00000101"_s, 2000, 100, u"12345678"_s);
        slip(u"0003"_s, u"20250112"_s, u"AB00000102"_s, 3000, 150, QString(), u"Y"_s);
    }
    static void setRange(TZTRange *xRange, const QString &xFrom, const QString &xTo)
    {
        xRange->edA->setText(xFrom);
        xRange->edB->setText(xTo);
    }
    // A closed result gives "(closed)" instead of an empty list, so a query that did not open
    // cannot pass for one that found no rows, which some cases expect. The messages in the
    // expectation are read only when it fails; a passing run leaves them collected.
    template<class Form> QStringList run(Form &xForm, const QString &xField)
    {
        EXPECT_TRUE(xForm.DoMyRun()) << shown().join(u'|').toStdString();
        return xForm.qryResult.active() ? values(xForm.qryResult, xField) : QStringList { u"(closed)"_s };
    }
};

} // namespace

TEST_F(QueryForms, TheCashierQueryRecountsTheStateAndFiltersEachKind)
{
    auto f = form<TfrmTAXPQ82>();
    EXPECT_FALSE(f->DoMyRun()); // the filing months are required
    setRange(f->rgMonth, u"202501"_s, u"202502"_s);
    shown();
    // The state is recomputed before reading, whatever the kind shows.
    f->cboKind->setCurrentIndex(1);
    EXPECT_EQ(run(*f, u"TAXNO"_s), (QStringList { u"AB00000010"_s, u"AB00000011"_s }));
    // State 1 for the two live bills, 2 for the void one, and blank for March: the recount touches
    // only the chosen months.
    EXPECT_EQ(
        column(u"SELECT TG266 FROM POSTA ORDER BY POSNO"_s), (QStringList { u"1"_s, u"1"_s, u"2"_s, u""_s }));
    EXPECT_EQ(f->FooterTotalFields, u"發票金額"_s);

    // Type 1 keeps bills with a buyer number and type 2 those without. The condition is a
    // fragment, since the marker line may hold others beside it.
    const struct {
        int kind, upload, type, state;
        QString condition;
        QStringList rows;
    } cases[] = {
        { 0, 0, 0, 0, u"(SUBSTRING(DATE1,1,6)>=N'202501' AND SUBSTRING(DATE1,1,6)<=N'202502')"_s,
            { u"AB00000010"_s, u"AB00000011"_s, u"CD00000010"_s } },
        { 0, 0, 2, 0, u" AND (CONO='') "_s, { u"AB00000010"_s, u"CD00000010"_s } },
        { 0, 0, 1, 0, u" AND (CONO<>'') "_s, { u"AB00000011"_s } },
        { 0, 0, 0, 2, u" AND (TG266='2') "_s, { u"CD00000010"_s } },
        { 2, 0, 0, 0, u"(SUBSTRING(TG260,1,6)>=N'202501'"_s, { u"CD00000010"_s } },
        { 2, 1, 0, 0, u" AND (TG264='Y') "_s, {} },
        { 5, 0, 0, 0, u"TG259<>'Y'"_s, { u"CD00000010"_s } },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.kind);
        f->cboKind->setCurrentIndex(c.kind);
        f->cboUpload->setCurrentIndex(c.upload);
        f->cboCONO->setCurrentIndex(c.type);
        f->cboTG266->setCurrentIndex(c.state);
        // The run has to come before sqlText is read, because it puts the statement for the new
        // choices in place.
        const QStringList rows = run(*f, u"TAXNO"_s);
        const QString line = markerLine(f->qryResult.sqlText(), u"/*WHERE*/"_s);
        EXPECT_TRUE(line.contains(c.condition)) << line.toStdString();
        EXPECT_EQ(rows, c.rows);
    }
    EXPECT_FALSE(f->rgTG260->isVisibleTo(f.get()));
    // Kind (6) keeps the hidden state choice: state 1 only.
    f->cboKind->setCurrentIndex(0);
    // State 1 is picked while kind 0 is current; kind 6 then hides the box, but its value must
    // still filter.
    f->cboTG266->setCurrentIndex(1);
    f->cboUpload->setCurrentIndex(0);
    f->cboCONO->setCurrentIndex(0);
    f->cboKind->setCurrentIndex(6);
    EXPECT_FALSE(f->cboTG266->isVisibleTo(f.get()));
    EXPECT_EQ(run(*f, u"張數"_s), QStringList { u"2"_s });
    // 105 + 210 = 315. The void bill alone is 315 too, so it is the count of 2 above that shows
    // the state choice at work.
    EXPECT_EQ(f->FooterTotal(u"發票金額"_s).toDouble(), 315.0);
}

TEST_F(QueryForms, TheSlipQueryTakesTheColumnsOfEachKind)
{
    exec(u"INSERT INTO COPTI (TI001,TI002,TI014,TI015,TI034,TI010,TI011) VALUES "
         u"('R01','0001','AB00000100','','20250120',100,5)"_s);
    voucher(u"C01"_s, u"202501"_s, u"33"_s, u"0000010"_s, u"20250120"_s, u"AB00000100"_s);
    // MC020 and MC021 tie the voucher to return R01-0001. With MC272 at 'Y', upload choice 1 finds
    // the return, and choice 2, which asks for 'N', finds nothing.
    exec(u"UPDATE TAXMC SET MC020='R01',MC021='0001',MC272='Y' WHERE MC006='0000010'"_s);
    auto f = form<TfrmTAXPQ83>();
    setRange(f->rgMonth, u"202501"_s, u"202501"_s);
    // The column to read changes with the kind: TG014 for slips, TI014 for returns, 張數 for the
    // count. Kind 1 leaves out the void slip AB00000102 and kind 2 shows it alone.
    const struct {
        int kind, upload, type;
        QString field, condition;
        QStringList rows;
    } cases[] = {
        { 1, 0, 0, u"TG014"_s, u"(TG038>=N'202501' AND TG038<=N'202501')"_s,
            { u"AB00000100"_s, u"AB00000101"_s } },
        { 1, 0, 2, u"TG014"_s, u" AND (TG015='') "_s, { u"AB00000100"_s } },
        { 2, 0, 0, u"TG014"_s, u"TG263='Y'"_s, { u"AB00000102"_s } },
        { 3, 1, 0, u"TI014"_s, u"(SUBSTRING(TI034,1,6)>=N'202501'"_s, { u"AB00000100"_s } },
        { 3, 2, 0, u"TI014"_s, u" AND (MC272='N') "_s, {} },
        { 6, 0, 0, u"張數"_s, u"TG038>=N'202501'"_s, { u"3"_s } },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.kind);
        f->cboKind->setCurrentIndex(c.kind);
        f->cboUpload->setCurrentIndex(c.upload);
        f->cboCONO->setCurrentIndex(c.type);
        const QStringList rows = run(*f, c.field);
        const QString line = markerLine(f->qryResult.sqlText(), u"/*WHERE*/"_s);
        EXPECT_TRUE(line.contains(c.condition)) << line.toStdString();
        EXPECT_EQ(rows, c.rows);
    }
}

TEST_F(QueryForms, TheAllocationQueryNamesTheTrackOfEachKind)
{
    exec(u"INSERT INTO TAXWE (WE001,WE003,WE004,WE005,WE006,WE007) VALUES "
         u"('04595257','07','202502','AB','00000000','00000999')"_s);
    // Of the numbers 0 to 999 in track AB, 0 to 499 go to 22099131 here, and 500 to 599 to S1
    // below.
    exec(u"INSERT INTO TAXWF (WF001,WF002,WF003,WF004,WF005,WF006,WF007,WF008,WF016) VALUES "
         u"('04595257','22099131','07','202502','AB','0001','00000000','00000499',1)"_s);
    // S2 holds numbers of track CD in the same period, which the condition on AB has to leave out.
    exec(u"INSERT INTO POSMD (MD001,MD002,MD003,MD004,MD005,MD006,MD007,MD008,MD011,MD012) VALUES "
         u"('S1','07','202502','0001','202502','AB','00000500','00000599',1,'04595257'),"
         u"('S2','07','202502','0001','202502','CD','00000000','00000099',1,'22099131')"_s);
    auto f = form<TfrmTAXPQ85>();
    EXPECT_FALSE(f->DoMyRun());
    f->edWE004->setText(u"202502"_s);
    f->edWE005->setText(u"AB"_s);
    shown();
    // Kinds 0 and 1 compare a column that holds the track alone; kind 2 has to cut it from the
    // first two characters of MB006.
    const struct {
        int kind;
        QString field, condition;
        QStringList rows;
    } cases[] = {
        { 0, u"WF002"_s, u"(WE005  =  N'AB')"_s, { u"22099131"_s } },
        { 1, u"MD012"_s, u"(WD006  =  N'AB')"_s, { u"04595257"_s } },
        { 2, u"MB006"_s, u"(SUBSTRING(MB006,1,2)  =  N'AB')"_s, { u"AB00000000"_s } },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.kind);
        f->cboKind->setCurrentIndex(c.kind);
        const QStringList rows = run(*f, c.field);
        const QString line = markerLine(f->qryResult.sqlText(), u"/*WHERE*/"_s);
        EXPECT_TRUE(line.contains(c.condition)) << line.toStdString();
        EXPECT_EQ(rows, c.rows);
    }
}

TEST_F(QueryForms, TheSummaryQueryGroupsByDayMonthAndPeriod)
{
    // The 420 belongs to another seller; the WK001 condition has to keep it out of the totals.
    exec(u"INSERT INTO TAXWK (WK001,WK002,WK003,WK004,WK006,WK013) VALUES "
         u"('04595257','20250110','1',105,1,2),('04595257','20250111','1',210,1,0),"
         u"('04595257','20250210','1',315,1,0),('22099131','20250110','1',420,1,0)"_s);
    auto f = form<TfrmTAXPQ87>();
    setRange(f->rgWK002, u"20250101"_s, u"20250228"_s);
    f->msWK001->setOptionValue(u"04595257"_s);
    // The amounts add up by level: days 105, 210 and 315; January 105 + 210 = 315 beside
    // February's 315; then 630 for the two-month period.
    const struct {
        int kind;
        QString field;
        QStringList rows;
    } cases[] = {
        { 1, u"收銀金額"_s, { u"105"_s, u"210"_s, u"315"_s } },
        { 2, u"收銀張數"_s, { u"1"_s, u"1"_s, u"1"_s } },
        { 4, u"日期"_s, { u"202501"_s, u"202502"_s } },
        { 6, u"收銀金額"_s, { u"315"_s, u"315"_s } },
        { 7, u"收銀金額"_s, { u"630"_s } },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.kind);
        // Kinds are numbered from 1 in this table, while the box index starts at 0.
        f->cboKind->setCurrentIndex(c.kind - 1);
        EXPECT_EQ(run(*f, c.field), c.rows);
        EXPECT_TRUE(markerLine(f->qryResult.sqlText(), u"/*WHERE*/"_s).contains(u"WK001 IN (N'04595257')"_s));
    }
    // Kinds 8 and 9 have no stored query: nothing runs, the previous statement included.
    f->cboKind->setCurrentIndex(7);
    shown();
    EXPECT_FALSE(f->DoMyRun());
    // The result of kind 7 was open until now; it must be closed, or its rows would stand as the
    // answer for kind 8.
    EXPECT_FALSE(f->qryResult.active());
    EXPECT_EQ(shown(), QStringList { u"8.張數期報表(兩個月) 沒有查詢語法!"_s });
}
