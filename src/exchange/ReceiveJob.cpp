/*
 * Takes the XML files of a receive folder into TAXWC and TAXWD, then lets the job write the staged
 * rows back to its own documents. FreeBatch drives a run: DoImport loads and stages the files,
 * each in its own transaction, and qryMain then selects the rows carrying this run's batch number
 * for the write-back. The parts meet in FInsertTAXWC, the header of the file in hand, and in the
 * key of WC001, WC002, WC003 and WC090, which ties a file to its row. A job that writes back has
 * its files moved out only after their rows are committed; otherwise a file is moved right after
 * its import.
 */
#include "exchange/ReceiveJob.h"

#include "core/Global.h"
#include "core/SystemServices.h"
#include "core/TextUtils.h"
#include "data/dmBase.h"
#include "mig/MigBatchJob.h"
#include "mig/MigFiles.h"
#include "platform/Clock.h"
#include "platform/DurableFile.h"
#include "platform/Errors.h"
#include "platform/Paths.h"
#include "platform/TrimText.h"

#include <QDir>
#include <QFileInfo>
#include <QScopeGuard>

using namespace Qt::StringLiterals;

ReceiveJob::ReceiveJob(TdmBase *xDm) : BatchJob(xDm)
{
    // The staging statements share BatchConnect with the transactions opened below, so a rollback
    // takes back their deletes and inserts together.
    for (TADOQuery *query : { &InsertTAXWC, &InsertTAXWD, &DeleteTAXWC, &DeleteTAXWD })
        query->connection = &BatchConnect;
    CheckPower = true;
    DeclareCondition(u"edPathXML"_s, u"選擇匯入路徑"_s, ConditionKind::Text)
        .namesFile(JobCondition::FileName::Path)
        .required
        = true;
    DeclareCondition(u"edSucessPath"_s, u"選擇成功匯入搬移路徑"_s, ConditionKind::Text)
        .namesFile(JobCondition::FileName::Path)
        .required
        = true;
    // Without the two folders the files would be looked for, and moved, in the program's own folder.
    RequiredFields = u"edPathXML,edSucessPath"_s;
}

void ReceiveJob::InitDefaults()
{
    SetDefault(u"edPathXML"_s,
        MigBatchJob::FolderParameter(*dm, PRID + u"_XML_PATH"_s, PathDefault(), PathDescription()));
    SetDefault(u"edSucessPath"_s,
        MigBatchJob::FolderParameter(
            *dm, PRID + u"_XML_SPATH"_s, SuccessPathDefault(), SuccessPathDescription()));
}

void ReceiveJob::MakeMainSQL()
{
    BatchJob::MakeMainSQL();
    FHaveMainSQL = false;
    // Prepared here but run in FreeBatch, once the import has staged its rows. The terms are bound
    // in this order: batch number, message type, "2"; SetReceivedValues puts the same three values
    // into the header.
    PrepareSQL(&qryMain,
        u" SELECT * FROM TAXWC  WHERE WC067=:WC067 AND WC002=:WC002 AND WC090=:WC090 ORDER BY WC001,WC002,WC003 "_s);
    PrepareSQL(&InsertTAXWC, GetTaxwcInsertSQL(u"TAXWC"_s, u"INSERT"_s));
    PrepareSQL(&InsertTAXWD, GetTaxwcInsertSQL(u"TAXWD"_s, u"INSERT"_s));
    PrepareSQL(&DeleteTAXWC, TaxwcDeleteSQL());
    PrepareSQL(&DeleteTAXWD, TaxwdDeleteSQL());
}

void ReceiveJob::OnBatchEnter()
{
    BatchJob::OnBatchEnter();
    const QString folder = plat::trim(Option(u"edSucessPath"_s));
    QDir().mkpath(plat::paths::toLocal(folder));
    plat::removeStaleTemporaries(plat::paths::toLocal(folder));
}

