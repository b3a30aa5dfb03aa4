// The login, the user context and the after-login steps.
#include "data/DataModuleFixture.h"

#include "core/CallWork.h"
#include "data/Login.h"
#include "data/TableObjects.h"
#include "platform/Clock.h"
#include "platform/Ini.h"

#include <QFile>

using qntest::DataModuleFixture;
using namespace plat::db;

namespace {

// Three users and two companies are enough for the cases here: a mixed-case password, a plain one
// and an empty one, and a second company whose database differs from the first.
class Login : public DataModuleFixture {
protected:
    QStringList systemTables() const override
    {
        // The lists of the base fixture are extended, not replaced, because its own set-up runs
        // for these tests too.
        return DataModuleFixture::systemTables() + QStringList { u"SYSUser"_s, u"DRVSC"_s };
    }
    QStringList companyTables() const override
    {
        return DataModuleFixture::companyTables()
            + QStringList { u"ADMMF"_s, u"CMSMV"_s, u"CMSMR"_s, u"POSMA"_s, u"POSMC"_s };
    }

    void SetUp() override
    {
        DataModuleFixture::SetUp();
        // The global is a plain pointer to the module; the fixture keeps ownership.
        dmMIS = dm.get();
        // The settings file lies under the fixture's root, so the logins below read and write
        // their client settings there.
        glb.glb.IniFile = root.path() + u"/VAZEDADAZOV2.INI"_s;
        // The message texts expected below are the Chinese ones; a test that needs English sets 2
        // itself.
        Glb->LanguageID = 1;
        // Both callbacks are static and outlive a test. They are saved and emptied here, so a
        // login that needs a dialog fails unless the test registers one.
        savedDialog = TLoginData::showDialog;
        savedAdmin = TLoginData::askAdminPassword;
        TLoginData::showDialog = nullptr;
        TLoginData::askAdminPassword = nullptr;
        // C01 belongs to database DEMO and C02 to OTHER. The tests use the pair to tell a company
        // id from a database name.
        dm->SysConnection.execute(u"INSERT INTO DSCMB (MB001,MB002,MB003) VALUES "
                                  u"('C01','示範公司','DEMO'),('C02','其他','OTHER')"_s);
        dm->SysConnection.execute(
            u"INSERT INTO SYSUser (UserID,UserName,Password,EMAIL) VALUES "
            u"('ADMIN','系統管理員','Secret','a@example.com'),('U01','一號','abc',NULL),"
            u"('U02','二號','',NULL)"_s);
        // Whatever the set-up reported is dropped, so tests can count messages from zero.
        messages->clear();
    }
    void TearDown() override
    {
        // Restored before the base tears down. Some tests register lambdas that hold references to
        // their own locals, and those must not be called once the test has returned.
        TLoginData::showDialog = savedDialog;
        TLoginData::askAdminPassword = savedAdmin;
        DataModuleFixture::TearDown();
    }

    QString ini(const QString &section, const QString &key)
    {
        return plat::ini::readString(Glb->IniFile, section, key, u"<none>"_s);
    }
    int userCount() { return dm->SysConnection.select(u"SELECT COUNT(*) FROM SYSUser"_s).rows[0][0].toInt(); }

    std::function<bool(TLoginData &)> savedDialog;
    std::function<bool(QString &)> savedAdmin;
};

} // namespace

TEST_F(Login, DialogOkChecksUserAndPassword)
{
    struct Case {
        QString user, password;
        TLoginData::Answer answer;
        QString message;
    };
    // User and password are matched without regard to case or surrounding blanks: " secret " opens
    // the account stored with Secret. An empty password is right for U02, whose stored one is
    // empty, and wrong for U01. An unknown user has a message of its own.
    const QList<Case> cases = {
        { u" admin "_s, u" secret "_s, TLoginData::Answer::Accepted, QString() },
        { u"U01"_s, u"ABC"_s, TLoginData::Answer::Accepted, QString() },
        { u"U02"_s, QString(), TLoginData::Answer::Accepted, QString() },
        { u"U01"_s, QString(), TLoginData::Answer::Retry, u"密碼或帳號錯誤"_s },
        { u"U01"_s, u"abd"_s, TLoginData::Answer::Retry, u"密碼或帳號錯誤"_s },
        { u"U09"_s, u"abc"_s, TLoginData::Answer::Retry, u"使用者輸入錯誤."_s },
    };
    for (const Case &c : cases) {
        // A fresh object for each case: wrong passwords are counted in it, and a shared one would
        // add up the failures of the whole table.
        TLoginData data;
        data.prepare(QString(), QString(), QString(), false);
        messages->clear();
        EXPECT_EQ(data.confirm(c.user, c.password), c.answer) << "confirm(" << c.user.toStdString() << ")";
        EXPECT_EQ(texts().join(u'|'), c.message) << "confirm(" << c.user.toStdString() << ")";
    }
}

