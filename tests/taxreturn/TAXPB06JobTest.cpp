/*
 * Runs the return job over small seeded periods and compares everything it leaves behind. A test
 * fills the vouchers (TAXMC) and return data (TAXME), starts the job with options built on k401,
 * then reads the stored return from TAXMG through stored(), the write-backs from TAXME through
 * meRow(), and the media file through expectGolden() or bytes(). A run updates TAXME, so a test
 * that wants the same result twice clears and reloads it first. The table-driven tests empty their
 * tables before each case, since all cases share one database.
 */
#include "taxreturn/TaxReturnFixture.h"

#include "core/ReturnMedia.h"
#include "platform/Codepage.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

using namespace qntest;

namespace {

// The smallest option set for one company, with the return type left at 401. Tests append further
// options, each led by the "||" separator.
const QString k401 = u"me02=202411||ed04=H||ed08=12345678.TET"_s;

class TAXPB06JobTest : public TaxReturnFixture {
protected:
    // The columns of the stored return of a company and type.
    QString stored(const QString &xCompany, const QString &xType, const QString &xColumns)
    {
        // The values of a row come back joined by "|", in the order of the column list. The month
        // is fixed at 202411, so returns of other periods need a query of their own.
        const QStringList found = rows(u"SELECT "_s + xColumns + u" FROM TAXMG WHERE MG001='"_s + xCompany
            + u"' AND MG002='202411' AND MG091='"_s + xType + u"'"_s);
        // QStringList::value gives an empty string when no row was found, so a missing return
        // fails the comparison instead of reading past the end.
        return found.value(0);
    }
    QString meRow(const QString &xCompany, const QString &xColumns, const QString &xPeriod = u"202411"_s)
    {
        return rows(u"SELECT "_s + xColumns + u" FROM TAXME WHERE ME001='"_s + xCompany + u"' AND ME002='"_s
            + xPeriod + u"'"_s)
            .value(0);
    }
    // The matrix of H consistent with the input taxes of the period.
    void consistentMatrix()
    {
        // The parts add up to the period's input taxes: 1,500 + 400 + 100 = 2,000, which the run
        // writes back to ME045, and 1,000 for ME063. These are the 2,000 and 1,000 that the 401
        // return stores in MG063 and MG064.
        dm->ADOConnection1.execute(
            u"UPDATE TAXME SET ME046=1500,ME047=400,ME050=100,ME064=1000,ME070=50,ME094=50,ME122=1000,"
            u"ME123=-30 WHERE ME001='H' AND ME002='202411'"_s);
    }
};

TEST_F(TAXPB06JobTest, Return401StoresWritesBackAndMatchesTheGolden)
{
    loadPeriod();
    auto job = run(k401);
    const QString result = job->resultText();
    EXPECT_EQ(job->FErrors, 0) << result.toStdString();
    EXPECT_EQ(job->FCommits, 1);
    EXPECT_EQ(job->FRollBacks, 0);
    // Sales 108,000 and tax 5,400; input 3,000 and the credit 300 carried: 2,100 to pay.
    EXPECT_EQ(
        stored(u"H"_s, u"0"_s,
            u"MG003,MG009,MG015,MG020,MG042,MG063,MG064,MG065,MG072,MG083,MG086,MG087,MG088,MG090,MG104"_s),
        u"202412|108000|5400|35000|143000|2000|1000|40500|1000|300|2100|0|0|0|0"_s);
    EXPECT_EQ(meRow(u"H"_s, u"ME014,ME019,ME132,ME126,ME128"_s), u"840|0|0|1|王大明"_s);
    expectGolden(mediaFile(u"12345678.TET"_s), u"TAXPB06-401.TET"_s);
    const QByteArray file = bytes(mediaFile(u"12345678.TET"_s));
    EXPECT_EQ(file.size(), 1268);
    EXPECT_TRUE(file.endsWith("\r\n"));

    // A second run over the same return data replaces the row and rewrites the file.
    dm->ADOConnection1.execute(u"DELETE FROM TAXME"_s);
    loadReturnData();
    run(k401);
    // The count covers the whole table, so a rerun that added a row instead of replacing it would
    // give 2.
    EXPECT_EQ(rows(u"SELECT COUNT(*) FROM TAXMG"_s), QStringList { u"1"_s });
    EXPECT_EQ(bytes(mediaFile(u"12345678.TET"_s)), file);
}

TEST_F(TAXPB06JobTest, Return403ByRatioMatchesTheGolden)
{
    loadPeriod();
    // With cbo01=2 the exempt sales join the total: 143,000 + 8,000 = 151,000 in MG042. The tax
    // side is 5,400 + 3 = 5,403 in MG081, the deductions are 2,850 + 300 = 3,150 in MG085, and the
    // difference of 2,253 goes to MG086.
    auto job = run(k401 + u"||cbo01=2"_s);
    EXPECT_EQ(job->FErrors, 0) << job->resultText().toStdString();
    // Exempt 8,000 of 151,000: 5.3 % gives 5; input tax 3,000 deducts 2,850.
    EXPECT_EQ(stored(u"H"_s, u"0"_s, u"MG026,MG042,MG067,MG068,MG075,MG076,MG081,MG085,MG086"_s),
        u"8000|151000|5|2850|50|3|5403|3150|2253"_s);
    expectGolden(mediaFile(u"12345678.TET"_s), u"TAXPB06-403.TET"_s);
}

TEST_F(TAXPB06JobTest, DirectDeductionWritesTheSecondFileOnlyForAConsistentMatrix)
{
    loadPeriod();
    consistentMatrix();
    const QString options = k401 + u"||cbo01=2||rg13=2||ed14=12345678.T01"_s;
    auto job = run(options);
    // Warnings are counted in as well, because an inconsistent matrix raises a warning and not an
    // error.
    EXPECT_EQ(job->FErrors + job->FWarnings, 0) << job->resultText().toStdString();
    EXPECT_EQ(job->FCommits, 1);
    EXPECT_EQ(meRow(u"H"_s, u"ME045,ME063,ME069,ME093,ME105,ME111,ME118,ME119"_s),
        u"2000|1000|50|50|2000|1000|5|1000"_s);
    expectGolden(mediaFile(u"12345678.TET"_s), u"TAXPB06-403D.TET"_s);
    expectGolden(mediaFile(u"12345678.T01"_s), u"TAXPB06-403D.T01"_s);
    EXPECT_EQ(bytes(mediaFile(u"12345678.T01"_s)).size(), 923);

    // Row 31 off by one: the warning, the return record, and an empty direct-deduction file.
    dm->ADOConnection1.execute(u"UPDATE TAXME SET ME052=1 WHERE ME001='H' AND ME002='202411'"_s);
    // The same options again over the changed matrix, so the difference in outcome comes from the
    // data alone.
    job = run(options);
    EXPECT_EQ(job->FWarnings, 1);
    EXPECT_TRUE(job->resultText().contains(
        u";[代號31]金額有異動,請執行TAXI04設定[403資料-直接扣抵法(進項稅額分攤)]!"_s))
        << job->resultText().toStdString();
    EXPECT_EQ(bytes(mediaFile(u"12345678.TET"_s)).size(), 1268);
    // The second file must exist and be empty: the 923 bytes of the first run may not survive
    // beside a return they no longer match.
    EXPECT_TRUE(QFile::exists(mediaFile(u"12345678.T01"_s)));
    EXPECT_EQ(bytes(mediaFile(u"12345678.T01"_s)).size(), 0);
}

TEST_F(TAXPB06JobTest, HeadOfficeWithUnitsStoresTwoReturnsAndWritesBackTheUnits)
{
    loadPeriod();
    // A return that unit A stored on its own earlier. The query below reads the whole table and
    // expects only the two rows of H, so the run has to remove this one.
    dm->ADOConnection1.execute(u"INSERT INTO TAXMG (MG001,MG002,MG091) VALUES ('A','202411','0')"_s);
    auto job = run(k401 + u"||cbo03=2||sp06=A,B"_s);
    EXPECT_EQ(job->FErrors, 0) << job->resultText().toStdString();
    // The head office alone as type 2 (no tax computation), then all three as type 1.
    EXPECT_EQ(rows(u"SELECT MG001,MG091,MG009,MG015,MG086,MG087 FROM TAXMG ORDER BY MG001,MG091"_s),
        (QStringList { u"H|1|178000|8900|2100|0"_s, u"H|2|108000|5400|2100|0"_s }));
    // Each unit keeps its own credit; B's non-deductible input (2,000 + 100) goes to ME015.
    EXPECT_EQ(meRow(u"A"_s, u"ME019"_s), u"0"_s);
    // B keeps its credit of 2,000 in ME019, while the 2,000 + 100 it cannot deduct makes the 2,100
    // in ME015.
    EXPECT_EQ(meRow(u"B"_s, u"ME014,ME015,ME019"_s), u"0|2100|2000"_s);
    expectGolden(mediaFile(u"12345678.TET"_s), u"TAXPB06-HAB.TET"_s);
    const QByteArray file = bytes(mediaFile(u"12345678.TET"_s));
    // Records have a fixed length of 1268 bytes with the line end, so the second starts at offset
    // 1268 and a field sits at the same offset within each.
    ASSERT_EQ(file.size(), 2 * 1268);
    EXPECT_EQ(file.mid(24, 1), "1"); // type 2: field 6 "1"
    EXPECT_EQ(file.mid(1268 + 24, 1), "5"); // type 1: field 6 "5"
}

TEST_F(TAXPB06JobTest, OldPeriodsWriteTheShortRecord)
{
    voucher(u"H"_s, u"200905"_s, u"31"_s, u"1"_s, 1000, 50);
    voucher(u"H"_s, u"200906"_s, u"21"_s, u"1"_s, 400, 20, u"1"_s);
    returnData(u"H"_s, u"200905"_s, u"200906"_s, { u"ME004=3"_s });
    auto job = run(u"me02=200905||ed04=H||ed08=12345678.TET"_s);
    EXPECT_EQ(job->FErrors, 0) << job->resultText().toStdString();
    expectGolden(mediaFile(u"12345678.TET"_s), u"TAXPB06-200905.TET"_s);
    const QByteArray file = bytes(mediaFile(u"12345678.TET"_s));
    ASSERT_EQ(file.size(), 1082);
    // The end month is written in the Republic of China calendar: 2009 - 1911 = 98, so the 200906
    // given to returnData becomes 9806.
    EXPECT_EQ(file.mid(19, 4), "9806");
}

TEST_F(TAXPB06JobTest, SixChineseCharactersFillTheDeclarantName)
{
    voucher(u"N"_s, u"202411"_s, u"31"_s, u"1"_s, 1000, 50);
    returnData(u"N"_s, u"202411"_s, u"202411"_s);
    auto job = run(u"me02=202411||ed04=N||ed08=45678901.TET"_s);
    EXPECT_EQ(job->FErrors, 0) << job->resultText().toStdString();
    expectGolden(mediaFile(u"45678901.TET"_s), u"TAXPB06-NAME.TET"_s);
    const QByteArray file = bytes(mediaFile(u"45678901.TET"_s));
    ASSERT_EQ(file.size(), 1268);
    // Each of these characters takes two bytes in the ANSI code page, so six of them use all 12
    // bytes of the field. A cut by bytes in the wrong place would split a character.
    EXPECT_EQ(plat::codepage::fromAnsi(file.mid(1092, 12)), u"歐陽春花秋月"_s);
    EXPECT_EQ(file.mid(1072, 1), "2"); // a one-month return
}

// The stored return, its write-backs and its records stand together: a record
// that cannot be written (an amount keyed with decimals, in a voucher or in the
// direct-deduction matrix) or a write-back that fails leaves the return row and
// the files of the run before as they were, no write-back, and the run counts a
// failure, never a commit.
TEST_F(TAXPB06JobTest, AReturnWhoseRecordsCannotBeWrittenIsNotKept)
{
    // data runs after loadPeriod and spoils one thing in an otherwise good period; options are
    // added to k401, and reason is the text the result must contain.
    struct Case {
        const char *name;
        std::function<void()> data;
        QString options, reason;
    };
    const QString direct = u"||cbo01=2||rg13=2||ed14=12345678.T01"_s;
    const Case cases[] = {
        { "a voucher keyed with decimals",
            [this] {
                dm->ADOConnection1.execute(u"UPDATE TAXMC SET MC011=1000.5 WHERE MC010='AB10000001'"_s);
            },
            QString(), u"申報公司:H 欄位12 值:1000.5 不是整數金額"_s },
        { "a direct-deduction figure keyed with decimals",
            [this] {
                // The matrix is made consistent first, so that the 0.5 in ME084 is the one
                // difference from a matrix whose second file is written.
                consistentMatrix();
                dm->ADOConnection1.execute(
                    u"UPDATE TAXME SET ME084=0.5 WHERE ME001='H' AND ME002='202411'"_s);
            },
            direct, u"欄位69 值:0.5 不是整數金額"_s },
        { "a write-back that fails",
            [this] {
                // RAISE(ABORT) makes the UPDATE of ME019 itself fail, so the error comes from the
                // database during the write-back and not from a check of the amounts.
                rawSql("CREATE TRIGGER nowriteback BEFORE UPDATE OF ME019 ON TAXME "
                       "BEGIN SELECT RAISE(ABORT,'ME019 locked'); END");
            },
            QString(), u"ME019 locked"_s },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // loadPeriod inserts its rows again for each case, so those of the case before have to go
        // first.
        for (const char *table : { "TAXMC", "TAXME", "TAXMG" })
            dm->ADOConnection1.execute(u"DELETE FROM "_s + QString::fromLatin1(table));
        // The trigger belongs to the database and outlives its case; it is dropped so that it
        // cannot fail the write-back of another one.
        rawSql("DROP TRIGGER IF EXISTS nowriteback");
        loadPeriod();
        c.data();
        // Stands for the return of an earlier run. The 777 in MG004 marks it, so a row that was
        // deleted and computed anew cannot pass for it.
        dm->ADOConnection1.execute(
            u"INSERT INTO TAXMG (MG001,MG002,MG003,MG004,MG091) VALUES ('H','202411','202412',777,'0')"_s);
        // QFile does not create missing folders, and no run of this test has made the folder
        // before the first case.
        QDir().mkpath(QFileInfo(mediaFile(u"12345678.TET"_s)).absolutePath());
        for (const QString &name : { u"12345678.TET"_s, u"12345678.T01"_s }) {
            // Declared inside the loop so that each file is closed, and its text flushed, before
            // the job starts.
            QFile earlier(mediaFile(name));
            ASSERT_TRUE(earlier.open(QIODevice::WriteOnly));
            earlier.write("the return filed before " + name.toLatin1());
        }
        // Read after data() has changed the matrix, so the comparison at the end shows only what
        // the run itself did.
        const QString before = meRow(u"H"_s, u"ME019,ME014,ME045,ME126"_s);
        auto job = run(k401 + c.options);
        const QString result = job->resultText();
        EXPECT_TRUE(result.contains(c.reason)) << result.toStdString();
        EXPECT_TRUE(result.contains(u"申報公司:H 申報書未寫入媒體檔,不保存申報資料"_s))
            << result.toStdString();
        // At least two errors: the reason, and the line saying that the return is not kept.
        EXPECT_GE(job->FErrors, 2);
        EXPECT_EQ(job->FCommits, 0);
        EXPECT_EQ(job->FRollBacks, 1);
        EXPECT_EQ(rows(u"SELECT MG001,MG003,MG004,MG091 FROM TAXMG"_s), QStringList { u"H|202412|777|0"_s });
        EXPECT_EQ(meRow(u"H"_s, u"ME019,ME014,ME045,ME126"_s), before);
        EXPECT_EQ(bytes(mediaFile(u"12345678.TET"_s)), QByteArray("the return filed before 12345678.TET"));
        // Checked in each case, including those without the ed14 option, where the run has no
        // cause to touch this file.
        EXPECT_EQ(bytes(mediaFile(u"12345678.T01"_s)), QByteArray("the return filed before 12345678.T01"));
    }
}

TEST_F(TAXPB06JobTest, AFileThatCannotBeMadeIsAnError)
{
    loadPeriod();
    QDir().mkpath(Glb->MyDataPath);
    // A plain file of that name keeps the folder from being created, so the media file below it
    // cannot be opened.
    QFile blocker(Glb->MyDataPath + u"U1"_s); // a file where the user's folder belongs
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    auto job = run(k401);
    EXPECT_EQ(job->FErrors, 1);
    EXPECT_TRUE(job->resultText().contains(u"ERROR MSG:無法開啟寫入媒體檔案!! "_s))
        << job->resultText().toStdString();
    // The return row must be missing too: without its file it may not stay stored.
    EXPECT_TRUE(rows(u"SELECT MG001 FROM TAXMG"_s).isEmpty());
}

// A declaring company the companies do not hold (a separator, a typing slip) is refused
// before anything is computed, naming the field: no return stored, no file.
TEST_F(TAXPB06JobTest, ACompanyTheCompaniesDoNotHoldIsRefusedNamingIt)
{
    loadPeriod();
    // "H|A" holds a single bar, which the "||" between options does not split, so the whole text
    // reaches the company check and comes back in the message. It also starts with H, a company
    // the other tests use, so matching a part of the name would let it through.
    for (const QString &company : { u"DE;MO"_s, u"H|A"_s, u"NOPE"_s }) {
        auto job = run(u"me02=202411||ed04="_s + company + u"||ed08=12345678.TET"_s);
        EXPECT_TRUE(job->resultText().contains(u"選擇申報公司:"_s + company + u" 資料輸入錯誤!"_s))
            << job->resultText().toStdString();
        EXPECT_GE(job->FErrors, 1);
        EXPECT_TRUE(rows(u"SELECT MG001 FROM TAXMG"_s).isEmpty()) << company.toStdString();
        EXPECT_FALSE(QFile::exists(mediaFile(u"12345678.TET"_s))) << company.toStdString();
    }
}

// Cells of the return over small periods of their own.
TEST_F(TAXPB06JobTest, ReturnAmountsFollowTheirRules)
{
    struct Case {
        const char *name;
        std::function<void()> data;
        QString options, columns, expected;
        // The write-back is compared only where meExpected is set; cases that leave it empty check
        // the stored return alone.
        QString me = u"ME019,ME132"_s, meExpected = QString();
    };
    // The amount is 20 times the tax, which is the 5 % rate: sales(10000) books 200,000 with a tax
    // of 10,000.
    const auto sales = [this](double tax) { voucher(u"H"_s, u"202411"_s, u"31"_s, u"1"_s, tax * 20, tax); };
    const auto input
        = [this](double tax) { voucher(u"H"_s, u"202411"_s, u"21"_s, u"1"_s, tax * 20, tax, u"1"_s); };
    // The two tax-included cases share one voucher of 1,050 with a recorded tax of 40. With
    // chk07=Y the amount is divided, 1,050 / 1.05 = 1,000 and 50, and the recorded 40 is ignored;
    // without it the recorded tax is taken off, 1,050 - 40 = 1,010 and 40.
    const Case cases[] = {
        { "refund limit: zero rate 100,000 and fixed-asset tax 3,000",
            [&] {
                // The limit in MG088 is 5 % of the zero-rate sales plus the fixed-asset tax: 5,000
                // + 3,000 = 8,000. The credit of 3,000 lies below it, so all of it is refunded and
                // nothing is carried.
                voucher(u"H"_s, u"202411"_s, u"31"_s, u"2"_s, 100000, 0);
                voucher(u"H"_s, u"202411"_s, u"25"_s, u"1"_s, 60000, 3000, u"2"_s);
            },
            u"chk10=Y"_s, u"MG086,MG087,MG088,MG089,MG090"_s, u"0|3000|8000|3000|0"_s },
        { "credit refunded up to the limit",
            [&] {
                // The credit is 12,000 - 10,000 = 2,000 and the limit 5 % of 20,000 = 1,000. So
                // 1,000 is refunded and 1,000 carried, and both are written back, to ME132 and
                // ME019.
                sales(10000);
                input(12000);
                voucher(u"H"_s, u"202411"_s, u"31"_s, u"2"_s, 20000, 0);
            },
            u"chk10=Y"_s, u"MG086,MG087,MG088,MG089,MG090,MG104"_s, u"0|2000|1000|1000|1000|1000"_s,
            u"ME019,ME132"_s, u"1000|1000"_s },
        { "credit kept without the refund option",
            [&] {
                // The same vouchers as in the case before; without chk10 the whole 2,000 is
                // carried to ME019.
                sales(10000);
                input(12000);
                voucher(u"H"_s, u"202411"_s, u"31"_s, u"2"_s, 20000, 0);
            },
            QString(), u"MG086,MG087,MG089,MG090"_s, u"0|2000|0|2000"_s, u"ME019,ME132"_s, u"2000|0"_s },
        { "tax to pay",
            [&] {
                sales(12000);
                input(10000);
            },
            u"chk10=Y"_s, u"MG086,MG087,MG088,MG089,MG090,MG104"_s, u"2000|0|0|0|0|0"_s },
        { "locked refund",
            [&] {
                sales(10000);
                input(12000);
                voucher(u"H"_s, u"202411"_s, u"31"_s, u"2"_s, 20000, 0);
                // With ME131 at Y the refund of 500 in ME132 replaces the computed 1,000, which
                // leaves 2,000 - 500 = 1,500 in MG090. ME019 keeps its 77, a value the run could
                // not compute from these vouchers, which shows that it was not written.
                dm->ADOConnection1.execute(
                    u"UPDATE TAXME SET ME131='Y',ME132=500,ME019=77 WHERE ME001='H' AND ME002='202411'"_s);
            },
            u"chk10=Y"_s, u"MG089,MG090,MG104"_s, u"500|1500|1000"_s, u"ME019,ME132"_s, u"77|500"_s },
        { "tax-included sales split by the tax counter",
            [&] { voucher(u"H"_s, u"202411"_s, u"31"_s, u"0"_s, 1050, 40); }, u"chk07=Y"_s, u"MG004,MG010"_s,
            u"1000|50"_s },
        { "tax-included sales less their recorded tax",
            [&] { voucher(u"H"_s, u"202411"_s, u"31"_s, u"0"_s, 1050, 40); }, QString(), u"MG004,MG010"_s,
            u"1010|40"_s },
        { "format 29 counts with the tax added only",
            [&] {
                voucher(u"H"_s, u"202411"_s, u"29"_s, u"0"_s, 500, 25, u"1"_s);
                // Only this voucher, of tax kind 1, is counted. If the other were too, the cells
                // would read 800 and 40.
                voucher(u"H"_s, u"202411"_s, u"29"_s, u"1"_s, 300, 15, u"1"_s);
            },
            QString(), u"MG051,MG061"_s, u"300|15"_s },
        { "a ratio of 12.9 % is 12",
            [&] {
                voucher(u"H"_s, u"202411"_s, u"31"_s, u"1"_s, 871, 0);
                // 129 of 871 + 129 = 1,000 is 12.9 %. The fraction is dropped; rounding would give
                // 13.
                voucher(u"H"_s, u"202411"_s, u"31"_s, u"3"_s, 129, 0);
            },
            u"cbo01=2"_s, u"MG067"_s, u"12"_s },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        dm->ADOConnection1.execute(u"DELETE FROM TAXMC"_s);
        dm->ADOConnection1.execute(u"DELETE FROM TAXME"_s);
        dm->ADOConnection1.execute(u"DELETE FROM TAXMG"_s);
        TaxReturnFixture::returnData(u"H"_s, u"202411"_s, u"202411"_s);
        c.data();
        auto job = run(k401 + (c.options.isEmpty() ? QString() : u"||"_s + c.options));
        EXPECT_EQ(job->FErrors, 0) << job->resultText().toStdString();
        EXPECT_EQ(stored(u"H"_s, u"0"_s, c.columns), c.expected);
        if (!c.meExpected.isEmpty()) {
            EXPECT_EQ(meRow(u"H"_s, c.me), c.meExpected);
        }
    }
}

// A later run for a period without return data does not take the earlier run's end month.
TEST_F(TAXPB06JobTest, PeriodWithoutReturnDataStoresAnEmptyEndMonth)
{
    loadPeriod();
    // One job object is executed twice, as run() makes a new one on each call and could not show a
    // value left over from the run before.
    auto job = std::make_unique<TAXPB06Job>(dm.get());
    ASSERT_TRUE(job->Prepare());
    job->Options = JobOptions::parse(k401);
    job->Execute();
    EXPECT_EQ(stored(u"H"_s, u"0"_s, u"MG003"_s), u"202412"_s);
    job->Options = JobOptions::parse(u"me02=202501||ed04=H||ed08=12345678.TET"_s);
    job->Execute();
    // The bar with nothing before it is the empty MG003, and the 0 is the sales total.
    EXPECT_EQ(rows(u"SELECT MG003,MG009 FROM TAXMG WHERE MG002='202501'"_s), QStringList { u"|0"_s });
    // Field 5 is blank; no voucher of January was taken.
    EXPECT_EQ(bytes(mediaFile(u"12345678.TET"_s)).mid(19, 5), "     ");
}

// The December return of a 403 business gets the year's ratio adjustment.
TEST_F(TAXPB06JobTest, YearEndAdjustment)
{
    struct Case {
        const char *name;
        // The day the business opened, passed as ed11. The May 2024 case has the same 950 as the
        // next one, so the date alone switches the adjustment off.
        QString opened;
        // The year allows 1,000 less 10 %, which is 900. Having deducted 950 means 50 more to pay,
        // in MG080 and MG081; 850 means 50 back, in MG084 and MG085 and carried in ME019; 900
        // leaves nothing to adjust.
        double deducted; // MG082 of October
        QString expected; // MG080,MG081,MG084,MG085 of December
        QString me; // ME019,ME132 of December
    };
    // October: taxable 90,000, exempt 10,000 (10 %), input tax 1,000.
    const Case cases[] = {
        { "opened in May: no adjustment", u"20240501"_s, 950, u"0|0|0|0"_s, u"0|0"_s },
        { "more deducted than the year allows: additional tax", u"20230101"_s, 950, u"50|50|0|0"_s,
            u"0|0"_s },
        { "less deducted: a refund", u"20230101"_s, 850, u"0|0|50|50"_s, u"50|0"_s },
        { "nothing to adjust", u"20230101"_s, 900, u"0|0|0|0"_s, u"0|0"_s },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        dm->ADOConnection1.execute(u"DELETE FROM TAXME"_s);
        dm->ADOConnection1.execute(u"DELETE FROM TAXMG"_s);
        // The test adds no voucher for December, so the cells read at the end show the adjustment
        // alone.
        TaxReturnFixture::returnData(u"H"_s, u"202412"_s, u"202412"_s);
        // October exists only as a stored return: the adjustment takes the year's earlier figures
        // from TAXMG, not from vouchers.
        dm->ADOConnection1.execute(
            u"INSERT INTO TAXMG "
            u"(MG001,MG002,MG003,MG009,MG020,MG026,MG040,MG043,MG063,MG064,MG075,MG076,MG082,MG091) "
            u"VALUES ('H','202410','202410',90000,0,10000,0,0,1000,0,0,0,"_s
            + QString::number(c.deducted) + u",'0')"_s);
        auto job = run(u"me02=202412||ed04=H||ed08=12345678.TET||cbo01=2||chk12=Y||ed11="_s + c.opened);
        EXPECT_EQ(job->FErrors, 0) << job->resultText().toStdString();
        EXPECT_EQ(
            rows(u"SELECT MG080,MG081,MG084,MG085 FROM TAXMG WHERE MG002='202412'"_s).value(0), c.expected);
        EXPECT_EQ(meRow(u"H"_s, u"ME019,ME132"_s, u"202412"_s), c.me);
    }
}

} // namespace

// A period of many invoices (a row each, read forward a chunk at a time): every
// one is summed, across the chunks' edges.
TEST_F(TAXPB06JobTest, APeriodOfManyInvoicesSumsEveryOne)
{
    loadPeriod();
    for (int i = 0; i < 601; ++i)
        voucher(u"H"_s, u"202411"_s, u"31"_s, u"1"_s, 10, 1);
    // The 601 invoices add 6,010 and 601 to the 108,000 and 5,400 of loadPeriod, giving 114,010
    // and 6,001. One invoice lost or read twice would move the sum by 10 and the tax by 1.
    auto job = run(k401);
    EXPECT_EQ(job->FErrors, 0) << job->resultText().toStdString();
    EXPECT_EQ(stored(u"H"_s, u"0"_s, u"MG009,MG015"_s), u"114010|6001"_s);
}
