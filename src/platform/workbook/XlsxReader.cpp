// Loading .xlsx: the workbook's sheets, shared strings and cell values.
//
// Every part read is checked: a part the workbook refers to must be there, its
// XML must be well formed, a shared-string index must be in the list and a
// cell's value must fit its type. Any fault raises plat::Error naming the
// workbook, the part and the cell; nothing is loaded then.
#include "platform/workbook/Workbook.h"

#include "platform/DateTime.h"
#include "platform/Errors.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QXmlStreamReader>
#include <cmath>
#include <zlib.h>

using namespace Qt::StringLiterals;

namespace plat {

namespace {

// Reads an .xlsx package into the sheets of a Workbook. loadXlsx holds the zip archive in memory
// and reads the relationships first, since they tell which part holds the shared strings and each
// sheet; then come the shared strings, the sheet list and the cells of each sheet. CellReader
// turns a cell's raw text into a double or a text according to its type mark. The archive and the
// cell reader keep references to the one Faults object, which must therefore be made first and
// outlive them. The sheets are gathered in local lists and assigned at the very end, so a fault
// leaves the workbook as it was.
const QString WorkbookPart = u"xl/workbook.xml"_s;
const QString WorkbookRelsPart = u"xl/_rels/workbook.xml.rels"_s;
const QString SharedStringsPart = u"xl/sharedStrings.xml"_s;

// Deflate packs at most about 1:1032; a larger claim is a damaged entry.
constexpr qsizetype MaxDeflateRatio = 1100;
// The size limits of an .xlsx sheet; column 16384 is "XFD".
constexpr int MaxRow = 1048576;
constexpr int MaxCol = 16384;

// Raised with the workbook's name in front.
class Faults {
public:
    explicit Faults(const QString &fileName) : m_file(fileName) { }

    // Being noreturn, it lets callers go on after a failed check without a return of their own.
    [[noreturn]] void raise(const QString &text) const
    {
        throw Error(u"Workbook "_s + m_file + u": "_s + text);
    }
    [[noreturn]] void inPart(const QString &part, const QString &text) const
    {
        raise(u"part "_s + part + u": "_s + text);
    }
    [[noreturn]] void inCell(const QString &part, QStringView cell, const QString &text) const
    {
        raise(u"part "_s + part + u", cell "_s + cell + u": "_s + text);
    }
    // The reader's XML error, if it has one.
    void checkXml(const QXmlStreamReader &xml, const QString &part) const
    {
        // The reader's loops also end on an XML error, so without this check after them a part cut
        // off halfway would pass for a short one.
        if (xml.hasError())
            inPart(part,
                u"XML error at line "_s + QString::number(xml.lineNumber()) + u", column "_s
                    + QString::number(xml.columnNumber()) + u": "_s + xml.errorString());
    }

private:
    QString m_file;
};

// The entries of a zip archive (stored or deflated), by name without regard to
// case, as package part names are compared.
class ZipArchive {
public:
    ZipArchive(const QString &fileName, const Faults &faults) : m_faults(faults)
    {
        QFile file(fileName);
        if (!file.open(QIODevice::ReadOnly))
            throw Error(u"Cannot open workbook "_s + fileName + u": "_s + file.errorString());
        // The whole file stays in memory; every position used below is an offset into it.
        m_data = file.readAll();
        if (file.error() != QFileDevice::NoError)
            throw Error(u"Cannot read workbook "_s + fileName + u": "_s + file.errorString());
        // The end record takes at least 22 bytes and may be followed by a comment, so its
        // signature is searched backwards from the last place it fits. A file shorter than that
        // starts below 0 and is refused.
        qsizetype end = m_data.size() - 22;
        while (end >= 0 && le(end, 4) != 0x06054b50)
            --end;
        if (end < 0)
            throw Error(u"Not a workbook: "_s + fileName);
        // The end record holds the number of entries at 10 and the start of the central directory
        // at 16.
        const int count = int(le(end + 10, 2));
        qsizetype at = le(end + 16, 4);
        for (int i = 0; i < count; ++i) {
            if (le(at, 4) != 0x02014b50)
                m_faults.raise(u"damaged zip archive"_s);
            const qsizetype nameLength = le(at + 28, 2);
            if (at + 46 + nameLength > m_data.size())
                m_faults.raise(u"damaged zip archive"_s);
            // Lower-cased for the lookup. If a name occurs twice, the later entry replaces the
            // earlier.
            m_entries.insert(QString::fromUtf8(m_data.mid(at + 46, nameLength)).toLower(), at);
            // An entry is 46 fixed bytes, then its name, extra field and comment.
            // "xl/workbook.xml" with neither of the last two takes 46 + 15 = 61 bytes.
            at += 46 + nameLength + le(at + 30, 2) + le(at + 32, 2);
        }
    }

