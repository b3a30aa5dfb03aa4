// The voucher media jobs over a company database with two declaring companies
// (C1 and its unit C2), their vouchers, invoice tracks and branch allocations;
// the media files in the month folders of the data folder.
#pragma once
#include "jobs/JobFixture.h"

#include "core/Global.h"
#include "core/JobOptions.h"

#include <QFile>

namespace qntest {

// Tests fill the tables through voucher() and track(), start a job with run() and compare
// serials() or lines() with what they expect. The SQL is built by joining strings without
// escaping, so arguments must not hold a single quote.
class VoucherMediaFixture : public JobFixture {
protected:
    void SetUp() override
    {
        // The base set-up has to come first, since the scripts and inserts below work on its dm
        // connections; the tables must exist before the companies go in.
        JobFixture::SetUp();
        for (const QString &table : { u"TAXMA"_s, u"TAXMB"_s, u"TAXMC"_s, u"TAXMD"_s, u"TAXMF"_s, u"TAXWJ"_s,
                 u"TAXWG"_s, u"TAXWE"_s, u"TAXWF"_s })
            runScript(dm->ADOConnection1, u"schema/company/"_s + table + u".SQL"_s);
        runScript(dm->SysConnection, u"seed/system/OpenWin_taxvouchers.SQL"_s);
        dm->ADOConnection1.execute(u"INSERT INTO TAXMA (MA001,MA002,MA003,MA004) VALUES "
                                   u"('C1','一號','60707504','351406082')"_s);
        dm->ADOConnection1.execute(u"INSERT INTO TAXMA (MA001,MA002,MA003,MA004) VALUES "
                                   u"('C2','二號','22099131','987654321')"_s);
    }

    // The fixture's user may run the programs.
    // Every voucher's invoice and serial, then every line's serial.
    QStringList serials()
    {
        // The two parts are sorted separately, the vouchers by MC010 and the lines by their own
        // serial, so the position of a line's serial does not tell which voucher it belongs to.
        return rows(u"SELECT MC010,MC006 FROM TAXMC ORDER BY MC010"_s)
            + rows(u"SELECT MD004 FROM TAXMD ORDER BY MD004"_s);
    }
    void grantPrograms(const QStringList &xPrograms)
    {
        for (const QString &program : xPrograms)
            dm->ADOConnection1.execute(
                u"INSERT INTO ADMMG (MG001,MG002,MG003,MG004,MG005,MG006,MG007,MG008,MG009,MG010) VALUES ('U1','"_s
                + program + u"','Y','Y','Y','Y','Y','Y','Y','N')"_s);
    }

    // One voucher of a company and month; the serial follows the company's last one.
    void voucher(const QString &xCompany, const QString &xMonth, const QString &xFormat,
        const QString &xNumber, double xAmount, double xTax, const QString &xKind = u"1"_s,
        const QString &xDeduction = QString(), const QString &xDate = QString(),
        const QString &xMore = QString())
    {
        // One counter serves both companies: calls for C1, C2, C1 give 0000001, 0000002, 0000003.
        const QString serial = QString::number(++m_serial).rightJustified(7, u'0');
        const QString date = xDate.isEmpty() ? xMonth + u"10"_s : xDate;
        // A format starting with 3 is a sale, so the company's own number from TAXMA is the
        // seller. Otherwise an outside number sells and C1's number is the buyer, for C2 as well.
        const QString seller = xFormat.startsWith(u'3')
            ? (xCompany == u"C1"_s ? u"60707504"_s : u"22099131"_s)
            : u"12345675"_s;
        const QString buyer = xFormat.startsWith(u'3') ? u"04595257"_s : u"60707504"_s;
        dm->ADOConnection1.execute(
            u"INSERT INTO TAXMC "
            u"(MC001,MC002,MC004,MC005,MC006,MC007,MC008,MC009,MC010,MC011,MC012,MC013,MC014,"
            u"MC016,MC027) VALUES ('"_s
            + xCompany + u"','"_s + xMonth + u"','"_s + xFormat + u"','351406082','"_s + serial + u"','"_s
            + date + u"','"_s + buyer + u"','"_s + seller + u"','"_s + xNumber + u"',"_s
            + QString::number(xAmount, 'f', 2) + u",'"_s + xKind + u"',"_s + QString::number(xTax, 'f', 2)
            + u",'"_s + xDeduction + u"','N','')"_s);
        // xMore is a raw SET list, such as MC016='Y', for columns without a parameter. It runs
        // after the insert and finds the row by company, month and serial.
        if (!xMore.isEmpty())
            dm->ADOConnection1.execute(u"UPDATE TAXMC SET "_s + xMore + u" WHERE MC001='"_s + xCompany
                + u"' AND MC002='"_s + xMonth + u"' AND MC006='"_s + serial + u"'"_s);
        dm->ADOConnection1.execute(u"INSERT INTO TAXMD (MD001,MD002,MD004,MD006) VALUES ('"_s + xCompany
            + u"','"_s + xMonth + u"','"_s + serial + u"','0001')"_s);
    }
    void track(const QString &xCompany, const QString &xKind, const QString &xFirst, const QString &xLast,
        const QString &xUsed, const QString &xFrom = u"202509"_s, const QString &xTo = u"202509"_s)
    {
        // A null xUsed is stored as SQL NULL, while an empty but non-null string is stored as ''.
        dm->ADOConnection1.execute(
            u"INSERT INTO TAXMB (MB001,MB002,MB003,MB004,MB005,MB006,MB007,MB008) VALUES ('"_s + xCompany
            + u"','"_s + xFrom + u"','"_s + xTo + u"','"_s + xKind + u"',"_s + QString::number(++m_track)
            + u",'"_s + xFirst + u"','"_s + xLast + u"',"_s
            + (xUsed.isNull() ? u"NULL"_s : u"'"_s + xUsed + u"'"_s) + u")"_s);
    }

    template<class T> std::unique_ptr<T> run(const QString &xOptions)
    {
        auto job = std::make_unique<T>(dm.get());
        // A failed Prepare is reported with the collected texts but does not stop the run. The
        // options are parsed and assigned after Prepare, so they replace whatever it left there,
        // and before Execute.
        EXPECT_TRUE(job->Prepare()) << texts().join(u'|').toStdString();
        job->Options = JobOptions::parse(xOptions);
        job->Execute();
        return job;
    }

    // The media file of a month: its lines without the line ends.
    QString mediaFile(const QString &xMonth, const QString &xName = u"60707504.TXT"_s) const
    {
        return Glb->MyDataPath + xMonth + u"/"_s + xName;
    }
    static QByteArray bytes(const QString &file)
    {
        QFile f(file);
        // A file that cannot be opened and an empty file both give an empty array, so this result
        // alone does not prove that the file exists.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    QList<QByteArray> lines(const QString &xMonth)
    {
        QByteArray all = bytes(mediaFile(xMonth));
        if (all.isEmpty())
            return {};
        EXPECT_TRUE(all.endsWith("\r\n"));
        // Without dropping the last line end, split would add an empty last element: "A\r\nB\r\n"
        // becomes A and B, not A, B and an empty line.
        all.chop(2);
        return all.replace("\r\n", "\n").split('\n');
    }

private:
    // Both counters are raised before use, so numbering starts at 1; each test gets a new fixture
    // object and starts again.
    int m_serial = 0;
    int m_track = 0;
};

} // namespace qntest