TEST_F(Login, FourthWrongPasswordCancelsAndNothingIsWrittenBefore)
{
    TLoginData data;
    data.prepare(QString(), QString(), QString(), false);
    EXPECT_EQ(data.confirm(u"U09"_s, u"x"_s), TLoginData::Answer::Retry); // a wrong user is not counted
    // Three wrong passwords may be retried, and the fourth cancels. The unknown user before them
    // took no attempt away; had it counted, the third pass of this loop would already answer
    // Cancelled.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(data.confirm(u"U01"_s, u"x"_s), TLoginData::Answer::Retry);
    // Refused attempts leave the stored client user untouched.
    EXPECT_EQ(ini(u"Client"_s, u"UserID"_s), u"<none>"_s);
    EXPECT_EQ(data.confirm(u"U01"_s, u"x"_s), TLoginData::Answer::Cancelled);
    EXPECT_EQ(texts().last(), u"無法登入系統,可能是密碼或帳號錯誤!"_s);
    // The count compares whole strings, so the closing message, which contains the same words, is
    // not included: three retries, three short messages.
    EXPECT_EQ(texts().count(u"密碼或帳號錯誤"_s), 3);

    // Languages 1 and 3 are Chinese, 2 English.
    for (const auto &[language, label] : { std::pair { 1, u"登入者代號"_s }, std::pair { 3, u"登入者代號"_s },
             std::pair { 2, u"User ID"_s } }) {
        // The labels are set while the lists are prepared, so the language has to be chosen before
        // prepare and a new object is needed for each one.
        Glb->LanguageID = language;
        TLoginData lists;
        lists.prepare(QString(), QString(), QString(), false);
        EXPECT_EQ(lists.tblUser.fieldByName(u"UserID"_s).label(), label) << "language " << language;
    }
    Glb->LanguageID = 2;
    TLoginData english;
    english.prepare(QString(), QString(), QString(), false);
    EXPECT_EQ(english.tblUser.fieldByName(u"UserID"_s).label(), u"User ID"_s);
    EXPECT_EQ(english.tblUser.fieldByName(u"UserName"_s).label(), u"Name"_s);
    // The password column is part of the user list but hidden from whoever displays it.
    EXPECT_FALSE(english.tblUser.fieldByName(u"Password"_s).visible);
    // Messages follow the language as well as the labels.
    english.confirm(u"U01"_s, u"x"_s);
    EXPECT_EQ(texts().last(), u"password or account error!"_s);
}

TEST_F(Login, AcceptedLoginWritesTheClientSettingsButNoPassword)
{
    TLoginData data;
    data.prepare(QString(), QString(), QString(), false);
    // The company is chosen before confirm, since confirm writes the chosen company and its
    // database to the settings along with the user.
    ASSERT_TRUE(data.selectCompany(u"C02"_s));
    EXPECT_EQ(data.confirm(u"u01"_s, u"abc"_s), TLoginData::Answer::Accepted);
    // The settings keep the user as typed, in lower case, while result() below returns U01 as the
    // table has it.
    EXPECT_EQ(ini(u"Client"_s, u"UserID"_s), u"u01"_s);
    EXPECT_EQ(ini(u"Client"_s, u"CompanyID"_s), u"C02"_s);
    EXPECT_EQ(ini(u"Client"_s, u"DBName"_s), u"OTHER"_s);
    EXPECT_EQ(dm->UserName, u"一號"_s);
    QFile file(Glb->IniFile);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The content is lowered first, so the password would be found in whatever case it had been
    // written.
    EXPECT_FALSE(file.readAll().toLower().contains("abc"));

    QString db, user, company;
    // result() hands back database, user and company in this order, the order the joined string
    // below depends on.
    data.result(db, user, company);
    EXPECT_EQ(db + u'|' + user + u'|' + company, u"OTHER|U01|C02"_s);
}

