// The cashier's calculator dialog "計算機(12位數)": its result leaves through the clipboard.
#pragma once
#include "pos/CalcEngine.h"
#include "qn_export.h"

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

class QN_UI_EXPORT TCalcDlg : public QDialog {
    Q_OBJECT
public:
    explicit TCalcDlg(QWidget *parent = nullptr);

    TCalcEngine Calc;
    QLabel *lblPanel = nullptr, *lblOperator = nullptr;
    QPushButton *btnDigit[10] = {};
    QPushButton *btnDecimal = nullptr, *btnPlus = nullptr, *btnMinus = nullptr, *btnMulti = nullptr,
                *btnDevice = nullptr, *btnEqual = nullptr, *btnClear = nullptr, *btnReverse = nullptr,
                *btnMultiTax = nullptr, *btnDeviceTax = nullptr, *btnCopy = nullptr;
    QToolButton *btnExit = nullptr;
    QLineEdit *EditClipBoard = nullptr;

    void PressDigital(int i);
    void PressOperator(QChar c);
    QString GetPanel() const { return Calc.GetPanel(); }
    void btnCopyClick();

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void refresh();
};

// Opens the calculator with Digits typed in; Result is the display on OK, else Digits.
QN_UI_EXPORT void ShowCalculator(const QString &Digits, QString *Result = nullptr);
