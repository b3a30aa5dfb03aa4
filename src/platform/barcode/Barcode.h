// Barcode pictures: module matrices of QR codes (libqrencode) and Code 39
// (zint), and their Windows bitmap files.
#pragma once
#include "qn_export.h"

#include <QByteArray>
#include <QString>
#include <vector>

namespace plat::barcode {

// Dark and light modules, row by row from the top.
class QN_CORE_EXPORT ModuleMatrix {
public:
    ModuleMatrix() = default;
    ModuleMatrix(int width, int height) : m_width(width), m_height(height), m_dark(size_t(width) * height) { }
    int width() const { return m_width; }
    int height() const { return m_height; }
    bool dark(int x, int y) const { return m_dark[size_t(y) * m_width + x] != 0; }
    void setDark(int x, int y, bool dark) { m_dark[size_t(y) * m_width + x] = dark ? 1 : 0; }

private:
    int m_width = 0, m_height = 0;
    std::vector<unsigned char> m_dark;
};

enum class QrErrorCorrection { L, M, Q, H };

// The smallest QR code of at least minVersion (0: any) that holds the bytes in
// byte mode. Raises plat::Error when the data does not fit in a QR code.
QN_CORE_EXPORT ModuleMatrix qrCode(const QByteArray &data, QrErrorCorrection level, int minVersion = 0);

// Code 39 of the text (start and stop characters added, no check digit), one
// row of modules repeated height times. Raises plat::Error for a character
// Code 39 cannot hold.
QN_CORE_EXPORT ModuleMatrix code39(const QString &text, int height);

// Saves the matrix as a 24-bit Windows bitmap: moduleSize pixels a module,
// dark modules black, light ones and a quiet zone of quietZone modules on
// each side white. Written to a temporary name and renamed into place;
// raises plat::Error when the file cannot be written.
QN_CORE_EXPORT void saveBitmap(
    const QString &fileName, const ModuleMatrix &matrix, int quietZone, int moduleSize = 1);

} // namespace plat::barcode