    bool contains(const QString &name) const { return m_entries.contains(name.toLower()); }

    // The entry's bytes, checked against its size and CRC; raises when it is missing.
    QByteArray read(const QString &name, const QString &missingNote = QString()) const
    {
        const auto it = m_entries.constFind(name.toLower());
        if (it == m_entries.cend())
            m_faults.raise(u"missing part "_s + name + missingNote);
        const qsizetype entry = *it;
        // Method, CRC and sizes come from the central directory, because a local header may hold
        // zeros when the archive was written as a stream.
        const quint32 method = le(entry + 10, 2);
        const quint32 crc = le(entry + 16, 4);
        const qsizetype packed = le(entry + 20, 4);
        const qsizetype size = le(entry + 24, 4);
        const qsizetype local = le(entry + 42, 4);
        if (le(local, 4) != 0x04034b50)
            m_faults.inPart(name, u"damaged zip entry"_s);
        // The local header has its own name and extra lengths, and its extra field may differ from
        // the central one, so the start of the data is worked out from here.
        const qsizetype start = local + 30 + le(local + 26, 2) + le(local + 28, 2);
        if (start + packed > m_data.size())
            m_faults.inPart(name, u"damaged zip entry"_s);
        QByteArray out;
        if (method == 0) {
            if (packed != size)
                m_faults.inPart(name, u"damaged zip entry"_s);
            out = m_data.mid(start, packed);
        } else if (method == 8) {
            // Checked before inflated reserves size bytes, so a small entry cannot claim a huge
            // buffer. 100 packed bytes may claim at most 100 * 1100 + 1024 = 111024.
            if (size > packed * MaxDeflateRatio + 1024)
                m_faults.inPart(name, u"damaged zip entry"_s);
            out = inflated(name, start, packed, size);
        } else {
            m_faults.inPart(name, u"unsupported compression method "_s + QString::number(method));
        }
        // Covers stored and inflated entries alike.
        if (::crc32(0, reinterpret_cast<const Bytef *>(out.constData()), uInt(out.size())) != crc)
            m_faults.inPart(name, u"damaged zip entry (CRC mismatch)"_s);
        return out;
    }

private:
    // Reads a little-endian number of up to 4 bytes. The range check sits here so that callers can
    // follow offsets taken from the file; one that points outside it raises.
    quint32 le(qsizetype at, int bytes) const
    {
        if (at < 0 || at + bytes > m_data.size())
            m_faults.raise(u"damaged zip archive"_s);
        quint32 value = 0;
        // Starts at the highest byte: 50 4B 03 04 becomes 0x04034b50. The cast to quint8 keeps a
        // byte above 0x7f from being extended with its sign.
        for (int i = bytes - 1; i >= 0; --i)
            value = (value << 8) | quint8(m_data[at + i]);
        return value;
    }

