// E-invoice print fields: barcode text, the two QR texts and their pictures,
// read back with a real decoder.
#include "data/DataModuleFixture.h"

#include "core/SystemServices.h"
#include "platform/Codepage.h"
#include "platform/Errors.h"
#include "support/ZbarDecode.h"

#include "core/DateKinds.h"
#include "core/TextUtils.h"

#include <QMap>
#include <iostream>

using plat::db::FieldType;
using qntest::DataModuleFixture;

namespace {

// Test keys, not site data.
const QString kKey = u"0123456789ABCDEF0123456789ABCDEF"_s;
// KeyFromTheRowOrTheSiteParameter stores this as the site parameter, so the check text at the end
// of the head tells which of the two keys was used.
const QString kOtherKey = u"9F3C2E1D0B8A79685746352413021F0E"_s;
// Check texts of "AB123456781234" under the two keys (openssl enc -aes-128-cbc, see the platform test).
const QString kCheck = u"bLYI0pOJSEfTByuslOJW2w=="_s;
// Both check texts have 24 characters: the 14 bytes of plain text are padded to one AES block of
// 16, which Base64 writes in 24. The tests rely on this with right(24).
const QString kOtherCheck = u"KMlRJZzr/wGpAD4J4CVH9w=="_s;

struct Item {
    QString name, quantity, price;
};

// A test changes header and items, calls build() to load them into query, then run(), and reads
// the results with value(). Changes made after build() have no effect until it is called again.
class PrintFields : public DataModuleFixture {
protected:
    void SetUp() override
    {
        DataModuleFixture::SetUp();
        dmMIS = dm.get();
        left = root.filePath(u"QRCode1.BMP"_s);
        right = root.filePath(u"QRCode2.BMP"_s);
        defaults();
        messages->clear();
    }
    void TearDown() override
    {
        // Cleared before the base class tears down, so the borrowed pointer cannot outlive the
        // module.
        dmMIS = nullptr;
        DataModuleFixture::TearDown();
    }

    // A consistent invoice that prints without messages: 1,000 sales amount plus 50 tax makes the
    // 1,050 total. FailuresAbortOrWarn calls this again per case, so that one case's bad value
    // does not reach the next.
    void defaults()
    {
        header = {
            { u"發票金額"_s, u"$1,050"_s },
            { u"總計"_s, u"1050"_s },
            { u"發票號碼F"_s, u"AB12345678"_s },
            { u"隨機碼"_s, u"1234"_s },
            { u"金額"_s, u"1,000"_s },
            { u"稅額"_s, u"50"_s },
            { u"買方統一編號"_s, u" "_s },
            { u"賣方統一編號"_s, u" 12345675 "_s },
            { u"32碼金鑰"_s, kKey },
            { u"發票日期F"_s, u"20250115"_s },
            { u"時間"_s, u"09:30:15"_s },
            { u"單號"_s, u"S01-0001"_s },
            { u"中文發票金額"_s, QString() },
        };
        items = { { u"蘋果汁"_s, u"2.50"_s, u" $1,200.00 "_s }, { u"礦泉水 600ml"_s, u"1"_s, u"20"_s },
            { u"Tea"_s, u"3"_s, u"0.5"_s } };
    }

    // The print query: the header values repeated on every item row; columns
    // named in `without` left out.
    void build(const QStringList &without = {})
    {
        query.close();
        query.clearFields();
        for (auto it = header.constBegin(); it != header.constEnd(); ++it)
            if (!without.contains(it.key()))
                query.addField(it.key(), FieldType::String, 100);
        for (const QString &name : { u"品名"_s, u"數量"_s, u"單價"_s })
            query.addField(name, FieldType::String, 4000);
        for (const QString &name : { u"BARCODE"_s, u"QRCODE"_s, u"QRCODE2"_s, u"電腦名稱"_s })
            query.addField(name, FieldType::Memo);
        query.createDataSet();
        for (const Item &item : std::as_const(items)) {
            query.append();
            for (auto it = header.constBegin(); it != header.constEnd(); ++it)
                if (TField *field = query.findField(it.key()))
                    field->setAsString(it.value());
            query.fieldByName(u"品名"_s).setAsString(item.name);
            query.fieldByName(u"數量"_s).setAsString(item.quantity);
            query.fieldByName(u"單價"_s).setAsString(item.price);
            query.post();
        }
        query.first();
    }

