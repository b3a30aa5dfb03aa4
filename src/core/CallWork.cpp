/*
 * Turns one program call into a started process or a portable form. CallOtherWork checks the
 * executable, starts it with the list from CommandLineSwitches and reports through xMsg, while the
 * JSON and array functions carry the same record as data. The dispatcher form depends on ownerPrId
 * and batchMessage of the record itself, so both must be set before the call; the other switch
 * values arrive as arguments. The service addresses and the result collector further down are
 * independent of the record. The collector writes into a list the caller must keep alive.
 */
#include "core/CallWork.h"

#include "core/Global.h"
#include "core/Json.h"
#include "core/NowTexts.h"
#include "core/SystemServices.h"

#include "platform/Errors.h"
#include "platform/NumberText.h"
#include "platform/Process.h"

#include <QFileInfo>
#include <exception>

using namespace Qt::StringLiterals;

TCallWork *CallWork = nullptr;
TqnApi QnApi;
TqnApi NodeApi;

namespace {

// Owner id that selects the dispatcher form of a call: the password is left out, "/B:" is added,
// and "/B:" is dropped again from the text shown in xMsg.
const QString Dispatcher = u"DISPATCHER"_s;

// The return value tells only whether the member exists. A JSON null counts as present and is read
// with the Null::Empty option; a missing member leaves out untouched.
bool readText(const QJsonObject &o, const QString &name, QString &out)
{
    const auto it = o.constFind(name);
    if (it == o.constEnd())
        return false;
    out = json::valueText(it.value(), { json::Numbers::Digits15, json::Null::Empty });
    return true;
}

// Text that is no integer gives 0 and still returns true, so a caller can't tell a bad count from
// a real zero.
bool readCount(const QJsonObject &o, const QString &name, int &out)
{
    QString text;
    if (!readText(o, name, text))
        return false;
    out = plat::strToIntDef(text, 0);
    return true;
}

// The comparison is exact and case-sensitive: "True" or "1" reads as false, yet the member still
// counts as present.
bool readFlag(const QJsonObject &o, const QString &name, bool &out)
{
    QString text;
    if (!readText(o, name, text))
        return false;
    out = text == u"true";
    return true;
}

QString flagText(bool value)
{
    return value ? u"true"_s : u"false"_s;
}

} // namespace

QStringList TCallWork::CommandLineSwitches(bool xWait, const QString &xPrid, const QString &xDBName,
    const QString &xUserID, const QString &xUserPassword, const QString &xAction, const QString &xSubAction,
    const QString &xDefaultValue, const QString &xSQLWhere, const QString &xOwner) const
{
    QStringList switches;
    // A dispatcher call carries no password: the started program logs in with the
    // dispatcher's credential from its protected settings file.
    const QString password = ownerPrId == Dispatcher ? QString() : xUserPassword;
    // The comma before the password stays even when the password is empty, so the value has three
    // positions: database DB1 and user U1 give "/A:DB1,U1,".
    switches.append(u"/A:" + xDBName + u"," + xUserID + u"," + password);
    if (!xOwner.isEmpty())
        switches.append(u"/O:" + xOwner);
    if (!xWait)
        switches.append(u"/W:N"_s);
    // Empty values keep their commas because position alone identifies them: xPrid "P1" and
    // xAction "A" with the rest empty give "/R:P1,A,,,".
    switches.append(
        u"/R:" + xPrid + u"," + xAction + u"," + xSubAction + u"," + xDefaultValue + u"," + xSQLWhere);
    // This has to stay the last switch, since CallOtherWork hides it from the message by cutting
    // off the final list element.
    if (ownerPrId == Dispatcher)
        switches.append(u"/B:" + ownerPrId + u"," + batchMessage);
    return switches;
}

bool TCallWork::CallOtherWork(bool xWait, const QString &xEXE, const QString &xPrid, const QString &xDBName,
    const QString &xUserID, const QString &xUserPassword, const QString &xAction, const QString &xSubAction,
    const QString &xDefaultValue, const QString &xSQLWhere, const QString &xOwner, QString &xMsg)
{
    try {
        const QStringList switches = CommandLineSwitches(xWait, xPrid, xDBName, xUserID, xUserPassword,
            xAction, xSubAction, xDefaultValue, xSQLWhere, xOwner);
        // Only the message text is shortened; the process is started with the full list in
        // switches.
        const QStringList shown = ownerPrId == Dispatcher ? switches.mid(0, switches.size() - 1) : switches;
        xMsg = shown.join(u' ');
        // A relative xEXE is looked up from the current directory, not along the search path. xMsg
        // already holds the command line here, so the failure is appended to it.
        if (!QFileInfo::exists(xEXE)) {
            xMsg += u" XXX EXE file not exist:" + xEXE;
            return false;
        }
        QString error;
        if (xWait) {
            // Each switch travels as one argument: no command interpreter reads the values.
            const bool ok = RunArgsAndWait(xEXE, switches, error, true);
            // The carriage return is appended after a successful run as well, with whatever error
            // then holds.
            xMsg += u"\r" + error;
            return ok;
        }
        if (plat::startDetached(xEXE, switches, error))
            return true;
        // Unlike the other failures, this one replaces the command line in xMsg instead of
        // following it.
        xMsg = u"無法執行:" + xEXE + u" " + error;
        return false;
    } catch (const std::exception &e) {
        // If the exception came before xMsg was assigned above, this text lands behind whatever
        // the caller passed in. Exceptions not derived from std::exception leave the method.
        xMsg += u" XXX " + plat::errorText(e);
        return false;
    }
}

