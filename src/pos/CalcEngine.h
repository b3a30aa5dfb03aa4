// The cashier calculator's state machine: a display of at most 12 characters
// that always holds a decimal point, the four operations chained left to right,
// sign change and the tax keys (* 1.05, / 1.05).
#pragma once
#include "qn_export.h"

#include <QChar>
#include <QString>
#include <functional>

class QN_CORE_EXPORT TCalcEngine {
public:
    TCalcEngine();

    QString Op1, Op2;
    QChar OpFlag = u' ';
    bool DecimalFlag = false;
    QString LastInput; // "NONE", "NUMS", "OPS", "NEG"
    int NumOps = 0;
    QString Operator = QStringLiteral(" "); // the pending operator as shown beside the display

    // Shows the refusals ("數字太大!", "數值轉換錯誤:...") as the error box; set by the dialog.
    std::function<void(const QString &)> errorBox;

    void CalcInit();
    void PressDigital(int i);
    void PressDecimal();
    void PressOperator(QChar c);
    void Reverse();
    void MultiTax();
    void DeviceTax();
    // The display: a "." is appended when the text has none.
    void SetPanel(const QString &s);
    QString GetPanel() const { return m_panel; }
    // Feeds one typed character ("0".."9", ".", "+", "-", "*", "/", "="); false for any other.
    bool PressKey(QChar c);

private:
    double toNumber(const QString &s);
    QString m_panel;
};
