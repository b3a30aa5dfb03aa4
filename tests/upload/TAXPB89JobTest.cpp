/*
 * Checks a job that takes an uploaded, printed and voided invoice, stages the void in TAXWC, marks
 * its slip and closing bill, and writes an A0501 file. SetUp turns existing slips into one case
 * that qualifies and two that do not. The single test then runs the job four times in a row, and
 * the later runs depend on the marks and files left by the earlier ones.
 */
#include "mig/MigFixture.h"

#include "upload/TAXPB89Job.h"

using namespace qntest;

namespace {

class TAXPB89JobTest : public MigFixture {
protected:
    void SetUp() override
    {
        // Has to come first: the updates below change existing rows, and an update that matches
        // none passes silently.
        MigFixture::SetUp();
        for (const QString &sql :
            {
                u"INSERT INTO ADMMG (MG001,MG002,MG003,MG004,MG005,MG006,MG007,MG008,MG009,MG010) "
                u"VALUES ('U1','TAXPB89','Y','Y','Y','Y','Y','Y','Y','N')"_s,
                // The printed business invoice AB00000011 was uploaded and then voided; its closing bill
                // carries the same number, date and buyer.
                u"UPDATE COPTG SET TG259='Y',TG263='Y',TG264='N',TG260='20240205',TG261='10:20:30',"
                u"TG262='客戶退回',TG267='' WHERE TG014='AB00000011'"_s,
                u"UPDATE ACRTA SET TA016='20240110',TA007='22099131',TA264='N' WHERE TA015='AB00000011'"_s,
                // Voided too but not printed, and voided but not uploaded: never taken.
                u"UPDATE COPTG SET TG259='Y',TG263='Y',TG264='N',TG260='20240205',TG261='10:00:00',TG262='x' "
                u"WHERE TG014='AB00000001'"_s,
                u"UPDATE COPTG SET TG259='N',TG263='Y',TG264='N',TG260='20240205',TG261='10:00:00',TG262='x' "
                u"WHERE TG014='AB00000012'"_s,
            })
            dm->ADOConnection1.execute(sql);
    }
    std::unique_ptr<TAXPB89Job> run(const QString &options) { return MigFixture::run<TAXPB89Job>(options); }
};

TEST_F(TAXPB89JobTest, StagesTheBuyersVoidMarksSlipsAndBillsAndWritesTheGoldenFile)
{
    auto form = run(kFebruaryVoids);
    const QString result = form->resultText();
    EXPECT_EQ(files(outDir), QStringList { u"A0501-AB00000011-202401.XML"_s }) << result.toStdString();
    expectGolden(outDir + u"/A0501-AB00000011-202401.XML"_s);
    const QString rule(54, u'-');
    // One contiguous block is expected, so the order counts: invoice number, closing bill, then
    // slip, between two rules of 54 dashes.
    EXPECT_TRUE(result.contains(
        rule + u"\n發票號碼AB00000011\n結帳單6101-20240131002\n銷貨單2301-20240110001\n"_s + rule))
        << result.toStdString();
    // The last three values repeat TG260, TG261 and TG262 as set in SetUp.
    EXPECT_EQ(column(u"SELECT WC001,WC005,WC006,WC039,WC040,WC044 FROM TAXWC"_s),
        QStringList { u"AB00000011|22099131|12345675|20240205|10:20:30|客戶退回"_s });
    EXPECT_EQ(column(u"SELECT TG264 FROM COPTG WHERE TG014='AB00000011'"_s), QStringList { u"Y"_s });
    EXPECT_EQ(column(u"SELECT TA264 FROM ACRTA WHERE TA015='AB00000011'"_s), QStringList { u"Y"_s });

    // Its own messages for missing void dates; taken again only when asked.
    auto noDates = run(u"sp05=,2024/02/29"_s);
    EXPECT_TRUE(noDates->resultText().contains(u"發票作廢日期不可空白!!"_s))
        << noDates->resultText().toStdString();
    // Emptied so that a file found later can only come from a later run. The same dates now find
    // nothing, since TG264 is already Y; btnReload=Y takes the invoice again.
    QDir(outDir).removeRecursively();
    run(kFebruaryVoids);
    EXPECT_TRUE(files(outDir).isEmpty());
    run(u"btnReload=Y||sp03=AB00000011"_s);
    EXPECT_EQ(files(outDir), QStringList { u"A0501-AB00000011-202401.XML"_s });
}

} // namespace
