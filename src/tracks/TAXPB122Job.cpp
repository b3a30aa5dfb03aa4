/*
 * Brings the invoice ranges of a downloaded E0501 file into TAXWE and, when the option is on,
 * starts TAXPB112 after each row it adds. MakeMainSQL must run first, because it leaves the
 * checked month in FYM and prepares SelectTAXWE. findE0501 then searches that month's day folders
 * for one file, and DoImportXML parses it and posts its entries. OnBatchEnter takes this path
 * within a batch, ImportXML on a direct call. The two API methods instead send such a file, Base64
 * encoded, to a web service.
 */
#include "tracks/TAXPB122Job.h"

#include "core/CallWork.h"
#include "core/DateArith.h"
#include "core/DateKinds.h"
#include "core/Global.h"
#include "core/Json.h"
#include "core/SqlBuilders.h"
#include "core/TextUtils.h"
#include "data/dmBase.h"
#include "jobs/JobRegistry.h"
#include "mig/MigBatchJob.h"
#include "platform/Clock.h"
#include "platform/Errors.h"
#include "platform/Paths.h"
#include "platform/TrimText.h"

#include <QDir>
#include <QDomDocument>
#include <QFile>
#include <QFileInfo>

using namespace Qt::StringLiterals;

namespace {

// Serves both as the label of the option and as the job name in the message shown when the
// hand-out could not run.
const QString kTAXPB112Caption = u"門市發票號碼自動分配(TAXPB112)"_s;

// The text of a child element; a missing one is an error of the file.
QString childText(const QDomElement &xParent, const QString &xName)
{
    const QDomElement child = xParent.firstChildElement(xName);
    // Only a missing element is an error; one that is present but empty yields an empty string,
    // which the caller has to judge.
    if (child.isNull())
        throw plat::Error(u"Node not found: "_s + xName);
    return plat::trim(child.text());
}

QString timeNow()
{
    return plat::now().toString(u"hh:mm:ss"_s);
}

} // namespace

TAXPB122Job::TAXPB122Job(TdmBase *xDm) : BatchJob(xDm)
{
    PRID = u"TAXPB122"_s;
    Caption = Title();
    for (TADOQuery *query : { &SelectTAXWE, &checkTAXWE })
        query->connection = &BatchConnect;
    DeclareCondition(u"edFile"_s, u"平台配號資料夾"_s, ConditionKind::Text)
        .namesFile(JobCondition::FileName::Path)
        .required
        = true;
    DeclareCondition(u"edMonth"_s, u"下載年月(偶數月)[比發票期別早]"_s, ConditionKind::Text, vt_YYMM);
    DeclareCondition(u"chkTAXPB112"_s, kTAXPB112Caption, ConditionKind::Flag, vt_String, u"Y"_s);
    DeclareCondition(u"edApi"_s, u"api url:"_s, ConditionKind::Text).isCondition = false;
}

QString TAXPB122Job::Title()
{
    return u"發票配號匯入(TAXPB122)"_s;
}

void TAXPB122Job::InitDefaults()
{
    // The Turnkey root as the other jobs create it (with its default folder).
    const QString root = MigBatchJob::TurnkeyRoot(*dm);
    SetDefault(u"edFile"_s, JoinPath(plat::trim(root), u"Unpack\\BAK\\E0501"_s));
    SetDefault(u"edMonth"_s, YmToDisplay(plat::today().toString(u"yyyyMM"_s)));
    // The _QN_API setting supplies the base address and the endpoint path is added here;
    // DoXml2Json adds a different path to the same setting.
    SetDefault(u"edApi"_s,
        dm->DoGetCMSKB(u"_QN_API"_s, QString(), u"C"_s, u" QN_API 網址 "_s) + u"/pkg/tax/taxpb122"_s);
}

