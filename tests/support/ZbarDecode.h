// Decodes barcode pictures with zbarimg (Debian's zbar-tools), the real
// decoder the picture tests check against.
#pragma once
#include <QByteArray>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <gtest/gtest.h>

namespace qntest {

inline bool zbarAvailable()
{
    return !QStandardPaths::findExecutable(QStringLiteral("zbarimg")).isEmpty();
}

// The payload of the one symbol in the picture, byte for byte (no character
// set conversion); error gets zbarimg's complaint when nothing was decoded.
inline QByteArray zbarDecode(const QString &file, QString &error)
{
    QProcess process;
    process.start(QStringLiteral("zbarimg"),
        { QStringLiteral("--quiet"), QStringLiteral("--nodbus"), QStringLiteral("--raw"),
            QStringLiteral("-Sbinary"), file });
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit
        || process.exitCode() != 0) {
        error = QStringLiteral("zbarimg failed on %1 (exit %2): %3")
                    .arg(file)
                    .arg(process.exitCode())
                    .arg(QString::fromLocal8Bit(process.readAllStandardError()));
        return QByteArray();
    }
    QByteArray out = process.readAllStandardOutput();
    if (out.endsWith('\n'))
        out.chop(1);
    return out;
}

// zbar does not find a QR code drawn one pixel a module: the picture (a
// 24-bit bitmap) is copied with every pixel made factor x factor pixels, a
// lossless enlargement, and the copy is decoded. Reads the bitmap itself, so
// a malformed file is reported as such.
inline QByteArray zbarDecodeEnlarged(const QString &file, int factor, QString &error)
{
    QFile in(file);
    const QByteArray bmp = in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray();
    auto le = [&bmp](int at, int bytes) {
        qint64 value = 0;
        for (int i = bytes - 1; i >= 0; --i)
            value = value << 8 | quint8(bmp[at + i]);
        return value;
    };
    if (bmp.size() < 54 || !bmp.startsWith("BM") || le(28, 2) != 24 || le(30, 4) != 0) {
        error = QStringLiteral("%1 is not an uncompressed 24-bit bitmap").arg(file);
        return QByteArray();
    }
    const int width = int(le(18, 4)), height = int(le(22, 4)), offset = int(le(10, 4));
    const int rowBytes = (width * 3 + 3) / 4 * 4;
    if (width <= 0 || height <= 0 || bmp.size() < offset + qint64(rowBytes) * height) {
        error = QStringLiteral("%1: bad bitmap size").arg(file);
        return QByteArray();
    }
    const int bigWidth = width * factor, bigHeight = height * factor;
    const int bigRowBytes = (bigWidth * 3 + 3) / 4 * 4;
    QByteArray out("BM");
    auto put = [&out](qint64 value, int bytes) {
        for (int i = 0; i < bytes; ++i)
            out.append(char((value >> (8 * i)) & 0xff));
    };
    put(54 + qint64(bigRowBytes) * bigHeight, 4);
    put(0, 4);
    put(54, 4);
    put(40, 4);
    put(bigWidth, 4);
    put(bigHeight, 4);
    put(1, 2);
    put(24, 2);
    for (int i = 0; i < 6; ++i)
        put(0, 4);
    for (int row = 0; row < bigHeight; ++row) {
        QByteArray line(bigRowBytes, '\0');
        const char *source = bmp.constData() + offset + qint64(row / factor) * rowBytes;
        for (int x = 0; x < bigWidth; ++x)
            for (int c = 0; c < 3; ++c)
                line[x * 3 + c] = source[(x / factor) * 3 + c];
        out.append(line);
    }
    const QString enlarged = file + QStringLiteral(".enlarged.bmp");
    QFile big(enlarged);
    if (!big.open(QIODevice::WriteOnly) || big.write(out) != out.size()) {
        error = QStringLiteral("cannot write ") + enlarged;
        return QByteArray();
    }
    big.close();
    return zbarDecode(enlarged, error);
}

} // namespace qntest

// Skips the test when zbarimg is missing outside CI; on CI (which installs
// zbar-tools) a missing decoder fails the test.
#define QN_REQUIRE_ZBARIMG()                                                                                 \
    do {                                                                                                     \
        if (!qntest::zbarAvailable()) {                                                                      \
            if (qEnvironmentVariableIsSet("CI"))                                                             \
                FAIL() << "zbarimg is missing: install zbar-tools";                                          \
            GTEST_SKIP() << "zbarimg is missing (install zbar-tools): pictures are not decoded";             \
        }                                                                                                    \
    } while (0)
