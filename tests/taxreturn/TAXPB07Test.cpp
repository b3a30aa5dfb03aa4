#include "taxreturn/TaxReturnFixture.h"

#include "platform/db/Connection.h"
#include "taxreturn/TAXPB07Job.h"

#include <QDir>
#include <QFile>
#include <algorithm>
#include <utility>

using namespace qntest;

namespace {

class TAXPB07Test : public TaxReturnFixture {
protected:
    // A filing company with its two county fields.
    void countyCompany(const QString &xCode, const QString &xMA011, const QString &xMA012)
    {
        dm->ADOConnection1.execute(u"INSERT INTO TAXMA (MA001,MA003,MA004,MA011,MA012) VALUES ('"_s + xCode
            + u"','12345678','123456789','"_s + xMA011 + u"','"_s + xMA012 + u"')"_s);
    }
    // A zero-rate voucher (tax kind "2" unless given).
    void zero(const QString &xCompany, const QString &xYm, const QString &xFormat, const QString &xIssued,
        const QString &xNumber, double xAmount, const QString &xExport, const QString &xProof,
        const QString &xDeclType = QString(), const QString &xDocument = QString(),
        const QString &xSettled = QString(), const QString &xKind = u"2"_s)
    {
        dm->ADOConnection1.execute(
            u"INSERT INTO TAXMC "
            u"(MC001,MC002,MC004,MC005,MC006,MC007,MC008,MC009,MC010,MC011,MC012,MC026,MC027,"
            u"MC029,MC030,MC031) VALUES ('"_s
            + xCompany + u"','"_s + xYm + u"','"_s + xFormat + u"','123456789','"_s
            + QString::number(++m_serial).rightJustified(7, u'0') + u"','"_s + xIssued + u"','87654321',"_s
            + u"'12345678','"_s + xNumber + u"',"_s + QString::number(xAmount, 'f', 0) + u",'"_s + xKind
            + u"','"_s + xExport + u"','"_s + xProof + u"','"_s + xDeclType + u"','"_s + xDocument + u"','"_s
            + xSettled + u"')"_s);
    }
    QString file() const { return Glb->MyDataPath + u"zero/銷項零稅率202401.TXT"_s; }
    std::unique_ptr<TAXPB07Job> run07(const QString &xCompany, const QString &xMore = QString())
    {
        return runJob<TAXPB07Job>(u"ed01="_s + xCompany + u"||me02=202401||ed04="_s + file() + xMore);
    }
    QStringList lines() const
    {
        QStringList found;
        for (const QByteArray &line : bytes(file()).split('\n'))
            if (!line.isEmpty())
                found << QString::fromLatin1(line);
        return found;
    }
    int m_serial = 0;
};

} // namespace

