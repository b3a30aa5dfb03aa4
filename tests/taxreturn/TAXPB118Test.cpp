#include "TAXPB118Fixture.h"

#include "platform/Codepage.h"
#include "support/OtherWriter.h"
#include "taxreturn/TAXPB06Job.h"
#include "taxreturn/TAXPB118Job.h"

#include <QDir>

using namespace qntest;

namespace {

class TAXPB118Test : public TAXPB118Fixture { };

// Only the vouchers that pass the added condition are summed.
class TAXPB118WithoutInput : public TAXPB118Job {
public:
    using TAXPB118Job::TAXPB118Job;
    QList<int> steps;
    bool DoInsertCode(int xStep) override
    {
        steps << xStep;
        FSQLText += u" AND MC004 NOT LIKE '2%' "_s;
        return true;
    }
};

} // namespace

TEST_F(TAXPB118Test, ModesWriteTheGoldenFiles)
{
    loadPeriod();
    struct Case {
        const char *name;
        QString options, golden;
        int records;
        QStringList stored; // MG001|MG091|MG009|MG015|MG086|MG090 by company and type
    };
    const Case cases[] = {
        { "1 independent", QString(), u"TAXPB118-1.TET"_s, 1, { u"H|0|108000|5400|2100|0"_s } },
        { "2 head office with A and B", u"||cbo03=2||sp06=A,B"_s, u"TAXPB118-2.TET"_s, 2,
            { u"H|1|178000|8900|2100|0"_s, u"H|2|108000|5400|2100|0"_s } },
        { "3 one unit", u"||cbo03=3||ed04=A||ed08=23456789.TET"_s, u"TAXPB118-3.TET"_s, 1,
            { u"A|2|50000|2500|2000|0"_s } },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        dm->ADOConnection1.execute(u"DELETE FROM TAXMG"_s);
        dm->ADOConnection1.execute(u"DELETE FROM TAXME"_s);
        loadReturnData();
        // The first name given wins: the case's company and file come first.
        auto job = run118(c.options.isEmpty() ? k118 : c.options.mid(2) + u"||"_s + k118);
        EXPECT_EQ(job->FErrors, 0) << job->resultText().toStdString();
        EXPECT_EQ(
            rows(u"SELECT MG001,MG091,MG009,MG015,MG086,MG090 FROM TAXMG ORDER BY MG001,MG091"_s), c.stored);
        // MG104 belongs to the refund of the other job and stays empty.
        EXPECT_EQ(rows(u"SELECT COUNT(*) FROM TAXMG WHERE MG104 IS NOT NULL"_s), QStringList { u"0"_s });
        const QString file = dataFile(job->Fed08);
        expectGolden(file, c.golden);
        const QByteArray bytes = TaxReturnFixture::bytes(file);
        ASSERT_EQ(bytes.size(), c.records * 1268);
        for (int i = 0; i < c.records; ++i) {
            const QByteArray record = bytes.mid(i * 1268, 1266);
            EXPECT_EQ(record.left(1), "1"); // always the 401
            EXPECT_EQ(record.mid(1082, 10), "B223456789"); // field 109 as typed
            EXPECT_EQ(plat::codepage::fromAnsi(record.mid(1092, 12)).trimmed(), u"林小姐"_s);
        }
    }
}

TEST_F(TAXPB118Test, OldPeriodWritesTheShortRecord)
{
    voucher(u"H"_s, u"200906"_s, u"31"_s, u"1"_s, 1000, 50);
    voucher(u"H"_s, u"200906"_s, u"21"_s, u"1"_s, 400, 20, u"1"_s);
    returnData(u"H"_s, u"200906"_s, u"200906"_s, { u"ME004=3"_s });
    auto job = run118(u"me02=200906||ed04=H||ed08=12345678.TET"_s + kDeclarant);
    EXPECT_EQ(job->FErrors, 0) << job->resultText().toStdString();
    expectGolden(dataFile(u"12345678.TET"_s), u"TAXPB118-200906.TET"_s);
    const QByteArray file = bytes(dataFile(u"12345678.TET"_s));
    ASSERT_EQ(file.size(), 1082);
    EXPECT_EQ(file.mid(19, 4), "9806");
}

