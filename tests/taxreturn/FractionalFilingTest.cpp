// The filing of documents whose amounts have decimals: their vouchers
// (TAXPB117Job, TAXPB114Job) carry the whole amounts of their uploads, so the
// voucher media file (TAXPB03Job) and the 401 return (TAXPB118Job) are written
// with digits only; a voucher keyed with decimals is refused and the run that
// could not write what it should counts a failure.
#include "tax/VoucherJobsFixture.h"

#include "core/Global.h"
#include "mig/AllowanceMessage.h"
#include "tax/TAXPB02Job.h"
#include "tax/TAXPB111Job.h"
#include "tax/TAXPB114Job.h"
#include "tax/TAXPB115Job.h"
#include "tax/TAXPB117Job.h"
#include "taxreturn/TAXPB118Job.h"
#include "vouchermedia/TAXPB03Job.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

using namespace qntest;

namespace {

const QString kFilingMedia = u"ed13=C01||sp02=202401,202401"_s;
const QString kFilingReturn = u"me02=202401||ed04=C01||ed08=04595257.TET"_s;

class FractionalFilingTest : public VoucherJobsFixture {
protected:
    void SetUp() override
    {
        VoucherJobsFixture::SetUp();
        for (const QString &table : { u"TAXME"_s, u"TAXMG"_s, u"TAXMF"_s })
            runScript(dm->ADOConnection1, u"schema/company/"_s + table + u".SQL"_s);
        runScript(dm->SysConnection, u"seed/system/OpenWin_taxreturn.SQL"_s);
        for (const QString &program : { u"TAXPB03"_s, u"TAXPB118"_s })
            dm->ADOConnection1.execute(
                u"INSERT INTO ADMMG (MG001,MG002,MG003,MG004,MG005,MG006,MG007,MG008,MG009,MG010) VALUES ('U1','"_s
                + program + u"','Y','Y','Y','Y','Y','Y','Y','N')"_s);
        dm->ADOConnection1.execute(
            u"INSERT INTO TAXME (ME001,ME002,ME003,ME131) VALUES ('C01','202401','202402','N')"_s);
    }
    static QByteArray fileBytes(const QString &xFile)
    {
        QFile f(xFile);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // The media file's lines without their line ends.
    static QList<QByteArray> fileLines(const QString &xFile)
    {
        QByteArray all = fileBytes(xFile);
        if (all.isEmpty())
            return {};
        EXPECT_TRUE(all.endsWith("\r\n"));
        all.chop(2);
        return all.replace("\r\n", "\n").split('\n');
    }
    QString voucherFile() const { return Glb->MyDataPath + u"202401/04595257.TXT"_s; }
    QString returnFile() const { return Glb->MyDataPath + u"04595257.TET"_s; }
    // A signed amount of the return record: the last digit overpunched ("10{" is 100).
    static qint64 overpunched(const QByteArray &xField)
    {
        const char last = xField.back();
        static const QByteArray positive = "{ABCDEFGHI", negative = "}JKLMNOPQR";
        const bool minus = negative.contains(last);
        const qint64 digit = minus ? negative.indexOf(last) : positive.indexOf(last);
        const qint64 value = xField.chopped(1).toLongLong() * 10 + digit;
        return minus ? -value : value;
    }
};

} // namespace

TEST_F(FractionalFilingTest, DocumentsWithDecimalsAreFiledWhole)
{
    // 95.23 + 4.76: the uploads carry 95 + 5 = 100 for the business buyers, 100 for the consumers.
    slip(u"1"_s, u"AB00000001"_s,
        { { u"TG015"_s, u"12345678"_s }, { u"TG013"_s, u"95.23"_s }, { u"TG045"_s, u"95.23"_s },
            { u"TG046"_s, u"4.76"_s } });
    slip(u"2"_s, u"AB00000002"_s,
        { { u"TG013"_s, u"95.23"_s }, { u"TG045"_s, u"95.23"_s }, { u"TG046"_s, u"4.76"_s } });
    cashierBill(u"001"_s, u"AB10000001"_s,
        { { u"CONO"_s, u"12345678"_s }, { u"TAXTOTAL"_s, u"100"_s }, { u"TOTAL"_s, u"100"_s },
            { u"TAX"_s, u"4.76"_s } });
    cashierBill(u"002"_s, u"AB10000002"_s,
        { { u"TAXTOTAL"_s, u"100"_s }, { u"TOTAL"_s, u"100"_s }, { u"TAX"_s, u"4.76"_s } });
    const auto slips = run<TAXPB117Job>(kJanuary);
    const auto bills = run<TAXPB114Job>(u"rgMonth=2024/01,2024/01"_s);
    EXPECT_EQ(slips->FErrors + bills->FErrors, 0) << slips->resultText().toStdString();
    // What killed runs of both jobs left beside their files goes with the next whole run.
    QProcess gone;
    gone.start(u"true"_s, {});
    ASSERT_TRUE(gone.waitForStarted());
    const qint64 dead = gone.processId();
    ASSERT_TRUE(gone.waitForFinished());
    QStringList left;
    for (const QString &file : { voucherFile(), returnFile() }) {
        const QFileInfo info(file);
        ASSERT_TRUE(QDir().mkpath(info.absolutePath()));
        left << qntest::temporaryOfWriter(file, dead);
        QFile stale(left.last());
        ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
    }

    // The voucher media file, field by field: number, amount, tax kind, tax.
    const auto media = run<TAXPB03Job>(kFilingMedia);
    EXPECT_EQ(media->FErrors, 0) << media->resultText().toStdString();
    EXPECT_EQ(media->FRollBacks, 0);
    QStringList fields;
    for (const QByteArray &line : fileLines(voucherFile())) {
        EXPECT_EQ(line.size(), 81);
        EXPECT_FALSE(line.contains('.')) << line.toStdString();
        fields << QString::fromLatin1(line.left(2) + '|' + line.mid(39, 10) + '|' + line.mid(49, 12) + '|'
            + line.mid(61, 1) + '|' + line.mid(62, 10));
    }
    fields.sort();
    EXPECT_EQ(fields,
        (QStringList { u"35|AB00000001|000000000095|1|0000000005"_s,
            u"35|AB00000002|000000000100|1|0000000000"_s, u"35|AB10000001|000000000095|1|0000000005"_s,
            u"35|AB10000002|000000000100|1|0000000000"_s }));

    // The 401 return: one record of digits, its sales of format 35 and their tax as stored.
    const auto filing = run<TAXPB118Job>(kFilingReturn);
    EXPECT_EQ(filing->FErrors, 0) << filing->resultText().toStdString();
    EXPECT_EQ(filing->FCommits, 1);
    const QByteArray tet = fileBytes(returnFile());
    ASSERT_EQ(tet.size(), 1268) << filing->resultText().toStdString();
    const QByteArray record = tet.left(1266);
    EXPECT_FALSE(record.contains('.'));
    const QStringList stored = rows(u"SELECT MG005,MG009,MG011,MG015 FROM TAXMG WHERE MG001='C01'"_s);
    ASSERT_EQ(stored.size(), 1);
    const qint64 sales35 = overpunched(record.mid(68, 12)), sales = overpunched(record.mid(116, 12));
    const qint64 tax35 = overpunched(record.mid(138, 10)), tax = overpunched(record.mid(178, 10));
    EXPECT_EQ(stored.first(), u"%1|%2|%3|%4"_s.arg(sales35).arg(sales).arg(tax35).arg(tax));
    EXPECT_EQ(sales35 + tax35, 400); // the four invoices' totals
    for (const QString &file : left)
        EXPECT_FALSE(QFile::exists(file)) << file.toStdString();
}

// Fractional sales slips of every kind, business and consumer, and a business's
// return, after a closing bill of the same period (first in invoice order, so the
// closing-bill job's first row is whole): both voucher jobs, the voucher media file
// and the 401 return carry the charged total rounded once (sales + tax = total),
// the tax whole on its own, and the two jobs' vouchers of a slip carry one total.
TEST_F(FractionalFilingTest, EveryOutputCarriesTheChargedTotalRoundedOnce)
{
    const QString closingBill = u"AB00000000"_s;
    bill(u"001"_s, closingBill);
    const QString business = u"12345678"_s;
    struct Document {
        const char *name;
        QString buyer, kind, untaxed, tax;
        qint64 total, wholeTax; // the tax of a business's invoice that carries tax
    } documents[] = {
        { "both parts round up", business, u"2"_s, u"30.75"_s, u"1.54"_s, 32, 2 },
        { "95.67 + 4.78", business, u"2"_s, u"95.67"_s, u"4.78"_s, 100, 5 },
        { "tax included", business, u"1"_s, u"10.5"_s, u"0.5"_s, 11, 1 },
        { "zero rate", business, u"3"_s, u"100.5"_s, u"0"_s, 101, 0 },
        { "exempt", business, u"4"_s, u"499.5"_s, u"0"_s, 500, 0 },
        { "a consumer's, tax excluded", QString(), u"2"_s, u"30.75"_s, u"1.54"_s, 32, 2 },
        { "a consumer's, tax included", QString(), u"1"_s, u"10.5"_s, u"0.5"_s, 11, 1 },
        { "a consumer's at zero rate", QString(), u"3"_s, u"100.5"_s, u"0"_s, 101, 0 },
        { "a consumer's, exempt", QString(), u"4"_s, u"499.5"_s, u"0"_s, 500, 0 },
        { "a business's return", business, u"2"_s, u"-10.5"_s, u"-0.5"_s, 11, 1 },
    };
    int n = 0;
    for (const Document &d : documents) {
        ++n;
        slip(QString::number(n), u"AB000000"_s + QString::number(n).rightJustified(2, u'0'),
            { { u"TG015"_s, d.buyer }, { u"TG017"_s, d.kind }, { u"TG013"_s, d.untaxed },
                { u"TG045"_s, d.untaxed }, { u"TG046"_s, d.tax } });
    }
    const auto document = [&](const QString &xInvoice) -> const Document & {
        return documents[xInvoice.right(2).toInt() - 1];
    };
    QList<QMap<QString, qint64>> totals; // each job's voucher totals by invoice
    const auto fileAll = [&](bool xConsumersWithoutTax) {
        SCOPED_TRACE(xConsumersWithoutTax ? "e-invoice vouchers" : "vouchers of the closing-bill job");
        QStringList vouchers = rows(u"SELECT MC010,MC011,MC012,MC013 FROM TAXMC ORDER BY MC010"_s);
        ASSERT_FALSE(vouchers.isEmpty());
        EXPECT_EQ(vouchers.takeFirst(), closingBill + u"|1050|0|50"_s);
        EXPECT_EQ(vouchers.size(), std::size(documents));
        QMap<QString, qint64> &total = totals.emplace_back();
        for (const QString &row : vouchers) {
            const QStringList v = row.split(u'|');
            const Document &d = document(v[0]);
            total[v[0]] = v[2] == u"1"_s ? v[1].toLongLong() + v[3].toLongLong() : v[1].toLongLong();
            SCOPED_TRACE(d.name);
            const qint64 amount = v[1].toLongLong(), tax = v[3].toLongLong();
            // Kind "1" carries the sales beside the tax, the others the total.
            EXPECT_EQ(v[2] == u"1"_s ? amount + tax : amount, d.total) << row.toStdString();
            const bool noTax
                = v[2] == u"2"_s || v[2] == u"3"_s || (xConsumersWithoutTax && d.buyer.isEmpty());
            EXPECT_EQ(tax, noTax ? 0 : d.wholeTax) << row.toStdString();
        }
        const auto media = run<TAXPB03Job>(kFilingMedia);
        EXPECT_EQ(media->FErrors, 0) << media->resultText().toStdString();
        QList<QByteArray> lines = fileLines(voucherFile());
        lines.removeIf([&](const QByteArray &line) { return line.mid(39, 10) == closingBill.toLatin1(); });
        EXPECT_EQ(lines.size(), std::size(documents));
        for (const QByteArray &line : lines) {
            EXPECT_EQ(line.size(), 81);
            const Document &d = document(QString::fromLatin1(line.mid(39, 10)));
            EXPECT_EQ(line.mid(49, 12).toLongLong() + line.mid(62, 10).toLongLong(), d.total)
                << d.name << ": " << line.toStdString();
        }
        const auto filing = run<TAXPB118Job>(kFilingReturn);
        EXPECT_EQ(filing->FErrors, 0) << filing->resultText().toStdString();
        const QByteArray tet = fileBytes(returnFile());
        ASSERT_EQ(tet.size(), 1268) << filing->resultText().toStdString();
        EXPECT_FALSE(tet.left(1266).contains('.'));
        dm->ADOConnection1.execute(u"DELETE FROM TAXMC"_s);
        dm->ADOConnection1.execute(u"DELETE FROM TAXMG"_s);
    };
    const auto slips = run<TAXPB117Job>(kJanuary);
    EXPECT_EQ(slips->FErrors, 0) << slips->resultText().toStdString();
    fileAll(true);
    const auto closing = run<TAXPB02Job>(kJanuary);
    EXPECT_EQ(closing->FErrors, 0) << closing->resultText().toStdString();
    fileAll(false);
    ASSERT_EQ(totals.size(), 2);
    EXPECT_EQ(totals[0], totals[1]);
}

// The closing-bill job's vouchers of sales slips with decimals are whole as well
// (95.5 + 4.5 is filed as 100, not 96 + 5): the voucher media file takes them with
// digits only.
TEST_F(FractionalFilingTest, SlipVouchersOfTheClosingBillJobAreFiledWhole)
{
    slip(u"1"_s, u"AB00000001"_s,
        { { u"TG015"_s, u"12345678"_s }, { u"TG013"_s, u"95.23"_s }, { u"TG045"_s, u"95.23"_s },
            { u"TG046"_s, u"4.76"_s } });
    slip(u"2"_s, u"AB00000002"_s,
        { { u"TG013"_s, u"95.23"_s }, { u"TG045"_s, u"95.23"_s }, { u"TG046"_s, u"4.76"_s } });
    slip(u"3"_s, u"AB00000003"_s,
        { { u"TG013"_s, u"95.5"_s }, { u"TG045"_s, u"95.5"_s }, { u"TG046"_s, u"4.5"_s } });
    const auto slips = run<TAXPB02Job>(kJanuary);
    EXPECT_EQ(slips->FErrors, 0) << slips->resultText().toStdString();

    const auto media = run<TAXPB03Job>(kFilingMedia);
    EXPECT_EQ(media->FErrors, 0) << media->resultText().toStdString();
    EXPECT_EQ(media->FRollBacks, 0);
    QStringList fields;
    for (const QByteArray &line : fileLines(voucherFile())) {
        EXPECT_EQ(line.size(), 81);
        EXPECT_FALSE(line.contains('.')) << line.toStdString();
        fields << QString::fromLatin1(line.left(2) + '|' + line.mid(39, 10) + '|' + line.mid(49, 12) + '|'
            + line.mid(61, 1) + '|' + line.mid(62, 10));
    }
    fields.sort();
    EXPECT_EQ(fields,
        (QStringList { u"31|AB00000001|000000000095|1|0000000005"_s,
            u"31|AB00000002|000000000100|1|0000000000"_s, u"31|AB00000003|000000000100|1|0000000000"_s }));
}

// Consumers' allowances with cents (33.33 and 66.66 with the tax in them) give
// vouchers of the whole amounts their uploads carry (33 as 31 + 2, 67 as 64 + 3),
// with lines summing to them: the voucher media file and the 401 return take them
// with digits only.
TEST_F(FractionalFilingTest, AllowancesWithCentsAreFiledWhole)
{
    dm->ADOConnection1.execute(u"INSERT INTO TAXMB (MB001,MB002,MB003,MB004,MB005,MB006,MB007) VALUES "
                               u"('C01','202401','202402','7',1,'AB00000000','AB99999999')"_s);
    struct Allowance {
        QString number, invoice, amount, tax, line1, tax1, line2, tax2;
        double whole;
    } allowances[] = {
        { u"1"_s, u"AB00000001"_s, u"31.74"_s, u"1.59"_s, u"12.7"_s, u"0.63"_s, u"19.04"_s, u"0.96"_s, 33 },
        { u"2"_s, u"AB00000002"_s, u"63.49"_s, u"3.17"_s, u"25.4"_s, u"1.27"_s, u"38.09"_s, u"1.9"_s, 67 },
    };
    for (const Allowance &a : allowances) {
        salesReturn(a.number, a.invoice, { { u"TI037"_s, a.amount }, { u"TI038"_s, a.tax } });
        for (const auto &[seq, amount, tax] :
            { std::tuple { u"0001"_s, a.line1, a.tax1 }, { u"0002"_s, a.line2, a.tax2 } })
            dm->ADOConnection1.execute(u"UPDATE COPTJ SET TJ033="_s + amount + u",TJ034="_s + tax
                + u" WHERE TJ002='"_s + a.number + u"' AND TJ003='"_s + seq + u'\'');
    }
    const auto vouchers = run<TAXPB115Job>(u"sp01=2024/01/01,2024/01/31"_s);
    EXPECT_EQ(vouchers->FErrors, 0) << vouchers->resultText().toStdString();
    for (const Allowance &a : allowances) {
        const QStringList header
            = rows(u"SELECT MC011,MC013,MC006 FROM TAXMC WHERE MC010='"_s + a.invoice + u'\'');
        ASSERT_EQ(header.size(), 1);
        EXPECT_EQ(header[0].section(u'|', 0, 1), u"%1|0"_s.arg(a.whole));
        EXPECT_EQ(rows(u"SELECT SUM(MD206),SUM(MD207) FROM TAXMD WHERE MD004='"_s + header[0].section(u'|', 2)
                      + u'\''),
            QStringList { u"%1|0"_s.arg(a.whole) });
        // The upload's split of the voucher's amount adds up to it.
        const AllowanceSplit split = SplitTaxIncluded(u"NTD"_s, 0.05, a.whole);
        EXPECT_EQ(split.untaxed + split.tax, a.whole);
        EXPECT_EQ(split.untaxed, a.whole == 33 ? 31 : 64);
    }

    const auto media = run<TAXPB03Job>(kFilingMedia);
    EXPECT_EQ(media->FErrors, 0) << media->resultText().toStdString();
    EXPECT_EQ(media->FRollBacks, 0);
    QStringList fields;
    for (const QByteArray &line : fileLines(voucherFile())) {
        EXPECT_FALSE(line.contains('.')) << line.toStdString();
        fields << QString::fromLatin1(line.left(2) + '|' + line.mid(39, 10) + '|' + line.mid(49, 12));
    }
    fields.sort();
    EXPECT_EQ(fields, (QStringList { u"33|AB00000001|000000000033"_s, u"33|AB00000002|000000000067"_s }));

    const auto filing = run<TAXPB118Job>(kFilingReturn);
    EXPECT_EQ(filing->FErrors, 0) << filing->resultText().toStdString();
    EXPECT_EQ(filing->FCommits, 1);
    const QByteArray tet = fileBytes(returnFile());
    ASSERT_EQ(tet.size(), 1268) << filing->resultText().toStdString();
    EXPECT_FALSE(tet.left(1266).contains('.'));
}

// Cashier exchanges at a lower value with cents (NTD kept to two decimals, so the
// counter splits 50.22 into 47.83 + 2.39): the allowance carries what was returned,
// tax included, whole by the one rule (the total, with a business's tax within it),
// its line the same, and the voucher media file declares that total.
TEST_F(FractionalFilingTest, CashierExchangeAllowancesCarryWhatWasReturned)
{
    dm->ADOConnection1.execute(u"UPDATE CMSMF SET MF004='2' WHERE MF001='NTD'"_s);
    const QString business = u"12345678"_s;
    struct Case {
        const char *name;
        QString buyer, difference;
        QString voucher; // MC011|MC012|MC013|MD009|MD010|MD206|MD207
        QString media; // amount|kind|tax of the line
    } cases[] = {
        { "a business's 47.83 + 2.39", business, u"-50.22"_s, u"50|0|2|50|50|50|2"_s,
            u"000000000050|1|0000000000"_s },
        { "a consumer's 50.22", QString(), u"-50.22"_s, u"50|0|0|50|50|50|0"_s,
            u"000000000050|1|0000000000"_s },
        { "a business's half: 10 + 0.5", business, u"-10.5"_s, u"11|0|1|11|11|11|1"_s,
            u"000000000011|1|0000000000"_s },
        { "a consumer's half", QString(), u"-10.5"_s, u"11|0|0|11|11|11|0"_s,
            u"000000000011|1|0000000000"_s },
        { "both parts round up: 30.75 + 1.54", business, u"-32.29"_s, u"32|0|2|32|32|32|2"_s,
            u"000000000032|1|0000000000"_s },
        { "half a dollar: 0.48 + 0.02", business, u"-0.5"_s, u"1|0|0|1|1|1|0"_s,
            u"000000000001|1|0000000000"_s },
        { "a whole 100 + 5", business, u"-105"_s, u"105|0|5|105|105|105|5"_s,
            u"000000000105|1|0000000000"_s },
    };
    const auto invoice
        = [](int n) -> QString { return u"AB100000"_s + QString::number(n).rightJustified(2, u'0'); };
    int n = 0;
    for (const Case &c : cases) {
        const QString first = QString::number(100 + ++n);
        cashierBill(first, invoice(n));
        exchangeBill(QString::number(200 + n),
            { { u"CONO"_s, c.buyer }, { u"PRICE_D"_s, c.difference }, { u"POSNO_O"_s, first },
                { u"TAXNO_O"_s, invoice(n) } });
    }
    const auto allowances = run<TAXPB111Job>(u"sp01=2024/01/01,2024/01/31"_s);
    EXPECT_EQ(allowances->FErrors, 0) << allowances->resultText().toStdString();
    n = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(rows(u"SELECT MC011,MC012,MC013,MD009,MD010,MD206,MD207 FROM TAXMC JOIN TAXMD ON "
                       u"MD001=MC001 AND MD002=MC002 AND MD004=MC006 WHERE MC004='33' AND MC010='"_s
                      + invoice(++n) + u'\''),
            QStringList { c.voucher });
    }

