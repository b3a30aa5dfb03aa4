// Message log, result lines, message boxes and message texts.
#include "data/MessagesService.h"

#include "core/Global.h"
#include "core/Messages.h"
#include "core/NowTexts.h"
#include "core/SqlRunner.h"
#include "core/SystemServices.h"
#include "core/TextUtils.h"
#include "data/DataContext.h"
#include "data/OwnQuery.h"
#include "platform/Clock.h"
#include "platform/DateTime.h"
#include "platform/Errors.h"
#include "platform/NumberText.h"
#include "platform/TrimText.h"
#include "platform/db/SqliteSession.h"

#include <QScopeGuard>
#include <QThread>
#include <cstdlib>

using namespace Qt::StringLiterals;

namespace {

// One step of the message time stamp (about 86 ms).
constexpr double kStampStep = 0.000001;
// Further steps tried when a SYSMSG key is taken.
constexpr int kMaxKeySteps = 1000;

const QString kSysmsgInsert = u" INSERT SYSMSG (MSGTIME,PROGID,COMPANYID,USERID,COMPUTER,MESSAGE,KA001) \r"
                              u" VALUES(:MSGTIME,:PROGID,:COMPANYID,:USERID,:COMPUTER,:MESSAGE,:KA001) "_s;

const QString kSyskdInsert = u"INSERT INTO SYSKD (KD001,KD002,KD003,KD004,KD005,KD006,KD007,KD008) "
                             u"VALUES (:KD001,:KD002,:KD003,:KD004,:KD005,:KD006,:KD007,:KD008)"_s;

bool isSysmsgKeyClash(const plat::Error &e)
{
    return e.message().contains(u"PK_SYSMSG"_s);
}

} // namespace

MessagesService::MessagesService(const DataContext &context, Components components, ProgramLog programLog)
    : FContext(context), FComponents(components), FProgramLog(std::move(programLog))
{
}

// ----- the log connection and time stamps

void MessagesService::openLogConnection()
{
    TADOConnection &system = FContext.System;
    FLogConnection.close();
    FLogCacheSmall = false;
    FLogConnection.setIsolated(true);
    FLogConnection.connectionTimeout = system.connectionTimeout;
    FLogConnection.commandTimeout = system.commandTimeout;
    FLogConnection.setConnectionString(system.connectionString());
    FLogConnection.setDefaultDatabase(Glb->SYSDBName);
    TADOQuery &sysmsg = FComponents.sysmsg;
    sysmsg.connection = &FLogConnection;
    FSyskd.name = u"qrySYSKD"_s;
    FSyskd.connection = &FLogConnection;
    sysmsg.setSQL(kSysmsgInsert);
    InitQueryParams(&sysmsg, Glb->IsUnicode);
    // Opened by the first write, with these settings: a session that logs
    // nothing never pays for a connection of its own.
}

double MessagesService::nextMessageTime()
{
    double &last = FComponents.lastStamp;
    const double now = plat::toTDateTime(plat::now());
    last = now == last ? last + kStampStep : now;
    return last;
}

void MessagesService::SetLogTimeout(int xSeconds)
{
    TADOConnection &system = FContext.System;
    const int saved = system.connectionTimeout;
    system.connectionTimeout = xSeconds;
    openLogConnection();
    system.connectionTimeout = saved;
}

// ----- message log

bool MessagesService::SetSysmsg(const QString &xProgID, const QString &xCompanyID, const QString &xUserID,
    const QString &xComputer, const QString &xMessage)
{
    return writeSysmsg(xProgID, xCompanyID, xUserID, xComputer, xMessage);
}

bool MessagesService::SetSysmsgUtf8(const QString &xProgID, const QString &xCompanyID, const QString &xUserID,
    const QString &xComputer, const QByteArray &xMessage)
{
    return writeSysmsg(xProgID, xCompanyID, xUserID, xComputer, xMessage);
}

