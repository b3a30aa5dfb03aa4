// E-invoice print fields: the barcode, the two QR texts and their bitmaps.
#include "data/PrintFieldsService.h"

#include "core/DataSetHelpers.h"
#include "core/DateKinds.h"
#include "core/IdChecks.h"
#include "core/NumberUtils.h"
#include "core/SystemServices.h"
#include "core/TextUtils.h"
#include "platform/Codepage.h"
#include "platform/Errors.h"
#include "platform/MessageService.h"
#include "platform/NumberText.h"
#include "platform/Paths.h"
#include "platform/QrCodeInv.h"
#include "platform/TrimText.h"
#include "platform/barcode/Barcode.h"

#include <cmath>

using namespace Qt::StringLiterals;

namespace {

// The encoder's encoding value for UTF-8 without a byte-order mark.
constexpr int kEncodingUtf8 = 5;
// The e-invoice proof asks for QR codes of version 6 or above.
constexpr int kProofQrVersion = 6;
// Byte widths of the item text.
constexpr int kItemTextMax = 1980;
// Compared with the characters of the left text plus the ANSI bytes of the items; a sum of exactly
// 1900 already leaves the items to the right code.
constexpr int kLeftTextMax = 1900;

QString text(TDataSet *query, const QString &column)
{
    return query->fieldByName(column).asString();
}

// A quantity or price as the general number form ("2", "35.5").
QString numberText(TDataSet *query, const QString &column)
{
    return plat::floatToStr(MoneyTextToFloat(plat::trim(text(query, column))));
}

// The presence of the column 發票金額 decides: where it exists, 總計 is not read and a conversion error
// goes on to the caller. An unreadable 總計 is shown and counts as 0, which
// PrepareEInvoicePrintFields then treats as a zero invoice and aborts.
double invoiceTotal(TDataSet *query)
{
    if (query->findField(u"發票金額"_s))
        return MoneyTextToFloat(text(query, u"發票金額"_s));
    try {
        return MoneyTextToFloat(text(query, u"總計"_s));
    } catch (const plat::ConvertError &) {
        plat::showText(u"XXX 總計轉數值錯誤!"_s);
        return 0;
    }
}

// Item name, quantity and unit price of each row from the current one, joined
// by ":"; cut after the row that takes the text over limit bytes.
QString itemText(TDataSet *query, int limit)
{
    QString items;
    // Starts at the row the query stands on and leaves the cursor behind the last row read, so the
    // caller must go back to the first row before it reads header fields.
    while (!query->eof()) {
        if (!items.isEmpty())
            items += u':';
        items += text(query, u"品名"_s) + u':' + numberText(query, u"數量"_s) + u':'
            + numberText(query, u"單價"_s);
        query->next();
        // The row is already appended when the length is tested, so the result can exceed limit by
        // that row and the marker.
        if (AnsiByteLength(items) > limit) {
            items += u":[明細太長.以下省略]:1:1"_s;
            break;
        }
    }
    return items;
}

// ROC year and the even month of the two-month period: "11402" for January 2025.
QString invoicePeriod(const QString &rocDate)
{
    // "1140315" gives month 3, raised to 4, hence "11404"; even months stay as they are.
    // Unreadable month digits count as 0 and give "00".
    int month = plat::strToIntDef(rocDate.mid(3, 2), 0);
    if (month % 2 == 1)
        ++month;
    return rocDate.left(3) + ZeroPad(2, month);
}

// "HHMMSS" from "HHMMSS" or "HH:MM:SS"; "125859" when empty.
QString invoiceTime(const QString &time)
{
    // "09:05:07" is picked apart by position into "090507". An empty text yields three empty
    // pieces, which is how the default below is reached.
    const QString result = time.size() == 6 ? time : time.mid(0, 2) + time.mid(3, 2) + time.mid(6, 2);
    return result.isEmpty() ? u"125859"_s : result;
}

// The amount in words on the last row; the query goes back to its first row.
void writeAmountInWords(TDataSet *query, double total)
{
    TField &words = query->fieldByName(u"中文發票金額"_s);
    query->last();
    try {
        query->edit();
        double amount = 0;
        // Without 發票金額 the total came from 總計.
        const TField *field = query->findField(u"發票金額"_s);
        const QString amountText = field ? field->asString() : plat::floatToStr(total);
        try {
            amount = std::nearbyint(MoneyTextToFloat(amountText)); // halves to even
        } catch (const plat::ConvertError &) {
            // The amount stays 0 after this message, so the words for zero are written and the
            // print goes on.
            plat::showText(u"電子發票金額欄位有誤:"_s + amountText);
        }
        SetField(&words, AmountToChinese(qint64(amount)), true);
        query->post();
    } catch (...) {
        // Closes an edit that failed halfway before the cursor moves, since moving with the row
        // still in edit could try to post it.
        if (query->state() != plat::db::DataSetState::Browse)
            query->cancel();
        query->first();
        throw;
    }
    query->first();
}

} // namespace

