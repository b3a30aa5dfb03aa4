/*
 * Converts between Unicode text and CP950 bytes with iconv, and measures, pads and cuts text by
 * its CP950 length. Text of ASCII characters alone has the same bytes in both and skips the
 * converter; other text goes by way of UTF-8 through a per-thread converter, which puts "?" for
 * what it cannot convert. The width functions build on toAnsi and fromAnsi, so they count bytes of
 * the converted form, not characters.
 */
#include "platform/Codepage.h"

#include <cerrno>
#include <iconv.h>

namespace plat::codepage {
namespace {

// One converter per direction and thread; iconv descriptors are not thread-safe.
class Converter {
public:
    Converter(const char *to, const char *from) : m_cd(iconv_open(to, from)) { }
    ~Converter()
    {
        if (m_cd != reinterpret_cast<iconv_t>(-1))
            iconv_close(m_cd);
    }
    Converter(const Converter &) = delete;
    Converter &operator=(const Converter &) = delete;

    // Converts in, replacing each unconvertible input unit (of unitSize bytes,
    // or a whole UTF-8 sequence) with "?" in the target encoding.
    QByteArray run(const QByteArray &in, bool inputIsUtf8, const QByteArray &replacement)
    {
        QByteArray out;
        if (m_cd == reinterpret_cast<iconv_t>(-1) || in.isEmpty())
            return out;
        // The converter is reused, so state left by an earlier run is cleared first.
        iconv(m_cd, nullptr, nullptr, nullptr, nullptr);
        // Four bytes of output per input byte normally suffice; the E2BIG branch grows the buffer
        // otherwise.
        out.resize(in.size() * 4 + 16);
        char *src = const_cast<char *>(in.constData());
        size_t srcLeft = static_cast<size_t>(in.size());
        char *dst = out.data();
        size_t dstLeft = static_cast<size_t>(out.size());
        while (srcLeft > 0) {
            // On failure iconv has moved the pointers and counts up to the unit it stopped at, so
            // the loop goes on from there.
            if (iconv(m_cd, &src, &srcLeft, &dst, &dstLeft) != static_cast<size_t>(-1))
                break;
            if (errno == E2BIG) {
                // Resizing may move the buffer, so dst is kept as an offset and rebased.
                const auto used = dst - out.data();
                out.resize(out.size() * 2);
                dst = out.data() + used;
                dstLeft = static_cast<size_t>(out.size() - used);
                continue;
            }
            // EILSEQ or EINVAL: skip one unit and write the replacement.
            size_t skip = 1;
            if (inputIsUtf8) {
                const auto lead = static_cast<unsigned char>(*src);
                // The lead byte gives the length of the sequence: U+1F600 is F0 9F 98 80, so 4
                // bytes are skipped and one "?" stands for the whole character.
                skip = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
                if (skip > srcLeft)
                    skip = srcLeft;
            }
            src += skip;
            srcLeft -= skip;
            // Room is checked here because the replacement is written without iconv, which would
            // report a full buffer.
            if (dstLeft < static_cast<size_t>(replacement.size()) + 8) {
                const auto used = dst - out.data();
                out.resize(out.size() * 2 + 16);
                dst = out.data() + used;
                dstLeft = static_cast<size_t>(out.size() - used);
            }
            for (char c : replacement) {
                *dst++ = c;
                --dstLeft;
            }
            iconv(m_cd, nullptr, nullptr, nullptr, nullptr);
        }
        out.resize(dst - out.data());
        return out;
    }

private:
    iconv_t m_cd;
};

Converter &encoder()
{
    thread_local Converter c("CP950", "UTF-8");
    return c;
}

Converter &decoder()
{
    thread_local Converter c("UTF-8", "CP950");
    return c;
}

bool isAscii(const QString &text)
{
    for (QChar ch : text)
        if (ch.unicode() >= 0x80)
            return false;
    return true;
}

} // namespace

QByteArray toAnsi(const QString &text)
{
    if (isAscii(text))
        return text.toLatin1();
    return encoder().run(text.toUtf8(), true, QByteArrayLiteral("?"));
}

QString fromAnsi(const QByteArray &bytes)
{
    bool ascii = true;
    for (char c : bytes)
        if (static_cast<unsigned char>(c) >= 0x80) {
            ascii = false;
            break;
        }
    if (ascii)
        return QString::fromLatin1(bytes);
    return QString::fromUtf8(decoder().run(bytes, false, QByteArrayLiteral("?")));
}

QString throughCodePage(const QString &text)
{
    return isAscii(text) ? text : fromAnsi(toAnsi(text));
}

int byteLength(const QString &text)
{
    return isAscii(text) ? int(text.size()) : int(toAnsi(text).size());
}

QString throughCodePage(const QString &text, int &xByteLength)
{
    if (isAscii(text)) {
        xByteLength = int(text.size());
        return text;
    }
    const QByteArray bytes = toAnsi(text);
    xByteLength = int(bytes.size());
    return fromAnsi(bytes);
}

QString padLeft(const QString &text, int width, QChar fill)
{
    // "中" is 2 bytes, so width 5 adds 3 fills; each fill counts as one byte, so it must be a
    // single-byte character.
    const int len = byteLength(text);
    return len < width ? QString(width - len, fill) + text : text;
}

QString padRight(const QString &text, int width, QChar fill)
{
    const int len = byteLength(text);
    return len < width ? text + QString(width - len, fill) : text;
}

QString copyBytes(const QString &text, int from, int count)
{
    const QByteArray bytes = toAnsi(text);
    // A start below 1 moves to 1 without shortening count: from -1, count 3 gives bytes 1 to 3.
    if (from < 1)
        from = 1;
    if (count <= 0 || from > bytes.size())
        return QString();
    // A cut can fall inside a double-byte character: the first byte of "中" alone comes back as
    // "?".
    return fromAnsi(bytes.mid(from - 1, count));
}

} // namespace plat::codepage