void ReceiveJob::FreeBatch()
{
    // Fourteen digits of time, an underscore and the user id. It must be set before DoImport,
    // because SetReceivedValues stamps it on each header and the select below finds the run's rows
    // by it.
    FWC067 = plat::now().toString(u"yyyyMMddHHmmss"_s) + u'_' + FUserID;
    addResult(u"批次號:"_s + FWC067);
    FPath = plat::trim(Option(u"edPathXML"_s));
    // Each file's rows are on the disk before the file leaves the receive folder.
    BatchConnect.setDurableCommits(true);
    // Switches durable commits off again on every way out, an exception included, so the setting
    // does not outlive the run.
    const auto normal = qScopeGuard([this] { BatchConnect.setDurableCommits(false); });
    FStagedFiles.clear();
    FWrittenBack.clear();
    DoImport(FPath);
    RunSQL(&qryMain, QVariantList { FWC067, MessageType(), u"2"_s }, 0, true);
    if (!qryMain.isEmpty() && EnterStagedVouchers())
        DoOneBatch();
    // A file whose row was not written back stays in the receive folder and is met again by the
    // next run. The list is empty for a job without write-back, since DoImport has already moved
    // its files.
    for (const StagedFile &file : std::as_const(FStagedFiles))
        if (FWrittenBack.contains(file.key))
            MoveFile(FPath, file.name);
    FStagedFiles.clear();
}

// Joins the four key columns with tabs. The parts are trimmed because one key is built from the
// values read from the file and the other from the row read back, where padding would otherwise
// keep them from matching.
QString ReceiveJob::RowKey(const QVariant &x1, const QVariant &x2, const QVariant &x3, const QVariant &x90)
{
    return QStringList { plat::trim(x1.toString()), plat::trim(x2.toString()), plat::trim(x3.toString()),
        plat::trim(x90.toString()) }
        .join(u'\t');
}

// Reads the current row of qryMain, so it has to run before the cursor moves on.
void ReceiveJob::WrittenBack()
{
    FWrittenBack.insert(
        RowKey(qryMain.fieldByName(u"WC001"_s).value(), qryMain.fieldByName(u"WC002"_s).value(),
            qryMain.fieldByName(u"WC003"_s).value(), qryMain.fieldByName(u"WC090"_s).value()));
}

// A failed move is only reported: the committed rows stand and the file stays where it was.
void ReceiveJob::MoveFile(const QString &xFolder, const QString &xName)
{
    const QString success = plat::trim(Option(u"edSucessPath"_s));
    QString error;
    if (!MoveFileByCopy(JoinPath(xFolder, xName), JoinPath(success, xName), error))
        addResultError((FBlankBeforeMoveError ? u" "_s : QString()) + xName + error);
}

// False means only that the folder could not be read. Refused files and a stop by the user still
// give true; refusals show in FRollBacks.
bool ReceiveJob::DoImport(const QString &xFolder)
{
    const bool writesBack = WritesBack();
    const QDir folder(plat::paths::toLocal(xFolder));
    // An unmounted share reads as an empty folder: say so instead of a clean run.
    if (!folder.exists() || !folder.isReadable()) {
        addResultError(u"接收資料夾不存在或無法讀取: "_s + xFolder);
        return false;
    }
    // The names are collected before the first import, so moving files out during the loop does
    // not disturb the listing. The suffix is compared without case: "a.xml" and "A.XML" both
    // count.
    QStringList names;
    for (const QString &name : folder.entryList(QDir::Files | QDir::Hidden, QDir::Name))
        if (name.endsWith(u".XML"_s, Qt::CaseInsensitive))
            names << name;
    StatusStart(0, PRID, names.size(), 0);
    for (const QString &name : names) {
        // The stop is looked at between files, so a file is either imported as a whole or not
        // begun.
        if (StopRequested()) {
            addResultWarning(u"使用者中斷執行!"_s);
            break;
        }
        if (DoImportXML(JoinPath(xFolder, name))) {
            addResult(u"    "_s + name + u" 匯入成功"_s);
            // The key is taken now, while FInsertTAXWC still holds this file's header; the next
            // file overwrites it.
            if (writesBack)
                FStagedFiles.append({ name,
                    RowKey(FInsertTAXWC[WC(1)], FInsertTAXWC[WC(2)], FInsertTAXWC[WC(3)],
                        FInsertTAXWC[WC(90)]) });
            else
                MoveFile(xFolder, name);
        } else {
            // A refused file stays for the next run and counts in the run's failures.
            ++FRollBacks;
            addResultError((FBlankBeforeFailure ? u" "_s : QString()) + name + u" 匯入失敗"_s);
        }
        StatusProcess();
        if (OnIdle)
            OnIdle();
    }
    return true;
}