    // head starts as a text that no result can equal, so a call that leaves it alone differs from
    // one that empties it.
    QString run(bool itemsInLeft = false, int itemLimit = 100)
    {
        QString head = u"unset"_s;
        PrepareEInvoicePrintFields(left, right, &query, itemsInLeft, itemLimit, head);
        return head;
    }

    // Reads the current row, so the caller places the query first: the codes are on the first row,
    // the amount in words on the last.
    QString value(const QString &column) { return query.fieldByName(column).asString(); }

    // Both pictures decoded; each must be exactly the UTF-8 form of its text.
    void expectPictures(const QString &leftText, const QString &rightText)
    {
        // Without the decoder a local run skips the pictures; where CI is set the comparison goes
        // on and fails, so they cannot go untested there.
        if (!qntest::zbarAvailable() && !qEnvironmentVariableIsSet("CI")) {
            std::cout << "[ NOTE ] zbarimg is missing (install zbar-tools): QR pictures not decoded\n";
            return;
        }
        QString error;
        EXPECT_EQ(qntest::zbarDecodeEnlarged(left, 4, error), leftText.toUtf8())
            << "left picture " << error.toStdString();
        EXPECT_EQ(qntest::zbarDecodeEnlarged(right, 4, error), rightText.toUtf8())
            << "right picture " << error.toStdString();
    }

    QMap<QString, QString> header;
    QList<Item> items;
    QString left, right;
    TDataSet query;
};

// 77 characters: number 10, ROC date 7, random code 4, then sales amount, total, buyer and seller
// of 8 each, check text 24. The amounts are hexadecimal: 1000 is 3e8 and 1050 is 41a. A blank
// buyer becomes eight zeros. The mid() offsets in PeriodBuyerAndTotal follow from these widths.
const QString kHead = u"AB12345678"_s + u"1140115"_s + u"1234"_s + u"000003e8"_s + u"0000041a"_s
    + u"00000000"_s + u"12345675"_s + kCheck;

} // namespace

TEST_F(PrintFields, BuildsBarcodeQrTextsAndPictures)
{
    build();
    EXPECT_EQ(run(), kHead);
    const QString itemText = u"蘋果汁:2.5:1200:礦泉水 600ml:1:20:Tea:3:0.5"_s;
    // the right text is 45 bytes, the left one 94: the right one gets 49 blanks
    const QString leftText = kHead + u":**********:3:3:1"_s;
    const QString rightText = u"**"_s + itemText + QString(49, u' ');
    EXPECT_EQ(query.recNo(), 1);
    // The period is the ROC year and the even month that closes it: 2025 - 1911 = 114, and January
    // gives 02. The invoice number and the random code follow.
    EXPECT_EQ(value(u"BARCODE"_s), u"11402AB123456781234"_s);
    EXPECT_EQ(value(u"QRCODE"_s), leftText);
    EXPECT_EQ(value(u"QRCODE2"_s), rightText);
    // The two texts must have equal length in code page bytes, not in characters: the shorter one
    // is filled with blanks, whichever side it is on.
    EXPECT_EQ(AnsiByteLength(value(u"QRCODE"_s)), AnsiByteLength(value(u"QRCODE2"_s)));
    EXPECT_EQ(value(u"電腦名稱"_s), GetComputerNameText());
    EXPECT_EQ(value(u"中文發票金額"_s), QString());
    // the amount in words on the last row only, the codes on the first only
    query.last();
    // Each digit is written with its unit, zeros too: 1, 0, 5, 0 becomes 壹仟 零佰 伍拾 零元.
    EXPECT_EQ(value(u"中文發票金額"_s), u"壹仟零佰伍拾零元整"_s);
    EXPECT_EQ(value(u"BARCODE"_s), QString());
    EXPECT_EQ(value(u"QRCODE"_s), QString());
    EXPECT_TRUE(texts().isEmpty()) << texts().join(u" | "_s).toStdString();
    expectPictures(leftText, rightText);
}

