/*
 * Runs a calculator as a modal dialog whose arithmetic lives in Calc; the widgets only pass input
 * on and show the outcome. Keys are turned into button clicks or into PressOperator(), so mouse
 * and keyboard share the same paths. Each path that changes Calc ends in refresh(), which copies
 * the panel and the operator to the labels; a new one has to do the same or the display lags
 * behind. ShowCalculator() feeds its digits in before the dialog is shown.
 */
#include "pos/forms/CalcDlg.h"

#include <QApplication>
#include <QClipboard>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

TCalcDlg::TCalcDlg(QWidget *parent) : QDialog(parent)
{
    setObjectName(u"CalcDlg"_s);
    setWindowTitle(u"計算機(12位數)"_s);
    // With these flags the title bar carries no close button, so btnExit, or F12 which clicks it,
    // ends the dialog.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setFixedSize(406, 298);
    auto *layout = new QVBoxLayout(this);
    auto *top = new QHBoxLayout;
    lblPanel = new QLabel(u"0."_s, this);
    lblPanel->setObjectName(u"lblPanel"_s);
    lblPanel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    lblPanel->setStyleSheet(u"background-color: aqua; font-size: 20pt"_s);
    lblOperator = new QLabel(u" "_s, this);
    lblOperator->setObjectName(u"lblOperator"_s);
    lblOperator->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    lblOperator->setFixedWidth(20);
    btnExit = new QToolButton(this);
    btnExit->setObjectName(u"btnExit"_s);
    btnExit->setIcon(style()->standardIcon(QStyle::SP_DialogCloseButton));
    connect(btnExit, &QToolButton::clicked, this, &QDialog::reject);
    top->addWidget(lblPanel, 1);
    top->addWidget(lblOperator);
    top->addWidget(btnExit);
    layout->addLayout(top);
    auto *grid = new QGridLayout;
    const auto button = [this](const QString &xName, const QString &xCaption) {
        auto *b = new QPushButton(xCaption, this);
        b->setObjectName(xName);
        // A dialog's push buttons are auto-default otherwise, and Enter would then press the
        // focused button, say a digit, instead of "=".
        b->setAutoDefault(false);
        return b;
    };
    for (int i = 0; i < 10; ++i) {
        btnDigit[i] = button(u"btn"_s + QString::number(i), QString::number(i));
        connect(btnDigit[i], &QPushButton::clicked, this, [this, i] { PressDigital(i); });
    }
    btnDecimal = button(u"btnDecimal"_s, u"."_s);
    connect(btnDecimal, &QPushButton::clicked, this, [this] {
        Calc.PressDecimal();
        refresh();
    });
    // xButton is a reference to the member, so the call fills btnPlus and its siblings. The click
    // handler outlives this constructor and therefore copies c instead of referring to it.
    const auto op = [&](QPushButton *&xButton, const QString &xName, QChar c) {
        xButton = button(xName, QString(c));
        connect(xButton, &QPushButton::clicked, this, [this, c] { PressOperator(c); });
    };
    op(btnPlus, u"btnPlus"_s, u'+');
    op(btnMinus, u"btnMinus"_s, u'-');
    op(btnMulti, u"btnMulti"_s, u'*');
    op(btnDevice, u"btnDevice"_s, u'/');
    op(btnEqual, u"btnEqual"_s, u'=');
    btnEqual->setDefault(true);
    btnClear = button(u"btnClear"_s, u"AC"_s);
    connect(btnClear, &QPushButton::clicked, this, [this] {
        Calc.CalcInit();
        refresh();
    });
    btnReverse = button(u"btnReverse"_s, u"+/-"_s);
    connect(btnReverse, &QPushButton::clicked, this, [this] {
        Calc.Reverse();
        refresh();
    });
    btnMultiTax = button(u"btnMultiTax"_s, u"F1.加稅(*1.05)"_s);
    connect(btnMultiTax, &QPushButton::clicked, this, [this] {
        Calc.MultiTax();
        refresh();
    });
    btnDeviceTax = button(u"btnDeviceTax"_s, u"F2.去稅(/1.05)"_s);
    connect(btnDeviceTax, &QPushButton::clicked, this, [this] {
        Calc.DeviceTax();
        refresh();
    });
    btnCopy = button(u"btnCopy"_s, u"F3.複製結果"_s);
    connect(btnCopy, &QPushButton::clicked, this, &TCalcDlg::btnCopyClick);
    const QList<QList<QPushButton *>> rows { { btnDigit[7], btnDigit[8], btnDigit[9], btnDevice, btnClear },
        { btnDigit[4], btnDigit[5], btnDigit[6], btnMulti, btnReverse },
        { btnDigit[1], btnDigit[2], btnDigit[3], btnMinus, btnMultiTax },
        { btnDigit[0], btnDecimal, btnEqual, btnPlus, btnDeviceTax } };
    for (int r = 0; r < rows.size(); ++r)
        for (int c = 0; c < rows[r].size(); ++c)
            grid->addWidget(rows[r][c], r, c);
    // The rows above take grid rows 0 to 3 with five buttons each; this one goes below them and
    // spans columns 3 and 4.
    grid->addWidget(btnCopy, 4, 3, 1, 2);
    layout->addLayout(grid);
    EditClipBoard = new QLineEdit(this);
    EditClipBoard->setObjectName(u"EditClipBoard"_s);
    // The field is in no layout; without an explicit hide it would appear with the dialog at its
    // top left corner.
    EditClipBoard->hide();
    refresh();
}

