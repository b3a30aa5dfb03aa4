// The choice dialog: a list of choices as radio buttons with OK and Cancel,
// optionally closing itself with OK after a countdown (the shell's exit question).
//
// Without a screen (the message service is not interactive) no dialog is shown:
// the service is asked for a line of text, captioned with the caption, whose
// prompt lists the items numbered from 1 and whose default is "1"; a number of
// an item answers OK with that item, anything else (or a cancelled box) Cancel.
#pragma once
#include "qn_export.h"

#include <QDialog>
#include <QString>
#include <QStringList>

class QLabel;
class QPushButton;
class QTimer;
class TZTRadioGroup;

class QN_UI_EXPORT TZTAskDlg : public QDialog {
    Q_OBJECT
public:
    explicit TZTAskDlg(QWidget *parent = nullptr);

    QLabel *lblSecond = nullptr; // "剩 n 秒" while counting down
    TZTRadioGroup *rdo01 = nullptr;
    QPushButton *OKBtn = nullptr;
    QPushButton *CancelBtn = nullptr;
    QTimer *TimerClose = nullptr; // one tick a second while counting down
    int FCountDown = 0; // seconds left

    // Caption and items of the radio group, the first item selected, and the
    // sizes of the plain or the countdown form.
    void Prepare(const QString &caption, const QString &items, bool countdown);
    // Starts the countdown of the given seconds.
    void StartCountdown(int seconds);
    // One countdown step: at 0 or less OK is clicked.
    void TimerCloseTimer();
};

// The parts of an item list split at "||" from left to right: a trailing "||"
// adds nothing, a leading one an empty first item, an empty list no item.
QN_UI_EXPORT QStringList SplitChoiceItems(const QString &items);

// Shows the choices; the modal result (plat::mrOk or plat::mrCancel) and in
// choice the 1-based number of the selected item (0 without items).
QN_UI_EXPORT int AskChoice(const QString &caption, const QString &items, int &choice);
// The same, closing with OK after the given seconds.
QN_UI_EXPORT int AskChoiceCountdown(const QString &caption, const QString &items, int seconds, int &choice);
