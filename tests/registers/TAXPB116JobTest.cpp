// The daily e-invoice summary over fixture cashier bills, sales slips,
// media-file rows and number statuses.
#include "RegistersFixture.h"

#include "core/JobOptions.h"
#include "registers/TAXPB116Job.h"

using namespace qntest;

namespace {

class DailySummary : public RegistersFixture {
protected:
    void SetUp() override
    {
        RegistersFixture::SetUp();
        bill(u"S1"_s, u"0001"_s, u"20250110"_s, u"AB00000010"_s, 105, 5, u"04595257"_s);
        bill(u"S1"_s, u"0002"_s, u"20250110"_s, u"AB00000011"_s, 210, 10, u"04595257"_s);
        bill(u"S1"_s, u"0003"_s, u"20250110"_s, u"AB00000012"_s, 999, 9, u"04595257"_s, QString(), u"Y"_s);
        slip(u"0001"_s, u"20250110"_s, u"AB00000100"_s, 1000, 50);
        slip(u"0002"_s, u"20250111"_s, u"ZZ00000001"_s, 500, 25); // in no track
        exec(u"INSERT INTO TAXWJ (WJ001,WJ002,WJ003,WJ004,WJ005,WJ006,WJ008,WJ009,WJ010,WJ011,WJ012) VALUES "
             u"('C01','202502','35','123456789','0000001','20250111','22099131','CD00000001',100,'1',5),"
             u"('C01','202502','35','123456789','0000002','20250111','22099131','CD00000002',200,'1',10),"
             u"('C01','202502','35','123456789','0000003','20250111','22099131','CD00000003',0,'F',0)"_s);
        // Number statuses: one cashier invoice issued (of two), one voided, one skipped;
        // the slip's invoice as issued.
        const QStringList statuses { u"'2','1',105,5"_s, u"'2','2',999,9"_s, u"'2','3',0,0"_s,
            u"'1','1',1050,50"_s };
        int n = 0;
        for (const QString &s : statuses) {
            ++n;
            exec(
                u"INSERT INTO TAXWG (WG001,WG002,WG003,WG004,WG005,WG006,WG009,WG014,WG018,WG010,WG012,WG015,"
                u"WG016) VALUES ('04595257','04595257','7','202502','AB','0001','%1','20250110',%2,%3)"_s
                    .arg(QString::number(n).rightJustified(8, u'0'))
                    .arg(n)
                    .arg(s));
        }
    }
    std::unique_ptr<TAXPB116Job> run(const QString &options)
    {
        auto j = std::make_unique<TAXPB116Job>(dm.get());
        EXPECT_TRUE(j->Prepare()) << texts().join(u'|').toStdString();
        j->Options = JobOptions::parse(options);
        j->Execute();
        return j;
    }
    QStringList summary()
    {
        return column(
            u"SELECT WK001+' '+WK002+' '+WK003+' '+CONVERT(varchar(20),WK004)+'/'+CONVERT(varchar(20),WK005)"
            u"+'/'+CONVERT(varchar(20),WK006)+'/'+CONVERT(varchar(20),WK007)+'/'+CONVERT(varchar(20),WK008)"
            u"+' '+CONVERT(varchar(20),WK011)+'/'+CONVERT(varchar(20),WK012)+'/'+CONVERT(varchar(20),WK013)"
            u"+' '+CONVERT(varchar(20),WK025)+'/'+CONVERT(varchar(20),WK026)+'/'+CONVERT(varchar(20),WK027)"
            u"+'/'+CONVERT(varchar(20),WK028) FROM TAXWK ORDER BY WK001,WK002,WK003"_s);
    }
    static QStringList errorLines(const TAXPB116Job &xJob)
    {
        QStringList lines;
        for (const QString &line : xJob.ResultLines())
            if (line.contains(u"XXX"_s))
                lines << line.mid(line.indexOf(u"XXX"_s));
        return lines;
    }
};

} // namespace

