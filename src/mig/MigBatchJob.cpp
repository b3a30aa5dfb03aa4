/*
 * Runs an upload batch: source documents are staged in TAXWC and TAXWD, read back, and written as
 * XML files into the upload folder. Each document has its own transaction, in which the job stages
 * it, marks its sources and leaves a validated file in a temporary folder; the file is moved to
 * its final name after the commit. A lock file named after the batch tells other runs that the
 * batch is alive. Files left behind by an ended run are placed or removed by RecoverFiles at the
 * start of a later one, and DoGeneXML writes files again from existing staging.
 */
#include "mig/MigBatchJob.h"

#include "mig/MigSchemas.h"

#include "core/Messages.h"
#include "core/SqlBuilders.h"
#include "core/TextUtils.h"
#include "data/dmBase.h"
#include "platform/Clock.h"
#include "platform/Errors.h"
#include "platform/MessageService.h"
#include "platform/Paths.h"
#include "platform/TrimText.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QScopeGuard>
#include <QSet>
#include <QXmlStreamReader>

using namespace Qt::StringLiterals;

namespace {

// Restores the normal cursor however the writing ends.
// The stored form of a date in the user's style or already stored (a queued option).
QString storedDate(const QString &text)
{
    // The result stays empty both for a blank text and for one ZtStoredValue does not accept as a
    // date, so callers need to test for emptiness alone.
    QString stored;
    const QString value = plat::trim(text);
    return !value.isEmpty() && ZtStoredValue(vt_Date, value, stored) ? stored : QString();
}

} // namespace

MigBatchJob::MigBatchJob(TdmBase *xDm) : BatchJob(xDm)
{
    // The queries share one connection, so staging, read-back and totals fall in the transaction
    // processDocument opens: the read-back sees the rows before they are committed, and a rollback
    // takes them away.
    for (TADOQuery *query :
        { &InsertTAXWC, &InsertTAXWD, &DeleteTAXWC, &DeleteTAXWD, &UpdateTAXWC, &qryTAXWC, &qryTAXWD })
        query->connection = &BatchConnect;
    // FindQuery looks the two queries up by these names.
    qryTAXWC.name = u"qryTAXWC"_s;
    qryTAXWD.name = u"qryTAXWD"_s;
    CheckPower = true;
    DeclareCondition(u"edPathXML"_s, u"匯出XML路徑"_s, ConditionKind::Text)
        .namesFile(JobCondition::FileName::Path)
        .required
        = true;
    // Without a folder no file can be placed: the run is refused before anything is staged.
    RequiredFields = u"edPathXML"_s;
    DeclareCondition(u"btnReload"_s, u"已上傳重新產生"_s, ConditionKind::Flag, vt_String, u"N"_s);
    // On by default: processDocument calls MarkSources only while this flag is set, so switching
    // it off stages and writes the files but leaves the sources unmarked.
    DeclareCondition(u"chkUPDATE"_s, QString(), ConditionKind::Flag, vt_String, u"Y"_s);
}

MigBatchJob::~MigBatchJob() = default;

void MigBatchJob::InitDefaults()
{
    // The job's own path parameter wins over its folder under the Turnkey root. A job with neither
    // gets no default here, and the required path has to be typed.
    if (!XmlPathKey().isEmpty())
        SetDefault(
            u"edPathXML"_s, FolderParameter(*dm, XmlPathKey(), XmlPathDefault(), XmlPathDescription()));
    else if (!TurnkeyFolder().isEmpty())
        SetDefault(u"edPathXML"_s, JoinPath(TurnkeyRoot(*dm), TurnkeyFolder()));
}

QString MigBatchJob::FolderParameter(
    TdmBase &xDm, const QString &xKey, const QString &xDefault, const QString &xDescription)
{
    // Without a default the parameter is just read, and a missing CMSKB row gives an empty path.
    if (!xDefault.isEmpty())
        return xDm.DoGetCMSKB(xKey, xDefault, u"C"_s, xDescription);
    TADOQuery query(&xDm.ADOConnection1);
    xDm.JustDoSQL(
        &query, u" SELECT KB002 FROM CMSKB WHERE KB001=:KB001 "_s, QVariantList { xKey }, 0, true, false);
    return query.isEmpty() ? QString() : query.fieldByName(u"KB002"_s).asString();
}

QString MigBatchJob::TurnkeyRoot(TdmBase &xDm)
{
    return xDm.DoGetCMSKB(u"_TURNKEY_PATH"_s, u"D:\\EINVTurnkey"_s, u"C"_s,
        u" TURNKEY 資料路徑 EX:\\\\192.168.1.1\\EINVTurnkey"_s);
}

QString MigBatchJob::TurnkeyShare(TdmBase &xDm)
{
    // An empty host gives an empty share, not a broken path; a host "SRV" gives
    // "\\SRV\EINVTurnkey".
    const QString host = plat::trim(xDm.DoGetCMSKB(
        u"_TURNKEY_HOST"_s, QString(), u"C"_s, u" TURNKEY 主機名稱(共用資料夾) EX:192.168.1.1"_s));
    return host.isEmpty() ? QString() : u"\\\\"_s + host + u"\\EINVTurnkey"_s;
}

