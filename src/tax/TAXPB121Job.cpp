/*
 * Imports purchase invoices from a downloaded CSV file as format 25 vouchers, each invoice in its
 * own transaction. MakeMainSQL checks the options, loads the company's data and prepares the
 * statements, so it must run before the file is processed. OnBatchEnter then decodes the file,
 * opens a UTF-8 copy of it as a workbook and passes that to importRows, which does all the
 * writing. There a row with an invoice number starts an invoice, rows with a blank number continue
 * it, and a row with column 14 empty ends the import.
 */
#include "tax/TAXPB121Job.h"

#include "core/DateKinds.h"
#include "core/Global.h"
#include "data/dmBase.h"
#include "jobs/JobRegistry.h"
#include "platform/Codepage.h"
#include "platform/DurableFile.h"
#include "platform/Errors.h"
#include "platform/TrimText.h"
#include "platform/db/Connection.h"
#include "platform/workbook/Workbook.h"
#include "tax/VoucherInsert.h"

#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <QTemporaryDir>
#include <optional>

using namespace Qt::StringLiterals;

namespace {

using TaxVoucher::MC;
using TaxVoucher::MD;

// A text column of the database: characters, or bytes of the ANSI form.
QString cut(const QString &xText, int xWidth)
{
    // In the ANSI form a Chinese character takes two bytes, so a width of 30 holds 15 of them.
    return Glb->IsUnicode ? xText.left(xWidth) : plat::codepage::copyBytes(xText, 1, xWidth);
}

} // namespace

TAXPB121Job::TAXPB121Job(TdmBase *xDm) : BatchJob(xDm)
{
    PRID = u"TAXPB121"_s;
    Caption = Title();
    // The transactions of importRows are opened on BatchConnect, so the inserts must use it too or
    // a rollback would not reach them.
    for (TADOQuery *query : { &qryTAXMA, &SelectTAXMC, &qryMaxMC006, &InsertTAXMC, &InsertTAXMD })
        query->connection = &BatchConnect;
    DeclareCondition(u"cboKind"_s, u"編碼:"_s, ConditionKind::Choice, vt_String, u"(2).UTF8"_s);
    DeclareCondition(u"MC001"_s, u"申報公司"_s, ConditionKind::Text).required = true;
    DeclareCondition(u"edFile"_s, u"會計憑證下載明細(CSV)"_s, ConditionKind::Text)
        .namesFile(JobCondition::FileName::Path)
        .required
        = true;
}

QString TAXPB121Job::Title()
{
    return u"進項會計憑證匯入(TAXPB121)"_s;
}

QString TAXPB121Job::Help()
{
    return u"*.整合平台->營業人發票作業B2C->存證資料查詢-B2C -> 會計憑證下載\n"
           u"*.每頁全選->下載CSV檔\n"
           u"*.執行匯入\n"
           u"*.至 進銷項憑證維護作業_電子發票(TAXPI80)  \n"
           u"   查申報年月+格式代號2X 修改 扣抵代號"_s;
}

bool TAXPB121Job::ExtractOption()
{
    if (!BatchJob::ExtractOption())
        return false;
    FFileName = plat::trim(Option(u"edFile"_s));
    return true;
}