bool TAXPB122Job::ExtractOption()
{
    // An Abort passes through untouched because its handler stands before the general one. Other
    // exceptions become a refused condition: the text is kept in FConditionFault, added as an
    // error line, and false is returned.
    try {
        if (!BatchJob::ExtractOption())
            return false;
        FFileName = plat::trim(Option(u"edFile"_s));
        FApiUrl = plat::trim(Option(u"edApi"_s));
        return true;
    } catch (const plat::Abort &) {
        throw;
    } catch (const std::exception &e) {
        FConditionFault = plat::errorText(e);
        addResultError(FConditionFault);
        return false;
    }
}

// Converts a year and month counted from 1912 as year 1 into yyyyMM. "114/02" loses its slash,
// splits into 114 and 02, and gives 114 + 1911 = 2025, so "202502"; "9912" gives "201012". Text
// that is too short, not numeric or has a month outside 1 to 12 gives an empty string.
QString TAXPB122Job::RocToYm(const QString &xText)
{
    const QString text = plat::trim(xText).remove(u'/');
    if (text.size() < 4)
        return QString();
    bool yearOk = false, monthOk = false;
    const int year = text.left(text.size() - 2).toInt(&yearOk);
    const int month = text.right(2).toInt(&monthOk);
    if (!yearOk || !monthOk || year <= 0 || month < 1 || month > 12)
        return QString();
    return QString::number(year + 1911).rightJustified(4, u'0') + text.right(2);
}

void TAXPB122Job::MakeMainSQL()
{
    BatchJob::MakeMainSQL();
    // Without a valid download month there is no day folder to search.
    const JobCondition *month = Condition(u"edMonth"_s);
    // EditWhere is used here for its check and for filling FYM; the condition text it builds in
    // dummy goes into no statement.
    QString dummy;
    ConditionRefusal refusal;
    if (!EditWhere(
            dummy, u"TEST"_s, u"="_s, vt_YYMM, Option(u"edMonth"_s), true, month->caption, FYM, refusal)) {
        // An empty FYM makes the first day in findE0501 invalid, so no file is found and
        // DoImportXML has nothing to import.
        FYM.clear();
        addResult(u"XXX "_s + refusal.message);
        RefuseCondition(refusal.message);
    }
    PrepareSQL(&qryMain, u"SELECT * FROM CMSMA "_s);
    AddWhere(dummy, u"edFile"_s, u"TEST"_s, u"="_s);
    FFileName = plat::trim(Option(u"edFile"_s));
    // The folder is checked before the search because findE0501 passes over missing day folders
    // silently; a bad base path would look just like a month without a file.
    if (!TurnkeyPathIsWhole(FFileName)) {
        const QString refusal = TurnkeyPathRefusal(u"平台配號資料夾(_TURNKEY_PATH)"_s, FFileName);
        addResult(u"XXX "_s + refusal);
        RefuseCondition(refusal);
    }
    // Used twice per entry: to look for an existing row by its key and, when there is none, to
    // append the new row through the same open dataset.
    PrepareSQL(&SelectTAXWE,
        u"SELECT * FROM TAXWE WHERE WE001=:WE001 AND WE003=:WE003 AND WE004=:WE004 AND WE005=:WE005 "_s);
    PrepareSQL(&checkTAXWE, u"SELECT * FROM TAXWE WHERE WE001=:WE001 AND WE003=:WE003 AND WE004=:WE004 "_s);
}

// Relies on FYM from MakeMainSQL. FFileName changes here from the configured folder to the file
// found, or to an empty string when there is none, in which case the import returns without a
// message of its own.
void TAXPB122Job::OnBatchEnter()
{
    BatchJob::OnBatchEnter();
    FFileName = findE0501();
    DoImportXML(FYM, FFileName);
}

