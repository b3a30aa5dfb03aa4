// What the output-voucher jobs run once per document finds its rows through an
// index that fits it, whatever the statistics of the embedded database: with
// thousands of other vouchers in the same company and month, no run of such a
// statement reads them (its work would grow with the month, a job's with its
// square). Measured in SQLite's steps, not in time. And a month of many documents
// is read forward, never held whole.
#include "VoucherJobsFixture.h"

#include "platform/db/Connection.h"
#include "support/StatementPlans.h"
#include "tax/TAXPB02Job.h"
#include "tax/TAXPB111Job.h"
#include "tax/TAXPB114Job.h"
#include "tax/TAXPB115Job.h"
#include "tax/TAXPB117Job.h"
#include "tax/TAXPB121Job.h"
#include "tax/VoucherDeletion.h"

#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <memory>

using namespace qntest;

namespace {

constexpr int kOtherVouchers = 3000;

class VoucherJobStepsTest : public VoucherJobsFixture {
protected:
    StatementSteps steps; // made before SetUp opens the databases

    // Vouchers of other origins in the month the documents fall in.
    void otherVouchers(int xFirst, int xCount)
    {
        rawSql(u"WITH RECURSIVE n(i) AS (SELECT "_s + QString::number(xFirst)
            + u" UNION ALL SELECT i+1 FROM n WHERE i<"_s + QString::number(xFirst + xCount - 1)
            + u") INSERT INTO TAXMC (MC001,MC002,MC004,MC006,MC007,MC010,MC011,MC012,MC013,MC019) "
              u"SELECT "
              u"'C01','202401','31',printf('%07d',1000000+i),'20240106',printf('AB5%07d',i),1,'1',0,'2' "
              u"FROM n"_s);
    }
    // Export documents of other slips (the per-document lookup of a slip's export document
    // must not read them).
    void otherExports(int xCount)
    {
        rawSql(u"WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM n WHERE i<"_s
            + QString::number(xCount)
            + u") INSERT INTO EPSTA (TA001,TA002,TA026,TA027) SELECT 'EX',printf('%011d',i),'239',"
              u"printf('%011d',i) FROM n"_s);
    }
    void documents()
    {
        for (int n = 1; n <= 4; ++n) {
            const QString invoice = u"AB0000000"_s + QString::number(n);
            bill(QString::number(n), invoice, { { u"TA007"_s, u"12345678"_s } });
            slip(QString::number(n), u"AB0000001"_s + QString::number(n));
        }
        // A full return of the first bill's invoice: the sale's voucher is looked up and voided.
        bill(u"5"_s, u"AB00000001"_s,
            { { u"TA007"_s, u"12345678"_s }, { u"TA017"_s, u"-1000"_s }, { u"TA018"_s, u"-50"_s },
                { u"TA003"_s, u"20240120"_s } });
    }
    // The statements run more than once in a run (per document) that took many steps.
    template<class Job> QStringList costly(const QString &xOptions)
    {
        steps.start();
        const auto job = run<Job>(xOptions);
        EXPECT_EQ(job->FErrors, 0) << job->resultText().toStdString();
        QStringList found;
        int perDocument = 0;
        for (const StatementSteps::Cost &cost : steps.stop()) {
            // (The deletion of the earlier vouchers goes in steps over ranges of serials,
            // each reading up to the job's DeleteStepRows of them: not a document's.)
            if (cost.runs < 3 || cost.sql.contains(u"MC006 COLLATE RTRIM > ?"_s))
                continue;
            ++perDocument;
            if (cost.most > StatementSteps::kFewRowsSteps)
                found << QString::number(cost.most) + u" steps: "_s + cost.sql;
        }
        EXPECT_GE(perDocument, 4);
        dm->ADOConnection1.execute(u"DELETE FROM TAXMC WHERE MC019='1'"_s);
        dm->ADOConnection1.execute(u"DELETE FROM TAXMD"_s);
        return found;
    }
};

} // namespace