bool MessagesService::writeSysmsg(const QString &xProgID, const QString &xCompanyID, const QString &xUserID,
    const QString &xComputer, const QVariant &xMessage)
{
    TADOQuery &sysmsg = FComponents.sysmsg;
    // The message (a run's whole result can be megabytes) is not kept after the write.
    const auto release = qScopeGuard([&sysmsg] { sysmsg.paramByName(u"MESSAGE"_s).setValue(QString()); });
    auto setStamp = [&sysmsg](double stamp) {
        sysmsg.paramByName(u"MSGTIME"_s).setAsDateTime(plat::fromTDateTime(stamp));
    };
    // A log writer: any failure answers false and never ends the work it reports.
    try {
        if (sysmsg.sqlText().isEmpty()) {
            sysmsg.setSQL(kSysmsgInsert);
            InitQueryParams(&sysmsg, Glb->IsUnicode);
        }
        // A connection that only writes log rows keeps the least page cache: a run's
        // message of many megabytes is not held in it whole.
        if (!FLogCacheSmall) {
            if (!FLogConnection.isOpen())
                FLogConnection.open();
            FLogConnection.setWritingOnly();
            FLogCacheSmall = true;
        }
        setStamp(nextMessageTime());
        sysmsg.paramByName(u"PROGID"_s).setAsString(xProgID.left(20));
        sysmsg.paramByName(u"COMPANYID"_s).setAsString(xCompanyID.left(10));
        sysmsg.paramByName(u"USERID"_s).setAsString(xUserID.left(10));
        sysmsg.paramByName(u"COMPUTER"_s).setAsString(xComputer.left(15));
        sysmsg.paramByName(u"MESSAGE"_s).setDataType(plat::db::FieldType::Memo);
        sysmsg.paramByName(u"MESSAGE"_s).setValue(xMessage);
        sysmsg.paramByName(u"KA001"_s).setAsString(NowYMD());
        sysmsg.execSQL();
        return true;
    } catch (const plat::Error &e) {
        if (!isSysmsgKeyClash(e))
            return false;
    } catch (...) {
        return false;
    }

    // The key is taken (this or another workstation): a fresh clock value after
    // a pause, then the next free step, so that the log never fails the work.
    QThread::msleep(1200);
    double &stamp = FComponents.lastStamp;
    stamp = plat::toTDateTime(plat::now());
    for (int step = 0; step <= kMaxKeySteps; ++step) {
        try {
            setStamp(stamp);
            sysmsg.execSQL();
            return true;
        } catch (const plat::Error &e) {
            if (!isSysmsgKeyClash(e))
                return false;
        } catch (...) {
            return false; // a log writer, as above
        }
        stamp += kStampStep;
    }
    return false;
}

bool MessagesService::WriteToAlertFile(const QString &xFile, const QString &xStr)
{
    return SetSysmsg(xFile, FContext.CompanyID, FContext.UserID, Glb->ComputerName, xStr);
}

void MessagesService::lagRecord(double xBegin, int xRate, const QString &xPrid, const QString &xMsg)
{
    if (Glb->CustomID != u"OXAR")
        return;
    const qint64 seconds = std::llabs(plat::fromTDateTime(xBegin).msecsTo(plat::now())) / 1000;
    if (seconds <= qint64(xRate) * Glb->lagSecond)
        return;
    FProgramLog(u"*"_s + xPrid, FContext.CompanyID, FContext.UserID, Glb->mac,
        u"秒數:"_s + QString::number(seconds) + u' ' + xPrid + u' ' + xMsg);
}

bool MessagesService::insertSYSKD(bool isSchedule, const QString &xProgID, const QString &xCompanyID,
    const QString &xUserID, const QString &xComputer, const QString &xMessage)
{
    const double stamp = nextMessageTime();
    int &sequence = FComponents.sequence;
    if (xProgID != FComponents.lastProgID) {
        FComponents.lastProgID = xProgID;
        sequence = 0;
    }
    if (++sequence > 9998)
        sequence = 1;
    const QVariantList values { plat::fromTDateTime(stamp), plat::formatZeroPad(sequence, 4),
        xProgID.left(20), xCompanyID.left(20), xUserID, isSchedule ? u"Y"_s : u"N"_s, xMessage.left(1000),
        xComputer.left(15) };
    // While rows wait, the log was failing: they are tried again first, but not
    // before a pause, so a busy log does not make every line wait for it.
    if (!FPendingSYSKD.isEmpty() && QDateTime::currentDateTimeUtc() >= FLogRetryAt)
        while (!FPendingSYSKD.isEmpty() && writeSYSKD(FPendingSYSKD.first()))
            FPendingSYSKD.removeFirst();
    if (FPendingSYSKD.isEmpty() && writeSYSKD(values))
        return true;
    FPendingSYSKD.append(values);
    return false;
}

