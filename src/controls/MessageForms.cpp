/*
 * Builds message boxes from a request and turns the way they close into a result code.
 * CreateMessageForm fills two parallel lists, Buttons and Results, and ModalResult finds the
 * clicked button in one to read its code from the other. A box can also close without a click,
 * through the countdown or AnswerAsEscape, and ModalResult covers both. The memo functions build
 * no form themselves: they send a request to the message service.
 */
#include "controls/MessageForms.h"

#include "controls/ZtControls.h"
#include "core/Global.h"

#include <QApplication>
#include <QGridLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace {

// There is no default case, so a compiler can warn when a new dialog type is not handled. Custom
// has no icon.
QMessageBox::Icon iconOf(plat::DialogType type)
{
    switch (type) {
    case plat::DialogType::Warning:
        return QMessageBox::Warning;
    case plat::DialogType::Error:
        return QMessageBox::Critical;
    case plat::DialogType::Information:
        return QMessageBox::Information;
    case plat::DialogType::Confirmation:
        return QMessageBox::Question;
    case plat::DialogType::Custom:
        break;
    }
    return QMessageBox::NoIcon;
}

// The role guides where the platform's button layout puts a button. It does not decide the answer,
// which comes from Results.
QMessageBox::ButtonRole roleOf(int button)
{
    switch (button) {
    case plat::mrOk:
    case plat::mrYes:
        return QMessageBox::AcceptRole;
    case plat::mrNo:
        return QMessageBox::NoRole;
    case plat::mrCancel:
    case plat::mrAbort:
        return QMessageBox::RejectRole;
    default:
        return QMessageBox::ActionRole;
    }
}

} // namespace

QString MessageButtonCaption(int button)
{
    const bool en = ZtEnglish();
    switch (button) {
    case plat::mrOk:
        return en ? u"OK"_s : u"確定"_s;
    case plat::mrCancel:
        return en ? u"Cancel"_s : u"取消"_s;
    case plat::mrYes:
        return en ? u"&Yes"_s : u"是(&Y)"_s;
    case plat::mrNo:
        return en ? u"&No"_s : u"否(&N)"_s;
    case plat::mrAbort:
        return en ? u"Abort"_s : u"中止"_s;
    case plat::mrRetry:
        return en ? u"Retry"_s : u"重試"_s;
    case plat::mrIgnore:
        return en ? u"Ignore"_s : u"略過"_s;
    // A code without a caption of its own is shown as its number, so the button is never blank.
    default:
        return QString::number(button);
    }
}

TMessageForm::TMessageForm(QWidget *parent) : QMessageBox(parent) { }

// Shows the seconds left in the title and closes the box when they run out. With 3 the title ends
// in (3), (2), (1), and the third tick closes it. Zero or less starts nothing.
void TMessageForm::StartCountdown(int seconds)
{
    if (seconds <= 0)
        return;
    m_remaining = seconds;
    // The plain title is kept so that each tick replaces the number instead of adding another.
    m_title = windowTitle();
    setWindowTitle(m_title + u" ("_s + QString::number(m_remaining) + u')');
    if (!m_countdown) {
        m_countdown = new QTimer(this);
        connect(m_countdown, &QTimer::timeout, this, [this] {
            if (--m_remaining <= 0) {
                m_countdown->stop();
                // No button counts as clicked here, so ModalResult falls back to DefaultResult().
                done(0);
            } else {
                setWindowTitle(m_title + u" ("_s + QString::number(m_remaining) + u')');
            }
        });
    }
    m_countdown->start(1000);
}

int TMessageForm::ModalResult() const
{
    // An answer set by AnswerAsEscape goes before any button.
    if (m_answer >= 0)
        return m_answer;
    // When nothing was clicked the cast gives null, which is not in Buttons, so the index is -1.
    const qsizetype at = Buttons.indexOf(qobject_cast<QPushButton *>(clickedButton()));
    return at >= 0 ? Results.at(at) : DefaultResult();
}

// Uses the same order as the escape button in CreateMessageForm, and the two must stay alike. Yes
// with No gives No; a box with OK alone gives OK.
int TMessageForm::EscapeResult() const
{
    for (int result : { plat::mrCancel, plat::mrNo, plat::mrOk })
        if (Results.contains(result))
            return result;
    return DefaultResult();
}

void TMessageForm::AnswerAsEscape()
{
    // The answer is stored before done(), which ends the dialog and lets a caller read
    // ModalResult.
    m_answer = EscapeResult();
    done(0);
}

TMessageForm *CreateMessageForm(const QString &Msg, plat::DialogType DlgType, const QList<int> &Buttons)
{
    plat::MessageRequest request;
    request.type = DlgType;
    request.text = Msg;
    request.buttons = Buttons;
    return CreateMessageForm(request);
}

// Returns the form without showing it or starting a countdown: closeAfterSeconds is not read here,
// and StartCountdown is a separate call.
TMessageForm *CreateMessageForm(const plat::MessageRequest &request)
{
    auto *form = new TMessageForm(QApplication::activeWindow());
    form->setWindowTitle(request.caption.isEmpty() ? QApplication::applicationName() : request.caption);
    form->setIcon(iconOf(request.type));
    // Plain text keeps characters such as < in a message from being taken as markup.
    form->setTextFormat(Qt::PlainText);
    if (request.memo) {
        // The memo takes the place of the text beside the icon.
        form->Memo = new QPlainTextEdit(form);
        form->Memo->setReadOnly(true);
        form->Memo->setPlainText(request.text);
        form->Memo->setMinimumSize(480, 260);
        // This relies on QMessageBox arranging itself in a grid; with another layout the memo
        // would not be placed.
        if (auto *grid = qobject_cast<QGridLayout *>(form->layout()))
            grid->addWidget(form->Memo, 1, 1);
    } else {
        form->setText(request.text);
        form->setTextInteractionFlags(Qt::TextSelectableByMouse);
    }

    // An empty request gets an OK button, so Buttons.first() below has something to return.
    const QList<int> wanted = request.buttons.isEmpty() ? QList<int> { plat::mrOk } : request.buttons;
    for (int result : wanted) {
        // Both lists grow together, since ModalResult relies on equal positions.
        form->Buttons.append(form->addButton(MessageButtonCaption(result), roleOf(result)));
        form->Results.append(result);
    }
    form->setDefaultButton(form->Buttons.first());
    // Esc presses Cancel, else No, else OK.
    for (int result : { plat::mrCancel, plat::mrNo, plat::mrOk })
        if (const qsizetype at = form->Results.indexOf(result); at >= 0) {
            form->setEscapeButton(form->Buttons.at(at));
            break;
        }
    return form;
}

namespace {
// Going through the service leaves it to decide how the text is presented. Both public functions
// differ only in the seconds they pass.
void showMemo(const QString &text, int seconds)
{
    plat::MessageRequest request;
    request.type = plat::DialogType::Custom;
    request.text = text;
    request.memo = true;
    request.closeAfterSeconds = seconds;
    plat::messages().show(request);
}
} // namespace

void ShowMessageMemo(const QString &Text)
{
    showMemo(Text, 0);
}

void ShowMessageMemoTimed(const QString &Text, int seconds)
{
    showMemo(Text, seconds);
}
