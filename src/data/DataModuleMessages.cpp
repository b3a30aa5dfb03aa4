// Message log, result lines, message boxes and message texts.
#include "data/dmBase.h"
#include "platform/db/SqliteSession.h"

#include "core/Messages.h"
#include "core/SqlRunner.h"
#include "core/SystemServices.h"
#include "core/TextUtils.h"
#include "data/OwnQuery.h"
#include "platform/Clock.h"
#include "platform/DateTime.h"
#include "platform/DelphiFormat.h"
#include "platform/DelphiText.h"
#include "platform/Errors.h"
#include "platform/MessageService.h"

#include <QDateTime>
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

// ----- the log connection and time stamps

void TdmBase::openLogConnection()
{
    LogConnection.close();
    LogConnection.setIsolated(true);
    LogConnection.connectionTimeout = SysConnection.connectionTimeout;
    LogConnection.commandTimeout = SysConnection.commandTimeout;
    LogConnection.setConnectionString(SysConnection.connectionString());
    LogConnection.setDefaultDatabase(Glb->SYSDBName);
    qrySYSMSG.connection = &LogConnection;
    qrySYSKD.name = u"qrySYSKD"_s;
    qrySYSKD.connection = &LogConnection;
    qrySYSMSG.setSQL(kSysmsgInsert);
    InitQueryParams(&qrySYSMSG, Glb->IsUnicode);
    try {
        LogConnection.open();
    } catch (...) {
        // Opened again by the first write; until then the log answers false.
    }
}

double TdmBase::nextMessageTime()
{
    const double now = plat::toTDateTime(plat::now());
    FOldMSGTIME = now == FOldMSGTIME ? FOldMSGTIME + kStampStep : now;
    return FOldMSGTIME;
}

// ----- message log