TEST_F(PrintFields, PeriodBuyerAndTotal)
{
    // amountsAndBuyer is the head from position 21, three fields of 8: sales amount, total, buyer.
    // In the case without 發票金額 the total 2,100 is read from 總計 and shows as 834.
    struct Case {
        QString date, buyer, total; // total empty: no 發票金額 column, 總計 = "2,100"
        QString barcode, amountsAndBuyer, words;
    } cases[] = {
        { u"20250115"_s, QString(), u"1050"_s, u"11402AB123456781234"_s, u"000003e80000041a00000000"_s,
            u"壹仟零佰伍拾零元整"_s },
        { u"20250228"_s, u"24549210"_s, u"1050"_s, u"11402AB123456781234"_s, u"000003e80000041a24549210"_s,
            u"壹仟零佰伍拾零元整"_s },
        { u"20250301"_s, QString(), u"1050"_s, u"11404AB123456781234"_s, u"000003e80000041a00000000"_s,
            u"壹仟零佰伍拾零元整"_s },
        { u"20250420"_s, QString(), u"1050"_s, u"11404AB123456781234"_s, u"000003e80000041a00000000"_s,
            u"壹仟零佰伍拾零元整"_s },
        { u"20251231"_s, QString(), QString(), u"11412AB123456781234"_s, u"000003e80000083400000000"_s,
            u"貳仟壹佰零拾零元整"_s },
        // a negative total passes the zero test; the head refuses it
        { u"20241105"_s, QString(), u"-1050"_s, u"11312AB123456781234"_s, QString(), QString() },
    };
    for (const Case &c : cases) {
        header[u"發票日期F"_s] = c.date;
        header[u"買方統一編號"_s] = c.buyer;
        header[u"發票金額"_s] = c.total;
        // Set in every case: where 發票金額 holds 1050 the head still shows 41a, so 總計 counts only
        // when that column is absent.
        header[u"總計"_s] = u"2,100"_s;
        build(c.total.isEmpty() ? QStringList { u"發票金額"_s } : QStringList {});
        messages->clear();
        const QString head = run();
        const std::string in = QString(c.date + u"," + c.buyer + u"," + c.total).toStdString();
        EXPECT_EQ(value(u"BARCODE"_s), c.barcode) << "PrepareEInvoicePrintFields(" << in << ")";
        EXPECT_EQ(head.mid(21, 24), c.amountsAndBuyer) << "PrepareEInvoicePrintFields(" << in << ")";
        if (c.amountsAndBuyer.isEmpty())
            EXPECT_EQ(texts(), (QStringList { u"ErrorCode:5"_s, u"二維條碼77碼長度錯誤:"_s }))
                << "PrepareEInvoicePrintFields(" << in << ")";
        else
            EXPECT_EQ(head.mid(10, 7), YmdToRoc(c.date, QString()))
                << "PrepareEInvoicePrintFields(" << in << ")";
        query.last();
        EXPECT_EQ(value(u"中文發票金額"_s), c.words) << "PrepareEInvoicePrintFields(" << in << ")";
    }
}