TEST_F(Login, DefaultsOfTheSettingsAndTheMissingCompany)
{
    // The stored database name belongs to no company, so the stored company id decides and C02 is
    // chosen without a warning.
    WriteProgramIni(u"Client"_s, u"UserID"_s, u"U01"_s);
    WriteProgramIni(u"Client"_s, u"CompanyID"_s, u"C02"_s);
    WriteProgramIni(u"Client"_s, u"DBName"_s, u"NONE"_s);
    TLoginData data;
    data.prepare(QString(), QString(), QString(), false);
    EXPECT_EQ(data.currentCompanyID(), u"C02"_s); // by company id after the database name
    EXPECT_EQ(data.initialUser, u"U01"_s);
    EXPECT_TRUE(texts().isEmpty());

    // The stored user is compared exactly, unlike the user typed into confirm. "u01" therefore
    // matches nobody and the proposal is ADMIN.
    WriteProgramIni(u"Client"_s, u"UserID"_s, u"u01"_s); // exact case only: the current row
    // Neither the database name NONE, still stored from above, nor C09 exists now. The choice
    // falls to C01 and one warning names the missing id.
    WriteProgramIni(u"Client"_s, u"CompanyID"_s, u"C09"_s);
    TLoginData missing;
    missing.prepare(QString(), QString(), QString(), false);
    EXPECT_EQ(missing.currentCompanyID(), u"C01"_s);
    EXPECT_EQ(missing.initialUser, u"ADMIN"_s);
    ASSERT_EQ(messages->recorded().size(), 1);
    // The warning is a memo that closes after ten seconds, so it can't hold up a start for good.
    const plat::MessageRequest &memo = messages->recorded()[0].request;
    EXPECT_EQ(memo.text, u"警告:找不到預設公司代號:C09"_s);
    EXPECT_TRUE(memo.memo);
    EXPECT_EQ(memo.closeAfterSeconds, 10);
    EXPECT_FALSE(missing.companyLocked);

    // LuckDBName is given a company id here, not a database name. It overrides the stored C09
    // without a warning and locks the choice.
    Glb->LuckDBName = u"C02"_s;
    TLoginData lucky;
    lucky.prepare(QString(), QString(), QString(), false);
    EXPECT_TRUE(lucky.companyLocked);
    EXPECT_EQ(lucky.currentCompanyID(), u"C02"_s);
}