TEST_F(TAXPB07Test, ZeroRateVouchersOfTheReturnPeriodMatchTheGolden)
{
    countyCompany(u"Z"_s, u"新北市"_s, QString());
    returnData(u"Z"_s, u"202401"_s, u"202402"_s);
    // Written: not through customs (proof fields blank), through customs (document cut to 14),
    // a voucher without invoice number, an export of 36 through customs settled in 2010.
    zero(u"Z"_s, u"202401"_s, u"31"_s, u"20240115"_s, u"AB00000001"_s, 12345, QString(), u"1"_s, u"G1"_s,
        u"X1"_s);
    zero(u"Z"_s, u"202402"_s, u"31"_s, u"20240210"_s, u"AB00000002"_s, 5000, u"1"_s, u"2"_s, u"D1"_s,
        u"AA123456789012345"_s, u"20230303"_s);
    zero(u"Z"_s, u"202401"_s, u"35"_s, u"20240125"_s, QString(), 700, QString(), u"1"_s);
    zero(u"Z"_s, u"202402"_s, u"36"_s, u"20240220"_s, u"AB00000004"_s, 900, u"4"_s, u"2"_s, u"B2"_s,
        u"DOC1"_s, u"20100105"_s);
    // Not written: 36 exported by method 4 without customs, a later month, taxed sales, another company.
    zero(u"Z"_s, u"202402"_s, u"36"_s, u"20240221"_s, u"AB00000005"_s, 800, u"4"_s, u"1"_s);
    zero(u"Z"_s, u"202403"_s, u"31"_s, u"20240301"_s, u"AB00000006"_s, 600, QString(), u"1"_s);
    zero(u"Z"_s, u"202401"_s, u"31"_s, u"20240102"_s, u"AB00000007"_s, 500, QString(), u"1"_s, QString(),
        QString(), QString(), u"1"_s);
    zero(u"H"_s, u"202401"_s, u"31"_s, u"20240102"_s, u"AB00000008"_s, 400, QString(), u"1"_s);

    auto job = run07(u"Z"_s);
    EXPECT_EQ(job->FErrors, 0) << job->resultText().toStdString();
    EXPECT_TRUE(job->resultText().contains(u" OPEN TEXT FILE!"_s));
    expectGolden(file(), u"TAXPB07.TXT"_s);
    const QStringList found = lines();
    ASSERT_EQ(found.size(), 4) << bytes(file()).toStdString();
    for (const QString &line : found)
        EXPECT_EQ(line.size(), 84) << line.toStdString(); // 83 and the CR
    EXPECT_TRUE(bytes(file()).endsWith("\r\n"));
    // Ordered by month, issue month and number: the voucher without number comes first.
    EXPECT_EQ(found[0].mid(28, 10), QString(10, u' ')); // no invoice number, the issue month kept
    EXPECT_EQ(found[0].mid(23, 5), u"11301"_s);
    // Issued 15 January 2024 in the period ending February: 11302 and 11301.
    EXPECT_EQ(found[1].left(38), u"12345678F1234567891130211301AB00000001"_s);
    EXPECT_EQ(found[1].mid(48, 16), QString(16, u' ')); // proof method 1
    EXPECT_EQ(found[1].mid(64, 19), u"000000012345       "_s);
    EXPECT_EQ(found[2].mid(46, 37), u"12D1AA1234567890120000000050001120303"_s);
    EXPECT_EQ(found[3].mid(76, 7), u"0990105"_s);

    // Without number, no issue month when asked; without return data, the start month alone.
    dm->ADOConnection1.execute(u"DELETE FROM TAXME"_s);
    job = run07(u"Z"_s, u"||chk03=Y"_s);
    EXPECT_EQ(job->FErrors, 0) << job->resultText().toStdString();
    const QStringList single = lines();
    ASSERT_EQ(single.size(), 2);
    EXPECT_EQ(single[0].mid(23, 5), u"     "_s);
    EXPECT_EQ(single[1].mid(18, 5), u"11301"_s);
}

TEST_F(TAXPB07Test, CountyCodeOfTheFilingCompany)
{
    const struct {
        const char16_t *ma011, *ma012, *code;
    } cases[] = {
        { u"台北縣", u"", u"F" },
        { u"", u"澎湖縣", u"X" },
        { u"某某縣", u"某某市", u"A" },
        { u"新北市", u"", u"F" },
        { u"桃園市", u"", u"H" },
        { u"臺中市", u"", u"B" },
        { u"臺東縣", u"", u"V" },
        { u"北市", u"高雄市", u"A" },
        { u"", u"", u"A" },
    };
    int i = 0;
    for (const auto &c : cases) {
        const QString company = u"K"_s + QString::number(++i);
        SCOPED_TRACE(company.toStdString());
        countyCompany(company, QString::fromUtf16(c.ma011), QString::fromUtf16(c.ma012));
        zero(company, u"202401"_s, u"31"_s, u"20240115"_s, u"AB00000001"_s, 100, QString(), u"1"_s);
        auto job = run07(company);
        ASSERT_EQ(lines().size(), 1) << job->resultText().toStdString();
        EXPECT_EQ(lines()[0].mid(8, 1), QString::fromUtf16(c.code));
    }
}