// Loading and the voucher step come before the transaction, so a file refused there has touched no
// staged row. Afterwards a false result, an Abort or another exception each roll back everything
// the file staged.
bool ReceiveJob::DoImportXML(const QString &xFile)
{
    ResetValues();
    QString error;
    if (!FMessage.load(plat::paths::toLocal(xFile), error)) {
        addResultError(u" XML 載入失敗!"_s + error);
        return false;
    }
    if (!EnterMessageVouchers())
        return false;
    plat::db::Transaction transaction(BatchConnect);
    try {
        if (!ImportMessage()) {
            transaction.rollback();
            return false;
        }
        transaction.commit();
    } catch (const plat::Abort &) {
        // No text is added for an Abort: Root and ReadFields report their reason before they throw
        // it.
        transaction.rollback();
        return false;
    } catch (const std::exception &e) {
        transaction.rollback();
        addResultError(plat::errorText(e));
        return false;
    }
    // ForEachStagedRow raises the same counter per row; this flag decides whether the imported
    // files count as well.
    if (FCountFiles)
        ++FCommits;
    if (AfterCommit)
        AfterCommit(QFileInfo(plat::paths::toLocal(xFile)).fileName());
    return true;
}

// Replaces the whole header list, so it must run before any field of the message is read into it.
void ReceiveJob::SetReceivedValues(const QString &xWC057)
{
    QVariantList &v = FInsertTAXWC;
    v = EmptyTaxwcValues();
    // These columns start at zero, so one that the message does not fill is stored as 0 and not as
    // the empty default.
    for (int column : { 31, 32, 33, 34, 35, 60, 61, 62, 63, 64, 69, 81, 82, 89 })
        v[WC(column)] = 0.0;
    v[WC(2)] = MessageType();
    v[WC(8)] = u"1"_s;
    v[WC(47)] = u"3"_s;
    v[WC(55)] = u"N"_s;
    v[WC(57)] = xWC057;
    v[WC(67)] = FWC067;
    v[WC(85)] = u"N"_s;
    v[WC(90)] = u"2"_s;
}

// Turns a root that cannot be read into a reported Abort, which ends the import of this file
// alone.
MigElement ReceiveJob::Root(const QString &xRoot)
{
    try {
        return FMessage.root(xRoot);
    } catch (const plat::Error &e) {
        addResultError(u" XML Node 讀取失敗!"_s + e.message());
        throw plat::Abort();
    }
}

// Gives the character limit of a column, or 0 for no limit, which covers both non-text and unknown
// columns. The name is built from the number: header column 4 looks up "WC004", line column 12
// "WD012".
int ReceiveJob::ColumnChars(bool xHeader, int xColumn)
{
    if (FColumnChars.isEmpty()) {
        // The condition 1=0 returns the column descriptions without rows. They are read once and
        // kept for the later calls.
        for (const QString &table : { u"TAXWC"_s, u"TAXWD"_s })
            for (const plat::db::Column &column :
                BatchConnect.select(u"SELECT * FROM "_s + table + u" WHERE 1=0"_s).columns) {
                const bool text = column.type == plat::db::FieldType::String
                    || column.type == plat::db::FieldType::WideString;
                FColumnChars.insert(column.name.toUpper(), text ? column.size : 0);
            }
    }
    return FColumnChars.value(
        (xHeader ? u"WC"_s : u"WD"_s) + QString::number(xColumn).rightJustified(3, u'0'), 0);
}

