/*
 * Checks the two jobs that annul uploaded invoices, TAXPB99 with C0701 files and TAXPB142 with
 * F0701 files, on the same slips and bills. Both need a reason and the invoice dates, stage a
 * header for each invoice and set the annulment state of slip and bill to a small "y". That state
 * links them to TAXPB97, which issues such an invoice again and raises the state to "Y". The last
 * test runs the two steps in that order.
 */
#include "mig/MigFixture.h"

#include "upload/TAXPB142Job.h"
#include "upload/TAXPB97Job.h"
#include "upload/TAXPB99Job.h"

using namespace qntest;

namespace {

// Carries both things an annulment run demands, the invoice dates and a reason; tests append
// further options to it.
const QString kJanuaryWithReason = u"sp01=2024/01/01,2024/01/31||edReason=品名有誤"_s;

class TAXPB99JobTest : public MigFixture {
protected:
    void SetUp() override
    {
        MigFixture::SetUp();
        // Three programs are entered because the tests below also run TAXPB142 and TAXPB97 for the
        // same user.
        for (const QString &program : { u"TAXPB97"_s, u"TAXPB99"_s, u"TAXPB142"_s })
            dm->ADOConnection1.execute(
                u"INSERT INTO ADMMG (MG001,MG002,MG003,MG004,MG005,MG006,MG007,MG008,MG009,MG010) VALUES ('U1','"_s
                + program + u"','Y','Y','Y','Y','Y','Y','Y','N')"_s);
        loadFixture(u"tests/upload/C0401Sales.SQL"_s);
        // AC00000001 uploaded, with a confirmed uploaded closing bill and an unconfirmed one;
        // AC00000006 uploaded on its two slips.
        for (const QString &sql : {
                 // The two closing bills differ in TA025 only, apart from their numbers, so that
                 // column alone decides which of them is annulled.
                 u"UPDATE COPTG SET TG259='Y' WHERE TG014 IN ('AC00000001','AC00000006')"_s,
                 u"INSERT INTO ACRTA (TA001,TA002,TA003,TA015,TA016,TA025,TA259,TA272) VALUES "
                 u"('6101','20240115001','20240115','AC00000001','20240115','Y','Y','N'),"
                 u"('6101','20240115002','20240115','AC00000001','20240115','N','Y','N')"_s,
             })
            dm->ADOConnection1.execute(sql);
    }
    std::unique_ptr<TAXPB99Job> run(const QString &options) { return MigFixture::run<TAXPB99Job>(options); }
};

TEST_F(TAXPB99JobTest, AnnulsUploadedConsumerInvoicesOnceEach)
{
    plat::ScopedFixedClock clock(QDateTime(QDate(2024, 2, 1), QTime(14, 5, 9)));
    // No invoice numbers are given: the two uploaded consumer invoices are found by their dates
    // and marks.
    auto form = run(kJanuaryWithReason);
    const QString result = form->resultText();
    const QStringList names { u"C0701-AC00000001-202401.XML"_s, u"C0701-AC00000006-202401.XML"_s };
    EXPECT_EQ(files(outDir), names) << result.toStdString();
    expectGolden(outDir + u'/' + names[0]);
    // The annulment's date and time come from the pinned clock, 2024-02-01 14:05:09, while WC004
    // keeps the invoice's own date.
    EXPECT_EQ(column(u"SELECT WC001,WC004,WC005,WC006,WC031,WC039,WC040,WC044 FROM TAXWC ORDER BY WC001"_s),
        (QStringList { u"AC00000001|20240115|0000000000|12345675|0|20240201|14:05:09|品名有誤"_s,
            u"AC00000006|20240120|0000000000|12345675|0|20240201|14:05:09|品名有誤"_s }));
    // The slip and its confirmed, uploaded closing bill are annulled; of two slips of one number only the
    // first.
    EXPECT_EQ(
        column(u"SELECT TG002,TG272 FROM COPTG WHERE TG014 IN ('AC00000001','AC00000006') ORDER BY TG002"_s),
        (QStringList { u"20240115001|y"_s, u"20240120001|y"_s, u"20240120002|"_s }));
    EXPECT_EQ(column(u"SELECT TA002,TA272 FROM ACRTA WHERE TA015='AC00000001' ORDER BY TA002"_s),
        (QStringList { u"20240115001|y"_s, u"20240115002|N"_s }));
    EXPECT_TRUE(result.contains(QString(54, u'-') + u"\n發票號碼AC00000001\n"_s + QString(54, u'-')
        + u"\n銷貨單2302-20240115001\n結帳單6101-20240115001\n"_s + QString(54, u'-')))
        << result.toStdString();

    // Annulled: not taken again unless asked.
    QDir(outDir).removeRecursively();
    // The upload mark is still set, so it is the small "y" that holds the invoice back here. The
    // next run gets past it with btnReload=Y.
    run(kJanuaryWithReason + u"||sp03=AC00000001"_s);
    EXPECT_TRUE(files(outDir).isEmpty());
    run(kJanuaryWithReason + u"||btnReload=Y||sp03=AC00000001"_s);
    EXPECT_EQ(files(outDir), QStringList { names[0] });
}

// The same annulment as a MIG 4.1 F0701 storage message.
TEST_F(TAXPB99JobTest, StorageAnnulmentsOfSlips)
{
    // The numbers also lie in another company's track of an earlier period: the seller is the one whose
    // track covers the invoice's period.
    // (stored before it, so the database lists it first).
    for (const QString &sql : { u"DELETE FROM TAXMB WHERE MB006='AC00000000'"_s,
             u"INSERT INTO TAXMA (MA001,MA003) VALUES ('C00','99999991')"_s,
             u"INSERT INTO TAXMB (MB001,MB002,MB003,MB004,MB005,MB006,MB007) VALUES "
             u"('C00','202311','202312','7',1,'AC00000000','AC00000049')"_s,
             u"INSERT INTO TAXMB (MB001,MB002,MB003,MB004,MB005,MB006,MB007) VALUES "
             u"('C01','202401','202402','7',2,'AC00000000','AC00000049')"_s })
        dm->ADOConnection1.execute(sql);
    plat::ScopedFixedClock clock(QDateTime(QDate(2024, 2, 1), QTime(14, 5, 9)));
    // The qualified name is needed because this class's own run() hides the fixture's template and
    // builds a TAXPB99 job only.
    auto job = MigFixture::run<TAXPB142Job>(kJanuaryWithReason);
    const QString result = job->resultText();
    EXPECT_EQ(
        files(outDir), (QStringList { u"F0701-AC00000001-202401.XML"_s, u"F0701-AC00000006-202401.XML"_s }))
        << result.toStdString();
    expectGolden(outDir + u"/F0701-AC00000001-202401.XML"_s);
    // Seller 12345675 shows that the track was chosen by period. C00 holds the same numbers, but
    // for 202311 to 202312, and would have given 99999991.
    EXPECT_EQ(column(u"SELECT WC002,WC006,WC039,WC040,WC044,WC057 FROM TAXWC WHERE WC001='AC00000001'"_s),
        QStringList { u"F0701|12345675|20240201|14:05:09|品名有誤|COPTG"_s });
    EXPECT_EQ(
        column(u"SELECT TG002,TG272 FROM COPTG WHERE TG014 IN ('AC00000001','AC00000006') ORDER BY TG002"_s),
        (QStringList { u"20240115001|y"_s, u"20240120001|y"_s, u"20240120002|"_s }));
    EXPECT_EQ(column(u"SELECT TA002,TA272 FROM ACRTA WHERE TA015='AC00000001' ORDER BY TA002"_s),
        (QStringList { u"20240115001|y"_s, u"20240115002|N"_s }));
    // Annulled: not taken again unless asked.
    QDir(outDir).removeRecursively();
    MigFixture::run<TAXPB142Job>(kJanuaryWithReason + u"||sp03=AC00000001"_s);
    EXPECT_TRUE(files(outDir).isEmpty());
}

// The first two runs each lack one required option and must write nothing. The rest covers a
// reason that is blank in staging, where it is replaced as the file is written.
TEST_F(TAXPB99JobTest, ReasonAndInvoiceDatesAreRequiredAndABlankReasonIsWrittenAsTheStandardOne)
{
    auto noReason = run(u"sp01=2024/01/01,2024/01/31"_s);
    EXPECT_TRUE(files(outDir).isEmpty());
    EXPECT_TRUE(noReason->resultText().contains(u"註銷原因"_s)) << noReason->resultText().toStdString();
    // Naming the invoice and asking for a reload does not stand in for the dates.
    auto noDates = run(u"btnReload=Y||sp03=AC00000001||edReason=x"_s);
    EXPECT_TRUE(files(outDir).isEmpty()) << noDates->resultText().toStdString();

    run(kJanuaryWithReason);
    // A run without a reason is refused, so the blank one is put straight into the staged row.
    dm->ADOConnection1.execute(u"UPDATE TAXWC SET WC044='  ' WHERE WC001='AC00000001'"_s);
    QDir(outDir).removeRecursively();
    // The clock is not pinned in this test, so the batch number cannot be known beforehand and is
    // read from the row.
    const QString batch = column(u"SELECT WC067 FROM TAXWC WHERE WC001='AC00000001'"_s).value(0);
    // Writes the files from the staged batch alone; no selection takes place, so the job gets no
    // options.
    job<TAXPB99Job>(QString())->DoGeneXML(batch);
    EXPECT_TRUE(bytes(outDir + u"/C0701-AC00000001-202401.XML"_s)
                    .contains("<VoidReason>品名或數量或單價有修改</VoidReason>"));
}

// The state goes from "Y|y" after the annulment to "Y|Y" after the new issue. The upload mark
// stays "Y" throughout, so only the small "y" lets TAXPB97 take the invoice without a reload
// option.
TEST_F(TAXPB99JobTest, AnAnnulledInvoiceIsIssuedAgainByTheNextC0401Run)
{
    run(kJanuaryWithReason + u"||sp03=AC00000001"_s);
    EXPECT_EQ(column(u"SELECT TG259,TG272 FROM COPTG WHERE TG014='AC00000001'"_s), QStringList { u"Y|y"_s });
    // Removes the C0701 file, so that the listing below holds the new C0401 file alone.
    QDir(outDir).removeRecursively();
    MigFixture::run<TAXPB97Job>(u"sp01=2024/01/01,2024/01/31||sp03=AC00000001"_s);
    EXPECT_EQ(files(outDir), QStringList { u"C0401-AC00000001-202401.XML"_s });
    EXPECT_EQ(column(u"SELECT TG259,TG272 FROM COPTG WHERE TG014='AC00000001'"_s), QStringList { u"Y|Y"_s });
}

} // namespace