// A fresh database (no statistics) and one whose statistics were gathered when
// the month held a few vouchers.
TEST_F(VoucherJobStepsTest, PerDocumentStatementsReadNoWholeMonth)
{
    documents();
    for (const bool stale : { false, true }) {
        SCOPED_TRACE(stale ? "stale statistics" : "no statistics");
        dm->ADOConnection1.execute(u"DELETE FROM TAXMC"_s);
        if (stale) {
            // Gathered when the company had a voucher a month, all of one number: its
            // month looked a better way to a voucher than its number.
            rawSql(
                "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM n WHERE i<5) INSERT INTO TAXMC "
                "(MC001,MC002,MC004,MC006,MC007,MC010,MC011,MC012,MC013,MC019) SELECT "
                "'C01',printf('20230%d',i),"
                "'31','0000001','20230101','AB59999999',1,'1',0,'2' FROM n");
            rawSql("ANALYZE");
            rawSql("DELETE FROM TAXMC");
        }
        otherVouchers(1, kOtherVouchers);
        rawSql("DELETE FROM EPSTA");
        otherExports(kOtherVouchers);
        EXPECT_EQ(costly<TAXPB02Job>(kJanuary + u"||chk08=Y"_s), QStringList());
        EXPECT_EQ(costly<TAXPB117Job>(kJanuary + u"||chk08=Y"_s), QStringList());
        EXPECT_EQ(rows(u"SELECT COUNT(*) FROM TAXMC"_s), QStringList { QString::number(kOtherVouchers) });
    }
}

// A rerun over a month of many earlier vouchers, each of a document of its own:
// each document finds its earlier voucher's kept fields through an index. (That
// the job holds none of them in memory meanwhile: bench_size, the voucher jobs'
// peak at S, M and L, whose reruns replace a period of earlier vouchers.)
TEST_F(VoucherJobStepsTest, EarlierVouchersAreNotScanned)
{
    constexpr int kEarlier = 20000;
    documents();
    const auto earlier = [&](const QString &xTag, const QString &xFormat = u"31"_s) {
        rawSql(u"WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM n WHERE i<"_s
            + QString::number(kEarlier)
            + u") INSERT INTO TAXMC (MC001,MC002,MC003,MC004,MC006,MC007,MC010,MC011,MC012,MC013,MC019,MC020,"
              u"MC021,MC024) SELECT 'C01','202401',"_s
            + xTag + u",'"_s + xFormat
            + u"',printf('%07d',1000000+i),'20240106',printf('AB5%07d',i),1,'1',0,'1','A1',"
              u"printf('E%d',i),'貨品' FROM n"_s);
    };
    const auto check = [&](auto job, const QString &xTag) {
        SCOPED_TRACE(xTag.toStdString());
        earlier(xTag);
        ASSERT_TRUE(job->Prepare());
        job->Options = JobOptions::parse(kJanuary);
        job->Execute();
        EXPECT_EQ(job->FErrors, 0) << job->resultText().toStdString();
        dm->ADOConnection1.execute(u"DELETE FROM TAXMC"_s);
    };
    check(std::make_unique<TAXPB02Job>(dm.get()), u"NULL"_s);
    check(std::make_unique<TAXPB117Job>(dm.get()), u"'COPTG'"_s);
    // The deletion's steps (of 100 vouchers here) each read their own range of serials,
    // not the month's 20,000 vouchers (some four of SQLite's steps a voucher passed over);
    // the cashier bills' job's too.
    const auto inSteps = [&](auto job, const QString &xTag, const QString &xFormat, const QString &xOptions,
                             int xStatements) {
        SCOPED_TRACE(xTag.toStdString());
        earlier(xTag, xFormat);
        ASSERT_TRUE(job->Prepare());
        job->Options = JobOptions::parse(xOptions);
        job->DeleteStepRows = 100;
        steps.start();
        job->Execute();
        int deletionSteps = 0;
        for (const StatementSteps::Cost &cost : steps.stop()) {
            if (!cost.sql.contains(u"MC006 COLLATE RTRIM"_s) || cost.runs < 2)
                continue;
            ++deletionSteps;
            EXPECT_LT(cost.most, 150 * job->DeleteStepRows) << cost.sql.toStdString();
        }
        EXPECT_EQ(deletionSteps, xStatements) << "the deletion's statements of the middle steps";
        EXPECT_EQ(job->FErrors, 0) << job->resultText().toStdString();
        EXPECT_EQ(rows(u"SELECT COUNT(*) FROM TAXMC WHERE MC006>='1000000'"_s), QStringList { u"0"_s });
        dm->ADOConnection1.execute(u"DELETE FROM TAXMC"_s);
    };
    // (Each step's bound, and its statements: the copy of the kept fields, the deletion.)
    inSteps(std::make_unique<TAXPB02Job>(dm.get()), u"NULL"_s, u"31"_s, kJanuary, 3);
    inSteps(std::make_unique<TAXPB117Job>(dm.get()), u"'COPTG'"_s, u"31"_s, kJanuary, 3);
    inSteps(std::make_unique<TAXPB114Job>(dm.get()), u"'POSTA'"_s, u"35"_s, u"rgMonth=2024/01,2024/01"_s, 2);
    earlier(u"NULL"_s);
    EXPECT_EQ(costly<TAXPB02Job>(kJanuary), QStringList());
    earlier(u"'COPTG'"_s);
    EXPECT_EQ(costly<TAXPB117Job>(kJanuary), QStringList());
}

