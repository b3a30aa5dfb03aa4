// QR and Code 39 pictures, read back by a real decoder.
#include "platform/barcode/Barcode.h"
#include "platform/Errors.h"
#include "support/TestSupport.h"
#include "support/ZbarDecode.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace plat::barcode;

namespace {

// Reads four bytes with the lowest first, starting from the highest: 36 00 00 00 gives 54. The
// cast to quint8 keeps a byte above 7F from being sign-extended over the others. The caller makes
// sure that at + 3 lies inside the array.
quint32 le32(const QByteArray &bytes, int at)
{
    quint32 value = 0;
    for (int i = 3; i >= 0; --i)
        value = value << 8 | quint8(bytes[at + i]);
    return value;
}

// The blue byte of pixel (x, y) counted from the top left of a 24-bit bitmap.
int pixel(const QByteArray &bmp, int x, int y)
{
    const int width = int(le32(bmp, 18)), height = int(le32(bmp, 22));
    // Each row is padded to a multiple of four bytes: 25 pixels take 75 bytes and are stored in
    // 76.
    const int rowBytes = (width * 3 + 3) / 4 * 4;
    // Rows are stored from the bottom up, so y = 0 is the last row of the file. The start of the
    // pixels is read from the header.
    return quint8(bmp[int(le32(bmp, 10)) + (height - 1 - y) * rowBytes + x * 3]);
}

} // namespace

TEST(Barcode, QrBitmapHasOnePixelAModuleAndTheQuietZone)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(u"qr.bmp"_s);
    const ModuleMatrix matrix = qrCode("AB12345678:**********:1:1:1", QrErrorCorrection::L);
    saveBitmap(file, matrix, 2);
    const QByteArray bmp = qntest::fileBytes(file);
    // The two headers take 54 bytes. This has to be an ASSERT, since the reads below would
    // otherwise run past a short file.
    ASSERT_GE(bmp.size(), 54);
    EXPECT_EQ(bmp.left(2), QByteArray("BM"));
    EXPECT_EQ(le32(bmp, 2), quint32(bmp.size()));
    // Two blank pixels on each side add four, and each module adds exactly one.
    EXPECT_EQ(le32(bmp, 18), quint32(matrix.width() + 4));
    EXPECT_EQ(le32(bmp, 22), quint32(matrix.height() + 4));
    // The bit depth is a field of two bytes, so the upper half, which belongs to the next field,
    // is masked off.
    EXPECT_EQ(le32(bmp, 28) & 0xffff, 24u);
    // white quiet zone, then the black corner of the top-left finder pattern
    EXPECT_EQ(pixel(bmp, 1, 1), 255);
    // With a border of two, (2, 2) is the first module of the matrix.
    EXPECT_EQ(pixel(bmp, 2, 2), 0);
    EXPECT_EQ(pixel(bmp, matrix.width() + 3, matrix.height() + 3), 255);
}

TEST(Barcode, PicturesDecodeToTheirTexts)
{
    QN_REQUIRE_ZBARIMG();
    QTemporaryDir dir;
    // The picture is built inside the loop, one case at a time. The case of 300 blanks checks that
    // trailing blanks survive the way through the picture.
    struct Case {
        QString name;
        QByteArray expected;
        std::function<ModuleMatrix()> build;
    } cases[] = {
        { u"qr-utf8"_s, u"**蘋果汁:2:35:礦泉水 600ml:1:20"_s.toUtf8(),
            [] { return qrCode(u"**蘋果汁:2:35:礦泉水 600ml:1:20"_s.toUtf8(), QrErrorCorrection::L); } },
        { u"qr-blanks"_s, QByteArray("**") + QByteArray(300, ' '),
            [] { return qrCode(QByteArray("**") + QByteArray(300, ' '), QrErrorCorrection::L); } },
        { u"code39"_s, "11402AB123456781234", [] { return code39(u"11402AB123456781234"_s, 40); } },
    };
    for (const Case &c : cases) {
        const QString file = dir.filePath(c.name + u".bmp"_s);
        // Code 39 gets a wider border than QR, 10 against 2.
        saveBitmap(file, c.build(), c.name == u"code39"_s ? 10 : 2);
        QString error;
        // A QR module is a single pixel here, so that picture is enlarged four times before it is
        // decoded.
        const QByteArray decoded = c.name == u"code39"_s ? qntest::zbarDecode(file, error)
                                                         : qntest::zbarDecodeEnlarged(file, 4, error);
        EXPECT_EQ(decoded, c.expected)
            << "saveBitmap(" << c.name.toStdString() << ") " << error.toStdString();
    }
}

TEST(Barcode, TheLeastVersionIsKeptAndGrownForTheData)
{
    // A QR code of version n is 17 + 4n modules wide, so 21 is version 1.
    EXPECT_EQ(qrCode("AB12345678", QrErrorCorrection::L).width(), 21);
    EXPECT_EQ(qrCode("AB12345678", QrErrorCorrection::L, 6).width(), 17 + 4 * 6);
    // Data that needs more than version 6 takes the version it needs.
    EXPECT_EQ(qrCode(QByteArray(300, 'x'), QrErrorCorrection::L, 6).width(),
        qrCode(QByteArray(300, 'x'), QrErrorCorrection::L).width());
    // Version 6 is 41 wide; this shows that the data really outgrew the least version asked for.
    EXPECT_GT(qrCode(QByteArray(300, 'x'), QrErrorCorrection::L, 6).width(), 41);
}

TEST(Barcode, WhatCannotBeEncodedRaises)
{
    EXPECT_THROW(code39(u"A_B"_s, 10), plat::Error);
    EXPECT_THROW(code39(u"條碼"_s, 10), plat::Error);
    EXPECT_THROW(qrCode(QByteArray(3000, 'x'), QrErrorCorrection::L), plat::Error);
    // 2953 bytes is the most that version 40 holds at level L, and 17 + 4 * 40 is 177, so this is
    // the last size that fits.
    EXPECT_EQ(qrCode(QByteArray(2953, 'x'), QrErrorCorrection::L).width(), 177);
    QTemporaryDir dir;
    EXPECT_THROW(saveBitmap(dir.filePath(u"no/such/folder/x.bmp"_s), ModuleMatrix(1, 1), 2), plat::Error);
}