void TAXPB121Job::MakeMainSQL()
{
    BatchJob::MakeMainSQL();
    // Supplies none of the imported data; that comes from the file alone.
    PrepareSQL(&qryMain, u"SELECT * FROM CMSMA "_s);
    // The required checks of the two controls; the conditions are not used.
    QString unused;
    AddWhere(unused, u"MC001"_s, u"TEST"_s, u"="_s);
    AddWhere(unused, u"edFile"_s, u"TEST"_s, u"="_s);
    FFileName = plat::trim(Option(u"edFile"_s));
    FMC001 = plat::trim(Option(u"MC001"_s));
    PrepareSQL(&qryTAXMA, u"SELECT * FROM TAXMA WHERE MA001=:MA001 "_s);
    RunSQL(&qryTAXMA, QVariantList { FMC001 }, 0, true);
    // The company goes into every voucher, so anything but exactly one match stops the run before
    // a row is imported.
    if (qryTAXMA.recordCount() != 1) {
        qryTAXMA.close();
        addResult(u"申報公司代號錯誤! 停止匯入!"_s);
        throw plat::Abort();
    }
    qryTAXMA.first();
    // Kept for the headers: MA003 becomes MC008 and MA004 becomes MC005.
    FMA003 = plat::trim(qryTAXMA.fieldByName(u"MA003"_s).asString());
    FMA004 = qryTAXMA.fieldByName(u"MA004"_s).asString();
    qryTAXMA.close();
    PrepareSQL(&InsertTAXMC, TaxVoucher::InsertSQL(u"TAXMC"_s, TaxVoucher::McColumns()));
    PrepareSQL(&InsertTAXMD, TaxVoucher::InsertSQL(u"TAXMD"_s, TaxVoucher::MdColumns()));
    PrepareSQL(
        &qryMaxMC006, u" SELECT MAX(MC006) AS FMC006 FROM TAXMC  WHERE MC001=:MC001 AND MC002=:MC002 "_s);
    // An invoice counts as already imported when number, date and format all match.
    PrepareSQL(&SelectTAXMC, u" SELECT * FROM TAXMC WHERE MC010=:MC010 AND MC007=:MC007 AND MC004=:MC004 "_s);
}

bool TAXPB121Job::readFile(QString &xText)
{
    if (QFileInfo(FFileName).suffix().compare(u"XLS"_s, Qt::CaseInsensitive) == 0) {
        addResultError(u"XLS 檔案無法匯入,請下載會計憑證 CSV 檔:"_s + FFileName);
        return false;
    }
    QFile file(FFileName);
    if (!file.open(QIODevice::ReadOnly)) {
        addResult(u"XXX-無法讀取檔案:"_s + FFileName + u" 請檢查是否有開啟檔案"_s);
        return false;
    }
    const QByteArray bytes = file.readAll();
    // A read that stops early counts as a failure; otherwise the invoices at the end of the file
    // would be missing without notice.
    if (file.error() != QFileDevice::NoError || bytes.size() != file.size()) {
        addResult(u"XXX-無法讀取檔案:"_s + FFileName + u" "_s + file.errorString());
        return false;
    }
    // A byte order mark in the file overrides the chosen encoding. Without one, a choice
    // containing BIG5, or the value 0, means the ANSI code page, and everything else is read as
    // UTF-8.
    if (const auto bom = QStringConverter::encodingForData(bytes)) {
        QStringDecoder decoder(*bom);
        xText = decoder(bytes);
        // A mark left in the text would become part of the first cell.
        if (xText.startsWith(QChar(0xFEFF)))
            xText.remove(0, 1);
    } else if (const QString kind = Option(u"cboKind"_s); kind.contains(u"BIG5"_s) || kind == u"0") {
        xText = plat::codepage::fromAnsi(bytes);
    } else {
        xText = QString::fromUtf8(bytes);
    }
    return true;
}

void TAXPB121Job::OnBatchEnter()
{
    BatchJob::OnBatchEnter();
    QString text;
    // readFile has already added the line that says why.
    if (!readFile(text))
        return;
    FFileText = text;
    // The folder and the copy are removed when this method returns, so they last until importRows
    // is done.
    QTemporaryDir folder;
    const QString copy = folder.path() + u"/TAXPB121.CSV"_s;
    plat::Workbook book;
    try {
        // The copy is read back whole or the run says why: a short copy (a full disk) would import
        // only the invoices that fitted and report success.
        QString message;
        // Thrown to the handler below, so that a missing temporary folder ends in a message as
        // well.
        if (!folder.isValid())
            throw plat::Error(folder.errorString());
        if (!plat::writeFileDurably(copy, QByteArray("\xEF\xBB\xBF") + text.toUtf8(), message)) {
            addResult(u"XXX-無法讀取檔案:"_s + FFileName + u" "_s + message);
            return;
        }
        if (!dm->Flexcel_OpenCSV(&book, copy, u',', {}, u"UTF8"_s, message)) {
            addResultError(message);
            return;
        }
    } catch (const std::exception &e) {
        addResult(u"XXX-無法讀取檔案:"_s + FFileName + u" 請檢查是否有開啟檔案 "_s + plat::errorText(e));
        return;
    }
    // Kept outside the try block, so a failure while writing vouchers is not reported as an
    // unreadable file.
    importRows(book);
}

