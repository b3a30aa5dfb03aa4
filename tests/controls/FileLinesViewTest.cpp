// The page of a file's lines shows every line of the file as the code page
// reads it, whatever its length, without holding the window while it opens.
#include "controls/FileLinesView.h"
#include "platform/Codepage.h"
#include "support/TestSupport.h"

#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QKeyEvent>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

void writeFile(const QString &xPath, const QByteArray &xBytes)
{
    QFile file(xPath);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(xBytes);
}

QStringList shown(const FileLinesView &xView)
{
    QStringList lines;
    for (int row = 0; row < xView.lineCount(); ++row)
        lines << xView.model()->index(row, 0).data().toString();
    return lines;
}

} // namespace

TEST(FileLinesView, ShowsTheLinesOfTheFileAsTheMemoDid)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(u"LINES.TXT"_s);
    const QByteArray big5 = plat::codepage::toAnsi(u"統一發票"_s);
    const struct {
        const char *name;
        QByteArray bytes;
        QStringList lines;
    } cases[] = {
        { "CRLF lines", "A1\r\nB2\r\n", { u"A1"_s, u"B2"_s } },
        { "LF lines, the last without its end", "A1\nB2", { u"A1"_s, u"B2"_s } },
        { "empty lines left out, a lone CR kept as an empty line", "\n\nA1\n\n\r\nB2\n\n",
            { u"A1"_s, QString(), u"B2"_s } },
        { "the code page's text", "X" + big5 + "\r\n", { u"X統一發票"_s } },
        { "an empty file", "", {} },
    };
    FileLinesView view;
    for (const auto &c : cases) {
        writeFile(path, c.bytes);
        view.showFile(path);
        EXPECT_EQ(shown(view), c.lines) << c.name;
    }
    // A file that is not there shows nothing; clear empties the page.
    view.showFile(dir.filePath(u"MISSING.TXT"_s));
    EXPECT_EQ(view.lineCount(), 0);
    writeFile(path, "A1\n");
    view.showFile(path);
    view.clear();
    EXPECT_EQ(view.lineCount(), 0);
}

// A file of many lines (a chain's month of vouchers): the page opens with the
// lines' places found and only the lines in view read, every line is found where
// it stands (across the blocks read at a time, the file read again after a later
// run wrote it), and Ctrl+C copies the chosen lines. (The time it takes to open:
// bench_size views.)
TEST(FileLinesView, AFileOfManyLinesIsReadAsItComesIntoViewAndEveryLineStandsInItsPlace)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(u"VOUCHERS.TXT"_s);
    constexpr int kLines = 400000; // 33 MB of 81-byte lines
    const auto lineOf = [](int xRow, char xMark) {
        QByteArray line = QByteArray::number(xRow).rightJustified(10, '0') + xMark;
        return line.leftJustified(81, ' ');
    };
    const auto write = [&](char xMark) {
        QByteArray bytes;
        bytes.reserve(kLines * 83);
        for (int row = 0; row < kLines; ++row)
            bytes += lineOf(row, xMark) + "\r\n";
        writeFile(path, bytes);
    };
    write('A');
    FileLinesView view;
    view.resize(600, 400);
    view.show();
    view.showFile(path);
    QCoreApplication::processEvents();
    ASSERT_EQ(view.lineCount(), kLines);
    for (const int row : { 0, 511, 512, 513, 200000, kLines - 1 })
        EXPECT_EQ(view.line(row), QString::fromLatin1(lineOf(row, 'A'))) << row;
    // A line not yet in view is read when it comes into view: written meanwhile, it is the new one.
    write('C');
    EXPECT_EQ(view.line(300000), QString::fromLatin1(lineOf(300000, 'C')));
    view.scrollToBottom();
    QCoreApplication::processEvents();

    write('B');
    view.showFile(path);
    EXPECT_EQ(view.line(kLines - 1), QString::fromLatin1(lineOf(kLines - 1, 'B')));
    EXPECT_EQ(view.line(kLines), QString());

    view.selectionModel()->select(view.model()->index(513, 0), QItemSelectionModel::Select);
    view.selectionModel()->select(view.model()->index(2, 0), QItemSelectionModel::Select);
    QKeyEvent copy(QEvent::KeyPress, Qt::Key_C, Qt::ControlModifier);
    QApplication::sendEvent(&view, &copy);
    EXPECT_EQ(QApplication::clipboard()->text(),
        QString::fromLatin1(lineOf(2, 'B')) + u'\n' + QString::fromLatin1(lineOf(513, 'B')));
}