// Built as text so that the members keep their declared order; a QJsonObject would sort them by
// name. A new field has to be added here and in assignFromJson.
QString TCallWork::callWork2jsonStr(const TCallWork &x)
{
    QString s = u"{"_s;
    // Values pass through json::quote, which must supply the surrounding quotes, as none are added
    // here. Each entry ends with a comma.
    const auto text = [&s](const char16_t *name, const QString &value) {
        s += u"\"" + QString::fromUtf16(name) + u"\":" + json::quote(value) + u",";
    };
    // Writes the value without quotes, so it's fit only for numbers and the words true and false.
    const auto raw = [&s](const char16_t *name, const QString &value) {
        s += u"\"" + QString::fromUtf16(name) + u"\":" + value + u",";
    };
    text(u"prId", x.prId);
    text(u"ownerPrId", x.ownerPrId);
    text(u"action", x.action);
    text(u"subAction", x.subAction);
    text(u"offButtons", x.offButtons);
    text(u"sqlWhere", x.sqlWhere);
    text(u"defaultValue", x.defaultValue);
    text(u"returnValue", x.returnValue);
    text(u"batchMessage", x.batchMessage);
    raw(u"commits", QString::number(x.commits));
    raw(u"rollbacks", QString::number(x.rollbacks));
    raw(u"errors", QString::number(x.errors));
    raw(u"warnings", QString::number(x.warnings));
    text(u"errorMessage", x.errorMessage);
    raw(u"isCallOtherWork", flagText(x.isCallOtherWork));
    raw(u"result", flagText(x.result));
    raw(u"async", flagText(x.async));
    // Removes the comma behind the last entry. With entries always written above, it can't hit the
    // opening brace.
    s.chop(1);
    s += u"}";
    return s;
}

bool TCallWork::assignFromJson(const QJsonObject &o)
{
    // A missing prId is noticed before anything is changed, so the record then stays as it was.
    if (!readText(o, u"prId"_s, prId))
        return false;
    // Cleared when absent, so that a reused record doesn't keep "DISPATCHER" from an earlier call
    // and build the wrong switches.
    if (!readText(o, u"ownerPrId"_s, ownerPrId))
        ownerPrId.clear();
    // The chain stops at the first missing member. Without "errors", for example, commits and
    // rollbacks are already new while errors, warnings, errorMessage and both flags keep their old
    // values.
    return readText(o, u"action"_s, action) && readText(o, u"subAction"_s, subAction)
        && readText(o, u"offButtons"_s, offButtons) && readText(o, u"sqlWhere"_s, sqlWhere)
        && readText(o, u"defaultValue"_s, defaultValue) && readText(o, u"returnValue"_s, returnValue)
        && readText(o, u"batchMessage"_s, batchMessage) && readCount(o, u"commits"_s, commits)
        && readCount(o, u"rollbacks"_s, rollbacks) && readCount(o, u"errors"_s, errors)
        && readCount(o, u"warnings"_s, warnings) && readText(o, u"errorMessage"_s, errorMessage)
        && readFlag(o, u"isCallOtherWork"_s, isCallOtherWork) && readFlag(o, u"result"_s, result);
}

// Resets the whole record including counts and flags, which ClearCallWork leaves alone.
void TCallWork::clear()
{
    prId.clear();
    ownerPrId.clear();
    action.clear();
    subAction.clear();
    offButtons.clear();
    sqlWhere.clear();
    defaultValue.clear();
    returnValue.clear();
    batchMessage.clear();
    errorMessage.clear();
    commits = rollbacks = errors = warnings = 0;
    isCallOtherWork = result = async = false;
}

// A reused target keeps the outcome of its previous run unless clear is called first. As
// batchMessage stays too, a copied dispatcher owner is sent with the target's own message.
void TCallWork::asign(const TCallWork &x)
{
    prId = x.prId;
    ownerPrId = x.ownerPrId;
    action = x.action;
    subAction = x.subAction;
    offButtons = x.offButtons;
    sqlWhere = x.sqlWhere;
    defaultValue = x.defaultValue;
    returnValue = x.returnValue;
    async = x.async;
    isCallOtherWork = x.isCallOtherWork;
}

