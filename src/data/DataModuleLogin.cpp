// Login and user context.
#include "data/dmBase.h"

#include "core/CallWork.h"
#include "core/SqlBuilders.h"
#include "core/TextUtils.h"
#include "counters/CounterModule.h"
#include "counters/ModiCounter.h"
#include "data/TableObjects.h"
#include "platform/DateTime.h"
#include "platform/Errors.h"
#include "platform/Ini.h"
#include "platform/NumberText.h"
#include "platform/Paths.h"
#include "platform/SettingsStore.h"
#include "platform/TrimText.h"

#include <QCoreApplication>
#include <QFileInfo>

using namespace Qt::StringLiterals;

namespace {

// Installation values of the site: settings store, key "QN".
QString siteSetting(const QString &name, const QString &def)
{
    return plat::settings::read(u"QN"_s, name, def).toString();
}

// Surrounding blanks are removed before the conversion, so " 212 " gives 212. Text that is no
// whole number, such as "abc", gives def.
int toPort(const QString &text, int def)
{
    int value = 0;
    return plat::tryStrToInt(plat::trim(text), value) ? value : def;
}

} // namespace

// Creates the user record on the first call. FUserHolder owns it and user is a plain pointer to
// the same object, so the two must be set together.
TSysUser *TdmBase::sysUser()
{
    if (!FUserHolder) {
        FUserHolder = std::make_shared<TSysUser>();
        user = FUserHolder.get();
    }
    return FUserHolder.get();
}

// The ID is held in the module and in Glb. Setting it here keeps the two equal.
void TdmBase::SetUserID(const QString &Value)
{
    FUserID = Value;
    Glb->UserID = Value;
}