PrintFieldsService::PrintFieldsService(SiteParameter siteParameter) : FSiteParameter(std::move(siteParameter))
{
}

// A non-blank key in the query's own row wins over the site parameter, which is read only when the
// column is missing or blank. The length is not tested here; the caller does that.
QString PrintFieldsService::qrKey(TDataSet *query)
{
    if (const TField *field = query->findField(u"32碼金鑰"_s)) {
        const QString key = plat::trim(field->asString());
        if (!key.isEmpty())
            return key;
    }
    return FSiteParameter(
        u"_QRCODE_KEY"_s, QString(), u"C"_s, u"QRCode password 跑 genKey.Bat 得到 32碼 金鑰"_s);
}

// Expects xQuery on the first item row. The aborts for a zero total, an empty random code and a
// key of the wrong length all come before the first file or field is written, and before xLeftQR
// is cleared.
void PrintFieldsService::PrepareEInvoicePrintFields(const QString &xLeftFile, const QString &xRightFile,
    TDataSet *xQuery, bool xItemsInLeft, int xItemLimit, QString &xLeftQR, bool xCodes)
{
    const double total = invoiceTotal(xQuery);
    if (total == 0) {
        plat::showText(u"XXX 發票金額為零不需列印."_s);
        throw plat::Abort();
    }
    QString items = itemText(xQuery, xItemLimit);

    xQuery->first();
    // A second cap, independent of xItemLimit, because itemText may run over the limit it is
    // given.
    if (AnsiByteLength(items) > kItemTextMax)
        items = CopyByBytes(items, 1, kItemTextMax, false);
    items = plat::codepage::throughCodePage(items);

    const QString number = text(xQuery, u"發票號碼F"_s);
    const QString random = text(xQuery, u"隨機碼"_s);
    if (random.isEmpty()) {
        plat::showText(u"隨機碼空白!"_s);
        throw plat::Abort();
    }
    const QString salesText = text(xQuery, u"金額"_s);
    // The value is dropped: this conversion only produces the message. Without a 32-character key
    // the print continues; with one, the conversion for sales below raises the error.
    try {
        MoneyTextToFloat(salesText);
    } catch (const plat::ConvertError &) {
        plat::showText(u"電子發票金額欄位有誤:"_s + salesText);
    }
    QString buyer = plat::trim(text(xQuery, u"買方統一編號"_s));
    if (buyer.isEmpty())
        buyer = u"00000000"_s;
    const QString seller = plat::trim(text(xQuery, u"賣方統一編號"_s));
    if (seller.size() != 8 || !CheckBusinessNo(seller))
        plat::showText(
            u"賣方統一編號["_s + seller + u" 不正確或者 每月發票基本資料建立 或 門市基本資料建立 缺資料."_s);
    // A format that prints no codes prints without the key.
    const QString key = qrKey(xQuery);
    // xCodes only decides whether a wrong key length is fatal. With a key of 32 characters the
    // codes are made even when xCodes is false; otherwise the QR texts stay empty and no bitmap is
    // saved.
    if (key.size() != 32 && xCodes) {
        plat::showText(u"錯誤:金鑰長度應是32碼(_QRCODE_KEY)"_s);
        throw plat::Abort();
    }

    const QString rocDate = YmdToRoc(text(xQuery, u"發票日期F"_s), QString());
    // "1140115" with number "AB12345678" and random code "1234" gives "11402AB123456781234".
    const QString barcode = invoicePeriod(rocDate) + number + random;
    QString left, right;
    xLeftQR.clear();
    if (key.size() == 32) {
        const QString time = invoiceTime(text(xQuery, u"時間"_s));
        const double sales = MoneyTextToFloat(salesText);
        const double tax = MoneyTextToFloat(text(xQuery, u"稅額"_s));

        using plat::codepage::toAnsi;
        QByteArray head;
        const int errorCode
            = CallQRCodeINV(toAnsi(number), toAnsi(rocDate), toAnsi(time), toAnsi(random), sales, tax, total,
                toAnsi(buyer), toAnsi(seller), toAnsi(seller), toAnsi(seller), toAnsi(key), head);
        if (errorCode != 0)
            plat::showText(u"ErrorCode:"_s + QString::number(errorCode));
        xLeftQR = plat::codepage::fromAnsi(head);
        if (xLeftQR.size() != 77)
            plat::showText(u"二維條碼77碼長度錯誤:"_s + xLeftQR);

        const QString rows = QString::number(xQuery->recordCount());
        // The row count stands twice and covers the whole query, even when the item text was cut:
        // three rows append ":**********:3:3:1".
        left = xLeftQR + u":**********:"_s + rows + u':' + rows + u":1"_s;
        if (xItemsInLeft && left.size() + AnsiByteLength(items) < kLeftTextMax) {
            left += u':' + items;
            // With the items in the left code, the right one carries just this mark; the
            // startsWith test below keeps it from being doubled.
            items = u"**"_s;
        }
        right = items.startsWith(u"**"_s) ? items : u"**"_s + items;
        // The shorter text is padded to the ANSI byte length of the longer one before saving, so
        // the bitmaps and the QRCODE fields hold the same texts. xLeftQR keeps the bare head.
        const int leftBytes = AnsiByteLength(left), rightBytes = AnsiByteLength(right);
        if (leftBytes < rightBytes)
            left = PadRightAnsi(left, { rightBytes });
        else if (rightBytes < leftBytes)
            right = PadRightAnsi(right, { leftBytes });

        SaveQRCodeBitmap(xRightFile, right, 2, kEncodingUtf8);
        SaveQRCodeBitmap(xLeftFile, left, 2, kEncodingUtf8);
    }

    xQuery->first();
    xQuery->edit();
    xQuery->fieldByName(u"BARCODE"_s).setAsString(barcode);
    xQuery->fieldByName(u"QRCODE"_s).setAsString(left);
    xQuery->fieldByName(u"QRCODE2"_s).setAsString(right);
    xQuery->fieldByName(u"電腦名稱"_s).setAsString(GetComputerNameText());
    xQuery->post();

    // Has to follow the post above, because it moves to the last row and opens an edit of its own
    // there.
    if (xQuery->findField(u"中文發票金額"_s))
        writeAmountInWords(xQuery, total);
}

