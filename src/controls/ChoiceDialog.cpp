/*
 * Asks for one item of a "||" separated list and returns mrOk or mrCancel with the item's number.
 * Both public calls go through ask, which uses a numbered text prompt when the message service is
 * not interactive and otherwise runs TZTAskDlg. Prepare fills and sizes that dialog before the
 * countdown starts and exec takes over. The timer's ticks then reach TimerCloseTimer, which clicks
 * OK at the end, so running out of time returns the same result as a user's OK.
 */
#include "controls/ChoiceDialog.h"

#include "controls/ChoiceControls.h"
#include "platform/MessageService.h"

#include <QLabel>
#include <QPalette>
#include <QPushButton>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace {

// An item without its accelerator marks ("&&" stays one "&").
QString plainItem(const QString &item)
{
    QString text;
    for (qsizetype i = 0; i < item.size(); ++i) {
        // Skips the mark and copies whatever follows it, so "&A && B" becomes "A & B". A lone "&"
        // at the very end stays.
        if (item.at(i) == u'&' && i + 1 < item.size())
            ++i;
        text += item.at(i);
    }
    return text;
}

int askHeadless(const QString &caption, const QStringList &items, int &choice)
{
    QStringList lines;
    for (qsizetype i = 0; i < items.size(); ++i)
        lines << QString::number(i + 1) + u". "_s + plainItem(items.at(i));
    // Set before asking, so a cancelled or unusable answer still leaves the first item's number,
    // or 0 without items.
    choice = items.isEmpty() ? 0 : 1;
    QString answer = u"1"_s;
    if (!plat::messages().input(caption, lines.join(u'\n'), answer))
        return plat::mrCancel;
    bool ok = false;
    const int number = answer.trimmed().toInt(&ok);
    if (!ok || number < 1 || number > items.size())
        return plat::mrCancel;
    choice = number;
    return plat::mrOk;
}

int ask(const QString &caption, const QString &items, int seconds, bool countdown, int &choice)
{
    if (!plat::messages().interactive())
        return askHeadless(caption, SplitChoiceItems(items), choice);
    TZTAskDlg dialog;
    dialog.Prepare(caption, items, countdown);
    if (countdown)
        dialog.StartCountdown(seconds);
    const int result = dialog.exec();
    // Read after Cancel too; with no items the index is -1, which makes the choice 0.
    choice = dialog.rdo01->ItemIndex() + 1;
    return result == QDialog::Accepted ? plat::mrOk : plat::mrCancel;
}

} // namespace

QStringList SplitChoiceItems(const QString &items)
{
    QStringList parts;
    QString rest = items;
    while (!rest.isEmpty()) {
        // Each search starts after the last separator: "a||||b" gives "a", "" and "b", while
        // "a|||b" gives "a" and "|b".
        const qsizetype at = rest.indexOf(u"||"_s);
        if (at < 0) {
            parts << rest;
            break;
        }
        parts << rest.left(at);
        rest = rest.mid(at + 2);
    }
    return parts;
}

TZTAskDlg::TZTAskDlg(QWidget *parent) : QDialog(parent)
{
    setObjectName(u"ZTAskDlg"_s);
    QFont face(u"細明體"_s);
    face.setPixelSize(21);
    setFont(face);
    resize(661, 432);

    lblSecond = new QLabel(this);
    lblSecond->setObjectName(u"lblSecond"_s);
    QFont larger = face;
    larger.setPixelSize(32);
    lblSecond->setFont(larger);
    QPalette blue = lblSecond->palette();
    blue.setColor(QPalette::WindowText, Qt::blue);
    lblSecond->setPalette(blue);
    lblSecond->setGeometry(30, 8, 601, 44);

    rdo01 = new TZTRadioGroup(this);
    rdo01->setObjectName(u"rdo01"_s);
    rdo01->setGeometry(30, 56, 601, 70);

    OKBtn = new QPushButton(u"確定"_s, this);
    OKBtn->setObjectName(u"OKBtn"_s);
    OKBtn->setDefault(true);
    CancelBtn = new QPushButton(u"取消"_s, this);
    CancelBtn->setObjectName(u"CancelBtn"_s);
    connect(OKBtn, &QPushButton::clicked, this, &QDialog::accept);
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);

    TimerClose = new QTimer(this);
    TimerClose->setObjectName(u"TimerClose"_s);
    connect(TimerClose, &QTimer::timeout, this, &TZTAskDlg::TimerCloseTimer);
}

void TZTAskDlg::Prepare(const QString &caption, const QString &items, bool countdown)
{
    rdo01->SetCaption(caption);
    const QStringList parts = SplitChoiceItems(items);
    rdo01->SetItems(parts);
    // Three items make the group 170 high. The plain form is then 320 high with its buttons at
    // 240, the countdown form 420 with buttons at 320.
    const int groupHeight = int(parts.size()) * 50 + 20;
    const int height = groupHeight + (countdown ? 250 : 150);
    const int buttonTop = height - (countdown ? 100 : 80);
    rdo01->setGeometry(rdo01->x(), rdo01->y(), 601, groupHeight);
    resize(width(), height);
    OKBtn->setGeometry(200, buttonTop, 110, 40);
    CancelBtn->setGeometry(350, buttonTop, 110, 40);
    if (!parts.isEmpty())
        rdo01->WriteItemIndex(0);
}

void TZTAskDlg::StartCountdown(int seconds)
{
    TimerClose->setInterval(1000);
    // The label is first written on the first tick: 10 seconds start by showing 9. Even 0 waits
    // one tick before OK is clicked.
    FCountDown = seconds;
    TimerClose->start();
}

void TZTAskDlg::TimerCloseTimer()
{
    --FCountDown;
    lblSecond->setText(u"剩 "_s + QString::number(FCountDown) + u" 秒"_s);
    if (FCountDown <= 0) {
        // Stopped before the click, so that no later tick can press OK again.
        TimerClose->stop();
        OKBtn->click();
    }
}

int AskChoice(const QString &caption, const QString &items, int &choice)
{
    return ask(caption, items, 0, false, choice);
}

int AskChoiceCountdown(const QString &caption, const QString &items, int seconds, int &choice)
{
    return ask(caption, items, seconds, true, choice);
}

#include "moc_ChoiceDialog.cpp"
