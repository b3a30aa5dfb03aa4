/*
 * Checks fixed-width tax return records, starting with the sign and period rules and single fields
 * and ending with whole records from ReturnRecord and DeductionRecord. Column values reach those
 * builders as lookup functions that columns() makes from a hash, and slice() cuts the finished
 * bytes up again by position. Signed amounts carry their sign in the last character, so many
 * expected texts end in a letter or a brace. The tests share no state: each one builds its own
 * hashes and records, and Usable() turns false once a value has been refused.
 */
#include "core/ReturnMedia.h"

#include "platform/Codepage.h"

#include <QHash>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// The hash is captured by value, so the returned function is a snapshot. A later change to the
// caller's hash is not seen through it, and columns() has to be called again after each change. A
// name that is not in the hash gives an invalid QVariant.
MediaColumns columns(const QHash<QString, QVariant> &xValues)
{
    return [xValues](const QString &name) { return xValues.value(name); };
}

// Cuts bytes first and decodes afterwards, because a Chinese character takes two bytes in the
// record and positions in decoded text would drift. xStart counts from 1 as the layout does, hence
// the minus one. The width is in bytes too: 12 bytes holding 王大明 and its padding come back as nine
// characters.
QString slice(const QByteArray &xRecord, int xStart, int xWidth)
{
    return plat::codepage::fromAnsi(xRecord.mid(xStart - 1, xWidth));
}

// Every value differs from the others, so a field filled from the wrong company column shows up in
// the comparison.
QHash<QString, QVariant> company(const QString &xName)
{
    return { { u"MA003"_s, u"12345678"_s }, { u"MA004"_s, u"123456789"_s }, { u"MA015"_s, u"2"_s },
        { u"MA016"_s, u"A123456789"_s }, { u"MA018"_s, u"A"_s }, { u"MA029"_s, xName },
        { u"MA030"_s, u"02-23456789"_s }, { u"MA031"_s, u"北稅登字第1號"_s } };
}

} // namespace

TEST(ReturnMedia, ConvertLastCharOverpunchesTheLastDigit)
{
    const std::pair<QString, QString> cases[] = {
        { u"1234"_s, u"123D"_s },
        { u"-1234"_s, u"123M"_s },
        { u"0"_s, u"{"_s },
        { u"-150"_s, u"15}"_s },
        { u"107"_s, u"10G"_s },
        { u"95"_s, u"9E"_s },
        { u"-9"_s, u"R"_s },
        { u"1"_s, u"A"_s },
        { u"-1"_s, u"J"_s },
        { u""_s, u""_s },
        { u"12a"_s, u"12a"_s },
        { u"1.5"_s, u"1.5"_s },
    };
    for (const auto &[given, written] : cases)
        EXPECT_EQ(ConvertLastChar(given), written) << given.toStdString();
}

// The sign rule in the widths of the record, against values the authority's format gives.
TEST(ReturnMedia, SignedFieldsFollowTheSignRule)
{
    // The sign rule is applied before the zeros go in on the left: -85 becomes 8N and then
    // 000000008N. A signed zero ends in {, while an unsigned zero is all plain zeros, and so is a
    // null value even when it goes through Signed().
    const struct {
        QVariant value;
        int width;
        bool isSigned;
        QByteArray written;
    } cases[] = {
        { 1234567.0, 12, true, "00000123456G" },
        { -85.0, 10, true, "000000008N" },
        { -150.0, 12, true, "00000000015}" },
        { 0.0, 10, true, "000000000{" },
        { 0.0, 10, false, "0000000000" },
        { 148000.0, 12, true, "00000014800{" },
        { 107.0, 12, true, "00000000010G" },
        { 95.0, 12, true, "00000000009E" },
        { QVariant::fromValue(nullptr), 12, true, "000000000000" },
    };
    for (const auto &c : cases) {
        // A fresh record for each case keeps Bytes down to the one field being compared.
        MediaRecord record(u"H"_s);
        if (c.isSigned)
            record.Signed(12, c.value, c.width);
        else
            record.Whole(12, c.value, c.width);
        EXPECT_EQ(record.Bytes, c.written) << c.value.toString().toStdString();
        EXPECT_TRUE(record.Usable());
    }
}

