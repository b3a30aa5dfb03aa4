// The company database of the proof forms: a filing company and its invoice
// track, sales slips with their lines, the stored queries and lookups of the
// proofs, the QR key, the shipped layouts as the report folder, and a PDF
// file standing in for the printer "電子發票機".
#pragma once
#include "jobs/JobFixture.h"

#include "forms/frmBaseReport.h"
#include "support/ZbarDecode.h"

#include <QCoreApplication>
#include <QDir>
#include <QPrinter>
#include <QProcess>
#include <QStandardPaths>

namespace qntest {

// Records the boxes and counts the beeps.
class BeepingMessages : public plat::HeadlessMessageService {
public:
    void beep() override { ++beeps; }
    int beeps = 0;
};

// A proof form whose printer "電子發票機-PDF" writes printFile.
template<class Form> class PdfPrinted : public Form {
public:
    PdfPrinted(QWidget *parent, TdmBase *xDm) : Form(parent, xDm) { }
    QString printFile;

protected:
    QStringList InstalledPrinters() const override { return { u"HP LaserJet"_s, u"電子發票機-PDF"_s }; }
    std::unique_ptr<QPrinter> CreatePrinter(const QString &xPrinterName) override
    {
        if (xPrinterName != u"電子發票機-PDF"_s)
            return nullptr;
        auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
        printer->setOutputFormat(QPrinter::PdfFormat);
        printer->setOutputFileName(printFile);
        return printer;
    }
};

// The text of a printed PDF as pdftotext lays it out.
inline QString proofPdfText(const QString &file)
{
    QProcess process;
    process.start(u"pdftotext"_s, { u"-layout"_s, file, u"-"_s });
    process.waitForFinished(60000);
    return QString::fromUtf8(process.readAllStandardOutput());
}

// Every symbol zbarimg finds on the PDF's pages rendered at 600 dpi into the
// folder; with proofOnly on the top-left 110 mm square of the first page,
// where every shipped layout has its proof.
inline QList<QByteArray> proofPdfSymbols(const QString &folder, const QString &file, bool proofOnly = false)
{
    const QString prefix = folder + u"/page"_s;
    QStringList arguments { u"-r"_s, u"600"_s, u"-png"_s };
    if (proofOnly)
        arguments << u"-f"_s << u"1"_s << u"-l"_s << u"1"_s << u"-x"_s << u"0"_s << u"-y"_s << u"0"_s
                  << u"-W"_s << u"2598"_s << u"-H"_s << u"2598"_s;
    QProcess render;
    render.start(u"pdftoppm"_s, arguments + QStringList { file, prefix });
    render.waitForFinished(120000);
    QList<QByteArray> symbols;
    for (const QString &page : QDir(folder).entryList({ u"page*.png"_s }, QDir::Files, QDir::Name)) {
        QProcess zbar;
        zbar.start(u"zbarimg"_s,
            { u"--quiet"_s, u"--nodbus"_s, u"--raw"_s, u"-Sbinary"_s, QDir(folder).filePath(page) });
        zbar.waitForFinished(120000);
        for (const QByteArray &line : zbar.readAllStandardOutput().split('\n'))
            if (!line.isEmpty())
                symbols << line;
        QFile::remove(QDir(folder).filePath(page));
    }
    return symbols;
}

// pdftotext, pdftoppm and zbarimg, which the printed proofs are read back with.
inline bool proofReadersAvailable()
{
    return !QStandardPaths::findExecutable(u"pdftotext"_s).isEmpty() && zbarAvailable()
        && !QStandardPaths::findExecutable(u"pdftoppm"_s).isEmpty();
}

class ProofFixture : public JobFixture {
protected:
    QStringList companyTables() const override
    {
        return JobFixture::companyTables()
            + QStringList { u"COPTG"_s, u"COPTH"_s, u"COPMA"_s, u"POSTA"_s, u"POSTB"_s, u"ACRTA"_s,
                  u"ACRTB"_s, u"DRVMB"_s };
    }
    void SetUp() override
    {
        JobFixture::SetUp();
        if (HasFatalFailure())
            return;
        previous = plat::installMessageService(boxes);
        dmMIS = dm.get();
        for (const QString &table : { u"TAXMA"_s, u"TAXMB"_s })
            runScript(dm->ADOConnection1, u"schema/company/"_s + table + u".SQL"_s);
        runScript(dm->SysConnection, u"seed/system/OpenWin_proofs.SQL"_s);
        for (const QString &program : { u"COPPR82"_s, u"COPPR83"_s, u"POSPR01"_s, u"ACRPR80"_s, u"TAXPR82"_s,
                 u"TAXPR84"_s, u"TAXPR83"_s, u"POSPR08"_s, u"DRVPI18"_s })
            dm->ADOConnection1.execute(
                u"INSERT INTO ADMMG (MG001,MG002,MG003,MG004,MG005,MG006,MG007,MG008,MG009,MG010) VALUES ('U1','"_s
                + program + u"','Y','Y','Y','Y','Y','Y','Y','N')"_s);
        for (const QString &sql : {
                 u"INSERT INTO TAXMA (MA001,MA002,MA003,MA004,MA005) VALUES "
                 u"('C01','一號','04595257','123456789','一號商行')"_s,
                 u"INSERT INTO TAXMB (MB001,MB002,MB003,MB004,MB005,MB006,MB007) VALUES "
                 u"('C01','202501','202502','7',1,'AB12345600','AB12345699')"_s,
             })
            dm->ADOConnection1.execute(sql);
        dm->DoSetCMSKB(u"_QRCODE_KEY"_s, u"0123456789ABCDEF0123456789ABCDEF"_s, u"C"_s, QString());
        Glb->FR_Path = sourcePath(u"reports"_s) + u'/';
        Glb->Report_modi.clear();
        Glb->ComputerName = u"PC1"_s;
        Glb->CustomID.clear();
        QDir().mkpath(Glb->MyDataPath);
    }
    void TearDown() override
    {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        dm->MyMainForm = nullptr;
        dmMIS = nullptr;
        if (previous)
            plat::installMessageService(previous);
        JobFixture::TearDown();
    }
    // A slip of one invoice with its lines (name, quantity, price); TG041 and
    // TG257 as given.
    // The print-staging tables of the e-invoice register's proofs.
    void createStagingTables()
    {
        for (const QString &table : { u"TAXWH"_s, u"TAXWI"_s })
            runScript(dm->ADOConnection1, u"schema/company/"_s + table + u".SQL"_s);
    }
    void addSlip(const QString &xNumber, const QString &xInvoice, const QString &xBuyer = QString(),
        int xCount = 0, const QString &xRandom = u"1234"_s)
    {
        dm->ADOConnection1.execute(
            u"INSERT INTO COPTG "
            u"(TG001,TG002,TG004,TG014,TG015,TG016,TG017,TG021,TG023,TG030,TG038,TG041,TG045,"
            u"TG046,TG251,TG257,TG258) VALUES "
            u"('S01','%1','K01','%2','%3','7','1','20250115','Y','N','202501',"
            u"%4,1000,50,'093015','%5','%6')"_s.arg(xNumber, xInvoice, xBuyer)
                .arg(xCount)
                .arg(xCount == 0 ? u"N"_s : u"Y"_s, xRandom));
        const QStringList lines { u"'0001','蘋果汁',2,'瓶',35,70"_s, u"'0002','礦泉水',1,'瓶',930,930"_s,
            u"'0003','',0,'',0,0"_s };
        for (const QString &line : lines)
            dm->ADOConnection1.execute(
                u"INSERT INTO COPTH (TH001,TH002,TH003,TH005,TH008,TH009,TH012,TH013) VALUES ('S01','%1',%2)"_s
                    .arg(xNumber, line));
    }
    QString slipValue(const QString &xNumber, const QString &xColumn)
    {
        const QStringList values = column(
            u"SELECT "_s + xColumn + u" FROM COPTG WHERE TG001='S01' AND TG002='"_s + xNumber + u"'"_s);
        return values.isEmpty() ? QString() : values.first();
    }
    template<class Form> std::unique_ptr<PdfPrinted<Form>> proofForm()
    {
        auto *raw = new PdfPrinted<Form>(nullptr, dm.get());
        raw->printFile = root.path() + u"/printed.pdf"_s;
        raw->FormCreate();
        auto form = std::unique_ptr<PdfPrinted<Form>>(raw);
        form->setAttribute(Qt::WA_DeleteOnClose, false);
        EXPECT_NE(form->Tag, -1) << texts().join(u'|').toStdString();
        return form;
    }
    QStringList shownTexts()
    {
        QStringList result;
        for (const plat::RecordedMessage &m : boxes->recorded())
            result.append(m.request.text);
        boxes->clear();
        return result;
    }
    static QString pdfText(const QString &file) { return proofPdfText(file); }
    QList<QByteArray> pdfSymbols(const QString &file, bool proofOnly = false)
    {
        return proofPdfSymbols(root.path(), file, proofOnly);
    }

    std::shared_ptr<BeepingMessages> boxes = std::make_shared<BeepingMessages>();
    std::shared_ptr<plat::MessageService> previous;
};

} // namespace qntest
