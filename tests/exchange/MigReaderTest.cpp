// Received files as the reader takes them: texts belong to their own element, and
// files deeper or larger than any message are refused before they cost memory.
#include "mig/MigReader.h"
#include "platform/SettingsStore.h"

#include <QElapsedTimer>
#include <QFile>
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
    QElapsedTimer timer;
    timer.start();
    EXPECT_FALSE(message.parse(nested(3000, QByteArray(300 * 1024, 'x')), error));
    EXPECT_TRUE(error.startsWith(u"XML 巢狀層數超過 64 層"_s)) << error.toStdString();
    EXPECT_LT(timer.elapsed(), 2000);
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