bool MessagesService::writeSYSKD(const QVariantList &xValues)
{
    try {
        FContext.PrepareSQL(&FSyskd, kSyskdInsert, true);
        Glb->runSqlError.clear();
        if (FContext.RunSQL(&FSyskd, xValues, 0, false))
            return true;
        FLogError = Glb->runSqlError;
    } catch (const std::exception &e) {
        FLogError = plat::errorText(e);
    }
    FLogRetryAt = QDateTime::currentDateTimeUtc().addSecs(10);
    return false;
}

QString MessagesService::FlushLogWrites()
{
    int lost = 0;
    for (const plat::db::FailedWrite &write : plat::db::takeFailedDeferredWrites()) {
        try {
            FLogConnection.execute(write.sql, write.params);
        } catch (const std::exception &e) {
            FLogError = plat::errorText(e);
            ++lost;
        }
    }
    while (!FPendingSYSKD.isEmpty() && writeSYSKD(FPendingSYSKD.first()))
        FPendingSYSKD.removeFirst();
    // Rows that cannot be written now are given up: the caller reports them.
    lost += int(FPendingSYSKD.size());
    FPendingSYSKD.clear();
    if (lost == 0)
        return QString();
    return u"訊息檔寫入失敗(SYS.SYSKD) "_s + QString::number(lost) + u" 筆:"_s + FLogError;
}

// ----- result lines

void MessagesService::clearResult(QStringList *xList)
{
    if (xList)
        xList->clear();
}

void MessagesService::addResult(QStringList *xList, const QString &xMsg)
{
    if (xList)
        xList->append(xMsg);
}

void MessagesService::addLine(QStringList *xList, const QString &marker, const QString &xMsg,
    const QString &xPrid, bool isSchedule, bool isSYSKD, const QString &kind)
{
    try {
        if (xList)
            xList->append(marker + Glb->NowDate10() + u' ' + NowHMS8() + u' ' + xMsg);
    } catch (...) {
        // A log writer: a line that cannot be kept must not end the work it reports.
    }
    try {
        if (isSYSKD)
            insertSYSKD(isSchedule, xPrid, Glb->CompanyID, kind, Glb->ComputerName, xMsg);
    } catch (...) {
        // A log writer: a line that cannot be kept must not end the work it reports.
    }
}

void MessagesService::addResultError(
    QStringList *xList, const QString &xMsg, const QString &xPrid, bool isSchedule)
{
    addLine(xList, u"XXX "_s, xMsg, xPrid, isSchedule, true, u"錯誤"_s);
}

void MessagesService::addResultInfo(
    QStringList *xList, const QString &xMsg, const QString &xPrid, bool isSchedule, bool isSYSKD)
{
    addLine(xList, u"[通知] "_s, xMsg, xPrid, isSchedule, isSYSKD, u"通知"_s);
}

void MessagesService::addResultWarning(
    QStringList *xList, const QString &xMsg, const QString &xPrid, bool isSchedule, bool isSYSKD)
{
    addLine(xList, u"WWW "_s, xMsg, xPrid, isSchedule, isSYSKD, u"警告"_s);
}

void MessagesService::showResultAll(QStringList &xList)
{
    ShowMessage(LinesText(xList));
}

void MessagesService::showResultIfError(QStringList &xList)
{
    const QString text = LinesText(xList);
    if (text.contains(u"XXX"_s))
        ShowMessage(text);
}

// ----- message boxes

int MessagesService::MessageDlgPosHelp(const QString &Msg, plat::DialogType DlgType,
    const QList<int> &Buttons, int HelpCtx, int X, int Y, const QString &HelpFileName)
{
    // The program has no help system: help context and file are not shown.
    (void)HelpCtx, (void)HelpFileName;
    CursorDefault();
    plat::MessageRequest request;
    request.type = DlgType;
    request.text = Msg;
    if (!Buttons.isEmpty())
        request.buttons = Buttons;
    request.left = X >= 0 ? X : -1;
    request.top = Y >= 0 ? Y : -1;
    return plat::messages().show(request);
}

