/*
 * Runs four identity and invoice checks over tables of texts. They answer in different ways: a
 * bool, a one-letter text, or a bool with a message passed by reference, and the barcode tests
 * compare both of those. Inputs are UTF-8 literals that qntest::utf8Text turns into QString before
 * the call.
 */
#include "core/IdChecks.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

TEST(IdChecks, BusinessNumber)
{
    // The sums come from the weights 1,2,1,2,1,2,4,1 with the digits of a product added together:
    // 12345676 gives 1+4+3+8+5+3+10+6 = 40. A seventh digit of 7 gives 28, so 10, which may also
    // count as 1; that turns 39 into 30.
    struct Case {
        const char *text;
        bool valid;
    } cases[] = {
        { "12345676", true }, // sum 40
        { "12345675", true }, // sum 39, only through the seventh-digit rule (30)
        { "12345674", false }, // sum 38, 29 with the rule
        { "04595257", true }, // sum 40
        { "00000005", true }, // sum 5: the test is mod 5, not mod 10
        { "10000000", false }, // sum 1
        { "00000000", true },
        { " 12345676 ", true },
        { "\t12345676\r\n", true },
        { "1234567", false },
        { "123456760", false },
        { "1234567a", false },
        { "１２３４５６７６", false }, // full-width digits
        { "", false },
    };
    for (const Case &c : cases)
        EXPECT_EQ(CheckBusinessNo(qntest::utf8Text(c.text)), c.valid) << "CheckBusinessNo(" << c.text << ")";
}

TEST(IdChecks, InvoiceNumber)
{
    // E is a wrong length, N ten characters of the wrong form. Trailing spaces are dropped before
    // counting but leading ones are not, so two in front make twelve characters and give E.
    struct Case {
        const char *text, *expected;
    } cases[] = {
        { "AB12345678", "Y" },
        { "AB12345678  ", "Y" },
        { "ab12345678", "N" },
        { "A112345678", "N" },
        { "AB1234567X", "N" },
        { "AB-1234567", "N" },
        { "AB 1234567", "N" },
        { "AB$00000FF", "N" },
        { "AB1234567", "E" },
        { "  AB12345678", "E" },
        { "", "E" },
    };
    for (const Case &c : cases)
        EXPECT_EQ(CheckInvoiceNo(qntest::utf8Text(c.text)), qntest::utf8Text(c.expected))
            << "CheckInvoiceNo(" << c.text << ")";
}

TEST(IdChecks, MobileBarcode)
{
    // A missing slash gets the length message too: ABC12345 has eight characters.
    const QString lengthMessage = u"手機條碼需8碼.第一碼為 / ,請重新輸入!"_s;
    struct Case {
        const char *code;
        bool valid;
        QString message;
    } cases[] = {
        { "/ABC+-.9", true, u"kept"_s },
        { "/abc1234", false, u"/abc1234  第2碼 不符合 手機條碼規範! "_s },
        { "/ABC123@", false, u"/ABC123@  第8碼 不符合 手機條碼規範! "_s },
        { "ABC12345", false, lengthMessage },
        { "/ABC123", false, lengthMessage },
        { "/ABC12345", false, lengthMessage },
    };
    for (const Case &c : cases) {
        // A valid code must leave the caller's message alone, which only a non-empty start value
        // can show.
        QString message = u"kept"_s;
        EXPECT_EQ(CheckMobileBarcode(qntest::utf8Text(c.code), message), c.valid)
            << "CheckMobileBarcode(" << c.code << ")";
        EXPECT_EQ(message, c.message) << "CheckMobileBarcode(" << c.code << ") message";
    }
}

TEST(IdChecks, CitizenBarcode)
{
    const QString lengthMessage = u"自然人憑證條碼需16碼.2位大寫字母+14位數字 ,請重新輸入!"_s;
    // Positions count from 1 and the first bad one is reported: ab12345678901234 names 1, though 2
    // is wrong as well.
    struct Case {
        const char *code;
        bool valid;
        QString message;
    } cases[] = {
        { "AB12345678901234", true, u"kept"_s },
        { "A123456789012345", false, u"第2碼 不符合 2位大寫字母+14位數字 條碼規範! "_s },
        { "ab12345678901234", false, u"第1碼 不符合 2位大寫字母+14位數字 條碼規範! "_s },
        { "AB1234567890123X", false, u"第16碼 不符合 2位大寫字母+14位數字 條碼規範! "_s },
        { "AB1234567890123", false, lengthMessage },
    };
    for (const Case &c : cases) {
        QString message = u"kept"_s;
        EXPECT_EQ(CheckCitizenBarcode(qntest::utf8Text(c.code), message), c.valid)
            << "CheckCitizenBarcode(" << c.code << ")";
        EXPECT_EQ(message, c.message) << "CheckCitizenBarcode(" << c.code << ") message";
    }
}