    QByteArray inflated(const QString &name, qsizetype start, qsizetype packed, qsizetype size) const
    {
        // Left unfilled, as the buffer is returned only when inflate has written exactly size
        // bytes.
        QByteArray out(size, Qt::Uninitialized);
        z_stream stream {};
        // zlib's input pointer may not be const, but inflate only reads from it.
        stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(m_data.constData() + start));
        stream.avail_in = uInt(packed);
        stream.next_out = reinterpret_cast<Bytef *>(out.data());
        stream.avail_out = uInt(size);
        // Negative window bits mean raw deflate data without a zlib header, which is how zip
        // stores it.
        if (inflateInit2(&stream, -MAX_WBITS) != Z_OK)
            m_faults.inPart(name, u"cannot inflate"_s);
        // Input and output are both complete in memory, so one call must reach the end of the
        // stream. Data longer than size does not reach it, and shorter data fails on total_out.
        const int status = inflate(&stream, Z_FINISH);
        inflateEnd(&stream);
        if (status != Z_STREAM_END || stream.total_out != uLong(size))
            m_faults.inPart(name, u"damaged zip entry"_s);
        return out;
    }

    const Faults &m_faults;
    QByteArray m_data;
    // Lower-cased name to the offset of the entry in the central directory.
    QHash<QString, qsizetype> m_entries;
};

// "B12" -> row 12, column 2; false when ref is not a cell reference.
bool cellPosition(QStringView ref, QPair<int, int> &at)
{
    int col = 0;
    qsizetype i = 0;
    // Letters count in base 26 from A = 1, so "AA" is 1 * 26 + 1 = 27. At most three are taken; a
    // fourth is then found where a digit must be.
    while (i < ref.size() && i < 3 && ref[i] >= u'A' && ref[i] <= u'Z')
        col = col * 26 + (ref[i++].unicode() - 'A' + 1);
    bool ok = false;
    const int row = ref.mid(i).toInt(&ok);
    // The digit test is needed because toInt also accepts a sign: "B+12" would otherwise read as
    // row 12. Three letters can reach 18278, hence the column limit.
    if (i == 0 || i == ref.size() || !ref[i].isDigit() || !ok || row < 1 || row > MaxRow || col > MaxCol)
        return false;
    // Written only on success; on failure the caller's position is unchanged.
    at = { row, col };
    return true;
}

// "B12" from row 12, column 2.
QString cellName(const QPair<int, int> &at)
{
    QString letters;
    // There is no zero digit, hence the col - 1: for 28, 27 % 26 gives B, then 27 / 26 = 1 gives
    // A, so "AB".
    for (int col = at.second; col > 0; col = (col - 1) / 26)
        letters.prepend(QChar(u'A' + (col - 1) % 26));
    return letters + QString::number(at.first);
}

// The text of an element with runs (<t> pieces), up to its end; phonetic runs left out.
QString runText(QXmlStreamReader &xml, QStringView end)
{
    // Starts with the reader on the opening tag and leaves it on the closing one. After an XML
    // error it returns what it has so far, so the caller must call checkXml.
    QString text;
    while (!xml.atEnd()) {
        xml.readNext();
        // Skipped as a whole, because its own <t> pieces would otherwise be added to the text.
        if (xml.isStartElement() && xml.name() == u"rPh")
            xml.skipCurrentElement();
        else if (xml.isStartElement() && xml.name() == u"t")
            text += xml.readElementText();
        else if (xml.isEndElement() && xml.name() == end)
            break;
    }
    return text;
}

struct Relationship {
    // loadXlsx compares only the end of this, so the namespace in front of "/sharedStrings" does
    // not matter.
    QString type;
    QString target; // the part's name in the package
};

// The workbook's relationships by id; targets resolved against the folder "xl".
QHash<QString, Relationship> relationships(const ZipArchive &zip, const Faults &faults)
{
    QHash<QString, Relationship> result;
    QXmlStreamReader xml(zip.read(WorkbookRelsPart));
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement || xml.name() != u"Relationship")
            continue;
        const QXmlStreamAttributes a = xml.attributes();
        // An external target is not a part of the archive.
        if (a.value(QLatin1StringView("TargetMode")) == u"External")
            continue;
        const QString target = a.value(QLatin1StringView("Target")).toString();
        // "worksheets/sheet1.xml" becomes "xl/worksheets/sheet1.xml", "../docProps/a.xml" becomes
        // "docProps/a.xml", and "/xl/a.xml" just loses its slash.
        const QString part = target.startsWith(u'/') ? target.mid(1) : QDir::cleanPath(u"xl/"_s + target);
        result.insert(a.value(QLatin1StringView("Id")).toString(),
            Relationship { a.value(QLatin1StringView("Type")).toString(), part });
    }
    faults.checkXml(xml, WorkbookRelsPart);
    return result;
}

