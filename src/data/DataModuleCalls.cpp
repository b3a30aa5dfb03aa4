// Calling programs, forms, counters and ERP confirmations.
#include "data/dmBase.h"

#include "core/CallWork.h"
#include "core/TextUtils.h"
#include "counters/CounterModule.h"
#include "counters/ModiCounter.h"
#include "platform/DelphiText.h"
#include "platform/ErpClient.h"
#include "platform/Errors.h"
#include "platform/Paths.h"
#include "platform/Process.h"

#include <QFileInfo>
#include <exception>

using namespace Qt::StringLiterals;

std::shared_ptr<FormShell> TdmBase::formShell;

namespace {

// The call's message as it may be logged: the password of the "/A:" switch masked.
QString maskedCallMessage(
    const QString &message, const QString &dbName, const QString &userID, const QString &password)
{
    if (password.isEmpty())
        return message;
    const QString head = u"/A:"_s + dbName + u',' + userID + u',';
    QString masked = message;
    masked.replace(head + password, head + u"***"_s);
    return masked;
}

// Hourglass cursor while in scope.
} // namespace

bool TdmBase::CallOtherWork(bool xWait, const QString &xEXE, const QString &xPrid, const QString &xDBName,
    const QString &xUserID, const QString &xUserPassword, const QString &xAction, const QString &xSubAction,
    const QString &xDefaultValue, const QString &xSQLWhere, const QString &xOwner, QString &xMsg)
{
    if (!CallWork)
        CallWork = new TCallWork;
    // The command line keeps the password (the called program reads it); the
    // message that callers show and log does not.
    const bool result = CallWork->CallOtherWork(xWait, xEXE, xPrid, xDBName, xUserID, xUserPassword, xAction,
        xSubAction, xDefaultValue, xSQLWhere, xOwner, xMsg);
    xMsg = maskedCallMessage(xMsg, xDBName, xUserID, xUserPassword);
    return result;
}

bool TdmBase::callOtherSystem(const QString &xProgID, const QString &xDBName, const QString &xUserID,
    const QString &xPassword, QString &xError, bool isShow)
{
    xError.clear();
    QString kind, folder;
    const QString module = GetDLLName(xProgID, kind, folder);
    if (module.isEmpty()) {
        xError = u"XXX ADMSA.MA004 執行檔 未設定"_s;
        return false;
    }
    if (module.toUpper() == Glb->ExeFile.toUpper()) {
        xError = u"XXX 自己呼叫自己"_s;
        return false;
    }
    if (kind != u"4")
        return true;
    const QString path = folder.isEmpty() ? module : JoinPath(folder, module);
    if (!folder.isEmpty() && !QFileInfo::exists(plat::paths::toLocal(path))) {
        xError = u"呼叫外部程式不存在:"_s + path + u"ADM.SA005+ADM.SA004"_s;
        if (isShow)
            ShowMessage(xError);
        return false;
    }
    if (!CallWork)
        CallWork = new TCallWork;
    QString message;
    if (CallOtherWork(true, plat::paths::toLocal(path), xProgID, xDBName, xUserID, xPassword,
            CallWork->action, CallWork->subAction, CallWork->defaultValue, CallWork->sqlWhere,
            CallWork->ownerPrId, message))
        return true;
    xError = u"XXX callOtherSystem ERROR .RETURN:"_s + message;
    if (isShow)
        ShowMessage(xError);
    return false;
}

QString TdmBase::GetDLLName(const QString &xProgID, QString &xSA003, QString &xSA005)
{
    xSA003.clear();
    try {
        if (!JustDoSQL(&Query1, u"SELECT * FROM ##ADMSA ADMSA WHERE SA001=:SA001 "_s,
                QVariantList { xProgID }, 0, true, true)
            || Query1.isEmpty())
            return QString();
        xSA003 = Query1.fieldByName(u"SA003"_s).asString();
        xSA005 = Query1.fieldByName(u"SA005"_s).asString();
        return Query1.fieldByName(u"SA004"_s).asString();
    } catch (...) {
        return QString();
    }
}

