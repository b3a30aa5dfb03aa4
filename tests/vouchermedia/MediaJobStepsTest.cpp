// What the voucher media job runs per voucher and the settlement per allocation
// row finds its rows through an index that fits it, on a database without
// statistics and on one whose statistics were gathered when it was small: with
// thousands of other rows in the same company and month (vouchers, staged media
// rows, platform invoices, allocation rows of earlier periods), no run of such a
// statement reads them. Measured in SQLite's steps, not in time.
#include "vouchermedia/VoucherMediaFixture.h"

#include "jobs/JobRegistry.h"
#include "support/StatementPlans.h"
#include "vouchermedia/TAXPB03Job.h"

#include <functional>

using namespace qntest;

namespace {

constexpr int kMediaOtherRows = 3000;

class MediaJobStepsTest : public VoucherMediaFixture {
protected:
    StatementSteps steps; // made before SetUp opens the databases

    void SetUp() override
    {
        VoucherMediaFixture::SetUp();
        grantPrograms({ u"TAXPB03"_s, u"TAXPB123"_s });
    }
    // kMediaOtherRows rows of a statement "INSERT ... SELECT ... FROM n" over i = 1..
    void otherRows(const QString &xInsert)
    {
        rawSql(u"WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM n WHERE i<"_s
            + QString::number(kMediaOtherRows) + u") "_s + xInsert);
    }
    // Four allocation rows of head office 60707504 in the period 202509-202510, each
    // a booklet with ten blank numbers, their tracks' headers, and what was issued.
    void allocations()
    {
        for (const QString &track : { u"AB"_s, u"AC"_s, u"AD"_s, u"AE"_s }) {
            dm->ADOConnection1.execute(
                u"INSERT INTO TAXWF (WF001,WF002,WF003,WF004,WF005,WF006,WF007,WF008,WF009,WF010,WF011,"
                u"WF012,WF014,WF016) VALUES ('60707504','60707504','07','202510','"_s
                + track + u"','0001','00000000','00000049',1,'00000040','00000049','D1','N',1)"_s);
            dm->ADOConnection1.execute(
                u"INSERT INTO TAXWE (WE001,WE003,WE004,WE005) VALUES ('60707504','07','202510','"_s + track
                + u"')"_s);
            for (int n = 0; n < 3; ++n)
                voucher(u"C1"_s, u"202510"_s, u"35"_s, track + u"0000000"_s + QString::number(n), 100, 5,
                    u"1"_s, QString(), QString(), u"MC201='7'"_s);
        }
    }
};

struct MediaStepsCase {
    const char *name;
    QString job, options;
    int documents; // runs of a statement run per document (the main query runs twice)
    std::function<void()> fill, others;
};

} // namespace

