/*
 * Runs the confirming ("DO") or reversing ("UNDO") of documents, single or in batch. DoIt reads
 * the options and system values, selects the masters, and for each one takes a document lock,
 * marks the master "U", runs the master step, posts every line through PostLine in a transaction
 * of its own and at the end writes the final status. Because lines commit one by one, a failure
 * can leave a document partly posted; its master then stays "U", which OpenMasterSource selects
 * again. Counts and failure lists gathered on the way decide xResult and the text for the user.
 * The tables and columns come from setTableRoles, and an empty column name means the table has no
 * such column.
 */
#include "posting/framework/ConfirmD.h"
#include "core/SqlRunner.h"
#include "posting/framework/updBASE.h"

#include "core/DataSetHelpers.h"
#include "core/DateArith.h"
#include "core/DateKinds.h"
#include "core/Global.h"
#include "core/Messages.h"
#include "core/SqlBuilders.h"
#include "core/TextUtils.h"
#include "counters/CounterModule.h"
#include "data/dmBase.h"
#include "platform/Clock.h"
#include "platform/Errors.h"
#include "platform/FormatText.h"
#include "platform/MessageService.h"
#include "platform/TrimText.h"

#include <QDate>
#include <QScopeGuard>
#include <QThread>
#include <cstdlib>
#include <cxxabi.h>

#include <utility>

using namespace Qt::StringLiterals;

namespace {

// LockMaster and DoIt compare error texts with this one to tell "changed by someone else" from a
// real database error, so it must be thrown unchanged.
const QString kAffectNoRows = u"確認段: Affect no rows."_s;

// Runs started in this process: a run started inside another (a chained
// confirm) commits on its own.
int postingRunsStarted = 0;

// Unlike QVariantList::value, this throws on an index outside the list. A list that is too short
// therefore ends in ExtractOption's handler instead of running with empty keys.
QVariant element(const QVariantList &list, int index)
{
    if (index < 0 || index >= list.size())
        throw plat::Error(u"List index out of bounds (%1)"_s.arg(index));
    return list.at(index);
}

QString text(const QVariantList &list, int index)
{
    const QVariant v = element(list, index);
    return v.isNull() ? QString() : plat::trim(v.toString());
}

// Null counts as 0. Text that is no whole number is tried as a decimal and cut toward zero, so "
// 12 " gives 12 and "3.7" gives 3. Text that is neither, an empty one included, throws.
int integer(const QVariantList &list, int index)
{
    const QVariant v = element(list, index);
    if (v.isNull() || !v.isValid())
        return 0;
    bool ok = false;
    const int value = plat::trim(v.toString()).toInt(&ok);
    if (ok)
        return value;
    const double number = v.toString().toDouble(&ok);
    if (!ok)
        throw plat::ConvertError(u"'%1' is not a valid integer value"_s.arg(v.toString()));
    return int(number);
}

// Documents of these codes have a third key, Other. In a single run it sits right after slipCode
// in the option list and moves every later element up by one.
bool isThreeKey(const QString &code)
{
    static const QStringList codes { u"TXNCOPI07"_s, u"TXNPURI08"_s, u"TXNPURI13"_s, u"TXNMOCI11"_s,
        u"TXNMOCI12"_s, u"TXNQMSI07"_s, u"TXNQMSI08"_s, u"TXNQMSI09"_s, u"TXNQMSI10"_s, u"TXNPALI12"_s,
        u"TXNPALI15"_s, u"TXNPALI19"_s, u"TXNPALI20"_s, u"TXNBCSI05"_s };
    return codes.contains(code);
}

// For these codes the master is selected whatever its status or FLAG, and the STATUS parameters
// are not in the SQL, so they must not be bound either.
bool noStatusCheck(const QString &code)
{
    return code == u"TXNPURI13"_s || code == u"TXNMOCI11"_s;
}

// Today as "YYYYMMDD", formatted again only when the day changes (every line writes it).
QString today()
{
    // The null date differs from any real day, so the first call formats the text.
    static QDate last;
    static QString text;
    const QDate day = plat::today();
    if (day != last) {
        text = day.toString(u"yyyyMMdd"_s);
        last = day;
    }
    return text;
}

// Puts " and " only between two conditions: "a" joined to an empty text stays "a", and "b" then
// makes "a and b". Empty conditions are dropped, so a range that yields no clause can be passed as
// it is.
void join(QString &where, const QString &condition)
{
    if (condition.isEmpty())
        return;
    where += where.isEmpty() ? condition : u" and "_s + condition;
}

// Only the clause that AddWhereCondition returns in its last argument is wanted; the SQL text it
// also takes is thrown away.
QString rangeCondition(const QString &field, const QVariant &range)
{
    QString scratch, clause;
    AddWhereCondition(scratch, field, range, 1, clause);
    return clause;
}

} // namespace

TbaseTxnDM::TbaseTxnDM()
    : QrySourceM(&Database1), QrySourceD(&Database1), Query1(&Database1), Query2(&Database1),
      FDetailStatus(&Database1)
{
    Database1.commandTimeout = 300;
    for (plat::db::Query *query : { &QrySourceM, &QrySourceD, &Query1, &Query2 }) {
        query->commandTimeout = 120;
        query->enableBCD = false;
    }
    // Shown only if a run ends before its first master, because DoIt sets FSubResultDesc to null
    // for each document.
    FSubResultDesc = QVariantList { u"PR ERROR:SubResultDesc 未設定"_s };
    RebuildUserData();
}

TbaseTxnDM::~TbaseTxnDM() = default;

// ----- properties

void TbaseTxnDM::setQrErrorDescript(const QString &value)
{
    // A setter that collects: each value adds a line and sets the code to -1, while a blank one
    // clears both. DoIt sends its summary through here after a good run too, so the code is -1
    // then as well and xResult is what tells success from failure.
    const QString v = plat::trim(value);
    if (v.isEmpty()) {
        FQrErrorCode = 0;
        FQrErrorDescript.clear();
        return;
    }
    FQrErrorCode = -1;
    FQrErrorDescript += v + u'\r';
}

namespace {

// An empty value clears the list, another is added as a line of its own.
void addOrClear(QString &xList, const QString &xValue)
{
    const QString v = plat::trim(xValue);
    if (v.isEmpty())
        xList.clear();
    else
        xList += v + u'\r';
}

} // namespace

void TbaseTxnDM::setErrorSeq(const QString &value)
{
    addOrClear(FErrorSeq, value);
}

void TbaseTxnDM::setReturnSeq(const QString &value)
{
    addOrClear(FReturnSeq, value);
}

// "U1||G2" gives user U1 and group G2; without "||" the group is empty. The user data must be
// rebuilt afterwards because it holds copies of both.
void TbaseTxnDM::setUserID(const QString &input)
{
    FUserID.clear();
    FUserGroup.clear();
    if (!input.isEmpty()) {
        const QStringList parts = input.split(u"||"_s);
        FUserID = parts.value(0);
        FUserGroup = parts.value(1);
    }
    RebuildUserData();
}

// The order of the elements is a contract with whoever reads the list by position. It is a
// snapshot: setDBName does not refresh it, which is why ExtractOption sets the company and
// database before it calls setUserID.
void TbaseTxnDM::RebuildUserData()
{
    FUserData = QVariantList { ReadCompanyID(), FUserID, FUserGroup, today(), FDBName,
        QVariant(int(FSQLType == dtACCESS ? 1 : 0)) };
}

QString TbaseTxnDM::ReadCompanyID() const
{
    if (Glb && Glb->CustomID == u"HUX"_s)
        return FCompanyID.left(10);
    return FCompanyID;
}

// TargetConfirmStatus is the status a document must have now, FNewConfirmStatus the one it gets.
// The Old copy lets DoIt start each document from the same value even if the one before changed
// it. Any other word leaves all of them as they were.
void TbaseTxnDM::setAction(const QString &input)
{
    const QString action = input.toUpper();
    if (action == u"DO"_s) {
        FAction = u"A"_s;
        TargetConfirmStatus = u"N"_s;
        FNewConfirmStatus = FNewConfirmStatusOld = u"Y"_s;
    } else if (action == u"UNDO"_s) {
        FAction = u"B"_s;
        TargetConfirmStatus = u"Y"_s;
        FNewConfirmStatus = FNewConfirmStatusOld = u"N"_s;
    }
}

void TbaseTxnDM::setDBName(const QString &input)
{
    if (!input.isEmpty())
        FDBName = input;
}

// ----- options and context

