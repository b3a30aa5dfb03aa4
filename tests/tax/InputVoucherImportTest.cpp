// The input-voucher import from the platform download (TAXPB121Job).
#include "VoucherJobsFixture.h"

#include "platform/Codepage.h"
#include "tax/TAXPB121Job.h"
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>

using namespace qntest;

namespace {

class InputVoucherImportTest : public VoucherJobsFixture {
protected:
    // The download kDownload (below) in UTF-8 as a file of the folder.
    static QString download(const QTemporaryDir &xFolder);
};

} // namespace

namespace {

// The platform's accounting-voucher download: a title row, then one row per
// invoice line; the further lines of an invoice leave its columns empty.
const QString kDownload
    = u"發票號碼,發票日期,賣方統編,賣方名稱,5,6,7,稅額,銷售額,課稅別,備註,載具類別,載具號碼,"
      u"品名,數量,單價,金額,明細備註\r\n"
      u"AB12345678,2024/01/15,12345678,好公司,,,,50,1000,應稅,月結,3J0002,/ABC123,螺絲,2,250,500,"
      u"急件\r\n"
      u",,,,,,,,,,,,,螺帽,1,500,500,\r\n"
      u"CD00000001,2024/01/20,1234567,小店,,,,0,300,免稅,,,,墊片,3,100,300,\r\n"_s;

QString InputVoucherImportTest::download(const QTemporaryDir &xFolder)
{
    const QString file = xFolder.path() + u"/download.csv"_s;
    QFile out(file);
    EXPECT_TRUE(out.open(QIODevice::WriteOnly)) << file.toStdString();
    out.write(kDownload.toUtf8());
    return file;
}

} // namespace

// The download in UTF-8 and in CP950 gives the same vouchers; a second run adds
// nothing and reports each invoice; the chosen file stays as it was.
TEST_F(InputVoucherImportTest, InputVoucherImport)
{
    QTemporaryDir folder;
    for (const bool big5 : { false, true }) {
        const QString file = folder.path() + (big5 ? u"/big5.csv"_s : u"/utf8.csv"_s);
        const QByteArray bytes = big5 ? plat::codepage::toAnsi(kDownload) : kDownload.toUtf8();
        {
            QFile out(file);
            ASSERT_TRUE(out.open(QIODevice::WriteOnly));
            out.write(bytes);
        }
        const QString options
            = u"MC001=C01||edFile="_s + file + u"||cboKind="_s + (big5 ? u"(1).BIG5"_s : u"(2).UTF8"_s);
        const auto job = run<TAXPB121Job>(options);
        EXPECT_EQ(
            rows(u"SELECT MC001,MC002,MC003,MC004,MC006,MC007,MC008,MC009,MC010,MC011,MC012,MC013,MC018,"
                 u"MC019,MC204,MC254,MC255 FROM TAXMC ORDER BY MC006"_s),
            (QStringList {
                u"C01|202401|平台|25|0000001|20240115|04595257|12345678|AB12345678|1000|1|50|平台進項:月結|"
                u"5|好公司|3J0002|/ABC123"_s,
                u"C01|202401|平台|25|0000002|20240120|04595257|1234567|CD00000001|300|3|0|平台進項:|5|小店||"_s }))
            << big5;
        EXPECT_EQ(rows(u"SELECT MD004,MD006,MD007,MD008,MD009,MD010,MD011 FROM TAXMD ORDER BY MD004,MD006"_s),
            (QStringList { u"0000001|0001|螺絲|2|250|500|急件"_s, u"0000001|0002|螺帽|1|500|500|"_s,
                u"0000002|0001|墊片|3|100|300|"_s }))
            << big5;
        EXPECT_TRUE(job->resultText().contains(u" 賣方統一編號不正確:1234567"_s))
            << job->resultText().toStdString();
        EXPECT_TRUE(job->resultText().contains(u" 張數:2"_s)) << job->resultText().toStdString();
        // The summary counts the lines imported.
        EXPECT_TRUE(job->resultText().contains(u"成功(Commits): 3 筆, 失敗(RollBacks): 0 筆"_s))
            << job->resultText().toStdString();
        const auto again = run<TAXPB121Job>(options);
        EXPECT_EQ(rows(u"SELECT COUNT(*) FROM TAXMD"_s), QStringList { u"3"_s });
        EXPECT_EQ(again->FWarnings, 2) << again->resultText().toStdString();
        // Nothing imported the second time: nothing counted as done.
        EXPECT_TRUE(again->resultText().contains(u"成功(Commits): 0 筆"_s))
            << again->resultText().toStdString();
        QFile in(file);
        ASSERT_TRUE(in.open(QIODevice::ReadOnly));
        EXPECT_EQ(in.readAll(), bytes);
        dm->ADOConnection1.execute(u"DELETE FROM TAXMC"_s);
        dm->ADOConnection1.execute(u"DELETE FROM TAXMD"_s);
    }
}