void ReceiveJob::ReadFields(
    const MigElement &xParent, std::initializer_list<Field> xFields, bool xTrim, QVariantList &xValues)
{
    // Header or line is told by the address of the list, so the header must be passed as
    // FInsertTAXWC itself; a copy would be measured against the TAXWD columns.
    const bool header = &xValues == &FInsertTAXWC;
    for (const Field &field : xFields) {
        const QString text = xParent.text(QString::fromUtf16(field.path));
        const QString value = xTrim ? plat::trim(text) : text;
        const int chars = ColumnChars(header, field.column);
        if (chars > 0 && value.size() > chars) {
            addResultError(u" XML 欄位 "_s + QString::fromUtf16(field.path) + u" 長度 "_s
                + QString::number(value.size()) + u" 超過上限 "_s + QString::number(chars) + u": "_s
                + BoundedText(value, 40));
            // A value that is too long refuses the file instead of being cut; the length is that
            // of the trimmed value where xTrim is set.
            throw plat::Abort();
        }
        // Column numbers start at 1 and list positions at 0: column 4 goes to position 3.
        xValues[field.column - 1] = value;
    }
}

// The period is the first six characters of the invoice date, "20240315" giving "202403". It
// belongs to the key, so it must be set after the date is read and before DeleteStaged or
// LineValues.
void ReceiveJob::SetPeriod()
{
    FInsertTAXWC[WC(3)] = FInsertTAXWC[WC(4)].toString().left(6);
}

// Tells whether a header with this key was staged before; deleted lines do not affect the answer.
bool ReceiveJob::DeleteStaged(bool xLines)
{
    const QVariantList key { FInsertTAXWC[WC(1)], FInsertTAXWC[WC(2)], FInsertTAXWC[WC(3)],
        FInsertTAXWC[WC(90)] };
    Exec(DeleteTAXWC, key);
    const bool deleted = DeleteTAXWC.rowsAffected() > 0;
    if (xLines)
        Exec(DeleteTAXWD, key);
    return deleted;
}

void ReceiveJob::InsertHeader()
{
    Exec(InsertTAXWC, FInsertTAXWC);
}

// Reports a failure and returns false instead of throwing, so the caller can go on to the
// remaining lines. The error text is cleared first so that the message shows this insert's error.
bool ReceiveJob::InsertLine(const QVariantList &xValues)
{
    Glb->runSqlError.clear();
    if (RunSQL(&InsertTAXWD, xValues, 0, false))
        return true;
    addResultError(u" INSERT DETAIL ERROR"_s + Glb->runSqlError);
    return false;
}

// Copies the header's key into a fresh line, so the header must be complete up to its period.
// DeleteStaged finds the lines again by the same four columns.
QVariantList ReceiveJob::LineValues() const
{
    QVariantList v = EmptyTaxwdValues();
    v[WD(1)] = FInsertTAXWC[WC(1)];
    v[WD(2)] = FInsertTAXWC[WC(2)];
    v[WD(3)] = FInsertTAXWC[WC(3)];
    v[WD(90)] = FInsertTAXWC[WC(90)];
    return v;
}

// Turns a failed statement into an Abort, which the surrounding import or row loop answers with a
// rollback.
void ReceiveJob::Exec(TADOQuery &xQuery, const QVariantList &xTerms)
{
    if (!RunSQL(&xQuery, xTerms, 0, false))
        throw plat::Abort();
}

