// Received files as the reader takes them: texts belong to their own element, and
// files deeper or larger than any message are refused before they cost memory.
#include "mig/MigReader.h"
#include "platform/SettingsStore.h"
#include "support/WaitBound.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

QByteArray nested(int xDepth, const QByteArray &xText)
{
    QByteArray bytes;
    for (int i = 0; i < xDepth; ++i)
        bytes += "<E>";
    bytes += xText;
    for (int i = 0; i < xDepth; ++i)
        bytes += "</E>";
    return bytes;
}

} // namespace

TEST(MigReader, TextsBelongToTheirOwnElement)
{
    MigMessage message;
    QString error;
    ASSERT_TRUE(message.parse("<A>\n  <B>12</B>\n  <C><D>x</D></C>\n</A>", error)) << error.toStdString();
    EXPECT_EQ(message.root().text(u"B"_s), u"12"_s);
    EXPECT_EQ(message.root().text(u"C/D"_s), u"x"_s);
    EXPECT_EQ(message.root().text(u"C"_s), QString());
}

TEST(MigReader, DeepOrLargeFilesAreRefused)
{
    MigMessage message;
    QString error;
    EXPECT_TRUE(message.parse(nested(MigMessage::kMaxDepth, "v"), error)) << error.toStdString();
    // Three thousand levels with text at the bottom: refused at once, not read into every level.
    qntest::WaitBound bound("the refusal of three thousand levels", 30);
    EXPECT_FALSE(message.parse(nested(3000, QByteArray(300 * 1024, 'x')), error));
    bound.done();
    EXPECT_TRUE(error.startsWith(u"XML 巢狀層數超過 64 層"_s)) << error.toStdString();
    EXPECT_TRUE(message.root().isNull());

    // A file over the size limit is not read at all.
    QTemporaryDir dir;
    plat::settings::setFile(dir.filePath(u"registry.ini"_s));
    const auto reset = qScopeGuard([] { plat::settings::setFile(QString()); });
    ASSERT_TRUE(plat::settings::write(u"Mig"_s, u"MaxFileBytes"_s, 100));
    const QString file = dir.filePath(u"big.XML"_s);
    {
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write("<A>" + QByteArray(200, 'y') + "</A>");
    }
    EXPECT_FALSE(message.load(file, error));
    EXPECT_EQ(error, u"檔案大小 207 bytes 超過上限 100 bytes"_s);
    ASSERT_TRUE(plat::settings::write(u"Mig"_s, u"MaxFileBytes"_s, 1000));
    EXPECT_TRUE(message.load(file, error)) << error.toStdString();
}

namespace {

const char *const kLargeFileVar = "QN_MIG_LARGE_FILE";

// The process's peak resident size so far, in bytes.
qint64 peakBytes()
{
    QFile status(u"/proc/self/status"_s);
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong() * 1024;
    return -1;
}

} // namespace

// A received file of 40 MB and some four million elements is read within four
// times its size in memory (measured in a process of its own, by its peak).
TEST(MigReader, ALargeFileTakesMemoryOfTheOrderOfItsSize)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(u"large.XML"_s);
    {
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write("<Root><Details>\n");
        QByteArray block;
        for (int i = 0; i < 1000; ++i)
            block += "<P><A>" + QByteArray::number(i) + "</A><B>x</B></P>\n";
        while (out.size() < 40 * 1024 * 1024)
            out.write(block);
        out.write("</Details></Root>\n");
    }
    const qint64 size = QFileInfo(file).size();
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QString::fromLatin1(kLargeFileVar), file);
    child.setProcessEnvironment(env);
    child.start(QCoreApplication::applicationFilePath(),
        { u"--gtest_filter=MigReaderChild.DISABLED_ReadsTheLargeFile"_s,
            u"--gtest_also_run_disabled_tests"_s });
    ASSERT_TRUE(child.waitForFinished(120000));
    const QString out = QString::fromUtf8(child.readAllStandardOutput());
    ASSERT_EQ(child.exitCode(), 0) << out.toStdString();
    const QString grown = out.section(u"grown="_s, 1).section(u'\n', 0, 0);
    ASSERT_FALSE(grown.isEmpty()) << out.toStdString();
    EXPECT_LE(grown.toLongLong(), 4 * size) << "file " << size << " bytes";
}

// The reading of the test above, in a process of its own.
TEST(MigReaderChild, DISABLED_ReadsTheLargeFile)
{
    const QString file = qEnvironmentVariable(kLargeFileVar);
    ASSERT_FALSE(file.isEmpty());
    const qint64 before = peakBytes();
    MigMessage message;
    QString error;
    ASSERT_TRUE(message.load(file, error)) << error.toStdString();
    const qint64 after = peakBytes();
    const QList<MigElement> lines = message.root().child(u"Details"_s).children();
    ASSERT_GT(lines.size(), 1000000);
    EXPECT_EQ(lines[1].text(u"A"_s), u"1"_s);
    EXPECT_EQ(lines.last().text(u"B"_s), u"x"_s);
    std::printf("grown=%lld\n", after - before);
}
