/*
 * Runs a job over seeded till bills and compares what it leaves behind: the C0401 files, the
 * result text, the staging rows in TAXWC and TAXWD, and the marks in POSTA. SetUp gives both job
 * tests the same bills, so they differ only in the options passed. The last test runs no job; it
 * executes stored lookup statements against the same tables.
 */
#include "mig/MigFixture.h"

#include "upload/TAXPB80Job.h"

using namespace qntest;

namespace {

class TAXPB80JobTest : public MigFixture {
protected:
    void SetUp() override
    {
        MigFixture::SetUp();
        dm->ADOConnection1.execute(
            u"INSERT INTO ADMMG (MG001,MG002,MG003,MG004,MG005,MG006,MG007,MG008,MG009,MG010) "
            u"VALUES ('U1','TAXPB80','Y','Y','Y','Y','Y','Y','Y','N')"_s);
        loadCashierBills();
    }
    // Fixes the job type for the tests below. The base call has to be qualified, because this run
    // hides the template of the same name.
    std::unique_ptr<TAXPB80Job> run(const QString &options) { return MigFixture::run<TAXPB80Job>(options); }
};

// Worked totals: AD00000001 has a line of 1050 but a total of 1000 after vouchers. AD00000002
// names a buyer, so its 1000 is split: 1000 / 21 = 47.6, rounded to 48 of tax, leaving 952 net.
// AD00000003 keeps 300 of its 500 line.
TEST_F(TAXPB80JobTest, CorrectsVoidsThenStagesMarksAndWritesTheBills)
{
    plat::ScopedFixedClock clock(QDateTime(QDate(2024, 2, 1), QTime(9, 30, 15)));
    auto form = run(kJanuaryDates);
    const QString result = form->resultText();
    // AD00000004 is absent from the list because its seller is missing, as checked further down.
    const QStringList names { u"C0401-AD00000001-202401.XML"_s, u"C0401-AD00000002-202401.XML"_s,
        u"C0401-AD00000003-202401.XML"_s, u"C0401-AD00000005-202401.XML"_s };
    EXPECT_EQ(files(outDir), names) << result.toStdString();
    expectGolden(outDir + u'/' + names[0]);
    expectGolden(outDir + u'/' + names[1]);

    // The void at the till corrected first, then staged with its void data.
    EXPECT_TRUE(result.contains(u"改作廢發票碼:,AD00000005"_s)) << result.toStdString();
    // column gives one string per row, its fields joined by a bar.
    EXPECT_EQ(column(u"SELECT TG263,TG260,TG261,TG262 FROM POSTA WHERE TAXNO='AD00000005'"_s),
        QStringList { u"Y|20240113|14:25:59|資料錯誤"_s });
    // The seller missing: an error line, nothing staged and no mark.
    EXPECT_TRUE(
        result.contains(u" 收銀單 發票賣方公司名稱 或統編(POSTA.TG265)空白.先用人工補上.單號:S01-0003"_s));
    EXPECT_TRUE(result.contains(u"    發票號碼:AD00000001  收銀單:S01-0001"_s));

    // Totals from the bill: less vouchers, a buyer's tax at 1/21, the re-issue's difference.
    EXPECT_EQ(
        column(
            u"SELECT WC001,WC003,WC005,WC006,WC022,WC031,WC032,WC060,WC063,WC064 FROM TAXWC ORDER BY WC001"_s),
        (QStringList { u"AD00000001|202401|0000000000|12345675|會員甲|0|0.05|1000|0|1000"_s,
            u"AD00000002|202401|22099131|12345675|22099131|0|0.05|952|48|1000"_s,
            u"AD00000003|202401|0000000000|12345675|0000000000|0|0.05|300|0|300"_s,
            u"AD00000005|202401|0000000000|12345675|0000000000|0|0.05|200|0|200"_s }));
    // Each bill only its own lines (two stores use bill number 0001).
    EXPECT_EQ(
        column(
            u"SELECT WD001,WD004,WD007,WD008,WD009,WD010,WD012,WD017,WD018 FROM TAXWD ORDER BY WD001,WD004"_s),
        (QStringList { u"AD00000001|001|拿鐵咖啡|10|105|1050|杯|S01|0001"_s,
            u"AD00000002|001|拿鐵咖啡|10|105|1050|杯|S01|0002"_s,
            u"AD00000003|001|拿鐵咖啡|5|100|500|杯|S02|0001"_s,
            u"AD00000005|001|拿鐵咖啡|2|100|200|杯|S02|0002"_s }));
    // The refused AD00000004 keeps TG259 at N and an empty TG272, while the staged bills show Y
    // and N.
    EXPECT_EQ(column(u"SELECT TAXNO,TG259,TG272 FROM POSTA ORDER BY TAXNO"_s),
        (QStringList { u"AD00000001|Y|N"_s, u"AD00000002|Y|N"_s, u"AD00000003|Y|N"_s, u"AD00000004|N|"_s,
            u"AD00000005|Y|N"_s }));
}

TEST_F(TAXPB80JobTest, BillsVoidedAtTheTillOnlyWithTheirOptions)
{
    auto form = run(kJanuaryDates + u"||chkTG263ABC=N||chkCancel=N"_s);
    EXPECT_FALSE(form->resultText().contains(u"改作廢發票碼"_s));
    EXPECT_EQ(column(u"SELECT WC001 FROM TAXWC ORDER BY WC001"_s),
        (QStringList { u"AD00000001"_s, u"AD00000002"_s, u"AD00000003"_s }));
    // Still N, where the run with default options turned it to Y.
    EXPECT_EQ(column(u"SELECT TG263 FROM POSTA WHERE TAXNO='AD00000005'"_s), QStringList { u"N"_s });
}

TEST_F(TAXPB80JobTest, TheLookupsOfItsConditionsRunOverTheirTables)
{
    runScript(dm->SysConnection, u"seed/system/OpenWin_cashier.SQL"_s);
    for (const auto &[table, item, first] : { std::tuple { u"POSMC"_s, u"001"_s, u"S01"_s },
             std::tuple { u"POSTA"_s, u"W80"_s, u"AD00000001"_s } }) {
        // value(0) yields an empty string when no row matches, so a missing lookup fails the
        // comparison instead of reading past the list.
        QString sql = column(u"SELECT SQLSelect FROM ##OpenWin WHERE MainTable='"_s + table
            + u"' AND ITEM='"_s + item + u"' AND TYPE='W'"_s)
                          .value(0);
        sql.replace(u'\r', u' ');
        // The sort makes the first row predictable, and section keeps just its first field.
        EXPECT_EQ(column(sql + u" ORDER BY 1"_s).value(0).section(u'|', 0, 0), first) << table.toStdString();
    }
}

} // namespace