QString TAXPB122Job::findE0501()
{
    // Read from the option again because FFileName may already hold a file path from an earlier
    // search.
    const QString base = plat::trim(Option(u"edFile"_s));
    const QDate first = QDate::fromString(FYM + u"01"_s, u"yyyyMMdd"_s);
    if (!first.isValid())
        return QString();
    const QString last = FYM + u"31"_s;
    // Comparing yyyyMMdd text against day 31 ends the loop correctly for shorter months too: for
    // 202502 the day after 20250228 is 20250301, which sorts after 20250231.
    for (QDate day = first; day.toString(u"yyyyMMdd"_s) <= last; day = day.addDays(1)) {
        const QString folder = JoinPath(base, day.toString(u"yyyyMMdd"_s));
        const QDir dayDir(plat::paths::toLocal(folder));
        if (!dayDir.exists())
            continue;
        addResult(u" E0501+Date="_s + folder);
        for (const QString &name : dayDir.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name)) {
            const QString sub = JoinPath(folder, name);
            const QDir subDir(plat::paths::toLocal(sub));
            // The first match by day, then sub-folder name, then file name is returned; later
            // files of the month are not looked at.
            for (const QString &file : subDir.entryList({ u"*.E0501"_s }, QDir::Files, QDir::Name)) {
                const QString path = JoinPath(sub, file);
                if (QFileInfo(plat::paths::toLocal(path)).isFile())
                    return path;
            }
        }
    }
    return QString();
}

// Does its own preparation, so it needs no batch around it. The order matters: MakeMainSQL sets
// the month that findE0501 searches.
void TAXPB122Job::ImportXML()
{
    try {
        MakeMainSQL();
        FFileName = findE0501();
        DoImportXML(FYM, FFileName);
    } catch (const plat::Abort &) {
        // The abort follows a message already shown.
    } catch (const std::exception &e) {
        addResultError(plat::errorText(e));
    }
}