    const auto media = run<TAXPB03Job>(kFilingMedia);
    EXPECT_EQ(media->FErrors, 0) << media->resultText().toStdString();
    EXPECT_EQ(media->FRollBacks, 0);
    QMap<QString, QString> lines;
    for (const QByteArray &line : fileLines(voucherFile())) {
        EXPECT_EQ(line.size(), 81) << line.toStdString();
        if (line.startsWith("33"))
            lines[QString::fromLatin1(line.mid(39, 10))]
                = QString::fromLatin1(line.mid(49, 12) + '|' + line.mid(61, 1) + '|' + line.mid(62, 10));
    }
    n = 0;
    for (const Case &c : cases)
        EXPECT_EQ(lines.value(invoice(++n)), c.media) << c.name;
}

TEST_F(FractionalFilingTest, AVoucherKeyedWithDecimalsIsRefusedAndNothingIsFiled)
{
    cashierBill(u"001"_s, u"AB10000001"_s, { { u"CONO"_s, u"12345678"_s } });
    run<TAXPB114Job>(u"rgMonth=2024/01,2024/01"_s);
    dm->ADOConnection1.execute(
        u"INSERT INTO TAXMC (MC001,MC002,MC004,MC005,MC006,MC007,MC008,MC009,MC010,"
        u"MC011,MC012,MC013,MC016,MC019) VALUES ('C01','202401','31','123456789',"
        u"'0000009','20240120','12345678','04595257','AB00000009',1000.5,'1',50.25,'N','2')"_s);
    dm->ADOConnection1.execute(u"UPDATE TAXME SET ME019=777"_s);

    const auto media = run<TAXPB03Job>(kFilingMedia);
    EXPECT_TRUE(media->resultText().contains(u"欄位8 值:1000.5 不是整數金額"_s))
        << media->resultText().toStdString();
    EXPECT_GE(media->FErrors, 1);
    EXPECT_EQ(media->FRollBacks, 1);
    const QList<QByteArray> lines = fileLines(voucherFile());
    ASSERT_EQ(lines.size(), 1);
    EXPECT_EQ(lines[0].mid(39, 10), "AB10000001");

    // The return cannot hold the sums: neither the return row, nor the carried credit, nor a record.
    const auto filing = run<TAXPB118Job>(kFilingReturn);
    const QString result = filing->resultText();
    EXPECT_TRUE(result.contains(u"不是整數金額"_s)) << result.toStdString();
    EXPECT_TRUE(result.contains(u"申報公司:C01 申報書未寫入媒體檔,不保存申報資料"_s)) << result.toStdString();
    EXPECT_GE(filing->FErrors, 2);
    EXPECT_EQ(filing->FCommits, 0);
    EXPECT_EQ(filing->FRollBacks, 1);
    EXPECT_TRUE(rows(u"SELECT MG001 FROM TAXMG"_s).isEmpty());
    EXPECT_EQ(rows(u"SELECT ME019 FROM TAXME WHERE ME001='C01'"_s), QStringList { u"777"_s });
    EXPECT_TRUE(fileBytes(returnFile()).isEmpty());
}