bool TbaseTxnDM::ExtractOption()
{
    // The outer list holds the transaction code, company, style, user, log file name and a nested
    // list. In the nested list elements 1 to 3 are the keep-log mark, the action and the slip
    // type; what follows depends on the style and code. Any exception becomes an error text and a
    // false result, and DoIt stops before it reads a document.
    bool result = false;
    try {
        const QVariantList option = FOption.toList();
        FTxnCode = text(option, 0).toUpper();
        FCompanyID = text(option, 1);
        if (FDataModule)
            setDBName(FDataModule->DBName);
        FStyle = text(option, 2);
        try {
            // The run works on a connection of its own, opened with the main connection's
            // settings, so its transactions are separate from those of the main connection. An
            // open one is closed first so that a second run takes the current settings.
            if (Database1.isOpen())
                Database1.close();
            if (!Glb || !Glb->MainConnection)
                throw plat::Error(u"No connection"_s);
            Database1.setConnectionString(Glb->MainConnection->connectionString());
            Database1.setDefaultDatabase(Glb->MainConnection->currentDatabase());
            Database1.open();
        } catch (const std::exception &) {
            plat::showText(u"確認段連結資料庫失敗."_s);
            // The user has already seen the message, so the handler below only records a fixed
            // text for Abort.
            throw plat::Abort();
        }
        // "B" is a batch over ranges, "S" and "E" a single document; an unknown style is treated
        // as "S".
        if (FStyle != u"B"_s && FStyle != u"S"_s && FStyle != u"E"_s)
            FStyle = u"S"_s;
        setUserID(text(option, 3));
        FLogFileName = text(option, 4);
        FOpt = element(option, 5);
        const QVariantList opt = FOpt.toList();
        FKeepLog = text(opt, 1);
        slipType = text(opt, 3);
        setAction(text(opt, 2));
        SourcePRID.clear();
        // SourcePRID is an optional last element. Its index is checked against the end of the list
        // first because text() throws beyond it.
        const int high = int(opt.size()) - 1;
        if (FStyle == u"S"_s || FStyle == u"E"_s) {
            FBatch = false;
            if (FTxnCode == u"TXNINVI06"_s || FTxnCode == u"TXNEPSI08"_s) {
                // These two codes have one key: the slip type serves as slip code too, and FFlag
                // moves forward to element 4.
                slipCode = slipType;
                FFlag = integer(opt, 4);
                TransDate = text(opt, 5);
                confirmDateNew = text(opt, 6);
                if (high >= 7)
                    SourcePRID = text(opt, 7);
            } else if (isThreeKey(FTxnCode)) {
                slipCode = text(opt, 4);
                Other = text(opt, 5);
                FFlag = integer(opt, 6);
                TransDate = text(opt, 7);
                confirmDateNew = text(opt, 8);
                if (high >= 9)
                    SourcePRID = text(opt, 9);
            } else {
                slipCode = text(opt, 4);
                FFlag = integer(opt, 5);
                TransDate = text(opt, 6);
                confirmDateNew = text(opt, 7);
                if (high >= 8)
                    SourcePRID = text(opt, 8);
            }
        } else {
            // Ranges are kept as variants and turned into conditions in OpenMasterSource. FFlag is
            // 0 because a batch has no single row whose version the caller could have seen.
            FBatch = true;
            FFlag = 0;
            slipCode_B = element(opt, 4);
            if (FTxnCode == u"TXNCOPI07"_s || FTxnCode == u"TXNPURI08"_s || FTxnCode == u"TXNMOCI12"_s) {
                Other_B = element(opt, 5);
                TransDate_B = element(opt, 6);
                confirmDateNew = text(opt, 7);
            } else {
                TransDate_B = element(opt, 5);
                confirmDateNew = text(opt, 6);
            }
        }
        // A confirm date that is no day of the calendar would be written into every
        // table the run touches: refused before any line is.
        if (!confirmDateNew.isEmpty()
            && !(confirmDateNew.size() == 8 && QDate::fromString(confirmDateNew, u"yyyyMMdd"_s).isValid()))
            throw plat::Error(u"確認日期 "_s + confirmDateNew + u" 不是正確的日期"_s);
        result = true;
    } catch (const plat::Abort &) {
        setQrErrorDescript(u"ExtractOption Error! Operation aborted"_s);
    } catch (const std::exception &e) {
        setQrErrorDescript(u"ExtractOption Error! "_s + plat::errorText(e));
    }
    confirmDate = confirmDateNew;
    return result;
}

// A null role keeps the member as it is, while an empty but non-null one blanks it, which tells
// the other methods that the column does not exist. A derived engine can so pass only the roles it
// wants to change.
void TbaseTxnDM::setTableRoles(const TableRoles &xRoles)
{
    const std::pair<QString *, const QString *> roles[] = { { &sMTable, &xRoles.master },
        { &sMFldSlipType, &xRoles.masterType }, { &sMFldSlipCode, &xRoles.masterCode },
        { &sMFldConfirmStatus, &xRoles.masterStatus }, { &sMFldTransDate, &xRoles.masterTransDate },
        { &sMFldSlipDate, &xRoles.masterSlipDate }, { &sMFldTransUserID, &xRoles.masterTransUser },
        { &sMOtherField, &xRoles.masterOther }, { &sMFldEasyStatus, &xRoles.masterEasyStatus },
        { &sDTable, &xRoles.detail }, { &sDFldSlipType, &xRoles.detailType },
        { &sDFldSlipCode, &xRoles.detailCode }, { &sDFldSlipSeq, &xRoles.detailSeq },
        { &sDFldConfirmStatus, &xRoles.detailStatus }, { &sDFldTransDate, &xRoles.detailTransDate },
        { &sDFldTransUserID, &xRoles.detailTransUser }, { &sDOtherField, &xRoles.detailOther } };
    for (const auto &[member, value] : roles)
        if (!value->isNull())
            *member = *value;
}

// Turns the first CMSMA row into "name=value" lines: column MA011 becomes SYS011. An empty table
// still counts as loaded, and its values then read as empty text; only a failing query returns
// false and ends the run.
bool TbaseTxnDM::LoadSystemValues()
{
    bool result = false;
    try {
        FSystemValue.clear();
        Query1.close();
        Query1.setSQL(u"Select * from $$CMSMA CMSMA "_s);
        TransSqlCommand(Query1);
        Query1.open();
        Query1.first();
        if (Query1.active() && !Query1.isEmpty())
            for (plat::db::Field *field : Query1.fields()) {
                const QString name = field->fieldName();
                if (name.size() == 5 && name.startsWith(u"MA"_s, Qt::CaseInsensitive))
                    FSystemValue.append(u"SYS"_s + name.mid(2, 3) + u'=' + field->asString());
            }
        Query1.close();
        result = true;
    } catch (const std::exception &e) {
        setQrErrorDescript(u"無法取得公用參數值"_s);
        WriteToAlertFile(u"確認段:"_s + FTxnCode + u" 無法取得公用參數值-"_s + plat::errorText(e));
    }
    Counter = FDataModule ? FDataModule->Counter.get() : nullptr;
    return result;
}

// Names are compared without regard to case, so "Sys011" finds "SYS011". An unknown name gives an
// empty text, and that answer is cached as well.
QString TbaseTxnDM::GetSystemValue(const QString &xValue) const
{
    // A list changed or loaded again since is a list of its own: what was found in the old one goes.
    if (FSystemValueSeen.constData() != FSystemValue.constData()
        || FSystemValueSeen.size() != FSystemValue.size()) {
        FSystemValueFound.clear();
        // The copy shares its buffer with FSystemValue. It keeps that buffer alive, so the address
        // cannot be reused, and forces the next change of FSystemValue into a new one; this is
        // what makes the pointer comparison above reliable.
        FSystemValueSeen = FSystemValue;
    }
    if (const auto found = FSystemValueFound.constFind(xValue); found != FSystemValueFound.cend())
        return *found;
    QString value;
    for (const QString &line : FSystemValue) {
        const qsizetype at = line.indexOf(u'=');
        if (QStringView(line).left(at).compare(xValue, Qt::CaseInsensitive) == 0) {
            value = line.mid(at + 1);
            break;
        }
    }
    FSystemValueFound.insert(xValue, value);
    return value;
}

// Works out the earliest posting date the transaction code allows, as a rule the first day of a
// month held in the system values. A single run takes that date as TransDate; a batch only raises
// the lower end of its range to it.
void TbaseTxnDM::DefaultDate()
{
    auto first = [this](const QString &p) -> QString { return GetSystemValue(p) + u"01"_s; };
    QString f;
    bool apply = true;
    if (FTxnCode == u"TXNPALI12"_s || FTxnCode == u"TXNPALI15"_s || FTxnCode == u"TXNPALI19"_s
        || FTxnCode == u"TXNPALI20"_s) {
        f = first(u"Sys022"_s);
        if (FBatch && (FTxnCode == u"TXNPALI12"_s || FTxnCode == u"TXNPALI15"_s)) {
            Query1.close();
            Query1.setSQL(u"SELECT MA012,MA013  \r\nFROM $$PALMA PALMA "_s);
            TransSqlCommand(Query1);
            Query1.open();
            const QString day = plat::trim(
                Query1.fieldByName(FTxnCode == u"TXNPALI12"_s ? u"MA012"_s : u"MA013"_s).asString());
            Query1.close();
            // A cut-off day other than "01" belongs to the month before: with a first day of
            // 20240301 and day "26" the date becomes 20240226.
            if (day != u"01"_s)
                f = YmdAdd(f, u"M"_s, -1).left(6) + day;
        }
    } else if (FTxnCode == u"TXNNOTI02"_s) {
        f = first(u"Sys021"_s);
    } else if (FTxnCode == u"TXNINVI06"_s) {
        f = first(u"Sys011"_s);
    } else if (FTxnCode == u"TXNACRI02"_s || FTxnCode == u"TXNACRI03"_s || FTxnCode == u"TXNACRI06"_s) {
        // The later of two months wins. They are compared as text, which gives date order only
        // while both are year and month digits of the same length.
        f = QString(std::max(GetSystemValue(u"Sys027"_s), GetSystemValue(u"Sys028"_s))) + u"01"_s;
    } else if (FTxnCode == u"TXNACPI02"_s || FTxnCode == u"TXNACPI03"_s) {
        f = QString(std::max(GetSystemValue(u"Sys029"_s), GetSystemValue(u"Sys030"_s))) + u"01"_s;
    } else if (FFlag != 0 || confirmDateNew.isEmpty()) {
        // The day after the frozen date counts if that date lies past the first of the month:
        // 20240331 against 20240301 gives 20240401, while 20240215 against 20240301 gives
        // 20240301.
        const QString frozen = GetSystemValue(u"Sys013"_s);
        const QString month = first(u"Sys011"_s);
        f = YmdToDate(frozen) > YmdToDate(month) ? YmdAdd(frozen, u"D"_s, 1) : month;
    } else {
        apply = false;
    }
    if (!apply)
        return;
    if (FBatch) {
        // The low end only ever moves up; the first and third elements are passed on as they came.
        // A low end of 20240101 with a limit of 20240301 becomes 20240301, one of 20240315 stays.
        QVariantList range = TransDate_B.toList();
        QString low = range.value(1).toString();
        if (YmdToDate(f) > YmdToDate(low))
            low = f;
        TransDate_B = QVariantList { range.value(0), low, range.value(2) };
    } else {
        TransDate = f;
    }
}

