// The F0501 platform storage voids of sales slips (TAXPB144) over the slips of
// the C0401 upload.
#include "mig/MigFixture.h"

#include "upload/TAXPB144Job.h"

using namespace qntest;

namespace {

// Prepares two voided slips that differ in whether they were printed, so that a run over January
// has one to take and one to leave out.
class StorageVoidsTest : public MigFixture {
protected:
    void SetUp() override
    {
        MigFixture::SetUp();
        dm->ADOConnection1.execute(
            u"INSERT INTO ADMMG (MG001,MG002,MG003,MG004,MG005,MG006,MG007,MG008,MG009,MG010) "
            u"VALUES ('U1','TAXPB144','Y','Y','Y','Y','Y','Y','Y','N')"_s);
        // The script must be loaded first: the updates below change its slips and would match no
        // row without them.
        loadFixture(u"tests/upload/C0401Sales.SQL"_s);
        // AC00000004: printed, uploaded and voided, also on a closing bill; AC00000002 voided and
        // uploaded but never printed.
        for (const QString &sql : {
                 u"UPDATE COPTG SET TG259='Y',TG257='Y' WHERE TG014='AC00000004'"_s,
                 u"UPDATE COPTG SET "
                 u"TG023='V',TG263='Y',TG260='20240120',TG261='08:00:00',TG262='錯',TG259='Y' "
                 u"WHERE TG014='AC00000002'"_s,
                 u"INSERT INTO ACRTA (TA001,TA002,TA003,TA007,TA015,TA016,TA264) "
                 u"VALUES ('6101','20240118001','20240118','','AC00000004','20240118','N')"_s,
             })
            dm->ADOConnection1.execute(sql);
    }
};

TEST_F(StorageVoidsTest, PrintedVoidsOfSlipsAreStagedMarkedAndWritten)
{
    // Both slips are voided and uploaded, but only AC00000004 has TG257='Y', so one file is
    // expected.
    auto job = run<TAXPB144Job>(kJanuaryVoids);
    const QString result = job->resultText();
    EXPECT_EQ(files(outDir), QStringList { u"F0501-AC00000004-202401.XML"_s }) << result.toStdString();
    expectGolden(outDir + u"/F0501-AC00000004-202401.XML"_s);
    EXPECT_TRUE(result.contains(u"發票號碼AC00000004 銷貨單2302-20240118001\n結帳單6101-20240118001\n"_s))
        << result.toStdString();
    // There is no WHERE, so the single row also proves that AC00000002 was not staged. WC057 names
    // the source table, COPTG.
    EXPECT_EQ(
        column(
            u"SELECT WC001,WC002,WC003,WC004,WC005,WC006,WC031,WC039,WC040,WC042,WC044,WC057 FROM TAXWC"_s),
        QStringList {
            u"AC00000004|F0501|202401|20240118|0000000000|12345675|0|20240119|09:00:00|N|開錯|COPTG"_s });
    EXPECT_EQ(column(u"SELECT TG264 FROM COPTG WHERE TG014='AC00000004'"_s), QStringList { u"Y"_s });
    // The bill is found by its invoice number in TA015 and started with 'N', so slip and bill are
    // marked together.
    EXPECT_EQ(column(u"SELECT TA264 FROM ACRTA WHERE TA015='AC00000004'"_s), QStringList { u"Y"_s });

    // Marked: taken again only when asked.
    QDir(outDir).removeRecursively();
    run<TAXPB144Job>(kJanuaryVoids);
    EXPECT_TRUE(files(outDir).isEmpty());
    // Taken again by number alone, without a date range.
    run<TAXPB144Job>(u"btnReload=Y||sp03=AC00000004"_s);
    EXPECT_EQ(files(outDir), QStringList { u"F0501-AC00000004-202401.XML"_s });
}

} // namespace
