// The output-voucher jobs while another process writes to the company database:
// a rerun beside the writer ends where a rerun alone ends, with no error line.
#include "VoucherJobsFixture.h"
#include "support/OtherWriter.h"

#include "tax/TAXPB02Job.h"
#include "tax/TAXPB117Job.h"

using namespace qntest;

namespace {

class VoucherJobsBesideWritersTest : public VoucherJobsFixture {
protected:
    // Every column a job writes, by company, month and serial.
    QStringList vouchers()
    {
        QStringList columns;
        for (int c = 1; c <= 31; ++c)
            columns << u"ISNULL(CAST(MC"_s + QString::number(c).rightJustified(3, u'0')
                    + u" AS nvarchar(60)),'-')"_s;
        return rows(u"SELECT "_s + columns.join(u',') + u" FROM TAXMC ORDER BY MC001,MC002,MC006"_s);
    }
};

} // namespace

TEST_F(VoucherJobsBesideWritersTest, ARerunBesideAnotherWriterEndsAsARerunAlone)
{
    // More documents than two chunks of the forward read.
    for (int n = 1; n <= 600; ++n)
        slip(QString::number(n), u"AB"_s + QString::number(n).rightJustified(8, u'0'));
    const QString file = plat::db::sqliteDatabaseFile(dataFolder, u"DEMO"_s);
    for (const bool eInvoice : { false, true }) {
        SCOPED_TRACE(eInvoice ? "TAXPB117" : "TAXPB02");
        const auto runJob = [&]() -> std::unique_ptr<BatchJob> {
            if (eInvoice)
                return run<TAXPB117Job>(kJanuary);
            return run<TAXPB02Job>(kJanuary);
        };
        dm->ADOConnection1.execute(u"DELETE FROM TAXMC"_s);
        auto job = runJob();
        ASSERT_EQ(job->FErrors, 0) << job->resultText().toStdString();
        // Fields kept by hand on every 20th voucher.
        dm->ADOConnection1.execute(u"UPDATE TAXMC SET MC024=N'手填'+MC010, MC025=2.75, MC030='EX'+MC006 "
                                   u"WHERE CAST(MC006 AS int) % 20 = 0"_s);
        job = runJob();
        ASSERT_EQ(job->FErrors, 0) << job->resultText().toStdString();
        const QStringList alone = vouchers();
        ASSERT_EQ(alone.size(), 600);
        ASSERT_EQ(rows(u"SELECT COUNT(*) FROM TAXMC WHERE MC024 LIKE N'手填%' AND MC025=2.75"_s),
            QStringList { u"30"_s });
        {
            OtherWriter other(file, "UPDATE COPMA SET MA002=MA002 WHERE MA001='K1'");
            job = runJob();
            EXPECT_GE(other.stop(), 2);
        }
        EXPECT_EQ(job->FErrors, 0) << job->resultText().left(2000).toStdString();
        EXPECT_FALSE(job->resultText().contains(u"XXX"_s)) << job->resultText().left(2000).toStdString();
        EXPECT_EQ(vouchers(), alone);
    }
}
