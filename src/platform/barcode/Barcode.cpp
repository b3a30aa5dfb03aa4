/*
 * Draws QR codes and Code 39 through two libraries that are bound when first needed. Each drawing
 * function checks the load error, has the library encode the bytes, and copies the modules into a
 * ModuleMatrix. The library's own symbol is held by a smart pointer whose deleter calls back into
 * the same library, so it is released on the error paths as well.
 */
#include "platform/barcode/Barcode.h"

#include "platform/Errors.h"
#include "platform/OnDemandLibrary.h"

#include <qrencode.h>
#include <zint.h>

#include <cerrno>
#include <cstring>
#include <memory>

using namespace Qt::StringLiterals;

namespace plat::barcode {

namespace {

QRecLevel qrLevel(QrErrorCorrection level)
{
    switch (level) {
    case QrErrorCorrection::M:
        return QR_ECLEVEL_M;
    case QrErrorCorrection::Q:
        return QR_ECLEVEL_Q;
    case QrErrorCorrection::H:
        return QR_ECLEVEL_H;
    case QrErrorCorrection::L:
        break;
    }
    return QR_ECLEVEL_L;
}

// libqrencode and libzint, loaded with the first code drawn: most runs print none.
struct QrEncode {
    decltype(&QRcode_encodeData) encodeData = nullptr;
    decltype(&QRcode_free) free = nullptr;
    QString error;
};

const QrEncode &qrEncode()
{
    // Initialised once: later calls get the same functions, or the same error text after a failed
    // load.
    static const QrEncode functions
        = plat::openFunctions<QrEncode>(QN_QRENCODE_SONAME, [](plat::OnDemandLibrary &library, QrEncode &f) {
              return library.bind(f.encodeData, "QRcode_encodeData") && library.bind(f.free, "QRcode_free");
          });
    return functions;
}

struct Zint {
    decltype(&ZBarcode_Create) create = nullptr;
    decltype(&ZBarcode_Encode) encode = nullptr;
    decltype(&ZBarcode_Delete) remove = nullptr;
    QString error;
};

const Zint &zint()
{
    static const Zint functions
        = plat::openFunctions<Zint>(QN_ZINT_SONAME, [](plat::OnDemandLibrary &library, Zint &f) {
              return library.bind(f.create, "ZBarcode_Create") && library.bind(f.encode, "ZBarcode_Encode")
                  && library.bind(f.remove, "ZBarcode_Delete");
          });
    return functions;
}

struct QrFree {
    // unique_ptr calls this for a non-null code only, so the functions were bound by then.
    void operator()(QRcode *code) const { qrEncode().free(code); }
};

struct ZintFree {
    void operator()(zint_symbol *symbol) const { zint().remove(symbol); }
};

// zint packs the modules of a row as bits, the lowest bit first.
bool zintModule(const zint_symbol &symbol, int row, int column)
{
    // Column 10, for example, is bit 2 of byte 1: 10 >> 3 is 1 and 10 & 7 is 2.
    return (symbol.encoded_data[row][column >> 3] >> (column & 7)) & 1;
}

} // namespace

ModuleMatrix qrCode(const QByteArray &data, QrErrorCorrection level, int minVersion)
{
    const QrEncode &qrencode = qrEncode();
    if (!qrencode.error.isEmpty())
        throw plat::Error(u"QR code: "_s + qrencode.error);
    // A null result is explained by errno alone, so a value left by earlier calls must not remain.
    errno = 0;
    // libqrencode takes the version as the least one and grows it to fit the data.
    const std::unique_ptr<QRcode, QrFree> code(
        qrencode.encodeData(int(data.size()), reinterpret_cast<const unsigned char *>(data.constData()),
            qBound(0, minVersion, 40), qrLevel(level)));
    if (!code) {
        // Copied at once, since building the message can change errno.
        const int error = errno;
        throw plat::Error(error == ERANGE
                ? u"QR code: %1 bytes do not fit in a QR code"_s.arg(data.size())
                : u"QR code: %1"_s.arg(QString::fromLocal8Bit(std::strerror(error))));
    }
    ModuleMatrix matrix(code->width, code->width);
    // Only the lowest bit of a module byte is its colour; libqrencode uses the higher ones to mark
    // the module's role.
    for (int y = 0; y < code->width; ++y)
        for (int x = 0; x < code->width; ++x)
            matrix.setDark(x, y, code->data[y * code->width + x] & 1);
    return matrix;
}

ModuleMatrix code39(const QString &text, int height)
{
    const Zint &library = zint();
    if (!library.error.isEmpty())
        throw plat::Error(u"Code 39: "_s + library.error);
    const std::unique_ptr<zint_symbol, ZintFree> symbol(library.create());
    if (!symbol)
        throw plat::Error(u"Code 39: out of memory"_s);
    symbol->symbology = BARCODE_CODE39;
    const QByteArray data = text.toLatin1();
    const int result = library.encode(
        symbol.get(), reinterpret_cast<const unsigned char *>(data.constData()), int(data.size()));
    // Results below ZINT_ERROR are warnings, and the symbol is still drawn. The row check keeps
    // the copy below from reading a symbol without rows.
    if (result >= ZINT_ERROR || symbol->rows < 1)
        throw plat::Error(u"Code 39 of \"%1\": %2"_s.arg(text, QString::fromLatin1(symbol->errtxt)));
    // A height of 0 or less still gives one row. Each row of the matrix repeats row 0 of the
    // symbol.
    ModuleMatrix matrix(symbol->width, std::max(height, 1));
    for (int x = 0; x < symbol->width; ++x)
        for (int y = 0; y < matrix.height(); ++y)
            matrix.setDark(x, y, zintModule(*symbol, 0, x));
    return matrix;
}

} // namespace plat::barcode
