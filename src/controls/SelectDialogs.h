// Small modal pickers: numbered choice, calendar, phrase.
#pragma once
#include "qn_export.h"

#include <QDate>
#include <QDialog>
#include <QString>

class QCalendarWidget;
class QLabel;
class QLineEdit;
namespace plat::db {
class Field;
}

// The numbered-choice dialog: the choices (lines such as "1:查詢 \r2:新增"), the
// prompt and a number edit that confirms as soon as it changes to a number.
class QN_UI_EXPORT TSelectDlg : public QDialog {
public:
    TSelectDlg(const QString &Caption, const QString &Prompt, const QString &Choices, int Default,
        QWidget *parent = nullptr);
    QLabel *lbChoices;
    QLabel *lbPrompt;
    QLineEdit *edNumber;
    // The number in the edit, -1 when it holds none.
    int Number() const;

private:
    void numberEdited();
};

// The numbered choice; the confirmed number, or -1 when cancelled or not a
// number. Headless: an input box (caption, prompt, the default number).
QN_UI_EXPORT int ExecuteSelectDlg(
    const QString &Caption, const QString &Prompt, const QString &Choices, int Default);

// The calendar dialog.
class QN_UI_EXPORT TfrmSelectDate : public QDialog {
public:
    explicit TfrmSelectDate(const QDate &start, QWidget *parent = nullptr);
    QCalendarWidget *Calendar;
};

// The calendar: starts on xDate (stored "YYYYMMDD" or the user's date style); on OK
// xResult is the chosen date as "YYYYMMDD" and true is returned.
// Headless: an input box with the date in the user's date style (either form answers).
QN_UI_EXPORT bool SelectDate(const QString &xDate, QString &xResult);
// The calendar on a field: starts on its value; on OK writes "YYYYMMDD" into the
// field (a browsing record is put into edit state) and xResult is the chosen date
// in the user's date style.
QN_UI_EXPORT bool SelectDate(plat::db::Field *xField, QString &xResult);
// The phrase picker (lookup window PHRASE/W01); on OK xPhrase is the chosen phrase
// and true is returned.
QN_UI_EXPORT bool SelectPhrase(QString &xPhrase);
