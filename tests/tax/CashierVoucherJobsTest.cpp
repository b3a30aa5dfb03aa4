// The vouchers of cashier bills (TAXPB114Job) and the allowances of cashier
// exchanges at a lower value (TAXPB111Job).
#include "VoucherJobsFixture.h"

#include "tax/TAXPB111Job.h"
#include "tax/TAXPB114Job.h"

#include <memory>

using namespace qntest;

namespace {

class CashierVoucherJobsTest : public VoucherJobsFixture { };

} // namespace

// Cashier bills: tax kind by buyer number, the other party's name, a voided
// e-invoice with kind "F"; bills not issued and uploaded by the store are left out.
TEST_F(CashierVoucherJobsTest, CashierBillVouchers)
{
    dm->ADOConnection1.execute(u"INSERT INTO POSMF (VIPNO,NAME) VALUES ('V1','王小明')"_s);
    voucher(u"0000041"_s, u"AB99000000"_s, QString(), u"31"_s, u"2"_s);
    cashierBill(u"001"_s, u"AB10000001"_s, { { u"CONO"_s, u"12345678"_s } });
    cashierBill(u"002"_s, u"AB10000002"_s, { { u"CNO"_s, u"V1"_s } });
    cashierBill(u"003"_s, u"AB10000003"_s);
    cashierBill(u"004"_s, u"AB10000004"_s,
        { { u"TG263"_s, u"Y"_s }, { u"TG260"_s, u"20240116"_s }, { u"TG262"_s, u"退貨"_s } });
    cashierBill(u"005"_s, u"AB10000005"_s, { { u"CANCEL"_s, u"Y"_s } });
    cashierBill(u"006"_s, QString());
    cashierBill(u"007"_s, u"AB10000007"_s, { { u"TG259"_s, u"N"_s } });
    cashierBill(u"008"_s, u"AB10000008"_s, { { u"INVKIND"_s, u"3"_s } });
    const auto job = run<TAXPB114Job>(u"rgMonth=2024/01,2024/01"_s);
    EXPECT_EQ(
        rows(u"SELECT MC006,MC003,MC004,MC010,MC008,MC012,MC011,MC013,MC204,MC205,MC260,MC262,MC020,MC021 "
             u"FROM TAXMC WHERE MC019='1' ORDER BY MC006"_s),
        (QStringList { u"0000042|POSTA|35|AB10000001|12345678|1|1000|50|12345678|N|||S01|001"_s,
            u"0000043|POSTA|35|AB10000002||0|1050|0|王小明|N|||S01|002"_s,
            u"0000044|POSTA|35|AB10000003||0|1050|0|匿名|N|||S01|003"_s,
            u"0000045|POSTA|35|AB10000004||F|0|0|匿名|Y|20240116|退貨|S01|004"_s }));
    EXPECT_EQ(job->FCommits, 4);
}

// A rerun replaces only the cashier-bill vouchers of its companies and months.
TEST_F(CashierVoucherJobsTest, CashierBillRerunLeavesOtherVouchers)
{
    voucher(u"0000001"_s, u"AB50000001"_s, QString(), u"31"_s);
    voucher(u"0000002"_s, u"AB50000002"_s, u"POSTA33"_s, u"33"_s);
    voucher(u"0000003"_s, u"AB50000003"_s, u"COPTG"_s, u"35"_s);
    cashierBill(u"001"_s, u"AB10000001"_s);
    run<TAXPB114Job>(u"rgMonth=2024/01,2024/01"_s);
    run<TAXPB114Job>(u"rgMonth=2024/01,2024/01||msTG265=C01"_s);
    EXPECT_EQ(rows(u"SELECT MC010,ISNULL(MC003,'') FROM TAXMC ORDER BY MC010"_s),
        (QStringList {
            u"AB10000001|POSTA"_s, u"AB50000001|"_s, u"AB50000002|POSTA33"_s, u"AB50000003|COPTG"_s }));
    // Without the months the run does not start.
    const auto job = run<TAXPB114Job>(QString());
    EXPECT_GT(job->FErrors, 0);
    EXPECT_EQ(rows(u"SELECT COUNT(*) FROM TAXMC"_s), QStringList { u"4"_s });
}