TEST_F(Login, AutomaticLoginChecksThePassword)
{
    // A password passed to ShowLoginForm takes the place of the dialog, which is not registered in
    // this test.
    struct Case {
        QString user, password;
        bool ok;
        QString message;
    };
    // Without a dialog there is nobody to retry: the first wrong password already brings the
    // closing message, where confirm would allow three more attempts.
    const QList<Case> cases = {
        { u"U01"_s, u"abc"_s, true, QString() },
        { u"U01"_s, u"abd"_s, false, u"無法登入系統,可能是密碼或帳號錯誤!"_s },
        { u"U01"_s, QString(), false, u"無法登入系統,可能是密碼或帳號錯誤!"_s },
        { u"NOBODY"_s, QString(), false, u"使用者輸入錯誤."_s },
    };
    for (const Case &c : cases) {
        messages->clear();
        // Emptied before the call, so that a name found afterwards was set by this login and not
        // by the case before.
        Glb->Company.clear();
        // The three variables are input and output at once; an accepted login writes back what it
        // settled on, so they are set anew for each case.
        QString db = u"DEMO"_s, user = c.user, company = u"C01"_s;
        EXPECT_EQ(ShowLoginForm(db, user, company, false, false, &dm->SysConnection, c.password), c.ok)
            << "ShowLoginForm(" << c.user.toStdString() << ")";
        EXPECT_EQ(texts().join(u'|'), c.message) << "ShowLoginForm(" << c.user.toStdString() << ")";
        if (c.ok) {
            EXPECT_EQ(db + u'|' + user + u'|' + company, u"DEMO|U01|C01"_s);
            EXPECT_EQ(dm->CompanyID, u"C01"_s);
            EXPECT_EQ(Glb->Company, u"示範公司"_s);
        } else {
            // A refused login leaves the global company name alone.
            EXPECT_EQ(Glb->Company, QString());
        }
    }

    // A named database that no company has is not swapped for another company.
    messages->clear();
    // User and password are valid here, so the missing company is the sole reason for the refusal.
    QString named = u"NOPE"_s, namedUser = u"U01"_s, namedCompany = u"NOPE"_s;
    EXPECT_FALSE(ShowLoginForm(named, namedUser, namedCompany, false, false, nullptr, u"abc"_s));
    EXPECT_EQ(texts(), QStringList { u"警告:找不到預設公司代號:NOPE"_s });

    // The dispatcher's automatic login checks the user it is given.
    WriteProgramIni(u"Client"_s, u"UserID"_s, u"ADMIN"_s);
    // The settings name ADMIN but the password is that of U01, so the login can succeed only if
    // the passed user wins. Database and company are left empty and are filled from the settings
    // or their defaults.
    QString db, user = u"U01"_s, company;
    EXPECT_TRUE(ShowLoginForm(db, user, company, false, true, nullptr, u"abc"_s));
    EXPECT_EQ(user, u"U01"_s);
}

// WA012 is the first day a user may no longer log in: that day and later are
// refused, with the password right or not, by the dialog and without it.
TEST_F(Login, DisabledFromTheDateOfWA012)
{
    // One second after midnight: a user disabled from the 15th must be refused as soon as that day
    // begins.
    plat::ScopedFixedClock clock(QDateTime(QDate(2026, 12, 15), QTime(0, 0, 1)));
    struct Case {
        QString wa012;
        QString refusedFrom; // the date the refusal names; "?" an unreadable value; empty: accepted
    };
    // Eight digits are a plain date. Shorter years count from 1911: 1151215 is 115 + 1911 = 2026,
    // so 20261215 and refused, while 116/1/1 is 20270101 and still open. Blank means not disabled.
    // Text that yields no valid date, such as day 32 or month 13, refuses the login and is quoted
    // as stored.
    const QList<Case> cases = {
        { u"20261214"_s, u"20261214"_s },
        { u"20261215"_s, u"20261215"_s },
        { u"20261216"_s, QString() },
        { QString(), QString() },
        { u"        "_s, QString() },
        // Shown forms kept (cut to the column's 8 characters) by earlier versions.
        { u"1151215"_s, u"20261215"_s },
        { u"1151216"_s, QString() },
        { u"115/12/1"_s, u"20261201"_s },
        { u"115/1/5"_s, u"20260105"_s },
        { u"99/12/31"_s, u"20101231"_s },
        { u"116/1/1"_s, QString() },
        // Values that read as no date: the administrator meant to disable the user.
        { u"2026/12/"_s, u"?"_s },
        { u"20261232"_s, u"?"_s },
        { u"停用"_s, u"?"_s },
        { u"115/13/1"_s, u"?"_s },
    };
    // The run that imitates the dialog passes no names to prepare, so the company has to come from
    // the settings.
    WriteProgramIni(u"Client"_s, u"DBName"_s, u"DEMO"_s);
    WriteProgramIni(u"Client"_s, u"CompanyID"_s, u"C01"_s);
    for (const Case &c : cases) {
        // A failure inside the loop then names the stored value it belongs to.
        SCOPED_TRACE(c.wa012.toStdString());
        dm->SysConnection.execute(u"UPDATE SYSUser SET WA012=? WHERE UserID='U01'"_s,
            { BoundValue { FieldType::String, 8, c.wa012 } });
        for (const bool automatic : { false, true }) {
            messages->clear();
            // A new object per run keeps FTry at zero to begin with. The names given to prepare
            // are what make the login automatic; confirm is called the same way in both runs.
            TLoginData data;
            if (automatic)
                data.prepare(u"DEMO"_s, u"U01"_s, u"C01"_s, false);
            else
                data.prepare(QString(), QString(), QString(), false);
            // Both values differ in case from the stored ones, so the date check has to work on
            // the user row that was found and not on the typed text.
            const TLoginData::Answer answer = data.confirm(u"u01"_s, u"ABC"_s);
            if (c.refusedFrom.isEmpty()) {
                EXPECT_EQ(answer, TLoginData::Answer::Accepted) << texts().join(u'|').toStdString();
                continue;
            }
            // The dialog stays for another user; the automatic login ends.
            EXPECT_EQ(answer, automatic ? TLoginData::Answer::Cancelled : TLoginData::Answer::Retry);
            EXPECT_EQ(texts(),
                QStringList { c.refusedFrom == u"?"
                        ? u"此帳號停用日期無法辨識(停用日期:"_s + c.wa012 + u"),無法登入!"_s
                        : u"此帳號已停用(停用日期:"_s + c.refusedFrom + u"),無法登入!"_s });
            // A disabled account is no wrong password: the refusal takes none of the attempts.
            EXPECT_EQ(data.FTry, 0);
            // A wrong password says only that.
            messages->clear();
            // The password is judged before the date is mentioned. With "abd" the answer must not
            // give away that the account is disabled.
            data.confirm(u"U01"_s, u"abd"_s);
            EXPECT_FALSE(texts().join(u'|').contains(u"停用"_s)) << texts().join(u'|').toStdString();
        }
    }
    // The start-up login without a dialog refuses it too.
    dm->SysConnection.execute(u"UPDATE SYSUser SET WA012='20261215' WHERE UserID='U01'"_s);
    // The clock still stands on the 15th, so a WA012 of that same day refuses the login although
    // user and password are right.
    QString db = u"DEMO"_s, user = u"U01"_s, company = u"C01"_s;
    EXPECT_FALSE(ShowLoginForm(db, user, company, false, true, nullptr, u"abc"_s));
}

