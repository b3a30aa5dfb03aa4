// The left e-invoice QR head in place of QRDLL.DLL.
#include "platform/QrCodeInv.h"
#include "support/TestSupport.h"

#include <QProcess>
#include <QStandardPaths>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace plat;

namespace {

// Each key is 32 hexadecimal digits, the 16 bytes that AES-128 takes. One uses capitals and the
// other small letters, so both spellings are read.
const char *const kKey1 = "0123456789ABCDEF0123456789ABCDEF";
const char *const kKey2 = "9f3c2e1d0b8a79685746352413021f0e";

// The defaults make a call that succeeds, so a case needs to name only what it changes.
struct Call {
    const char *number = "AB12345678";
    const char *date = "1140115";
    const char *random = "1234";
    double sales = 1000, tax = 50, total = 1050;
    const char *buyer = "00000000";
    const char *seller = "12345675";
    const char *key = kKey1;
};

int run(const Call &c, std::string &head)
{
    char buffer[QRCodeINVBufferSize];
    // The fill leaves no terminator in the buffer. QRCodeINV has to write one itself, on its error
    // paths too, because the copy into head reads up to it.
    std::fill(std::begin(buffer), std::end(buffer), 'x');
    int code = -1;
    QRCodeINV(c.number, c.date, "125859", c.random, c.sales, c.tax, c.total, c.buyer, c.seller, c.seller,
        c.seller, c.key, buffer, &code);
    head = buffer;
    return code;
}

QString describe(const Call &c)
{
    // Seventeen significant digits tell any two doubles apart, so an amount at the limit is not
    // shown rounded.
    return u"QRCodeINV(%1,%2,%3,%4,%5,%6,%7)"_s.arg(QString::fromLatin1(c.number),
        QString::fromLatin1(c.date), QString::fromLatin1(c.random), QString::number(c.sales, 'g', 17),
        QString::number(c.total, 'g', 17), QString::fromLatin1(c.buyer), QString::fromLatin1(c.seller));
}

} // namespace

// Check texts computed once, independently, with
//   printf %s AB123456781234 | openssl enc -aes-128-cbc -K <key> -iv 0edf25c93a28d7b5ff5e45da42f8a1b8 -base64
//   -A
// and with Python's cryptography package (AES-CBC, PKCS7); both gave the same texts.
TEST(QrCodeInv, HeadFieldsAndCheckText)
{
    // A head is 10 characters of number, 7 of date, 4 of random code, two amounts and two business
    // numbers of 8 each, then the check text: 53 + 24 = 77. Amounts are eight small hexadecimal
    // digits, so 1000 is 000003e8 and 1050 is 0000041a. The tax does not appear. The check text
    // encrypts number and random code, 14 bytes padded to one 16-byte block, which is 24
    // characters in base64.
    struct Case {
        Call call;
        std::string head;
    };
    Call fractional;
    // 100.5 becomes 101 (65 in hexadecimal) and 99.49 becomes 99 (63). The check text equals the
    // first case's because amounts do not enter it.
    fractional.sales = 100.5; // halves away from zero
    fractional.total = 99.49;
    Call largest;
    largest.number = "QW00000001";
    largest.random = "9999";
    largest.sales = 0;
    // This is 2^32 - 1, the largest amount that eight hexadecimal digits can hold.
    largest.total = 4294967295.0;
    largest.buyer = "24549210";
    largest.key = kKey2; // lower-case hexadecimal digits
    // Only the key differs from the case before, so the first 53 characters must agree and the
    // check text alone must change.
    Call b2b = largest;
    b2b.key = kKey1;
    // A B2B proof's random code may be four blanks; they enter the check text.
    Call blankRandom;
    blankRandom.random = "    ";
    blankRandom.buyer = "24549210";
    const Case cases[] = {
        { Call {},
            "AB12345678"
            "1140115"
            "1234"
            "000003e8"
            "0000041a"
            "00000000"
            "12345675"
            "bLYI0pOJSEfTByuslOJW2w==" },
        { fractional,
            "AB12345678"
            "1140115"
            "1234"
            "00000065"
            "00000063"
            "00000000"
            "12345675"
            "bLYI0pOJSEfTByuslOJW2w==" },
        { largest,
            "QW00000001"
            "1140115"
            "9999"
            "00000000"
            "ffffffff"
            "24549210"
            "12345675"
            "QM/ht+vcqxZ1W7oY3ewzXg==" },
        { b2b,
            "QW00000001"
            "1140115"
            "9999"
            "00000000"
            "ffffffff"
            "24549210"
            "12345675"
            "4MmO7M4jwJP676kqHBL7kw==" },
        { blankRandom,
            "AB12345678"
            "1140115"
            "    "
            "000003e8"
            "0000041a"
            "24549210"
            "12345675"
            "xtIqDshiSX2ZCCT/SXXjZQ==" },
    };
    for (const Case &c : cases) {
        std::string head;
        EXPECT_EQ(run(c.call, head), qrOk) << describe(c.call).toStdString();
        EXPECT_EQ(head, c.head) << describe(c.call).toStdString();
        EXPECT_EQ(head.size(), 77u) << describe(c.call).toStdString();
    }
}

