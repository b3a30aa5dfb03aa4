// The message form and the memo windows.
#pragma once
#include "platform/MessageService.h"
#include "qn_export.h"

#include <QList>
#include <QMessageBox>
#include <QString>

class QPlainTextEdit;
class QPushButton;
class QTimer;

// The system's message dialog: the icon of the dialog type, the word-wrapped
// message (or, for the memo window, the text in a scrolling read-only memo) and
// one button per modal result; Esc presses Cancel, else No, else OK. After
// exec(), ModalResult() is the result of the button pressed.
class QN_UI_EXPORT TMessageForm : public QMessageBox {
public:
    explicit TMessageForm(QWidget *parent = nullptr);

    QPlainTextEdit *Memo = nullptr;
    QList<QPushButton *> Buttons;
    QList<int> Results; // the modal result of each button

    // The answer of the default (first) button.
    int DefaultResult() const { return Results.value(0, plat::mrOk); }
    // Counts down in the title and closes with the default answer after seconds.
    void StartCountdown(int seconds);
    int Remaining() const { return m_remaining; }
    // The button pressed, the answer it was closed with (AnswerAsEscape), or the default
    // answer when the form closed otherwise.
    int ModalResult() const;
    // The answer Esc gives (Cancel, else No, else OK).
    int EscapeResult() const;
    // Closes the form with the answer Esc gives (a termination signal's).
    void AnswerAsEscape();

private:
    int m_answer = -1;
    QString m_title;
    QTimer *m_countdown = nullptr;
    int m_remaining = 0;
};

// The caption of a message button: Chinese, or English for language 2.
QN_UI_EXPORT QString MessageButtonCaption(int button);

// Builds the unshown message form; the caller positions, shows and frees it.
QN_UI_EXPORT TMessageForm *CreateMessageForm(
    const QString &Msg, plat::DialogType DlgType, const QList<int> &Buttons);
// The same from a request of the message service (its caption, memo window).
QN_UI_EXPORT TMessageForm *CreateMessageForm(const plat::MessageRequest &request);

// The memo window; the timed one closes itself after the given seconds.
// Both go through the message service (headless: recorded).
QN_UI_EXPORT void ShowMessageMemo(const QString &Text);
QN_UI_EXPORT void ShowMessageMemoTimed(const QString &Text, int seconds);