TEST(ReturnMedia, ValuesThatDoNotFitMakeTheRecordUnusable)
{
    MediaRecord wide(u"H"_s);
    // Eleven digits for a width of ten. The sign replaces the last digit without changing the
    // length, and the message quotes the converted text, 1234567890A.
    wide.Signed(18, 12345678901.0, 10);
    ASSERT_EQ(wide.Errors.size(), 1);
    EXPECT_EQ(wide.Errors[0], u"申報公司:H 欄位18 值:1234567890A 超過欄寬 10"_s);

    MediaRecord fraction(u"H"_s);
    // A fraction is refused rather than rounded, and the message quotes the amount as given.
    fraction.Signed(12, 10.5, 12);
    ASSERT_EQ(fraction.Errors.size(), 1);
    EXPECT_EQ(fraction.Errors[0], u"申報公司:H 欄位12 值:10.5 不是整數金額"_s);

    MediaRecord name(u"H"_s);
    // Seven characters of two bytes each make 14 bytes, over the width of 12, although seven would
    // fit if characters were counted.
    name.Left(110, u"歐陽春花秋月甲"_s, 12);
    EXPECT_FALSE(name.Usable());

    // A character outside CP950 is written as "?" with a warning.
    MediaRecord odd(u"H"_s);
    odd.Left(110, u"王é"_s, 12);
    EXPECT_TRUE(odd.Usable());
    // 王 takes two bytes and the question mark one, so nine spaces fill the 12.
    EXPECT_EQ(odd.Bytes, plat::codepage::toAnsi(u"王?"_s) + QByteArray(9, ' '));
    ASSERT_EQ(odd.Warnings.size(), 1);
    EXPECT_TRUE(odd.Warnings[0].startsWith(u"申報公司:H 欄位110"_s));
}

TEST(ReturnMedia, PeriodFieldIsRocYearAndMonth)
{
    // The year is the Gregorian year less 1911. 2024 gives 113 and 2010 gives 99, written 099, so
    // both fields are five characters wide; 2009 gives 98 in two digits, which makes the field
    // four wide.
    EXPECT_EQ(ReturnPeriodField(u"202412"_s, u"202411"_s), u"11312"_s);
    EXPECT_EQ(ReturnPeriodField(u"201012"_s, u"201011"_s), u"09912"_s);
    EXPECT_EQ(ReturnPeriodField(u"200906"_s, u"200905"_s), u"9806"_s);
    EXPECT_EQ(ReturnPeriodField(u"200006"_s, u"200005"_s), u"8906"_s);
    EXPECT_EQ(ReturnPeriodField(u"199906"_s, u"199905"_s), u"8806"_s);
    EXPECT_EQ(ReturnPeriodField(u"199012"_s, u"199011"_s), u"7912"_s);
    // Without a period the field is blank, and the second argument decides its width: five spaces
    // for 202411, four for 200905. The width has to hold because later fields are found by
    // position alone.
    EXPECT_EQ(ReturnPeriodField(QString(), u"202411"_s), u"     "_s);
    EXPECT_EQ(ReturnPeriodField(QString(), u"200905"_s), u"    "_s);
}