TEST_F(MediaJobStepsTest, PerVoucherAndPerRowStatementsReadNoWholeMonth)
{
    const MediaStepsCase cases[] = {
        // The small input vouchers: three 21s of one group summed into a 26 (their group
        // counted, the open summary row looked up), three 25s and three 36s likewise,
        // after the month's other 21s are staged one by one.
        { "TAXPB03 summaries", u"TAXPB03"_s, u"ed13=C1||sp02=202509,202509||chk04=Y||chk11=Y||chk09=Y"_s, 3,
            [this] {
                for (int n = 1; n <= 3; ++n) {
                    const QString number = QString::number(n);
                    voucher(
                        u"C1"_s, u"202509"_s, u"21"_s, u"ZZ0000000"_s + number, 2000, 100, u"1"_s, u"1"_s);
                    voucher(
                        u"C1"_s, u"202509"_s, u"25"_s, u"ZY0000000"_s + number, 2000, 100, u"1"_s, u"1"_s);
                    voucher(u"C1"_s, u"202509"_s, u"36"_s, u"EX000000000"_s + number, 3000, 0, u"2"_s,
                        QString(), QString(), u"MC027='2'"_s);
                }
            },
            [this] {
                otherRows(u"INSERT INTO TAXMC (MC001,MC002,MC004,MC005,MC006,MC007,MC008,MC009,MC010,MC011,"_s
                          u"MC012,MC013,MC014,MC016,MC027) SELECT 'C1','202509','21','351406082',"
                          u"printf('%07d',100000+i),'20250910','60707504','12345675',printf('AA%08d',i),"
                          u"20000,'1',1000,'1','N','' FROM n");
            } },
        // The settlement: per allocation row its skipped numbers, the declared and the
        // platform's counts, the header's sums, and the period's comparison lists.
        { "TAXPB123 rows", u"TAXPB123"_s,
            u"WF004=202510||chkTAXPB117=N||chkTAXPB114=N||chkTAXPB110=N||chkTAXPB104=N"_s, 4,
            [this] { allocations(); },
            [this] {
                // Platform invoices of other sellers, input vouchers and allocation rows of
                // earlier periods.
                otherRows(u"INSERT INTO TAXWJ (WJ001,WJ002,WJ003,WJ004,WJ005,WJ006,WJ008,WJ009,WJ010,WJ011,"_s
                          u"WJ012) SELECT '60707504','202510','21','351406082',printf('%07d',i),'20251010',"
                          u"'12345675',printf('ZZ%08d',i),100,'1',5 FROM n");
                otherRows(u"INSERT INTO TAXMC (MC001,MC002,MC004,MC006,MC007,MC009,MC010,MC011,MC012,MC013)"_s
                          u" SELECT 'C1','202510','21',printf('%07d',100000+i),'20251010','12345675',"
                          u"printf('ZZ%08d',i),100,'1',5 FROM n");
                otherRows(u"INSERT INTO TAXWF (WF001,WF002,WF003,WF004,WF005,WF006,WF007,WF008,WF009,WF010,"_s
                          u"WF011,WF014,WF016) SELECT '60707504','60707504','07',printf('1%05d',i),'AB',"
                          u"'0001','00000000','00000049',1,'00000040','00000049','N',1 FROM n");
            } },
    };
    for (const MediaStepsCase &c : cases) {
        for (const bool stale : { false, true }) {
            SCOPED_TRACE(std::string(c.name) + (stale ? ", stale statistics" : ", no statistics"));
            for (const QString &table :
                { u"TAXMC"_s, u"TAXMD"_s, u"TAXMF"_s, u"TAXWJ"_s, u"TAXWE"_s, u"TAXWF"_s })
                dm->ADOConnection1.execute(u"DELETE FROM "_s + table);
            rawSql("DROP TABLE IF EXISTS sqlite_stat1");
            c.fill();
            if (stale)
                rawSql("ANALYZE"); // when the month held only the documents
            c.others();
            auto job = JobRegistry::create(c.job, dm.get());
            ASSERT_TRUE(job);
            ASSERT_TRUE(job->Prepare()) << texts().join(u'|').toStdString();
            job->Options = JobOptions::parse(c.options);
            steps.start();
            job->Execute();
            const StatementSteps::Repeated repeated
                = steps.stopRepeated(StatementSteps::kFewRowsSteps, c.documents);
            EXPECT_GE(repeated.statements, 3) << job->resultText().toStdString();
            // A step of the renumbering sets the serials of its rows (kStepRows), through its
            // journal: some tens of steps a row, whatever the month holds beside them.
            QStringList costly;
            for (const QString &cost : repeated.costly)
                if (!cost.contains(QLatin1StringView(TAXPB03Job::kJournalTable))
                    || cost.section(u' ', 0, 0).toLongLong() > 100 * TAXPB03Job::kStepRows)
                    costly << cost;
            EXPECT_EQ(costly, QStringList());
        }
    }
}

// The renumbering sets a period's serials (vouchers, their lines) in a few statements,
// however many vouchers it holds; the file follows the new serials.
TEST_F(MediaJobStepsTest, TheRenumberingTakesAFewStatementsWhateverTheVouchers)
{
    constexpr int kVouchers = 120;
    for (int i = 0; i < kVouchers; ++i)
        voucher(u"C1"_s, i % 2 ? u"202509"_s : u"202510"_s, i % 3 ? u"21"_s : u"31"_s,
            u"AA"_s + QString::number(kVouchers - i).rightJustified(8, u'0'), 1000, 50, u"1"_s,
            i % 3 ? u"1"_s : QString());
    steps.start();
    auto job = run<TAXPB03Job>(u"ed13=C1||sp02=202509,202510"_s);
    EXPECT_EQ(job->FErrors, 0) << job->resultText().toStdString();
    for (const StatementSteps::Cost &cost : steps.stop()) {
        if (cost.sql.startsWith(u"UPDATE"_s)) {
            EXPECT_LE(cost.runs, 2) << cost.sql.toStdString();
        }
    }
    EXPECT_EQ(rows(u"SELECT COUNT(*) FROM TAXMC JOIN TAXMD ON MD001=MC001 AND MD002=MC002 AND MD004=MC006"_s),
        QStringList { QString::number(kVouchers) });
    EXPECT_EQ(lines(u"202510"_s).size(), kVouchers);
}
