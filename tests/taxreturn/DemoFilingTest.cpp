// The filing of the demo company with sales slips of cents beside its own slips
// and closing bill of the period: the closing-bill job's vouchers carry what the
// e-invoice job's and the uploads carry for each invoice (the charged total
// rounded once), and so do the voucher media file's lines and the 401 return.
#include "support/DemoInstallation.h"
#include "support/QueryRows.h"

#include "controls/EditControls.h"
#include "controls/FileLinesView.h"
#include "core/JobOptions.h"
#include "forms/FormOptions.h"
#include "forms/FormRegistry.h"
#include "forms/frmBatch.h"
#include "platform/Clock.h"
#include "platform/Codepage.h"
#include "platform/Paths.h"
#include "tax/TAXPB02Job.h"
#include "tax/TAXPB117Job.h"
#include "taxreturn/TAXPB118Job.h"
#include "taxreturn/forms/TAXPB06.h"
#include "taxreturn/forms/TAXPB118.h"
#include "vouchermedia/TAXPB03Job.h"
#include "vouchermedia/forms/TAXPB03.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QMap>
#include <QTest>

using namespace qntest;

namespace {

class DemoFilingTest : public DemoProgramTest {
protected:
    void SetUp() override
    {
        DemoProgramTest::SetUp();
        if (HasFatalFailure())
            return;
        const QDate today = plat::today();
        month = today.toString(u"yyyyMM"_s);
        first = (today.month() % 2 == 1 ? today : today.addMonths(-1)).toString(u"yyyyMM"_s);
        // Months as the demo's users type them: the year of the Republic, "/" between.
        const auto typed = [](const QDate &xMonth) -> QString {
            return QString::number(xMonth.year() - 1911) + u'/' + xMonth.toString(u"MM"_s);
        };
        slash = typed(today);
        typedFirst = typed(today.month() % 2 == 1 ? today : today.addMonths(-1));
        QDir().mkpath(Glb->MyDataPath);
    }
    void execute(const QString &xSql) { ASSERT_TRUE(dm->JustDoSQL(&dm->Query1, xSql, {}, 0, true, false)); }
    // The rows of a statement, their values joined by "|".
    QStringList rows(const QString &xSql) { return queryRows(*dm, xSql); }
    template<class T> std::unique_ptr<T> run(const QString &xOptions)
    {
        auto j = std::make_unique<T>(dm.get());
        EXPECT_TRUE(j->Prepare()) << texts().join(u'|').toStdString();
        j->Options = JobOptions::parse(xOptions);
        j->Execute();
        EXPECT_EQ(j->FErrors, 0) << j->resultText().toStdString();
        return j;
    }
    // Each invoice's voucher total: kind "1" carries the sales beside the tax, the others the total.
    QMap<QString, qint64> voucherTotals()
    {
        QMap<QString, qint64> totals;
        for (const QString &row : rows(u"SELECT MC010,MC011,MC012,MC013 FROM TAXMC"_s)) {
            const QStringList v = row.split(u'|');
            EXPECT_FALSE(v[1].contains(u'.') || v[3].contains(u'.')) << row.toStdString();
            totals[v[0]] = v[2] == u"1"_s ? v[1].toLongLong() + v[3].toLongLong() : v[1].toLongLong();
        }
        return totals;
    }
    // The voucher media file's lines: amount + tax by invoice; and the 401 return written.
    QMap<QString, qint64> filed()
    {
        run<TAXPB03Job>(u"ed13=DEMO||sp02="_s + typedFirst + u',' + slash);
        QMap<QString, qint64> lines;
        QDirIterator media(Glb->MyDataPath, { u"*.TXT"_s }, QDir::Files, QDirIterator::Subdirectories);
        while (media.hasNext()) {
            QFile file(media.next());
            EXPECT_TRUE(file.open(QIODevice::ReadOnly));
            for (const QByteArray &line : file.readAll().split('\n')) {
                if (line.trimmed().isEmpty())
                    continue;
                EXPECT_FALSE(line.contains('.')) << line.toStdString();
                lines[QString::fromLatin1(line.mid(39, 10))]
                    = line.mid(49, 12).toLongLong() + line.mid(62, 10).toLongLong();
            }
            file.remove();
        }
        run<TAXPB118Job>(u"me02="_s + typedFirst + u"||ed04=DEMO||ed08=DEMO.TET"_s);
        QFile tet(Glb->MyDataPath + u"DEMO.TET"_s);
        EXPECT_TRUE(tet.open(QIODevice::ReadOnly));
        const QByteArray record = tet.readAll();
        EXPECT_EQ(record.size(), 1268);
        EXPECT_FALSE(record.left(1266).contains('.'));
        tet.remove();
        execute(u"DELETE FROM TAXMC"_s);
        execute(u"DELETE FROM TAXMD"_s);
        execute(u"DELETE FROM TAXMG"_s);
        return lines;
    }
    QString month, first, slash, typedFirst;
};

} // namespace