// The limit is tested after a row is added, and the row is kept whole: five rows take 5 * 16 + 4 =
// 84 bytes, still within 100, so the sixth is added and ends the list.
TEST_F(PrintFields, ItemTextStopsAfterTheRowThatPassesTheLimitInCodePageBytes)
{
    // each row "礦泉水600ml:1:20" is 16 bytes (13 characters): the sixth row takes the
    // text to 101 bytes; counted in characters it would be the eighth.
    items.clear();
    for (int i = 0; i < 10; ++i)
        items.append({ u"礦泉水600ml"_s, u"1"_s, u"20"_s });
    build();
    run();
    QStringList six;
    for (int i = 0; i < 6; ++i)
        six.append(u"礦泉水600ml:1:20"_s);
    const QString rightText = u"**"_s + six.join(u':') + u":[明細太長.以下省略]:1:1"_s;
    EXPECT_EQ(value(u"QRCODE2"_s), rightText);
    // The row counts stay 10:10 although six rows are listed. Here the left text is the shorter
    // one, 96 bytes against 127, and takes the blanks.
    EXPECT_EQ(
        value(u"QRCODE"_s), PadRightAnsi(kHead + u":**********:10:10:1"_s, { AnsiByteLength(rightText) }));
    expectPictures(value(u"QRCODE"_s), rightText);
}

TEST_F(PrintFields, ItemsInTheLeftCode)
{
    build();
    run(true);
    const QString leftText = kHead + u":**********:3:3:1:蘋果汁:2.5:1200:礦泉水 600ml:1:20:Tea:3:0.5"_s;
    EXPECT_EQ(value(u"QRCODE"_s), leftText);
    const QString rightText = u"**"_s + QString(AnsiByteLength(leftText) - 2, u' ');
    EXPECT_EQ(value(u"QRCODE2"_s), rightText);
    expectPictures(leftText, rightText);

    // too long for the left code: the items stay right
    items = { { QString(1830, u'A'), u"1"_s, u"1"_s } };
    build();
    // With 5000 the item limit plays no part; the length of the left code alone moves the items to
    // the right.
    run(true, 5000);
    EXPECT_EQ(value(u"QRCODE2"_s), u"**"_s + QString(1830, u'A') + u":1:1"_s);
}

TEST_F(PrintFields, LongItemTextIsCutAtTheByteLimit)
{
    // 1974 + ":1:5" is 1978 bytes, ":" the 1979th, and 蘋 takes bytes 1980-1981:
    // the cut leaves half a character, which the code page gives back as "?".
    items = { { QString(1974, u'A'), u"1"_s, u"5"_s }, { u"蘋果"_s, u"1"_s, u"5"_s } };
    build();
    run(false, 5000);
    const QString rightText = u"**"_s + QString(1974, u'A') + u":1:5:?"_s;
    EXPECT_EQ(value(u"QRCODE2"_s), rightText);
    // 2 for ** plus the 1980 bytes that are kept; the ? takes the single byte of the halved
    // character.
    EXPECT_EQ(AnsiByteLength(value(u"QRCODE"_s)), 1982);
    expectPictures(value(u"QRCODE"_s), rightText);
}

TEST_F(PrintFields, AmountInWordsRoundsHalvesToEven)
{
    // 1050.5 goes down to 1050 and 1051.5 up to 1052, the even neighbour each time.
    struct Case {
        QString amount, words;
    } cases[] = {
        { u"1,050.5"_s, u"壹仟零佰伍拾零元整"_s },
        { u"1,051.5"_s, u"壹仟零佰伍拾貳元整"_s },
        { u"$7"_s, u"柒元整"_s },
    };
    for (const Case &c : cases) {
        header[u"發票金額"_s] = c.amount;
        build();
        run();
        query.last();
        EXPECT_EQ(value(u"中文發票金額"_s), c.words)
            << "PrepareEInvoicePrintFields(" << c.amount.toStdString() << ")";
    }
}