// The cashier bills' and the sales returns' voucher jobs, the same way.
TEST_F(VoucherJobStepsTest, CashierAndReturnJobsReadNoWholeMonthPerDocument)
{
    dm->ADOConnection1.execute(u"INSERT INTO TAXMB (MB001,MB002,MB003,MB004,MB005,MB006,MB007) VALUES "
                               u"('C01','202401','202402','7',1,'AB00000000','AB99999999')"_s);
    for (int n = 1; n <= 4; ++n) {
        slip(QString::number(n), u"AB0000000"_s + QString::number(n), { { u"TG259"_s, u"Y"_s } });
        cashierBill(u"00"_s + QString::number(n), u"AB1000000"_s + QString::number(n));
        exchangeBill(u"01"_s + QString::number(n), { { u"POSNO_O"_s, u"00"_s + QString::number(n) } });
        salesReturn(QString::number(n), u"AB0000000"_s + QString::number(n));
    }
    otherVouchers(1, kOtherVouchers);
    EXPECT_EQ(costly<TAXPB114Job>(u"rgMonth=2024/01,2024/01"_s), QStringList());
    EXPECT_EQ(costly<TAXPB111Job>(u"sp01=2024/01/01,2024/01/31"_s), QStringList());
    EXPECT_EQ(costly<TAXPB115Job>(u"sp01=2024/01/01,2024/01/31"_s), QStringList());
}

// The platform's input invoices imported into the month: each is looked up by its
// number among the month's vouchers and given the next serial.
TEST_F(VoucherJobStepsTest, ImportedInputInvoicesReadNoWholeMonth)
{
    QTemporaryDir folder;
    const QString file = folder.path() + u"/download.csv"_s;
    {
        QString text = u"發票號碼,發票日期,賣方統編,賣方名稱,5,6,7,稅額,銷售額,課稅別,備註,載具類別,載具號碼,"
                       u"品名,數量,單價,金額,明細備註\r\n"_s;
        for (int n = 1; n <= 5; ++n)
            text += u"CD0000000%1,2024/01/15,12345678,好公司,,,,5,100,應稅,,,,螺絲,1,100,100,\r\n"_s.arg(n);
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(text.toUtf8());
    }
    for (const bool stale : { false, true }) {
        SCOPED_TRACE(stale ? "stale statistics" : "no statistics");
        dm->ADOConnection1.execute(u"DELETE FROM TAXMC"_s);
        dm->ADOConnection1.execute(u"DELETE FROM TAXMD"_s);
        rawSql("DROP TABLE IF EXISTS sqlite_stat1");
        if (stale) {
            otherVouchers(1, 5);
            rawSql("ANALYZE"); // when the month held a few vouchers
            dm->ADOConnection1.execute(u"DELETE FROM TAXMC"_s);
        }
        otherVouchers(1, kOtherVouchers);
        EXPECT_EQ(costly<TAXPB121Job>(u"MC001=C01||edFile="_s + file), QStringList());
        EXPECT_EQ(rows(u"SELECT COUNT(*) FROM TAXMC WHERE MC003='平台'"_s), QStringList { u"5"_s });
    }
}