bool TdmBase::SetSysmsg(const QString &xProgID, const QString &xCompanyID, const QString &xUserID,
    const QString &xComputer, const QString &xMessage)
{
    auto setStamp = [this](double stamp) {
        qrySYSMSG.paramByName(u"MSGTIME"_s).setAsDateTime(plat::fromTDateTime(stamp));
    };
    try {
        if (qrySYSMSG.sqlText().isEmpty()) {
            qrySYSMSG.setSQL(kSysmsgInsert);
            InitQueryParams(&qrySYSMSG, Glb->IsUnicode);
        }
        setStamp(nextMessageTime());
        qrySYSMSG.paramByName(u"PROGID"_s).setAsString(xProgID.left(20));
        qrySYSMSG.paramByName(u"COMPANYID"_s).setAsString(xCompanyID.left(10));
        qrySYSMSG.paramByName(u"USERID"_s).setAsString(xUserID);
        qrySYSMSG.paramByName(u"COMPUTER"_s).setAsString(xComputer);
        qrySYSMSG.paramByName(u"MESSAGE"_s).setDataType(plat::db::FieldType::Memo);
        qrySYSMSG.paramByName(u"MESSAGE"_s).setValue(xMessage);
        qrySYSMSG.paramByName(u"KA001"_s).setAsString(GetNowDate());
        qrySYSMSG.execSQL();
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
    FOldMSGTIME = plat::toTDateTime(plat::now());
    for (int step = 0; step <= kMaxKeySteps; ++step) {
        try {
            setStamp(FOldMSGTIME);
            qrySYSMSG.execSQL();
            return true;
        } catch (const plat::Error &e) {
            if (!isSysmsgKeyClash(e))
                return false;
        } catch (...) {
            return false;
        }
        FOldMSGTIME += kStampStep;
    }
    return false;
}

bool TdmBase::WriteToAlertFile(const QString &xFile, const QString &xStr)
{
    return SetSysmsg(xFile, CompanyID, FUserID, Glb->ComputerName, xStr);
}

void TdmBase::lagRecord(double xBegin, int xRate, const QString &xPrid, const QString &xMsg)
{
    if (Glb->CustomID != u"OXAR")
        return;
    const qint64 seconds = std::llabs(plat::fromTDateTime(xBegin).msecsTo(plat::now())) / 1000;
    if (seconds <= qint64(xRate) * Glb->lagSecond)
        return;
    TdmBase *module = dmMIS ? static_cast<TdmBase *>(dmMIS) : this;
    module->SetSysmsg(u"*"_s + xPrid, CompanyID, FUserID, Glb->mac,
        u"秒數:"_s + QString::number(seconds) + u' ' + xPrid + u' ' + xMsg);
}

bool TdmBase::insertSYSKD(bool isSchedule, const QString &xProgID, const QString &xCompanyID,
    const QString &xUserID, const QString &xComputer, const QString &xMessage)
{
    const double stamp = nextMessageTime();
    if (xProgID != FOldSYSKD003) {
        FOldSYSKD003 = xProgID;
        FSYSKD002 = 0;
    }
    if (++FSYSKD002 > 9998)
        FSYSKD002 = 1;
    const QVariantList values { plat::fromTDateTime(stamp), plat::formatZeroPad(FSYSKD002, 4),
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

bool TdmBase::writeSYSKD(const QVariantList &xValues)
{
    try {
        PrepareSQL(&qrySYSKD, kSyskdInsert, true);
        Glb->runSqlError.clear();
        if (RunSQL(&qrySYSKD, xValues, 0, false))
            return true;
        FLogError = Glb->runSqlError;
    } catch (const std::exception &e) {
        FLogError = plat::errorText(e);
    }
    FLogRetryAt = QDateTime::currentDateTimeUtc().addSecs(10);
    return false;
}

void TdmBase::SetLogTimeout(int xSeconds)
{
    const int saved = SysConnection.connectionTimeout;
    SysConnection.connectionTimeout = xSeconds;
    openLogConnection();
    SysConnection.connectionTimeout = saved;
}

QString TdmBase::FlushLogWrites()
{
    int lost = 0;
    for (const plat::db::FailedWrite &write : plat::db::takeFailedDeferredWrites()) {
        try {
            LogConnection.execute(write.sql, write.params);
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

void TdmBase::clearResult(QStringList *xList)
{
    if (xList)
        xList->clear();
}

void TdmBase::addResult(QStringList *xList, const QString &xMsg)
{
    if (xList)
        xList->append(xMsg);
}

namespace {

// One result line: the marker, the date, the time and the message.
QString resultLine(TdmBase &dm, const QString &marker, const QString &xMsg)
{
    return marker + dm.NowDate10() + u' ' + dm.GetNowTime8() + u' ' + xMsg;
}

} // namespace

void TdmBase::addResultError(QStringList *xList, const QString &xMsg, const QString &xPrid, bool isSchedule)
{
    try {
        if (xList)
            xList->append(resultLine(*this, u"XXX "_s, xMsg));
    } catch (...) {
        // A log writer: a line that cannot be kept must not end the work it reports.
    }
    try {
        insertSYSKD(isSchedule, xPrid, Glb->CompanyID, u"錯誤"_s, Glb->ComputerName, xMsg);
    } catch (...) {
        // A log writer: a line that cannot be kept must not end the work it reports.
    }
}

void TdmBase::addResultInfo(
    QStringList *xList, const QString &xMsg, const QString &xPrid, bool isSchedule, bool isSYSKD)
{
    try {
        if (xList)
            xList->append(resultLine(*this, u"[通知] "_s, xMsg));
    } catch (...) {
        // A log writer: a line that cannot be kept must not end the work it reports.
    }
    try {
        if (isSYSKD)
            insertSYSKD(isSchedule, xPrid, Glb->CompanyID, u"通知"_s, Glb->ComputerName, xMsg);
    } catch (...) {
        // A log writer: a line that cannot be kept must not end the work it reports.
    }
}

void TdmBase::addResultWarning(
    QStringList *xList, const QString &xMsg, const QString &xPrid, bool isSchedule, bool isSYSKD)
{
    try {
        if (xList)
            xList->append(resultLine(*this, u"WWW "_s, xMsg));
    } catch (...) {
        // A log writer: a line that cannot be kept must not end the work it reports.
    }
    try {
        if (isSYSKD)
            insertSYSKD(isSchedule, xPrid, Glb->CompanyID, u"警告"_s, Glb->ComputerName, xMsg);
    } catch (...) {
        // A log writer: a line that cannot be kept must not end the work it reports.
    }
}

void TdmBase::showResultAll(QStringList &xList)
{
    ShowMessage(LinesText(xList));
}

void TdmBase::showResultIfError(QStringList &xList)
{
    const QString text = LinesText(xList);
    if (text.contains(u"XXX"_s))
        ShowMessage(text);
}

// ----- message boxes

int TdmBase::MessageDlgPosHelp(const QString &Msg, plat::DialogType DlgType, const QList<int> &Buttons,
    int HelpCtx, int X, int Y, const QString &HelpFileName)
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

int TdmBase::MessageDlg(const QString &Msg, plat::DialogType DlgType, const QList<int> &Buttons, int HelpCtx)
{
    return MessageDlgPosHelp(Msg, DlgType, Buttons, HelpCtx, -1, -1, QString());
}

void TdmBase::ShowMessage(const QString &Msg)
{
    MessageDlgPosHelp(Msg, plat::DialogType::Custom, { plat::mrOk }, 0, -1, -1, QString());
}

// ----- message texts

QString TdmBase::GetMessage(const QString &xType, const QString &xCodeID)
{
    try {
        if (!qryMSGCHT.active())
            qryMSGCHT.open();
        if (qryMSGCHT.locate(u"TYPE;ID"_s, QVariantList { xType, xCodeID }))
            return qryMSGCHT.fieldByName(u"MSG"_s).asString();
    } catch (...) {
        // A message text that cannot be read comes back empty.
    }
    return QString();
}

QString TdmBase::MsgStr(const QString &xType, const QString &xCodeID, const QString &xDefaultMsg)
{
    try {
        const QString fallback = plat::trim(xDefaultMsg);
        const QString text = GetMessage(xType, xCodeID);
        if (!text.isEmpty())
            return text;
        if (!fallback.isEmpty())
            return fallback;
        return u"MessageType: "_s + xType + u'\r' + u"MessageCode: "_s + xCodeID;
    } catch (...) {
        return QString();
    }
}

// ----- change log, last message, help notes

bool TdmBase::DoSYSSA_LOG(const QString &xPrid, const QString &xDBName, const QString &xUserID,
    const QString &xType, const QString &xOldStr, const QString &xNewStr)
{
    try {
        OwnQuery insert = OwnQuery::company(*this, u"Update1"_s);
        PrepareSQL(&insert,
            u" INSERT ##SYSSA (SA001,SA002,SA003,SA004,SA005,SA006,SA007,SA008 ) VALUES ( "
            u":SA001,:SA002,:SA003,:SA004,:SA005,:SA006,:SA007,:SA008) "_s,
            true);
        const QVariantList values { plat::now(), xPrid, xDBName, xUserID, GetComputerNameText(), xType,
            xOldStr, xNewStr };
        return RunSQL(&insert, values, 0, true);
    } catch (...) {
        return false;
    }
}

QString TdmBase::getLastPridMessage(const QString &xPrid)
{
    const QString sql = u" select TOP 1 SYSMSG.* from SYSMSG "_s + u'\r'
        + u" /*WHERE*/ WHERE PROGID=:PROGID AND USERID=:UserID  /*ORDER*/ ORDER BY MSGTIME DESC  "_s;
    OwnQuery last = OwnQuery::system(*this, u"qrySys"_s);
    // A failed query has shown its message already.
    if (!JustDoSQL(&last, sql, QVariantList { xPrid, FUserID }, 0, true, true) || !last.active())
        return QString();
    return last.fieldByName(u"MSGTIME"_s).asString() + u' ' + last.fieldByName(u"MESSAGE"_s).asString();
}

void TdmBase::DoSysHelp(const QString &xProgID, const QString &xCaption, bool isUser)
{
    const QString sql = isUser ? u"SELECT * FROM SYSUSRHLP where PROGID =:PROGID "_s
                               : u"select * from SYSHELP where PROGID =:PROGID "_s;
    PrepareSQL(&adoSysHelp, sql, true);
    if (!RunSQL(&adoSysHelp, QVariantList { xProgID }, 0, true))
        return;
    if (adoSysHelp.isEmpty()) {
        adoSysHelp.append();
        adoSysHelp.fieldByName(u"PROGID"_s).setAsString(xProgID);
        adoSysHelp.fieldByName(u"HELPSYS"_s).setAsString(xCaption);
        adoSysHelp.post();
    }
    adoSysHelp.edit();
    const QString caption = isUser ? xCaption + LangText(u"＜使用者筆記＞"_s, u"<User note>"_s) : xCaption;
    QString text = adoSysHelp.fieldByName(u"HELPSYS"_s).asString();
    if (plat::messages().editRichText(caption, text))
        adoSysHelp.fieldByName(u"HELPSYS"_s).setAsString(text);
    else
        adoSysHelp.cancel();
    if (adoSysHelp.state() == plat::db::DataSetState::Edit)
        adoSysHelp.post();
    adoSysHelp.close();
}
