// Calling other programs and the ERP, report formats and field codes.
#include "data/CallsService.h"

#include "core/CallWork.h"
#include "core/Global.h"
#include "core/TextUtils.h"
#include "data/DataContext.h"
#include "data/OwnQuery.h"
#include "data/ScreenInterfaces.h"
#include "platform/ErpClient.h"
#include "platform/Errors.h"
#include "platform/Paths.h"
#include "platform/Process.h"
#include "platform/TrimText.h"

#include <QFileInfo>
#include <exception>

using namespace Qt::StringLiterals;

namespace {

// The call's message as it may be logged: the password of the "/A:" switch masked.
QString maskedCallMessage(
    const QString &message, const QString &dbName, const QString &userID, const QString &password)
{
    // With an empty password the search text would be the head alone, and asterisks would be
    // inserted where nothing is hidden.
    if (password.isEmpty())
        return message;
    // The password is replaced only behind the switch, database and user. Searching for it alone
    // would also mask chance matches, such as every 1 in the message for the password "1". The
    // head must keep the form in which the call writes its command line, or nothing is masked.
    const QString head = u"/A:"_s + dbName + u',' + userID + u',';
    QString masked = message;
    masked.replace(head + password, head + u"***"_s);
    return masked;
}

} // namespace

CallsService::CallsService(const DataContext &context, Hooks hooks)
    : FContext(context), FHooks(std::move(hooks))
{
}

bool CallsService::CallOtherWork(bool xWait, const QString &xEXE, const QString &xPrid,
    const QString &xDBName, const QString &xUserID, const QString &xUserPassword, const QString &xAction,
    const QString &xSubAction, const QString &xDefaultValue, const QString &xSQLWhere, const QString &xOwner,
    QString &xMsg)
{
    // CallWork is shared: it is created on first use and kept for later calls, and callOtherSystem
    // reads the values it holds.
    if (!CallWork)
        CallWork = new TCallWork;
    // The command line keeps the password (the called program reads it); the
    // message that callers show and log does not.
    const bool result = CallWork->CallOtherWork(xWait, xEXE, xPrid, xDBName, xUserID, xUserPassword, xAction,
        xSubAction, xDefaultValue, xSQLWhere, xOwner, xMsg);
    xMsg = maskedCallMessage(xMsg, xDBName, xUserID, xUserPassword);
    return result;
}

// True means that nothing failed, not that a program ran: a module of a kind other than 4 answers
// true without a call. Every false comes with a text in xError, but isShow brings a box only for a
// missing file and a failed call.
bool CallsService::callOtherSystem(const QString &xProgID, const QString &xDBName, const QString &xUserID,
    const QString &xPassword, QString &xError, bool isShow)
{
    xError.clear();
    QString kind, folder;
    const QString module = GetDLLName(xProgID, kind, folder);
    if (module.isEmpty()) {
        xError = u"XXX ADMSA.MA004 執行檔 未設定"_s;
        return false;
    }
    // Compared without regard to case. The call below waits for the called program, so starting
    // itself would leave this one waiting on its own second copy.
    if (module.toUpper() == Glb->ExeFile.toUpper()) {
        xError = u"XXX 自己呼叫自己"_s;
        return false;
    }
    if (kind != u"4")
        return true;
    const QString path = folder.isEmpty() ? module : JoinPath(folder, module);
    // Only a path built from a folder is checked for existence; a bare module name is passed on as
    // it stands.
    if (!folder.isEmpty() && !QFileInfo::exists(plat::paths::toLocal(path))) {
        xError = u"呼叫外部程式不存在:"_s + path + u"ADM.SA005+ADM.SA004"_s;
        if (isShow)
            FHooks.showMessage(xError);
        return false;
    }
    // The object must exist here already, because its members are read as arguments before
    // CallOtherWork gets the chance to create it.
    if (!CallWork)
        CallWork = new TCallWork;
    QString message;
    if (CallOtherWork(true, plat::paths::toLocal(path), xProgID, xDBName, xUserID, xPassword,
            CallWork->action, CallWork->subAction, CallWork->defaultValue, CallWork->sqlWhere,
            CallWork->ownerPrId, message))
        return true;
    // The message was masked by CallOtherWork, so it can be shown and stored without the password.
    xError = u"XXX callOtherSystem ERROR .RETURN:"_s + message;
    if (isShow)
        FHooks.showMessage(xError);
    return false;
}

