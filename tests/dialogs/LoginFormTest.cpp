// The login dialog, the password prompt and the first administrator's password, offscreen.
#include "data/DataModuleFixture.h"

#include "data/Login.h"
#include "dialogs/LoginForm.h"
#include "dialogs/PasswordDlg.h"
#include "platform/Clock.h"

#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QTimer>

using qntest::DataModuleFixture;

namespace {

// Seeds two companies, three users and two menus, then drives the dialogs without a person. Tests
// either build a form directly and click its buttons, or let onEachDialog answer the dialogs that
// a blocking call brings up.
class LoginDialogs : public DataModuleFixture {
protected:
    // SetUp inserts into these two tables as well, so they are added to the base fixture's list.
    QStringList systemTables() const override
    {
        return DataModuleFixture::systemTables() + QStringList { u"SYSUser"_s, u"DRVSC"_s };
    }

    void SetUp() override
    {
        DataModuleFixture::SetUp();
        // A plain pointer to the fixture's module; ownership stays with dm.
        dmMIS = dm.get();
        glb.glb.IniFile = root.path() + u"/VAZEDADAZOV2.INI"_s;
        Glb->LanguageID = 1;
        // These hooks are static and would outlast the test, so TearDown restores them.
        savedDialog = TLoginData::showDialog;
        savedAdmin = TLoginData::askAdminPassword;
        // MB001 is the company id picked in the form, MB002 the name shown beside it and MB003 the
        // database name a login returns.
        dm->SysConnection.execute(u"INSERT INTO DSCMB (MB001,MB002,MB003) VALUES "
                                  u"('C01','示範公司','DEMO'),('C02','其他','OTHER')"_s);
        // The letter case and U02's empty password matter: tests type the passwords in another
        // case, and one logs in as U02 without typing anything.
        dm->SysConnection.execute(
            u"INSERT INTO SYSUser (UserID,UserName,Password) VALUES "
            u"('ADMIN','系統管理員','Secret'),('U01','一號','abc'),('U02','二號','')"_s);
        // A menu is listed as SC002 with SC001 in brackets, such as "B.銷售(M2)". The letter before
        // the dot is what a quick login types.
        dm->SysConnection.execute(u"INSERT INTO DRVSC (SC001,SC002,SC003) VALUES "
                                  u"('M1','A.會計','VAZEDADAZOV2'),('M2','B.銷售','VAZEDADAZOV2')"_s);
    }
    void TearDown() override
    {
        TLoginData::showDialog = savedDialog;
        TLoginData::askAdminPassword = savedAdmin;
        DataModuleFixture::TearDown();
    }

    // sendEvent delivers the key before it returns, so the dialog's result can be checked on the
    // next line, and the widget needs no focus.
    static void pressEnter(QWidget *widget)
    {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QApplication::sendEvent(widget, &press);
    }

    // Runs action on each modal dialog of type T that comes up, until stopped.
    template<typename T> void onEachDialog(std::function<void(T &)> action)
    {
        // A modal dialog blocks the test in its own event loop, where timers still fire; polling
        // from a timer is what lets the action run there. The parent lets stopDialogs find the
        // timer and ends it with the fixture at the latest.
        auto *timer = new QTimer(&timerOwner);
        QObject::connect(timer, &QTimer::timeout, [timer, action] {
            // A dialog of another type gives null here and is left alone, so watchers for
            // different types can run side by side.
            if (auto *dialog = qobject_cast<T *>(QApplication::activeModalWidget());
                dialog && dialog->isVisible()) {
                // Stopped while the action runs, because the action may open an event loop of its
                // own in which this timer would fire again.
                timer->stop();
                action(*dialog);
                timer->start(10);
            }
        });
        timer->start(10);
    }

    // Removes all watchers at once. It must not be called from within an action, because
    // onEachDialog restarts the timer after the action returns.
    void stopDialogs() { qDeleteAll(timerOwner.findChildren<QTimer *>()); }

    QObject timerOwner;
    std::function<bool(TLoginData &)> savedDialog;
    std::function<bool(QString &)> savedAdmin;
};

} // namespace