TEST_F(Login, DialogLoginGoesThroughTheRegisteredDialog)
{
    QString db, user, company;
    EXPECT_FALSE(ShowLoginForm(db, user, company, false, false, nullptr)); // no dialog: no login

    // The dialog gets prepared data and returns whether the login was accepted; this one picks C02
    // and enters the user with the empty password.
    TLoginData::showDialog = [](TLoginData &data) {
        data.selectCompany(u"C02"_s);
        return data.confirm(u"U02"_s, QString()) == TLoginData::Answer::Accepted;
    };
    EXPECT_TRUE(ShowLoginForm(db, user, company, false, false, nullptr));
    EXPECT_EQ(db + u'|' + user + u'|' + company, u"OTHER|U02|C02"_s);
    EXPECT_EQ(Glb->Company, u"其他"_s);

    // The change of user keeps the company and leaves the data module alone.
    dm->CompanyID = u"KEEP"_s;
    Glb->Company = u"KEEP"_s;
    bool locked = false;
    QString initial;
    // Lock and proposed user are copied out while the dialog runs, because the data object is not
    // available to the test after the call.
    TLoginData::showDialog = [&](TLoginData &data) {
        locked = data.companyLocked;
        initial = data.initialUser;
        return data.confirm(u"U01"_s, u"ABC"_s) == TLoginData::Answer::Accepted;
    };
    db = u"DEMO"_s, user = u"U02"_s, company = u"C01"_s;
    // The company is locked and the current user U02 is proposed. Of the three variables just the
    // user changes, to U01.
    EXPECT_TRUE(ChangeUserLogin(db, user, company, false));
    EXPECT_TRUE(locked);
    EXPECT_EQ(initial, u"U02"_s);
    EXPECT_EQ(db + u'|' + user + u'|' + company, u"DEMO|U01|C01"_s);
    EXPECT_EQ(dm->CompanyID, u"KEEP"_s);
    EXPECT_EQ(Glb->Company, u"KEEP"_s);
}