// The shared strings of the part, in order.
QStringList sharedStrings(const ZipArchive &zip, const QString &part, const Faults &faults)
{
    // Cells refer to these by position, so an empty <si> must add an empty string too, or the
    // later indexes would shift.
    QStringList shared;
    QXmlStreamReader xml(zip.read(part, u" (the workbook refers to it)"_s));
    while (!xml.atEnd())
        if (xml.readNext() == QXmlStreamReader::StartElement && xml.name() == u"si")
            shared.append(runText(xml, u"si"));
    faults.checkXml(xml, part);
    return shared;
}

// The shared strings of a workbook: its part, whether it has one, and the list.
struct SharedStrings {
    QString part = SharedStringsPart;
    // Tells a workbook without the part from one whose list is empty, as the two give different
    // errors.
    bool present = false;
    QStringList list;
};

// A cell's value as the workbook holds it: text or a double.
class CellReader {
public:
    CellReader(const SharedStrings &shared, const Faults &faults) : m_shared(shared), m_faults(faults) { }

    QVariant value(
        const QString &part, const QPair<int, int> &at, QStringView type, const QString &text) const
    {
        // Formula text, inline text and error values such as "#N/A" are kept as they stand, spaces
        // included.
        if (type == u"str" || type == u"inlineStr" || type == u"e")
            return text;
        const QString trimmed = text.trimmed();
        if (type == u"s") {
            if (!m_shared.present)
                m_faults.raise(u"missing part "_s + m_shared.part + u" (cell "_s + cellName(at) + u" of "_s
                    + part + u" refers to it)"_s);
            bool ok = false;
            const int index = trimmed.toInt(&ok);
            // With three strings, the indexes 0 to 2 are accepted.
            if (!ok || index < 0 || index >= m_shared.list.size())
                fail(part, at,
                    u"shared string index \""_s + trimmed + u"\" is not one of the "_s
                        + QString::number(m_shared.list.size()) + u" shared strings of "_s + m_shared.part);
            return m_shared.list.at(index);
        }
        if (type == u"b") {
            if (trimmed != u"0" && trimmed != u"1")
                fail(part, at, u"\""_s + text + u"\" in a Boolean cell"_s);
            // Made a double, as an int would count as text in Workbook's type tests.
            return double(trimmed.toInt());
        }
        if (type == u"d") {
            // Both readings are tried and the date with a time is preferred; the cell is refused
            // only when neither works.
            const QDateTime when = QDateTime::fromString(trimmed, Qt::ISODateWithMs);
            const QDate day = QDate::fromString(trimmed, Qt::ISODate);
            if (!when.isValid() && !day.isValid())
                fail(part, at, u"\""_s + text + u"\" in a date cell"_s);
            return when.isValid() ? toTDateTime(when) : toTDateTime(day);
        }
        // A cell without a type mark is a number, the same as "n".
        if (!type.isEmpty() && type != u"n")
            fail(part, at, u"unknown cell type \""_s + type + u'"');
        bool ok = false;
        const double number = trimmed.toDouble(&ok);
        if (!ok || !std::isfinite(number))
            fail(part, at, u"\""_s + text + u"\" in a number cell"_s);
        return number;
    }

private:
    [[noreturn]] void fail(const QString &part, const QPair<int, int> &at, const QString &why) const
    {
        m_faults.inCell(part, cellName(at), why);
    }

    const SharedStrings &m_shared;
    const Faults &m_faults;
};

} // namespace

