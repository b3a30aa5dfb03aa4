// The Windows bitmap writer of the barcode pictures.

#include "platform/barcode/Barcode.h"

#include "platform/DurableFile.h"
#include "platform/Errors.h"

using namespace Qt::StringLiterals;

namespace plat::barcode {

namespace {

// Lowest byte first, as the bitmap format wants: 24 becomes 18 00 in hex.
void put16(QByteArray &out, int value)
{
    out.append(char(value & 0xff));
    out.append(char((value >> 8) & 0xff));
}

// Four bytes, lowest first: the header size 54 becomes 36 00 00 00 in hex.
void put32(QByteArray &out, qint64 value)
{
    for (int shift = 0; shift < 32; shift += 8)
        out.append(char((value >> shift) & 0xff));
}

} // namespace

void saveBitmap(const QString &fileName, const ModuleMatrix &matrix, int quietZone, int moduleSize)
{
    // A negative margin counts as none, and a module is at least one pixel, which also keeps the
    // divisions below from dividing by zero.
    quietZone = std::max(quietZone, 0);
    moduleSize = std::max(moduleSize, 1);
    const int width = (matrix.width() + 2 * quietZone) * moduleSize;
    const int height = (matrix.height() + 2 * quietZone) * moduleSize;
    // Rows are padded to a multiple of four bytes: 29 pixels take 87 bytes, so the row is 88.
    const int rowBytes = (width * 3 + 3) / 4 * 4;
    const qint64 imageBytes = qint64(rowBytes) * height;
    constexpr int headerBytes = 14 + 40;

    QByteArray out;
    out.reserve(int(headerBytes + imageBytes));
    // BITMAPFILEHEADER
    out.append("BM");
    put32(out, headerBytes + imageBytes);
    put32(out, 0);
    put32(out, headerBytes);
    // BITMAPINFOHEADER: bottom-up rows, 24 bits a pixel, no compression, 96 dpi
    put32(out, 40);
    put32(out, width);
    put32(out, height);
    put16(out, 1);
    put16(out, 24);
    put32(out, 0);
    put32(out, imageBytes);
    // Pixels per metre: 96 / 0.0254 is about 3780.
    put32(out, 3780);
    put32(out, 3780);
    put32(out, 0);
    put32(out, 0);

    // The positive height in the header means the bottom row is stored first.
    for (int row = height - 1; row >= 0; --row) {
        // With a quiet zone of 4 and 3 pixels a module, row 12 gives module 0, while row 11 gives
        // -1, which is margin and stays white.
        const int y = row / moduleSize - quietZone;
        // Zero-filled, so the padding bytes after the last pixel are defined.
        QByteArray line(rowBytes, '\0');
        for (int column = 0; column < width; ++column) {
            const int x = column / moduleSize - quietZone;
            const bool dark
                = x >= 0 && y >= 0 && x < matrix.width() && y < matrix.height() && matrix.dark(x, y);
            const char value = dark ? '\0' : char(0xff);
            line[column * 3] = line[column * 3 + 1] = line[column * 3 + 2] = value;
        }
        out.append(line);
    }

    QString error;
    if (!plat::saveFileAtomically(fileName, out, error))
        throw plat::Error(u"Cannot write the bitmap "_s + fileName + u": "_s + error);
}

} // namespace plat::barcode