TEST_F(LoginDialogs, FormShowsTheLoginData)
{
    Glb->ShowLoginMenu = true;
    TLoginData data;
    data.prepare(QString(), QString(), QString(), true);
    TfrmLogin form(data);
    EXPECT_EQ(form.windowTitle(), u"使用者登入"_s);
    EXPECT_EQ(form.cboCompany->count(), 2);
    EXPECT_EQ(form.cboCompany->currentText(), u"C01"_s);
    EXPECT_EQ(form.txtMB002->text(), u"示範公司"_s);
    EXPECT_EQ(form.edUser->text(), u"ADMIN"_s);
    EXPECT_EQ(form.edPassword->echoMode(), QLineEdit::Password);
    EXPECT_EQ(form.cboMenu->count(), 2);
    EXPECT_EQ(form.cboMenu->itemText(1), u"B.銷售(M2)"_s);

    // Choosing another company changes both the name shown and the company held in the login data.
    form.cboCompany->setCurrentIndex(1);
    EXPECT_EQ(form.txtMB002->text(), u"其他"_s);
    EXPECT_EQ(data.currentCompanyID(), u"C02"_s);

    // The button swaps the user box for a list of the three seeded users.
    form.btnUser->click();
    EXPECT_TRUE(form.edUser->isHidden());
    EXPECT_FALSE(form.cboUser->isHidden());
    EXPECT_EQ(form.cboUser->count(), 3);
}

TEST_F(LoginDialogs, OkAndQuickLogin)
{
    Glb->ShowLoginMenu = true;
    {
        TLoginData data;
        data.prepare(QString(), QString(), QString(), true);
        TfrmLogin form(data);
        form.edUser->setText(u"u01"_s);
        form.edPassword->setText(u"abd"_s);
        form.btnOK->click();
        // 0 means the dialog has not been closed: a wrong password leaves it open for another try,
        // which the next lines use.
        EXPECT_EQ(form.result(), 0);
        EXPECT_EQ(texts().last(), u"密碼或帳號錯誤"_s);
        // Stored as 'abc' and typed as "ABC", with the user as "u01": the case matters for
        // neither.
        form.edPassword->setText(u"ABC"_s);
        form.btnOK->click();
        EXPECT_EQ(form.result(), int(QDialog::Accepted));
    }
    // "user.password.menu" + Enter in either box; the password is still checked,
    // and the user box keeps only the user id.
    struct Case {
        bool inUserBox;
        QString typed;
        int result;
        QString menu, message;
    };
    // The third case adds surrounding blanks and mixed case, which must not matter. The last three
    // separate a wrong password from an unknown menu letter, each with its own message.
    const QList<Case> cases {
        { true, u"U01.abc.B"_s, int(QDialog::Accepted), u"B.銷售(M2)"_s, QString() },
        { false, u"U01.abc.A"_s, int(QDialog::Accepted), u"A.會計(M1)"_s, QString() },
        { true, u" u01.ABC.B "_s, int(QDialog::Accepted), u"B.銷售(M2)"_s, QString() },
        { true, u"U01.abd.B"_s, 0, QString(), u"密碼或帳號錯誤"_s },
        { true, u"U01.abc.Q"_s, 0, QString(), u"功能表代號錯誤!"_s },
        { false, u"U01.abc.Q"_s, 0, QString(), u"功能表代號錯誤!"_s },
    };
    for (const Case &c : cases) {
        const std::string label = (c.inUserBox ? "user box " : "password box ") + c.typed.toStdString();
        // MenuID is shared through Glb; left over from the case before, it could make a case pass
        // that set no menu.
        Glb->MenuID.clear();
        messages->clear();
        TLoginData data;
        data.prepare(QString(), QString(), QString(), true);
        TfrmLogin form(data);
        QLineEdit *box = c.inUserBox ? form.edUser : form.edPassword;
        // With the password box, the user box still holds the prepared user, so the login as U01
        // must come from the id typed before the first dot.
        box->setText(c.typed);
        pressEnter(box);
        EXPECT_EQ(form.result(), c.result) << label;
        // Holds for refused logins too, so the typed password does not stay readable in the user
        // box.
        EXPECT_FALSE(form.edUser->text().contains(u'.')) << label;
        if (c.result == int(QDialog::Accepted)) {
            EXPECT_EQ(Glb->MenuID, c.menu) << label;
        } else {
            // value() gives an empty string when there is no message, so the comparison fails with
            // the label and not with an index out of range.
            EXPECT_EQ(texts().value(texts().size() - 1), c.message) << label;
        }
    }
}