// One hook for the whole process, handed out by reference so that a caller can install it. While
// it is empty, endUpdaterCall reports nothing.
SilentUpdaterHook &SilentUpdaterCalls()
{
    static SilentUpdaterHook hook;
    return hook;
}

// Opens the bracket around one updater call. The marks are cleared so that an earlier call cannot
// speak for this one, and the returned row count must be passed on to endUpdaterCall.
qint64 TbaseTxnDM::startUpdaterCall(TBaseUpdateUnit &xUpdater)
{
    xUpdater.FCodesCompared = 0;
    xUpdater.FCodeMatched = false;
    xUpdater.FStaleRow = false;
    return Database1.rowsWritten();
}

// Closes the bracket. A stale row noted by a failed updater is kept in FLineStale, so PostLine can
// retry even though the exception it sees is a general one. The hook is told of an updater that
// reported success although it compared codes, matched none and wrote no row.
void TbaseTxnDM::endUpdaterCall(
    const TBaseUpdateUnit &xUpdater, qint64 xWritten, bool xResult, const char *xType)
{
    if (!xResult && xUpdater.FStaleRow)
        FLineStale = true;
    const SilentUpdaterHook &hook = SilentUpdaterCalls();
    if (!hook || !xResult || xUpdater.FCodesCompared == 0 || xUpdater.FCodeMatched
        || Database1.rowsWritten() != xWritten)
        return;
    int status = 0;
    // The demangled name is allocated with malloc and has to go back through free, which accepts
    // null as well. If demangling fails, the raw type name is reported.
    char *name = abi::__cxa_demangle(xType, nullptr, nullptr, &status);
    const QString updater = QString::fromLatin1(status == 0 && name ? name : xType);
    std::free(name);
    hook(FTxnCode, updater);
}

// Does not throw: any failure, a system value SYS001 that is no number included, comes back as the
// text "ERROR", so a caller must test for it before using the number as a key.
QString TbaseTxnDM::GetSeqNo(
    const QVariant &xValue, const QString &xName, const QString &xKeyFields, const QString &xDate)
{
    try {
        const QString keys = StripOrderDirections(xKeyFields);
        bool ok = false;
        const int kind = GetSystemValue(u"Sys001"_s).toInt(&ok);
        if (!ok)
            throw plat::ConvertError(u"'%1' is not a valid integer value"_s.arg(GetSystemValue(u"Sys001"_s)));
        const QString date = DateToStrByKind(kind, QString(), YmdToDate(xDate));
        QString number;
        if (FDataModule && FDataModule->GetAutoNo(xName, keys, xValue, date, FDBName, number))
            return number;
        return u"ERROR"_s;
    } catch (const std::exception &e) {
        writeLog(u"Call dm.GetAutoNo error ! "_s);
        WriteToAlertFile(FTxnCode + plat::errorText(e));
        return u"ERROR"_s;
    }
}

// Counter is filled in by LoadSystemValues, so a call before that step, or without a data module,
// throws.
QVariant TbaseTxnDM::GetCounter(const QString &xAction, const QVariant &xChildValue)
{
    if (!Counter)
        throw plat::Error(u"Counter module not available"_s);
    return Counter->GetCounter(xAction, xChildValue, QVariantList { ReadCompanyID(), FDBName });
}

// Replaces the "$$" before table names by the database name: with database X, $$NOTTD becomes
// X..NOTTD, or X.NOTTD under Access. An empty name just removes the marks. It has to run after
// setSQL and before the query is opened or executed.
void TbaseTxnDM::TransSqlCommand(plat::db::Query &xQuery) const
{
    ExpandDollars(xQuery,
        plat::trim(FDBName).isEmpty() ? QString() : FDBName + (FSQLType == dtACCESS ? u"."_s : u".."_s));
}

void TbaseTxnDM::prepareOn(
    plat::db::Query &xQuery, const QStringList &xLines, const QList<std::pair<QString, QVariant>> &xValues)
{
    xQuery.close();
    xQuery.setSQL(xLines.join(u"\r\n"_s));
    TransSqlCommand(xQuery);
    for (const auto &[name, value] : xValues)
        xQuery.paramByName(name).setValue(value);
}

// Leaves the cursor on the first row and the query open, so the caller can read the fields; false
// means that no row matched.
bool TbaseTxnDM::openOn(
    plat::db::Query &xQuery, const QStringList &xLines, const QList<std::pair<QString, QVariant>> &xValues)
{
    prepareOn(xQuery, xLines, xValues);
    xQuery.open();
    xQuery.first();
    return !xQuery.isEmpty();
}

// Gives no word on how many rows were hit. Where a statement must find its row, PrepareAndExec is
// the one to use.
void TbaseTxnDM::execOn(
    plat::db::Query &xQuery, const QStringList &xLines, const QList<std::pair<QString, QVariant>> &xValues)
{
    prepareOn(xQuery, xLines, xValues);
    xQuery.execSQL();
    xQuery.close();
}

void TbaseTxnDM::ExpandDollars(plat::db::Query &xQuery, const QString &xReplacement)
{
    ExpandQueryMacros(xQuery, xReplacement, std::nullopt);
}

// The date a reversed document falls back to; empty when the master has no slip date column.
QString TbaseTxnDM::SlipDateValue() const
{
    return sMFldSlipDate.isEmpty() ? QString() : QrySourceM.fieldByName(sMFldSlipDate).asString();
}

// ----- run log

void TbaseTxnDM::BeginLog()
{
    FLogStr.clear();
    FLogStr << u"公司別DB: "_s + FDBName << u"UserID  : "_s + FUserID << u"程式代號: "_s + FTxnCode
            << u"確認動作: "_s
            + (FAction == u"A"_s        ? u"Confirm"_s
                    : FAction == u"B"_s ? u"UnConfirm"_s
                                        : QString());
}

void TbaseTxnDM::writeLog(const QString &xMsg, const QString &xTable, const QString &xKeyValue)
{
    // Steps are noted only when the log is kept, whereas WriteToAlertFile adds to the same list in
    // any case.
    if (FKeepLog != u"Y"_s)
        return;
    const QString time = plat::now().time().toString(u"hh:mm:ss"_s);
    if (!xKeyValue.isEmpty())
        FLogStr.append(plat::format(u"%s -> %s (%s: %s)"_s, { time, xMsg, xTable, xKeyValue }));
    else
        FLogStr.append(plat::format(u"%s -> %s"_s, { time, xMsg }));
}

bool TbaseTxnDM::WriteToAlertFile(const QString &xStr)
{
    FLogStr.append(xStr);
    return true;
}

bool TbaseTxnDM::FlushLog()
{
    // Returns false when no log is kept too, so DoIt asks for "Y" before it takes false as a
    // failed write. The list is emptied even if storing failed.
    if (FKeepLog != u"Y"_s || !FDataModule)
        return false;
    const bool stored = FDataModule->SetSysmsg(FTxnCode, FDataModule->CompanyID, FDataModule->UserID(),
        Glb ? Glb->ComputerName : QString(), FLogStr.join(u"\r\n"_s));
    FLogStr.clear();
    return stored;
}

// ----- master and line statements

void TbaseTxnDM::DocumentFailed(const QString &xStep, const QString &xMessage)
{
    // One entry in FDocumentFailures is enough to make the run fail. The key is read from the
    // current master row, so this must be called before QrySourceM moves on.
    QString key = QrySourceM.fieldByName(sMFldSlipType).asString() + u'-'
        + QrySourceM.fieldByName(sMFldSlipCode).asString();
    if (!sMOtherField.isEmpty())
        key += u'-' + QrySourceM.fieldByName(sMOtherField).asString();
    QString line = u"單據 "_s + plat::trim(key) + u" 未完成: "_s + xStep;
    if (!xMessage.isEmpty())
        line += u": "_s + xMessage;
    FDocumentFailures << line;
    WriteToAlertFile(u"確認段:"_s + FTxnCode + u' ' + line);
}