void MigBatchJob::CheckNotNegative(TDataSet &xRow, const QString &xWC001, const QString &xWC003,
    const QList<std::pair<QString, QString>> &xAmounts)
{
    // The file name without its four characters ".XML" names the document in the error line.
    const QString file = MigFileName(MessageType(), xWC001, xWC003).chopped(4);
    // The cast cuts the decimals off before the test: -0.4 becomes 0 and passes, -1.2 becomes -1
    // and is reported. One error line is added per negative column; nothing is returned, so
    // refusing the document is left to the caller.
    for (const auto &[column, element] : xAmounts)
        if (static_cast<qint64>(xRow.fieldByName(column).asFloat()) < 0)
            addResultError(file + u' ' + element + u" 不可小於0"_s);
}

TADOQuery *MigBatchJob::FindQuery(const QString &xName)
{
    for (TADOQuery *query : { &qryTAXWC, &qryTAXWD })
        if (query->name.compare(xName, Qt::CaseInsensitive) == 0)
            return query;
    return BatchJob::FindQuery(xName);
}

QString MigBatchJob::OutputPath() const
{
    // The path as the user gave it, for messages and checks; file operations go through
    // outputFolder, which turns it into a local path.
    return plat::trim(Option(OutputOption()));
}

QString MigBatchJob::outputFolder() const
{
    return plat::paths::toLocal(OutputPath());
}

QString MigBatchJob::shownFile(const QString &xName) const
{
    // One separator in a path shown: a local folder ("/srv/tk") takes its own.
    const QString folder = OutputPath();
    if (folder.contains(u'/') && !folder.contains(u'\\') && !folder.endsWith(u'/'))
        return folder + u'/' + xName;
    return JoinPath(folder, xName);
}

// ----- the run

void MigBatchJob::MakeMainSQL()
{
    BatchJob::MakeMainSQL();
    // A run that takes uploaded documents again may select them by invoice number instead, so the
    // dates are then not required; checkConditions makes sure that one of the selections is there.
    if (!FDateRange.isEmpty())
        SetRequired(FDateRange, !OptionFlag(u"btnReload"_s));
}

void MigBatchJob::SetDateMessages(const QString &xDates)
{
    // The first text is shown by a normal run, the second by a run with "btnReload" set, which
    // accepts numbers in place of dates.
    FDateEmptyMessage = xDates + u"不可空白!!"_s;
    FDateOrNumberMessage = xDates + u"或發票號碼不可全都空白, 須擇一輸入!!"_s;
}

bool MigBatchJob::checkConditions()
{
    // A job without a date range checks its conditions through its controls alone.
    if (FDateRange.isEmpty())
        return true;
    const auto [from, to] = OptionRange(FDateRange);
    // Both ends must be valid dates; a range with one end missing or unreadable counts as no dates
    // at all.
    const bool dates = !storedDate(from).isEmpty() && !storedDate(to).isEmpty();
    // With "btnReload" set one complete selection is enough: the dates, the list of numbers, or a
    // number range with both ends. A range holding just its first number is refused when the other
    // two are missing as well.
    if (OptionFlag(u"btnReload"_s)) {
        const bool list = !FNumberList.isEmpty() && !OptionList(FNumberList).isEmpty();
        const auto [first, last]
            = FNumberRange.isEmpty() ? std::pair<QString, QString>() : OptionRange(FNumberRange);
        const bool range = !first.isEmpty() && !last.isEmpty();
        if (!dates && !list && !range) {
            addResult(u"XXX "_s + FDateOrNumberMessage);
            ShowMessage(FDateOrNumberMessage);
            return false;
        }
    } else if (!dates) {
        addResult(u"XXX "_s + FDateEmptyMessage);
        ShowMessage(FDateEmptyMessage);
        return false;
    }
    return true;
}

void MigBatchJob::FreeBatch()
{
    // The order matters: conditions and folder are checked before anything is created, leftovers
    // of earlier runs are dealt with next, and then this run takes its batch number and lock and
    // begins to stage.
    BatchJob::FreeBatch();
    FFileFailed = false;
    if (!checkConditions() || !CheckOutputFolder())
        return;
    QDir().mkpath(outputFolder());
    RecoverFiles();
    // The start time to the second and the user: a run of user "abc" begun on 2 January 2024 at
    // 03:04:05 is batch "20240102030405_abc". The number also names the lock file and is kept with
    // the staged rows as WC067.
    FBatchNo = FStartTime.toString(u"yyyyMMddHHmmss"_s) + u'_' + FUserID;
    // Must live until the method returns: destroying the last pointer releases the lock, and
    // another run's RecoverFiles could then take this batch's temporary files for leftovers.
    const auto batchLock = holdBatch(FBatchNo);
    addResult(u"批次號:"_s + FBatchNo);
    // Each document's marks are on the disk before its file is placed.
    BatchConnect.setDurableCommits(true);
    // The guard puts the connection back to ordinary commits on each way out, exceptions included.
    const auto normal = qScopeGuard([this] { BatchConnect.setDurableCommits(false); });
    // The documents are read forward, a chunk at a time: a period's are never held.
    ReadForward(
        qryMain,
        [this](int xCount) {
            if (qryMain.isEmpty())
                return false;
            StatusStart(0, PRID, xCount, 0);
            return true;
        },
        [this] { return processDocument(); });
}