bool ReceiveJob::ImportInvoice(bool xNumberLine)
{
    const MigElement &root = Root(u"Invoice"_s);
    const MigElement &main = root.child(u"Main"_s);
    QVariantList &v = FInsertTAXWC;
    ReadFields(main, { { u"InvoiceNumber", 1 }, { u"InvoiceDate", 4 }, { u"InvoiceTime", 58 } }, false, v);
    SetPeriod();
    if (xNumberLine)
        addResult(u"發票號碼/折讓單號:"_s + v[WC(1)].toString());
    ReadFields(main.child(u"Seller"_s),
        { { u"Identifier", 6 }, { u"Name", 16 }, { u"Address", 17 }, { u"PersonInCharge", 18 },
            { u"TelephoneNumber", 19 }, { u"FacsimileNumber", 20 }, { u"EmailAddress", 21 } },
        true, v);
    ReadFields(main.child(u"Buyer"_s),
        { { u"Identifier", 5 }, { u"Name", 22 }, { u"Address", 23 }, { u"PersonInCharge", 24 },
            { u"TelephoneNumber", 25 }, { u"FacsimileNumber", 26 }, { u"EmailAddress", 27 } },
        true, v);
    ReadFields(root.child(u"Amount"_s),
        { { u"SalesAmount", 60 }, { u"TaxAmount", 63 }, { u"TotalAmount", 64 }, { u"TaxRate", 32 } }, true,
        v);

    // Staged rows with the same key are replaced, so importing an invoice again does not double
    // its lines.
    DeleteStaged(true);
    InsertHeader();
    bool whole = true;
    for (const MigElement &item : root.child(u"Details"_s).children()) {
        QVariantList line = LineValues();
        ReadFields(item, { { u"SequenceNumber", 4 } }, false, line);
        ReadFields(item,
            { { u"Description", 7 }, { u"Quantity", 8 }, { u"UnitPrice", 9 }, { u"Amount", 10 },
                { u"Remark", 11 }, { u"Unit", 12 }, { u"RelateNumber", 13 } },
            true, line);
        // InsertLine stands on the left so that it still runs after an earlier failure, and each
        // bad line gets its own message. One failure makes the result false for the whole invoice.
        whole = InsertLine(line) && whole;
    }
    return whole;
}

// Runs xWork once per staged row, each in its own transaction, so a failing row does not undo the
// others. xWork gets no argument and finds its row as the current one of qryMain.
void ReceiveJob::ForEachStagedRow(const std::function<void()> &xWork)
{
    for (qryMain.first(); !qryMain.eof(); qryMain.next()) {
        if (StopRequested()) {
            addResultWarning(u"使用者中斷執行!"_s);
            break;
        }
        plat::db::Transaction transaction(BatchConnect);
        try {
            xWork();
            transaction.commit();
            // Noted only after the commit, because FreeBatch moves a file on the strength of this
            // mark.
            WrittenBack();
            ++FCommits;
            if (AfterCommit)
                AfterCommit(Str(u"WC001"_s));
        } catch (const plat::Abort &) {
            transaction.rollback();
            ++FRollBacks;
        } catch (const std::exception &e) {
            transaction.rollback();
            ++FRollBacks;
            addResultError(plat::errorText(e));
        }
        if (OnIdle)
            OnIdle();
    }
}

void ReceiveJob::StampInvoiceDocuments(const QString &xInvoiceLine, const Statement &xSlips,
    const Statement &xBills, const QList<Statement> &xUpdates)
{
    // Collects "type-number" keys into a list and closes the query, since qryTemp serves both
    // selects in turn.
    const auto keys = [this](const Statement &xSelect, const QString &xType, const QString &xNumber) {
        if (!PrepareSQL(&qryTemp, xSelect.sql))
            throw plat::Abort();
        Exec(qryTemp, xSelect.terms);
        QStringList result;
        for (qryTemp.first(); !qryTemp.eof(); qryTemp.next())
            result << qryTemp.fieldByName(xType).asString() + u'-' + qryTemp.fieldByName(xNumber).asString();
        qryTemp.close();
        return result;
    };
    // Both key lists are read before the updates, which could change the rows the selects look
    // for. The log lines follow the last update, so a failed one leaves no entry for the invoice.
    const QStringList slips = keys(xSlips, u"TG001"_s, u"TG002"_s);
    const QStringList bills = keys(xBills, u"TA001"_s, u"TA002"_s);
    for (const Statement &update : xUpdates) {
        if (!PrepareSQL(&qryOther, update.sql))
            throw plat::Abort();
        Exec(qryOther, update.terms);
    }
    const QString dashes(54, u'-');
    addResult(dashes);
    addResult(xInvoiceLine);
    for (const QString &bill : bills)
        addResult(u"結帳單"_s + bill);
    for (const QString &slip : slips)
        addResult(u"銷貨單"_s + slip);
    addResult(dashes);
}

QString ReceiveJob::Str(const QString &xField)
{
    return qryMain.fieldByName(xField).asString();
}