// Collects text only; the verdict comes from FRollbacks, which PostLine raises alongside each
// call.
void TbaseTxnDM::LineFailed(const QString &xReason)
{
    QString key = QrySourceM.fieldByName(sMFldSlipType).asString() + u'-'
        + QrySourceM.fieldByName(sMFldSlipCode).asString();
    if (!sMOtherField.isEmpty())
        key += u'-' + QrySourceM.fieldByName(sMOtherField).asString();
    // Without a sequence column, the count of lines posted so far in the document stands in for
    // the line number.
    const QString seq = !sDFldSlipSeq.isEmpty() && QrySourceD.findField(sDFldSlipSeq)
        ? plat::trim(QrySourceD.fieldByName(sDFldSlipSeq).asString())
        : QString::number(FBodyTotal);
    const QString line = LangText(u"單據 %1 第 %2 行失敗: %3"_s, u"Document %1 line %2 failed: %3"_s)
                             .arg(plat::trim(key), seq, xReason);
    FLineFailures << line;
    AppendProgramLog(FTxnCode + u' ' + line);
}

QString TbaseTxnDM::MasterKeyText() const
{
    QString key = QrySourceM.fieldByName(sMFldSlipType).asString() + u' '
        + QrySourceM.fieldByName(sMFldSlipCode).asString();
    if (!sMOtherField.isEmpty())
        key += u' ' + QrySourceM.fieldByName(sMOtherField).asString();
    return key;
}

// The FLAG conditions in the statements rely on this: if another run changed the row, no row
// matches and the update becomes an error instead of passing unnoticed.
void TbaseTxnDM::PrepareAndExec(plat::db::Query &xQuery, bool xRaiseOnNone)
{
    if (xQuery.execSQL() < 1 && xRaiseOnNone)
        throw plat::Error(kAffectNoRows);
}

// Builds the master query from the keys or ranges. Status "U" is accepted next to the expected
// one, so a document that an earlier run left in process is picked up again.
void TbaseTxnDM::OpenMasterSource()
{
    QrySourceM.close();
    QString w;
    if (!noStatusCheck(FTxnCode))
        w = plat::format(u"(%s=:STATUS_1 or %s=:STATUS_2) "_s, { sMFldConfirmStatus, sMFldConfirmStatus });
    const bool pali = FTxnCode == u"TXNPALI12"_s || FTxnCode == u"TXNPALI15"_s || FTxnCode == u"TXNPALI19"_s
        || FTxnCode == u"TXNPALI20"_s;
    // The keys of one document are bound, never quoted into the text.
    bool bindType = false, bindCode = false, bindOther = false;
    if (!FBatch) {
        if (!slipType.isEmpty()) {
            join(w, sMFldSlipType + u"=:SLIPTYPE"_s);
            bindType = true;
        }
        join(w, sMFldSlipCode + u"=:SLIPCODE"_s);
        bindCode = true;
        if (!sMOtherField.isEmpty()) {
            join(w, sMOtherField + u"=:OTHERKEY"_s);
            bindOther = true;
        }
    } else if (pali) {
        // For the payroll codes the batch options change meaning: slipCode_B is the range of the
        // type column and TransDate_B that of the code column.
        join(w, rangeCondition(sMFldSlipType, slipCode_B));
        if (!sMFldSlipCode.isEmpty())
            join(w, rangeCondition(sMFldSlipCode, TransDate_B));
        if ((FTxnCode == u"TXNPALI19"_s || FTxnCode == u"TXNPALI20"_s) && !sMOtherField.isEmpty()
            && !slipType.isEmpty()) {
            // In these two codes the slip type option restricts the third key, not the type
            // column, yet it goes under the same parameter name.
            join(w, sMOtherField + u"=:SLIPTYPE"_s);
            bindType = true;
        }
    } else {
        if (!slipType.isEmpty()) {
            join(w, sMFldSlipType + u"=:SLIPTYPE"_s);
            bindType = true;
        }
        join(w, rangeCondition(sMFldSlipCode, slipCode_B));
        if (!sMFldTransDate.isEmpty())
            join(w, rangeCondition(sMFldTransDate, TransDate_B));
        if (!sMOtherField.isEmpty() && Other_B.isValid() && !Other_B.isNull())
            join(w, rangeCondition(sMOtherField, Other_B));
    }
    if (FTxnCode == u"TXNINVI05"_s)
        w += w.isEmpty() ? u" TA009='11' "_s : u" and TA009='11' "_s;
    else if (FTxnCode == u"TXNINVI08"_s)
        w += w.isEmpty() ? u" TA009='12' "_s : u" and TA009='12' "_s;
    // Limits the query to the row version the caller saw. If the document has changed since,
    // nothing is found and DoIt asks WhyNotPosted for the reason.
    if (!noStatusCheck(FTxnCode) && FFlag != 0)
        w += (w.isEmpty() ? u" FLAG="_s : u" and FLAG="_s) + QString::number(FFlag);

    QString order;
    // Where documents share their first two keys, a reversal takes the third key from high to low,
    // so later entries are undone before the earlier ones.
    const bool desc = FAction == u"B"_s;
    if (FTxnCode == u"TXNPALI20"_s)
        order = desc ? u" order by TD001 asc,TD003 asc,TD002 desc "_s : u" order by TD001,TD003,TD002 "_s;
    else if (FTxnCode == u"TXNPALI19"_s)
        order = desc ? u" order by TE001 asc,TE003 asc,TE002 desc "_s : u" order by TE001,TE003,TE002 "_s;
    else if (FTxnCode == u"TXNCOPI07"_s || FTxnCode == u"TXNPURI08"_s || FTxnCode == u"TXNMOCI12"_s)
        order = plat::format(desc ? u" order by %s ASC, %s ASC, %s DESC"_s : u" order by %s, %s, %s"_s,
            { sMFldSlipType, sMFldSlipCode, sMOtherField });
    else if (sMFldSlipType == sMFldSlipCode)
        order = plat::format(u" order by %s"_s, { sMFldSlipCode });
    else
        order = plat::format(u" order by %s, %s"_s, { sMFldSlipType, sMFldSlipCode });

    QStringList lines { u"select * from  "_s + u"$$"_s + sMTable };
    if (!w.isEmpty())
        lines << u" where "_s + w;
    lines << order;
    QrySourceM.setSQL(lines.join(u"\r\n"_s));
    TransSqlCommand(QrySourceM);
    // Parameters are bound only where the matching condition went into the text above; the two
    // sets of tests must stay the same.
    if (!noStatusCheck(FTxnCode)) {
        QrySourceM.paramByName(u"STATUS_1"_s).setAsString(TargetConfirmStatus);
        QrySourceM.paramByName(u"STATUS_2"_s).setAsString(u"U"_s);
    }
    if (bindType)
        QrySourceM.paramByName(u"SLIPTYPE"_s).setAsString(slipType);
    if (bindCode)
        QrySourceM.paramByName(u"SLIPCODE"_s).setAsString(slipCode);
    if (bindOther)
        QrySourceM.paramByName(u"OTHERKEY"_s).setAsString(Other);
    QrySourceM.open();
}

// Reopens the line query for the current master. Its SQL comes from prepareDetailSQL, which must
// name the parameters after the detail key columns; the type parameter may be left out, the code
// parameter may not.
void TbaseTxnDM::prepareDetailSourceData()
{
    QrySourceD.close();
    if (!sDFldSlipType.isEmpty() && QrySourceD.parameters().findParam(sDFldSlipType))
        QrySourceD.paramByName(sDFldSlipType).setValue(QrySourceM.fieldByName(sMFldSlipType).value());
    QrySourceD.paramByName(sDFldSlipCode).setValue(QrySourceM.fieldByName(sMFldSlipCode).value());
    if (!sMOtherField.isEmpty())
        QrySourceD.paramByName(sDOtherField).setValue(QrySourceM.fieldByName(sMOtherField).value());
    QrySourceD.open();
}