QString MigBatchJob::OutputFolderName() const
{
    if (!XmlPathKey().isEmpty())
        return u"匯出XML路徑("_s + XmlPathKey() + u')';
    if (!TurnkeyFolder().isEmpty())
        return u"匯出XML路徑(_TURNKEY_PATH)"_s;
    return u"匯出XML路徑"_s;
}

bool MigBatchJob::CheckOutputFolder()
{
    // The name is checked first, and the test for a whole path runs only when that raised no
    // refusal, so the user is shown one reason.
    QString refusal = ZtFileNameRefusal(OutputFolderName(), OutputPath(), false);
    if (refusal.isEmpty() && TurnkeyPathIsWhole(OutputPath()))
        return true;
    // A refused folder counts as a file failure even though no document has been touched.
    FFileFailed = true;
    if (refusal.isEmpty())
        refusal = TurnkeyPathRefusal(OutputFolderName(), OutputPath());
    addResult(u"XXX "_s + refusal);
    ShowMessage(refusal);
    return false;
}

void MigBatchJob::DoOneBatch()
{
    // The same step per document as in FreeBatch, but walking qryMain from its first row instead
    // of reading it forward in chunks.
    qryMain.first();
    WalkDocuments(qryMain, [this] { return processDocument(); });
}

// One document in one transaction; false stops the run.
bool MigBatchJob::processDocument()
{
    // Staging, marks and temporary file succeed together or are undone together; the final file
    // appears only after the commit. A crash between the two leaves a temporary file whose batch
    // is committed, which is the case RecoverFiles completes.
    QString wc001, wc003, tempFile, finalFile, shownFile;
    Written written = Written::None;
    {
        plat::db::Transaction transaction(BatchConnect);
        // A document refused (with its reason in an error line) or failed counts in the
        // run's failures, beside the documents written.
        const int errorsBefore = ErrorLineCount();
        try {
            CurrentKey(wc001, wc003);
            if (!StageDocument()) {
                // Refused or without source rows: its earlier staging stays as it was.
                transaction.rollback();
                // Error lines tell a refusal from a document that had nothing to stage: the first
                // counts as a failure, the second does not. The run goes on in both cases.
                if (ErrorLineCount() > errorsBefore)
                    ++FRollBacks;
                return true;
            }
            // Done inside the transaction, so a document whose file is then refused or cannot be
            // written loses its marks along with its staging.
            if (OptionFlag(u"chkUPDATE"_s))
                MarkSources();
            // A job that writes no files keeps Written::None: its document is committed and the
            // run moves on without a placement.
            if (WritesFiles())
                written = writeTemp(wc001, wc003, tempFile, finalFile, shownFile);
            // Both outcomes undo the document, but Refused concerns this document alone and lets
            // the run continue, while Failed means the folder could not take the file and returns
            // false to stop.
            if (written == Written::Failed || written == Written::Refused) {
                transaction.rollback();
                ++FRollBacks;
                return written == Written::Refused;
            }
            transaction.commit();
        } catch (const std::exception &e) {
            transaction.rollback();
            // The staging behind this file has just been rolled back, so the file must not remain
            // to be placed later.
            if (!tempFile.isEmpty())
                QFile::remove(tempFile);
            ++FRollBacks;
            // The job's DocumentFailed decides whether the run goes on after an exception.
            return DocumentFailed(e);
        }
    }
    // Called between commit and placement, and only when there is a temporary file.
    if (written == Written::Staged && AfterCommit)
        AfterCommit(tempFile);
    if (written != Written::Staged || placeFile(tempFile, finalFile, shownFile))
        return true;
    // The commit stands here, although the counter's name suggests otherwise: the document is
    // counted as failed because its file did not reach the folder, and the run stops.
    ++FRollBacks;
    PlacementFailed(tempFile);
    return false;
}

std::unique_ptr<MigDocument> MigBatchJob::stagedDocument(
    const QString &xBatchNo, const QString &xWC001, const QString &xWC003, QString &xName)
{
    // Three outcomes: an empty name means the batch staged nothing under this key, a name with a
    // null result means the name is not a plain file name, and a name with a document means the
    // message was built.
    xName.clear();
    JustDoSQL(&qryTAXWD, ReadBackSQL(), QVariantList { xBatchNo, xWC001, xWC003 }, 0, true);
    if (qryTAXWD.isEmpty()) {
        qryTAXWD.close();
        return nullptr;
    }
    qryTAXWD.first();
    xName = FileName(qryTAXWD, xWC001, xWC003);
    std::unique_ptr<MigDocument> doc;
    if (MigPlainFileName(xName)) {
        const Declaration declaration = XmlDeclaration();
        doc = std::make_unique<MigDocument>(RootElement(), MessageType(), MigVersion(MessageType()),
            declaration.encoding, declaration.standalone, declaration.instanceFirst);
        // FileName receives the dataset and may be overridden by a job, so the cursor is set to
        // the first row again before building.
        qryTAXWD.first();
        BuildXml(qryTAXWD, *doc);
    }
    qryTAXWD.close();
    return doc;
}