TEST_F(PrintFields, KeyFromTheRowOrTheSiteParameter)
{
    dm->DoSetCMSKB(u"_QRCODE_KEY"_s, kOtherKey, u"C"_s, QString());
    // Blanks alone count as no key, and so does an absent column; a key in the row wins over the
    // parameter.
    header[u"32碼金鑰"_s] = u"  "_s;
    build();
    EXPECT_EQ(run().right(24), kOtherCheck);
    build({ u"32碼金鑰"_s });
    EXPECT_EQ(run().right(24), kOtherCheck);
    header[u"32碼金鑰"_s] = kKey;
    build();
    EXPECT_EQ(run().right(24), kCheck);
    EXPECT_TRUE(texts().isEmpty()) << texts().join(u" | "_s).toStdString();
}

TEST_F(PrintFields, FailuresAbortOrWarn)
{
    // An aborting case throws plat::Abort and leaves no picture and no QR text; a warning case
    // shows its messages and still writes both. The total abc gives two messages, since after the
    // failed conversion it counts as zero.
    struct Case {
        QString column, value;
        QStringList without;
        QStringList messages;
        bool aborts;
    } cases[] = {
        { u"發票金額"_s, u"0"_s, {}, { u"XXX 發票金額為零不需列印."_s }, true },
        { u"總計"_s, u"abc"_s, { u"發票金額"_s },
            { u"XXX 總計轉數值錯誤!"_s, u"XXX 發票金額為零不需列印."_s }, true },
        { u"隨機碼"_s, QString(), {}, { u"隨機碼空白!"_s }, true },
        { u"32碼金鑰"_s, kKey.left(31), {}, { u"錯誤:金鑰長度應是32碼(_QRCODE_KEY)"_s }, true },
        { u"32碼金鑰"_s, kKey + u"0"_s, {}, { u"錯誤:金鑰長度應是32碼(_QRCODE_KEY)"_s }, true },
        // no site parameter yet: it is created empty
        { u"32碼金鑰"_s, QString(), {}, { u"錯誤:金鑰長度應是32碼(_QRCODE_KEY)"_s }, true },
        { u"賣方統一編號"_s, u"12345678"_s, {},
            { u"賣方統一編號[12345678 不正確或者 每月發票基本資料建立 或 門市基本資料建立 缺資料."_s },
            false },
        // a bad key of the right length: the library refuses, printing goes on
        { u"32碼金鑰"_s, kKey.left(31) + u"G"_s, {}, { u"ErrorCode:1"_s, u"二維條碼77碼長度錯誤:"_s },
            false },
    };
    for (const Case &c : cases) {
        defaults();
        messages->clear();
        header[c.column] = c.value;
        build(c.without);
        // Pictures of an earlier case would make the exists() test below meaningless.
        QFile::remove(left);
        QFile::remove(right);
        bool aborted = false;
        try {
            run();
        } catch (const plat::Abort &) {
            aborted = true;
        }
        const std::string in = QString(c.column + u"=" + c.value).toStdString();
        EXPECT_EQ(texts(), c.messages) << "PrepareEInvoicePrintFields(" << in << ")";
        EXPECT_EQ(aborted, c.aborts) << "PrepareEInvoicePrintFields(" << in << ")";
        EXPECT_EQ(QFile::exists(left), !c.aborts) << "PrepareEInvoicePrintFields(" << in << ")";
        EXPECT_EQ(value(u"QRCODE"_s).isEmpty(), c.aborts) << "PrepareEInvoicePrintFields(" << in << ")";
        // The messages may name the parameter, never the key: half of it is enough to fail.
        for (const QString &text : texts())
            EXPECT_FALSE(text.contains(kKey.left(16))) << "the key is shown: " << text.toStdString();
    }
}

TEST_F(PrintFields, UnconvertibleSalesAmountEndsWithTheConversionError)
{
    // The second character is the letter O. Unlike a bad 總計, which is reported and taken as zero,
    // this raises ConvertError after the message and before the left picture is written.
    header[u"金額"_s] = u"1O00"_s;
    build();
    EXPECT_THROW(run(), plat::ConvertError);
    EXPECT_EQ(texts(), QStringList { u"電子發票金額欄位有誤:1O00"_s });
    EXPECT_FALSE(QFile::exists(left));
}