// One record walked field by field against the layout's starts and widths.
TEST(ReturnMedia, ReturnRecordFollowsTheLayout)
{
    // field, start, width, the MG column of a signed field (0 zeros, -1 other)
    const struct {
        int field, start, width, column;
    } layout[] = {
        { 1, 1, 1, -1 },
        { 2, 2, 2, 0 },
        { 3, 4, 8, 0 },
        { 4, 12, 8, -1 },
        { 5, 20, 5, -1 },
        { 6, 25, 1, -1 },
        { 7, 26, 9, -1 },
        { 8, 35, 5, 0 },
        { 9, 40, 1, -1 },
        { 10, 41, 6, 0 },
        { 11, 47, 10, -1 },
        { 12, 57, 12, 4 },
        { 13, 69, 12, 5 },
        { 14, 81, 12, 6 },
        { 15, 93, 12, 7 },
        { 16, 105, 12, 8 },
        { 17, 117, 12, 9 },
        { 18, 129, 10, 10 },
        { 19, 139, 10, 11 },
        { 20, 149, 10, 12 },
        { 21, 159, 10, 13 },
        { 22, 169, 10, 14 },
        { 23, 179, 10, 15 },
        { 24, 189, 12, 16 },
        { 25, 201, 12, 17 },
        { 26, 213, 12, 0 },
        { 27, 225, 12, 18 },
        { 28, 237, 12, 19 },
        { 29, 249, 12, 20 },
        { 30, 261, 12, 21 },
        { 31, 273, 12, 22 },
        { 32, 285, 12, 23 },
        { 33, 297, 12, 24 },
        { 34, 309, 12, 25 },
        { 35, 321, 12, 26 },
        { 36, 333, 12, 27 },
        { 37, 345, 10, 28 },
        { 38, 355, 12, 29 },
        { 39, 367, 10, 30 },
        { 40, 377, 12, 31 },
        { 41, 389, 10, 32 },
        { 42, 399, 12, 33 },
        { 43, 411, 10, 34 },
        { 44, 421, 12, 35 },
        { 45, 433, 10, 36 },
        { 46, 443, 12, 37 },
        { 47, 455, 12, 38 },
        { 48, 467, 10, 39 },
        { 49, 477, 12, 40 },
        { 50, 489, 10, 41 },
        { 51, 499, 12, 42 },
        { 52, 511, 12, 43 },
        { 53, 523, 12, 44 },
        { 54, 535, 12, 45 },
        { 55, 547, 12, 46 },
        { 56, 559, 12, 47 },
        { 57, 571, 12, 48 },
        { 58, 583, 12, 49 },
        { 59, 595, 12, 50 },
        { 60, 607, 12, 51 },
        { 61, 619, 12, 52 },
        { 62, 631, 12, 53 },
        { 63, 643, 12, 54 },
        { 64, 655, 10, 55 },
        { 65, 665, 10, 56 },
        { 66, 675, 10, 57 },
        { 67, 685, 10, 58 },
        { 68, 695, 10, 59 },
        { 69, 705, 10, 60 },
        { 70, 715, 10, 61 },
        { 71, 725, 10, 62 },
        { 72, 735, 10, 63 },
        { 73, 745, 10, 64 },
        { 74, 755, 12, 65 },
        { 75, 767, 12, 66 },
        { 76, 779, 3, -1 },
        { 77, 782, 10, 68 },
        { 78, 792, 12, 69 },
        { 79, 804, 12, 70 },
        { 80, 816, 12, 71 },
        { 81, 828, 12, 72 },
        { 82, 840, 10, 73 },
        { 83, 850, 10, 74 },
        { 84, 860, 10, 75 },
        { 85, 870, 10, 0 },
        { 86, 880, 10, 0 },
        { 87, 890, 10, 76 },
        { 88, 900, 10, 77 },
        { 89, 910, 10, 0 },
        { 90, 920, 10, 78 },
        { 91, 930, 10, 79 },
        { 92, 940, 10, 80 },
        { 93, 950, 10, 81 },
        { 94, 960, 10, 82 },
        { 95, 970, 10, 83 },
        { 96, 980, 10, 84 },
        { 97, 990, 10, 85 },
        { 98, 1000, 10, 86 },
        { 99, 1010, 10, 87 },
        { 100, 1020, 10, 88 },
        { 101, 1030, 10, 89 },
        { 102, 1040, 10, 90 },
        { 103, 1050, 23, 0 },
        { 104, 1073, 1, -1 },
        { 105, 1074, 1, 0 },
        { 106, 1075, 1, -1 },
        { 107, 1076, 6, 0 },
        { 108, 1082, 1, -1 },
        { 109, 1083, 10, -1 },
        { 110, 1093, 12, -1 },
        { 111, 1105, 20, -1 },
        { 112, 1125, 50, -1 },
        { 113, 1175, 92, 0 },
    };
    QHash<QString, QVariant> mg;
    // Even columns are positive, odd ones negative, and no two are equal, so a swapped or shifted
    // column shows. Column 4 is 4003, written 00000000400C; column 5 is -57, written 00000000005P.
    for (int column = 4; column <= 90; ++column)
        mg.insert(u"MG"_s + QString::number(column).rightJustified(3, u'0'),
            column % 2 ? -column * 10.0 - 7 : column * 1000.0 + 3);
    // Set after the loop so that they replace its values: MG067 would otherwise hold -677, while
    // field 76 is expected as the plain digits 012.
    mg[u"MG003"_s] = u"202412"_s;
    mg[u"MG067"_s] = 12.0;
    mg[u"MG091"_s] = u"0"_s;
    ReturnRecordData data;
    data.Company = u"H"_s;
    data.Kind = u"3"_s;
    data.StartPeriod = u"202411"_s;
    data.ME004 = 120;
    // Two different months here go with a 1 in field 104; the test with the same month in both
    // columns expects a 2.
    data.ME002 = u"202411"_s;
    data.ME003 = u"202412"_s;
    data.MG = columns(mg);
    data.MA = columns(company(u"王大明"_s));
    const MediaRecord record = ReturnRecord(data);
    ASSERT_TRUE(record.Usable()) << record.Errors.join(u'\n').toStdString();
    // The last field starts at 1175 and is 92 bytes wide: 1175 + 92 - 1 = 1266.
    ASSERT_EQ(record.Bytes.size(), 1266);

    // Expected texts of the rows marked -1, padded to the width in bytes. 北稅登字第1號 is six
    // double-byte characters and a digit, 13 bytes, so 37 spaces bring it to 50. A row marked -1
    // with no entry here would be compared with an empty string and fail.
    const QHash<int, QString> others { { 1, u"3"_s }, { 4, u"12345678"_s }, { 5, u"11312"_s }, { 6, u"1"_s },
        { 7, u"123456789"_s }, { 9, u"0"_s }, { 11, u"0000000120"_s }, { 76, u"012"_s }, { 104, u"1"_s },
        { 106, u"A"_s }, { 108, u"2"_s }, { 109, u"A123456789"_s }, { 110, u"王大明      "_s },
        { 111, u"02-23456789         "_s }, { 112, u"北稅登字第1號"_s + QString(37, u' ') } };
    int expectedStart = 1;
    for (const auto &f : layout) {
        // Checks the table itself: each field must start where the one before it ends, so a slip
        // in the layout is not mistaken for a wrong record.
        EXPECT_EQ(f.start, expectedStart) << "field " << f.field;
        expectedStart = f.start + f.width;
        QString expected;
        if (f.column == 0) {
            expected = QString(f.width, u'0');
        } else if (f.column > 0) {
            const qint64 value
                = qint64(mg.value(u"MG"_s + QString::number(f.column).rightJustified(3, u'0')).toDouble());
            // The expected text uses ConvertLastChar as well, so this test proves position and
            // padding; the sign characters themselves are pinned by the literal texts in the tests
            // above.
            expected = ConvertLastChar(QString::number(value)).rightJustified(f.width, u'0');
        } else {
            expected = others.value(f.field);
        }
        EXPECT_EQ(slice(record.Bytes, f.start, f.width), expected) << "field " << f.field;
    }
}

