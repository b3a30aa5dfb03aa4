// The choice dialog with its countdown, and the shutdown, about and
// preferences dialogs.
#include "forms/FormFixture.h"

#include "controls/ChoiceControls.h"
#include "controls/ChoiceDialog.h"
#include "core/Global.h"
#include "platform/Codepage.h"
#include "platform/Ini.h"
#include "shell/ShellDialogs.h"
#include "support/OnScreenDialogs.h"

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace qntest {
namespace {

// Swaps in the on-screen message service for one scope. Restoring it in the destructor also covers
// a test that returns early at a failed ASSERT, so later tests do not inherit it.
class ScopedOnScreen {
public:
    ScopedOnScreen() : m_previous(plat::installMessageService(std::make_shared<OnScreenMessages>())) { }
    ~ScopedOnScreen() { plat::installMessageService(m_previous); }

private:
    std::shared_ptr<plat::MessageService> m_previous;
};

// Runs the action on the modal choice dialog once it is shown.
void onDialog(std::function<void(TZTAskDlg &)> action)
{
    QTimer::singleShot(0, [action] {
        auto *dialog = qobject_cast<TZTAskDlg *>(QApplication::activeModalWidget());
        // The cast gives null when no modal widget is up or when it is another class. The ASSERT
        // leaves just this lambda, not the test.
        ASSERT_NE(dialog, nullptr);
        action(*dialog);
    });
}

QList<QRadioButton *> radios(const TZTAskDlg &dialog)
{
    return dialog.rdo01->findChildren<QRadioButton *>();
}

TEST(ChoiceDialog, ItemsSplitAtDoubleBars)
{
    // A trailing separator adds no part, but a leading or doubled one keeps an empty part:
    // "a||||b" gives "a", "" and "b". Empty text gives an empty list, not one empty part.
    const struct {
        QString items;
        QStringList parts;
    } cases[] = {
        { QString(), {} },
        { u"a"_s, { u"a"_s } },
        { u"a||"_s, { u"a"_s } },
        { u"||a"_s, { QString(), u"a"_s } },
        { u"a||||b"_s, { u"a"_s, QString(), u"b"_s } },
        { u"&1.以日期||&2.以收銀單號"_s, { u"&1.以日期"_s, u"&2.以收銀單號"_s } },
    };
    for (const auto &c : cases)
        EXPECT_EQ(SplitChoiceItems(c.items), c.parts) << "SplitChoiceItems(" << c.items.toStdString() << ")";
}

TEST(ChoiceDialog, SizesFollowTheNumberOfItems)
{
    TZTAskDlg plain;
    plain.Prepare(u"查詢方式:"_s, u"&1.以發票號碼||&2.以收銀單號||&3.以退貨過的發票號碼"_s, false);
    // The group heights fit 50 per item plus 20: three items give 3 * 50 + 20 = 170, and the
    // single item below gives 70. The dialog stays 320 high in both cases.
    EXPECT_EQ(plain.rdo01->height(), 170);
    EXPECT_EQ(plain.height(), 320);
    EXPECT_EQ(plain.OKBtn->y(), 240);
    EXPECT_EQ(plain.rdo01->ItemIndex(), 0);
    EXPECT_EQ(plain.rdo01->title(), u"查詢方式:"_s);
    TZTAskDlg countdown;
    countdown.Prepare(u"倒數10秒自動離開"_s, u"離開"_s, true);
    EXPECT_EQ(countdown.rdo01->height(), 70);
    EXPECT_EQ(countdown.height(), 320);
    EXPECT_EQ(countdown.CancelBtn->y(), 220);
}

TEST(ChoiceDialog, CountdownTicksDownAndClosesWithOk)
{
    TZTAskDlg dialog;
    dialog.Prepare(u"倒數10秒自動離開"_s, u"離開"_s, true);
    QList<int> finished;
    // Results are collected in a list, so closing twice would show up as a second entry.
    QObject::connect(&dialog, &QDialog::finished, [&](int result) { finished << result; });
    dialog.StartCountdown(10);
    EXPECT_EQ(dialog.TimerClose->interval(), 1000);
    EXPECT_TRUE(dialog.TimerClose->isActive());
    EXPECT_TRUE(dialog.lblSecond->text().isEmpty());
    // The tick handler is called directly. No event loop runs in this test, so the started timer
    // cannot add ticks of its own.
    dialog.TimerCloseTimer();
    EXPECT_EQ(dialog.lblSecond->text(), u"剩 9 秒"_s);
    EXPECT_TRUE(finished.isEmpty());
    // One tick has already taken 10 to 9, and nine more reach 0. The tick that shows 0 is also the
    // one that accepts the dialog and stops the timer.
    for (int i = 0; i < 9; ++i)
        dialog.TimerCloseTimer();
    EXPECT_EQ(dialog.lblSecond->text(), u"剩 0 秒"_s);
    EXPECT_EQ(finished, QList<int> { QDialog::Accepted });
    EXPECT_FALSE(dialog.TimerClose->isActive());
}

TEST(ChoiceDialog, OnScreenTheChosenItemAndTheButtonAnswer)
{
    ScopedOnScreen screen;
    onDialog([](TZTAskDlg &dialog) {
        const QList<QRadioButton *> buttons = radios(dialog);
        ASSERT_EQ(buttons.size(), 2);
        EXPECT_EQ(buttons[1]->text(), u"&2.以收銀單號"_s);
        // The ampersand in "&2." makes the digit the mnemonic, so Alt+2 selects this item.
        EXPECT_EQ(buttons[1]->shortcut(), QKeySequence(Qt::ALT | Qt::Key_2));
        buttons[1]->click();
        dialog.OKBtn->click();
    });
    // Starts at a value that no answer below uses, so the check proves that AskChoice wrote it.
    // Choices count from 1.
    int choice = -1;
    EXPECT_EQ(AskChoice(u"查詢方式:"_s, u"&1.以日期||&2.以收銀單號"_s, choice), plat::mrOk);
    EXPECT_EQ(choice, 2);

    // Cancel still reports the selected item.
    onDialog([](TZTAskDlg &dialog) { dialog.CancelBtn->click(); });
    // The dialog is built anew and starts on the first item, so the answer is 1 and not the 2 left
    // from the call before.
    EXPECT_EQ(AskChoice(u"查詢方式:"_s, u"&1.以日期||&2.以收銀單號"_s, choice), plat::mrCancel);
    EXPECT_EQ(choice, 1);

    onDialog([](TZTAskDlg &dialog) { dialog.OKBtn->click(); });
    // With no items there is nothing to select, and the choice is reported as 0.
    EXPECT_EQ(AskChoice(u"空"_s, QString(), choice), plat::mrOk);
    EXPECT_EQ(choice, 0);

    // A countdown of 0 seconds closes with OK at the first tick.
    QElapsedTimer clock;
    clock.start();
    // No action is queued here, so the timer alone closes the dialog. The lower bound of 900 ms
    // leaves room for the one-second timer to fire a little early.
    EXPECT_EQ(AskChoiceCountdown(u"倒數10秒自動離開"_s, u"離開"_s, 0, choice), plat::mrOk);
    EXPECT_GE(clock.elapsed(), 900);
    EXPECT_EQ(choice, 1);
}

TEST(ChoiceDialog, WithoutAScreenAnInputBoxAnswers)
{
    plat::ScopedHeadlessMessages messages;
    // Two answers serve three questions. The "2" picks the second item, the "9" is beyond a list
    // of one, and the third question finds no preset left and gets the default.
    messages->presetInputs({ u"2"_s, u"9"_s });
    int choice = -1;
    EXPECT_EQ(AskChoice(u"查詢方式:"_s, u"&1.以日期||&2.以收銀單號"_s, choice), plat::mrOk);
    EXPECT_EQ(choice, 2);
    ASSERT_EQ(messages->recorded().size(), 1);
    EXPECT_EQ(messages->recorded()[0].request.caption, u"查詢方式:"_s);
    // The prompt puts its own position number before each item and drops the ampersand, so
    // "&1.以日期" reads "1. 1.以日期".
    EXPECT_EQ(messages->recorded()[0].request.text, u"1. 1.以日期\n2. 2.以收銀單號"_s);
    // No such item: Cancel, the first item still selected.
    EXPECT_EQ(AskChoiceCountdown(u"倒數10秒自動離開"_s, u"離開"_s, 10, choice), plat::mrCancel);
    EXPECT_EQ(choice, 1);
    // The default answer is the first item.
    EXPECT_EQ(AskChoiceCountdown(u"倒數10秒自動離開"_s, u"離開"_s, 10, choice), plat::mrOk);
    EXPECT_EQ(choice, 1);
}

TEST(ShutdownCommand, OnlyTheOfferedWorksBecomeSessionCommands)
{
    // Seconds are rounded up to whole minutes: 30 gives +1, 61 gives +2, and 0 gives "now".
    // Without /t the delay is +1. Case and extra blanks do not matter. A bare "shutdown" is
    // accepted with an empty program, meaning nothing to run. Two works at once, a missing, signed
    // or huge number, a leading path or any trailing text refuse the whole line.
    const struct {
        QString line;
        bool ok;
        QString program;
        QStringList arguments;
    } cases[] = {
        { u"shutdown  /s /t 30"_s, true, u"shutdown"_s, { u"-P"_s, u"+1"_s } },
        { u"shutdown /s /t 30"_s, true, u"shutdown"_s, { u"-P"_s, u"+1"_s } },
        { u"SHUTDOWN /S"_s, true, u"shutdown"_s, { u"-P"_s, u"+1"_s } },
        { u"shutdown  /r /t 61"_s, true, u"shutdown"_s, { u"-r"_s, u"+2"_s } },
        { u"shutdown /r /t 0"_s, true, u"shutdown"_s, { u"-r"_s, u"now"_s } },
        { u"shutdown  /a  "_s, true, u"shutdown"_s, { u"-c"_s } },
        { u"shutdown "_s, true, QString(), {} },
        { u"shutdown  /i  "_s, false, QString(), {} },
        { u"rm -rf /"_s, false, QString(), {} },
        { u"shutdown /s /t 30 & rm -rf /"_s, false, QString(), {} },
        { u"shutdown /s /t 30;reboot"_s, false, QString(), {} },
        { u"shutdown /s /r"_s, false, QString(), {} },
        { u"shutdown /s /t"_s, false, QString(), {} },
        { u"shutdown /s /t -5"_s, false, QString(), {} },
        { u"shutdown /s /t +5"_s, false, QString(), {} },
        { u"shutdown /s /t 999999999"_s, false, QString(), {} },
        { u"/usr/bin/shutdown /s"_s, false, QString(), {} },
    };
    for (const auto &c : cases) {
        // Command and error are new for each row, so a refused line must leave program and
        // arguments empty without help from the row before.
        TDesktopCommand command;
        QString error;
        const std::string input = c.line.toStdString();
        EXPECT_EQ(DesktopShutdownCommand(c.line, command, error), c.ok)
            << "DesktopShutdownCommand(" << input << ")";
        EXPECT_EQ(command.program, c.program) << "DesktopShutdownCommand(" << input << ")";
        EXPECT_EQ(command.arguments, c.arguments) << "DesktopShutdownCommand(" << input << ")";
        // The error text is filled exactly when the line is refused.
        EXPECT_EQ(error.isEmpty(), c.ok) << "DesktopShutdownCommand(" << input << ")";
    }
}

TEST(ShutdownCommand, LogOffEndsTheLoginSession)
{
    // The environment belongs to the whole process, so the value is kept and put back for later
    // tests.
    const QByteArray saved = qgetenv("XDG_SESSION_ID");
    TDesktopCommand command;
    QString error;
    qputenv("XDG_SESSION_ID", "c7");
    // The session to end comes from XDG_SESSION_ID, and the /t part has no effect on the result.
    // Without the variable there is no session to name, so the call fails with an error text.
    EXPECT_TRUE(DesktopShutdownCommand(u"shutdown  /l /t 30"_s, command, error));
    EXPECT_EQ(command.program, u"loginctl"_s);
    EXPECT_EQ(command.arguments, (QStringList { u"terminate-session"_s, u"c7"_s }));
    qunsetenv("XDG_SESSION_ID");
    EXPECT_FALSE(DesktopShutdownCommand(u"shutdown  /l /t 30"_s, command, error));
    EXPECT_FALSE(error.isEmpty());
    // qgetenv gives an empty array for an unset variable. In that case there is nothing to put
    // back.
    if (!saved.isEmpty())
        qputenv("XDG_SESSION_ID", saved);
}

// The shutdown form gets a RunCommand that records the command line instead of starting it, so
// these tests can click its buttons without powering off the machine.
class ShellDialogs : public FormFixture {
protected:
    std::unique_ptr<TfrmShutdown> shutdownForm()
    {
        auto form = std::unique_ptr<TfrmShutdown>(CreateForm<TfrmShutdown>(nullptr, dm.get()));
        // The unique_ptr owns the form. If closing deleted it as well, it would be freed twice.
        form->setAttribute(Qt::WA_DeleteOnClose, false);
        EXPECT_EQ(form->Tag, 0);
        // The result is read at each call, so a test can change runResult between two clicks and
        // see how the form reports it.
        form->RunCommand = [this](const QString &program, const QStringList &arguments) {
            runs << program + u' ' + arguments.join(u' ');
            return runResult;
        };
        return form;
    }
    QStringList runs;
    // By default the command starts and ends with exit code 0. A false first field with an error
    // text stands for a program that could not be started.
    plat::ProcessResult runResult { true, false, 0, QString() };
};

TEST_F(ShellDialogs, ShutdownComposesTheCommandOfTheChosenWork)
{
    auto f = shutdownForm();
    EXPECT_EQ(f->PRID, u"SHUTDOWN"_s);
    EXPECT_EQ(f->edSecond->text(), u"30"_s);
    EXPECT_EQ(f->edCommand->text(), u"shutdown /s /t 30"_s);
    // Index 0 comes last because QComboBox signals only when the index changes, and coming from 5
    // it does. Just the works /r, /l and /s carry the seconds.
    const struct {
        int index;
        QString command;
    } cases[] = {
        { 1, u"shutdown  /r /t 30"_s },
        { 2, u"shutdown  /i  "_s },
        { 3, u"shutdown  /l /t 30"_s },
        { 4, u"shutdown  /a  "_s },
        { 5, u"shutdown "_s },
        { 0, u"shutdown  /s /t 30"_s },
    };
    for (const auto &c : cases) {
        f->cboWork->setCurrentIndex(c.index);
        EXPECT_EQ(f->edCommand->text(), c.command) << "DoAsmCommand(" << c.index << ")";
    }
    // The seconds alone do not rebuild the command.
    f->edSecond->setText(u"45"_s);
    EXPECT_EQ(f->edCommand->text(), u"shutdown  /s /t 30"_s);
    // Choosing a work rebuilds the text, and only then do the 45 seconds appear in it.
    f->cboWork->setCurrentIndex(1);
    EXPECT_EQ(f->edCommand->text(), u"shutdown  /r /t 45"_s);
}

TEST_F(ShellDialogs, ShutdownRunsOnlyTheOfferedCommands)
{
    auto f = shutdownForm();
    // The execute button runs the command, not a batch run.
    f->btnExecute->click();
    EXPECT_EQ(runs, QStringList { u"shutdown -P +1"_s });
    EXPECT_FALSE(f->resultText().contains(u"未指定SQL命令"_s));
    EXPECT_TRUE(texts().isEmpty());

    runs.clear();
    // The command field can be edited by hand, so the text is checked again on execute. One
    // appended command refuses the whole line: nothing runs and one message tells why.
    f->edCommand->setText(u"shutdown /s /t 30 & rm -rf ~"_s);
    f->btnExecuteClick();
    EXPECT_TRUE(runs.isEmpty());
    ASSERT_EQ(texts().size(), 1);
    EXPECT_TRUE(texts()[0].startsWith(u"只能執行本畫面提供的關機命令:"_s));

    // The quick buttons restart or power off after 30 seconds.
    f->btnReset->click();
    f->btnShutdownS->click();
    // Both buttons ask for 30 seconds, which becomes +1 because the session command counts in
    // minutes.
    EXPECT_EQ(runs, (QStringList { u"shutdown -r +1"_s, u"shutdown -P +1"_s }));
    // The last quick button leaves its command in the field, and the two failing runs below
    // execute that text again.
    EXPECT_EQ(f->edCommand->text(), u"shutdown  /s /t 30"_s);

    // A session command that is missing or refused is told.
    runResult = { false, false, -1, u"No such file"_s };
    f->btnExecuteClick();
    EXPECT_TRUE(texts().last().startsWith(u"無法執行:shutdown -P +1"_s)) << texts().last().toStdString();
    runResult = { true, false, 1, QString() };
    f->btnExecuteClick();
    EXPECT_TRUE(texts().last().contains(u"CMD ERROR CODE:1"_s)) << texts().last().toStdString();
}

TEST_F(ShellDialogs, PreferencesListTheStylesAndWriteTheSettings)
{
    const QString styles = Glb->InstallPath + u"Styles/"_s;
    QDir().mkpath(styles);
    // The list takes the name up to the first dot, so "Light.Blue.vsf" is offered as "Light". The
    // .txt file is left out, and "Dark" comes first although it was created second.
    for (const QString &name : { u"Light.Blue.vsf"_s, u"Dark.vsf"_s, u"notes.txt"_s })
        touchFile(styles + name);
    Glb->IsNewIme = true;
    Glb->IsMSOffice = false;
    Glb->is3TierConfirm = false;
    Glb->VCLStyle = u"Light"_s;

    TfrmFavority dialog(nullptr, dm.get());
    dialog.FormCreate();
    // ShowModal returns mrNone here without waiting for an answer. The test can therefore click
    // afterwards and read the outcome from ModalResult().
    EXPECT_EQ(dialog.ShowModal(), plat::mrNone);
    EXPECT_TRUE(dialog.chkNewIme->isChecked());
    EXPECT_FALSE(dialog.chkMSOffice->isChecked());
    ASSERT_EQ(dialog.cboStyles->count(), 2);
    EXPECT_EQ(dialog.cboStyles->itemText(0), u"Dark"_s);
    EXPECT_EQ(dialog.cboStyles->currentText(), u"Light"_s);

    dialog.cboStyles->setCurrentIndex(0);
    dialog.is3TierConfirm->setChecked(true);
    dialog.btnOk->click();
    EXPECT_EQ(dialog.ModalResult(), plat::mrOk);
    // OK writes the settings twice: to Glb for the running program and to the ini file.
    EXPECT_EQ(Glb->VCLStyle, u"Dark"_s);
    EXPECT_TRUE(Glb->is3TierConfirm);
    EXPECT_EQ(plat::ini::readString(Glb->IniFile, u"Client"_s, u"VCLStyle"_s, QString()), u"Dark"_s);
    EXPECT_TRUE(plat::ini::readBool(Glb->IniFile, u"IME"_s, u"IsNewIme"_s, false));
    EXPECT_TRUE(plat::ini::readBool(Glb->IniFile, u"Client"_s, u"is3TierConfirm"_s, false));

    // A style without a file shows no selection, and OK clears the style.
    Glb->VCLStyle = u"Gone"_s;
    // Showing the same dialog again reloads it from Glb, so the changed style takes effect without
    // a new object.
    dialog.ShowModal();
    EXPECT_EQ(dialog.cboStyles->currentIndex(), -1);
    dialog.btnOk->click();
    EXPECT_EQ(Glb->VCLStyle, QString());
    // The default "x" tells a stored empty value from a key that is not there.
    EXPECT_EQ(plat::ini::readString(Glb->IniFile, u"Client"_s, u"VCLStyle"_s, u"x"_s), QString());
}

TEST_F(ShellDialogs, AboutBoxShowsTheTraceFileAndTellsAMissingStarter)
{
    QFile log(Glb->ExePath + u"VAZEDADAZOV2_LOG.TXT"_s);
    ASSERT_TRUE(log.open(QIODevice::WriteOnly));
    // The log is written in the ANSI code page, so the dialog has to decode it for the Chinese
    // text to be found.
    log.write(plat::codepage::toAnsi(u"2024/03/05 09:30:00==>連線失敗\r\n"_s));
    log.close();
    TAboutBox box;
    box.FillTexts();
    EXPECT_TRUE(box.meLog->toPlainText().contains(u"連線失敗"_s)) << box.meLog->toPlainText().toStdString();
    EXPECT_FALSE(box.meAbout->toPlainText().isEmpty());
    // The starter is not in the test's ExePath, so the click ends in one message with the full
    // path it looked for.
    box.BitBtn1Click();
    ASSERT_EQ(texts().size(), 1);
    EXPECT_EQ(texts()[0], u"找不到:"_s + Glb->ExePath + u"啟動SQL.EXE"_s);
}

} // namespace
} // namespace qntest