void TAXPB121Job::importRows(plat::Workbook &xBook)
{
    const auto cell = [&](int row, int col) { return plat::trim(xBook.cellText(row, col)); };
    const auto number = [&](int row, int col) {
        double value = 0;
        CellValue2Float(xBook.cellValue(row, col), value);
        return value;
    };
    const auto whole = [&](int row, int col) {
        int value = 0;
        CellValue2Integer(xBook.cellValue(row, col), value);
        return value;
    };
    // An empty list means that no invoice has started; without the clearing, leading lines could
    // attach to the header of an earlier run.
    FInsertTAXMC.clear();
    std::optional<plat::db::Transaction> invoice;
    bool failed = false;
    int pendingLines = 0;
    const auto finish = [&] {
        // Can be called with no invoice open. Lines are added to FCommits only once they are
        // committed: an invoice with five lines adds 5.
        if (invoice && !failed) {
            invoice->commit();
            FCommits += pendingLines;
        }
        invoice.reset();
        pendingLines = 0;
    };
    // xReason: why, where no line said it already.
    const auto fail = [&](const QString &xNumber, const QString &xReason = QString()) {
        // Takes back the header and the lines written so far. pendingLines keeps its value, but
        // the next finish resets it without counting, as no transaction is open any more.
        if (invoice)
            invoice->rollback();
        invoice.reset();
        failed = true;
        ++FRollBacks;
        addResultError(u"發票號碼:"_s + xNumber + u" 匯入失敗,已還原!"_s
            + (xReason.isEmpty() ? QString() : u' ' + xReason));
    };
    int count = 0, lineNo = 0;
    QString current;
    const int last = xBook.maxRow();
    // Row 1 is not read as data.
    for (int row = 2; row <= last; ++row) {
        const QString invoiceNo = cell(row, 1);
        QString date;
        CellValue2Date(xBook.cellValue(row, 2), date);
        const QString item = cell(row, 14);
        // The lookup uses the importing connection, so it also finds an invoice written earlier in
        // this run. One that was rolled back is not found and is tried again if it recurs.
        RunSQL(&SelectTAXMC, QVariantList { invoiceNo, date, u"25"_s }, 0, false);
        const bool imported = SelectTAXMC.active() && !SelectTAXMC.isEmpty();
        SelectTAXMC.close();
        if (imported) {
            // Commits the invoice before this one, which is still open at this point.
            finish();
            addResult(u"WWW 已匯過.發票號碼:"_s + invoiceNo);
            // Skips the continuation rows of the known invoice. With a number in row 2, blanks in
            // rows 3 and 4 and a number in row 5, it stops at 4 and the outer loop goes on with 5.
            while (row + 1 <= last && cell(row + 1, 1).isEmpty()) {
                ++row;
                // The end mark counts here too. Nothing is open, so no further finish is needed.
                if (cell(row, 14).isEmpty()) {
                    addResult(u" 張數:"_s + QString::number(count));
                    return;
                }
            }
            continue;
        }
        if (!invoiceNo.isEmpty()) {
            finish();
            lineNo = 0;
            // Counts invoices begun, so the reported total includes those that fail later, but not
            // those already imported.
            ++count;
            current = invoiceNo;
            failed = false;
            // Must follow finish: replacing an open transaction would discard it without the
            // commit.
            invoice.emplace(BatchConnect);
            FInsertTAXMC = QVariantList(TaxVoucher::McColumns().size(), QString(u""_s));
            const auto set = [this](int column, const QVariant &v) { FInsertTAXMC[MC(column)] = v; };
            const QString month = date.left(6);
            const QString seller = cell(row, 3);
            const QString kindText = cell(row, 10);
            // The first matching word wins. If none matches, kind stays empty and an error line is
            // added below.
            QString kind;
            if (kindText.contains(u"應稅"_s))
                kind = u"1"_s;
            else if (kindText.contains(u"免稅"_s))
                kind = u"3"_s;
            else if (kindText.contains(u"作廢"_s))
                kind = u"D"_s;
            set(1, FMC001);
            set(2, month);
            set(3, u"平台"_s);
            set(4, u"25"_s);
            set(5, FMA004);
            set(7, date);
            set(8, FMA003);
            set(9, seller);
            set(10, invoiceNo);
            set(11, whole(row, 9));
            set(12, kind);
            set(13, whole(row, 8));
            set(14, u"1"_s);
            set(15, u"      "_s);
            set(16, u"N"_s);
            set(17, u"N"_s);
            set(18, QString(u"平台進項:"_s + cell(row, 11)));
            set(19, u"5"_s);
            set(25, 0);
            set(27, u"1"_s);
            set(200, u"N"_s);
            set(201, u"7"_s);
            set(204, cell(row, 4));
            for (int column : { 205, 207, 208, 215, 259, 263, 264, 271, 272, 300 })
                set(column, u"N"_s);
            set(209, 1);
            set(252, u"0"_s);
            set(254, cell(row, 12));
            set(255, cell(row, 13));
            set(256, cell(row, 13));
            set(257, u"Y"_s);
            try {
                set(6, TaxVoucher::NextSerialOf(*this, qryMaxMC006, FMC001, month));
                // This check and the next only add error lines; the insert is still attempted.
                if (seller.size() != 8)
                    addResultError(u" 賣方統一編號不正確:"_s + seller);
                if (kind.isEmpty())
                    addResultError(u" 應稅或免稅或作廢判斷錯誤:"_s + kindText + u" 發票號碼:"_s + invoiceNo);
                if (!RunSQL(&InsertTAXMC, FInsertTAXMC, 0, false))
                    fail(invoiceNo);
            } catch (const plat::Abort &) {
                // Handled apart from other exceptions so that the reason is not given twice.
                fail(invoiceNo); // its line was said
            } catch (const std::exception &e) {
                fail(invoiceNo, FailureText(e));
            }
        }
        // Tested after the header insert, so a numbered row with column 14 empty still has its
        // header committed, without lines, before the import ends.
        if (item.isEmpty()) {
            finish();
            addResult(u" 張數:"_s + QString::number(count));
            return;
        }
        ++lineNo;
        // Lines of an invoice rolled back, or before the first invoice, are not written.
        if (failed || FInsertTAXMC.isEmpty())
            continue;
        FInsertTAXMD = QVariantList(TaxVoucher::MdColumns().size(), QString(u""_s));
        const auto line = [this](int column, const QVariant &v) { FInsertTAXMD[MD(column)] = v; };
        line(1, FInsertTAXMC[MC(1)]);
        line(2, FInsertTAXMC[MC(2)]);
        line(4, FInsertTAXMC[MC(6)]);
        // Pads to four digits, 7 giving 0007; a number above 9999 would keep all its digits.
        line(6, QString::number(lineNo).rightJustified(4, u'0'));
        line(7, cut(item, 30));
        line(8, number(row, 15));
        line(9, number(row, 16));
        line(10, number(row, 17));
        line(11, cut(cell(row, 18), 254));
        line(206, 0);
        line(207, 0);
        // One failed line undoes the whole invoice, and its remaining rows are skipped until the
        // next invoice number clears the flag.
        if (RunSQL(&InsertTAXMD, FInsertTAXMD, 0, false))
            ++pendingLines;
        else
            fail(current);
    }
    // When the sheet ends without an end row, the last invoice is still open and is committed
    // here.
    finish();
    addResult(u" 張數:"_s + QString::number(count));
}

QN_REGISTER_JOB(TAXPB121Job, "TAXPB121")