void ClearCallWork(TCallWork *callWork)
{
    // A null record is accepted silently here, whereas the two array functions raise an error for
    // it.
    if (!callWork)
        return;
    callWork->prId.clear();
    callWork->ownerPrId.clear();
    callWork->action.clear();
    callWork->subAction.clear();
    callWork->defaultValue.clear();
    callWork->sqlWhere.clear();
    callWork->offButtons.clear();
    callWork->returnValue.clear();
    callWork->batchMessage.clear();
    callWork->errorMessage.clear();
}

void CallWorkToVarArray(const TCallWork *callWork, QVariant &values)
{
    if (!callWork)
        throw plat::Error(u"CallWorkToVarArray: no call record"_s);
    const TCallWork &c = *callWork;
    // The order differs from the declared one: defaultValue is at 5, sqlWhere at 6, offButtons at
    // 7. VarArrayToCallWork reads by these same indexes, so both must change together. Counts and
    // flags don't travel.
    values = QVariantList { QString(), c.prId, c.ownerPrId, c.action, c.subAction, c.defaultValue, c.sqlWhere,
        c.offButtons, c.returnValue, c.batchMessage, c.errorMessage };
}

void VarArrayToCallWork(const QVariant &values, TCallWork *callWork)
{
    const QVariantList list = values.toList();
    // Checked before the first assignment, so a rejected array leaves the record unchanged. A
    // variant that doesn't convert to a list arrives as an empty one and is rejected as well;
    // elements past index 10 are ignored.
    if (!callWork || list.size() < 11)
        throw plat::Error(u"VarArrayToCallWork: an array of 11 elements and a call record are required"_s);
    TCallWork &c = *callWork;
    c.prId = list.at(1).toString();
    c.ownerPrId = list.at(2).toString();
    c.action = list.at(3).toString();
    c.subAction = list.at(4).toString();
    c.defaultValue = list.at(5).toString();
    c.sqlWhere = list.at(6).toString();
    c.offButtons = list.at(7).toString();
    c.returnValue = list.at(8).toString();
    c.batchMessage = list.at(9).toString();
    c.errorMessage = list.at(10).toString();
}

void TqnApi::init(const QString &xHost, int xPort)
{
    host = xHost;
    port = xPort;
    // Host and port are tested separately, and a later init doesn't move them: init("a", 80)
    // followed by init("b", 81) leaves modiHost "a" and modiPort 80. initModi may run before or
    // after.
    if (modiHost.isEmpty())
        modiHost = xHost;
    if (modiPort == 0)
        modiPort = xPort;
}

void TqnApi::initModi(const QString &xHost, int xPort)
{
    modiHost = xHost;
    modiPort = xPort;
}

QString TqnApi::getHost(bool isModi) const
{
    return getHost(isModi, port);
}

// The way to reach modiPort is to pass it in as xPort, because the shorter overload passes port.
QString TqnApi::getHost(bool isModi, int xPort) const
{
    return (isModi ? modiHost : host) + u":" + QString::number(xPort);
}

// Nothing is inserted or encoded: xBase brings its own leading slash and xParam must already be
// encoded. Host "srv" and port 8080 with "/x" and "a=1" give "srv:8080/x?a=1".
QString TqnApi::getUrl(bool isModi, const QString &xBase, const QString &xParam) const
{
    QString url = getHost(isModi) + xBase;
    if (!xParam.isEmpty())
        url += u"?" + xParam;
    return url;
}

TztResult::TztResult() = default;

TztResult::~TztResult() = default;

// Stores the pointer alone, so the list must outlive this object or be replaced by another init.
// Passing null makes the add and clear methods do nothing.
bool TztResult::init(QStringList *xList)
{
    myMessage = xList;
    return true;
}

void TztResult::clearResult()
{
    if (myMessage)
        myMessage->clear();
}

// The base class collects lines without displaying them; the show methods are empty hooks for
// descendants.
void TztResult::showResultAll() { }

void TztResult::showResultIfError() { }

// Appends the text as it is, without the prefix, date and time that addLine puts in front.
void TztResult::addResult(const QString &xMsg)
{
    if (myMessage)
        myMessage->append(xMsg);
}

void TztResult::addResultWarning(const QString &xMsg, bool isSYSKD)
{
    (void)isSYSKD;
    addLine(u"WWW "_s, xMsg);
}

void TztResult::addResultError(const QString &xMsg)
{
    addLine(u"XXX "_s, xMsg);
}

void TztResult::addResultInfo(const QString &xMsg, bool isSYSKD)
{
    (void)isSYSKD;
    addLine(u"[通知] "_s, xMsg);
}

void TztResult::showResult(bool onlyHaveMessage)
{
    (void)onlyHaveMessage;
}

void TztResult::showResultPage() { }

void TztResult::addLine(const QString &prefix, const QString &xMsg)
{
    if (!myMessage)
        return;
    // Reporting must not interrupt the work being reported, so exceptions end here. Glb has to be
    // set before a line is added with a list attached.
    try {
        myMessage->append(prefix + Glb->NowDate10() + u" " + NowHMS8() + u" " + xMsg);
    } catch (...) {
        // A line that cannot be added is dropped.
    }
}