// Marks the master "U" and moves its FLAG on, which claims it against any run that read the old
// FLAG. With a form's dataset in qryMaster the values are posted through that dataset, and neither
// status nor FLAG is set here. Errors are logged and thrown again, so that DoIt's transaction
// rolls back.
void TbaseTxnDM::LockMaster()
{
    try {
        if (!sMFldTransDate.isEmpty()) {
            // A reversal works with the date the document was confirmed on, and a confirm without
            // a given date takes the one already in the master. The lines posted later use this
            // same confirmDate.
            if (FTxnCode == u"TXNINVI06"_s || FAction == u"B"_s
                || (FAction == u"A"_s && confirmDate.isEmpty()))
                confirmDate = QrySourceM.fieldByName(sMFldTransDate).asString();
        }
        if (qryMaster) {
            qryMaster->edit();
            if (!sMFldTransDate.isEmpty()) {
                if (FAction == u"A"_s)
                    SetField(&qryMaster->fieldByName(sMFldTransDate), confirmDate, true);
                else if (FAction == u"B"_s && !(Glb && Glb->IsRHMode))
                    SetField(&qryMaster->fieldByName(sMFldTransDate), SlipDateValue(), true);
            }
            if (!sMFldTransUserID.isEmpty())
                SetField(&qryMaster->fieldByName(sMFldTransUserID), FUserID, true);
            if (qryMaster->findField(u"COMPANY"_s))
                SetField(&qryMaster->fieldByName(u"COMPANY"_s), ReadCompanyID(), true);
            if (qryMaster->findField(u"MODIFIER"_s))
                SetField(&qryMaster->fieldByName(u"MODIFIER"_s), FUserID, true);
            if (qryMaster->findField(u"MODI_DATE"_s))
                SetField(&qryMaster->fieldByName(u"MODI_DATE"_s), today(), true);
            qryMaster->post();
            qryMaster->applyUpdates();
            return;
        }
        QStringList lines;
        if (!sMFldTransDate.isEmpty())
            lines << plat::format(u"update $$%s set %s=:NEWDATE, %s=:NEWSTATUS, FLAG=:NEWFLAG"_s,
                { sMTable, sMFldTransDate, sMFldConfirmStatus });
        else
            lines << plat::format(
                u"update $$%s set %s=:NEWSTATUS, FLAG=:NEWFLAG"_s, { sMTable, sMFldConfirmStatus });
        if (!sMFldTransUserID.isEmpty())
            lines << plat::format(u",%s=:TRANSUSERID "_s, { sMFldTransUserID });
        lines << u" ,COMPANY=:COMPANY,MODIFIER=:MODIFIER ,MODI_DATE=:MODI_DATE "_s;
        // The status as read too: a run that confirmed the document meanwhile
        // leaves FLAG as it was.
        const plat::db::Field &status = QrySourceM.fieldByName(sMFldConfirmStatus);
        lines << u" where FLAG=:OLDFLAG and "_s + masterKeyCondition();
        // A null status is left out because "= null" matches no row in SQL, and the lock would
        // always seem lost.
        if (!status.isNull())
            lines << plat::format(u" and %s=:OLDSTATUS "_s, { sMFldConfirmStatus });
        Query2.close();
        Query2.setSQL(lines.join(u"\r\n"_s));
        TransSqlCommand(Query2);
        if (!status.isNull())
            Query2.paramByName(u"OLDSTATUS"_s).setValue(status.value());
        if (!sMFldTransDate.isEmpty())
            Query2.paramByName(u"NEWDATE"_s).setAsString(FAction == u"A"_s ? confirmDate : SlipDateValue());
        if (!sMFldTransUserID.isEmpty())
            Query2.paramByName(u"TRANSUSERID"_s).setAsString(FUserID);
        Query2.paramByName(u"COMPANY"_s).setAsString(ReadCompanyID());
        Query2.paramByName(u"MODIFIER"_s).setAsString(FUserID);
        Query2.paramByName(u"MODI_DATE"_s).setAsString(today());
        const int flag = QrySourceM.fieldByName(u"FLAG"_s).asInteger();
        Query2.paramByName(u"OLDFLAG"_s).setAsInteger(flag);
        // UnlockMaster works out this same value from the FLAG that was read and so recognises the
        // mark of its own run.
        Query2.paramByName(u"NEWFLAG"_s).setAsInteger(nextFlag(flag));
        Query2.paramByName(u"NEWSTATUS"_s).setAsString(u"U"_s);
        bindMasterKey(Query2);
        PrepareAndExec(Query2, true);
    } catch (const std::exception &e) {
        Query2.close();
        const QString message = plat::errorText(e);
        if (message == kAffectNoRows)
            writeLog(u"Skipped.(modified by others): "_s, sMTable, MasterKeyText());
        else
            writeLog(u"  Failed: "_s + message, sMTable, MasterKeyText());
        WriteToAlertFile(u"確認段:"_s + FTxnCode + message);
        throw;
    }
}

// Goes with bindMasterKey: the parameter names SLIPTYPE, SLIPCODE and Other must be the same in
// both, and Other appears only where there is a third key.
QString TbaseTxnDM::masterKeyCondition() const
{
    QString condition = plat::format(u"%s=:SLIPTYPE and %s=:SLIPCODE"_s, { sMFldSlipType, sMFldSlipCode });
    if (!sMOtherField.isEmpty())
        condition += plat::format(u" and %s=:Other "_s, { sMOtherField });
    return condition;
}

void TbaseTxnDM::bindMasterKey(plat::db::Query &xQuery) const
{
    xQuery.paramByName(u"SLIPTYPE"_s).setValue(QrySourceM.fieldByName(sMFldSlipType).value());
    xQuery.paramByName(u"SLIPCODE"_s).setValue(QrySourceM.fieldByName(sMFldSlipCode).value());
    if (!sMOtherField.isEmpty())
        xQuery.paramByName(u"Other"_s).setValue(QrySourceM.fieldByName(sMOtherField).value());
}

// Puts status, date and user back to what QrySourceM read before the lock. DoIt calls it only when
// nothing of the document was committed. That no row matches is no error here: someone else has
// changed the document and their values stay.
void TbaseTxnDM::UnlockMaster()
{
    if (qryMaster)
        return; // a form's master is not marked "U"
    plat::db::Transaction transaction(Database1);
    try {
        QStringList sets { plat::format(u"%s=:OLDSTATUS"_s, { sMFldConfirmStatus }) };
        if (!sMFldTransDate.isEmpty())
            sets << plat::format(u"%s=:OLDDATE"_s, { sMFldTransDate });
        if (!sMFldTransUserID.isEmpty())
            sets << plat::format(u"%s=:OLDUSER"_s, { sMFldTransUserID });
        QStringList lines { u"update $$"_s + sMTable + u" set "_s + sets.join(u',') + u", FLAG=:NEWFLAG"_s };
        // Only while the document is still as this run marked it: a run that
        // confirmed it meanwhile keeps its status.
        lines << u" where FLAG=:LOCKFLAG and "_s + sMFldConfirmStatus + u"='U' and "_s + masterKeyCondition();
        Query2.close();
        Query2.setSQL(lines.join(u"\r\n"_s));
        TransSqlCommand(Query2);
        Query2.paramByName(u"OLDSTATUS"_s).setValue(QrySourceM.fieldByName(sMFldConfirmStatus).value());
        if (!sMFldTransDate.isEmpty())
            Query2.paramByName(u"OLDDATE"_s).setValue(QrySourceM.fieldByName(sMFldTransDate).value());
        if (!sMFldTransUserID.isEmpty())
            Query2.paramByName(u"OLDUSER"_s).setValue(QrySourceM.fieldByName(sMFldTransUserID).value());
        // FLAG moves on a second time instead of going back to the value read, so a run that read
        // the master before the lock still finds a changed row.
        const int locked = nextFlag(QrySourceM.fieldByName(u"FLAG"_s).asInteger());
        Query2.paramByName(u"LOCKFLAG"_s).setAsInteger(locked);
        Query2.paramByName(u"NEWFLAG"_s).setAsInteger(nextFlag(locked));
        bindMasterKey(Query2);
        Query2.execSQL();
        Query2.close();
        transaction.commit();
    } catch (const std::exception &e) {
        // The master stays "U": a later run takes it as in process.
        Query2.close();
        writeLog(u"  Failed: "_s + plat::errorText(e), sMTable, MasterKeyText());
        rollbackLogged(transaction);
    }
}

