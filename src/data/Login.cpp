// The login's data and checks, the administrator's first password and the
// dispatcher's stored credential.
#include "data/Login.h"

#include "core/DateKinds.h"
#include "core/Global.h"
#include "core/Messages.h"
#include "core/SystemServices.h"
#include "data/dmBase.h"
#include "platform/Clock.h"
#include "platform/DurableFile.h"
#include "platform/Errors.h"
#include "platform/Ini.h"
#include "platform/MessageService.h"
#include "platform/SettingsStore.h"
#include "platform/TrimText.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <algorithm>
#include <exception>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

using namespace Qt::StringLiterals;

// Checks a user against SYSUser, picks a company from DSCMB and hands both to the program, with
// the screen plugged in through callbacks. ShowLoginForm and ChangeUserLogin each build a
// TLoginData, call prepare to open the queries, and read the choice with result; an automatic
// login goes through confirm without a screen. The current records of tblUser and tblCompany are
// the shared state: searches move them, confirm and result read them. The remaining functions
// create ADMIN, keep the dispatcher's credential file and pass a password to another run.
std::function<bool(TLoginData &)> TLoginData::showDialog;
std::function<bool(QString &)> TLoginData::askAdminPassword;

namespace {

const QString kAdmin = u"ADMIN"_s;
constexpr int kPasswordWidth = 36; // SYSUser.Password

// A field the set does not have reads as empty. Blanks are cut because a padded ID would not match
// in the comparisons.
QString trimmedField(const TDataSet &set, const QString &name)
{
    const TField *field = set.findField(name);
    return field ? plat::trim(field->asString()) : QString();
}

// Moves to the first record for which match is true; false (cursor unchanged) when none.
template<typename Match> bool findRecord(TDataSet &set, Match match)
{
    if (!set.active() || set.isEmpty())
        return false;
    const int saved = set.recNo();
    for (set.first(); !set.eof(); set.next())
        if (match())
            return true;
    // Callers rely on this: openCompanies tries one search after another, and prepare keeps its
    // current user when the wanted one is unknown.
    set.setRecNo(saved);
    return false;
}

} // namespace

// ----- TLoginData

TLoginData::TLoginData()
{
    for (TADOQuery *query : { &tblUser, &tblCompany, &DRVSC })
        query->connection = &SysConnection;
    tblUser.name = u"tblUser"_s;
    tblUser.setSQL(
        u"SELECT UserID,UserName,Password,WA012\r\nFROM SYSUser\r\nWHERE 1=1\r\nORDER BY UserID"_s);
    tblCompany.name = u"tblCompany"_s;
    tblCompany.setSQL(u"SELECT MB001,MB002,MB003 \r\nFROM DSCMB\r\nWHERE 1=1 \r\nORDER BY MB001"_s);
    DRVSC.name = u"DRVSC"_s;
    DRVSC.setSQL(u"SELECT * \r\nFROM DRVSC\r\nWHERE SC003=:SC003\r\nORDER BY SC001"_s);
    menuItems = { u"Z.其它/工程師模式"_s };
}

TLoginData::~TLoginData() = default;