// One period through both jobs: the points where the e-invoice variant differs.
TEST_F(TAXPB118Test, DiffersFromTheReturnJobWhereItShould)
{
    returnData(u"H"_s, u"202411"_s, u"202411"_s, { u"ME131='Y'"_s, u"ME132=50"_s, u"ME019=7"_s });
    voucher(u"H"_s, u"202411"_s, u"31"_s, u"1"_s, 10000, 500);
    voucher(u"H"_s, u"202411"_s, u"21"_s, u"1"_s, 12000, 600, u"1"_s);
    voucher(u"H"_s, u"202411"_s, u"36"_s, u"2"_s, 4000, 0, QString(), u"8"_s, u"1"_s);
    voucher(u"H"_s, u"202411"_s, u"33"_s, u"2"_s, 6000, 0, QString(), QString(), u"1"_s);
    const QString columns = u"MG016,MG017,MG020,MG088,MG089,MG090,MG104"_s;

    auto b06 = run(u"me02=202411||ed04=H||ed08=12345678.TET||chk10=Y"_s);
    EXPECT_EQ(b06->FErrors, 0) << b06->resultText().toStdString();
    const QString row06 = stored(u"H"_s, u"0"_s, columns), me06 = meRow(u"H"_s, u"ME019"_s);
    auto b118 = run118(k118);
    EXPECT_EQ(b118->FErrors, 0) << b118->resultText().toStdString();
    const QString row118 = stored(u"H"_s, u"0"_s, columns), me118 = meRow(u"H"_s, u"ME019"_s);

    struct Difference {
        const char *what;
        int column; // in the stored row, -1: ME019
        QString b06, b118;
    };
    const Difference table[] = {
        // Export method "8" is an export for the return job only.
        { "MG016 zero rate by export", 0, u"4000"_s, u"0"_s },
        { "MG017 zero rate not through customs", 1, u"0"_s, u"4000"_s },
        { "MG020 zero-rate total, negative", 2, u"-6000"_s, u"-2000"_s },
        // A negative zero-rate total counts 0 in the refund limit of both.
        { "MG088 refund limit", 3, u"0"_s, u"0"_s },
        // The locked refund of 50 is the return job's only.
        { "MG089 refund", 4, u"50"_s, u"0"_s },
        { "MG090 credit carried", 5, u"50"_s, u"100"_s },
        { "MG104 refund before the lock", 6, u"0"_s, u""_s },
        // The lock keeps ME019 from the return job; the e-invoice job writes its credit.
        { "ME019", -1, u"7"_s, u"100"_s },
    };
    for (const Difference &d : table) {
        SCOPED_TRACE(d.what);
        EXPECT_EQ(d.column < 0 ? me06 : row06.split(u'|').value(d.column), d.b06);
        EXPECT_EQ(d.column < 0 ? me118 : row118.split(u'|').value(d.column), d.b118);
    }
    EXPECT_TRUE(b118->resultText().contains(u"本期累積留底稅額(ME019)=100"_s))
        << b118->resultText().toStdString();
    // The return job writes under the user's folder, this one into the data folder.
    EXPECT_EQ(bytes(mediaFile(u"12345678.TET"_s)).size(), 1268);
    EXPECT_EQ(bytes(dataFile(u"12345678.TET"_s)).size(), 1268);
}

TEST_F(TAXPB118Test, MonthFoundAsEndMonthRunsAsItsStartMonth)
{
    loadPeriod();
    dm->ADOConnection1.execute(u"INSERT INTO TAXMG (MG001,MG002,MG091) VALUES ('H','202411','0')"_s);
    auto job = run118(u"me02=202412||ed04=H||ed08=12345678.TET"_s + kDeclarant);
    EXPECT_EQ(job->FErrors, 0) << job->resultText().toStdString();
    // The two months' vouchers, stored under the row's start month; the old row is replaced.
    EXPECT_EQ(rows(u"SELECT MG002,MG003,MG009,MG083,MG086 FROM TAXMG"_s),
        QStringList { u"202411|202412|108000|300|2100"_s });
    const QByteArray file = bytes(dataFile(u"12345678.TET"_s));
    ASSERT_EQ(file.size(), 1268);
    EXPECT_EQ(file.mid(19, 5), "11312");
    EXPECT_EQ(file.mid(1072, 1), "1"); // a two-month return
}

