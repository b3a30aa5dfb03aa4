#include "core/ResultLineStore.h"

#include <QDir>
#include <QFile>
#include <QTemporaryFile>

#include <algorithm>

ResultLineStore::ResultLineStore() = default;
ResultLineStore::~ResultLineStore() = default;

void ResultLineStore::append(const QString &xLine)
{
    m_tail.append(xLine.toUtf8());
    m_tail.append('\n');
    m_ends.push_back(m_fileBytes + m_tail.size() - 1);
    if (m_tail.size() > kMemoryBytes && !m_fileFailed && spill())
        m_tail = QByteArray();
}

// The tail to the end of the file; false (the tail kept) when it cannot be written.
bool ResultLineStore::spill()
{
    if (!m_file) {
        auto file = std::make_unique<QTemporaryFile>(QDir::tempPath() + QStringLiteral("/qn_lines_XXXXXX"));
        if (!file->open()) {
            m_fileFailed = true;
            return false;
        }
        // Nothing is left behind by a killed run where the system lets an open file go.
        if (QFile::remove(file->fileName()))
            file->setAutoRemove(false);
        m_file = std::move(file);
    }
    if (!m_file->seek(m_fileBytes) || m_file->write(m_tail) != m_tail.size() || !m_file->flush()) {
        // A full disk: what the file took of this tail is ignored; the lines stay here.
        m_fileFailed = true;
        return false;
    }
    m_fileBytes += m_tail.size();
    return true;
}

void ResultLineStore::clear()
{
    m_tail = QByteArray();
    m_ends = {};
    m_fileBytes = 0;
    m_file.reset();
    m_fileFailed = false;
}

QByteArray ResultLineStore::readFile(qint64 xFrom, qint64 xLength) const
{
    if (!m_file->seek(xFrom))
        return {};
    return m_file->read(xLength);
}

QString ResultLineStore::at(qsizetype xIndex) const
{
    if (xIndex < 0 || xIndex >= size())
        return {};
    const qint64 start = xIndex == 0 ? 0 : m_ends[size_t(xIndex - 1)] + 1;
    const qint64 end = m_ends[size_t(xIndex)];
    if (start >= m_fileBytes)
        return QString::fromUtf8(m_tail.constData() + (start - m_fileBytes), end - start);
    return QString::fromUtf8(readFile(start, end - start));
}

QStringList ResultLineStore::toList() const
{
    QStringList lines;
    lines.reserve(size());
    for (qsizetype i = 0; i < size(); ++i)
        lines.append(at(i));
    return lines;
}

QByteArray ResultLineStore::utf8Text() const
{
    if (isEmpty())
        return {};
    // Made at its size at once: a run's text can be tens of megabytes.
    QByteArray text(m_fileBytes + m_tail.size() - 1, Qt::Uninitialized);
    char *out = text.data();
    if (m_fileBytes > 0) {
        const qint64 read = m_file->seek(0) ? m_file->read(out, m_fileBytes) : -1;
        // A read error shows as such, never as lines silently gone.
        if (read < m_fileBytes)
            std::fill(out + std::max<qint64>(read, 0), out + m_fileBytes, '?');
        out += m_fileBytes;
    }
    std::copy(m_tail.constData(), m_tail.constData() + m_tail.size() - 1, out);
    return text;
}

namespace {

constexpr qint64 kPiece = 1 << 20; // the text read a piece at a time

// The UTF-16 units of UTF-8 bytes: one a character, two for one beyond the basic plane.
qsizetype utf16Units(const char *xBytes, qsizetype xSize)
{
    qsizetype units = 0;
    for (qsizetype i = 0; i < xSize; ++i) {
        const auto byte = static_cast<unsigned char>(xBytes[i]);
        units += (byte & 0xC0) != 0x80 ? 1 : 0;
        units += byte >= 0xF0 ? 1 : 0;
    }
    return units;
}

} // namespace

QString ResultLineStore::text() const
{
    if (isEmpty())
        return {};
    if (m_fileBytes == 0)
        return QString::fromUtf8(m_tail.constData(), m_tail.size() - 1);
    // Pieces of whole lines from the file; counted first, so the string is made once
    // at its size (a run's text can be millions of characters).

    const auto pieces = [this](const auto &xEach) {
        qint64 from = 0;
        while (from < m_fileBytes) {
            QByteArray piece
                = m_file->seek(from) ? m_file->read(std::min(kPiece, m_fileBytes - from)) : QByteArray();
            if (piece.isEmpty())
                piece = QByteArray(m_fileBytes - from, '?'); // a read error shows as such
            else if (from + piece.size() < m_fileBytes) {
                // Cut after a line, or (a line longer than a piece) before a character.
                qsizetype cut = piece.lastIndexOf('\n') + 1;
                if (cut == 0) {
                    cut = piece.size();
                    while (cut > 1 && (static_cast<unsigned char>(piece[cut - 1]) & 0xC0) == 0x80)
                        --cut;
                    if (static_cast<unsigned char>(piece[cut - 1]) >= 0xC0)
                        --cut;
                }
                piece.truncate(cut);
            }
            xEach(piece);
            from += piece.size();
        }
    };
    qsizetype units = utf16Units(m_tail.constData(), m_tail.size() - 1);
    pieces([&units](const QByteArray &xPiece) { units += utf16Units(xPiece.constData(), xPiece.size()); });
    QString text;
    text.reserve(units);
    pieces([&text](const QByteArray &xPiece) { text.append(QString::fromUtf8(xPiece)); });
    text.append(QString::fromUtf8(m_tail.constData(), m_tail.size() - 1));
    return text;
}
