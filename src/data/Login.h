// The login at start-up and the cashier's change of user: the user list of
// SYSUser, the companies of DSCMB, the personal menus of DRVSC and the checks
// the login dialog's OK runs. The dialog itself is a widget the UI layer
// registers (TLoginData::showDialog); without a dialog only the automatic
// login, which checks the password it is given, can log in.
//
// Passwords are kept in SYSUser.Password as plain text, the form the family's
// other programs read; they are compared trimmed and upper-cased, and never
// shown, logged or written to a file.
#pragma once
#include "core/DbTypes.h"
#include "qn_export.h"

#include <QString>
#include <QStringList>
#include <functional>

class QN_CORE_EXPORT TLoginData {
public:
    enum class Mode { Startup, ChangeUser };
    enum class Answer { Accepted, Retry, Cancelled };

    TLoginData();
    ~TLoginData();
    TLoginData(const TLoginData &) = delete;
    TLoginData &operator=(const TLoginData &) = delete;

    TADOConnection SysConnection; // the login's own connection to the system database
    TADOQuery tblUser, tblCompany, DRVSC;
    QString FUserID, FDBName, FCompanyID;
    int FTry = 0; // wrong passwords of this dialog
    Mode mode = Mode::Startup;
    bool automatic = false; // no dialog: the given password is checked once
    bool showMenu = false; // the dialog offers the menus
    QStringList menuItems; // the personal menus offered
    int menuIndex = -1; // the chosen menu
    QString initialUser; // the user id the dialog starts with
    bool companyLocked = false;
    bool companyHasBlanks = false; // the company id has blanks around it

    // The modal login dialog over this data; true when it closed with OK.
    static std::function<bool(TLoginData &)> showDialog;
    // Asks for the first administrator's password (hidden entry, confirmed);
    // false when cancelled.
    static std::function<bool(QString &)> askAdminPassword;

    // Reads the settings and opens the lists; raises on a database failure.
    void prepare(const QString &xDBName, const QString &xUserID, const QString &xCompanyID, bool xShowMenu);
    // Makes the company with id xMB001 current; false when there is none.
    bool selectCompany(const QString &xMB001);
    QString currentCompanyID() const; // MB001 of the current company, trimmed
    // The OK of the dialog: the user (ids without regard to case) and its password.
    Answer confirm(const QString &xUser, const QString &xPassword, bool xOffline = false);
    // The chosen database (MB003), user (the row's id) and company (MB001), trimmed.
    void result(QString &xDBName, QString &xUserID, QString &xCompanyID) const;

private:
    void loadMenu();
    void openUsers();
    void openCompanies();
    void createFirstAdmin();
    bool locateUser(const QString &xUser, bool xExactCase);
    void message(const QString &xChinese, const QString &xEnglish) const;

    bool requestedDatabase = false; // the caller named the company database
};

// The login at start-up. With a database name, or with xAuto, no dialog is
// shown and xPassword is checked for the user; an unknown user is refused.
// The connection argument is not used (the system connection's string is).
QN_CORE_EXPORT bool ShowLoginForm(QString &xDBName, QString &xUserID, QString &xCompanyID, bool xShowMenu,
    bool xAuto, TADOConnection *xSysConnection, const QString &xPassword = QString());
// The change of user with the company fixed; the dialog is always shown.
QN_CORE_EXPORT bool ChangeUserLogin(QString &xDBName, QString &xUserID, QString &xCompanyID, bool xShowMenu);

// Adds the user ADMIN with the given password (trimmed, 1 to 36 characters);
// false with the reason when the password is not usable or ADMIN exists.
QN_CORE_EXPORT bool CreateAdminUser(TADOConnection &xConnection, const QString &xPassword, QString &xError);

// Why a user with the disable date xWA012 (SYSUser.WA012, "YYYYMMDD") may not
// log in on xToday ("YYYYMMDD"); empty when the user may. A date kept in a shown
// form by earlier versions ("115/12/14", "2026/12/14", "1151214") is read; any
// other non-blank value refuses, naming it: the administrator meant to disable.
QN_CORE_EXPORT QString UserDisabledReason(const QString &xWA012, const QString &xToday);

// The unattended dispatcher's login: a user id and password kept in a file
// only the program's own operating-system user may read or write.
QN_CORE_EXPORT QString DispatcherCredentialFile();
QN_CORE_EXPORT bool SaveDispatcherCredential(
    const QString &xUserID, const QString &xPassword, QString &xError);
// False with the reason when the file is missing, unreadable or open to others.
QN_CORE_EXPORT bool ReadDispatcherCredential(QString &xUserID, QString &xPassword, QString &xError);

// The password one run of this program hands to another run of it: not on the
// command line (any user's "ps" shows that) but in the started process's
// environment, which only its own operating-system user can read.
// HandDownPassword sets it for the processes started while the object lives.
class QN_CORE_EXPORT HandDownPassword {
public:
    explicit HandDownPassword(const QString &xPassword);
    ~HandDownPassword();
    HandDownPassword(const HandDownPassword &) = delete;
    HandDownPassword &operator=(const HandDownPassword &) = delete;

private:
    bool m_set = false;
};
// The handed-down password of this run (empty without one); the first call takes
// it out of the environment, so the programs this one starts do not inherit it.
QN_CORE_EXPORT QString HandedDownPassword();