// Posts entries one at a time, so a faulty entry ends the import after the earlier ones have been
// posted. A missing file returns false silently, while load and parse errors also add an error
// line. The first parameter is not used; the month has already done its work in choosing the file.
bool TAXPB122Job::DoImportXML(const QString &, const QString &xFile)
{
    const QString local = plat::paths::toLocal(xFile);
    if (xFile.isEmpty() || !QFileInfo(local).isFile())
        return false;
    QDomDocument document;
    {
        QFile file(local);
        QString error;
        int line = 0;
        if (!file.open(QIODevice::ReadOnly) || !document.setContent(&file, &error, &line)) {
            // An empty parser message means the file could not be opened, so the file's own error
            // text is shown; otherwise the parser's message and line number are.
            addResultError(u" XML "_s + xFile + u" 載入失敗!"_s
                + (error.isEmpty() ? file.errorString()
                                   : error + u" (line "_s + QString::number(line) + u')'));
            return false;
        }
    }
    try {
        const QDomElement root = document.documentElement();
        if (root.tagName() != u"InvoiceEnvelope")
            throw plat::Error(u"Node not found: InvoiceEnvelope"_s);
        const QDomElement pack = root.firstChildElement(u"InvoicePack"_s);
        if (pack.isNull())
            throw plat::Error(u"Node not found: InvoicePack"_s);
        bool ok = false;
        int count = pack.attribute(u"count"_s).trimmed().toInt(&ok);
        // A missing count attribute ends up here as well, since empty text does not convert to an
        // integer.
        if (!ok)
            throw plat::Error(u"'"_s + pack.attribute(u"count"_s) + u"' is not a valid integer value"_s);
        // A count of 0 is read as one entry, so a pack without child elements then fails at entry
        // 0 instead of passing as an empty import.
        if (count == 0)
            count = 1;
        // Collects child elements only, so comments and white space between them do not shift the
        // index.
        QList<QDomElement> entries;
        for (QDomElement e = pack.firstChildElement(); !e.isNull(); e = e.nextSiblingElement())
            entries.append(e);
        for (int i = 0; i < count; ++i) {
            // The count attribute drives the loop, not the number of elements. With a count of 3
            // and two elements, both are handled and then entry 2 is reported as not found;
            // elements beyond the count are ignored.
            if (i >= entries.size())
                throw plat::Error(u"Entry "_s + QString::number(i) + u" not found"_s);
            const QDomElement &entry = entries[i];
            const QString ban = childText(entry, u"Ban"_s);
            // Takes the second character, so "07" becomes "7" and "08" becomes "8", the form that
            // TAXPB112 compares with WE003.
            const QString type = childText(entry, u"InvoiceType"_s).mid(1, 1);
            const QString period = RocToYm(childText(entry, u"YearMonth"_s));
            const QString track = childText(entry, u"InvoiceTrack"_s);
            const QString first = childText(entry, u"InvoiceBeginNo"_s);
            const QString last = childText(entry, u"InvoiceEndNo"_s);
            const QString bookletText = childText(entry, u"InvoiceBooklet"_s);
            bool bookletOk = false;
            const int booklets = bookletText.toInt(&bookletOk);
            if (!bookletOk)
                throw plat::Error(u"'"_s + bookletText + u"' is not a valid integer value"_s);
            RunSQL(&SelectTAXWE, QVariantList { ban, type, period, track }, 0, true);
            if (SelectTAXWE.recordCount() == 1) {
                // Imported by an earlier run: neither written nor allocated again.
                SelectTAXWE.close();
                continue;
            }
            // The dataset is still open on the lookup that found no single match, and the new row
            // is added through it. The manager fields are filled before the columns below, so the
            // values from the file have the last word.
            SelectTAXWE.append();
            dm->DefaultManagerField(&SelectTAXWE, QString());
            SelectTAXWE.fieldByName(u"WE001"_s).setAsString(ban);
            SelectTAXWE.fieldByName(u"WE003"_s).setAsString(type);
            SelectTAXWE.fieldByName(u"WE004"_s).setAsString(period);
            SelectTAXWE.fieldByName(u"WE005"_s).setAsString(track);
            SelectTAXWE.fieldByName(u"WE006"_s).setAsString(first);
            SelectTAXWE.fieldByName(u"WE007"_s).setAsString(last);
            SelectTAXWE.fieldByName(u"WE009"_s).setAsInteger(booklets);
            SelectTAXWE.post();
            SelectTAXWE.close();
            addResult(u"[通知]*********  配號產生. 營業人統編:"_s + ban + u"發票期別:"_s + period
                + u"發票字軌名稱:"_s + track);
            ++FCommits;
            if (OptionFlag(u"chkTAXPB112"_s)) {
                // The names are condition names of TAXPB112, joined by "||". The row has to be
                // posted before this call because TAXPB112 reads the range back from TAXWE; its
                // store list is not passed.
                FDefault
                    = u"ed01="_s + ban + u"||me02="_s + period + u"||ed03="_s + track + u"||ed04="_s + first;
                callTAXPB112(kTAXPB112Caption);
            }
        }
        // Reports the count from the file, so entries skipped because they already existed are
        // included.
        addResult(u" 筆數:"_s + QString::number(count));
        return true;
    } catch (const plat::Abort &) {
        throw;
    } catch (const std::exception &e) {
        // An exception can arrive between append and post, so the dataset is closed here and not
        // left open in the middle of an insert.
        SelectTAXWE.close();
        addResultError(u" 解析 E0501 XML 有誤. "_s + plat::errorText(e));
        return false;
    }
}

// Runs TAXPB112 with the options in FDefault, by one of two routes: through the CallProgram
// callback when one is set, otherwise headless with the call described in CallWork. Both run under
// RunChained and end with a result line in this job.
void TAXPB122Job::callTAXPB112(const QString &xCaption)
{
    const QString code = u"TAXPB112"_s;
    QString message;
    // The hand-out runs within this run.
    if (CallProgram) {
        RunChained([&] { CallProgram(code, xCaption, FDefault, message); });
        addResult(message);
        return;
    }
    // Cleared on each call because one import can start several hand-outs, and values of the
    // previous one must not remain.
    ClearCallWork(CallWork);
    CallWork->prId = code;
    CallWork->ownerPrId = PRID;
    CallWork->action = u"Execute"_s;
    CallWork->defaultValue = FDefault;
    HeadlessRun run;
    RunChained([&] { run = RunJobHeadless(code, dm, FDefault, DispatcherRun); });
    CallWork->result = run.ok;
    CallWork->batchMessage = run.result();
    // A job that did not run at all gets a fixed error line; one that ran and failed still reports
    // through its own result text.
    if (!run.ran) {
        addResult(u"XXX 呼叫:"_s + xCaption + u" 錯誤!"_s);
        return;
    }
    addResult(run.result());
}

