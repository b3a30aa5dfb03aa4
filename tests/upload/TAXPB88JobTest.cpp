#include "mig/MigFixture.h"

#include "upload/TAXPB88Job.h"

using namespace qntest;

namespace {

const QStringList kA0401Files { u"A0401-AB00000011-202401.XML"_s, u"A0401-AB00000013-202401.XML"_s };

class TAXPB88JobTest : public MigFixture {
protected:
    std::unique_ptr<TAXPB88Job> run(const QString &options) { return MigFixture::run<TAXPB88Job>(options); }
};

TEST_F(TAXPB88JobTest, StagesMarksAndWritesTheGoldenFiles)
{
    plat::ScopedFixedClock clock(QDateTime(QDate(2024, 2, 1), QTime(9, 30, 15)));
    auto form = run(kJanuaryDates);
    const QString result = form->resultText();

    EXPECT_EQ(files(outDir), kA0401Files) << result.toStdString();
    for (const QString &name : kA0401Files)
        expectGolden(outDir + u'/' + name);
    EXPECT_EQ(form->FCommits, 2);

    // The line without a description is staged with an error line, and left out of the file.
    EXPECT_TRUE(result.contains(u" 品名不可空白.單號:2301-20240110001"_s)) << result.toStdString();
    // Two live slips under one number: refused as a duplicate, nothing staged or marked.
    EXPECT_TRUE(result.contains(
        u"XXX 銷貨單 發生同店重號.放棄上傳.發票號碼:AB00000012 銷貨單號: 2301-20240111001,2301-20240111002"_s));
    EXPECT_FALSE(bytes(outDir + u'/' + kA0401Files[0]).contains("<SequenceNumber>002</SequenceNumber>"));

    // Unit price from the taxed amount; the zero-rate total also in WC034; the total
    // from the slip's own total; the address from TG008.
    EXPECT_EQ(column(u"SELECT WD001,WD004,WD007,WD008,WD009,WD010,WD016 FROM TAXWD ORDER BY WD001,WD004"_s),
        (QStringList { u"AB00000011|001|貨品甲|4|262.5|1050|1000"_s, u"AB00000011|002||1|0|0|0"_s,
            u"AB00000013|001|出口品|100|31|3100|3100"_s }));
    EXPECT_EQ(
        column(
            u"SELECT WC001,WC007,WC023,WC036,WC060,WC062,WC063,WC034,WC064,WC091 FROM TAXWC ORDER BY WC001"_s),
        (QStringList { u"AB00000011|1|新北市板橋區文化路2號||1000|0|50|0|1050|"_s,
            u"AB00000013|2|高雄市前鎮區成功二路5號|USD|0|3100|0|3100|3100|2"_s }));
    EXPECT_EQ(column(u"SELECT TG014,TG259 FROM COPTG WHERE TG257='Y' ORDER BY TG002"_s),
        (QStringList {
            u"AB00000011|Y"_s, u"AB00000012|N"_s, u"AB00000012|N"_s, u"AB00000013|Y"_s, u"AB00000014|N"_s }));
    EXPECT_EQ(column(u"SELECT TA015,TA259 FROM ACRTA ORDER BY TA015"_s),
        (QStringList { u"AB00000001|N"_s, u"AB00000011|Y"_s }));
}

// A sale and its return entered as a negative slip under the same number and
// buyer: the number stands on another live slip, so the invoice is refused,
// neither slip staged or marked.
TEST_F(TAXPB88JobTest, ASaleAndItsReturnUnderOneNumberAreRefused)
{
    dm->ADOConnection1.execute(
        u"INSERT INTO COPTG (TG001,TG002,TG014,TG015,TG016,TG021,TG023,TG038,TG045,TG046,TG257,TG263) VALUES "
        u"('2301','20240131001','AB00000011','22099131','7','20240131','Y','202401',-1000,-50,'Y','N')"_s);
    auto form = run(kJanuaryDates);
    expectRefusedAsDuplicate(
        form->resultText(), u"AB00000011"_s, u"2301-20240110001,2301-20240131001"_s, kA0401Files[0]);
    EXPECT_EQ(column(u"SELECT DISTINCT TG259 FROM COPTG WHERE TG014='AB00000011'"_s), QStringList { u"N"_s });
    EXPECT_EQ(column(u"SELECT TA259 FROM ACRTA WHERE TA015='AB00000011'"_s), QStringList { u"N"_s });
}

// A priced line without a name refuses its invoice before anything is staged:
// no file is attempted (the schema is never asked), nothing staged or marked.
TEST_F(TAXPB88JobTest, APricedLineWithoutANameRefusesItsInvoice)
{
    dm->ADOConnection1.execute(u"UPDATE COPTH SET TH005='' WHERE TH002='20240112001'"_s);
    auto form = run(kJanuaryDates);
    const QString result = form->resultText();
    EXPECT_TRUE(result.contains(u" 品名不可空白.單號:2301-20240112001"_s)) << result.toStdString();
    EXPECT_FALSE(result.contains(u"XML檔不符格式"_s)) << result.toStdString();
    EXPECT_EQ(files(outDir), QStringList { kA0401Files[0] });
    EXPECT_TRUE(column(u"SELECT WC001 FROM TAXWC WHERE WC001='AB00000013'"_s).isEmpty());
    EXPECT_EQ(column(u"SELECT TG259 FROM COPTG WHERE TG014='AB00000013'"_s), QStringList { u"N"_s });
}

TEST_F(TAXPB88JobTest, VoidConfirmCodeIsTakenOnlyWhenAsked)
{
    auto plain = run(u"btnReload=Y||sp03=AB00000014"_s);
    EXPECT_TRUE(files(outDir).isEmpty());
    auto asked = run(u"btnReload=Y||chkTG263=Y||sp03=AB00000014"_s);
    EXPECT_EQ(files(outDir), QStringList { u"A0401-AB00000014-202401.XML"_s })
        << asked->resultText().toStdString();
}

TEST_F(TAXPB88JobTest, StatementFailureSkipsOnlyItsInvoice)
{
    rawSql("CREATE TRIGGER BLOCK13 BEFORE UPDATE ON COPTG WHEN NEW.TG014='AB00000013' "
           "BEGIN SELECT RAISE(ABORT,'slip locked'); END");
    auto form = run(kJanuaryDates);
    EXPECT_TRUE(form->resultText().contains(u"XXX-發票號碼AB00000013:轉出有誤!!("_s))
        << form->resultText().toStdString();
    EXPECT_EQ(files(outDir), (QStringList { kA0401Files[0] }));
    EXPECT_TRUE(column(u"SELECT WC001 FROM TAXWC WHERE WC001='AB00000013'"_s).isEmpty());
    EXPECT_EQ(column(u"SELECT DISTINCT TG259 FROM COPTG WHERE TG014='AB00000013'"_s), QStringList { u"N"_s });
}

TEST_F(TAXPB88JobTest, RegenerationRewritesTheSameFiles)
{
    {
        plat::ScopedFixedClock clock(QDateTime(QDate(2024, 2, 1), QTime(9, 30, 15)));
        run(kJanuaryDates);
    }
    QDir(outDir).removeRecursively();
    auto form = job<TAXPB88Job>(QString());
    form->DoGeneXML(u"20240201093015_U1"_s);
    EXPECT_EQ(files(outDir), kA0401Files);
    for (const QString &name : kA0401Files)
        expectGolden(outDir + u'/' + name);
}

TEST_F(TAXPB88JobTest, ARefusedInvoiceKeepsItsEarlierStaging)
{
    {
        plat::ScopedFixedClock clock(QDateTime(QDate(2024, 2, 1), QTime(9, 30, 15)));
        run(kJanuaryDates);
    }
    dm->ADOConnection1.execute(u"UPDATE TAXWC SET WC084='Y' WHERE WC001='AB00000011'"_s);
    // Another live slip now carries the number: the invoice is refused as a duplicate.
    dm->ADOConnection1.execute(u"INSERT INTO COPTG (TG001,TG002,TG014,TG016,TG023,TG038,TG263) "
                               u"VALUES ('2399','20240131001','AB00000011','3','Y','202401','N')"_s);
    QDir(outDir).removeRecursively();
    plat::ScopedFixedClock clock(QDateTime(QDate(2024, 2, 2), QTime(8, 0, 0)));
    auto form = run(u"btnReload=Y||sp03=AB00000011"_s);
    EXPECT_TRUE(form->resultText().contains(u"XXX 銷貨單 發生同店重號"_s))
        << form->resultText().toStdString();
    EXPECT_TRUE(files(outDir).isEmpty());
    EXPECT_EQ(column(u"SELECT WC067,WC084 FROM TAXWC WHERE WC001='AB00000011'"_s),
        QStringList { u"20240201093015_U1|Y"_s });
    EXPECT_EQ(column(u"SELECT COUNT(*) FROM TAXWD WHERE WD001='AB00000011'"_s), QStringList { u"2"_s });
}

} // namespace