void TdmBase::CheckADMMB(const QString &xPrid, const QString &xCaption)
{
    if (!JustDoSQL(
            &qrySys2, u"SELECT * FROM ADMMB WHERE MB001=:MB001 "_s, QVariantList { xPrid }, 0, true, true)
        || !qrySys2.isEmpty())
        return;
    try {
        qrySys2.append();
        DefaultManagerField(&qrySys2, xPrid);
        qrySys2.fieldByName(u"MB001"_s).setAsString(xPrid);
        qrySys2.fieldByName(u"MB002"_s).setAsString(xCaption.left(40));
        qrySys2.fieldByName(u"MB003"_s).setAsString(QString());
        qrySys2.fieldByName(u"MB004"_s).setAsString(xPrid.left(3));
        qrySys2.fieldByName(u"MB007"_s).setAsString(u"N"_s);
        qrySys2.post();
    } catch (...) {
        // The insert is given up; the failure is logged.
        AppendProgramLog(u"CheckADMMB "_s + xPrid + u": "_s + plat::currentErrorText());
        try {
            qrySys2.cancel();
        } catch (...) {
            // A cancel that fails adds nothing to the failure logged above.
        }
    }
}

bool TdmBase::MyShowForm(QObject *xForm, bool xDialog, const QString &xCaption)
{
    Glb->FLastForm = xForm;
    if (!xForm)
        return false;
    if (!formShell)
        plat::notBuiltYet(u"TdmBase::MyShowForm (the shell's form services)"_s);
    FormShell &shell = *formShell;
    if (shell.tag(xForm) == -1) {
        shell.close(xForm);
        return true;
    }
    if (!(xCaption.size() >= 2 && xCaption.startsWith(u'(')))
        shell.setCaption(xForm, xCaption);
    if (xDialog)
        shell.showDialog(xForm);
    else if (Glb->isLibrary)
        shell.showModeless(xForm);
    else if (Glb->isREST)
        shell.setNormalStyle(xForm);
    else
        shell.showMdiChild(xForm);
    return true;
}

int TdmBase::DoRunERP(quintptr xHandle, const QString &xProgramID, QVariant &xResult)
{
    const QVariantList params { FUserID, CompanyID, xProgramID, qint64(xHandle) };
    const QVariantList options { 0, 127, QString() };
    const QVariant nothing = QVariant::fromValue(nullptr);
    xResult = QVariant();
    WaitCursor wait;
    plat::erp::ErpClient &erp = plat::erp::client();
    int result = erp.ExecWork(params, nothing, options, 1, xResult);
    if (result != -4)
        return result;
    QString error;
    const QString client = plat::paths::toLocal(JoinPath(Glb->ExePath, u"CMSI12CE.EXE"_s));
    if (!plat::startDetached(client, { FUserID, DBName, DBName }, error)) {
        ShowMessage(u"請同時執行ERP."_s);
        return result;
    }
    result = erp.ExecWork(params, nothing, options, 1, xResult);
    if (result == -4)
        ShowMessage(u"請同時執行ERP."_s);
    return result;
}

QString TdmBase::doERPClassID(const QString &xPrid, const QString &xClassID, const QString &xCompanyID)
{
    const QString fallback = xClassID.isEmpty() ? u"TransManager.TxnManager"_s : xClassID;
    if (!JustDoSQL(&qrySys,
            u"select * from DSCMC WHERE MC004=:MC004 AND (MC006=:MC006 OR MC006='**********') "_s,
            QVariantList { xPrid, xCompanyID }, 0, true, true)
        || qrySys.isEmpty())
        return fallback;
    const QString className = plat::trim(qrySys.fieldByName(u"MC003"_s).asString());
    return className.isEmpty() ? fallback : className;
}

