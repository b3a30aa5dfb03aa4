/*
 * Tests identifier texts character by character, with no check against a register. The four entry
 * points are independent and keep no state; the two local predicates accept ASCII only, so a
 * full-width digit or letter fails.
 */
#include "core/IdChecks.h"

#include "platform/TrimText.h"

using namespace Qt::StringLiterals;

namespace {

bool isDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

bool isCapital(QChar c)
{
    return c >= u'A' && c <= u'Z';
}

} // namespace

bool CheckBusinessNo(const QString &text)
{
    const QString s = plat::trim(text);
    if (s.size() != 8)
        return false;
    for (QChar c : s)
        if (!isDigit(c))
            return false;
    static const int weights[8] = { 1, 2, 1, 2, 1, 2, 4, 1 };
    int sum = 0;
    for (int i = 0; i < 8; ++i) {
        // Subtracting '0' relies on the digit check above. The largest product is 9 * 4 = 36, so
        // tens plus units covers it: digit 9 with weight 2 gives 18 and adds 1 + 8 = 9.
        const int product = (s[i].unicode() - u'0') * weights[i];
        sum += product / 10 + product % 10;
    }
    if (sum % 5 == 0)
        return true;
    // Seventh digit 7: its product 28 counts as 2 + 8 = 10 and again as 1 + 0.
    return s[6] == u'7' && (sum - 10 + 1) % 5 == 0;
}

QString CheckInvoiceNo(const QString &text)
{
    // Only the end is trimmed, so a leading blank still counts towards the ten characters.
    const QString s = plat::trimRight(text);
    if (s.size() != 10)
        return u"E"_s;
    if (!isCapital(s[0]) || !isCapital(s[1]))
        return u"N"_s;
    // Only the digits 0-9: no sign, blank or hexadecimal form.
    for (int i = 2; i < 10; ++i)
        if (!isDigit(s[i]))
            return u"N"_s;
    return u"Y"_s;
}

bool CheckMobileBarcode(const QString &code, QString &message)
{
    // The size test comes first, so an empty code never reaches code[0].
    if (code.size() != 8 || code[0] != u'/') {
        message = u"手機條碼需8碼.第一碼為 / ,請重新輸入!"_s;
        return false;
    }
    static const QString allowed = u"0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ+-."_s;
    for (int i = 1; i < 8; ++i) {
        if (!allowed.contains(code[i])) {
            // Positions are reported from 1: in "/ABC*123" the "*" at index 4 is reported as 5.
            message = code + u"  第" + QString::number(i + 1) + u"碼 不符合 手機條碼規範! ";
            return false;
        }
    }
    return true;
}

bool CheckCitizenBarcode(const QString &code, QString &message)
{
    if (code.size() != 16) {
        message = u"自然人憑證條碼需16碼.2位大寫字母+14位數字 ,請重新輸入!"_s;
        return false;
    }
    for (int i = 0; i < 16; ++i) {
        if (i < 2 ? !isCapital(code[i]) : !isDigit(code[i])) {
            message = u"第" + QString::number(i + 1) + u"碼 不符合 2位大寫字母+14位數字 條碼規範! ";
            return false;
        }
    }
    return true;
}