TEST(QrCodeInv, BadInputGivesAnErrorCodeAndAnEmptyHead)
{
    struct Case {
        Call call;
        int code;
    };
    // Each case starts from the valid defaults and spoils one argument, so the expected code can
    // come only from that one.
    auto with = [](auto change) {
        Call c;
        change(c);
        return c;
    };
    // The keys are one digit short, one too long, of the right length with a G, and empty. Blanks
    // pass as a random code only when all four places are blank. 4294967295.5 would round up to
    // 2^32, which needs a ninth digit, and -0.6 would round to -1. An empty text is a bad field,
    // while a null pointer has a code of its own.
    const Case cases[] = {
        { with([](Call &c) { c.key = "0123456789ABCDEF0123456789ABCDE"; }), qrBadKey },
        { with([](Call &c) { c.key = "0123456789ABCDEF0123456789ABCDEF0"; }), qrBadKey },
        { with([](Call &c) { c.key = "0123456789ABCDEF0123456789ABCDEG"; }), qrBadKey },
        { with([](Call &c) { c.key = ""; }), qrBadKey },
        { with([](Call &c) { c.number = "AB1234567"; }), qrBadInvoiceNumber },
        { with([](Call &c) { c.number = "ab12345678"; }), qrBadInvoiceNumber },
        { with([](Call &c) { c.date = "20250115"; }), qrBadDate },
        { with([](Call &c) { c.random = ""; }), qrBadRandomCode },
        { with([](Call &c) { c.random = "12A4"; }), qrBadRandomCode },
        { with([](Call &c) { c.random = "12  "; }), qrBadRandomCode },
        { with([](Call &c) { c.random = "   "; }), qrBadRandomCode },
        { with([](Call &c) { c.total = -1050; }), qrBadAmount },
        { with([](Call &c) { c.sales = -0.6; }), qrBadAmount },
        { with([](Call &c) { c.total = 4294967295.5; }), qrBadAmount },
        { with([](Call &c) { c.total = std::numeric_limits<double>::quiet_NaN(); }), qrBadAmount },
        { with([](Call &c) { c.buyer = "1234567"; }), qrBadBusinessNumber },
        { with([](Call &c) { c.seller = ""; }), qrBadBusinessNumber },
        { with([](Call &c) { c.seller = nullptr; }), qrMissingArgument },
    };
    for (const Case &c : cases) {
        std::string head = "unchanged";
        EXPECT_EQ(run(c.call, head), c.code) << describe(c.call).toStdString();
        EXPECT_EQ(head, "") << describe(c.call).toStdString();
    }
    // Neither the buffer nor the error code is required to write the other.
    int code = -1;
    // The third argument, the time, is empty here and the call still succeeds.
    QRCodeINV("AB12345678", "1140115", "", "1234", 1, 0, 1, "00000000", "12345675", "12345675", "12345675",
        kKey1, nullptr, &code);
    EXPECT_EQ(code, qrOk);
}

// The check text against the openssl program, when it is installed.
TEST(QrCodeInv, CheckTextMatchesTheOpensslProgram)
{
    const QString openssl = QStandardPaths::findExecutable(u"openssl"_s);
    if (openssl.isEmpty())
        GTEST_SKIP() << "the openssl program is not installed; the stored check texts still apply";
    Call c;
    c.number = "ZX98765432";
    c.random = "0420";
    c.key = kKey2;
    std::string head;
    ASSERT_EQ(run(c, head), qrOk);
    QProcess process;
    // The initialization vector is the one used for the stored check texts. -A keeps the base64 on
    // one line, as in the head.
    process.start(openssl,
        { u"enc"_s, u"-aes-128-cbc"_s, u"-K"_s, QString::fromLatin1(kKey2), u"-iv"_s,
            u"0edf25c93a28d7b5ff5e45da42f8a1b8"_s, u"-base64"_s, u"-A"_s });
    // This is c.number followed by c.random, without a newline; it must change together with them.
    process.write("ZX987654320420");
    // openssl reads until its input ends; without this it would wait for more and the test would
    // run into the 30 seconds.
    process.closeWriteChannel();
    ASSERT_TRUE(process.waitForFinished(30000));
    const QByteArray expected = process.readAllStandardOutput().trimmed();
    // The check text starts after the 53 characters of the plain fields.
    EXPECT_EQ(QByteArray::fromStdString(head.substr(53)), expected);
}