TEST_F(DailySummary, RebuildsTheDayRowsAndReportsWhatDiffersFromTheNumberStatuses)
{
    // Rows the run must leave alone: another kind, and a day outside the range.
    exec(u"INSERT INTO TAXWK (WK001,WK002,WK003,WK004) VALUES ('04595257','20250110','2',7),"
         u"('04595257','20250301','1',9)"_s);
    const QStringList expected {
        u"04595257 20250110 1 315/15/2/1/1 1050/50/1 0/0/0/0"_s,
        u"04595257 20250110 2 7/0/0/0/0 0/0/0 0/0/0/0"_s,
        u"04595257 20250111 1 0/0/0/0/0 0/0/0 0/0/0/0"_s,
        u"04595257 20250301 1 9/0/0/0/0 0/0/0 0/0/0/0"_s,
        u"22099131 20250110 1 0/0/0/0/0 0/0/0 0/0/0/0"_s,
        u"22099131 20250111 1 0/0/0/0/0 0/0/0 315/15/2/1"_s,
    };
    for (int pass = 0; pass < 2; ++pass) {
        SCOPED_TRACE(pass);
        auto j = run(u"rgWK002=20250110～20250111"_s);
        EXPECT_EQ(summary(), expected);
        const QStringList errors = errorLines(*j);
        ASSERT_EQ(errors.size(), 3) << errors.join(u'\n').toStdString();
        EXPECT_TRUE(
            errors[0].endsWith(u" 收銀單與發票明細暫存檔(TAXWG)開立張數1不同:統編:04595257日期:20250110"_s))
            << errors[0].toStdString();
        EXPECT_TRUE(errors[1].endsWith(
            u" 收銀單發票金額:315與發票明細暫存檔(TAXWG)開立發票金額105不同:統編:04595257日期:20250110"_s))
            << errors[1].toStdString();
        // The slip whose number lies in no track has no business number.
        EXPECT_TRUE(errors[2].endsWith(u" 銷項發票日彙總檔TAXWK 找不到.統編: 日期:20250111"_s))
            << errors[2].toStdString();
    }
}

TEST_F(DailySummary, NeedsBothDatesAndKeepsToTheChosenNumbers)
{
    auto j = run(u"rgWK002=～20250111"_s);
    EXPECT_TRUE(summary().isEmpty());
    EXPECT_TRUE(texts().contains(u"選擇發票日期 不可空白"_s)) << texts().join(u'|').toStdString();
    messages->clear();
    j = run(u"rgWK002=20250111～20250111||msWK001=22099131"_s);
    EXPECT_EQ(summary(), QStringList { u"22099131 20250111 1 0/0/0/0/0 0/0/0 315/15/2/1"_s });
    EXPECT_TRUE(errorLines(*j).isEmpty()) << errorLines(*j).join(u'\n').toStdString();
}

// Sales-slip invoices with cents are summed as their uploads and vouchers carry them:
// each one's charged total rounded once and its tax whole (two of 30.75 + 1.54 give
// 32 + 32 with tax 2 + 2, not 65 with tax 3).
TEST_F(DailySummary, SlipInvoicesWithCentsAddUpWhole)
{
    slip(u"0003"_s, u"20250112"_s, u"AB00000101"_s, 30.75, 1.54);
    slip(u"0004"_s, u"20250112"_s, u"AB00000102"_s, 30.75, 1.54);
    run(u"rgWK002=20250112～20250112||msWK001=04595257"_s);
    EXPECT_EQ(summary(), QStringList { u"04595257 20250112 1 0/0/0/0/0 64/4/2 0/0/0/0"_s });
}

// A stop asked for during the walk over the range's days ends it before its next
// day, as between rows: a range of three years (a year's digit missing) is not walked
// to its end, and the stop is said once.
TEST_F(DailySummary, AStopEndsTheDayWalkBeforeItsNextDay)
{
    auto j = std::make_unique<TAXPB116Job>(dm.get());
    ASSERT_TRUE(j->Prepare());
    j->Options = JobOptions::parse(u"rgWK002=20250101～20271231||msWK001=04595257"_s);
    int idle = 0;
    j->OnIdle = [&] {
        if (++idle == 3)
            j->RequestStop();
    };
    j->Execute();
    EXPECT_EQ(column(u"SELECT WK002 FROM TAXWK WHERE WK003='1' ORDER BY WK002"_s),
        (QStringList { u"20250101"_s, u"20250102"_s }));
    EXPECT_EQ(j->ResultLines().filter(u"使用者中斷執行!"_s).size(), 1) << j->resultText().toStdString();
}