TEST_F(Login, NoUserCreatedWithoutAPassword)
{
    // With no user at all, the login first needs a password for ADMIN. No callback asks for one
    // yet, so nothing is created and the message says why.
    dm->SysConnection.execute(u"DELETE FROM SYSUser"_s);
    QString db, user, company;
    TLoginData::showDialog = [](TLoginData &) { return false; };
    EXPECT_FALSE(ShowLoginForm(db, user, company, false, false, nullptr));
    EXPECT_EQ(userCount(), 0);
    EXPECT_EQ(texts().last(), u"尚未設定系統管理員(ADMIN)的密碼,無法登入."_s);

    TLoginData::askAdminPassword = [](QString &password) {
        // The blanks around the password are removed before it is stored, but its case is kept:
        // the row below holds First1.
        password = u" First1 "_s;
        return true;
    };
    TLoginData::showDialog = [](TLoginData &data) {
        // initialUser must be the ADMIN just created. The password is typed in lower case and
        // still matches.
        return data.confirm(data.initialUser, u"first1"_s) == TLoginData::Answer::Accepted;
    };
    EXPECT_TRUE(ShowLoginForm(db, user, company, false, false, nullptr));
    EXPECT_EQ(user, u"ADMIN"_s);
    const Rows rows = dm->SysConnection.select(u"SELECT UserName,Password FROM SYSUser"_s);
    ASSERT_EQ(rows.rows.size(), 1);
    // Trimmed because a fixed-width column may return its value padded with blanks.
    EXPECT_EQ(rows.rows[0][0].toString().trimmed(), u"系統管理員"_s);
    EXPECT_EQ(rows.rows[0][1].toString().trimmed(), u"First1"_s);

    // A renamed administrator is not brought back.
    dm->SysConnection.execute(u"UPDATE SYSUser SET UserID='BOSS'"_s);
    // user still holds ADMIN from the login above, and that name is gone. The password callback is
    // still registered and could supply a password, so the count of one shows that a table with
    // some user in it gets no new administrator.
    EXPECT_FALSE(ShowLoginForm(db, user, company, false, true, nullptr, u"First1"_s));
    EXPECT_EQ(userCount(), 1);
}

TEST_F(Login, CreateAdminUser)
{
    dm->SysConnection.execute(u"DELETE FROM SYSUser"_s);
    QString error;
    // Blanks alone count as no password. The length limit is 36 characters: 37 is refused without
    // leaving a row, 36 is accepted.
    EXPECT_FALSE(CreateAdminUser(dm->SysConnection, u"   "_s, error));
    EXPECT_FALSE(CreateAdminUser(dm->SysConnection, QString(37, u'x'), error));
    EXPECT_EQ(userCount(), 0);
    EXPECT_TRUE(CreateAdminUser(dm->SysConnection, QString(36, u'x'), error)) << error.toStdString();
    // A second call must not replace the password of an existing ADMIN; it fails and says so in
    // error.
    EXPECT_FALSE(CreateAdminUser(dm->SysConnection, u"other"_s, error));
    EXPECT_EQ(error, u"使用者 ADMIN 已存在."_s);
    EXPECT_EQ(userCount(), 1);
}

TEST_F(Login, DispatcherCredentialIsTheOwnersOnly)
{
    QString user, password, error;
    // Nothing has been saved yet, and reading reports that as a failure instead of returning empty
    // values as a credential.
    EXPECT_FALSE(ReadDispatcherCredential(user, password, error));
    ASSERT_TRUE(SaveDispatcherCredential(u"U01"_s, u"abc"_s, error)) << error.toStdString();
    const QString file = DispatcherCredentialFile();
    // The mask keeps the read and write bits of group and others; none of them may be set.
    EXPECT_EQ(QFile::permissions(file)
            & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteGroup | QFile::WriteOther),
        QFile::Permissions());
    ASSERT_TRUE(ReadDispatcherCredential(user, password, error)) << error.toStdString();
    EXPECT_EQ(user + u'|' + password, u"U01|abc"_s);

    // One extra read bit is enough for the file to be rejected, although its content is unchanged.
    // The error must not repeat the password.
    QFile::setPermissions(file, QFile::permissions(file) | QFile::ReadOther);
    EXPECT_FALSE(ReadDispatcherCredential(user, password, error));
    EXPECT_FALSE(error.contains(u"abc"_s));

    // A settings folder that does not exist yet is created.
    QDir(QFileInfo(file).absolutePath()).removeRecursively();
    // Removing the folder also removed the file with the widened permissions, so this save starts
    // from nothing.
    ASSERT_TRUE(SaveDispatcherCredential(u"U02"_s, u"def"_s, error)) << error.toStdString();
    ASSERT_TRUE(ReadDispatcherCredential(user, password, error)) << error.toStdString();
    EXPECT_EQ(user, u"U02"_s);
}