MigBatchJob::Written MigBatchJob::writeTemp(const QString &xWC001, const QString &xWC003, QString &xTempFile,
    QString &xFinalFile, QString &xShownFile)
{
    // The checks run from the document to the disk: rows, name, characters, schema, then target
    // and folder. The first group ends in None or Refused and spares the other documents; trouble
    // with the target or the folder ends in Failed.
    QString name;
    const std::unique_ptr<MigDocument> built = stagedDocument(FBatchNo, xWC001, xWC003, name);
    if (name.isEmpty())
        return Written::None;
    xShownFile = shownFile(name);
    if (!built) {
        addResult(u"XXX-無法產生XML檔(檔名不合法):"_s + xShownFile);
        FFileFailed = true;
        return Written::Refused;
    }
    const MigDocument &doc = *built;
    if (!doc.isValid()) {
        addResult(
            u"XXX-無法產生XML檔(含XML不允許的字元,欄位:"_s + doc.refusedElement() + u"):"_s + xShownFile);
        FFileFailed = true;
        return Written::Refused;
    }
    MigSchemaFault fault;
    if (!MigSchemas::Shared().validate(doc.outline(), fault)) {
        refuseInvalidFile(xWC001, fault, xShownFile);
        return Written::Refused;
    }
    const QByteArray bytes = doc.bytes();
    const QString folder = outputFolder();
    xFinalFile = QDir(folder).filePath(name);
    QString error;
    // What would make the rename after the commit fail is found before it.
    const QFileInfo target(xFinalFile);
    // A folder bearing the file's name would block the rename once the document is already
    // committed.
    if (target.exists() && !target.isFile())
        error = xFinalFile + u" is not a file"_s;
    // The tests stop at the first problem, so nothing is written into a folder that failed one.
    // MigFolderWritable gives no text of its own, and the message then ends after the file name.
    if (!error.isEmpty() || !MigFolderWritable(folder)
        || !WriteMigTemp(folder, name, FBatchNo, bytes, xTempFile, error)) {
        // No path is handed back on failure, so the caller has nothing to place.
        xTempFile.clear();
        FFileFailed = true;
        addResult(
            u"XXX-無法儲存XML檔"_s + xShownFile + (error.isEmpty() ? QString() : u" ("_s + error + u')'));
        return Written::Failed;
    }
    return Written::Staged;
}

void MigBatchJob::refuseInvalidFile(
    const QString &xNumber, const MigSchemaFault &xFault, const QString &xShownFile)
{
    // Shared by new files and leftovers: it reports the element and the broken rule, while undoing
    // or removing the document stays with the caller.
    FFileFailed = true;
    addResultError(u"XML檔不符格式,號碼:"_s + xNumber + u" 欄位:"_s + xFault.element + u' ' + xFault.rule
        + u':' + xShownFile);
}

bool MigBatchJob::placeFile(const QString &xTempFile, const QString &xFinalFile, const QString &xShownFile)
{
    QString error;
    if (PlaceMigFile(xTempFile, xFinalFile, error)) {
        // Documents are counted as written here, once their file is in the folder, not at the
        // commit.
        ++FCommits;
        FilePlaced();
        return true;
    }
    // The temporary file is kept on purpose: its batch is committed, so RecoverFiles can still
    // place it. The message names the regeneration page if the job has one, otherwise the
    // "btnReload" option.
    FFileFailed = true;
    // The document is staged and marked: its file stays in the temporary folder for the next
    // run to place; or it is written again from the staging, or by a run that takes it again.
    addResult(u"XXX-無法儲存XML檔"_s + xShownFile + u" ("_s + error
        + (HasRegenerationPage() ? u") 已暫存,請以[由暫存產生XML]重新產生,批次號:"_s + FBatchNo
                                 : u") 已暫存,請勾選[已上傳重新產生]重新執行"_s));
    return false;
}