// The earlier vouchers go in steps (three a step here; the deletion is none of the run's
// commits): a step refused (its deletion of the sixth voucher) ends the run with its reason
// and nothing written, the first step's vouchers gone and the month marked as half-made;
// the rerun ends as the clean run.
TEST_F(CashierVoucherJobsTest, ADeletionFailedAtAMiddleStepIsMadeWholeByTheRerun)
{
    voucher(u"0000001"_s, u"AB50000001"_s, QString(), u"31"_s);
    for (int n = 1; n <= 4; ++n)
        cashierBill(u"00"_s + QString::number(n), u"AB1000000"_s + QString::number(n));
    const QString january = u"rgMonth=2024/01,2024/01"_s;
    const auto inSteps = [&] {
        auto job = std::make_unique<TAXPB114Job>(dm.get());
        EXPECT_TRUE(job->Prepare());
        job->Options = JobOptions::parse(january);
        job->DeleteStepRows = 3;
        job->Execute();
        return job;
    };
    const QString vouchers = u"SELECT MC006,MC010,ISNULL(MC003,'') FROM TAXMC ORDER BY MC006"_s;
    const auto clean = inSteps();
    EXPECT_EQ(clean->FCommits, 4) << clean->resultText().toStdString();
    const QStringList reference = rows(vouchers);
    ASSERT_EQ(reference.size(), 5);
    // Earlier vouchers of bills since gone: the month's ten in four steps (2-4, 5-7, 8-10, 11).
    for (int n = 6; n <= 11; ++n)
        voucher(u"00000"_s + QString::number(n).rightJustified(2, u'0'),
            u"AB6000000"_s + QString::number(n % 10), u"POSTA"_s, u"35"_s);

    rawSql("CREATE TRIGGER refuse BEFORE DELETE ON TAXMC WHEN OLD.MC006='0000006' BEGIN SELECT "
           "RAISE(ABORT,'refused'); END");
    const auto failed = inSteps();
    rawSql("DROP TRIGGER refuse");
    EXPECT_TRUE(failed->resultText().contains(u"XXX DoOtherBatch RollBack !!"_s)
        && failed->resultText().contains(u"refused"_s))
        << failed->resultText().toStdString();
    EXPECT_EQ(failed->FRollBacks, 1);
    EXPECT_EQ(failed->FCommits, 0);
    EXPECT_EQ(rows(u"SELECT MC006 FROM TAXMC ORDER BY MC006"_s),
        (QStringList { u"0000001"_s, u"0000005"_s, u"0000006"_s, u"0000007"_s, u"0000008"_s, u"0000009"_s,
            u"0000010"_s, u"0000011"_s }))
        << "the first step's vouchers went, the refused step's stand, nothing was written";
    EXPECT_EQ(rows(u"SELECT JOB,MC001,FIRSTM,LASTM FROM TAXMCRUN ORDER BY MC001"_s),
        (QStringList { u"TAXPB114|C01|202401|202401"_s, u"TAXPB114|C02|202401|202401"_s }))
        << "each company's month marked on its own";

    const auto rerun = inSteps();
    EXPECT_EQ(rerun->FErrors, 0) << rerun->resultText().toStdString();
    EXPECT_EQ(rerun->FCommits, 4);
    EXPECT_EQ(rows(vouchers), reference);
    EXPECT_EQ(rows(u"SELECT COUNT(*) FROM TAXMCRUN"_s), QStringList { u"0"_s });

    // A month without bills whose deletion failed midway stays marked too.
    dm->ADOConnection1.execute(u"DELETE FROM POSTA"_s);
    rawSql("CREATE TRIGGER refuse BEFORE DELETE ON TAXMC WHEN OLD.MC006='0000005' BEGIN SELECT "
           "RAISE(ABORT,'refused'); END");
    const auto withoutBills = inSteps();
    rawSql("DROP TRIGGER refuse");
    EXPECT_EQ(withoutBills->FRollBacks, 1) << withoutBills->resultText().toStdString();
    EXPECT_EQ(
        rows(u"SELECT MC006 FROM TAXMC ORDER BY MC006"_s), (QStringList { u"0000001"_s, u"0000005"_s }));
    EXPECT_EQ(rows(u"SELECT JOB,MC001,FIRSTM,LASTM FROM TAXMCRUN ORDER BY MC001"_s),
        (QStringList { u"TAXPB114|C01|202401|202401"_s, u"TAXPB114|C02|202401|202401"_s }))
        << "each company's month marked on its own";
}