TEST_F(Login, UserContext)
{
    // The rights row supplies the user group (MF004) and the department (MF007).
    dm->ADOConnection1.execute(u"INSERT INTO ADMMF (MF001,MF004,MF007) VALUES ('ADMIN','G1','D1')"_s);
    dm->ADOConnection1.execute(
        u"INSERT INTO CMSMV (MV001,MV004,MV006,MV029,USR_GROUP) VALUES ('ADMIN','M4','M6','A1','PG')"_s);
    // MR002 equals the A1 in MV029, which links this row to the user. MR202 and MR205 are what is
    // read from it.
    dm->ADOConnection1.execute(u"INSERT INTO CMSMR (MR001,MR002,MR202,MR205) VALUES ('3','A1','R2','R5')"_s);
    dm->DoSetUserID(u"ADMIN"_s);
    EXPECT_EQ(Glb->UserID, u"ADMIN"_s);
    EXPECT_EQ(Glb->UserGroup + u'|' + Glb->UserDepart, u"G1|D1"_s);
    EXPECT_EQ(Glb->UserMail, u"a@example.com"_s);
    EXPECT_EQ(dm->UserName.trimmed(), u"系統管理員"_s);
    ASSERT_NE(dm->user, nullptr);
    EXPECT_EQ(dm->user->UserID.trimmed(), u"ADMIN"_s);
    EXPECT_EQ(PosSet.PosUserGroup + u'|' + PosSet.FCMSMV004 + u'|' + PosSet.FCMSMV029, u"PG|M4|A1"_s);
    // Not filled yet, although the matching row exists: it is read once CustomID is OXAR and the
    // group is fetched again.
    EXPECT_EQ(PosSet.FCMSMR202, QString());

    Glb->CustomID = u"OXAR"_s;
    EXPECT_EQ(dm->GetUserGroup(), u"G1"_s);
    EXPECT_EQ(PosSet.FCMSMR202 + u'|' + PosSet.FCMSMR205, u"R2|R5"_s);

    // A user without a rights row keeps nothing of the previous one.
    dm->DoSetUserID(u"U01"_s);
    // U01 has no row in ADMMF or CMSMV, so the three values of ADMIN have to be emptied, not left
    // standing.
    EXPECT_EQ(Glb->UserGroup + u'|' + Glb->UserDepart + u'|' + PosSet.PosUserGroup, u"||"_s);
    EXPECT_EQ(dm->UserName.trimmed(), u"一號"_s);

    dm->DoSetCompanyID(u"C02"_s);
    EXPECT_EQ(dm->CompanyID, u"C02"_s);
    EXPECT_EQ(Glb->Company, u"其他"_s);

    // Blanks are ignored here but case is not, so ABC fails where confirm would accept it. An
    // unknown user fails even with an empty password.
    EXPECT_TRUE(dm->CheckUserID(u"U01"_s, u" abc "_s));
    EXPECT_FALSE(dm->CheckUserID(u"U01"_s, u"ABC"_s));
    EXPECT_FALSE(dm->CheckUserID(u"U09"_s, QString()));

    // The language goes both to the global and to the settings file.
    dm->DoSetLanguage(2);
    EXPECT_EQ(Glb->LanguageID, 2);
    EXPECT_EQ(ini(u"Language"_s, u"LanguageID"_s), u"2"_s);
}

