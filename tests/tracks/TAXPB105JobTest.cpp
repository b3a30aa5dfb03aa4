// Bulk invoice numbers for confirmed sales slips: consecutive numbers in slip
// order, the shortfall line, the line limit, the slip date as invoice date, and
// counts that must be whole numbers.
#include "TracksFixture.h"

#include "core/JobOptions.h"
#include "tracks/TAXPB105Job.h"

using namespace qntest;

namespace {

class TAXPB105 : public TracksFixture {
protected:
    QStringList companyTables() const override
    {
        return TracksFixture::companyTables() + QStringList { u"COPTH"_s };
    }
    void SetUp() override
    {
        TracksFixture::SetUp();
        // three confirmed slips for companies; A1-002 has three lines, A1-003 none; one unconfirmed
        exec(u"INSERT INTO COPTG "
             u"(TG001,TG002,TG003,TG014,TG015,TG016,TG017,TG021,TG023,TG251,TG257,TG259,TG272) "
             u"VALUES ('A1','001','20250105','','04595257','3','1','','Y','','N','Y','y'),"
             u"('A1','002','20250106','ZZ00000009','04595257','3','1','20250101','Y','10:00:00','N','Y','N'),"
             u"('A1','003','20250107','','04595257','3','1','','Y','','N','N','N'),"
             u"('A1','004','20250108','','04595257','3','1','','N','','N','N','N')"_s);
        exec(u"INSERT INTO COPTH (TH001,TH002,TH003) VALUES ('A1','001','0001'),('A1','002','0001'),"
             u"('A1','002','0002'),('A1','002','0003')"_s);
    }
    std::unique_ptr<TAXPB105Job> run(const QString &xOptions)
    {
        auto j = std::make_unique<TAXPB105Job>(dm.get());
        EXPECT_TRUE(j->Prepare()) << texts().join(u'|').toStdString();
        // of two values of a name the first counts: the case's own options come first
        j->Options = JobOptions::parse(
            xOptions + u"||ed02=AB00000001||sp04=20250101,20250131||ed10=2025/02/03||ed11=09:08:07"_s);
        j->Execute();
        return j;
    }
    QStringList slips()
    {
        return column(
            u"SELECT "
            u"TG001+TG002+'|'+TG014+'|'+TG016+'|'+TG021+'|'+TG251+'|'+TG257+'|'+ISNULL(TG038,'')+'|'+TG259+'|"
            u"'"
            u"+TG272+'|'+CONVERT(varchar(5),ISNULL(LEN(TG258),0)) FROM COPTG WHERE TG023='Y' ORDER BY TG002"_s);
    }
};

} // namespace

TEST_F(TAXPB105, NumbersInSlipOrderAndTheShortfall)
{
    auto j = run(u"ed01=5"_s);
    EXPECT_EQ(slips(),
        (QStringList { u"A1001|AB00000001|7|20250203|09:08:07|Y|202502||N|4"_s,
            u"A1002|AB00000002|7|20250203|09:08:07|Y|202502||N|4"_s,
            u"A1003|AB00000003|7|20250203|09:08:07|Y|202502||N|4"_s }));
    const QStringList lines = j->ResultLines();
    EXPECT_EQ(lines.filter(u"銷貨單號:"_s),
        (QStringList { u"銷貨單號:A1-001 發票號碼:AB00000001"_s, u"銷貨單號:A1-002 發票號碼:AB00000002"_s,
            u"銷貨單號:A1-003 發票號碼:AB00000003"_s }));
    EXPECT_TRUE(lines.contains(u"目前只開到3張 尚欠2張"_s)) << j->resultText().toStdString();
}

TEST_F(TAXPB105, LineLimitAndSlipDates)
{
    // at most two lines: A1-002 (three) and A1-003 (none) drop out; the slip date is the invoice date
    run(u"ed01=5||edCount=2||rg09=2||chk12=N"_s);
    EXPECT_EQ(slips(),
        (QStringList { u"A1001|AB00000001|7|20250105|09:08:07|N|202501||N|4"_s,
            u"A1002|ZZ00000009|3|20250101|10:00:00|N||Y|N|0"_s, u"A1003||3|||N||N|N|0"_s }));
}

TEST_F(TAXPB105, CountsMustBeWholeNumbersAndTheStartAnInvoiceNumber)
{
    for (const QString &options :
        { u"ed01=5;DELETE FROM COPTG"_s, u"ed01=5||edCount=1 OR 1=1"_s, u"ed01=-1"_s }) {
        auto j = run(options);
        EXPECT_TRUE(j->resultText().contains(u"XXX "_s)) << options.toStdString();
        EXPECT_EQ(column(u"SELECT COUNT(*) FROM COPTG WHERE TG014 LIKE 'AB%'"_s), QStringList { u"0"_s });
    }
    EXPECT_EQ(column(u"SELECT COUNT(*) FROM COPTG"_s), QStringList { u"4"_s });
    auto wrong = std::make_unique<TAXPB105Job>(dm.get());
    ASSERT_TRUE(wrong->Prepare());
    wrong->Options = JobOptions::parse(u"ed01=5||ed02=ab00000001||sp04=20250101,20250131"_s);
    EXPECT_FALSE(wrong->Execute());
    EXPECT_TRUE(wrong->resultText().contains(u"100068"_s)) << wrong->resultText().toStdString();
}

TEST_F(TAXPB105, NumbersPastTheLastStopTheRun)
{
    auto j = run(u"ed01=5||ed02=AB99999998"_s);
    EXPECT_EQ(column(u"SELECT TG014 FROM COPTG WHERE TG014 LIKE 'AB%' ORDER BY TG014"_s),
        (QStringList { u"AB99999998"_s, u"AB99999999"_s }));
    EXPECT_TRUE(j->resultText().contains(u"發票號碼超過 AB99999999, 停止產生"_s))
        << j->resultText().toStdString();
    EXPECT_GE(j->FErrors, 1);
}