// The deletion's steps are bounded by time too: a step that takes longer than its bound
// (a trigger that works a while on each voucher) makes the next ones smaller, so that
// another's writer waits one short step at most; the deletion ends all the same, every
// earlier voucher gone and the run's own written.
TEST_F(CashierVoucherJobsTest, ALongDeletionStepMakesTheNextOnesSmaller)
{
    cashierBill(u"001"_s, u"AB10000001"_s);
    for (int n = 1; n <= 24; ++n)
        voucher(u"00000"_s + QString::number(n).rightJustified(2, u'0'),
            u"AB600000"_s + QString::number(n).rightJustified(2, u'0'), u"POSTA"_s, u"35"_s);
    rawSql("CREATE TRIGGER slow BEFORE DELETE ON TAXMC BEGIN SELECT COUNT(*) FROM (WITH RECURSIVE "
           "n(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM n WHERE i<1000000) SELECT i FROM n); END");
    auto job = std::make_unique<TAXPB114Job>(dm.get());
    ASSERT_TRUE(job->Prepare());
    job->Options = JobOptions::parse(u"rgMonth=2024/01,2024/01"_s);
    job->DeleteStepRows = 12;
    job->Execute();
    rawSql("DROP TRIGGER slow");
    EXPECT_EQ(job->FErrors, 0) << job->resultText().toStdString();
    EXPECT_LT(job->Deletion.stepRows(), 12) << "a step of a dozen slow deletions left the next as large";
    EXPECT_GE(job->Deletion.stepRows(), 1);
    EXPECT_EQ(rows(u"SELECT MC010 FROM TAXMC ORDER BY MC010"_s), QStringList { u"AB10000001"_s });
}

// Exchanges at a lower value: the difference 105 with the tax within it for a
// business buyer (tax included: the total beside the tax the counter splits off),
// no tax for a consumer; the first bill's first line describes the allowance line;
// a rerun writes nothing until the allowance is deleted.
TEST_F(CashierVoucherJobsTest, CashierExchangeAllowances)
{
    for (const QString &sql : {
             u"INSERT INTO POSMF (VIPNO,NAME) VALUES ('V1','王小明')"_s,
             u"INSERT INTO INVMB (MB001,MB002,MB003,MB004) VALUES ('I1','螺絲','M6','PCS')"_s,
             u"INSERT INTO POSTB (STORENO,POSNO,ITEM,INVMB001) VALUES ('S01','001','0002','I2')"_s,
             u"INSERT INTO POSTB (STORENO,POSNO,ITEM,INVMB001) VALUES ('S01','001','0001','I1')"_s,
             u"INSERT INTO POSTB (STORENO,POSNO,ITEM,INVMB001) VALUES ('S02','001','0000','I9')"_s,
         })
        dm->ADOConnection1.execute(sql);
    cashierBill(u"001"_s, u"AB10000001"_s, { { u"DATE1"_s, u"20240110"_s }, { u"TG257"_s, u"Y"_s } });
    cashierBill(u"004"_s, u"AB10000004"_s, { { u"DATE1"_s, u"20240110"_s } });
    exchangeBill(u"002"_s, { { u"CONO"_s, u"12345678"_s } });
    exchangeBill(
        u"003"_s, { { u"CNO"_s, u"V1"_s }, { u"POSNO_O"_s, u"004"_s }, { u"TAXNO_O"_s, u"AB10000004"_s } });
    exchangeBill(u"005"_s, { { u"PRICE_D"_s, u"0"_s }, { u"POSNO_O"_s, u"005"_s } });
    exchangeBill(u"006"_s, { { u"CANCEL"_s, u"Y"_s }, { u"POSNO_O"_s, u"006"_s } });
    exchangeBill(u"007"_s, { { u"TAXNO"_s, u"AB10000007"_s }, { u"POSNO_O"_s, u"007"_s } });
    const QString options = u"sp01=2024/01/01,2024/01/31"_s;
    const auto job = run<TAXPB111Job>(options);
    EXPECT_EQ(job->FErrors, 0) << job->resultText().toStdString();
    EXPECT_EQ(
        rows(u"SELECT MC006,MC003,MC004,MC010,MC011,MC013,MC018,MC020,MC021,MC204,MC211,MC250,MC257 FROM "
             u"TAXMC ORDER BY MC006"_s),
        (QStringList { u"0000001|POSTA33|33|AB10000001|105|5|退貨 收銀單號:S01-002|S01|001|12345678|"
                       u"0459525724010001|20240110|Y"_s,
            u"0000002|POSTA33|33|AB10000004|105|0|退貨 收銀單號:S01-003|S01|004|王小明|0459525724010002|20240110|N"_s }));
    EXPECT_EQ(
        rows(u"SELECT MD004,MD006,MD007,MD008,MD009,MD010,MD202,MD203,MD204,MD205,MD206,MD207 FROM TAXMD "
             u"ORDER BY MD004"_s),
        (QStringList { u"0000001|0001|商品折讓|1|105|105|0001|I1|M6|PCS|105|5"_s,
            u"0000002|0001|商品折讓|1|105|105|||||105|0"_s }));
    run<TAXPB111Job>(options);
    EXPECT_EQ(rows(u"SELECT COUNT(*) FROM TAXMC"_s), QStringList { u"2"_s });
    dm->ADOConnection1.execute(u"DELETE FROM TAXMC WHERE MC006='0000001'"_s);
    run<TAXPB111Job>(options);
    EXPECT_EQ(rows(u"SELECT MC006,MC021,MC211 FROM TAXMC ORDER BY MC006"_s),
        (QStringList { u"0000002|004|0459525724010002"_s, u"0000003|001|0459525724010003"_s }));
}