// Breaks the Base64 text into lines of 76 characters joined by CR LF, with none after the last. 60
// bytes encode to 80 characters and give lines of 76 and 4; empty text stays empty.
QString TAXPB122Job::EncodeBase64Text(const QString &xText)
{
    const QString encoded = QString::fromLatin1(xText.toUtf8().toBase64());
    QStringList lines;
    for (qsizetype i = 0; i < encoded.size(); i += 76)
        lines.append(encoded.mid(i, 76));
    return lines.join(u"\r\n"_s);
}

// Failure to open the file is reported by an exception, not by the return value, which is true
// whenever the method returns. Both API methods therefore call it inside their try block.
bool TAXPB122Job::readForPost(const QString &xFile, QString &xData, QString &xName)
{
    QFile file(plat::paths::toLocal(xFile));
    if (!file.open(QIODevice::ReadOnly))
        throw plat::Error(u"Cannot open file \""_s + xFile + u"\". "_s + file.errorString());
    QByteArray bytes = file.readAll();
    // The three-byte UTF-8 mark is cut off before decoding, so it does not become part of the
    // encoded data.
    if (bytes.startsWith("\xEF\xBB\xBF"))
        bytes.remove(0, 3);
    xData = EncodeBase64Text(QString::fromUtf8(bytes));
    xName = QString(xFile).replace(u'\\', u'/');
    return true;
}

// Sends the file as one JSON object to FApiUrl, which must have been set beforehand, as
// ExtractOption does. Only the reply "OK", in upper or lower case, counts as success; other
// replies and standard exceptions become a result line and false.
bool TAXPB122Job::callApiTAXPB122(const QString &, const QString &xFile)
{
    const QString caption = u"CALL QN_API PB122"_s;
    try {
        QString data, name;
        readForPost(xFile, data, name);
        const QString line
            = u"{\"fileName\":"_s + json::quote(name) + u",\"data\":"_s + json::quote(data) + u'}';
        QString reply;
        QStringList log;
        dm->httpPost(caption, FApiUrl, reply, { line }, log, nullptr, 3);
        if (reply.toUpper() == u"OK")
            return true;
        addResult(timeNow() + u"XXX "_s + caption + u" 錯誤 "_s);
    } catch (const std::exception &e) {
        addResult(timeNow() + u"XXX "_s + caption + u" 錯誤: "_s + plat::errorText(e));
    }
    return false;
}

// Prepares and searches for itself like ImportXML, then returns the raw reply of the service. The
// reply is empty when no file is found or when an error comes before the call.
QString TAXPB122Job::DoXml2Json()
{
    const QString caption = u"CALL QN_API api/xml2json"_s;
    QString reply;
    try {
        MakeMainSQL();
        FFileName = findE0501();
        // Replaces the address that ExtractOption took from edApi. The field is shared with
        // callApiTAXPB122, so a later call there needs it set again.
        FApiUrl = dm->DoGetCMSKB(u"_QN_API"_s, QString(), u"C"_s, u" QN_API 網址 "_s) + u"/api/xml2json"_s;
        if (FFileName.isEmpty() || !QFileInfo(plat::paths::toLocal(FFileName)).isFile())
            return reply;
        QString data, name;
        readForPost(FFileName, data, name);
        QStringList log;
        dm->httpPost(caption, FApiUrl, reply, { u"data="_s + data, u"fileName="_s + name }, log, nullptr, 3);
        for (const QString &line : log)
            addResult(line);
        // A reply other than "OK" is logged as an error but is still returned to the caller.
        if (reply.toUpper() != u"OK")
            addResult(timeNow() + u"XXX "_s + caption + u" 錯誤 "_s);
    } catch (const plat::Abort &) {
    } catch (const std::exception &e) {
        addResult(timeNow() + u"XXX "_s + caption + u" 錯誤: "_s + plat::errorText(e));
    }
    return reply;
}

QN_REGISTER_JOB(TAXPB122Job, "TAXPB122")
