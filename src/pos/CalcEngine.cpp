/*
 * Turns key presses into arithmetic on text. Digits edit m_panel, and an operator key takes its
 * operand from there and carries out the operation stored earlier in OpFlag, not the one just
 * pressed. LastInput tells whether a key continues a number or starts one, and NumOps counts the
 * operands in hand. The tax keys replay ordinary keys through PressKey.
 */
#include "pos/CalcEngine.h"

#include "core/Messages.h"
#include "platform/NumberText.h"

using namespace Qt::StringLiterals;

namespace {

QString twoDecimals(double value)
{
    QString text = plat::formatFixed(value, 2);
    if (!text.contains(u'.'))
        text += u'.';
    return text;
}

} // namespace

TCalcEngine::TCalcEngine()
{
    errorBox = [](const QString &xMessage) { ShowErrorBox(xMessage); };
    CalcInit();
}

void TCalcEngine::CalcInit()
{
    Op1 = u"0."_s;
    Op2 = u"0."_s;
    OpFlag = u' ';
    DecimalFlag = false;
    LastInput = u"NONE"_s;
    Operator = u" "_s;
    NumOps = 0;
    SetPanel(Op1);
}

void TCalcEngine::SetPanel(const QString &s)
{
    m_panel = s.contains(u'.') ? s : s + u'.';
}

double TCalcEngine::toNumber(const QString &s)
{
    bool ok = false;
    const double value = s.trimmed().toDouble(&ok);
    if (!ok) {
        if (errorBox)
            errorBox(u"數值轉換錯誤:"_s + s);
        return 0;
    }
    return value;
}

void TCalcEngine::PressDigital(int i)
{
    // Any key other than a digit or the point ends the number, so the next digit starts from an
    // empty display.
    if (LastInput != u"NUMS"_s) {
        SetPanel(u"."_s);
        DecimalFlag = false;
    }
    QString text = m_panel;
    // The length includes the point and a minus sign, so without a sign 11 whole digits fit.
    if (text.size() >= 12) {
        if (errorBox)
            errorBox(u"數字太大!"_s);
    } else if (DecimalFlag) {
        text += QString::number(i);
    } else {
        text = text.left(text.indexOf(u'.')) + QString::number(i) + u'.';
    }
    // The sign typed ahead was wiped with the old display and is put back before the first digit;
    // this must come before LastInput changes.
    if (LastInput == u"NEG"_s)
        text = u'-' + text;
    SetPanel(text);
    LastInput = u"NUMS"_s;
    // A digit after "=" begins a new calculation, so the old result no longer counts as an
    // operand.
    if (Operator == u"="_s) {
        NumOps = 0;
        Operator = u" "_s;
    }
}

void TCalcEngine::PressDecimal()
{
    if (LastInput == u"NEG"_s)
        SetPanel(u"-0."_s);
    else if (LastInput != u"NUMS"_s)
        SetPanel(u"0."_s);
    DecimalFlag = true;
    LastInput = u"NUMS"_s;
    Operator = u" "_s;
}

void TCalcEngine::PressOperator(QChar c)
{
    if (LastInput == u"NUMS"_s)
        ++NumOps;
    switch (NumOps) {
    case 1:
        Op1 = m_panel;
        // A minus straight after another operator is a sign: 5 * - 3 = gives -15.00.
        if (c == u'-' && LastInput != u"NUMS"_s && OpFlag != u'=') {
            SetPanel(u"-"_s);
            LastInput = u"NEG"_s;
            Operator = u"-"_s;
        }
        break;
    case 2: {
        Op2 = m_panel;
        if (OpFlag == u'+' || OpFlag == u'-' || OpFlag == u'*' || OpFlag == u'/') {
            const double a = toNumber(Op1), b = toNumber(Op2);
            double r = 0;
            if (OpFlag == u'+')
                r = a + b;
            else if (OpFlag == u'-')
                r = a - b;
            else if (OpFlag == u'*')
                r = a * b;
            else
                r = b == 0 ? 0 : a / b;
            // The result becomes the first operand of the next step: 2 + 3 * 4 = gives 5.00, then
            // 20.00.
            Op1 = twoDecimals(r);
        }
        SetPanel(Op1);
        NumOps = 1;
        break;
    }
    case 0:
        if (c == u'-' && LastInput != u"NEG"_s) {
            SetPanel(u'-' + m_panel);
            LastInput = u"NEG"_s;
            Operator = u"-"_s;
        }
        break;
    default:
        break;
    }
    // While a sign waits for its digits, OpFlag must keep the earlier operator.
    if (LastInput != u"NEG"_s) {
        LastInput = u"OPS"_s;
        OpFlag = c;
        Operator = QString(c);
    }
}

void TCalcEngine::Reverse()
{
    if (NumOps == 0) {
        Op1 = twoDecimals(toNumber(m_panel) * -1);
        SetPanel(Op1);
    } else if (NumOps == 1) {
        Op2 = twoDecimals(toNumber(m_panel) * -1);
        SetPanel(Op2);
    }
}

void TCalcEngine::MultiTax()
{
    // The leading * settles a pending operation first: 5 + 100 becomes 105.00, then 110.25.
    for (const QChar c : u"*1.05="_s)
        PressKey(c);
}

void TCalcEngine::DeviceTax()
{
    for (const QChar c : u"/1.05="_s)
        PressKey(c);
}

bool TCalcEngine::PressKey(QChar c)
{
    if (c >= u'0' && c <= u'9')
        PressDigital(c.unicode() - u'0');
    else if (c == u'.')
        PressDecimal();
    else if (c == u'+' || c == u'-' || c == u'*' || c == u'/' || c == u'=')
        PressOperator(c);
    else
        return false;
    return true;
}