// A month of more documents than the job holds at once: the documents are read
// forward, a chunk at a time, each one once and in order, and the progress bar
// still runs to their count.
TEST_F(VoucherJobStepsTest, TheMonthsDocumentsAreReadForward)
{
    constexpr int kDocuments = 600; // more than two chunks, not a whole number of them
    plat::db::Transaction inserts(dm->ADOConnection1);
    for (int n = 1; n <= kDocuments; ++n)
        slip(QString::number(n), u"AB1"_s + QString::number(n).rightJustified(7, u'0'));
    inserts.commit();
    const auto check = [&](auto job) {
        ASSERT_TRUE(job->Prepare());
        job->Options = JobOptions::parse(kJanuary);
        int held = 0, rowsRun = 0, progressEnd = -1;
        QString last;
        bool inOrder = true;
        job->OnIdle = [&] {
            held = std::max(held, job->qryMain.recordCount());
            ++rowsRun;
            const QString number = job->qryMain.fieldByName(u"TA015"_s).asString();
            inOrder = inOrder && number > last;
            last = number;
        };
        job->OnProgress = [&](int, int max) { progressEnd = max >= 0 ? max : progressEnd; };
        job->Execute();
        EXPECT_EQ(job->FErrors, 0) << job->resultText().toStdString();
        EXPECT_LE(held, 256);
        EXPECT_EQ(rowsRun, kDocuments);
        EXPECT_TRUE(inOrder);
        EXPECT_EQ(progressEnd, kDocuments);
        EXPECT_EQ(rows(u"SELECT COUNT(*), COUNT(DISTINCT MC010) FROM TAXMC WHERE MC019='1'"_s),
            QStringList { u"600|600"_s });
        dm->ADOConnection1.execute(u"DELETE FROM TAXMC WHERE MC019='1'"_s);
    };
    {
        SCOPED_TRACE("TAXPB02");
        check(std::make_unique<TAXPB02Job>(dm.get()));
    }
    {
        SCOPED_TRACE("TAXPB117");
        check(std::make_unique<TAXPB117Job>(dm.get()));
    }
}

// The deletion's steps over several companies and months, each holding more than one
// step: every month's bound starts again at its first voucher, so nothing of a later
// month is left beside what a rerun writes (a two-month period the common case).
TEST_F(VoucherJobStepsTest, TheDeletionsStepsStartEveryMonthAtItsFirstVoucher)
{
    // Serials that interleave across the months: a bound carried over skips some.
    const QList<std::pair<QString, QString>> months { { u"C01"_s, u"202401"_s }, { u"C01"_s, u"202402"_s },
        { u"C02"_s, u"202401"_s } };
    int n = 0;
    for (const auto &[company, month] : months)
        for (int i = 0; i < 5; ++i, ++n)
            dm->ADOConnection1.execute(u"INSERT INTO TAXMC (MC001,MC002,MC004,MC006,MC019) VALUES ('"_s
                + company + u"','"_s + month + u"','31','"_s
                + QString::number(1000000 + (i * 7 + n) % 13 * 10 + n) + u"','2')"_s);
    dm->ADOConnection1.execute(
        u"INSERT INTO TAXMC (MC001,MC002,MC004,MC006,MC019) VALUES ('C01','202403','31','0000001','2')"_s);
    JOBT01Job job(dm.get());
    ASSERT_TRUE(job.Prepare());
    VoucherDeletion deletion;
    deletion.prepare(job, u" MC019='2' "_s, u" AND MC002 IN ('202401','202402') "_s,
        { { .before = u" DELETE FROM TAXMC WHERE MC019='2' "_s, .after = QString(), .audited = false } }, 2);
    bool more = true;
    int steps = 0;
    while (more && steps < 100) {
        more = false;
        ASSERT_TRUE(deletion.step(job, more));
        ++steps;
    }
    EXPECT_EQ(rows(u"SELECT MC001,MC002,MC006 FROM TAXMC ORDER BY MC001,MC002,MC006"_s),
        QStringList { u"C01|202403|0000001"_s });
    EXPECT_GE(steps, 6) << "each month in more than one step";
}
