// The return jobs over the tax forms' company database: a head office H with its
// units A and B, a company N whose declarant has a long name, their vouchers of
// November and December 2024 and their return data; the media files in the
// user's data folder; golden files under tests/golden.
#pragma once
#include "tax/TaxFixture.h"

#include "core/Global.h"
#include "core/JobOptions.h"
#include "taxreturn/TAXPB06Job.h"

#include <QFile>

namespace qntest {

// Prepares the tables before each test and offers the steps to run a job on them. SetUp leaves
// companies but no vouchers or return data; a test adds those through loadPeriod, or voucher and
// returnData, then runs a job and reads back rows or files.
class TaxReturnFixture : public TaxFixture {
protected:
    void SetUp() override
    {
        TaxFixture::SetUp();
        for (const QString &table : { u"TAXME"_s, u"TAXMG"_s })
            runScript(dm->ADOConnection1, u"schema/company/"_s + table + u".SQL"_s);
        runScript(dm->SysConnection, u"seed/system/OpenWin_taxreturn.SQL"_s);
        for (const QString &program :
            { u"TAXPB06"_s, u"TAXPI04"_s, u"TAXPB118"_s, u"TAXPB07"_s, u"TAXPR05"_s, u"TAXPR06"_s })
            dm->ADOConnection1.execute(
                u"INSERT INTO ADMMG (MG001,MG002,MG003,MG004,MG005,MG006,MG007,MG008,MG009,MG010) VALUES ('U1','"_s
                + program + u"','Y','Y','Y','Y','Y','Y','Y','N')"_s);
        company(u"H"_s, u"12345678"_s, u"123456789"_s, u"王大明"_s);
        company(u"A"_s, u"23456789"_s, u"234567890"_s, u"李小華"_s);
        company(u"B"_s, u"34567890"_s, u"345678901"_s, u"陳一"_s);
        // Six characters, one fewer than the name that overruns a 12-byte field in the e-invoice
        // job's test.
        company(u"N"_s, u"45678901"_s, u"456789012"_s, u"歐陽春花秋月"_s);
    }

    void company(
        const QString &xCode, const QString &xNumber, const QString &xRegistration, const QString &xName)
    {
        dm->ADOConnection1.execute(
            u"INSERT INTO TAXMA (MA001,MA002,MA003,MA004,MA015,MA016,MA018,MA029,MA030,MA031) VALUES ('"_s
            + xCode + u"','"_s + xCode + u"公司','"_s + xNumber + u"','"_s + xRegistration
            + u"','1','A123456789','A','"_s + xName + u"','02-23456789','')"_s);
    }

    // One voucher: format, tax kind, amount, tax, deduction code, export and proof method.
    void voucher(const QString &xCompany, const QString &xYm, const QString &xFormat, const QString &xKind,
        double xAmount, double xTax, const QString &xCode = QString(), const QString &xExport = QString(),
        const QString &xProof = u"1"_s, const QString &xNumber = QString())
    {
        // The counter goes up once per voucher and feeds both values: the first voucher gets
        // 0000001 and AB10000001.
        const QString serial = QString::number(++m_serial).rightJustified(7, u'0');
        // Only a null xNumber is replaced; an empty string that isn't null is stored as a blank
        // number.
        const QString number = xNumber.isNull() ? u"AB"_s + QString::number(10000000 + m_serial) : xNumber;
        // Amounts are written without decimals, so a fractional one has to be put in by a separate
        // UPDATE.
        dm->ADOConnection1.execute(
            u"INSERT INTO TAXMC (MC001,MC002,MC004,MC006,MC010,MC011,MC012,MC013,MC014,MC026,MC027) VALUES ('"_s
            + xCompany + u"','"_s + xYm + u"','"_s + xFormat + u"','"_s + serial + u"','"_s + number + u"',"_s
            + QString::number(xAmount, 'f', 0) + u",'"_s + xKind + u"',"_s + QString::number(xTax, 'f', 0)
            + u",'"_s + xCode + u"','"_s + xExport + u"','"_s + xProof + u"')"_s);
    }

    // A return data row with further "column=value" settings (values as SQL literals).
    void returnData(
        const QString &xCompany, const QString &xFrom, const QString &xTo, const QStringList &xSettings = {})
    {
        // The row starts with ME131 as N; the settings come in a second statement and may override
        // it.
        dm->ADOConnection1.execute(u"INSERT INTO TAXME (ME001,ME002,ME003,ME131) VALUES ('"_s + xCompany
            + u"','"_s + xFrom + u"','"_s + xTo + u"','N')"_s);
        if (!xSettings.isEmpty())
            dm->ADOConnection1.execute(u"UPDATE TAXME SET "_s + xSettings.join(u',') + u" WHERE ME001='"_s
                + xCompany + u"' AND ME002='"_s + xFrom + u"'"_s);
    }

