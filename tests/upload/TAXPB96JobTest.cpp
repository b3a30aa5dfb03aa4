/*
 * Checks a job that stages voided allowances from TAXMC in TAXWC, sets MC264 and writes B0501
 * files. The job commits first and gives the file its final name afterwards, so a run can end with
 * the mark set and the file not yet in place. The tests cover a normal run with a repeat, the
 * recovery of such a leftover file, and a database error on one allowance.
 */
#include "exchange/ExchangeSendsFixture.h"

#include "upload/TAXPB96Job.h"

using namespace qntest;

namespace {

const QString kB0501 = u"B0501-1232024030000051-202403.XML"_s;

using TAXPB96JobTest = ExchangeSendsFixture;

TEST_F(TAXPB96JobTest, StagesThePrintedUploadedVoidMarksAndWritesTheGoldenFile)
{
    // WC067 is built from the run time, so the pinned clock yields the expected 20240401080000_U1.
    plat::ScopedFixedClock clock(QDateTime(QDate(2024, 4, 1), QTime(8, 0, 0)));
    auto job = run<TAXPB96Job>(kMarchAllowanceVoids);
    const QString result = job->resultText();
    // Not issue-uploaded (0000052) and without a void time (0000054): never taken.
    EXPECT_EQ(files(outDir), QStringList { kB0501 }) << result.toStdString();
    expectGolden(outDir + u'/' + kB0501);
    EXPECT_TRUE(text(kB0501).startsWith(
        u"<?xml version=\"1.0\" encoding=\"utf-8\" standalone=\"yes\"?>\r\n<CancelAllowance xsi:schemaLocation=\"urn:GEINV:eInvoiceMessage:B0501:3.1 B0501.xsd\" xmlns=\"urn:GEINV:eInvoiceMessage:B0501:3.1\""_s));
    EXPECT_TRUE(result.contains(u"XXX 折讓證明單號碼空白,不可上傳.申報年月:202403流水號:0000053"_s))
        << result.toStdString();
    // The number keeps its trailing blank in the staging, not in the file name.
    EXPECT_EQ(column(u"SELECT WC001,WC002,WC003,WC004,WC005,WC006,WC007,WC031,WC039,WC040,WC041,WC042,WC044,"
                     u"WC057,WC059,WC067 FROM TAXWC"_s),
        QStringList { u"1232024030000051 |B0501|202403|20240312|22099131|12345675||0|20240322|10:00:00|Y|N|"
                      u"退貨重開|TAXMC||20240401080000_U1"_s });
    EXPECT_EQ(marks(u"MC264"_s, u"0000051"_s, u"0000054"_s),
        (QStringList { u"0000051|Y"_s, u"0000052|N"_s, u"0000053|N"_s, u"0000054|N"_s }));

    // Marked: taken again only when asked, its header replaced.
    QDir(outDir).removeRecursively();
    run<TAXPB96Job>(kMarchAllowanceVoids);
    EXPECT_TRUE(files(outDir).isEmpty());
    run<TAXPB96Job>(u"btnReload=Y||msMC010=AB00000011"_s);
    EXPECT_EQ(files(outDir), QStringList { kB0501 });
    EXPECT_EQ(column(u"SELECT COUNT(*) FROM TAXWC"_s), QStringList { u"1"_s });
}

TEST_F(TAXPB96JobTest, AFileLeftUnplacedAfterTheCommitIsPlacedByTheNextRun)
{
    // The file as this run wrote it, and as an earlier version wrote it (the number padded).
    for (const bool padded : { false, true }) {
        SCOPED_TRACE(padded ? "padded" : "as written");
        QDir(outDir).removeRecursively();
        // Clears the mark set by the previous pass; otherwise the job would take nothing and the
        // hook would not fire.
        dm->ADOConnection1.execute(u"UPDATE TAXMC SET MC264='N'"_s);
        // job only builds the object, which leaves room to set AfterCommit before Execute; run
        // would have executed it already.
        auto first = job<TAXPB96Job>(kMarchAllowanceVoids);
        QString left;
        first->AfterCommit = [&left](const QString &file) {
            left = file;
            // A copy is kept because the run goes on to move the original to its final name.
            QFile::copy(file, file + u".keep"_s);
        };
        first->Execute();
        ASSERT_FALSE(left.isEmpty()) << first->resultText().toStdString();
        // The program ended between the commit and the rename.
        QFile::remove(outDir + u'/' + kB0501);
        ASSERT_TRUE(QFile::rename(left + u".keep"_s, left));
        if (padded) {
            QFile file(left);
            ASSERT_TRUE(file.open(QIODevice::ReadWrite));
            // Puts a blank before the closing tag, turning 1232024030000051 into the padded form.
            // The file is then cut to zero length so that nothing of the old content remains, and
            // it closes at the end of this block, before the next job reads it.
            const QByteArray bytes = file.readAll().replace("051</", "051 </");
            file.resize(0);
            file.write(bytes);
        }
        // The allowance is already marked, so this run has nothing new to stage and its outcome
        // comes from the leftover file alone.
        auto next = job<TAXPB96Job>(kMarchAllowanceVoids);
        next->Execute();
        const QString result = next->resultText();
        EXPECT_FALSE(QFile::exists(left));
        // The leftover is gone in both passes, but the padded one is refused by the format check
        // and not placed; the message asks for a rerun with the reload option.
        if (padded) {
            EXPECT_TRUE(result.contains(u"XML檔不符格式,號碼:1232024030000051 欄位:CancelAllowanceNumber"_s))
                << result.toStdString();
            EXPECT_TRUE(result.contains(u"已暫存,請勾選[已上傳重新產生]重新執行"_s));
            EXPECT_TRUE(files(outDir).isEmpty());
        } else {
            EXPECT_TRUE(result.contains(u"已補放XML檔:"_s)) << result.toStdString();
            EXPECT_EQ(files(outDir), QStringList { kB0501 });
            expectGolden(outDir + u'/' + kB0501);
        }
    }
}

TEST_F(TAXPB96JobTest, FailingStatementEndsTheRunWithoutMarkOrFile)
{
    // Makes 0000052 eligible, so that the job reaches it at all. It must precede the trigger,
    // which would abort this update too.
    dm->ADOConnection1.execute(u"UPDATE TAXMC SET MC272='Y' WHERE MC006='0000052'"_s);
    rawSql("CREATE TRIGGER BLOCK52 BEFORE UPDATE ON TAXMC WHEN NEW.MC006='0000052' "
           "BEGIN SELECT RAISE(ABORT,'locked'); END");
    auto job = run<TAXPB96Job>(kMarchAllowanceVoids);
    EXPECT_TRUE(job->resultText().contains(u"XXX-折讓證明單號碼1232024030000052:轉出有誤!!("_s))
        << job->resultText().toStdString();
    EXPECT_EQ(files(outDir), QStringList { kB0501 });
    // The staging of 0000052 is gone along with its mark, while 0000051 stays complete. RTRIM
    // drops the trailing blank kept in WC001.
    EXPECT_EQ(column(u"SELECT RTRIM(WC001) FROM TAXWC"_s), QStringList { u"1232024030000051"_s });
    EXPECT_EQ(
        marks(u"MC264"_s, u"0000051"_s, u"0000052"_s), (QStringList { u"0000051|Y"_s, u"0000052|N"_s }));
}

} // namespace