TEST_F(DemoFilingTest, SlipsWithCentsBesideTheClosingBillAreFiledAsCharged)
{
    execute(u"INSERT INTO TAXME (ME001,ME002,ME003,ME131) VALUES ('DEMO','"_s + first + u"','"_s
        + QString::number(first.toInt() + 1) + u"','N')"_s);
    const QString business = u"22222224"_s;
    struct Document {
        QString invoice, buyer, kind, untaxed, tax;
        qint64 total; // the charged total rounded once
    } documents[] = {
        { u"AB00000010"_s, business, u"2"_s, u"30.75"_s, u"1.54"_s, 32 },
        { u"AB00000011"_s, business, u"1"_s, u"10.5"_s, u"0.5"_s, 11 },
        { u"AB00000012"_s, business, u"3"_s, u"100.5"_s, u"0"_s, 101 },
        { u"AB00000013"_s, business, u"4"_s, u"200.5"_s, u"0"_s, 201 },
        { u"AB00000014"_s, QString(), u"1"_s, u"10.5"_s, u"0.5"_s, 11 },
        { u"AB00000015"_s, QString(), u"3"_s, u"500.5"_s, u"0"_s, 501 },
        { u"AB00000016"_s, business, u"2"_s, u"-10.5"_s, u"-0.5"_s, 11 },
    };
    int n = 20;
    const QString today = plat::today().toString(u"yyyyMMdd"_s);
    for (const Document &d : documents)
        execute(
            u"INSERT INTO COPTG (TG001,TG002,TG003,TG004,TG007,TG011,TG012,TG013,TG014,TG015,TG016,TG017,"
            u"TG021,TG023,TG025,TG030,TG031,TG034,TG038,TG042,TG044,TG045,TG046,TG263,COMPANY,FLAG) VALUES "
            u"('230','000000000%1','%2','C001','台灣精機股份有限公司','NTD',1,%3,'%4','%5','7','%6','%2','Y',"
            u"%7,"
            u"'N','1','Y','%8','%2',0.05,%3,%7,'N','DEMO',1)"_s.arg(++n)
                .arg(today, d.untaxed, d.invoice, d.buyer, d.kind, d.tax, month));

    run<TAXPB117Job>(u"sp02="_s + slash + u',' + slash);
    const QMap<QString, qint64> eInvoice = voucherTotals();
    const QMap<QString, qint64> eInvoiceLines = filed();
    run<TAXPB02Job>(u"sp02="_s + slash + u',' + slash);
    const QMap<QString, qint64> closing = voucherTotals();
    const QMap<QString, qint64> closingLines = filed();

    // The demo's closing bill (its invoice the one of its slip), and the slips with cents:
    // the closing-bill job's vouchers and media lines carry the e-invoice job's totals.
    EXPECT_EQ(closing.size(), std::size(documents) + 1);
    EXPECT_EQ(closing.value(u"AB00000003"_s), 1050);
    for (auto it = closing.cbegin(); it != closing.cend(); ++it) {
        EXPECT_EQ(it.value(), eInvoice.value(it.key())) << it.key().toStdString();
        EXPECT_EQ(closingLines.value(it.key()), eInvoiceLines.value(it.key())) << it.key().toStdString();
    }
    for (const Document &d : documents) {
        EXPECT_EQ(closing.value(d.invoice), d.total) << d.invoice.toStdString();
        EXPECT_EQ(closingLines.value(d.invoice), d.total) << d.invoice.toStdString();
    }
}