// A bill's voucher carries its upload's figures, which the platform holds: the
// invoice amount (the total less the vouchers redeemed) whole, halves away from
// zero, and for a buyer the tax within it as the upload works it out, whatever
// tax the bill itself holds.
TEST_F(CashierVoucherJobsTest, CashierBillVouchersCarryTheUploadsFigures)
{
    struct Case {
        QString invoice, buyer, total, vouchers, tax, voucher;
    } cases[] = {
        { u"AB10000001"_s, u"12345678"_s, u"100"_s, u"0"_s, u"4.76"_s, u"1|95|5"_s },
        { u"AB10000002"_s, u"12345678"_s, u"100"_s, u"0"_s, u"4.49"_s, u"1|95|5"_s },
        // 50 of 1050 paid with vouchers; 525 paid wholly with vouchers
        { u"AB10000003"_s, u"12345678"_s, u"1050"_s, u"50"_s, u"50"_s, u"1|952|48"_s },
        { u"AB10000004"_s, u"12345678"_s, u"525"_s, u"525"_s, u"25"_s, u"1|0|0"_s },
        // half units: 10.5 holds a tax of 0.5
        { u"AB10000005"_s, u"12345678"_s, u"10.5"_s, u"0"_s, u"0.5"_s, u"1|10|1"_s },
        { u"AB10000006"_s, QString(), u"105.5"_s, u"0"_s, u"5.02"_s, u"0|106|0"_s },
        { u"AB10000007"_s, QString(), u"1050"_s, u"50"_s, u"50"_s, u"0|1000|0"_s },
    };
    int n = 0;
    for (const Case &c : cases)
        cashierBill(QString::number(++n).rightJustified(3, u'0'), c.invoice,
            { { u"CONO"_s, c.buyer }, { u"TOTAL"_s, c.total }, { u"PAYBILL"_s, c.vouchers },
                { u"TAXTOTAL"_s, u"0"_s }, { u"TAX"_s, c.tax } });
    run<TAXPB114Job>(u"rgMonth=2024/01,2024/01"_s);
    for (const Case &c : cases)
        EXPECT_EQ(rows(u"SELECT MC012,MC011,MC013 FROM TAXMC WHERE MC010='"_s + c.invoice + u'\''),
            QStringList { c.voucher })
            << c.invoice.toStdString();
}