TEST_F(LoginDialogs, DisabledUserIsToldAndTheDialogStays)
{
    // The last second of 15 December. U01's date is that same day and already shuts the user out,
    // while ADMIN's is the day after and does not yet.
    plat::ScopedFixedClock clock(QDateTime(QDate(2026, 12, 15), QTime(23, 59, 59)));
    dm->SysConnection.execute(u"UPDATE SYSUser SET WA012='20261215' WHERE UserID='U01'"_s);
    dm->SysConnection.execute(u"UPDATE SYSUser SET WA012='20261216' WHERE UserID='ADMIN'"_s);
    TLoginData data;
    data.prepare(QString(), QString(), QString(), false);
    TfrmLogin form(data);
    form.edUser->setText(u"U01"_s);
    form.edPassword->setText(u"abc"_s);
    form.btnOK->click();
    EXPECT_EQ(form.result(), 0);
    EXPECT_EQ(texts().last(), u"此帳號已停用(停用日期:20261215),無法登入!"_s);
    // Another user logs in from the same dialog.
    form.edUser->setText(u"ADMIN"_s);
    form.edPassword->setText(u"Secret"_s);
    form.btnOK->click();
    EXPECT_EQ(form.result(), int(QDialog::Accepted));
}

TEST_F(LoginDialogs, EnterAfterThePasswordLogsIn)
{
    // On the shown dialog one Enter in the password box logs in (the user list is
    // never the default button); a wrong password keeps the dialog on the password.
    TLoginData data;
    data.prepare(QString(), QString(), QString(), false);
    TfrmLogin form(data);
    form.show();
    QApplication::processEvents();
    EXPECT_TRUE(form.btnOK->isDefault());
    EXPECT_EQ(form.btnOK->text(), u"確定"_s);
    EXPECT_EQ(form.btnCancel->text(), u"取消"_s);
    form.edPassword->setText(u"wrong"_s);
    pressEnter(form.edPassword);
    EXPECT_EQ(form.result(), 0);
    EXPECT_EQ(texts().last(), u"密碼或帳號錯誤"_s);
    EXPECT_EQ(form.focusWidget(), form.edPassword);
    form.edPassword->setText(u"Secret"_s);
    pressEnter(form.edPassword);
    // Still visible, so Enter did not press the button that swaps this box for the user list.
    EXPECT_FALSE(form.edUser->isHidden());
    EXPECT_EQ(form.result(), int(QDialog::Accepted));

    // Enter on a box that does not take it: OK as well.
    TLoginData again;
    again.prepare(QString(), QString(), QString(), false);
    TfrmLogin second(again);
    second.show();
    QApplication::processEvents();
    second.edPassword->setText(u"Secret"_s);
    // The label does not take the key, so Qt hands it up to the dialog, where the default button
    // answers it.
    pressEnter(second.lblFileDate);
    EXPECT_EQ(second.result(), int(QDialog::Accepted));
}

TEST_F(LoginDialogs, NoWayInWithoutThePassword)
{
    TLoginData data;
    data.prepare(QString(), QString(), QString(), false);
    TfrmLogin form(data);
    // A double click with Ctrl held on either label must not log anyone in.
    for (QLabel *label : { form.lblUser, form.lblPassword }) {
        QMouseEvent click(QEvent::MouseButtonDblClick, QPointF(1, 1), QPointF(1, 1), Qt::LeftButton,
            Qt::LeftButton, Qt::ControlModifier);
        QApplication::sendEvent(label, &click);
    }
    EXPECT_EQ(form.result(), 0);
    EXPECT_FALSE(form.cboUser->isHidden()); // the user label still opens the list

    // "/ORB" logs in only with the user's password.
    dm->Arguments = { u"/orb"_s };
    TLoginData admin;
    admin.prepare(QString(), QString(), QString(), false);
    TfrmLogin orb(admin);
    orb.show();
    // The automatic attempt is over once the pending events have run. It uses an empty password
    // box, which does not match ADMIN's password, so the dialog stays open with the message.
    QApplication::processEvents();
    EXPECT_EQ(orb.result(), 0);
    EXPECT_EQ(texts().last(), u"密碼或帳號錯誤"_s);

    // Preselects U02, whose stored password is empty, so the same automatic attempt now succeeds.
    WriteProgramIni(u"Client"_s, u"UserID"_s, u"U02"_s);
    TLoginData empty;
    empty.prepare(QString(), QString(), QString(), false);
    TfrmLogin orb2(empty);
    orb2.show();
    QApplication::processEvents();
    EXPECT_EQ(orb2.result(), int(QDialog::Accepted));
}

