// Loading .xlsx packages built part by part: a sound one, and damaged ones that
// must be refused with the part (and cell) named, leaving the workbook as it was.
#include "platform/Errors.h"
#include "platform/workbook/TemplateReport.h"
#include "platform/workbook/Workbook.h"

#include <QFile>
#include <QMap>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using plat::Workbook;

namespace {

using Parts = QMap<QString, QByteArray>;

// The CRC-32 that zip uses, a bit at a time. 0u - (crc & 1u) is all ones when the low bit is set
// and zero otherwise, so the polynomial is applied only then. The cast to quint8 matters where
// char is signed: a byte such as 0xE5 would otherwise spread ones over the upper bits. "123456789"
// gives 0xCBF43926, empty data gives 0.
quint32 crc32Of(const QByteArray &data)
{
    quint32 crc = 0xFFFFFFFFu;
    for (const char c : data) {
        crc ^= quint8(c);
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

// Lowest byte first, as zip wants its numbers: 0x04034b50 in 4 bytes is written 50 4B 03 04. Bits
// above the given width are dropped.
void put(QByteArray &out, quint32 value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out.append(char((value >> (8 * i)) & 0xFF));
}

// A zip archive of stored entries.
QByteArray zipOf(const Parts &parts)
{
    // Two buffers grow side by side: the entries themselves, and the central directory that
    // describes them again and is appended after the last one.
    QByteArray out, directory;
    for (auto it = parts.cbegin(); it != parts.cend(); ++it) {
        const QByteArray name = it.key().toUtf8();
        const QByteArray &data = it.value();
        // Taken before anything of this entry is written, because the directory must point at the
        // start of the local header.
        const quint32 offset = quint32(out.size());
        const quint32 crc = crc32Of(data);
        put(out, 0x04034b50, 4);
        // Version 2.0, no flags, method 0 (stored), then time and date left at zero.
        put(out, 20, 2), put(out, 0, 2), put(out, 0, 2), put(out, 0, 2), put(out, 0, 2);
        // The entry is not compressed, so both sizes are the same number.
        put(out, crc, 4), put(out, quint32(data.size()), 4), put(out, quint32(data.size()), 4);
        put(out, quint32(name.size()), 2), put(out, 0, 2);
        out += name + data;
        put(directory, 0x02014b50, 4);
        put(directory, 20, 2), put(directory, 20, 2), put(directory, 0, 2), put(directory, 0, 2);
        put(directory, 0, 2), put(directory, 0, 2);
        put(directory, crc, 4), put(directory, quint32(data.size()), 4),
            put(directory, quint32(data.size()), 4);
        put(directory, quint32(name.size()), 2), put(directory, 0, 2), put(directory, 0, 2);
        // Disk number, internal and external attributes, then the offset of the local header. The
        // fixed part of a directory record is 46 bytes, that of a local header 30.
        put(directory, 0, 2), put(directory, 0, 2), put(directory, 0, 4), put(directory, offset, 4);
        directory += name;
    }
    // Must be read before the directory is appended: the end record holds the place where the
    // directory begins.
    const quint32 start = quint32(out.size());
    out += directory;
    put(out, 0x06054b50, 4);
    // Two disk numbers, then the entry count twice, for this disk and in total. The record ends
    // with a comment length of zero.
    put(out, 0, 2), put(out, 0, 2), put(out, quint32(parts.size()), 2), put(out, quint32(parts.size()), 2);
    put(out, quint32(directory.size()), 4), put(out, start, 4), put(out, 0, 2);
    return out;
}

// Begins with a space so that it can follow "<Relationships" directly.
const QByteArray RelsNs = R"( xmlns="http://schemas.openxmlformats.org/package/2006/relationships")";
// rId1 is the id by which the sheet in xl/workbook.xml is found, and the target is relative to
// xl/. The two relationships are kept apart so that a case can leave out either one.
const QByteArray SheetRel
    = R"(<Relationship Id="rId1" Target="worksheets/sheet1.xml" )"
      R"(Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet"/>)";
const QByteArray StringsRel
    = R"(<Relationship Id="rId2" Target="sharedStrings.xml" )"
      R"(Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/sharedStrings"/>)";

// The text before the cells is 126 characters long and on one line. The column in the expected
// message for broken sheet XML counts from its start, so a change here moves that number.
QByteArray sheetXml(const QByteArray &cells)
{
    return R"(<?xml version="1.0" encoding="UTF-8"?>)"
           R"(<worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><sheetData>)"
        + cells + "</sheetData></worksheet>";
}

// One sheet "資料": A1 and C1 shared strings (C1 of runs with a phonetic run left
// out), B1 a number, A2 an inline string, B2 a Boolean.
Parts soundParts()
{
    // Shared-string indexes count from 0: index 0 is 名稱 and index 1 is AB. With two strings in the
    // list, index 2 is the first one out of range, which a damaged case uses. The map's order also
    // sets the order of the entries in the archive.
    return Parts {
        { u"[Content_Types].xml"_s,
            R"(<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types"/>)" },
        { u"xl/workbook.xml"_s,
            R"(<workbook xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" )"
            R"(xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships">)"
            R"(<sheets><sheet name="資料" sheetId="1" r:id="rId1"/></sheets></workbook>)" },
        { u"xl/_rels/workbook.xml.rels"_s,
            "<Relationships" + RelsNs + ">" + SheetRel + StringsRel + "</Relationships>" },
        { u"xl/sharedStrings.xml"_s,
            R"(<sst xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" count="2" uniqueCount="2">)"
            R"(<si><t>名稱</t></si><si><r><t>A</t></r><r><t>B</t></r><rPh sb="0" eb="1"><t>x</t></rPh></si></sst>)" },
        { u"xl/worksheets/sheet1.xml"_s,
            sheetXml(
                R"(<row r="1"><c r="A1" t="s"><v>0</v></c><c r="B1"><v>12.5</v></c><c r="C1" t="s"><v>1</v></c></row>)"
                R"(<row r="2"><c r="A2" t="inlineStr"><is><t>行內</t></is></c><c r="B2" t="b"><v>1</v></c></row>)") },
    };
}

