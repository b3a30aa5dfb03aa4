/*
 * Shows a text file as a list of lines without keeping its whole text in memory. FileLinesModel
 * scans the file once on load, counting lines and noting where every 512th begins; when the view
 * asks for a row, the block holding it is read, decoded and cached. Scan and block reads must
 * agree on which lines count, or rows would show the wrong text. FileLinesView passes paths and
 * row requests to the model, and hands key presses to CopyChosenLines first.
 */
#include "controls/FileLinesView.h"

#include "platform/Codepage.h"
#include "platform/Paths.h"

#include <QAbstractListModel>
#include <QApplication>
#include <QCache>
#include <QClipboard>
#include <QFile>
#include <QFontDatabase>
#include <QKeyEvent>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

constexpr int kBlockLines = 512; // lines read at a time; where each block begins is kept
constexpr int kKeptBlocks = 8; // blocks of lines kept decoded (a few screens)

} // namespace

class FileLinesModel : public QAbstractListModel {
public:
    using QAbstractListModel::QAbstractListModel;

    void load(const QString &xPath)
    {
        // The reset encloses the whole change, since the count, the block starts and the cached
        // blocks all belong to one file. An empty path or an unreadable file leaves zero rows.
        beginResetModel();
        m_path = xPath;
        m_starts.clear();
        m_count = 0;
        m_blocks.clear();
        if (!xPath.isEmpty())
            scan();
        endResetModel();
    }

    int rowCount(const QModelIndex &xParent = {}) const override { return xParent.isValid() ? 0 : m_count; }

    QVariant data(const QModelIndex &xIndex, int xRole) const override
    {
        if (xRole != Qt::DisplayRole || !xIndex.isValid() || xIndex.row() >= m_count)
            return {};
        return line(xIndex.row());
    }

    QString line(int xRow) const
    {
        if (xRow < 0 || xRow >= m_count)
            return {};
        // Row 600 is in block 1 (600 / 512) at entry 88 (600 % 512).
        const int block = xRow / kBlockLines;
        if (const QStringList *lines = m_blocks.object(block))
            return lines->value(xRow % kBlockLines);
        auto *lines = new QStringList(readBlock(block));
        // The text is copied out before the cache takes ownership of the list. Should the file
        // have shrunk since the scan, value() gives an empty text for a missing entry.
        const QString text = lines->value(xRow % kBlockLines);
        m_blocks.insert(block, lines);
        return text;
    }

private:
    // Where every kBlockLines-th line that is not empty begins, and how many there are.
    void scan()
    {
        QFile file(m_path);
        if (!file.open(QIODevice::ReadOnly))
            return;
        qint64 offset = 0, lineStart = 0;
        const auto counted = [&](qint64 xEnd) {
            if (xEnd > lineStart) {
                if (m_count % kBlockLines == 0)
                    m_starts.append(lineStart);
                ++m_count;
            }
        };
        QByteArray chunk;
        // Offsets are absolute in the file, so a line running across two chunks of 1 MiB is still
        // counted once, with its true start.
        while (!(chunk = file.read(1 << 20)).isEmpty()) {
            for (qsizetype at = 0; (at = chunk.indexOf('\n', at)) >= 0; ++at) {
                counted(offset + at);
                lineStart = offset + at + 1;
            }
            offset += chunk.size();
        }
        // The last line may lack a newline; after a closing newline this adds nothing.
        counted(offset);
    }

    QStringList readBlock(int xBlock) const
    {
        QStringList lines;
        QFile file(m_path);
        if (!file.open(QIODevice::ReadOnly) || !file.seek(m_starts.value(xBlock)))
            return lines;
        while (lines.size() < kBlockLines && !file.atEnd()) {
            QByteArray text = file.readLine();
            if (text.endsWith('\n'))
                text.chop(1);
            // Emptiness is tested before the carriage return is removed, just as scan() counts: a
            // line holding only a carriage return has a row in both.
            if (text.isEmpty())
                continue;
            if (text.endsWith('\r'))
                text.chop(1);
            lines << plat::codepage::fromAnsi(text);
        }
        return lines;
    }

    QString m_path;
    QList<qint64> m_starts;
    int m_count = 0;
    mutable QCache<int, QStringList> m_blocks { kKeptBlocks };
};

FileLinesView::FileLinesView(QWidget *xParent) : QListView(xParent), m_model(new FileLinesModel(this))
{
    setModel(m_model);
    // The view can size all rows from one item. Measuring each would read the whole file through
    // data().
    setUniformItemSizes(true);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
}

void FileLinesView::showFile(const QString &xPath)
{
    m_model->load(plat::paths::toLocal(xPath));
}

void FileLinesView::clear()
{
    m_model->load(QString());
}

int FileLinesView::lineCount() const
{
    return m_model->rowCount();
}

QString FileLinesView::line(int xRow) const
{
    return m_model->line(xRow);
}

void FileLinesView::keyPressEvent(QKeyEvent *xEvent)
{
    if (!CopyChosenLines(*this, xEvent))
        QListView::keyPressEvent(xEvent);
}

bool CopyChosenLines(const QAbstractItemView &xView, const QKeyEvent *xEvent)
{
    if (!xEvent->matches(QKeySequence::Copy))
        return false;
    QModelIndexList chosen = xView.selectionModel()->selectedIndexes();
    // The selection comes in no promised row order. Sorting restores the file's order, and also
    // lets the file model read block after block instead of jumping about.
    std::sort(chosen.begin(), chosen.end(),
        [](const QModelIndex &a, const QModelIndex &b) { return a.row() < b.row(); });
    QStringList lines;
    for (const QModelIndex &index : std::as_const(chosen))
        lines << index.data().toString();
    QApplication::clipboard()->setText(lines.join(u'\n'));
    // True keeps the key from QListView, whose own copy takes only the current item.
    return true;
}
