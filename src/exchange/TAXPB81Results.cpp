// Turnkey's daily result files: the summary results
// ("<root>\Unpack\BAK\SummaryResult\<day>\<folder>\*.SummaryResult") into TAXWP/TAXWQ, the
// processing results of the failed messages, and WC074 of the staged rows.
#include "exchange/TAXPB81Job.h"

#include "core/DateArith.h"
#include "core/TextUtils.h"
#include "mig/MigReader.h"
#include "platform/Errors.h"
#include "platform/Paths.h"
#include "platform/TrimText.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>

using namespace Qt::StringLiterals;

namespace {

// Turns the reader's error text into an exception, so a caller holds either a loaded message or
// nothing. The callers differ in what they do then: DoImportXML gives up one file,
// DoImportProcessResult its whole search.
MigMessage load(const QString &xLocalFile)
{
    MigMessage doc;
    QString error;
    if (!doc.load(xLocalFile, error))
        throw plat::Error(error);
    return doc;
}

// The files of the extension in the subfolders of a day folder, as Windows paths below xFolder.
QStringList dayFiles(const QString &xFolder, const QString &xSuffix)
{
    // Looks exactly one level down, so a file lying directly in the day folder is not found.
    // Folders and files come in name order. The results stay Windows paths because callers log
    // them and convert them with toLocal when opening.
    QStringList files;
    const QDir day(plat::paths::toLocal(xFolder));
    for (const QString &sub : day.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name)) {
        const QDir folder(day.filePath(sub));
        for (const QString &name : folder.entryList({ u"*."_s + xSuffix }, QDir::Files, QDir::Name))
            files << JoinPath(JoinPath(xFolder, sub), name);
    }
    return files;
}

} // namespace

QStringList TAXPB81Job::messageDays()
{
    // Both ends count: 20240130 to 20240201 gives three days. A last day before the first gives an
    // empty list.
    const auto [first, last] = DateRange(u"rgMessageDate"_s);
    QStringList result;
    for (QDate day = first; day <= last; day = day.addDays(1))
        result << day.toString(u"yyyyMMdd"_s);
    return result;
}

// Prepares the four statements once; importSummary then just binds values, so it cannot run before
// this. The days are taken first, so a refused period stops the run before a statement is touched.
void TAXPB81Job::DoImportSummaryResult()
{
    const QStringList days = messageDays();
    const QString summaries = JoinPath(turnkeyRoot(), u"Unpack\\BAK\\SummaryResult"_s);
    PrepareSQL(&DeleteTAXWP, u" DELETE TAXWP WHERE WP001=:WP001 AND WP002=:WP002 AND WP003=:WP003 "_s);
    PrepareSQL(&DeleteTAXWQ, u" DELETE TAXWQ WHERE WQ001=:WQ001 AND WQ002=:WQ002 AND WQ003=:WQ003 "_s);
    PrepareSQL(&InsertTAXWP,
        u" INSERT INTO TAXWP (WP001,WP002,WP003,WP004,WP005,WP006,WP007,WP008,WP009,WP010) VALUES "
        u"(:WP001,:WP002,:WP003,:WP004,:WP005,:WP006,:WP007,:WP008,:WP009,:WP010) "_s);
    PrepareSQL(&InsertTAXWQ,
        u" INSERT INTO TAXWQ (WQ001,WQ002,WQ003,WQ004,WQ005,WQ006,WQ007) VALUES "
        u"(:WQ001,:WQ002,:WQ003,:WQ004,:WQ005,:WQ006,:WQ007) "_s);
    for (const QString &day : days) {
        // Stopping ends the import, but the stamping below the loop still runs for what was
        // imported so far.
        if (StopBeforeNext())
            break;
        const QString folder = JoinPath(summaries, day);
        // A day without a folder is reported and skipped; the later days are still imported.
        if (!QFileInfo(plat::paths::toLocal(folder)).isDir()) {
            addResult(u"WWW turnkey的[檢核資料]未產生.(SummaryResultPath): "_s + folder);
            continue;
        }
        addResult(u" SummaryResultPath="_s + folder);
        for (const QString &file : dayFiles(folder, u"SummaryResult"_s))
            DoImportXML(day, file);
    }
    DoSummary2TAXWC();
}

void TAXPB81Job::DoImportXML(const QString &xDay, const QString &xFile)
{
    // The test sees the whole path, so "Final" in a folder name skips the file as well.
    if (xFile.contains(u"Final"_s))
        return;
    MigMessage doc;
    try {
        doc = load(plat::paths::toLocal(xFile));
    } catch (const std::exception &e) {
        addResultError(u" XML "_s + xFile + u" 載入失敗!"_s + plat::errorText(e));
        return;
    }
    // An error ends this file alone. Messages committed before it stay, and the caller goes on
    // with the next file.
    try {
        importSummary(xDay, doc.root());
    } catch (const std::exception &e) {
        addResultError(u" 解析 SummaryResult XML 有誤. "_s + plat::errorText(e));
    }
}