// A failing header rolls its invoice back, lines included, and the import goes
// on; an XLS file is refused.
TEST_F(InputVoucherImportTest, InputVoucherImportFailures)
{
    QTemporaryDir folder;
    const QString file = download(folder);
    rawSql("CREATE TRIGGER refused BEFORE INSERT ON TAXMC WHEN NEW.MC010='AB12345678' "
           "BEGIN SELECT RAISE(ABORT,'header refused'); END");
    const auto job = run<TAXPB121Job>(u"MC001=C01||edFile="_s + file);
    EXPECT_EQ(rows(u"SELECT MC010 FROM TAXMC"_s), QStringList { u"CD00000001"_s });
    EXPECT_EQ(rows(u"SELECT MD007 FROM TAXMD"_s), QStringList { u"墊片"_s });
    EXPECT_EQ(job->FRollBacks, 1);
    const QString xls = folder.path() + u"/download.xls"_s;
    QFile::copy(file, xls);
    const auto refused = run<TAXPB121Job>(u"MC001=C01||edFile="_s + xls);
    EXPECT_GT(refused->FErrors, 0);
    EXPECT_EQ(rows(u"SELECT COUNT(*) FROM TAXMC"_s), QStringList { u"1"_s });
    // An unknown company stops the run before the file is read.
    const auto unknown = run<TAXPB121Job>(u"MC001=ZZ||edFile="_s + file);
    EXPECT_TRUE(unknown->resultText().contains(u"申報公司代號錯誤! 停止匯入!"_s));
}

// An invoice whose serial cannot be numbered (a temporary serial left in its month) is
// rolled back with the reason named, not only "匯入失敗".
TEST_F(InputVoucherImportTest, AnInvoiceThatCannotBeNumberedSaysWhy)
{
    QTemporaryDir folder;
    const QString file = download(folder);
    dm->ADOConnection1.execute(
        u"INSERT INTO TAXMC (MC001,MC002,MC004,MC006,MC010) VALUES ('C01','202401','21','AACBGAD','ZZ00000001')"_s);
    const auto job = run<TAXPB121Job>(u"MC001=C01||edFile="_s + file);
    const QStringList failed = job->ResultLines().filter(u"匯入失敗,已還原!"_s);
    ASSERT_EQ(failed.size(), 2) << job->resultText().toStdString();
    for (const QString &line : failed)
        EXPECT_TRUE(line.contains(u"AACBGAD"_s)) << line.toStdString();
    EXPECT_EQ(job->FRollBacks, 2);
    EXPECT_EQ(rows(u"SELECT COUNT(*) FROM TAXMD"_s), QStringList { u"0"_s });
}

// A temporary folder on a disk too small for the copy of the file: the run says
// so and imports nothing, instead of importing the invoices that fitted.
TEST_F(InputVoucherImportTest, ACopyThatDoesNotFitImportsNothing)
{
    QTemporaryDir folder, small;
    const QString disk = small.path() + u"/disk"_s;
    QDir().mkpath(disk);
    if (QProcess::execute(u"mount"_s, { u"-t"_s, u"tmpfs"_s, u"-o"_s, u"size=8k"_s, u"tmpfs"_s, disk }) != 0)
        GTEST_SKIP() << "no small file system can be mounted here (mount needs root)";
    const auto unmount = qScopeGuard([&disk] { QProcess::execute(u"umount"_s, { disk }); });
    const QString file = folder.path() + u"/download.csv"_s;
    QString text = kDownload.section(u"\r\n"_s, 0, 0) + u"\r\n"_s;
    for (int i = 1; i <= 300; ++i)
        text += u"AB%1,2024/01/15,04595257,好公司,,,,5,100,應稅,,,,螺絲,1,100,100,\r\n"_s.arg(
            i, 8, 10, QChar(u'0'));
    {
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(text.toUtf8());
    }
    const QByteArray savedTmp = qgetenv("TMPDIR");
    qputenv("TMPDIR", disk.toLocal8Bit());
    const auto job = run<TAXPB121Job>(u"MC001=C01||edFile="_s + file);
    qputenv("TMPDIR", savedTmp);
    EXPECT_GT(job->FErrors, 0) << job->resultText().toStdString();
    EXPECT_TRUE(job->resultText().contains(u"XXX-無法讀取檔案:"_s)) << job->resultText().toStdString();
    EXPECT_EQ(rows(u"SELECT COUNT(*) FROM TAXMC"_s), QStringList { u"0"_s });
}
