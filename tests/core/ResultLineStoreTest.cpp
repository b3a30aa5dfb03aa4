// A run's result lines: past a small bound they lie in a temporary file and only
// where each ends stays in memory; every line and the joined text come back as
// added, and a disk that takes nothing more keeps them in memory instead.
#include "core/ResultLineStore.h"
#include "support/SmallFileSystem.h"

#include <QDir>
#include <QScopeGuard>
#include <QStringList>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Lines of several bytes a character, an empty one, one holding a line break, and
// as many as fill the memory bound several times over (one ending exactly at it).
QStringList sampleLines()
{
    QStringList lines { u"批次號:20261217_ADMIN"_s, QString(), u"XXX 第一行\n第二行"_s, u"  尾空白  "_s };
    qsizetype bytes = 0;
    for (const QString &line : lines)
        bytes += line.toUtf8().size() + 1;
    for (int i = 0; bytes < 5 * ResultLineStore::kMemoryBytes; ++i) {
        QString line = u"發票號碼:AB"_s + QString::number(i).rightJustified(8, u'0') + u" 銷貨單:2302-"_s
            + QString::number(i).rightJustified(11, u'0');
        // The line whose end would pass the bound is made to end on it.
        const qsizetype room = ResultLineStore::kMemoryBytes - bytes - 1;
        if (room > 0 && room < line.toUtf8().size())
            line = QString(room, u'x');
        lines << line;
        bytes += line.toUtf8().size() + 1;
    }
    return lines;
}

void expectTheLines(const ResultLineStore &xStore, const QStringList &xLines)
{
    ASSERT_EQ(xStore.size(), xLines.size());
    for (qsizetype i = 0; i < xLines.size(); ++i)
        ASSERT_EQ(xStore.at(i), xLines[i]) << "line " << i;
    EXPECT_EQ(xStore.toList(), xLines);
    EXPECT_EQ(xStore.utf8Text(), xLines.join(u'\n').toUtf8());
    EXPECT_EQ(xStore.text(), xLines.join(u'\n'));
    EXPECT_EQ(xStore.at(-1), QString());
    EXPECT_EQ(xStore.at(xLines.size()), QString());
}

} // namespace

TEST(ResultLineStore, GivesBackEveryLineAndTheTextWhileHoldingLittle)
{
    ResultLineStore store;
    EXPECT_TRUE(store.isEmpty());
    EXPECT_EQ(store.utf8Text(), QByteArray());
    const QStringList lines = sampleLines();
    for (const QString &line : lines) {
        store.append(line);
        ASSERT_LE(store.bytesInMemory(), ResultLineStore::kMemoryBytes + 200);
    }
    expectTheLines(store, lines);
    // Cleared and used again, as a second run of the window does.
    store.clear();
    EXPECT_TRUE(store.isEmpty());
    EXPECT_EQ(store.text(), QString());
    store.append(u"一"_s);
    store.append(QString());
    expectTheLines(store, { u"一"_s, QString() });
    // A line longer than the piece the text is read by, of characters of several bytes.
    store.clear();
    const QStringList longLines { QString(700000, u'發'), u"尾"_s };
    for (const QString &line : longLines)
        store.append(line);
    expectTheLines(store, longLines);
    const QStringList again = lines.mid(0, 3000);
    store.clear();
    for (const QString &line : again)
        store.append(line);
    expectTheLines(store, again);
}

TEST(ResultLineStore, LeavesNoFileInTheTemporaryFolder)
{
    qntest::SmallFileSystem disk(4 * 1024);
    if (!disk.mounted())
        GTEST_SKIP() << "mounting a small file system needs root";
    const QByteArray saved = qgetenv("TMPDIR");
    qputenv("TMPDIR", disk.path().toUtf8());
    const auto restore = qScopeGuard([&saved] { qputenv("TMPDIR", saved); });
    ResultLineStore store;
    for (const QString &line : sampleLines())
        store.append(line);
    EXPECT_LT(store.bytesInMemory(), ResultLineStore::kMemoryBytes);
    EXPECT_EQ(QDir(disk.path()).entryList(QDir::Files), QStringList());
}

TEST(ResultLineStore, AFullDiskKeepsTheLinesInMemory)
{
    qntest::SmallFileSystem disk(1024);
    if (!disk.mounted())
        GTEST_SKIP() << "mounting a small file system needs root";
    const QByteArray saved = qgetenv("TMPDIR");
    qputenv("TMPDIR", disk.path().toUtf8());
    const auto restore = qScopeGuard([&saved] { qputenv("TMPDIR", saved); });
    const QStringList lines = sampleLines();
    // Room for the first spill and part of the second: the file keeps what it took.
    disk.fill(int(ResultLineStore::kMemoryBytes * 3 / 2 / 1024));
    ResultLineStore store;
    for (const QString &line : lines)
        store.append(line);
    expectTheLines(store, lines);
    EXPECT_GT(store.bytesInMemory(), ResultLineStore::kMemoryBytes);
    EXPECT_LT(store.bytesInMemory(), qsizetype(lines.join(u'\n').toUtf8().size()));
}