void TAXPB81Job::importSummary(const QString &xDay, const MigElement &xRoot)
{
    // Results are filed under the day before their folder: folder 20240302 gives WP002 20240301.
    // The same day names the ProcessResult folder searched below.
    const QString wp002 = YmdAdd(xDay, u"D"_s, -1);
    const QString wp001 = xRoot.text(u"RoutingInfo/From/PartyId"_s);
    for (const MigElement &message : xRoot.child(u"DetailList"_s).childrenFrom(u"Message"_s)) {
        const QString wp003 = message.text(u"Info/Id"_s), wp004 = message.text(u"Info/MessageType"_s);
        // Sender, day and message id identify a message in both tables. Deleting by this key
        // before inserting lets the same file be imported again without duplicates.
        const QVariantList key { wp001, wp002, wp003 };
        QString detail;
        // A message's rows are replaced as one.
        plat::db::Transaction transaction(BatchConnect);
        RunSQL(&DeleteTAXWP, key, 0, true);
        RunSQL(&DeleteTAXWQ, key, 0, true);
        // WQ006 tells the two lists apart: 'N' for a good invoice, 'Y' for a failed one.
        const auto insertInvoice = [&](const MigElement &invoice, const QString &failed) {
            RunSQL(&InsertTAXWQ,
                key
                    + QVariantList { invoice.text(u"ReferenceNumber"_s), invoice.text(u"InvoiceDate"_s),
                        failed, QString() },
                0, true);
        };
        // A list's invoices: from its first "Invoice" on.
        for (const MigElement &invoice :
            message.at(u"ResultType/Good/ResultDetailType/Invoices"_s).childrenFrom(u"Invoice"_s))
            insertInvoice(invoice, u"N"_s);
        for (const MigElement &invoice :
            message.at(u"ResultType/Failed/ResultDetailType/Invoices"_s).childrenFrom(u"Invoice"_s)) {
            const QString number = invoice.text(u"ReferenceNumber"_s), date = invoice.text(u"InvoiceDate"_s);
            // A failed entry without a number gets no row and no error line, and does not by
            // itself start the search for a processing result.
            if (number.isEmpty())
                continue;
            insertInvoice(invoice, u"Y"_s);
            detail += number + u',' + date + u",錯誤!"_s + u'\r';
            addResultError(u" SummaryResult 錯誤:"_s + wp004 + u' ' + number + u" 發票日期:"_s + date);
        }
        // Must run before the TAXWP insert, because it appends the error code, parameter and
        // description to the text stored in WP010. Messages without a numbered failed invoice skip
        // the search.
        if (!detail.isEmpty())
            DoImportProcessResult(wp002, wp003, detail);
        if (!detail.isEmpty())
            addResultError(detail);
        RunSQL(&InsertTAXWP,
            key
                + QVariantList { wp004, message.text(u"Info/Size"_s),
                    message.text(u"ResultType/Total/ResultDetailType/Count"_s),
                    message.text(u"ResultType/Good/ResultDetailType/Count"_s),
                    message.text(u"ResultType/Failed/ResultDetailType/Count"_s), QString(), detail },
            0, true);
        // Reached after both tables are written; an exception on the way leaves the message
        // uncommitted.
        transaction.commit();
    }
}

// Reads the day's files one after another until one carries the message id, then adds its three
// lines and stops. Without a match or a folder, xDetail stays as it was.
void TAXPB81Job::DoImportProcessResult(const QString &xDay, const QString &xId, QString &xDetail)
{
    const QString folder = JoinPath(JoinPath(turnkeyRoot(), u"Unpack\\BAK\\ProcessResult"_s), xDay);
    if (!QFileInfo(plat::paths::toLocal(folder)).isDir())
        return;
    addResult(u" ProcessResult="_s + folder + u"\\*."_s);
    for (const QString &file : dayFiles(folder, u"ProcessResult"_s)) {
        MigMessage doc;
        try {
            doc = load(plat::paths::toLocal(file));
        } catch (const std::exception &e) {
            // An unreadable file ends the search, so xDetail then holds just the invoice lines.
            addResultError(u" XML "_s + file + u" 載入失敗!"_s + plat::errorText(e));
            return;
        }
        const MigElement &root = doc.root();
        if (root.text(u"MessageInfo/Id"_s) != xId)
            continue;
        xDetail += u"XXX 錯誤碼:  "_s + root.text(u"Result/Info/Code"_s) + u'\r';
        xDetail += u"    參  數:  "_s + root.text(u"Result/Info/Parameter0"_s) + u'\r';
        xDetail += u"    說  明:  "_s + root.text(u"Result/Info/Description"_s) + u'\r';
        return;
    }
}

// Matches a staged row to a result by invoice number, message type and invoice date. The type
// comes from TAXWP through the join, as TAXWQ does not hold it. The period is tested on WQ002, so
// a staged row without a result, whose WQ002 is null, drops out and keeps its WC074.
void TAXPB81Job::DoSummary2TAXWC()
{
    QString where = u" WHERE  WC090='1' AND WC002 NOT IN ('E0401','E0402') "_s;
    AddWhere(where, u"rgMessageDate"_s, u"WQ002"_s, u" AND "_s);
    TADOQuery stamp(&BatchConnect);
    JustDoSQL(&stamp,
        u"UPDATE TAXWC SET WC074=ISNULL(WQ002,'')  FROM TAXWC  LEFT JOIN (SELECT "
        u"WQ002,WQ004,WP004,WQ001,WQ005  "
        u"FROM TAXWQ  LEFT JOIN TAXWP ON WP001=WQ001 AND WP002=WQ002 AND WP003=WQ003  ) AS A ON "
        u"A.WQ004=WC001 "
        u"AND A.WP004=WC002 AND WC004=WQ005 "_s
            + where,
        QVariantList {}, 0, true);
}