class WorkbookLoad : public ::testing::Test {
protected:
    // Returns the full path of the package. The local QFile is closed, and so flushed, when the
    // function returns, before the caller can load the file.
    QString write(const Parts &parts, const QString &name = u"book.xlsx"_s)
    {
        const QString file = dir.path() + u'/' + name;
        QFile out(file);
        // EXPECT and not ASSERT, because a fatal assertion can only stand in a function that
        // returns void.
        EXPECT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(zipOf(parts));
        return file;
    }

    QTemporaryDir dir;
};

} // namespace

// Also the ground for the damaged cases, which change one or two parts of this same package: it
// shows that the hand-built archive loads when nothing is wrong with it.
TEST_F(WorkbookLoad, SoundPackage)
{
    Workbook book;
    book.loadXlsx(write(soundParts()));
    ASSERT_EQ(book.sheetCount(), 1);
    EXPECT_EQ(book.sheetName(1), u"資料"_s);
    EXPECT_EQ(book.cellValue(1, 1), QVariant(u"名稱"_s));
    EXPECT_EQ(book.cellValue(1, 2), QVariant(12.5));
    // The runs "A" and "B" are joined, and the phonetic "x" is not part of the value.
    EXPECT_EQ(book.cellValue(1, 3), QVariant(u"AB"_s));
    EXPECT_EQ(book.cellValue(2, 1), QVariant(u"行內"_s));
    // A Boolean cell reads back as the number 1.
    EXPECT_EQ(book.cellValue(2, 2), QVariant(1.0));
}