// Loads the application's settings into Glb after a login. The user and the database must already
// be set. Access is checked first, then the tables, and after that the settings are read in an
// order where later ones use earlier ones. DoGetCMSKB takes the default value as its second
// argument.
void TdmBase::AfterLogin()
{
    if (!LimitUserID(FUserID))
        EndProgram(u"使用者代碼:"_s + FUserID + u" 未授權進入!請系統管理員設定."_s);
    InitDB();

    const QString titleKey = u"_AppTitle_"_s + Glb->ExeFile;
    // The key must stay under 30 characters. "_AppTitle_" has 10, so a program name of up to 19
    // gives at most 29 and is looked up. With 20 or more, a note is stored under the first 30
    // characters instead, and the title stays as it was.
    if (titleKey.size() < 30) {
        const QString title = DoGetCMSKB(titleKey, QString(), u"C"_s, u"Application Title "_s);
        if (!title.isEmpty())
            QCoreApplication::setApplicationName(title);
    } else {
        DoSetCMSKB(
            titleKey.left(30), QString(), u"C"_s, u"XXX "_s + titleKey + u"Application Title 大於30 "_s);
    }
    Glb->ApDBName = DoGetCMSKB(u"_AppServerDBName"_s, QString(), u"C"_s, u"ZT ApServer Default DBName "_s);
    // A system database name that is already set wins over the stored setting.
    if (Glb->ApSYSDBName.isEmpty())
        Glb->ApSYSDBName
            = DoGetCMSKB(u"_AP_SYSDBNAME"_s, u"DSCSYS"_s, u"C"_s, u"ZT ApServer Default SYS DBName "_s);
    Glb->ZTAppServer = DoGetCMSKB(u"_AppServer"_s, QString(), u"C"_s, u"ZT Ap Server IP or ComputerName "_s);
    // Outside the site, the second key replaces the server just read, even when it is empty. An
    // empty one falls back to the site's PublicAppServer value, except for customer OXAR, whose
    // server then stays empty.
    if (Glb->isOutsideSql) {
        Glb->ZTAppServer
            = DoGetCMSKB(u"_AppServer_OUT"_s, QString(), u"C"_s, u"外點 ZT Ap Server IP or ComputerName "_s);
        if (Glb->ZTAppServer.isEmpty() && Glb->CustomID != u"OXAR")
            Glb->ZTAppServer = siteSetting(u"PublicAppServer"_s, QString());
    }
    // The default appears twice for two cases: "211" for a setting that does not exist, and 211
    // for a stored text that is no number.
    Glb->AppServerPort
        = toPort(DoGetCMSKB(u"_AppServerPort"_s, u"211"_s, u"C"_s, u"ZT Ap Server Port 211,212 "_s), 211);
    Glb->RESTPort = toPort(DoGetCMSKB(u"_RESTPort"_s, u"220"_s, u"C"_s, u" REST Server PORT "_s), 220);
    Glb->IOTPort = toPort(DoGetCMSKB(u"_IOTPort"_s, u"221"_s, u"C"_s, u" IOT Server PORT "_s), 221);

    const QString databaseServer = siteSetting(u"DatabaseServer"_s, u"localhost"_s);
    // The long text is just the default of the setting. It is built from SYSDBName and the site's
    // database server, so both must be known here.
    Glb->ApConnectionString = DoGetCMSKB(u"_AppConnectionString"_s,
        u"Provider=SQLOLEDB.1;Integrated Security=SSPI;Persist Security Info=False;User ID=sa;Initial Catalog="_s
            + Glb->SYSDBName + u";Data Source="_s + databaseServer + u";Application Name=AP_COM"_s,
        u"C"_s, u"OXAR 三層連線字串 Data Source="_s + databaseServer + u' ');
    Glb->AdminMail
        = DoGetCMSKB(u"_AdminMail"_s, QString(), u"C"_s, u"系統管理員mail ex: admin@example.com "_s);
    Glb->SendMainServer
        = DoGetCMSKB(u"_SendMainServer"_s, QString(), u"C"_s, u"SMTP mail server IP or ComputerName "_s);
    GetDBVersion();
    // The comparison is exact: "Y" turns the option on, while "y" or an empty text leaves it off.
    Glb->Auto001 = DoGetCMSKB(u"_Auto001"_s, u"N"_s, u"C"_s, u"自動預設單別[Y/N] "_s) == u"Y";
    Glb->IsAtDorv = DoGetCMSKB(u"_IsAtDorv"_s, u"N"_s, u"C"_s, u"資料庫由系統廠商代管[Y/N] "_s) == u"Y";

    // A fixed DefaultCustomID wins and the stored setting is not read. Otherwise the current ID
    // serves as the default, and an empty result does not erase it.
    if (!Glb->DefaultCustomID.isEmpty()) {
        Glb->CustomID = Glb->DefaultCustomID;
    } else {
        const QString custom = DoGetCMSKB(u"_CUSTOMID"_s, Glb->CustomID, u"C"_s, u"客戶代號 ex: OXAR,PLV "_s);
        if (!custom.isEmpty())
            Glb->CustomID = custom;
    }
    const QString customName = DoGetCMSKB(u"_CUSTOMNAME"_s, Glb->CustomName, u"C"_s, u"客戶名稱  "_s);
    if (!customName.isEmpty())
        Glb->CustomName = customName;

    GetAllCMSKB();
    PosSetLoad();
    // Needs the server and port read above, so it cannot move before them.
    QnApi.init(u"http://"_s + Glb->ZTAppServer, Glb->RESTPort);
    const QString nodeHost = DoGetCMSKB(u"_NODE_APP"_s, QString(), u"C"_s, QString());
    NodeApi.init(nodeHost, toPort(DoGetCMSKB(u"_NODE_PORT"_s, u"0"_s, u"N"_s, QString()), 0));
    // Runs last, when the Glb values above have been filled.
    Glb->SetGlb();
}