// The voucher media form's page "匯出的資料" shows the lines of the file its run
// placed, as the code page reads them; an empty file shows none.
TEST_F(DemoFilingTest, TheVoucherMediaFormShowsTheLinesOfTheFileItPlaced)
{
    run<TAXPB117Job>(u"sp02="_s + slash + u',' + slash);
    std::unique_ptr<TfrmTAXPB03> f(
        qobject_cast<TfrmTAXPB03 *>(FormRegistry::construct(u"TfrmTAXPB03"_s, nullptr)));
    ASSERT_TRUE(f);
    f->FormCreate();
    // Its fields set before it is shown (as its defaults are): the path their run writes.
    FormOptions::apply(f.get(), JobOptions::parse(u"ed13=DEMO||sp02="_s + typedFirst + u',' + slash));
    ASSERT_TRUE(f->Init());
    EXPECT_TRUE(f->lbl08->text().endsWith(u'/' + month + u'/' + f->ed06->text()))
        << f->lbl08->text().toStdString();
    FormOptions::apply(f.get(), JobOptions::parse(u"ed13=DEMO||sp02="_s + typedFirst + u',' + slash));
    // Before the run the form shows the path the run writes: the to-month's folder.
    const QString before = f->lbl08->text();
    ASSERT_TRUE(f->DoExecuteBatch(true, false)) << f->Job()->resultText().toStdString();
    const auto *job = static_cast<TAXPB03Job *>(f->Job());
    QFile file(plat::paths::toLocal(job->Filename));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << job->Filename.toStdString();
    // The path the form shows is the file's, as this system writes paths.
    EXPECT_EQ(before, plat::paths::toLocal(job->Filename));
    EXPECT_EQ(f->ed06->text(), QFileInfo(before).fileName());
    EXPECT_TRUE(before.contains(month)) << before.toStdString();
    EXPECT_EQ(f->lbl08->text(), plat::paths::toLocal(job->Filename));
    QStringList lines;
    for (const QByteArray &line : file.readAll().split('\n'))
        if (!line.isEmpty())
            lines << plat::codepage::fromAnsi(line.chopped(line.endsWith('\r') ? 1 : 0));
    ASSERT_GE(lines.size(), 2);
    QStringList shown;
    for (int row = 0; row < f->FTextFile->lineCount(); ++row)
        shown << f->FTextFile->line(row);
    EXPECT_EQ(shown, lines);

    // A period without vouchers places an empty file; the months changed alone move the path.
    FormOptions::apply(f.get(), JobOptions::parse(u"ed13=DEMO||sp02=100/01,100/01"_s));
    const QString other = f->lbl08->text();
    f->DoExecuteBatch(true, false);
    EXPECT_EQ(other, plat::paths::toLocal(job->Filename));
    EXPECT_TRUE(other.contains(u"201101"_s)) << other.toStdString();
    EXPECT_EQ(QFileInfo(plat::paths::toLocal(job->Filename)).size(), 0);
    EXPECT_EQ(f->FTextFile->lineCount(), 0);
}

// The declaring company's code typed key by key into the media forms: nothing is
// said while it is typed (each change looks the company up), the file name follows
// once it names the company, and a code that names none is said as the field is left.
TEST_F(DemoFilingTest, TheMediaFormsTakeTheCompanyTypedKeyByKey)
{
    struct Case {
        const char *form;
        std::function<std::pair<QLineEdit *, QLineEdit *>(TfrmBatch *)> fields; // the code, the file name
        QString suffix;
    };
    const Case cases[] = {
        { "TfrmTAXPB03",
            [](TfrmBatch *f) -> std::pair<QLineEdit *, QLineEdit *> {
                auto *form = static_cast<TfrmTAXPB03 *>(f);
                return { form->ed13, form->ed06 };
            },
            u".TXT"_s },
        { "TfrmTAXPB06",
            [](TfrmBatch *f) -> std::pair<QLineEdit *, QLineEdit *> {
                auto *form = static_cast<TfrmTAXPB06 *>(f);
                return { form->ed04, form->ed08 };
            },
            u".TET"_s },
        { "TfrmTAXPB118",
            [](TfrmBatch *f) -> std::pair<QLineEdit *, QLineEdit *> {
                auto *form = static_cast<TfrmTAXPB118 *>(f);
                return { form->ed04, form->ed08 };
            },
            u".TET"_s },
    };
    for (const Case &c : cases) {
        std::unique_ptr<TfrmBatch> f(
            qobject_cast<TfrmBatch *>(FormRegistry::construct(QString::fromLatin1(c.form), nullptr)));
        ASSERT_TRUE(f) << c.form;
        f->FormCreate();
        f->show();
        f->activateWindow();
        const auto [code, file] = c.fields(f.get());
        code->setFocus();
        QCoreApplication::processEvents();
        ASSERT_TRUE(code->hasFocus()) << c.form;
        code->clear(); // the conditions of an earlier run may come back
        file->clear();
        messages->clear();
        QTest::keyClicks(code, u"DEMO"_s);
        EXPECT_EQ(texts(), QStringList()) << c.form;
        EXPECT_TRUE(file->text().endsWith(c.suffix) && file->text().size() > c.suffix.size())
            << c.form << " " << file->text().toStdString();

        code->selectAll();
        QTest::keyClicks(code, u"DEMX"_s);
        EXPECT_EQ(texts(), QStringList()) << c.form;
        QTest::keyClick(code, Qt::Key_Tab);
        QCoreApplication::processEvents();
        EXPECT_EQ(texts(), QStringList { u"資料輸入錯誤!"_s }) << c.form;
    }
}