bool MigBatchJob::DoGeneXML(const QString &xBatchNo, const QStringList &xNumbers)
{
    // Works from what a batch has already staged: no document is staged or marked here. With no
    // numbers given the whole batch is written, and a batch without matching rows returns true
    // with no file.
    FFileFailed = false;
    // The typed batch number names the run's lock file.
    const QString batchRefusal = ZtFileNameRefusal(LangText(u"批次號"_s, u"Batch number"_s), xBatchNo, true);
    if (!batchRefusal.isEmpty()) {
        addResult(u"XXX "_s + batchRefusal);
        ShowMessage(batchRefusal);
        ++FRollBacks;
        return false;
    }
    if (!CheckOutputFolder()) {
        ++FRollBacks;
        return false;
    }
    RecoverFiles();
    FBatchNo = xBatchNo;
    const auto batchLock = holdBatch(FBatchNo);
    // Cleared a second time because RecoverFiles may set it for a leftover of another batch, which
    // is no failure of this regeneration.
    FFileFailed = false;
    QString where;
    if (!xNumbers.isEmpty()) {
        ConditionRefusal refusal;
        ListWhere(where, u"WC001"_s, xNumbers, false, QString(), refusal);
    }
    // DISTINCT gives one row per number and period, the key under which writeTemp reads a document
    // back.
    JustDoSQL(&qryTAXWC,
        u" SELECT DISTINCT WC001,WC003  FROM TAXWC  WHERE WC002='"_s + MessageType()
            + u"' AND WC067=:WC067 AND WC090='1' "_s + where + u" ORDER BY WC001,WC003 "_s,
        QVariantList { xBatchNo }, 0, true);
    WaitCursor cursor;
    // "ok" ends the loop when the folder cannot take a file; "refused" only remembers that a
    // document was rejected. Either one makes the result false.
    bool ok = true, refused = false;
    if (!qryTAXWC.isEmpty())
        QDir().mkpath(outputFolder());
    // The loop stands on qryTAXWC while writeTemp reads through qryTAXWD, so building a file does
    // not disturb the walk.
    for (qryTAXWC.first(); ok && !qryTAXWC.eof(); qryTAXWC.next()) {
        QString tempFile, finalFile, shownFile;
        const Written written = writeTemp(qryTAXWC.fieldByName(u"WC001"_s).asString(),
            qryTAXWC.fieldByName(u"WC003"_s).asString(), tempFile, finalFile, shownFile);
        // A document whose file is refused or cannot be written counts as failed.
        if (written == Written::Failed) {
            ok = false;
            ++FRollBacks;
        } else if (written == Written::Refused) {
            refused = true; // the next file is written all the same
            ++FRollBacks;
        } else if (written == Written::Staged && !placeFile(tempFile, finalFile, shownFile)) {
            ok = false;
            ++FRollBacks;
        }
    }
    qryTAXWC.close();
    return ok && !refused;
}

std::shared_ptr<QLockFile> MigBatchJob::holdBatch(const QString &xBatchNo)
{
    // The lock lies in the temporary folder under the name batchIsFree in RecoverFiles builds,
    // "<batch>.lock"; changing one without the other would make running batches look finished.
    const QString temp = MigTempFolder(outputFolder());
    QDir().mkpath(temp);
    auto lock = std::make_shared<QLockFile>(temp + u'/' + xBatchNo + u".lock"_s);
    // The same age as in RecoverFiles, so both sides agree on when a lock left by a dead run may
    // be broken.
    lock->setStaleLockTime(std::chrono::seconds(RecoveryAge));
    // Two runs of one user in one second share a batch: the second works without the lock.
    lock->tryLock(0);
    return lock;
}