// Marks the current line with the new status. The SQL is built at the first line of a document and
// then only bound again for the others. The FLAG read with the line is part of the condition, so a
// line changed meanwhile matches no row. Failures are logged and returned as false, which PostLine
// turns into a rollback.
bool TbaseTxnDM::UpdateDetailStatus()
{
    bool result = false;
    // A reversal leaves the line's date alone; only a confirm writes it.
    const bool withDate = FAction == u"A"_s && !sDFldTransDate.isEmpty();
    try {
        if (!FDetailStatusReady) {
            QStringList lines;
            if (withDate)
                lines << plat::format(u"update $$%s set %s=:NEWDATE, %s=:NEWSTATUS, FLAG=:NEWFLAG"_s,
                    { sDTable, sDFldTransDate, sDFldConfirmStatus });
            else
                lines << plat::format(
                    u"update $$%s set %s=:NEWSTATUS, FLAG=:NEWFLAG"_s, { sDTable, sDFldConfirmStatus });
            if (!sDFldTransUserID.isEmpty())
                lines << plat::format(u",%s=:TRANSUSERID "_s, { sDFldTransUserID });
            lines << u" ,COMPANY=:COMPANY,MODIFIER=:MODIFIER ,MODI_DATE=:MODI_DATE "_s;
            lines << plat::format(u" where FLAG=:OLDFLAG and %s=:SLIPTYPE and %s=:SLIPCODE "_s,
                { sDFldSlipType, sDFldSlipCode });
            if (!sDFldSlipSeq.isEmpty())
                lines << plat::format(u" and %s=:SLIPSEQ "_s, { sDFldSlipSeq });
            if (!sDOtherField.isEmpty())
                lines << plat::format(u" and %s=:Other "_s, { sDOtherField });
            FDetailStatusKeys.clear();
            // These codes need more columns in the condition to narrow the update to the line at
            // hand.
            if (FTxnCode == u"TXNMOCI02"_s) {
                lines << u" and TB006=:TB006 "_s;
                FDetailStatusKeys << u"TB006"_s;
            } else if (FTxnCode == u"TXNMOCI12"_s) {
                lines << u" and TP004=:TP004 and TP007=:TP007 and TP104=:TP104 and TP107=:TP107 "_s;
                FDetailStatusKeys << u"TP004"_s << u"TP007"_s << u"TP104"_s << u"TP107"_s;
            }
            FDetailStatus.setSQL(lines.join(u"\r\n"_s));
            TransSqlCommand(FDetailStatus);
            // The line's key values: parameter, then the column it takes.
            FDetailStatusBinds.clear();
            // Pairs each parameter with its source column once, so that posting a line needs no
            // further decisions. The pairs belong to this SQL text and are therefore rebuilt
            // together with it.
            const auto bindColumn = [this](const QString &xParam, const QString &xColumn) {
                FDetailStatusBinds.emplace_back(FDetailStatus.paramByName(xParam), xColumn);
            };
            bindColumn(u"SLIPTYPE"_s, sDFldSlipType);
            bindColumn(u"SLIPCODE"_s, sDFldSlipCode);
            if (!sDFldSlipSeq.isEmpty())
                bindColumn(u"SLIPSEQ"_s, sDFldSlipSeq);
            if (!sDOtherField.isEmpty())
                bindColumn(u"Other"_s, sDOtherField);
            for (const QString &column : std::as_const(FDetailStatusKeys))
                bindColumn(column, column);
            FDetailStatusReady = true;
        }
        plat::db::Query &q = FDetailStatus;
        if (withDate)
            q.paramByName(u"NEWDATE"_s).setAsString(confirmDate);
        if (!sDFldTransUserID.isEmpty())
            q.paramByName(u"TRANSUSERID"_s).setAsString(FUserID);
        q.paramByName(u"COMPANY"_s).setAsString(ReadCompanyID());
        q.paramByName(u"MODIFIER"_s).setAsString(FUserID);
        q.paramByName(u"MODI_DATE"_s).setAsString(today());
        for (auto &[param, column] : FDetailStatusBinds)
            param.setValue(QrySourceD.fieldByName(column).value());
        const int flag = QrySourceD.fieldByName(u"FLAG"_s).asInteger();
        q.paramByName(u"OLDFLAG"_s).setAsInteger(flag);
        q.paramByName(u"NEWFLAG"_s).setAsInteger(nextFlag(flag));
        q.paramByName(u"NEWSTATUS"_s).setAsString(FNewConfirmStatus);
        PrepareAndExec(q, true);
        result = true;
    } catch (const std::exception &e) {
        WriteToAlertFile(u"確認段:"_s + FTxnCode + plat::errorText(e));
        result = false;
    }
    return result;
}

// The last step of a document, run when all its lines are through. The condition holds only the
// key, with no FLAG or old status, so it depends on the lock still being held; DoIt checks that
// before it commits. A master that cannot be found throws.
void TbaseTxnDM::UpdateMasterStatus()
{
    // These codes write the date again together with the final status; TXNMOCI06 does so only if
    // the document ends on the plain "Y" or "N".
    const bool withDate = FTxnCode == u"TXNPURI13"_s || FTxnCode == u"TXNMOCI11"_s
        || FTxnCode == u"TXNPURI09"_s
        || (FTxnCode == u"TXNMOCI06"_s
            && ((FAction == u"A"_s && FNewConfirmStatus == u"Y"_s)
                || (FAction == u"B"_s && FNewConfirmStatus == u"N"_s)));
    try {
        const QString newDate = FAction == u"A"_s ? confirmDate : SlipDateValue();
        if (qryMaster) {
            qryMaster->edit();
            if (withDate && !sMFldTransDate.isEmpty())
                SetField(&qryMaster->fieldByName(sMFldTransDate), newDate, true);
            SetField(&qryMaster->fieldByName(sMFldConfirmStatus), FNewConfirmStatus, true);
            qryMaster->post();
            qryMaster->applyUpdates();
            return;
        }
        QStringList lines;
        if (withDate)
            lines << plat::format(u"update $$%s set %s=:NEWDATE,%s=:NEWSTATUS "_s,
                { sMTable, sMFldTransDate, sMFldConfirmStatus });
        else
            lines << plat::format(u"update $$%s set %s=:NEWSTATUS"_s, { sMTable, sMFldConfirmStatus });
        lines << u"where "_s + masterKeyCondition();
        Query2.close();
        Query2.setSQL(lines.join(u"\r\n"_s));
        TransSqlCommand(Query2);
        if (withDate)
            Query2.paramByName(u"NEWDATE"_s).setAsString(newDate);
        Query2.paramByName(u"NEWSTATUS"_s).setAsString(FNewConfirmStatus);
        bindMasterKey(Query2);
        PrepareAndExec(Query2, true);
    } catch (const std::exception &e) {
        Query2.close();
        writeLog(u"  Failed: "_s + plat::errorText(e), sMTable, MasterKeyText());
        WriteToAlertFile(u"確認段:"_s + FTxnCode + plat::errorText(e));
        throw;
    }
}

// Fills in an empty confirm date before the master is locked: today for style "E", else the date
// in the master. FCanDo stays true here; a check that sets it to false makes DoIt pass over the
// document.
void TbaseTxnDM::CheckPayStatus()
{
    if (confirmDate.isEmpty() && !sMFldTransDate.isEmpty())
        confirmDate = FStyle == u"E"_s ? today() : QrySourceM.fieldByName(sMFldTransDate).asString();
}

// ----- the run

void TbaseTxnDM::rollbackLogged(plat::db::Transaction &xTransaction, bool xCommitted)
{
    // After a commit there is nothing left to undo, so only a note is made. A rollback that fails
    // is logged and not thrown, which keeps the first error as the one reported.
    if (xCommitted) {
        writeLog(u"Rollback Failed: the transaction was committed."_s);
        return;
    }
    try {
        xTransaction.rollback();
        writeLog(u"Rollback OK."_s);
    } catch (const std::exception &e) {
        writeLog(u"Rollback Failed: "_s + plat::errorText(e));
    }
}

// Posts the current line. AfterCommit is called with "1" inside the transaction, "2" after the
// commit and "3" on failure, before the rollback. The method either returns or throws
// std::logic_error for a failed line, which DoIt catches to go on with the next; other exception
// types from the check before the transaction end the whole run.
void TbaseTxnDM::PostLine()
{
    FBodyTotal += 1;
    FTotal += 1;
    // A line's values are read before its transaction: when a row they were
    // worked out from changed meanwhile (a stale-row refusal), it is read and
    // posted again, from the counts and the source row it started from.
    const int bodyTotal = FBodyTotal, total = FTotal, rollbacks = FRollbacks, commits = FCommits;
    const int recNo = QrySourceD.recNo();
    for (int attempt = 1;; ++attempt) {
        if (attempt > 1) {
            FBodyTotal = bodyTotal;
            FTotal = total;
            FRollbacks = rollbacks;
            FCommits = commits;
            QrySourceD.setRecNo(recNo);
        }
        // Where the server tells it: whether another connection committed since.
        const qint64 version = Database1.dataVersion();
        FLineStale = false;
        FDoContinue = true;
        BeforeStartTransaction();
        if (!FDoContinue) {
            // No transaction was open, but the refusal counts as a rollback so that the run's
            // verdict turns to failed.
            FRollbacks += 1;
            LineFailed(LangText(u"單身處理前檢查未通過"_s, u"refused before its transaction"_s));
            throw std::logic_error("refused");
        }
        vMsg = QVariant();
        writeLog(u"Start Transaction"_s);
        plat::db::Transaction transaction(Database1);
        bool committed = false;
        try {
            CheckDocumentHeld();
            if (!AfterCommit(u"1"_s))
                throw plat::Error(u"確認段: Update detail failed !"_s);
            if (!UpdateDetailStatus())
                throw plat::Error(u"確認段: Update myself failed !"_s);
            if (!updateOtherTables())
                throw plat::Error(u"確認段: Update other tables failed !"_s);
            // Still this run's document when the line's work is done.
            CheckDocumentHeld();
            transaction.commit();
            committed = true;
            writeLog(u"Commit OK."_s);
            FCommits += 1;
            // An error from here on comes after the commit: the line is neither rolled back nor
            // tried again, and it adds one to FCommits as well as to FRollbacks.
            AfterCommit(u"2"_s);
            return;
        } catch (const std::exception &e) {
            AfterCommit(u"3"_s);
            writeLog(u"  Failed: "_s + plat::errorText(e));
            rollbackLogged(transaction, committed);
            // A retry makes sense only if nothing was committed and the document is still held.
            // Staleness shows either in the exception or, when an updater only returned false, in
            // FLineStale.
            const bool stale = !committed && !FDocumentLost && (FLineStale || IsStaleRefusal(e));
            if (stale && attempt < kStaleLineAttempts) {
                // The wait grows by 2 ms with each attempt up to 20 ms: 2 after the first, 6 after
                // the third, 20 from the tenth on. It is left out when the data version shows that
                // another commit has already arrived.
                writeLog(u"Retry: changed by another run meanwhile."_s);
                // A change the server has not shown yet is given a moment.
                if (version < 0 || Database1.dataVersion() == version)
                    QThread::msleep(unsigned(std::min(2 * attempt, 20)));
                continue;
            }
            FRollbacks += 1;
            // The updater that failed names its table and error; else the step that failed.
            const QStringList msg = vMsg.toStringList();
            const QString error = msg.value(0);
            // Element 0 of the message is the error and element 1 the table. An empty text or
            // "skip" means that the updater did not fail, so the exception's own text is used.
            QString reason = !error.isEmpty() && error != u"skip"_s ? msg.value(1) + u": "_s + error
                                                                    : plat::errorText(e);
            if (stale && !reason.contains(StaleRowText()))
                reason += u" ("_s + StaleRowText() + u')';
            LineFailed(reason);
            WriteToAlertFile(u"確認段:"_s + FTxnCode + plat::errorText(e));
            throw std::logic_error("failed");
        }
    }
}