TEST_F(WorkbookLoad, DamagedPackagesAreRefusedNamingThePartAndCell)
{
    struct Case {
        const char *what;
        Parts changes; // a null value removes the part
        QString error; // what the message ends with
    };
    // Relationships without the shared strings. With the part gone as well, the first to miss it
    // is a cell, so the message names A1 and not the workbook.
    const QByteArray rels = "<Relationships" + RelsNs + ">" + SheetRel + "</Relationships>";
    // Columns in the messages count characters, not UTF-8 bytes: the broken shared strings are 27
    // characters long but 31 bytes. In the broken sheet, the 126 characters of sheetXml's opening
    // and 35 more up to the end of </row> give column 161. The negative index stands in a row and
    // cell without references, so A1 comes from their position.
    const Case cases[] = {
        { "broken XML in the shared strings",
            { { u"xl/sharedStrings.xml"_s, "<sst><si><t>名稱</t></si><si>" } },
            u"part xl/sharedStrings.xml: XML error at line 1, column 27: Premature end of document."_s },
        { "shared strings named by the workbook but missing", { { u"xl/sharedStrings.xml"_s, QByteArray() } },
            u"missing part xl/sharedStrings.xml (the workbook refers to it)"_s },
        { "no shared strings while cells refer to them",
            { { u"xl/sharedStrings.xml"_s, QByteArray() }, { u"xl/_rels/workbook.xml.rels"_s, rels } },
            u"missing part xl/sharedStrings.xml (cell A1 of xl/worksheets/sheet1.xml refers to it)"_s },
        { "a shared-string index beyond the list",
            { { u"xl/worksheets/sheet1.xml"_s,
                sheetXml(R"(<row r="3"><c r="D3" t="s"><v>2</v></c></row>)") } },
            u"part xl/worksheets/sheet1.xml, cell D3: shared string index \"2\" is not one of the 2 shared "
            u"strings "
            u"of xl/sharedStrings.xml"_s },
        { "a negative shared-string index",
            { { u"xl/worksheets/sheet1.xml"_s, sheetXml(R"(<row><c t="s"><v>-1</v></c></row>)") } },
            u"part xl/worksheets/sheet1.xml, cell A1: shared string index \"-1\" is not one of the 2 shared "
            u"strings "
            u"of xl/sharedStrings.xml"_s },
        { "text in a number cell",
            { { u"xl/worksheets/sheet1.xml"_s,
                sheetXml(R"(<row r="7"><c r="AB7"><v>12 箱</v></c></row>)") } },
            u"part xl/worksheets/sheet1.xml, cell AB7: \"12 箱\" in a number cell"_s },
        { "a Boolean that is neither 0 nor 1",
            { { u"xl/worksheets/sheet1.xml"_s,
                sheetXml(R"(<row r="1"><c r="B1" t="b"><v>Y</v></c></row>)") } },
            u"part xl/worksheets/sheet1.xml, cell B1: \"Y\" in a Boolean cell"_s },
        { "broken sheet XML",
            { { u"xl/worksheets/sheet1.xml"_s, sheetXml(R"(<row r="1"><c r="A1"><v>1</v></row>)") } },
            u"part xl/worksheets/sheet1.xml: XML error at line 1, column 161: Opening and ending tag mismatch."_s },
        { "a bad cell reference",
            { { u"xl/worksheets/sheet1.xml"_s, sheetXml(R"(<row r="1"><c r="1A"><v>1</v></c></row>)") } },
            u"part xl/worksheets/sheet1.xml: cell reference \"1A\" is not valid"_s },
        { "missing sheet part", { { u"xl/worksheets/sheet1.xml"_s, QByteArray() } },
            u"missing part xl/worksheets/sheet1.xml (sheet 資料)"_s },
        { "broken relationships", { { u"xl/_rels/workbook.xml.rels"_s, "<Relationships><Relationship" } },
            u"part xl/_rels/workbook.xml.rels: XML error at line 1, column 28: Premature end of document."_s },
        { "a sheet without its relationship",
            { { u"xl/_rels/workbook.xml.rels"_s,
                "<Relationships" + RelsNs + ">" + StringsRel + "</Relationships>" } },
            u"part xl/workbook.xml: sheet 資料 refers to \"rId1\", which xl/_rels/workbook.xml.rels does not name"_s },
        { "missing workbook part", { { u"xl/workbook.xml"_s, QByteArray() } },
            u"missing part xl/workbook.xml"_s },
    };
    for (const Case &c : cases) {
        Parts parts = soundParts();
        // isNull() is true for QByteArray() but not for an empty literal, so a case could still
        // replace a part with empty content instead of removing it.
        for (auto it = c.changes.cbegin(); it != c.changes.cend(); ++it)
            if (it.value().isNull())
                parts.remove(it.key());
            else
                parts[it.key()] = it.value();
        const QString file = write(parts);
        Workbook book;
        // Gives the workbook a known content before the load, so that the checks after the catch
        // can tell an untouched workbook from one cleared or half filled.
        book.newFile();
        book.setText(1, 1, u"before"_s);
        try {
            book.loadXlsx(file);
            // Reached only when loadXlsx returned normally.
            ADD_FAILURE() << c.what << ": loaded without an error";
        } catch (const plat::Error &e) {
            // The whole message is compared: the common opening with the file's path, then the
            // text of the case.
            EXPECT_EQ(e.message(), QString(u"Workbook "_s + file + u": "_s + c.error)) << c.what;
        }
        EXPECT_EQ(book.sheetCount(), 1) << c.what;
        EXPECT_EQ(book.cellValue(1, 1), QVariant(u"before"_s)) << c.what;
    }
}

TEST_F(WorkbookLoad, DamagedEntryFailsItsCheckSum)
{
    QByteArray bytes = zipOf(soundParts());
    // Entries are stored without compression, so the cell's number can be found in the archive as
    // plain bytes.
    const qsizetype at = bytes.indexOf("12.5");
    ASSERT_GT(at, 0);
    // Turns 12.5 into 92.5. The length and the XML stay valid, so nothing but the checksum written
    // earlier can reveal the change.
    bytes[at] = '9';
    const QString file = dir.path() + u"/flipped.xlsx"_s;
    QFile out(file);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(bytes);
    // Closed by hand because the QFile is still in scope when the workbook is loaded; bytes left
    // in its buffer would make the file look cut short.
    out.close();
    Workbook book;
    try {
        book.loadXlsx(file);
        ADD_FAILURE() << "a damaged entry was loaded";
    } catch (const plat::Error &e) {
        EXPECT_EQ(e.message(),
            u"Workbook "_s + file + u": part xl/worksheets/sheet1.xml: damaged zip entry (CRC mismatch)"_s);
    }
}

// A report from a damaged template raises and writes no output.
TEST_F(WorkbookLoad, ReportFromDamagedTemplateWritesNothing)
{
    Parts parts = soundParts();
    // The relationships still name the part, so the template cannot be loaded.
    parts.remove(u"xl/sharedStrings.xml"_s);
    plat::TemplateReport report;
    report.templateFile = write(parts, u"template.xlsx"_s);
    report.outputFile = dir.path() + u"/out.xlsx"_s;
    EXPECT_THROW(report.run(), plat::Error);
    // No output existed before the run, so a file here could only come from the failed report.
    EXPECT_FALSE(QFile::exists(report.outputFile));
}
