/*
 * Asks the user for a number, a date or a phrase and hands the answer back only when it is
 * confirmed. The number and date pickers first ask the message service whether it is interactive:
 * if so they run a modal dialog, otherwise they take the answer as text from its input box and
 * parse it. Dates travel inside as "YYYYMMDD" and are turned into the user's style only for
 * showing. The field version of the date picker builds on the text version, while the phrase
 * picker leaves its window to ShowOpenWin.
 */
#include "controls/SelectDialogs.h"

#include "controls/OpenWin.h"
#include "core/DateKinds.h"
#include "core/Global.h"
#include "platform/Clock.h"
#include "platform/MessageService.h"
#include "platform/NumberText.h"
#include "platform/db/Dataset.h"
#include "platform/db/Field.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QDialogButtonBox>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

bool english()
{
    // Glb may still be null; the texts are then Chinese, as for each language other than 2.
    return Glb && Glb->LanguageID == 2;
}

// The dialog owns the box, so callers only place it in their layout. Both buttons end exec()
// through accept or reject.
QDialogButtonBox *okCancel(QDialog *dialog)
{
    auto *buttons = new QDialogButtonBox(dialog);
    buttons->addButton(english() ? u"OK"_s : u"確定"_s, QDialogButtonBox::AcceptRole);
    buttons->addButton(english() ? u"Cancel"_s : u"取消"_s, QDialogButtonBox::RejectRole);
    QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    return buttons;
}

// A stored "YYYYMMDD" or a date in the user's style; "" when neither.
QString ymdOf(const QString &text)
{
    const QString trimmed = text.trimmed();
    if (IsValidYmd(trimmed))
        return trimmed;
    if (trimmed.isEmpty())
        return QString();
    // The converted text is checked again, so a caller gets either a valid date or an empty
    // string.
    const QString ymd = DisplayToYmd(trimmed);
    return IsValidYmd(ymd) ? ymd : QString();
}

QString ymdText(const QDate &date)
{
    return date.toString(u"yyyyMMdd"_s);
}

} // namespace

// ----- numbered choice

TSelectDlg::TSelectDlg(
    const QString &Caption, const QString &Prompt, const QString &Choices, int Default, QWidget *parent)
    : QDialog(parent)
{
    setWindowTitle(Caption);
    QString lines = Choices;
    // The pair goes first: were the lone "\r" replaced before it, "\r\n" would become two line
    // breaks and show an empty line. "1:A\r2:B" gives two lines.
    lines.replace(u"\r\n"_s, u"\n"_s).replace(u'\r', u'\n');
    lbChoices = new QLabel(lines, this);
    // Without this QLabel guesses the format, and a text that looks like HTML would be rendered as
    // such.
    lbChoices->setTextFormat(Qt::PlainText);
    lbPrompt = new QLabel(Prompt, this);
    lbPrompt->setTextFormat(Qt::PlainText);
    edNumber = new QLineEdit(QString::number(Default), this);
    // Typing cannot give a negative number, which keeps -1 free to mean "no number".
    edNumber->setValidator(new QIntValidator(0, 999999, edNumber));
    // The first key typed replaces the default instead of being added to it.
    edNumber->selectAll();
    // textEdited fires for the user's changes only, so setting the text from code does not confirm
    // the dialog.
    connect(edNumber, &QLineEdit::textEdited, this, [this] { numberEdited(); });

    auto *row = new QHBoxLayout;
    row->addWidget(lbPrompt);
    row->addWidget(edNumber, 1);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(lbChoices);
    layout->addLayout(row);
    layout->addWidget(okCancel(this));
    edNumber->setFocus();
}

int TSelectDlg::Number() const
{
    int number = 0;
    return plat::tryStrToInt(edNumber->text().trimmed(), number) ? number : -1;
}

// With the default 1 selected, typing 3 makes the text "3" and closes the dialog at once. OK is
// needed only to take the default as it stands.
void TSelectDlg::numberEdited()
{
    // A typed number is the choice; an emptied edit waits for the next key.
    if (Number() >= 0)
        accept();
}

int ExecuteSelectDlg(const QString &Caption, const QString &Prompt, const QString &Choices, int Default)
{
    if (!plat::messages().interactive()) {
        QString value = QString::number(Default);
        if (!plat::messages().input(Caption, Prompt, value))
            return -1;
        int number = 0;
        return plat::tryStrToInt(value.trimmed(), number) ? number : -1;
    }
    TSelectDlg dialog(Caption, Prompt, Choices, Default, QApplication::activeWindow());
    return dialog.exec() == QDialog::Accepted ? dialog.Number() : -1;
}

// ----- calendar

TfrmSelectDate::TfrmSelectDate(const QDate &start, QWidget *parent) : QDialog(parent)
{
    setWindowTitle(english() ? u"Select Date"_s : u"選擇日期"_s);
    Calendar = new QCalendarWidget(this);
    Calendar->setGridVisible(true);
    if (!english())
        Calendar->setLocale(QLocale(QLocale::Chinese, QLocale::Taiwan));
    Calendar->setSelectedDate(start);
    // A double click or Enter on a day confirms it; a single click only selects.
    connect(Calendar, &QCalendarWidget::activated, this, &QDialog::accept);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(Calendar);
    layout->addWidget(okCancel(this));
}

bool SelectDate(const QString &xDate, QString &xResult)
{
    const QString start = ymdOf(xDate);
    // An empty or unreadable start date falls back to today.
    const QDate startDate = start.isEmpty() ? plat::today() : QDate::fromString(start, u"yyyyMMdd"_s);
    if (!plat::messages().interactive()) {
        QString value = YmdToDisplay(ymdText(startDate));
        if (!plat::messages().input(english() ? u"Select Date"_s : u"選擇日期"_s, QString(), value))
            return false;
        // An answer that is no date counts as a cancel, and xResult stays as it was.
        const QString ymd = ymdOf(value);
        if (ymd.isEmpty())
            return false;
        xResult = ymd;
        return true;
    }
    TfrmSelectDate dialog(startDate, QApplication::activeWindow());
    if (dialog.exec() != QDialog::Accepted)
        return false;
    xResult = ymdText(dialog.Calendar->selectedDate());
    return true;
}

bool SelectDate(plat::db::Field *xField, QString &xResult)
{
    if (!xField)
        return false;
    QString ymd;
    if (!SelectDate(xField->asString(), ymd))
        return false;
    // This waits until a date is confirmed, so a cancel leaves the record browsing. It must come
    // before the write, and a dataset in another state is left as it is. Nothing is posted here.
    plat::db::Dataset *dataset = xField->dataSet();
    if (dataset && dataset->state() == plat::db::DataSetState::Browse)
        dataset->edit();
    xField->setAsString(ymd);
    xResult = YmdToDisplay(ymd);
    return true;
}

// ----- phrase

bool SelectPhrase(QString &xPhrase)
{
    QVariant chosen;
    if (!ShowOpenWin(u"PHRASE"_s, u"W01"_s, QVariant(), false, nullptr, false, false, chosen))
        return false;
    // The answer is read as a list of rows, each a list of column values; only the first row is
    // used.
    const QVariantList rows = chosen.toList();
    if (rows.isEmpty())
        return false;
    const QVariantList row = rows.first().toList();
    // The phrase is the second column, so a shorter row is refused before at(1) reads past its
    // end.
    if (row.size() < 2)
        return false;
    xPhrase = row.at(1).toString();
    return true;
}