void MessagesService::ShowMessage(const QString &Msg)
{
    MessageDlgPosHelp(Msg, plat::DialogType::Custom, { plat::mrOk }, 0, -1, -1, QString());
}

// ----- message texts

QString MessagesService::GetMessage(const QString &xType, const QString &xCodeID)
{
    TADOQuery &texts = FComponents.texts;
    try {
        if (!texts.active())
            texts.open();
        if (texts.locate(u"TYPE;ID"_s, QVariantList { xType, xCodeID }))
            return texts.fieldByName(u"MSG"_s).asString();
    } catch (...) {
        // A message text that cannot be read (no MSGCHT) comes back empty: the caller's default answers.
    }
    return QString();
}

QString MessagesService::MsgStr(const QString &xType, const QString &xCodeID, const QString &xDefaultMsg)
{
    const QString fallback = plat::trim(xDefaultMsg);
    const QString text = GetMessage(xType, xCodeID);
    if (!text.isEmpty())
        return text;
    if (!fallback.isEmpty())
        return fallback;
    return u"MessageType: "_s + xType + u'\r' + u"MessageCode: "_s + xCodeID;
}

// ----- change log, last message, help notes

bool MessagesService::DoSYSSA_LOG(const QString &xPrid, const QString &xDBName, const QString &xUserID,
    const QString &xType, const QString &xOldStr, const QString &xNewStr)
{
    try {
        OwnQuery insert = OwnQuery::company(FContext.Company, u"Update1"_s);
        FContext.PrepareSQL(&insert,
            u" INSERT ##SYSSA (SA001,SA002,SA003,SA004,SA005,SA006,SA007,SA008 ) VALUES ( "
            u":SA001,:SA002,:SA003,:SA004,:SA005,:SA006,:SA007,:SA008) "_s,
            true);
        const QVariantList values { plat::now(), xPrid, xDBName, xUserID, GetComputerNameText(), xType,
            xOldStr, xNewStr };
        return FContext.RunSQL(&insert, values, 0, true);
    } catch (const std::exception &e) {
        // A log writer: a change that cannot be logged answers false; the program log says why.
        AppendProgramLog(u"SYSSA "_s + xPrid + u": "_s + plat::errorText(e));
        return false;
    }
}

QString MessagesService::getLastPridMessage(const QString &xPrid)
{
    const QString sql = u" select TOP 1 SYSMSG.* from SYSMSG "_s + u'\r'
        + u" /*WHERE*/ WHERE PROGID=:PROGID AND USERID=:UserID  /*ORDER*/ ORDER BY MSGTIME DESC  "_s;
    OwnQuery last = OwnQuery::system(FContext.System, u"qrySys"_s);
    // A failed query has shown its message already.
    if (!FContext.PrepareSQL(&last, sql, true)
        || !FContext.RunSQL(&last, QVariantList { xPrid, FContext.UserID }, 0, true) || !last.active())
        return QString();
    return last.fieldByName(u"MSGTIME"_s).asString() + u' ' + last.fieldByName(u"MESSAGE"_s).asString();
}

void MessagesService::DoSysHelp(const QString &xProgID, const QString &xCaption, bool isUser)
{
    TADOQuery &help = FComponents.help;
    const QString sql = isUser ? u"SELECT * FROM SYSUSRHLP where PROGID =:PROGID "_s
                               : u"select * from SYSHELP where PROGID =:PROGID "_s;
    FContext.PrepareSQL(&help, sql, true);
    if (!FContext.RunSQL(&help, QVariantList { xProgID }, 0, true))
        return;
    if (help.isEmpty()) {
        help.append();
        help.fieldByName(u"PROGID"_s).setAsString(xProgID);
        help.fieldByName(u"HELPSYS"_s).setAsString(xCaption);
        help.post();
    }
    help.edit();
    const QString caption = isUser ? xCaption + LangText(u"＜使用者筆記＞"_s, u"<User note>"_s) : xCaption;
    QString text = help.fieldByName(u"HELPSYS"_s).asString();
    if (plat::messages().editRichText(caption, text))
        help.fieldByName(u"HELPSYS"_s).setAsString(text);
    else
        help.cancel();
    if (help.state() == plat::db::DataSetState::Edit)
        help.post();
    help.close();
}