QString CallsService::GetDLLName(const QString &xProgID, QString &xSA003, QString &xSA005)
{
    // An empty answer stands for a failed read, an unknown program and an empty SA004 alike.
    // xSA005 is not cleared, so it keeps the caller's value when no row is read.
    xSA003.clear();
    OwnQuery program = OwnQuery::company(FContext.Company, u"Query1"_s);
    try {
        // The ## prefix names a global temporary table of SQL Server, so it must have been created
        // on the server before this is called.
        if (!FContext.PrepareSQL(&program, u"SELECT * FROM ##ADMSA ADMSA WHERE SA001=:SA001 "_s, true)
            || !FContext.RunSQL(&program, QVariantList { xProgID }, 0, true) || program.isEmpty())
            return QString();
        xSA003 = program.fieldByName(u"SA003"_s).asString();
        xSA005 = program.fieldByName(u"SA005"_s).asString();
        return program.fieldByName(u"SA004"_s).asString();
    } catch (...) {
        // No module read: the caller answers the missing one; the log says why.
        AppendProgramLog(u"GetDLLName "_s + xProgID + u": "_s + plat::currentErrorText());
        return QString();
    }
}

void CallsService::CheckADMMB(const QString &xPrid, const QString &xCaption)
{
    OwnQuery programs = OwnQuery::system(FContext.System, u"qrySys2"_s);
    // A failed read returns just like a program already listed, so an insert follows only when the
    // table was read and holds no such row. An existing row keeps its caption even if xCaption
    // differs.
    if (!FContext.PrepareSQL(&programs, u"SELECT * FROM ADMMB WHERE MB001=:MB001 "_s, true)
        || !FContext.RunSQL(&programs, QVariantList { xPrid }, 0, true) || !programs.isEmpty())
        return;
    try {
        programs.append();
        // The general defaults go in first, so that the values set below replace them and not the
        // other way round.
        FHooks.defaultManagerField(&programs, xPrid);
        programs.fieldByName(u"MB001"_s).setAsString(xPrid);
        programs.fieldByName(u"MB002"_s).setAsString(xCaption.left(40));
        programs.fieldByName(u"MB003"_s).setAsString(QString());
        // The first three characters of the program number, for example DRV from DRVPI31.
        programs.fieldByName(u"MB004"_s).setAsString(xPrid.left(3));
        programs.fieldByName(u"MB007"_s).setAsString(u"N"_s);
        programs.post();
    } catch (...) {
        // The insert is given up; the failure is logged.
        AppendProgramLog(u"CheckADMMB "_s + xPrid + u": "_s + plat::currentErrorText());
        try {
            programs.cancel();
        } catch (...) {
            // A cleanup: a cancel that fails adds nothing to the failure logged above.
        }
    }
}

// Hands the program to the running ERP client and, if that answers -4, starts the client and tries
// once more. Other results go straight back to the caller.
int CallsService::DoRunERP(quintptr xHandle, const QString &xProgramID, QVariant &xResult)
{
    const QVariantList params { FContext.UserID, FContext.CompanyID, xProgramID, qint64(xHandle) };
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
    // Starting detached does not wait for the client to end, so the second attempt follows at
    // once. If the start fails, the first -4 is returned.
    if (!plat::startDetached(client, { FContext.UserID, FContext.DBName, FContext.DBName }, error)) {
        FHooks.showMessage(u"請同時執行ERP."_s);
        return result;
    }
    result = erp.ExecWork(params, nothing, options, 1, xResult);
    // There is no third attempt; the user is asked to start the ERP and the caller receives the
    // -4.
    if (result == -4)
        FHooks.showMessage(u"請同時執行ERP."_s);
    return result;
}