// Tells whether the user may enter this program. Each program has its own list, keyed by ExeFile,
// and an empty list admits everyone.
bool TdmBase::LimitUserID(const QString &xUserID)
{
    const QString value = DoGetCMSKB(u"_LIMIT_"_s + Glb->ExeFile, QString(), u"C"_s,
        u" 可進入此APP的白名單.使用者代號逗點分開.空白表示所有人皆可 "_s);
    if (value.isEmpty())
        return true;
    // Commas at both ends make the search match whole codes: in ",A01,A02," the code A01 is found
    // but A0 is not. Blanks are not removed, so "A01, A02" does not match A02. ADMIN enters even
    // when it is not listed.
    const QString list = u","_s + value + u',';
    return list.contains(QString(u","_s + xUserID + u',')) || xUserID == u"ADMIN";
}

// Checks a password without changing the current user. It uses qrySys2, so a result open in qrySys
// is left alone. A missing user, a failed query and an exception all give false.
bool TdmBase::CheckUserID(const QString &xUser, const QString &xPassword)
{
    try {
        PrepareSQL(&qrySys2, u"SELECT Password FROM SYSUser WHERE UserID=:A "_s, false);
        if (!RunSQL(&qrySys2, QVariantList { xUser }, 0, false) || qrySys2.isEmpty())
            return false;
        // Both sides are trimmed, so padding blanks from the column make no difference. The
        // comparison is finished before the query is closed.
        const bool result
            = plat::trim(qrySys2.fieldByName(u"Password"_s).asString()) == plat::trim(xPassword);
        qrySys2.close();
        return result;
    } catch (...) {
        return false;
    }
}

// The ID is stored first because GetUserGroup reads FUserID. The counters then connect under the
// new user with DBName, which must be set before this call.
void TdmBase::DoSetUserID(const QString &xUserID)
{
    SetUserID(xUserID);
    GetUserGroup();
    if (Counter)
        Counter->Connected(xUserID, DBName);
    if (Glb->SQLType == dtMSSQL && MCounter)
        MCounter->ReConnect(xUserID, DBName);
}

// Without a DSCMB row for the company, CompanyID changes but Glb->Company keeps its earlier text.
void TdmBase::DoSetCompanyID(const QString &xCompanyID)
{
    CompanyID = xCompanyID;
    PrepareSQL(&qrySys, u" SELECT * FROM DSCMB WHERE MB001=:A  "_s, false);
    if (RunSQL(&qrySys, QVariantList { xCompanyID }, 0, true) && !qrySys.isEmpty())
        Glb->Company = qrySys.fieldByName(u"MB002"_s).asString();
}

// Collects the user's data from three places and returns the group from MF004. They differ on
// failure: a problem with SYSUser is logged and passed over, while one with ADMMF is thrown on to
// the caller, and the cashier data is then not loaded.
QString TdmBase::GetUserGroup()
{
    // A user without a rights row gets no group: nothing of the previous user stays.
    Glb->UserGroup.clear();
    Glb->UserDepart.clear();
    QString result;
    try {
        PrepareSQL(&qrySys, u"SELECT * FROM SYSUser WHERE UserID="_s + QuotedStr(FUserID), false);
        if (RunSQL(&qrySys, QVariant(), 0, false) && !qrySys.isEmpty()) {
            sysUser()->init(&qrySys);
            // findField gives null when the table has no EMAIL column, where the mail address then
            // stays unchanged.
            if (const TField *mail = qrySys.findField(u"EMAIL"_s))
                Glb->UserMail = mail->asString();
            UserName = qrySys.fieldByName(u"UserName"_s).asString();
            UserPassword = qrySys.fieldByName(u"Password"_s).asString();
        }
    } catch (...) {
        // The user record is optional here; the failure is logged.
        AppendProgramLog(u"SYSUser "_s + FUserID + u": "_s + plat::currentErrorText());
    }

    try {
        PrepareSQL(
            &qryMain, u" SELECT MF002,MF004,MF007 FROM ADMMF WHERE MF001="_s + QuotedStr(FUserID), false);
        // The query is named by its text, so this must come after its SQL is set and before it is
        // opened.
        TransSqlCommand(u"qryMain"_s);
        qryMain.open();
        if (!qryMain.isEmpty()) {
            result = qryMain.fieldByName(u"MF004"_s).asString();
            Glb->UserGroup = result;
            Glb->UserDepart = qryMain.fieldByName(u"MF007"_s).asString();
        }
    } catch (...) {
        // qryMain is shared, so it is closed and emptied on the failure path as well, before the
        // exception goes on.
        qryMain.close();
        qryMain.clearSQL();
        throw;
    }
    qryMain.close();
    qryMain.clearSQL();
    loadCashierUser();
    return result;
}