TEST_F(Login, WhiteListOfTheProgram)
{
    // The key is _LIMIT_ followed by the program's name, and the value is a comma-separated list.
    // ADMIN gets in without being listed; u01 does not, because the comparison is exact.
    dm->ADOConnection1.execute(u"INSERT INTO CMSKB (KB001,KB002) VALUES ('_LIMIT_VAZEDADAZOV2','U01,U02')"_s);
    for (const auto &[user, admitted] : { std::pair { u"U01"_s, true }, std::pair { u"ADMIN"_s, true },
             std::pair { u"U03"_s, false }, std::pair { u"u01"_s, false } })
        EXPECT_EQ(dm->LimitUserID(user), admitted) << "LimitUserID(" << user.toStdString() << ")";

    bool ended = false;
    // The callback takes the place of ending the program, so the test can go on and see that it
    // was called.
    TdmBase::programEnd = [&] { ended = true; };
    dm->SetUserID(u"U03"_s);
    // The user is rejected by an exception after the message and the end call, so the steps that
    // follow in AfterLogin are not reached.
    EXPECT_THROW(dm->AfterLogin(), plat::Abort);
    EXPECT_TRUE(ended);
    EXPECT_EQ(texts().last(), u"使用者代碼:U03 未授權進入!請系統管理員設定."_s);
}

TEST_F(Login, AfterLoginRegistersTheSiteParameters)
{
    dm->SetUserID(u"ADMIN"_s);
    // No parameter has been stored by this test, so AfterLogin registers them with default value
    // and description, and the globals checked below take those defaults.
    dm->AfterLogin();
    // Returns value and description joined by a bar, or "missing" for a key without a row, which
    // an empty value can't be mistaken for.
    auto kb = [&](const QString &key) {
        const Rows rows = dm->ADOConnection1.select(
            u"SELECT KB002,KB004 FROM CMSKB WHERE KB001=?"_s, { BoundValue { FieldType::String, 0, key } });
        return rows.rows.isEmpty() ? u"missing"_s
                                   : rows.rows[0][0].toString() + u'|' + rows.rows[0][1].toString();
    };
    // The white list is registered empty, which admits everybody.
    EXPECT_EQ(
        kb(u"_LIMIT_VAZEDADAZOV2"_s), u"| 可進入此APP的白名單.使用者代號逗點分開.空白表示所有人皆可 "_s);
    EXPECT_EQ(kb(u"_AppServerPort"_s), u"211|ZT Ap Server Port 211,212 "_s);
    EXPECT_EQ(kb(u"_AP_SYSDBNAME"_s), u"DSCSYS|ZT ApServer Default SYS DBName "_s);
    EXPECT_EQ(kb(u"_Auto001"_s), u"N|自動預設單別[Y/N] "_s);
    EXPECT_EQ(kb(u"_STORENO"_s), u"001|門市代號"_s);
    EXPECT_EQ(kb(u"_NODE_PORT"_s), u"0|"_s);
    EXPECT_EQ(Glb->AppServerPort, 211);
    EXPECT_EQ(Glb->RESTPort, 220);
    EXPECT_EQ(Glb->IOTPort, 221);
    EXPECT_EQ(Glb->ApSYSDBName, u"DSCSYS"_s);
    // No host is configured, so the address consists of the scheme and the REST port 220 alone.
    EXPECT_EQ(QnApi.getHost(false), u"http://:220"_s);
    EXPECT_EQ(PosSet.StoreNO, u"001"_s);
    EXPECT_EQ(ini(u"Client"_s, u"UserID"_s), Glb->UserID);

    // A stored port that is not a number falls back to its default.
    dm->ADOConnection1.execute(u"UPDATE CMSKB SET KB002='x' WHERE KB001='_AppServerPort'"_s);
    // The parameters are read again on each call, so the changed row takes effect without a new
    // module.
    dm->AfterLogin();
    EXPECT_EQ(Glb->AppServerPort, 211);

    // A title key of 30 characters or more is not read: the cut key is written with a warning.
    Glb->ExeFile = u"A_VERY_LONG_PROGRAM_NAME1"_s;
    dm->AfterLogin();
    EXPECT_EQ(kb(u"_AppTitle_A_VERY_LONG_PROGRAM_"_s),
        u"|XXX _AppTitle_A_VERY_LONG_PROGRAM_NAME1Application Title 大於30 "_s);
}