// Without a lock object there is nothing to check. A lost lock sets FDocumentLost, which prevents
// a retry, ends the loop over the lines and keeps UnlockMaster from touching a master that another
// run may own by now.
void TbaseTxnDM::CheckDocumentHeld()
{
    if (!FDocumentLock || FDocumentLock->held())
        return;
    FDocumentLost = true;
    throw plat::Error(LangText(u"確認段: 單據已不在本作業鎖定中 (鎖定檔已被移除或取代), 作業停止"_s,
        u"the document is no longer held by this run (its lock file was removed or replaced): the run stops"_s));
}

// Returns false both when another run holds the document and when locking itself fails; either is
// entered as a document failure. On success the lock stays in FDocumentLock until DoIt leaves this
// master.
bool TbaseTxnDM::TakeDocument()
{
    QStringList keys { QrySourceM.fieldByName(sMFldSlipType).asString(),
        QrySourceM.fieldByName(sMFldSlipCode).asString() };
    if (!sMOtherField.isEmpty())
        keys << QrySourceM.fieldByName(sMOtherField).asString();
    // The table name in capitals and values without trailing blanks make equal documents give
    // equal keys. The separator U+001F keeps "A1" with "2" apart from "A" with "12".
    QStringList key { sMTable.toUpper() };
    for (const QString &value : std::as_const(keys))
        key << plat::trimRight(value);
    try {
        const QString database = plat::trim(FDBName).isEmpty() ? Database1.currentDatabase() : FDBName;
        // This run, then the runs it was started from: those share their documents with it.
        QList<const void *> runs;
        // Follows the chain of callers, so a chained run may take a document its starter already
        // holds. The test for a run already in the list ends the loop should the chain close on
        // itself.
        for (const TbaseTxnDM *run = this; run && !runs.contains(run); run = run->FCaller)
            runs << run;
        FDocumentLock = plat::db::DocumentLock::tryAcquire(Database1, database, key.join(u'\x1f'), runs);
    } catch (const std::exception &e) {
        DocumentFailed(LangText(u"單據鎖定失敗"_s, u"the document cannot be locked"_s), plat::errorText(e));
        return false;
    }
    if (FDocumentLock)
        return true;
    writeLog(u"Skipped.(held by another run): "_s, sMTable, MasterKeyText());
    DocumentFailed(LangText(u"正由其他作業確認或取消確認中"_s, u"another run is posting it"_s));
    return false;
}

// Reads the document again by key alone and puts into words why it could not be taken. xKeys are
// type, code and third key in that order; an xReadFlag of 0 means that the caller knows no earlier
// FLAG. An error while reading is returned as the reason.
QString TbaseTxnDM::WhyNotPosted(const QStringList &xKeys, int xReadFlag)
{
    QStringList lines { u"select "_s + sMFldConfirmStatus + u" as STATUS, FLAG from $$"_s + sMTable };
    QList<std::pair<QString, QVariant>> values;
    const QStringList columns { sMFldSlipType, sMFldSlipCode, sMOtherField };
    QStringList terms;
    for (qsizetype i = 0; i < xKeys.size() && i < columns.size(); ++i) {
        // An empty type was not part of the master selection either, and a third key without a
        // column has nothing to be compared with.
        if (columns[i].isEmpty() || (i == 0 && xKeys[i].isEmpty()))
            continue;
        terms << columns[i] + u"=:K"_s + QString::number(i);
        values << std::pair { u"K"_s + QString::number(i), QVariant(xKeys[i]) };
    }
    lines << u" where "_s + terms.join(u" and "_s);
    QString status;
    int flag = 0;
    bool found = false;
    try {
        found = openOn(Query2, lines, values);
        if (found) {
            status = plat::trim(Query2.fieldByName(u"STATUS"_s).asString());
            flag = Query2.fieldByName(u"FLAG"_s).asInteger();
        }
        Query2.close();
    } catch (const std::exception &e) {
        Query2.close();
        return plat::errorText(e);
    }
    const QString again = LangText(u"在讀取後已被其他作業異動, 請重新查詢"_s,
        u"changed by another user since it was read; query it again"_s);
    if (!found)
        return LangText(u"單據不存在"_s, u"no such document"_s);
    // The document already has the status this run would give it. If FLAG moved as well, someone
    // did that after the caller read it, and the text says so.
    if (status == FNewConfirmStatusOld) {
        QString why = FAction == u"A"_s ? LangText(u"已確認"_s, u"confirmed already"_s)
                                        : LangText(u"未確認"_s, u"not confirmed"_s);
        if (xReadFlag != 0 && flag != xReadFlag)
            why += u"; "_s + again;
        return why;
    }
    // With "U" or the expected status the document would qualify, so only a change since the read
    // explains why it was not taken.
    if (status == u"U"_s || status == TargetConfirmStatus)
        return again;
    return LangText(u"狀態為 %1"_s, u"its status is %1"_s).arg(status);
}

