/*
 * Lets the cashier pick one of twenty user keys and hands the choice back as text in gs. SetLabels
 * fills the captions and Execute runs the dialog modally. A mouse release on a box goes through
 * eventFilter to KeyClick, which writes the key's code into the input field and presses OK; a code
 * can also be entered there directly. Closing copies the field to gs, so gs is read after Execute
 * returns.
 */
#include "pos/forms/UserDefKeyDlg.h"

#include "core/TextUtils.h"
#include "platform/MessageService.h"

#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

TUserDefKeyDlg::TUserDefKeyDlg(QWidget *parent) : QDialog(parent)
{
    setObjectName(u"UserDefKeyDlg"_s);
    setWindowTitle(u"自訂鍵明細(POSUSRKY)"_s);
    setWindowFlags(Qt::Dialog | Qt::WindowStaysOnTopHint | Qt::MSWindowsFixedSizeDialogHint);
    setFixedSize(602, 454);
    auto *layout = new QVBoxLayout(this);
    auto *top = new QHBoxLayout;
    btnOk = new QPushButton(u"確定"_s, this);
    btnOk->setObjectName(u"btnOk"_s);
    btnOk->setDefault(true);
    btnCancel = new QPushButton(u"取消"_s, this);
    btnCancel->setObjectName(u"btnCancel"_s);
    EditInput = new QLineEdit(this);
    EditInput->setObjectName(u"EditInput"_s);
    auto *hint = new QLabel(u"請按U1~U20鍵 或 滑鼠點選"_s, this);
    hint->setStyleSheet(u"color: blue"_s);
    top->addWidget(btnOk);
    top->addWidget(btnCancel);
    top->addWidget(EditInput, 1);
    top->addWidget(hint);
    layout->addLayout(top);
    auto *grid = new QGridLayout;
    for (int i = 0; i < 20; ++i) {
        GroupBox[i] = new QGroupBox(u"U"_s + ZeroPadInt(i + 1, 2), this);
        GroupBox[i]->setObjectName(u"GroupBox"_s + QString::number(i + 1));
        GroupBox[i]->setFixedSize(112, 84);
        auto *inner = new QVBoxLayout(GroupBox[i]);
        Label[i] = new QLabel(GroupBox[i]);
        Label[i]->setObjectName(u"Label"_s + QString::number(i + 1));
        Label[i]->setWordWrap(true);
        inner->addWidget(Label[i]);
        GroupBox[i]->installEventFilter(this);
        // A release over the caption is delivered to the label rather than the box, so both are
        // watched.
        Label[i]->installEventFilter(this);
        // Four rows of five: index 7, which is U08, lands in row 1, column 2, counted from 0.
        grid->addWidget(GroupBox[i], i / 5, i % 5);
    }
    layout->addLayout(grid);
    connect(btnOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnCancel, &QPushButton::clicked, this, [this] {
        // The field must be emptied before reject(), because that emits finished, whose handler
        // copies the field to gs.
        btnCancelClick();
        reject();
    });
    connect(this, &QDialog::finished, this, [this] { gs = EditInput->text(); });
    EditInput->setFocus();
}

void TUserDefKeyDlg::SetLabels(const QStringList &xLabels)
{
    // value() gives an empty string past the end, so a short list blanks the remaining labels.
    for (int i = 0; i < 20; ++i)
        Label[i]->setText(xLabels.value(i));
}

void TUserDefKeyDlg::KeyClick(int n)
{
    // Key 5 becomes %U05, the form UserKeyMode expects: it tests for the percent sign and passes
    // U05 on.
    EditInput->setText(u"%U"_s + ZeroPadInt(n, 2));
    btnOk->click();
}

void TUserDefKeyDlg::btnCancelClick()
{
    EditInput->clear();
}

int TUserDefKeyDlg::Execute()
{
    return exec() == QDialog::Accepted ? plat::mrOk : plat::mrCancel;
}

bool TUserDefKeyDlg::eventFilter(QObject *xObject, QEvent *xEvent)
{
    if (xEvent->type() == QEvent::MouseButtonRelease)
        for (int i = 0; i < 20; ++i)
            if (xObject == GroupBox[i] || xObject == Label[i]) {
                KeyClick(i + 1);
                return true;
            }
    return QDialog::eventFilter(xObject, xEvent);
}

#include "moc_UserDefKeyDlg.cpp"
