/*
 * Checks the TAXPB98 job, which writes C0501 files for voided consumer invoices that were uploaded
 * before. The fixture turns the shared sales slips into one invoice to take and two to pass over,
 * and the tests then read files, staging and marks. A void is staged as a header without lines,
 * and its mark goes on the slip and on the closing bill that carries the same number.
 */
#include "mig/MigFixture.h"

#include "upload/TAXPB98Job.h"

using namespace qntest;

namespace {

class TAXPB98JobTest : public MigFixture {
protected:
    void SetUp() override
    {
        MigFixture::SetUp();
        dm->ADOConnection1.execute(
            u"INSERT INTO ADMMG (MG001,MG002,MG003,MG004,MG005,MG006,MG007,MG008,MG009,MG010) "
            u"VALUES ('U1','TAXPB98','Y','Y','Y','Y','Y','Y','Y','N')"_s);
        loadFixture(u"tests/upload/C0401Sales.SQL"_s);
        // The voided consumer invoice was uploaded; a closing bill carries it too. A second void
        // whose issue is not uploaded yet, and one with a buyer number, are never taken.
        for (const QString &sql : {
                 // AC00000002 gets the void and the upload mark, so a missing mark cannot be what
                 // keeps it out; AC00000001 gets the void alone.
                 u"UPDATE COPTG SET TG259='Y' WHERE TG014='AC00000004'"_s,
                 u"UPDATE COPTG SET TG023='V',TG263='Y',TG260='20240120',TG261='08:00:00',TG262='錯' "
                 u"WHERE TG014 IN ('AC00000001','AC00000002')"_s,
                 u"UPDATE COPTG SET TG259='Y' WHERE TG014='AC00000002'"_s,
                 u"INSERT INTO ACRTA (TA001,TA002,TA003,TA007,TA015,TA016,TA264) "
                 u"VALUES ('6101','20240118001','20240118','','AC00000004','20240118','N')"_s,
             })
            dm->ADOConnection1.execute(sql);
    }
    std::unique_ptr<TAXPB98Job> run(const QString &options) { return MigFixture::run<TAXPB98Job>(options); }
};

TEST_F(TAXPB98JobTest, StagesAHeaderMarksSlipsAndBillsAndWritesTheGoldenFile)
{
    plat::ScopedFixedClock clock(QDateTime(QDate(2024, 2, 1), QTime(9, 30, 15)));
    auto form = run(kJanuaryVoids);
    const QString result = form->resultText();
    EXPECT_EQ(files(outDir), QStringList { u"C0501-AC00000004-202401.XML"_s }) << result.toStdString();
    expectGolden(outDir + u"/C0501-AC00000004-202401.XML"_s);
    // The bill is listed before the slip, and a rule of 54 dashes closes the invoice's block.
    EXPECT_TRUE(result.contains(
        u"發票號碼AC00000004 結帳單6101-20240118001\n發票號碼AC00000004 銷貨單2302-20240118001\n"_s
        + QString(54, u'-')))
        << result.toStdString();
    // The void's date and time, 20240119 and 09:00:00, are not those of the pinned clock, which
    // stands at 2024-02-01 09:30:15.
    EXPECT_EQ(column(u"SELECT WC001,WC004,WC005,WC006,WC039,WC040,WC042,WC044 FROM TAXWC"_s),
        QStringList { u"AC00000004|20240118|0000000000|12345675|20240119|09:00:00|N|開錯"_s });
    EXPECT_TRUE(column(u"SELECT WD001 FROM TAXWD"_s).isEmpty());
    EXPECT_EQ(column(u"SELECT TG264 FROM COPTG WHERE TG014='AC00000004'"_s), QStringList { u"Y"_s });
    EXPECT_EQ(column(u"SELECT TA264 FROM ACRTA WHERE TA015='AC00000004'"_s), QStringList { u"Y"_s });

    // Marked: taken again only when asked, its header replaced.
    QDir(outDir).removeRecursively();
    run(kJanuaryVoids);
    EXPECT_TRUE(files(outDir).isEmpty());
    // Staging is left as it was, unlike the folder, so a count of one row below shows that the old
    // header was replaced rather than joined by a second.
    run(u"btnReload=Y||sp03=AC00000004"_s);
    EXPECT_EQ(files(outDir), QStringList { u"C0501-AC00000004-202401.XML"_s });
    EXPECT_EQ(column(u"SELECT COUNT(*) FROM TAXWC"_s), QStringList { u"1"_s });
}

TEST_F(TAXPB98JobTest, WithoutMarksNoListingAndTheVoidDatesAreRequired)
{
    auto form = run(kJanuaryVoids + u"||chkUPDATE=N"_s);
    EXPECT_FALSE(form->resultText().contains(u"結帳單"_s));
    EXPECT_EQ(column(u"SELECT TG264 FROM COPTG WHERE TG014='AC00000004'"_s), QStringList { u"N"_s });
    // Only the issue dates are given, so the run has to ask for the void dates.
    auto noDates = run(u"sp01=2024/01/01,2024/01/31"_s);
    EXPECT_TRUE(noDates->resultText().contains(u"選擇發票作廢日期"_s)
        || noDates->resultText().contains(u"發票日期不可空白!!"_s))
        << noDates->resultText().toStdString();
}

TEST_F(TAXPB98JobTest, TheFirstFailureEndsTheRun)
{
    // Makes AC00000005 a second void that could be taken, so that there is something after the
    // failing invoice.
    dm->ADOConnection1.execute(
        u"UPDATE COPTG SET TG023='V',TG263='Y',TG259='Y',TG260='20240120',TG261='08:00:00',"
        u"TG262='錯' WHERE TG014='AC00000005'"_s);
    // The trigger aborts the insert of this one header and lets others through. Had the run gone
    // on, AC00000005 would have left a header and a file.
    rawSql("CREATE TRIGGER BLOCK4 BEFORE INSERT ON TAXWC WHEN NEW.WC001='AC00000004' "
           "BEGIN SELECT RAISE(ABORT,'locked'); END");
    auto form = run(kJanuaryVoids);
    EXPECT_TRUE(form->resultText().contains(u"XXX-發票號碼AC00000004:轉出有誤!!("_s))
        << form->resultText().toStdString();
    EXPECT_TRUE(files(outDir).isEmpty()); // AC00000005 comes after it and is not taken
    EXPECT_TRUE(column(u"SELECT WC001 FROM TAXWC"_s).isEmpty());
}

} // namespace