// Drives the whole run. Failures of one document are collected and the loop goes on with the next;
// an exception that reaches the outer handler ends the run at the current document. The verdict
// and texts are made up only after both source queries are closed.
void TbaseTxnDM::DoIt(bool &xResult)
{
    xResult = false;
    if (!ExtractOption())
        return;
    BeginLog();
    if (FTxnCode.isEmpty()) {
        plat::showText(u"程式設計師注意: 尚未定義交易代號 !"_s);
        return;
    }
    if (!LoadSystemValues())
        return;
    FCommits = FRollbacks = FTotal = FBodyTotal = 0;
    ++postingRunsStarted;
    FDocumentFailures.clear();
    FLineFailures.clear();
    FStart = plat::now();
    bool reported = false; // the document the run ends on has its failure listed
    try {
        writeLog(u"Begin processing..."_s);
        prepareDetailSQL();
        TransSqlCommand(QrySourceD);
        OpenMasterSource();
        QrySourceM.last();
        QrySourceM.first();
        // One document asked for and none found: why.
        if (!FBatch && QrySourceM.isEmpty())
            FDocumentFailures << u"單據 "_s
                    + plat::trim(
                        slipType + u'-' + slipCode + (sMOtherField.isEmpty() ? QString() : u'-' + Other))
                    + u" 未處理: "_s + WhyNotPosted({ slipType, slipCode, Other }, FFlag);
        while (!QrySourceM.eof()) {
            writeLog(QString(73, u'-'));
            // What one document changed must not carry over to the next: the new status, the
            // result texts and the confirm date all start afresh.
            FNewConfirmStatus = FNewConfirmStatusOld;
            FResultDesc = QVariant();
            FSubResultDesc = QVariant();
            confirmDate = confirmDateNew;
            // Held for this run until the next master: another run of the
            // document (either way) is refused at once.
            auto release = qScopeGuard([this] { FDocumentLock.reset(); });
            FDocumentLost = false;
            if (!TakeDocument()) {
                QrySourceM.next();
                continue;
            }
            FCanDo = true;
            CheckPayStatus();
            if (!FCanDo) {
                if (FBatch) {
                    // Assigned, not added: after a batch it names the last document passed over.
                    FErrorSeq = QrySourceM.fieldByName(sMFldSlipType).asString() + u'-'
                        + QrySourceM.fieldByName(sMFldSlipCode).asString();
                    if (!sMOtherField.isEmpty())
                        FErrorSeq += u'-' + QrySourceM.fieldByName(sMOtherField).asString();
                }
                QrySourceM.next();
                continue;
            }
            try {
                // Rolled back by the transaction itself when the lock fails.
                plat::db::Transaction lock(Database1);
                LockMaster();
                lock.commit();
            } catch (const std::exception &e) {
                // Changed since it was read (posted by another run meanwhile):
                // skipped, and says why. Any other failure (a full disk) leaves
                // the document as it was, and says why too.
                if (plat::errorText(e) != kAffectNoRows) {
                    DocumentFailed(u"單頭鎖定失敗 (LockMaster)"_s, plat::errorText(e));
                } else {
                    QStringList keys { QrySourceM.fieldByName(sMFldSlipType).asString(),
                        QrySourceM.fieldByName(sMFldSlipCode).asString() };
                    if (!sMOtherField.isEmpty())
                        keys << QrySourceM.fieldByName(sMOtherField).asString();
                    DocumentFailed(WhyNotPosted(keys, QrySourceM.fieldByName(u"FLAG"_s).asInteger()));
                }
                QrySourceM.next();
                continue;
            }
            // Makes UpdateDetailStatus build its statement and bindings anew for this document.
            FDetailStatusReady = false;
            prepareDetailSourceData();
            bool allOK = true;
            QrySourceD.last();
            QrySourceD.first();
            writeLog(u"Start Transaction"_s);
            // What the document's run commits: its master step, its lines, and
            // chained runs of other engines.
            const int committedBefore = FCommits;
            const int runsBefore = postingRunsStarted;
            bool masterStepCommitted = false;
            {
                plat::db::Transaction transaction(Database1);
                // rowsWritten is a running count, so comparing it before and after tells whether
                // the master step wrote anything at all.
                const qint64 writtenBefore = Database1.rowsWritten();
                try {
                    FMasterStepRepeatable = false;
                    vMsg = QVariant();
                    if (!updateOtherTables2())
                        throw plat::Error(u"確認段: Update other tables failed !"_s);
                    transaction.commit();
                    // Kept as in process only when the step wrote what a later
                    // run would not write again.
                    masterStepCommitted = Database1.rowsWritten() != writtenBefore && !FMasterStepRepeatable;
                    writeLog(u"Commit OK."_s);
                } catch (const std::exception &e) {
                    FRollbacks += 1;
                    allOK = false;
                    writeLog(u"  Failed: "_s + plat::errorText(e));
                    WriteToAlertFile(u"確認段:"_s + FTxnCode + plat::errorText(e));
                    // The updater that failed names its table and error; else the step.
                    const QStringList msg = vMsg.toStringList();
                    const QString error = msg.value(0);
                    // A real error from an updater is reported with its table. Otherwise the
                    // step's general text is used, and only if FResultDesc is empty; a filled one
                    // is turned into the message by MessageText at the end.
                    if (!error.isEmpty() && error != u"skip"_s && !error.startsWith(u"I+"_s))
                        DocumentFailed(
                            u"單頭處理失敗 (updateOtherTables2)"_s, msg.value(1) + u": "_s + error);
                    else if (FResultDesc.isNull() || !FResultDesc.isValid())
                        DocumentFailed(u"單頭處理失敗 (updateOtherTables2)"_s, plat::errorText(e));
                    rollbackLogged(transaction);
                }
            }
            if (allOK) {
                // A document without lines counts as one row and one commit. That commit also
                // keeps the master at "U" if AfterDetailDone then refuses.
                if (QrySourceD.isEmpty()) {
                    FTotal += 1;
                    FCommits += 1;
                } else {
                    // FBodyTotal counts the lines of this document, while FTotal runs on over all
                    // documents; the single and the batch summary each use their own.
                    FBodyTotal = 0;
                    for (QrySourceD.first(); !QrySourceD.eof(); QrySourceD.next()) {
                        try {
                            PostLine();
                        } catch (const std::logic_error &) {
                            allOK = false;
                        }
                        // Another run may hold the document now: this one goes no further.
                        if (FDocumentLost)
                            break;
                    }
                }
                // Lines that all committed, and the hook refuses: the document stays "U".
                if (!AfterDetailDone(allOK) && std::exchange(allOK, false))
                    DocumentFailed(u"單身完成後處理失敗 (AfterDetailDone)"_s);
            }
            // The master is released only if nothing at all was committed, be it by the master
            // step, a line or a chained run. If one of three lines fails, the other two are
            // committed and the master stays "U", so that a later run can take up the document.
            if (!allOK && !masterStepCommitted && FCommits == committedBefore
                && postingRunsStarted == runsBefore && !FDocumentLost)
                UnlockMaster();
            if (allOK) {
                // Final status, WithMasterStatus and the lock check share one transaction: if the
                // lock has been lost, the status is rolled back too.
                plat::db::Transaction transaction(Database1);
                try {
                    UpdateMasterStatus();
                    WithMasterStatus();
                    CheckDocumentHeld();
                    transaction.commit();
                } catch (const std::exception &e) {
                    // Counted as no line; the master stays "U" and the verdict reads the failure.
                    DocumentFailed(u"單頭狀態寫入失敗 (UpdateMasterStatus)"_s, plat::errorText(e));
                    try {
                        transaction.rollback();
                    } catch (const std::exception &r) {
                        WriteToAlertFile(
                            u"確認段:"_s + FTxnCode + u" Rollback Failed: "_s + plat::errorText(r));
                    }
                }
                // Runs even when the status could not be written above. An exception here ends the
                // whole run; reported keeps the outer handler from listing the same document
                // twice.
                try {
                    AfterMasterDone();
                } catch (const std::exception &e) {
                    DocumentFailed(u"單頭完成後處理失敗 (AfterMasterDone)"_s, plat::errorText(e));
                    reported = true;
                    throw;
                }
            }
            QrySourceM.next();
        }
    } catch (const std::exception &e) {
        // The run ends on the document it was at, locked or still being checked:
        // that document fails the run, whatever came before it.
        if (!reported && QrySourceM.active() && !QrySourceM.eof())
            DocumentFailed(u"確認中斷"_s, plat::errorText(e));
        plat::showText(FTxnCode + u" 確認失敗. "_s + plat::errorText(e));
    }
    FEnd = plat::now();
    QrySourceD.close();
    QrySourceM.close();
    writeLog(u"End Processing."_s);

    // Success needs no rollback, no result text and no failed document. Failed lines need no test
    // of their own because PostLine counts each as a rollback.
    if (FRollbacks == 0 && (FResultDesc.isNull() || !FResultDesc.isValid()) && FDocumentFailures.isEmpty()) {
        xResult = true;
    } else {
        xResult = false;
        // A null message, meaning the message table could not be read, is left out. An empty one
        // is blank after trimming and so clears the error text collected before; the failures then
        // start a new list.
        const QString message
            = MessageText(Database1, FResultDesc, FSubResultDesc, Glb ? Glb->SYSDBName : QString());
        if (!message.isNull())
            setQrErrorDescript(message + u"  "_s);
        for (const QString &failure : std::as_const(FLineFailures))
            setQrErrorDescript(failure);
        for (const QString &failure : std::as_const(FDocumentFailures))
            setQrErrorDescript(failure);
    }
    auto n = [](int v) { return plat::format(u"%3d"_s, { v }); };
    if (FBatch) {
        QString summary = u"確認或取消確認資料共"_s + n(FTotal) + u"筆;成功"_s + n(FCommits) + u"筆;失敗"_s
            + n(FRollbacks) + u"筆;"_s;
        if (!FErrorSeq.isEmpty())
            summary += u"錯誤單號:"_s + FErrorSeq;
        setQrErrorDescript(summary);
    } else {
        setQrErrorDescript(u"確認或取消確認資料單身共"_s + n(FBodyTotal) + u"筆;成功"_s + n(FCommits)
            + u"筆;失敗"_s + n(FRollbacks) + u"筆;"_s);
    }
    if (FKeepLog == u"Y"_s) {
        FLogStr << QString() << u"============Summary============"_s << u"Total rows   : "_s + n(FTotal)
                << u"Commit rows  : "_s + n(FCommits) << u"Rollback rows: "_s + n(FRollbacks)
                << u"Elapsed time : "_s
                + plat::format(u"%.2f sec"_s, { double(FStart.msecsTo(FEnd)) / 1000.0 })
                << u"==============================="_s;
        if (!FlushLog())
            setQrErrorDescript(u"Write To LogFile Error!! "_s);
    }
    // The values last for one run only. Until the next load GetSystemValue answers with empty
    // texts, since its cache notices the changed list.
    FSystemValue.clear();
}

// Looks up the message for type and code, elements 0 and 1 of xResultDesc, and fills in the
// arguments. If the table has no such message, the code itself serves as the text.
QString TbaseTxnDM::MessageText(plat::db::Connection &xConnection, const QVariant &xResultDesc,
    const QVariant &xSubResultDesc, const QString &xSysDBName)
{
    try {
        const QVariantList desc = xResultDesc.toList();
        const QString type = desc.value(0).toString();
        const QString code = desc.value(1).toString();
        QVariantList args;
        // Always ten arguments, with empty texts for those not given, so a message with more
        // placeholders than supplied values still finds one for each, up to ten.
        for (int i = 0; i < 10; ++i)
            args << QString();
        if (xSubResultDesc.typeId() == QMetaType::QVariantList
            || xSubResultDesc.typeId() == QMetaType::QStringList) {
            const QVariantList sub = xSubResultDesc.toList();
            for (int i = 0; i < 10 && i < sub.size(); ++i)
                args[i] = sub.at(i).toString();
        }
        plat::db::Query query(&xConnection);
        query.setSQL(u" Select TYPE as IDTYPE, ID as IDCODE, MSG as MSG from "_s + xSysDBName
            + u"..MSGCHT \r\n WHERE TYPE=:IDType and ID=:IDCode"_s);
        query.paramByName(u"IDType"_s).setAsString(type);
        query.paramByName(u"IDCode"_s).setAsString(code);
        query.open();
        QString fmt;
        if (!query.isEmpty())
            fmt = query.fieldByName(u"MSG"_s).asString();
        else if (!xResultDesc.isNull() && xResultDesc.isValid() && !desc.isEmpty())
            fmt = code;
        query.close();
        const QString result = plat::format(fmt, args);
        // Null is kept for the failed lookup below, so a result without text is returned as an
        // empty but non-null string.
        return result.isNull() ? u""_s : result;
    } catch (const std::exception &) {
        // The message table could not be read: the caller shows its own text then.
        return QString();
    }
}