int PrintFieldsService::CallQRCodeINV(const QByteArray &xInvoiceNo, const QByteArray &xDate,
    const QByteArray &xTime, const QByteArray &xRandom, double xSales, double xTax, double xTotal,
    const QByteArray &xBuyer, const QByteArray &xSeller1, const QByteArray &xSeller2,
    const QByteArray &xSeller3, const QByteArray &xKey, QByteArray &xHead)
{
    // Zero-filled, so that xHead, copied below up to the first zero byte, is empty if the call
    // writes nothing.
    QByteArray buffer(plat::QRCodeINVBufferSize, '\0');
    int errorCode = 0;
    try {
        plat::QRCodeINV(xInvoiceNo.constData(), xDate.constData(), xTime.constData(), xRandom.constData(),
            xSales, xTax, xTotal, xBuyer.constData(), xSeller1.constData(), xSeller2.constData(),
            xSeller3.constData(), xKey.constData(), buffer.data(), &errorCode);
    } catch (const std::exception &e) {
        plat::showText(u"XXX CALL QRCodeINV:"_s + plat::errorText(e));
    }
    xHead = QByteArray(buffer.constData());
    return errorCode;
}

void PrintFieldsService::SaveQRCodeBitmap(
    const QString &xFileName, const QString &xData, int xQuietZone, int xEncoding)
{
    // Refused before the file is touched, since the data is always encoded as UTF-8 below.
    if (xEncoding != kEncodingUtf8)
        throw plat::Error(u"SaveQRCodeBitmap: encoding %1 is not supported (5: UTF-8)"_s.arg(xEncoding));
    const plat::barcode::ModuleMatrix matrix
        = plat::barcode::qrCode(xData.toUtf8(), plat::barcode::QrErrorCorrection::L, kProofQrVersion);
    plat::barcode::saveBitmap(plat::paths::toLocal(xFileName), matrix, xQuietZone);
}