TEST_F(TAXPB07Test, NoVoucherLeavesAnEmptyFileAndABadFolderIsAnError)
{
    countyCompany(u"Z"_s, u"台北市"_s, QString());
    auto job = run07(u"Z"_s);
    EXPECT_TRUE(job->resultText().contains(u"無符合之資料!!"_s)) << job->resultText().toStdString();
    EXPECT_TRUE(QFile::exists(file()));
    EXPECT_EQ(bytes(file()).size(), 0);

    QDir().mkpath(Glb->MyDataPath);
    QFile blocker(Glb->MyDataPath + u"BLOCK"_s);
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    job = runJob<TAXPB07Job>(u"ed01=Z||me02=202401||ed04="_s + Glb->MyDataPath + u"BLOCK/x.TXT"_s);
    EXPECT_EQ(job->FErrors, 2);
    EXPECT_TRUE(job->resultText().contains(u"ERROR MSG : CAN NOT OPEN TEXT FILE!"_s));
    EXPECT_TRUE(job->resultText().contains(u"ERROR MSG:無法開啟寫入媒體檔案!! "_s));
}

// A month that does not read refuses the run: the box and the line name the condition after the message.
TEST_F(TAXPB07Test, AMonthThatDoesNotReadIsNamedInTheRefusal)
{
    countyCompany(u"Z"_s, u"台北市"_s, QString());
    auto job = runJob<TAXPB07Job>(u"ed01=Z||me02=202413||ed04="_s + file());
    EXPECT_EQ(job->ResultLines().value(0), u"XXX 條件解析錯誤! 選擇所屬起始年月:202413"_s)
        << job->resultText().toStdString();
    EXPECT_TRUE(texts().contains(u"條件解析錯誤! 選擇所屬起始年月:202413"_s))
        << texts().join(u'|').toStdString();
    EXPECT_FALSE(QFile::exists(file()));
}

// A period of more vouchers than a chunk of the forward read holds: each voucher is read
// once and in order, never the period held whole, and its line written as it is read;
// the file is the whole of them. A run stopped midway places no part of its file: the
// file of the run before stays as it was.
TEST_F(TAXPB07Test, ThePeriodIsReadForwardAndAStoppedRunPlacesNoPartOfItsFile)
{
    constexpr int kVouchers = 600; // more than two chunks, not a whole number of them
    countyCompany(u"Z"_s, u"台北市"_s, QString());
    returnData(u"Z"_s, u"202401"_s, u"202401"_s);
    {
        plat::db::Transaction inserts(dm->ADOConnection1);
        for (int n = 1; n <= kVouchers; ++n)
            zero(u"Z"_s, u"202401"_s, u"31"_s, u"20240115"_s,
                u"AB"_s + QString::number(n).rightJustified(8, u'0'), 100 + n, QString(), u"1"_s);
        inserts.commit();
    }
    const auto runWatched = [&](int xStopAt) {
        auto job = std::make_unique<TAXPB07Job>(dm.get());
        EXPECT_TRUE(job->Prepare());
        job->Options = JobOptions::parse(u"ed01=Z||me02=202401||ed04="_s + file());
        int held = 0, read = 0;
        job->OnIdle = [&] {
            held = std::max(held, job->qryMain.recordCount());
            if (++read == xStopAt)
                job->RequestStop();
        };
        job->Execute();
        EXPECT_LE(held, 256);
        return std::pair { std::move(job), read };
    };
    const auto [whole, read] = runWatched(-1);
    EXPECT_EQ(whole->FErrors, 0) << whole->resultText().toStdString();
    EXPECT_EQ(read, kVouchers);
    const QStringList written = lines();
    ASSERT_EQ(written.size(), kVouchers);
    for (int n = 1; n <= kVouchers; ++n)
        EXPECT_EQ(written[n - 1].mid(28, 10), u"AB"_s + QString::number(n).rightJustified(8, u'0')) << n;
    const QByteArray before = bytes(file());
    const auto [stopped, readBeforeStop] = runWatched(300);
    EXPECT_LT(readBeforeStop, kVouchers) << stopped->resultText().toStdString();
    EXPECT_EQ(bytes(file()), before) << "a stopped run placed part of its file, or lost the one before";
}