TEST(ReturnMedia, UnitReturnZeroesTheComputationAndOldPeriodsAreShorter)
{
    QHash<QString, QVariant> mg;
    // Every amount is 100, so a field that reads as zero was zeroed by the builder and not just
    // left without data.
    for (int column = 4; column <= 90; ++column)
        mg.insert(u"MG"_s + QString::number(column).rightJustified(3, u'0'), 100.0);
    mg[u"MG003"_s] = u"200906"_s;
    mg[u"MG091"_s] = u"2"_s;
    ReturnRecordData data;
    data.Company = u"A"_s;
    data.Kind = u"1"_s;
    // For this period the period field has four characters, so each field after it starts one byte
    // before its place in the layout above: field 6 at 24 instead of 25. The record is also cut
    // short. Its 1080 bytes match the end of field 107 at 1081, moved by that one byte.
    data.StartPeriod = u"200905"_s;
    data.ME002 = data.ME003 = u"200905"_s;
    data.MG = columns(mg);
    QHash<QString, QVariant> ma = company(QString());
    ma[u"MA015"_s] = u"5"_s;
    data.MA = columns(ma);
    const MediaRecord record = ReturnRecord(data);
    ASSERT_EQ(record.Bytes.size(), 1080);
    EXPECT_EQ(slice(record.Bytes, 20, 4), u"9806"_s);
    EXPECT_EQ(slice(record.Bytes, 24, 1), u"1"_s); // field 6
    EXPECT_EQ(slice(record.Bytes, 899, 10), u"000000000{"_s); // field 88
    EXPECT_EQ(slice(record.Bytes, 889, 10), u"000000010{"_s); // field 87 stays
    // Thirteen starts, 919 to 1039; 1049 would already be field 103.
    for (int start = 919; start < 1049; start += 10) // fields 90 to 102
        EXPECT_EQ(slice(record.Bytes, start, 10), u"000000000{"_s) << start;
    EXPECT_EQ(slice(record.Bytes, 1072, 1), u"2"_s); // field 104: one month
}