bool TdmBase::doERPConfirm(const QString &xPrid, const QString &xClassID, const QString &xKey,
    const QVariant &xData, QStringList &xResultList)
{
    (void)xPrid;
    const QString confirmer = u"XXX ERP 確認員"_s + xClassID;
    std::shared_ptr<plat::erp::ConfirmObject> object;
    try {
        object = plat::erp::client().createConfirmObject(xClassID);
        if (!object)
            throw plat::Error(u"no object"_s);
    } catch (...) {
        xResultList.append(
            confirmer + u" 開啟失敗(CreateOleObject)."_s + xKey + u' ' + plat::currentErrorText());
        return false;
    }
    bool result = false;
    try {
        result = object->DoIt(xData);
        QString description;
        try {
            description = object->ErrorDescript();
        } catch (...) {
            xResultList.append(confirmer + u" ErrorDescript讀取失敗."_s + xKey + u" Exception Message:"_s
                + plat::currentErrorText());
        }
        xResultList.append(
            (result ? u" ERP確認 完成!"_s : u"XXX ERP確認失敗."_s) + xKey + u"確認結果:"_s + description);
    } catch (...) {
        result = false;
        xResultList.append(
            confirmer + u" doIt失敗."_s + xKey + u" Exception Message:"_s + plat::currentErrorText());
    }
    try {
        object->CloseCom();
    } catch (...) {
        // A failing release changes nothing of the outcome.
    }
    return result;
}

QVariant TdmBase::GetCounter(const QString &xCounterKind, const QVariant &xPara, const QVariant &xData)
{
    QVariant para = xPara, data = xData;
    if (xCounterKind.left(5).toUpper() == u"MODI_") {
        if (!MCounter)
            throw plat::Error(u"TdmBase::GetCounter: no customised counter module for "_s + xCounterKind);
        return MCounter->GetModiCounter(xCounterKind, para, data);
    }
    if (!Counter)
        throw plat::Error(u"TdmBase::GetCounter: no counter module for "_s + xCounterKind);
    QVariant result;
    result = Counter->GetCounter(xCounterKind, para, data);
    return result;
}

QVariant TdmBase::ModiCounter(const QString &xCounterKind, const QVariant &xPara, const QVariant &xData)
{
    if (!MCounter)
        throw plat::Error(u"TdmBase::ModiCounter: no customised counter module for "_s + xCounterKind);
    QVariant para = xPara, data = xData;
    return MCounter->myCounter(xCounterKind, para, data);
}

bool TdmBase::GetDRVMB(const QString &xReportID, QStringList &xItems)
{
    PrepareSQL(&Query1,
        u"SELECT MB002 AS [報表格式],MB003 AS [格式代號],MB004 AS [印表機名稱],MB005 AS [備註] FROM DRVMB WHERE MB001=:WI001 ORDER BY MB002 "_s,
        true);
    RunSQL(&Query1, QVariantList { xReportID }, 0, true);
    xItems.clear();
    if (Query1.active()) {
        for (Query1.first(); !Query1.eof(); Query1.next())
            xItems.append(Query1.field(0)->asString() + u"    ("_s + Query1.field(1)->asString() + u") "_s
                + Query1.field(2)->asString());
        Query1.close();
    }
    return true;
}

bool TdmBase::getDRVMD(const QString &xMD001, ComboBoxTarget *xCbo)
{
    try {
        if (!xCbo)
            throw plat::Error(u"no combo box"_s);
        xCbo->setMapItems(true);
        PrepareSQL(&Query5, u"SELECT * FROM DRVMD WHERE MD001=:MD001 ORDER BY MD002 "_s, true);
        RunSQL(&Query5, QVariantList { xMD001 }, 0, true);
        if (!Query5.active() || Query5.isEmpty())
            ShowMessage(u"請先至ZUZURI 欄位代號名稱建立(DRVPI31) 設定 "_s + xCbo->caption() + u' '
                + xCbo->dataField());
        xCbo->clearItems();
        if (Query5.active()) {
            for (Query5.first(); !Query5.eof(); Query5.next()) {
                const QString value = Query5.fieldByName(u"MD002"_s).asString();
                xCbo->addItem(value + u':' + Query5.fieldByName(u"MD003"_s).asString() + u'\t' + value);
            }
            Query5.close();
        }
        return true;
    } catch (const std::exception &e) {
        ShowMessage(u"getDRVMD ERROR:"_s + plat::errorText(e));
        return false;
    }
}