TEST_F(LoginDialogs, EnglishCaptions)
{
    Glb->LanguageID = 2;
    TLoginData data;
    data.prepare(QString(), QString(), QString(), false);
    TfrmLogin form(data);
    form.show();
    EXPECT_EQ(form.windowTitle(), u"Login"_s);
    EXPECT_EQ(form.lblCompany->text(), u"Company:"_s);
    EXPECT_EQ(form.lblUser->text(), u"Account:"_s);
    EXPECT_EQ(form.lblPassword->text(), u"Password:"_s);
    EXPECT_TRUE(form.Label2->isHidden());
    EXPECT_EQ(form.btnOK->text(), u"OK"_s);
    EXPECT_EQ(form.btnCancel->text(), u"Cancel"_s);
    EXPECT_TRUE(form.lblFileDate->text().startsWith(u"VERSION:"_s));
}

TEST_F(LoginDialogs, RegisteredDialogsServeTheLogin)
{
    RegisterLoginDialogs();
    // Set up before ShowLoginForm, which does not return until the dialog has been answered.
    onEachDialog<TfrmLogin>([](TfrmLogin &form) {
        form.edUser->setText(u"U01"_s);
        form.edPassword->setText(u"abc"_s);
        form.btnOK->click();
    });
    QString db, user, company;
    EXPECT_TRUE(ShowLoginForm(db, user, company, false, false, nullptr));
    EXPECT_EQ(db + u'|' + user + u'|' + company, u"DEMO|U01|C01"_s);

    // An installation without users asks for the administrator's password first.
    stopDialogs();
    // The results of the first login are cleared so that they cannot pass for those of the second.
    db.clear(), user.clear(), company.clear();
    dm->SysConnection.execute(u"DELETE FROM SYSUser"_s);
    // Shared, because the action is copied into the timer's connection and the count has to
    // survive from one showing to the next.
    auto attempts = std::make_shared<int>(0);
    onEachDialog<TfrmAdminPassword>([attempts](TfrmAdminPassword &form) {
        form.edPassword->setText(u"New1"_s);
        // The first try confirms with New2 and is refused with a message; the second confirms with
        // New1 and is accepted.
        form.edConfirm->setText(++*attempts == 1 ? u"New2"_s : u"New1"_s);
        form.btnOK->click();
    });
    // Leaves the user box alone, since ADMIN is already in it, and types the new password in lower
    // case to show that the case does not matter here either.
    onEachDialog<TfrmLogin>([](TfrmLogin &form) {
        form.edPassword->setText(u"new1"_s);
        form.btnOK->click();
    });
    EXPECT_TRUE(ShowLoginForm(db, user, company, false, false, nullptr));
    EXPECT_EQ(user, u"ADMIN"_s);
    EXPECT_TRUE(texts().contains(u"兩次輸入的密碼不同."_s));
}

TEST_F(LoginDialogs, AskPassword)
{
    QStringList entries;
    onEachDialog<TPasswordDlg>([&entries](TPasswordDlg &dialog) {
        // An empty list stands for a user who gives up, so the last call below is cancelled at its
        // first prompt.
        if (entries.isEmpty()) {
            dialog.CancelBtn->click();
            return;
        }
        dialog.Password->setText(entries.takeFirst());
        dialog.OKBtn->click();
    });
    // Three wrong entries use up the limit of 3, with one message for each.
    entries = { u"A"_s, u"B"_s, u"C"_s };
    EXPECT_FALSE(AskPassword(u"店長查帳"_s, u"pw"_s, 3));
    EXPECT_EQ(texts(), QStringList(3, u"密碼錯誤."_s));

    // The second of three tries is right, again in another case.
    entries = { u"X"_s, u"PW"_s };
    EXPECT_TRUE(AskPassword(u"店長查帳"_s, u"pw"_s, 3));
    entries.clear();
    EXPECT_FALSE(AskPassword(u"店長查帳"_s, u"pw"_s, 3));
}