namespace {

// A "YYYYMMDD" of the disable date as stored or as an earlier version showed it;
// empty when it reads as none.
QString disableDateYmd(const QString &xStored)
{
    // False for an empty text too, so a part missing between two separators is refused below.
    const auto digits = [](const QString &text) {
        return !text.isEmpty()
            && std::all_of(text.begin(), text.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
    };
    if (xStored.size() == 8 && digits(xStored))
        return IsValidYmd(xStored) ? xStored : QString();
    // An ROC "YYYMMDD", or a shown date: three numbers split by one separator.
    const QString text = xStored.size() == 7 && digits(xStored)
        ? xStored.left(3) + u'/' + xStored.mid(3, 2) + u'/' + xStored.mid(5, 2)
        : xStored;
    // The first non-digit is taken as the separator. 2024-01/05 splits into two parts only and is
    // refused, as is text of digits alone.
    const auto cut = std::find_if(text.begin(), text.end(), [](QChar c) { return !c.isDigit(); });
    if (cut == text.end())
        return QString();
    const QString separator(*cut);
    const QStringList parts = text.split(separator);
    if (parts.size() != 3 || !std::all_of(parts.begin(), parts.end(), digits)
        || !std::all_of(parts.begin(), parts.end(), [](const QString &part) { return part.size() <= 4; }))
        return QString();
    // The year stands last (four digits, month and day before it as the date kind
    // orders them), or first: four digits, or an ROC year of up to three.
    const int kind = parts[2].size() == 4 ? (Glb && Glb->DateKind == 3 ? 3 : 2)
        : parts[0].size() == 4            ? 1
                                          : 5;
    // The ROC date 1130105 arrives here as 113/01/05 with kind 5 and gives 20240105, since 113 +
    // 1911 is 2024. The result must be a real date, so month 13 reads as none.
    const QString ymd = DisplayToYmdByKind(text, kind, separator);
    return ymd.size() == 8 && IsValidYmd(ymd) ? ymd : QString();
}

} // namespace

// Returns the text to show, or an empty one when the login may go on. An unreadable date blocks
// the account too, rather than counting as no date. The disable date is itself the first blocked
// day: 20240105 lets the user in on 20240104 but not on 20240105. xToday must be yyyyMMdd, since
// the two are compared as text.
QString UserDisabledReason(const QString &xWA012, const QString &xToday)
{
    const QString stored = plat::trim(xWA012);
    if (stored.isEmpty())
        return QString();
    const QString ymd = disableDateYmd(stored);
    if (ymd.isEmpty())
        return LangText(u"此帳號停用日期無法辨識(停用日期:"_s + stored + u"),無法登入!"_s,
            u"The disable date "_s + stored + u" of this account cannot be read: cannot log in!"_s);
    if (ymd > xToday)
        return QString();
    return LangText(u"此帳號已停用(停用日期:"_s + ymd + u"),無法登入!"_s,
        u"This account is disabled from "_s + ymd + u": cannot log in!"_s);
}

void TLoginData::message(const QString &xChinese, const QString &xEnglish) const
{
    plat::showText(LangText(xChinese, xEnglish));
}

// Must run before confirm and result, since it opens the queries they read. Failures leave as
// exceptions, which the two entry functions turn into false.
void TLoginData::prepare(
    const QString &xDBName, const QString &xUserID, const QString &xCompanyID, bool xShowMenu)
{
    FTry = 0;
    showMenu = xShowMenu;
    Glb->MenuID = ReadProgramIni(u"Client"_s, u"MenuID"_s, QString());
    // Kept apart from automatic, which can also be set without naming a database; openCompanies
    // aborts on this flag when no company fits.
    requestedDatabase = mode == Mode::Startup && !xDBName.isEmpty();
    // A database named at startup also makes the login automatic, so the given user is checked
    // without a screen. With none named, the last accepted choice comes from the INI file.
    if (mode == Mode::ChangeUser || !xDBName.isEmpty()) {
        FUserID = xUserID;
        FDBName = xDBName;
        FCompanyID = xCompanyID;
        if (mode == Mode::Startup)
            automatic = true;
    } else {
        FUserID = ReadProgramIni(u"Client"_s, u"UserID"_s, QString());
        FDBName = ReadProgramIni(u"Client"_s, u"DBName"_s, u"MT"_s);
        FCompanyID = ReadProgramIni(u"Client"_s, u"CompanyID"_s, u"MT"_s);
        // The automatic login checks the user it was given, not the last one of the INI file.
        if (automatic && !xUserID.isEmpty())
            FUserID = xUserID;
    }

    if (!Glb->SysConnection)
        throw plat::Error(u"no system connection"_s);
    SysConnection.setConnectionString(Glb->SysConnection->connectionString());
    SysConnection.open();
    loadMenu();
    // This is -1 when the remembered entry is not in the menu; confirm then stores an empty
    // MenuID.
    menuIndex = int(menuItems.indexOf(Glb->MenuID));
    openUsers();
    if (mode == Mode::Startup) {
        if (tblUser.isEmpty())
            createFirstAdmin();
        // Puts the cursor on ADMIN, which becomes the proposed user when the remembered one is not
        // found below.
        findRecord(tblUser, [&] { return trimmedField(tblUser, u"UserID"_s) == kAdmin; });
        if (!Glb->LuckDBName.isEmpty())
            FCompanyID = Glb->LuckDBName;
    }
    openCompanies();
    // Compares the raw ID with its trimmed form: true when the current company's ID has blanks
    // around it.
    companyHasBlanks
        = !tblCompany.isEmpty() && tblCompany.fieldByName(u"MB001"_s).asString() != currentCompanyID();

    if (automatic) {
        initialUser = FUserID;
    } else {
        if (mode == Mode::ChangeUser)
            tblUser.first();
        // Read before the search, so that an unknown FUserID leaves the current record's user as
        // the proposal.
        const QString current = trimmedField(tblUser, u"UserID"_s);
        initialUser = locateUser(FUserID, true) ? plat::trim(FUserID) : current;
    }
}

// The built-in entry stays when the menu is off, the database is not SQL Server or this program
// has no rows. The name is cut at its first dot, so QN.exe is looked up in SC003 as QN.
void TLoginData::loadMenu()
{
    if (Glb->SQLType != dtMSSQL || !Glb->ShowLoginMenu)
        return;
    QString exe = Glb->ExeFile;
    if (const qsizetype dot = exe.indexOf(u'.'); dot >= 0)
        exe = exe.left(dot);
    DRVSC.close();
    DRVSC.paramByName(u"SC003"_s).setAsString(exe);
    DRVSC.open();
    if (DRVSC.isEmpty()) {
        plat::showText(u"自定功能表未設執行檔名:"_s + exe);
        return;
    }
    menuItems.clear();
    // The text SC002(SC001) is also what confirm writes to the INI file, so changing its form
    // would lose the remembered entry.
    for (DRVSC.first(); !DRVSC.eof(); DRVSC.next())
        menuItems.append(DRVSC.fieldByName(u"SC002"_s).asString() + u'('
            + DRVSC.fieldByName(u"SC001"_s).asString() + u')');
}

// Reopening makes a user just added by createFirstAdmin visible. Password is only hidden from
// display; confirm still reads it.
void TLoginData::openUsers()
{
    tblUser.close();
    tblUser.open();
    const bool english = Glb->LanguageID == 2;
    tblUser.fieldByName(u"Password"_s).setVisible(false);
    tblUser.fieldByName(u"UserID"_s).displayLabel = english ? u"User ID"_s : u"登入者代號"_s;
    tblUser.fieldByName(u"UserName"_s).displayLabel = english ? u"Name"_s : u"名稱"_s;
}

void TLoginData::openCompanies()
{
    tblCompany.close();
    tblCompany.open();
    const bool english = Glb->LanguageID == 2;
    tblCompany.fieldByName(u"MB001"_s).displayLabel = english ? u"Company ID"_s : u"公司代號"_s;
    tblCompany.fieldByName(u"MB002"_s).displayLabel = english ? u"Name"_s : u"公司簡稱"_s;
    tblCompany.fieldByName(u"MB003"_s).displayLabel = english ? u"DB Name"_s : u"資料庫名稱"_s;

    // Changing the user keeps the company fixed; the first record is taken only when the given
    // company is missing.
    if (mode == Mode::ChangeUser) {
        companyLocked = true;
        if (!selectCompany(FCompanyID))
            tblCompany.first();
        return;
    }
    companyLocked = !Glb->LuckDBName.isEmpty();
    const QString database = plat::trim(FDBName);
    // The database name is tried before the company ID, and the first record is the last resort.
    if (findRecord(tblCompany, [&] { return trimmedField(tblCompany, u"MB003"_s) == database; }))
        return;
    if (selectCompany(FCompanyID))
        return;
    tblCompany.first();
    if (Glb->SQLType == dtMSSQL) {
        plat::MessageRequest request;
        request.text = u"警告:找不到預設公司代號:"_s + FCompanyID;
        request.memo = true;
        request.closeAfterSeconds = 10;
        plat::messages().show(request);
    }
    // A call that names its database never runs in another company.
    if (requestedDatabase)
        throw plat::Abort();
}

// No user at all: the first administrator is created with a password of its
// own, never without one. An installation whose ADMIN was deleted or renamed
// keeps its other users as they are.
void TLoginData::createFirstAdmin()
{
    // An automatic login has nobody to ask, so it aborts just as a refused or missing dialog does.
    QString password;
    if (automatic || !askAdminPassword || !askAdminPassword(password)) {
        message(u"尚未設定系統管理員(ADMIN)的密碼,無法登入."_s,
            u"No administrator (ADMIN) password is set: cannot log in."_s);
        throw plat::Abort();
    }
    QString error;
    if (!CreateAdminUser(SysConnection, password, error)) {
        plat::showText(error);
        throw plat::Abort();
    }
    openUsers();
}

bool TLoginData::selectCompany(const QString &xMB001)
{
    const QString id = plat::trim(xMB001);
    return findRecord(tblCompany, [&] { return trimmedField(tblCompany, u"MB001"_s) == id; });
}

QString TLoginData::currentCompanyID() const
{
    return trimmedField(tblCompany, u"MB001"_s);
}

bool TLoginData::locateUser(const QString &xUser, bool xExactCase)
{
    const QString user = plat::trim(xUser);
    const Qt::CaseSensitivity cs = xExactCase ? Qt::CaseSensitive : Qt::CaseInsensitive;
    return findRecord(tblUser, [&] { return trimmedField(tblUser, u"UserID"_s).compare(user, cs) == 0; });
}

TLoginData::Answer TLoginData::confirm(const QString &xUser, const QString &xPassword, bool xOffline)
{
    PosSet.isOnLine = !xOffline;
    // Typed and stored passwords are both trimmed and upper-cased, so letter case does not count.
    const QString password = plat::trim(xPassword).toUpper();
    if (!locateUser(xUser, false)) {
        message(u"使用者輸入錯誤."_s, u"User Account input error!"_s);
        return automatic ? Answer::Cancelled : Answer::Retry;
    }
    if (trimmedField(tblUser, u"Password"_s).toUpper() != password) {
        // Wrong passwords one to three allow another try and the fourth cancels. An automatic
        // login is cancelled at the first, and an unknown user above is not counted.
        ++FTry;
        if (!automatic && FTry <= 3) {
            message(u"密碼或帳號錯誤"_s, u"password or account error!"_s);
            return Answer::Retry;
        }
        message(u"無法登入系統,可能是密碼或帳號錯誤!"_s,
            u"Can't Login system,maybe password or account error!"_s);
        return Answer::Cancelled;
    }
    // Checked after the password, so the disable date is shown only to someone who entered the
    // right one.
    const QString disabled
        = UserDisabledReason(trimmedField(tblUser, u"WA012"_s), plat::today().toString(u"yyyyMMdd"_s));
    if (!disabled.isEmpty()) {
        plat::showText(disabled);
        return automatic ? Answer::Cancelled : Answer::Retry;
    }
    // Kept as typed, while result gives the spelling stored in SYSUser.
    FUserID = plat::trim(xUser);
    FCompanyID = currentCompanyID();
    FDBName = trimmedField(tblCompany, u"MB003"_s);
    Glb->MenuID = menuItems.value(menuIndex);
    if (mode == Mode::Startup && dmMIS)
        dmMIS->UserName = tblUser.fieldByName(u"UserName"_s).asString();
    // prepare reads these four values back at the next start that names no database.
    plat::ini::Batch batch;
    WriteProgramIni(u"Client"_s, u"DBName"_s, FDBName);
    WriteProgramIni(u"Client"_s, u"UserID"_s, FUserID);
    WriteProgramIni(u"Client"_s, u"CompanyID"_s, FCompanyID);
    WriteProgramIni(u"Client"_s, u"MenuID"_s, Glb->MenuID);
    SaveIniBatch(batch);
    return Answer::Accepted;
}

void TLoginData::result(QString &xDBName, QString &xUserID, QString &xCompanyID) const
{
    xDBName = trimmedField(tblCompany, u"MB003"_s);
    xUserID = trimmedField(tblUser, u"UserID"_s);
    xCompanyID = currentCompanyID();
}

// ----- the two entries

bool ShowLoginForm(QString &xDBName, QString &xUserID, QString &xCompanyID, bool xShowMenu, bool xAuto,
    TADOConnection *xSysConnection, const QString &xPassword)
{
    (void)xSysConnection;
    try {
        TLoginData data;
        data.automatic = xAuto;
        try {
            data.prepare(xDBName, xUserID, xCompanyID, xShowMenu);
        } catch (const plat::Abort &) {
            // Abort means the login was given up on purpose, so no connection error is shown for
            // it.
            return false;
        } catch (...) {
            plat::showText(u"系統資料庫連結失敗. Login Form DB ERROR : "_s + plat::currentErrorText());
            return false;
        }
        // data.automatic is tested, not xAuto, since prepare may have switched it on. On the other
        // path confirm is not called here, so the dialog has to call it before it answers true.
        if (data.automatic) {
            if (data.confirm(data.FUserID, xPassword) != TLoginData::Answer::Accepted)
                return false;
        } else if (!TLoginData::showDialog || !TLoginData::showDialog(data)) {
            return false;
        }
        data.result(xDBName, xUserID, xCompanyID);
        if (dmMIS)
            dmMIS->CompanyID = xCompanyID;
        Glb->Company = data.tblCompany.active() && !data.tblCompany.isEmpty()
            ? data.tblCompany.fieldByName(u"MB002"_s).asString()
            : QString();
        return true;
    } catch (...) {
        plat::showText(u"登入畫面開啟失敗."_s);
        return false;
    }
}

// Goes through the screen in every case. The steps in prepare that raise Abort run at startup
// only, so one catch is enough. Unlike ShowLoginForm, it leaves dmMIS->CompanyID and Glb->Company
// as they are.
bool ChangeUserLogin(QString &xDBName, QString &xUserID, QString &xCompanyID, bool xShowMenu)
{
    try {
        TLoginData data;
        data.mode = TLoginData::Mode::ChangeUser;
        try {
            data.prepare(xDBName, xUserID, xCompanyID, xShowMenu);
        } catch (...) {
            plat::showText(u"系統資料庫連結失敗. Login Form DB ERROR : "_s + plat::currentErrorText());
            return false;
        }
        if (!TLoginData::showDialog || !TLoginData::showDialog(data))
            return false;
        data.result(xDBName, xUserID, xCompanyID);
        return true;
    } catch (...) {
        plat::showText(u"登入畫面開啟失敗."_s);
        return false;
    }
}

// ----- the administrator

bool CreateAdminUser(TADOConnection &xConnection, const QString &xPassword, QString &xError)
{
    // Trimmed as confirm trims what is typed, and before the tests, so that blanks alone count as
    // no password.
    const QString password = plat::trim(xPassword);
    if (password.isEmpty()) {
        xError = u"ADMIN 密碼不可空白."_s;
        return false;
    }
    if (password.size() > kPasswordWidth) {
        xError = u"ADMIN 密碼不可超過 36 個字."_s;
        return false;
    }
    try {
        // UPPER also finds Admin or admin, which confirm would take for the same user.
        const plat::db::Rows rows
            = xConnection.select(u"SELECT COUNT(*) FROM SYSUser WHERE UPPER(UserID)='ADMIN'"_s);
        if (!rows.rows.isEmpty() && rows.rows[0][0].toInt() > 0) {
            xError = u"使用者 ADMIN 已存在."_s;
            return false;
        }
        xConnection.execute(
            u"INSERT INTO SYSUser (UserID,UserName,Password) VALUES ('ADMIN','系統管理員',?)"_s,
            { plat::db::BoundValue { plat::db::FieldType::String, kPasswordWidth, password } });
        return true;
    } catch (...) {
        xError = u"建立 ADMIN 失敗:"_s + plat::currentErrorText();
        return false;
    }
}

// ----- the dispatcher's credential

QString DispatcherCredentialFile()
{
    return QFileInfo(plat::settings::file()).absolutePath() + u"/dispatcher.credential"_s;
}

bool SaveDispatcherCredential(const QString &xUserID, const QString &xPassword, QString &xError)
{
    const QString path = DispatcherCredentialFile();
    QDir().mkpath(QFileInfo(path).absolutePath());
    const QJsonObject content { { u"UserID"_s, plat::trim(xUserID) },
        { u"Password"_s, plat::trim(xPassword) } };
    // Readable by its owner only from its first byte.
    QString reason;
    // Mode 0600 matches what ReadDispatcherCredential asks for; a file that group or others can
    // read would be refused there.
    if (!plat::saveFileAtomically(
            path, QJsonDocument(content).toJson(QJsonDocument::Compact), reason, 0600, 0600)) {
        xError = u"無法寫入登入憑證檔:"_s + path + u' ' + reason;
        return false;
    }
    return true;
}

bool ReadDispatcherCredential(QString &xUserID, QString &xPassword, QString &xError)
{
    const QString path = DispatcherCredentialFile();
    const QFileInfo info(path);
    if (!info.isFile()) {
        xError = u"找不到登入憑證檔:"_s + path;
        return false;
    }
    // Read or write rights for the group or others refuse the file, as does another owner; the
    // owner is compared on Unix only.
    const auto others
        = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ReadOther | QFileDevice::WriteOther;
    bool ownUser = true;
#ifdef Q_OS_UNIX
    ownUser = info.ownerId() == ::getuid();
#endif
    if ((info.permissions() & others) || !ownUser) {
        xError = u"登入憑證檔權限不安全(須僅限本人讀寫):"_s + path;
        return false;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        xError = u"無法讀取登入憑證檔:"_s + path;
        return false;
    }
    // Content that is not a JSON object gives an empty object, hence an empty UserID, and ends in
    // the content error below. Both outputs are already overwritten by then.
    const QJsonObject content = QJsonDocument::fromJson(file.readAll()).object();
    xUserID = content.value(u"UserID"_s).toString();
    xPassword = content.value(u"Password"_s).toString();
    if (xUserID.isEmpty()) {
        xError = u"登入憑證檔內容錯誤:"_s + path;
        return false;
    }
    return true;
}

// ----- the password handed to another run of this program

namespace {
constexpr char kHandedDownPassword[] = "QN_LOGIN_PASSWORD";
} // namespace

// The variable lives as long as the object, so the other program must be started before the object
// goes; it then has its own copy of the environment. An empty password sets nothing, and the
// destructor leaves the variable alone.
HandDownPassword::HandDownPassword(const QString &xPassword) : m_set(!xPassword.isEmpty())
{
    if (m_set)
        qputenv(kHandedDownPassword, xPassword.toUtf8());
}

HandDownPassword::~HandDownPassword()
{
    if (m_set)
        qunsetenv(kHandedDownPassword);
}

QString HandedDownPassword()
{
    // Read at the first call and then removed from the environment, so that programs started later
    // do not inherit the password. Later calls return the kept value.
    static const QString password = [] {
        const QString value = qEnvironmentVariable(kHandedDownPassword);
        qunsetenv(kHandedDownPassword);
        return value;
    }();
    return password;
}