QString CallsService::doERPClassID(const QString &xPrid, const QString &xClassID, const QString &xCompanyID)
{
    // This name answers a failed read, a missing row and a blank MC003, so the caller always gets
    // a class name to work with.
    const QString fallback = xClassID.isEmpty() ? u"TransManager.TxnManager"_s : xClassID;
    OwnQuery classes = OwnQuery::system(FContext.System, u"qrySys"_s);
    // A row with ten asterisks in MC006 matches whichever company asks.
    if (!FContext.PrepareSQL(&classes,
            u"select * from DSCMC WHERE MC004=:MC004 AND (MC006=:MC006 OR MC006='**********') "_s, true)
        || !FContext.RunSQL(&classes, QVariantList { xPrid, xCompanyID }, 0, true) || classes.isEmpty())
        return fallback;
    const QString className = plat::trim(classes.fieldByName(u"MC003"_s).asString());
    return className.isEmpty() ? fallback : className;
}

// Runs in three guarded steps: create the object, confirm, release. Only DoIt decides the answer;
// the lines added to xResultList tell the caller what happened in the first two.
bool CallsService::doERPConfirm(const QString &xPrid, const QString &xClassID, const QString &xKey,
    const QVariant &xData, QStringList &xResultList)
{
    (void)xPrid;
    const QString confirmer = u"XXX ERP 確認員"_s + xClassID;
    std::shared_ptr<plat::erp::ConfirmObject> object;
    try {
        object = plat::erp::client().createConfirmObject(xClassID);
        // Thrown so that a missing object takes the same way out as a failed creation.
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
        // Guarded on its own because DoIt has already decided: without it, a failing read of the
        // description would reach the outer handler and turn a completed confirmation into a
        // failure.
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
    // Reached after a success and after a failure of DoIt, so an object that was created is always
    // asked to close.
    try {
        object->CloseCom();
    } catch (...) {
        // A cleanup: a failing release changes nothing of the outcome.
    }
    return result;
}

bool CallsService::GetDRVMB(const QString &xReportID, QStringList &xItems)
{
    OwnQuery formats = OwnQuery::company(FContext.Company, u"Query1"_s);
    FContext.PrepareSQL(&formats,
        u"SELECT MB002 AS [報表格式],MB003 AS [格式代號],MB004 AS [印表機名稱],MB005 AS [備註] FROM DRVMB WHERE MB001=:WI001 ORDER BY MB002 "_s,
        true);
    FContext.RunSQL(&formats, QVariantList { xReportID }, 0, true);
    // Cleared before the query is looked at, so a failed read leaves an empty list and not the
    // former entries.
    xItems.clear();
    if (formats.active()) {
        // The fields are read by position, so the column order of the SELECT must stay. A row
        // Invoice, F01, Laser becomes "Invoice    (F01) Laser"; the fourth column is not used.
        for (formats.first(); !formats.eof(); formats.next())
            xItems.append(formats.field(0)->asString() + u"    ("_s + formats.field(1)->asString() + u") "_s
                + formats.field(2)->asString());
        formats.close();
    }
    return true;
}

bool CallsService::getDRVMD(const QString &xMD001, ComboBoxTarget *xCbo)
{
    try {
        // Thrown into the handler below, so a missing combo box ends in a message and false.
        if (!xCbo)
            throw plat::Error(u"no combo box"_s);
        xCbo->setMapItems(true);
        OwnQuery codes = OwnQuery::company(FContext.Company, u"Query5"_s);
        FContext.PrepareSQL(&codes, u"SELECT * FROM DRVMD WHERE MD001=:MD001 ORDER BY MD002 "_s, true);
        FContext.RunSQL(&codes, QVariantList { xMD001 }, 0, true);
        // Missing codes are only reported: the list is still emptied and the answer stays true.
        if (!codes.active() || codes.isEmpty())
            FHooks.showMessage(u"請先至ZUZURI 欄位代號名稱建立(DRVPI31) 設定 "_s + xCbo->caption() + u' '
                + xCbo->dataField());
        xCbo->clearItems();
        if (codes.active()) {
            for (codes.first(); !codes.eof(); codes.next()) {
                const QString value = codes.fieldByName(u"MD002"_s).asString();
                // The text before the tab pairs code and name, the text after it is the bare code:
                // code 1 named Cash gives "1:Cash", a tab and "1". The map setting above goes with
                // this two-part form.
                xCbo->addItem(value + u':' + codes.fieldByName(u"MD003"_s).asString() + u'\t' + value);
            }
            codes.close();
        }
        return true;
    } catch (const std::exception &e) {
        FHooks.showMessage(u"getDRVMD ERROR:"_s + plat::errorText(e));
        return false;
    }
}