namespace {

// The bytes of a file, empty when it cannot be read.
QByteArray fileBytes(const QString &xFile)
{
    QFile file(xFile);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// True when both files exist with the same bytes.
bool sameFile(const QString &xFile, const QString &xOther)
{
    if (!QFileInfo(xOther).isFile())
        return false;
    const QByteArray bytes = fileBytes(xFile);
    // An empty or unreadable file is not taken as equal, so a failed read cannot make a leftover
    // look already placed.
    return !bytes.isEmpty() && bytes == fileBytes(xOther);
}

// False when the message file xFile carries another document number than xNumber:
// the first element named "...Number" with a text (the messages open with their
// document's number). A message without one (a track allocation) is not judged.
bool carriesNumber(const QString &xFile, const QString &xNumber)
{
    // A file that cannot be opened gives false, and RecoverFiles then treats it as a mismatch.
    QFile file(xFile);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    QXmlStreamReader reader(&file);
    while (!reader.atEnd()) {
        if (reader.readNext() != QXmlStreamReader::StartElement || !reader.name().endsWith(u"Number"))
            continue;
        const QString text = reader.readElementText(QXmlStreamReader::SkipChildElements);
        // Empty elements are passed over. With "<InvoiceNumber>AB12345678</InvoiceNumber>" first,
        // the result depends on whether xNumber is "AB12345678"; later elements are not looked at.
        if (!text.isEmpty())
            return text.trimmed() == xNumber;
    }
    // No number was found: the file passes if it was read to its end as well-formed XML.
    return !reader.hasError();
}

// Each text of a message with the elements that lead to it, in order.
QStringList messageTexts(const QByteArray &xBytes)
{
    // "path" is the stack of open elements, so a number inside "Main" of an "Invoice" gives
    // "Invoice/Main/InvoiceNumber=AB12345678". Blank texts are skipped, which keeps indentation
    // and empty elements out of the comparison.
    QStringList texts, path;
    QXmlStreamReader reader(xBytes);
    while (!reader.atEnd()) {
        switch (reader.readNext()) {
        case QXmlStreamReader::StartElement:
            path << reader.name().toString();
            break;
        case QXmlStreamReader::EndElement:
            path.removeLast();
            break;
        case QXmlStreamReader::Characters:
            if (!reader.isWhitespace())
                texts << path.join(u'/') + u'=' + reader.text();
            break;
        default:
            break;
        }
    }
    // A broken message gives an empty list, not the texts read so far.
    return reader.hasError() ? QStringList() : texts;
}

// True when two messages hold the same texts in the same elements, however written.
bool sameContent(const QByteArray &xBytes, const QByteArray &xOther)
{
    // The test for emptiness keeps two unreadable messages from comparing as equal.
    const QStringList texts = messageTexts(xBytes);
    return !texts.isEmpty() && texts == messageTexts(xOther);
}

} // namespace

void MigBatchJob::RecoverFiles()
{
    // Each leftover passes a chain of tests: batch ended, name readable, staging committed, not
    // sent or placed, number, schema, content. A file of a running batch is left alone; one that
    // fails a later test is removed with a line in the result. A file that passes but cannot be
    // stored stays for another run.
    const QString folder = outputFolder();
    if (!TurnkeyPathIsWhole(OutputPath()))
        return;
    const QString temp = MigTempFolder(folder);
    // Per temporary folder and batch: no living run holds its lock.
    QHash<QString, bool> free;
    const auto batchIsFree = [&](const MigTempEntry &xEntry) {
        const QString lockFile = xEntry.folder + u'/' + xEntry.batchNo + u".lock"_s;
        const auto known = free.constFind(lockFile);
        if (known != free.constEnd())
            return *known;
        // The lock is only a probe and is released when the lambda returns; the answer is kept so
        // that the files of one batch are all judged alike during this pass.
        QLockFile lock(lockFile);
        lock.setStaleLockTime(std::chrono::seconds(RecoveryAge));
        const bool isFree = lock.tryLock(0);
        free.insert(lockFile, isFree);
        return isFree;
    };
    TADOQuery staged(&BatchConnect);
    // Prepared once and run for each file. WC084 is read with NULL as an empty text, and any value
    // in it means the document was sent.
    PrepareSQL(&staged,
        u" SELECT ISNULL(WC084,'') AS WC084 FROM TAXWC WHERE WC001=:WC001 AND WC002=:WC002 AND WC003=:WC003 "
        u"AND WC067=:WC067 AND WC090='1' "_s);
    // Names placed during this pass: a second leftover for the same document, from another batch,
    // is removed instead of replacing the first.
    QSet<QString> placedNow;
    for (const MigTempEntry &entry : MigTempFiles(folder, MessageType())) {
        if (!batchIsFree(entry)) {
            addResultWarning(u"前次執行的XML檔待放置:"_s + shownFile(entry.name) + u" 批次號:"_s
                + entry.batchNo + u" (該批次仍在執行中)"_s);
            continue;
        }
        const QString leftover = shownFile(entry.name) + u" 批次號:"_s + entry.batchNo;
        QString number, period;
        // The key is recovered from the file name alone, so a job that overrides FileName needs a
        // FileKey that matches it.
        if (!MigPlainFileName(entry.name) || !FileKey(entry.name, number, period)) {
            QFile::remove(entry.file);
            addResultWarning(u"前次執行的XML檔名稱不合規則,不放置,已移除:"_s + QDir::cleanPath(entry.file));
            continue;
        }
        // The batch number is part of the search: a file whose transaction was rolled back, or
        // whose document now stands under another batch, finds no row and is not placed.
        RunSQL(&staged, QVariantList { number, MessageType(), period, entry.batchNo }, 0, true);
        const bool committed = !staged.isEmpty();
        // Read before the close below, which ends access to the row.
        const QString status = committed ? plat::trim(staged.fieldByName(u"WC084"_s).asString()) : QString();
        staged.close();
        if (!committed) {
            QFile::remove(entry.file);
            addResultWarning(u"前次執行的XML檔查無此批次的暫存資料,不放置,已移除:"_s + leftover);
            continue;
        }
        // Only the document's own file, not sent yet and not in the folder already, is placed:
        // anything else is removed and named, and never placed a second time.
        if (!status.isEmpty() || placedNow.contains(entry.name)
            || sameFile(entry.file, QDir(folder).filePath(entry.name))) {
            QFile::remove(entry.file);
            addResultWarning(u"前次執行的XML檔已放置或已上傳,不再放置,已移除:"_s + leftover);
            continue;
        }
        if (!carriesNumber(entry.file, number)) {
            QFile::remove(entry.file);
            addResultError(u"前次執行的XML檔內容與檔名的號碼不符,不放置,已移除:"_s + leftover);
            continue;
        }
        // A file of an earlier run is placed only when it validates; its document stays
        // staged and marked, to be sent again by a run that takes it again.
        MigSchemaFault fault;
        if (!MigSchemas::Shared().validateFile(entry.file, fault)) {
            QFile::remove(entry.file);
            refuseInvalidFile(
                number, fault, shownFile(entry.name) + u" 已暫存,請勾選[已上傳重新產生]重新執行"_s);
            continue;
        }
        // Placed only when it says what its batch staged (number, date, parties, lines and
        // amounts): a file changed since is removed and named.
        QString stagedName;
        // The message is built again from the staging and compared by its texts, so a different
        // layout of the XML alone does not reject the file.
        const std::unique_ptr<MigDocument> fresh = stagedDocument(entry.batchNo, number, period, stagedName);
        if (!fresh || !sameContent(fileBytes(entry.file), fresh->bytes())) {
            QFile::remove(entry.file);
            addResultError(u"前次執行的XML檔內容與暫存不符,不放置,已移除:"_s + leftover
                + u" 已暫存,請勾選[已上傳重新產生]重新執行"_s);
            continue;
        }
        // "file" is what gets placed: the leftover itself, or the copy written below when it lies
        // in another folder.
        QString error, file = entry.file;
        // A file left beside the folder by an earlier version may lie on another file
        // system: it is written into the folder's own temporary folder first.
        if (entry.folder != temp) {
            QFile left(entry.file);
            const QByteArray bytes = left.open(QIODevice::ReadOnly) ? left.readAll() : QByteArray();
            left.close();
            if (bytes.isEmpty() || !WriteMigTemp(folder, entry.name, entry.batchNo, bytes, file, error)) {
                addResult(u"XXX-無法儲存XML檔"_s + shownFile(entry.name) + u" ("_s
                    + (error.isEmpty() ? u"cannot read "_s + entry.file : error) + u')');
                continue;
            }
            // The original goes only after its copy has been written; a failed copy leaves it for
            // the next run.
            QFile::remove(entry.file);
        }
        if (PlaceMigFile(file, QDir(folder).filePath(entry.name), error)) {
            placedNow.insert(entry.name);
            addResultWarning(u"已補放XML檔:"_s + shownFile(entry.name) + u" 批次號:"_s + entry.batchNo);
        } else
            addResult(u"XXX-無法儲存XML檔"_s + shownFile(entry.name) + u" ("_s + error + u')');
    }
}

QString MigBatchJob::FileName(TDataSet &, const QString &xWC001, const QString &xWC003) const
{
    return MigFileName(MessageType(), xWC001, xWC003);
}

bool MigBatchJob::FileKey(const QString &xFileName, QString &xWC001, QString &xWC003) const
{
    // "<type>-<number>-<period>.XML": the number may hold "-", the period does not.
    const QString stem = xFileName.chopped(4);
    // For type "C0401", "C0401-AB12345678-202401.XML" has its last "-" at position 16, which gives
    // number "AB12345678" and period "202401". In "C0401-202401.XML" the last "-" is at 5, no
    // later than the type's length, so there is no number and the result is false.
    const qsizetype last = stem.lastIndexOf(u'-');
    if (last <= MessageType().size())
        return false;
    xWC001 = stem.mid(MessageType().size() + 1, last - MessageType().size() - 1);
    xWC003 = stem.mid(last + 1);
    return true;
}

// ----- services of the jobs

void MigBatchJob::PrepareStaging()
{
    // To be called before the staging helpers below, which run these prepared statements with new
    // values for each document.
    PrepareSQL(&InsertTAXWC, GetTaxwcInsertSQL(u"TAXWC"_s, u"INSERT"_s));
    PrepareSQL(&InsertTAXWD, GetTaxwcInsertSQL(u"TAXWD"_s, u"INSERT"_s));
    PrepareSQL(&DeleteTAXWC, TaxwcDeleteSQL());
    PrepareSQL(&DeleteTAXWD, TaxwdDeleteSQL());
    PrepareSQL(&UpdateTAXWC, TaxwcTotalsSQL());
}

void MigBatchJob::DeleteStaged(const QString &xWC001, const QString &xWC002, const QString &xWC003)
{
    // The key holds no batch number, so staging a document again also clears what an earlier batch
    // left for it.
    const QVariantList key { xWC001, xWC002, xWC003, u"1"_s };
    RunSQL(&DeleteTAXWC, key, 0, true);
    RunSQL(&DeleteTAXWD, key, 0, true);
}

void MigBatchJob::InsertHeader(const QVariantList &xValues)
{
    FInsertTAXWC = xValues;
    RunSQL(&InsertTAXWC, FInsertTAXWC, 0, true);
}

void MigBatchJob::InsertLine(const QVariantList &xValues)
{
    FInsertTAXWD = xValues;
    RunSQL(&InsertTAXWD, FInsertTAXWD, 0, true);
}

void MigBatchJob::UpdateTotals(const QString &xWC001, const QString &xWC003, double xWC060, double xWC061,
    double xWC062, double xWC063, double xWC034, double xWC064)
{
    // The values are bound by position: six amounts in the order of TaxwcTotalsSQL, with WC034
    // before WC064, then the key of the header.
    RunSQL(&UpdateTAXWC,
        QVariantList {
            xWC060, xWC061, xWC062, xWC063, xWC034, xWC064, xWC001, MessageType(), xWC003, u"1"_s },
        0, true);
}

void MigBatchJob::AddInvoiceParties(TDataSet &r, MigDocument &d)
{
    const auto t = [&r](const QString &field) { return r.fieldByName(field).asString(); };
    d.add(u"InvoiceNumber"_s, t(u"WC001"_s));
    d.add(u"InvoiceDate"_s, t(u"WC004"_s));
    d.add(u"InvoiceTime"_s, t(u"WC058"_s));
    // Identifier, name, address, person in charge, telephone, fax, e-mail, role remark.
    const char16_t *const columns[2][9] = {
        { u"Seller", u"WC006", u"WC016", u"WC017", u"WC018", u"WC019", u"WC020", u"WC021", u"WC048" },
        { u"Buyer", u"WC005", u"WC022", u"WC023", u"WC024", u"WC025", u"WC026", u"WC027", u"WC049" },
    };
    // Both parties pass through the same calls, so their elements keep one order. Entry 0 of a row
    // is the element's name and entries 1 to 8 are columns; a new column has to go into both rows
    // at the same place.
    for (const auto &party : columns) {
        const auto c = [&](int i) { return t(QString::fromUtf16(party[i])); };
        d.open(QString::fromUtf16(party[0]));
        d.add(u"Identifier"_s, c(1));
        d.add(u"Name"_s, c(2));
        d.add(u"Address"_s, c(3));
        d.add(u"PersonInCharge"_s, c(4));
        d.add(u"TelephoneNumber"_s, c(5));
        d.add(u"FacsimileNumber"_s, c(6));
        d.add(u"EmailAddress"_s, c(7));
        d.add(u"CustomerNumber"_s, QString());
        d.add(u"RoleRemark"_s, c(8));
        d.close();
    }
}

void MigBatchJob::AddForeignAmounts(TDataSet &r, MigDocument &d)
{
    // These elements are added only for tax type "2", from the row the cursor stands on; other
    // types leave them out altogether.
    if (r.fieldByName(u"WC007"_s).asString() != u"2"_s)
        return;
    d.add(u"DiscountAmount"_s, r.fieldByName(u"WC033"_s).asFloat());
    d.add(u"OriginalCurrencyAmount"_s, r.fieldByName(u"WC034"_s).asFloat());
    d.add(u"ExchangeRate"_s, r.fieldByName(u"WC035"_s).asFloat());
    d.add(u"Currency"_s, r.fieldByName(u"WC036"_s).asString());
}

void MigBatchJob::AddProductItem(TDataSet &r, MigDocument &d, const std::optional<QString> &xTaxType)
{
    const auto t = [&r](const QString &field) { return r.fieldByName(field).asString(); };
    const auto number = [&r](const QString &field) {
        // A NULL column gives an empty text instead of a number, so the empty item of a header
        // without lines does not show zero quantities or amounts.
        const TField &f = r.fieldByName(field);
        return f.isNull() ? QString() : MigNumberText(f.asFloat());
    };
    d.open(u"ProductItem"_s);
    d.add(u"Description"_s, t(u"WD007"_s));
    d.add(u"Quantity"_s, number(u"WD008"_s));
    d.add(u"Unit"_s, t(u"WD012"_s));
    d.add(u"UnitPrice"_s, number(u"WD009"_s));
    d.add(u"Amount"_s, number(u"WD010"_s));
    d.add(u"SequenceNumber"_s, t(u"WD004"_s));
    d.add(u"Remark"_s, t(u"WD011"_s));
    d.add(u"RelateNumber"_s, t(u"WD013"_s));
    if (xTaxType)
        d.add(u"TaxType"_s, *xTaxType);
    d.close();
}

bool MigBatchJob::PricedLineWithoutName(const QVariantList &xLine)
{
    // A name of spaces counts as missing. Either amount is enough: a blank name with 0 in WD(10)
    // and 5 in WD(14) is reported, while one with 0 in both is accepted.
    return xLine[WD(7)].toString().trimmed().isEmpty()
        && (xLine[WD(10)].toDouble() != 0 || xLine[WD(14)].toDouble() != 0);
}

bool MigBatchJob::NamedOrUnpricedLine(const QVariantList &xLine)
{
    if (!PricedLineWithoutName(xLine))
        return true;
    // Returning false comes with an error line naming the slip, its line and the invoice, and that
    // line is what lets processDocument count a refused document as failed.
    addResultError(u" 品名不可空白.單號:"_s + xLine[WD(17)].toString().trimmed() + u'-'
        + xLine[WD(18)].toString().trimmed() + u" 發票號碼:"_s + xLine[WD(1)].toString());
    return false;
}

void MigBatchJob::InvoiceStateValues(TDataSet &s, QVariantList &v)
{
    // The list must already have its full length, since the entries are assigned in place. The
    // source fields do not run in step with the targets: TG262 goes to WC044, which the void
    // messages write as the reason, and TG267 to WC043, so the pairs must not be put in numeric
    // order.
    v[WC(37)] = Str(s, u"TG258"_s);
    v[WC(38)] = Str(s, u"TG259"_s);
    v[WC(39)] = Str(s, u"TG260"_s);
    v[WC(40)] = Str(s, u"TG261"_s);
    v[WC(41)] = Str(s, u"TG263"_s);
    v[WC(42)] = Str(s, u"TG264"_s);
    v[WC(43)] = Str(s, u"TG267"_s);
    v[WC(44)] = Str(s, u"TG262"_s);
    v[WC(45)] = Str(s, u"TG265"_s);
    v[WC(46)] = Str(s, u"TG266"_s);
}

QString MigBatchJob::Str(TDataSet &xData, const QString &xField)
{
    // Texts taken through here lose their outer spaces before staging; the XML builders write the
    // staged columns as they read them.
    return plat::trim(xData.fieldByName(xField).asString());
}

double MigBatchJob::Num(TDataSet &xData, const QString &xField)
{
    return xData.fieldByName(xField).asFloat();
}
