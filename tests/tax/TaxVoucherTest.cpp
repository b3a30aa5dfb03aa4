// The voucher serial, the direction and original formats, and the amount rules.
#include "tax/TaxVoucher.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

// Calls TaxVoucher's static functions directly with literal values, so these cases need no
// database, and failures point at the rule itself.
TEST(TaxVoucher, SerialFollowsTheHighestOfTheMonth)
{
    // A highest of 9999999 has no seven-digit successor, yet the call still returns true with an
    // empty serial; callers must test both. Only the non-numeric highest returns false.
    const struct {
        QString highest, next;
        bool ok;
    } cases[] = {
        { QString(), u"0000001"_s, true },
        { u"0000041"_s, u"0000042"_s, true },
        { u"9999998"_s, u"9999999"_s, true },
        { u"9999999"_s, QString(), true },
        { u"00A0001"_s, QString(), false },
    };
    for (const auto &c : cases) {
        // Starts non-empty so that an empty result proves the output was cleared, not left
        // untouched.
        QString next = u"x"_s;
        EXPECT_EQ(TaxVoucher::NextSerial(c.highest, next), c.ok) << c.highest.toStdString();
        EXPECT_EQ(next, c.next) << c.highest.toStdString();
    }
    QString typed;
    EXPECT_TRUE(TaxVoucher::TypedSerial(u"42"_s, typed));
    EXPECT_EQ(typed, u"0000042"_s);
    EXPECT_TRUE(TaxVoucher::TypedSerial(QString(), typed));
    EXPECT_EQ(typed, u"0000001"_s);
    // Eight digits cannot fit the seven-digit serial.
    EXPECT_FALSE(TaxVoucher::TypedSerial(u"12345678"_s, typed));
}

TEST(TaxVoucher, CodesAndAmounts)
{
    EXPECT_TRUE(TaxVoucher::IsInput(u"23"_s));
    EXPECT_FALSE(TaxVoucher::IsInput(u"33"_s));
    EXPECT_EQ(TaxVoucher::OriginalFormat(u"24"_s), u"22"_s);
    EXPECT_EQ(TaxVoucher::OriginalFormat(u"33"_s), u"31"_s);
    EXPECT_EQ(TaxVoucher::OriginalFormat(u"38"_s), QString());
    EXPECT_EQ(TaxVoucher::TaxKindOfErp(u"1"_s), u"0"_s);
    EXPECT_EQ(TaxVoucher::TaxKindOfErp(u"4"_s), u"3"_s);
    EXPECT_EQ(TaxVoucher::TaxKindOfErp(u"9"_s), QString());
    // Lines of 1050: tax added at 5 % gives 1000 and 50; at 10 % 955 and 96.
    EXPECT_EQ(TaxVoucher::SalesOfLines(u"1"_s, 1050, 0.05), 1000);
    EXPECT_EQ(TaxVoucher::TaxOf(u"1"_s, 1000, 0.05), 50);
    // 1050 / 1.1 is 954.55, rounded to 955; its tax of 95.5 rounds up to 96, so the two sum to
    // 1051, one above the lines.
    EXPECT_EQ(TaxVoucher::SalesOfLines(u"1"_s, 1050, 0.1), 955);
    EXPECT_EQ(TaxVoucher::TaxOf(u"1"_s, 955, 0.1), 96);
    EXPECT_EQ(TaxVoucher::SalesOfLines(u"0"_s, 1050, 0.05), 1050);
    EXPECT_EQ(TaxVoucher::TaxOf(u"0"_s, 1050, 0.05), 0);
    EXPECT_EQ(TaxVoucher::TaxOf(u"D"_s, 1050, 0.05), 0);
    // 1050 x 0.05 is 52.5, rounded up; kind D gives 0 at the same rate.
    EXPECT_EQ(TaxVoucher::TaxOf(u"G"_s, 1050, 0.05), 53);
    EXPECT_EQ(TaxVoucher::FormatItems(false).size(), 15);
    EXPECT_EQ(TaxVoucher::FormatItems(true).last(), u"38.特種稅額計算之電子發票之銷貨退回或折讓證明單\t38"_s);
}