// Focus returns to "=" after each input, so Enter computes whatever button was clicked last.
// Before the dialog is shown, only the labels are updated.
void TCalcDlg::refresh()
{
    lblPanel->setText(Calc.GetPanel());
    lblOperator->setText(Calc.Operator);
    if (isVisible())
        btnEqual->setFocus();
}

void TCalcDlg::PressDigital(int i)
{
    Calc.PressDigital(i);
    refresh();
}

void TCalcDlg::PressOperator(QChar c)
{
    Calc.PressOperator(c);
    refresh();
}

// Copies by way of the hidden field: its whole text is selected, and that selection goes to the
// clipboard.
void TCalcDlg::btnCopyClick()
{
    EditClipBoard->setText(Calc.GetPanel());
    EditClipBoard->selectAll();
    QApplication::clipboard()->setText(EditClipBoard->selectedText());
}

// Handles the function and control keys first, then the typed characters; what neither takes goes
// on to QDialog.
void TCalcDlg::keyPressEvent(QKeyEvent *event)
{
    if (event->modifiers() == Qt::NoModifier || event->modifiers() == Qt::KeypadModifier) {
        switch (event->key()) {
        case Qt::Key_F1:
            btnMultiTax->click();
            return;
        case Qt::Key_F2:
            btnDeviceTax->click();
            return;
        case Qt::Key_F3:
            btnCopy->click();
            return;
        case Qt::Key_F12:
            btnExit->click();
            return;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            btnEqual->click();
            return;
        // Clears the calculation; left to QDialog, Escape would close the dialog.
        case Qt::Key_Escape:
            btnClear->click();
            return;
        default:
            break;
        }
    }
    const QString text = event->text();
    // Tests the typed character outside the modifier check, because "*" or "+" may need Shift. The
    // list holds only ASCII digits, so digitValue() stays within the ten entries of btnDigit.
    if (text.size() == 1 && u"*+-./0123456789="_s.contains(text.at(0))) {
        const QChar c = text.at(0);
        if (c.isDigit())
            btnDigit[c.digitValue()]->click();
        else if (c == u'.')
            btnDecimal->click();
        else
            PressOperator(c);
        return;
    }
    QDialog::keyPressEvent(event);
}

// Characters that are not digits are skipped: "1,200" is keyed in as 1, 2, 0, 0. Result may be
// null when the caller wants no text back.
void ShowCalculator(const QString &Digits, QString *Result)
{
    TCalcDlg dialog(QApplication::activeWindow());
    for (const QChar c : Digits)
        if (c.isDigit())
            dialog.PressDigital(c.digitValue());
    const int result = dialog.exec();
    if (Result)
        *Result = result == QDialog::Accepted ? dialog.GetPanel() : Digits;
}

#include "moc_CalcDlg.cpp"