TEST_F(TAXPB118Test, EmptySelectionStoresZerosAndTheCarriedCredit)
{
    loadPeriod();
    returnData(u"H"_s, u"202501"_s, u"202501"_s, { u"ME004=4"_s, u"ME014=70"_s });
    auto job = std::make_unique<TAXPB118Job>(dm.get());
    ASSERT_TRUE(job->Prepare());
    job->Options = JobOptions::parse(k118);
    job->Execute();
    dm->ADOConnection1.execute(u"UPDATE TAXME SET ME019=300 WHERE ME001='H' AND ME002='202411'"_s);
    dm->ADOConnection1.execute(u"DELETE FROM TAXMC WHERE MC002='202501'"_s);
    job->Options = JobOptions::parse(u"me02=202501||ed04=H||ed08=12345678.TET"_s + kDeclarant);
    job->Execute();
    EXPECT_EQ(job->FErrors, 0) << job->resultText().toStdString();
    // Nothing of November is carried over; the credit of 300 is.
    EXPECT_EQ(stored(u"H"_s, u"0"_s, u"MG009,MG015,MG063,MG065,MG083,MG085,MG087,MG090"_s, u"202501"_s),
        u"0|0|0|70|300|300|300|300"_s);
    EXPECT_EQ(meRow(u"H"_s, u"ME019"_s, u"202501"_s), u"300"_s);
}

TEST_F(TAXPB118Test, InsertCodeHookAddsToTheVoucherSelection)
{
    loadPeriod();
    auto job = std::make_unique<TAXPB118WithoutInput>(dm.get());
    ASSERT_TRUE(job->Prepare());
    job->Options = JobOptions::parse(k118);
    job->Execute();
    EXPECT_EQ(job->steps, QList<int> { 1 });
    EXPECT_EQ(stored(u"H"_s, u"0"_s, u"MG009,MG063,MG064"_s), u"108000|0|0"_s);
}

TEST_F(TAXPB118Test, DeclarantWiderThanItsFieldIsWrittenWholeWithAWarning)
{
    voucher(u"H"_s, u"202411"_s, u"31"_s, u"1"_s, 1000, 50);
    returnData(u"H"_s, u"202411"_s, u"202411"_s);
    auto job = run118(u"ed15=歐陽春花秋月明||"_s + k118);
    EXPECT_EQ(job->FErrors, 0) << job->resultText().toStdString();
    EXPECT_EQ(job->FWarnings, 1);
    EXPECT_TRUE(job->resultText().contains(u"欄位110 值:歐陽春花秋月明 超過欄寬 12"_s))
        << job->resultText().toStdString();
    const QByteArray file = bytes(dataFile(u"12345678.TET"_s));
    ASSERT_EQ(file.size(), 1270);
    EXPECT_EQ(plat::codepage::fromAnsi(file.mid(1092, 14)), u"歐陽春花秋月明"_s);
}

// The carried credit written back to the return data stands with the stored
// return and its record: a write-back that fails keeps neither, and the run
// counts a failure, never a commit.
TEST_F(TAXPB118Test, AReturnWhoseCreditCannotBeWrittenBackIsNotKept)
{
    returnData(u"H"_s, u"202411"_s, u"202411"_s, { u"ME019=7"_s });
    voucher(u"H"_s, u"202411"_s, u"31"_s, u"1"_s, 10000, 500);
    voucher(u"H"_s, u"202411"_s, u"21"_s, u"1"_s, 12000, 600, u"1"_s);
    rawSql("CREATE TRIGGER nowriteback BEFORE UPDATE OF ME019 ON TAXME "
           "BEGIN SELECT RAISE(ABORT,'ME019 locked'); END");
    auto job = run118(k118);
    const QString result = job->resultText();
    EXPECT_TRUE(result.contains(u"ME019 locked"_s)) << result.toStdString();
    EXPECT_TRUE(result.contains(u"UPDATE TAXME FAILUE!!"_s)) << result.toStdString();
    EXPECT_TRUE(result.contains(u"申報公司:H 申報書未寫入媒體檔,不保存申報資料"_s)) << result.toStdString();
    EXPECT_GE(job->FErrors, 2);
    EXPECT_EQ(job->FCommits, 0);
    EXPECT_EQ(job->FRollBacks, 1);
    EXPECT_TRUE(rows(u"SELECT MG001 FROM TAXMG"_s).isEmpty());
    EXPECT_EQ(meRow(u"H"_s, u"ME019"_s), u"7"_s);
    EXPECT_EQ(bytes(dataFile(u"12345678.TET"_s)).size(), 0);

    // Without the lock the same run keeps all three.
    rawSql("DROP TRIGGER nowriteback");
    auto again = run118(k118);
    EXPECT_EQ(again->FErrors, 0) << again->resultText().toStdString();
    EXPECT_EQ(rows(u"SELECT MG001 FROM TAXMG"_s), QStringList { u"H"_s });
    EXPECT_EQ(meRow(u"H"_s, u"ME019"_s), u"100"_s);
    EXPECT_EQ(bytes(dataFile(u"12345678.TET"_s)).size(), 1268);
}