    // November and December 2024 of H, A and B; H carries 300 from September.
    void loadPeriod()
    {
        voucher(u"H"_s, u"202411"_s, u"31"_s, u"1"_s, 100000, 5000);
        // This amount includes its tax: H's taxed sales are 100000 + (10500 - 500) - 2000 =
        // 108000, with tax 5000 + 500 - 100 = 5400.
        voucher(u"H"_s, u"202411"_s, u"32"_s, u"0"_s, 10500, 500);
        voucher(u"H"_s, u"202412"_s, u"33"_s, u"1"_s, 2000, 100);
        voucher(u"H"_s, u"202411"_s, u"21"_s, u"1"_s, 40000, 2000, u"1"_s);
        voucher(u"H"_s, u"202412"_s, u"25"_s, u"1"_s, 20000, 1000, u"2"_s);
        voucher(u"H"_s, u"202411"_s, u"22"_s, u"0"_s, 1050, 50, u"1"_s);
        voucher(u"H"_s, u"202412"_s, u"23"_s, u"1"_s, 1000, 50, u"1"_s);
        voucher(u"H"_s, u"202411"_s, u"31"_s, u"2"_s, 30000, 0, QString(), QString(), u"1"_s);
        voucher(u"H"_s, u"202412"_s, u"31"_s, u"2"_s, 5000, 0, QString(), QString(), u"2"_s);
        // Code 3 keeps this tax of 40 out of the deduction: 2000 + 1000 + 50 - 50 = 3000 counts,
        // and 5400 - 3000 - 300 carried gives the expected 2100.
        voucher(u"H"_s, u"202411"_s, u"21"_s, u"1"_s, 800, 40, u"3"_s);
        voucher(u"H"_s, u"202412"_s, u"31"_s, u"3"_s, 8000, 0);
        // Kind D stays out of the expected 108000 and 5400, and so does the January voucher below.
        voucher(u"H"_s, u"202412"_s, u"31"_s, u"D"_s, 999, 49);
        voucher(u"H"_s, u"202501"_s, u"31"_s, u"1"_s, 7000, 350);
        voucher(u"A"_s, u"202411"_s, u"31"_s, u"1"_s, 50000, 2500);
        voucher(u"A"_s, u"202412"_s, u"21"_s, u"1"_s, 10000, 500, u"1"_s);
        voucher(u"B"_s, u"202411"_s, u"31"_s, u"1"_s, 20000, 1000);
        // B's deductible tax exceeds its output tax by 2000 and cancels A's surplus of 2000, so H
        // with both units also ends at 2100.
        voucher(u"B"_s, u"202412"_s, u"21"_s, u"1"_s, 60000, 3000, u"1"_s);
        voucher(u"B"_s, u"202412"_s, u"22"_s, u"1"_s, 2000, 100, u"4"_s);
        loadReturnData();
    }
    // A test that empties TAXME between runs calls this alone, because loadPeriod would add the
    // vouchers a second time.
    void loadReturnData()
    {
        returnData(u"H"_s, u"202409"_s, u"202410"_s, { u"ME019=300"_s });
        returnData(u"H"_s, u"202411"_s, u"202412"_s, { u"ME004=120"_s, u"ME014=500"_s, u"ME018=1000"_s });
        returnData(u"A"_s, u"202411"_s, u"202412"_s, { u"ME004=30"_s });
        returnData(u"B"_s, u"202411"_s, u"202412"_s, { u"ME004=20"_s });
    }

    std::unique_ptr<TAXPB06Job> run(const QString &xOptions) { return runJob<TAXPB06Job>(xOptions); }
    template<class T> std::unique_ptr<T> runJob(const QString &xOptions)
    {
        auto job = std::make_unique<T>(dm.get());
        // A fatal ASSERT can't be used in a function that returns a value, so Execute runs even
        // after a failed Prepare. Errors of the run stay in the job for the caller to check.
        EXPECT_TRUE(job->Prepare()) << texts().join(u'|').toStdString();
        job->Options = JobOptions::parse(xOptions);
        job->Execute();
        return job;
    }

    // A media file of the user's data folder.
    QString mediaFile(const QString &xName) const { return Glb->MyDataPath + u"U1/"_s + xName; }
    static QByteArray bytes(const QString &file)
    {
        // A file that can't be opened reads as empty, so a size of 0 doesn't prove that the file
        // exists.
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    // Compares with tests/golden/<golden>; QN_UPDATE_GOLDEN=1 rewrites the golden file instead.
    static void expectGolden(const QString &file, const QString &golden)
    {
        const QString path = sourcePath(u"tests/golden/"_s + golden);
        if (qEnvironmentVariableIsSet("QN_UPDATE_GOLDEN")) {
            QFile out(path);
            ASSERT_TRUE(out.open(QIODevice::WriteOnly)) << path.toStdString();
            out.write(bytes(file));
            return;
        }
        // Without this check a missing golden file would read as empty and match a missing or
        // empty result.
        ASSERT_TRUE(QFile::exists(path)) << path.toStdString();
        EXPECT_EQ(bytes(file), bytes(path)) << golden.toStdString();
    }

private:
    // googletest builds a new fixture object for each test, so numbering doesn't depend on the
    // tests run before.
    int m_serial = 0;
};

} // namespace qntest