// Loads the cashier's settings of the current user from CMSMV, and for some customers also the
// class settings from CMSMR.
void TdmBase::loadCashierUser()
{
    // All eight settings are cleared first, so an early return below leaves nothing of the
    // previous user.
    for (QString *setting : { &PosSet.PosUserGroup, &PosSet.FCMSMV004, &PosSet.FCMSMV006, &PosSet.FCMSMV029,
             &PosSet.FCMSMR202, &PosSet.FCMSMR203, &PosSet.FCMSMR204, &PosSet.FCMSMR205 })
        setting->clear();
    const QString withClass = u"PLV,OXAR,RW_POS"_s;
    // The empty ID is excluded because contains is true for an empty string, which would turn the
    // class settings on for a customer without an ID.
    const bool classSettings = !Glb->CustomID.isEmpty() && withClass.contains(Glb->CustomID);
    // USR_GROUP gets its own alias because the star can bring in further columns of that name. The
    // LEFT JOIN keeps a user who has no class row.
    const QString sql = classSettings
        ? u"SELECT CMSMV.USR_GROUP AS MV_USR_GROUP,*  FROM CMSMV  LEFT JOIN CMSMR ON MR001='3' AND MR002=MV029  WHERE MV001=:MV001 "_s
        : u"SELECT CMSMV.USR_GROUP AS MV_USR_GROUP,*  FROM CMSMV  WHERE MV001=:MV001 "_s;
    PrepareSQL(&qryPublic, sql, false);
    // Exactly one row is accepted. None or several leave the settings empty.
    if (!RunSQL(&qryPublic, QVariantList { FUserID }, 0, true) || qryPublic.recordCount() != 1)
        return;
    PosSet.PosUserGroup = qryPublic.fieldByName(u"MV_USR_GROUP"_s).asString();
    PosSet.FCMSMV004 = qryPublic.fieldByName(u"MV004"_s).asString();
    PosSet.FCMSMV006 = qryPublic.fieldByName(u"MV006"_s).asString();
    PosSet.FCMSMV029 = qryPublic.fieldByName(u"MV029"_s).asString();
    // The column is looked up first, since CMSMR may not have it. MR202 stands for all four: if it
    // is found, the others are read without a test.
    if (classSettings && qryPublic.findField(u"MR202"_s)) {
        PosSet.FCMSMR202 = qryPublic.fieldByName(u"MR202"_s).asString();
        PosSet.FCMSMR203 = qryPublic.fieldByName(u"MR203"_s).asString();
        PosSet.FCMSMR204 = qryPublic.fieldByName(u"MR204"_s).asString();
        PosSet.FCMSMR205 = qryPublic.fieldByName(u"MR205"_s).asString();
    }
}

// Changes the language for the running program and writes it to the ini file, so that it is still
// there at the next start.
void TdmBase::DoSetLanguage(int xLanguage)
{
    Glb->LanguageID = xLanguage;
    plat::ini::writeInteger(Glb->IniFile, u"Language"_s, u"LanguageID"_s, xLanguage);
}

QString TdmBase::ShowMainCaption()
{
    // The EXE version shown is the time the program file was last modified, so copying a file with
    // a new time changes the caption.
    const QDateTime exeTime = QFileInfo(plat::paths::programFile()).lastModified();
    return QCoreApplication::applicationName() + u'[' + Glb->Company + u"]  "_s + UserName + u" DB Ver:"_s
        + plat::floatToStr(Glb->QN_DB_VERSION) + u" EXE Ver:"_s + plat::defaultDateTimeText(exeTime);
}