TEST(ReturnMedia, DeductionRecordAndMatrixCheck)
{
    QHash<QString, QVariant> me;
    for (int column = 45; column <= 125; ++column)
        me.insert(u"ME"_s + QString::number(column).rightJustified(3, u'0'), 0.0);
    // The amounts agree with each other: 1500 + 400 + 100 = 2000, and ME122 equals ME119.
    // FirstChangedRow answers with an empty string for them.
    me[u"ME045"_s] = 2000.0;
    me[u"ME046"_s] = 1500.0;
    me[u"ME047"_s] = 400.0;
    me[u"ME050"_s] = 100.0;
    me[u"ME118"_s] = 12.0;
    me[u"ME119"_s] = 1000.0;
    me[u"ME122"_s] = 1000.0;
    me[u"ME123"_s] = -30.0;
    EXPECT_EQ(FirstChangedRow(columns(me)), QString());
    const MediaRecord record
        = DeductionRecord(u"H"_s, u"202411"_s, u"202412"_s, u"1"_s, columns(me), columns(company(QString())));
    ASSERT_TRUE(record.Usable());
    ASSERT_EQ(record.Bytes.size(), 921);
    // 12345678 from MA003 and the period 11312 fill 13 bytes, and the 5 is the fourteenth.
    EXPECT_EQ(slice(record.Bytes, 1, 14), u"1234567811312"_s + u"5"_s);
    EXPECT_EQ(slice(record.Bytes, 15, 10), u"000000200{"_s); // ME045
    EXPECT_EQ(slice(record.Bytes, 625, 3), u"012"_s); // ME118
    EXPECT_EQ(slice(record.Bytes, 832, 12), u"00000000100{"_s); // ME119
    EXPECT_EQ(slice(record.Bytes, 880, 10), u"000000003}"_s); // ME123
    // The nine digits of MA004 are followed by three zeros, which end the record at byte 921.
    EXPECT_EQ(slice(record.Bytes, 910, 12), u"123456789000"_s);

    me[u"ME052"_s] = 1.0;
    EXPECT_EQ(FirstChangedRow(columns(me)), u"31"_s);
    // Put back before the next change, because only one row is returned and a remaining difference
    // in row 31 could hide row 74.
    me[u"ME052"_s] = 0.0;
    me[u"ME121"_s] = 1.0;
    EXPECT_EQ(FirstChangedRow(columns(me)), u"74"_s);
    // The row number also selects the setting named at the end: foreign services for 74,
    // apportioned input tax for 31.
    EXPECT_EQ(Tax403ChangeWarning(u"74"_s),
        u";[代號74]金額有異動,請執行TAXI04設定[403資料-直接扣抵法(國外勞務)]!"_s);
    EXPECT_EQ(Tax403ChangeWarning(u"31"_s),
        u";[代號31]金額有異動,請執行TAXI04設定[403資料-直接扣抵法(進項稅額分攤)]!"_s);

    // A direct-deduction amount over ten digits is refused, not cut.
    me[u"ME121"_s] = 0.0;
    me[u"ME046"_s] = 99999999999.0;
    const MediaRecord wide
        = DeductionRecord(u"H"_s, u"202411"_s, u"202412"_s, u"1"_s, columns(me), columns(company(QString())));
    EXPECT_FALSE(wide.Usable());
}