// A re-run that cannot make its return (a voucher keyed with decimals) leaves the
// return stored and filed by the run before byte for byte: nothing is emptied or
// deleted before its successor is written.
TEST_F(TAXPB118Test, ARefusedRerunKeepsTheStoredReturnAndItsFile)
{
    returnData(u"H"_s, u"202411"_s, u"202411"_s, { u"ME019=7"_s });
    voucher(u"H"_s, u"202411"_s, u"31"_s, u"1"_s, 10000, 500);
    voucher(u"H"_s, u"202411"_s, u"21"_s, u"1"_s, 12000, 600, u"1"_s);
    auto first = run118(k118);
    ASSERT_EQ(first->FErrors, 0) << first->resultText().toStdString();
    const QStringList stored = rows(u"SELECT * FROM TAXMG"_s);
    const QByteArray filed = bytes(dataFile(u"12345678.TET"_s));
    ASSERT_EQ(filed.size(), 1268);
    ASSERT_EQ(stored.size(), 1);

    dm->ADOConnection1.execute(u"UPDATE TAXMC SET MC011=10000.5 WHERE MC004='31'"_s);
    auto again = run118(k118);
    EXPECT_TRUE(again->resultText().contains(u"不是整數金額"_s)) << again->resultText().toStdString();
    EXPECT_EQ(again->FCommits, 0);
    EXPECT_EQ(rows(u"SELECT * FROM TAXMG"_s), stored);
    EXPECT_EQ(bytes(dataFile(u"12345678.TET"_s)), filed);
}

TEST_F(TAXPB118Test, FileThatCannotBeMadeIsAnError)
{
    loadPeriod();
    QDir().mkpath(Glb->MyDataPath);
    QFile blocker(Glb->MyDataPath + u"BLOCK"_s);
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    auto job = run118(u"me02=202411||ed04=H||ed08=BLOCK/12345678.TET"_s);
    EXPECT_EQ(job->FErrors, 1);
    EXPECT_TRUE(job->resultText().contains(u"ERROR MSG:無法開啟寫入媒體檔案!! "_s))
        << job->resultText().toStdString();
    EXPECT_TRUE(rows(u"SELECT MG001 FROM TAXMG"_s).isEmpty());
}

// The 401 and 403 returns write the same rows: a run of either waits for one of the
// other over its starting month.
TEST_F(TAXPB118Test, TheReturnsTakeTurnsOverTheirMonth)
{
    loadPeriod();
    auto job = std::make_unique<TAXPB118Job>(dm.get());
    ASSERT_TRUE(job->Prepare());
    job->Options = JobOptions::parse(k118);
    EXPECT_TRUE(waitsForTurn(*job, u"TAXPB06"_s, u"202411"_s, u"202411"_s))
        << job->resultText().toStdString();
    EXPECT_FALSE(waitsForTurn(*job, u"TAXPB06"_s, u"202412"_s, u"202412"_s))
        << job->resultText().toStdString();
    auto other = std::make_unique<TAXPB06Job>(dm.get());
    ASSERT_TRUE(other->Prepare());
    other->Options = JobOptions::parse(u"me02=202411||ed04=H||ed08=12345678.TET"_s);
    EXPECT_TRUE(waitsForTurn(*other, u"TAXPB06"_s, u"202411"_s, u"202411"_s))
        << other->resultText().toStdString();
}