void Workbook::loadXlsx(const QString &fileName)
{
    const Faults faults(fileName);
    const ZipArchive zip(fileName, faults);
    const QHash<QString, Relationship> rels = relationships(zip, faults);

    SharedStrings shared;
    for (const Relationship &rel : rels)
        if (rel.type.endsWith(u"/sharedStrings"_s)) {
            // The relationship's target replaces the usual part name, as a workbook may keep its
            // strings elsewhere.
            shared.part = rel.target;
            shared.present = true;
        }
    // A package without the relationship may still hold the part by its usual name.
    shared.present = shared.present || zip.contains(shared.part);
    if (shared.present)
        shared.list = sharedStrings(zip, shared.part, faults);

    QList<Sheet> sheets;
    QStringList parts;
    {
        QXmlStreamReader xml(zip.read(WorkbookPart));
        while (!xml.atEnd()) {
            if (xml.readNext() != QXmlStreamReader::StartElement || xml.name() != u"sheet")
                continue;
            const QString name = xml.attributes().value(QLatin1StringView("name")).toString();
            QString id;
            for (const QXmlStreamAttribute &a : xml.attributes())
                if (a.name() == u"id")
                    id = a.value().toString();
            const auto rel = rels.constFind(id);
            if (rel == rels.cend())
                faults.inPart(WorkbookPart,
                    u"sheet "_s + name + u" refers to \""_s + id + u"\", which "_s + WorkbookRelsPart
                        + u" does not name"_s);
            // Both lists grow together: parts[i] is the part of sheets[i].
            sheets.append(Sheet { name, {} });
            parts.append(rel->target);
        }
        faults.checkXml(xml, WorkbookPart);
    }
    if (sheets.isEmpty())
        throw Error(u"No sheets in workbook "_s + fileName);

    const CellReader cells(shared, faults);
    for (qsizetype i = 0; i < sheets.size(); ++i) {
        const QString &part = parts[i];
        QXmlStreamReader xml(zip.read(part, u" (sheet "_s + sheets[i].name + u')'));
        // 0 means that no row or cell has been met yet in this sheet.
        int row = 0, col = 0;
        while (!xml.atEnd()) {
            if (xml.readNext() != QXmlStreamReader::StartElement)
                continue;
            if (xml.name() == u"row") {
                const QStringView r = xml.attributes().value(QLatin1StringView("r"));
                bool ok = true;
                // A row without a number follows the one before it.
                row = r.isEmpty() ? row + 1 : r.toInt(&ok);
                if (!ok || row < 1 || row > MaxRow)
                    faults.inPart(part, u"row number \""_s + r + u"\" is not valid"_s);
                col = 0;
                continue;
            }
            if (xml.name() != u"c")
                continue;
            const QStringView ref = xml.attributes().value(QLatin1StringView("r"));
            // A cell without a reference stands right of the one before it: after C5 comes D5.
            QPair<int, int> at { row, col + 1 };
            if (!ref.isEmpty() && !cellPosition(ref, at))
                faults.inPart(part, u"cell reference \""_s + ref + u"\" is not valid"_s);
            // Happens only when a cell without a reference comes before any row element.
            if (at.first < 1)
                faults.inPart(part, u"a cell outside a row has no reference"_s);
            col = at.second;
            // Copied, because the reader moves on before the type is used.
            const QString type = xml.attributes().value(QLatin1StringView("t")).toString();
            QString text;
            bool found = false;
            // Reads up to the closing </c>. Other children, such as a formula, are passed over, so
            // a formula cell gives its stored result.
            while (!xml.atEnd()) {
                xml.readNext();
                if (xml.isStartElement() && xml.name() == u"v") {
                    text = xml.readElementText();
                    found = true;
                } else if (xml.isStartElement() && xml.name() == u"is") {
                    text = runText(xml, u"is");
                    found = true;
                } else if (xml.isEndElement() && xml.name() == u"c") {
                    break;
                }
            }
            // Checked before the value is used, as the text may be cut off by an error.
            faults.checkXml(xml, part);
            // A cell with formatting but no value is left out, so it does not count in maxRow or
            // maxCol.
            if (found)
                sheets[i].cells[at] = cells.value(part, at, type, text);
        }
        faults.checkXml(xml, part);
    }
    m_sheets = sheets;
    // The former active index might lie beyond the new sheets.
    m_active = 1;
}

} // namespace plat
