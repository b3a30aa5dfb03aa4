// Loading .xlsx: the workbook's sheets, shared strings and cell values.
#include "platform/workbook/Workbook.h"

#include "platform/Errors.h"

#include <QFile>
#include <QHash>
#include <QXmlStreamReader>
#include <zlib.h>

using namespace Qt::StringLiterals;

namespace plat {

namespace {

quint32 le(const QByteArray &data, qsizetype at, int bytes)
{
    if (at < 0 || at + bytes > data.size())
        throw Error(u"Damaged zip archive"_s);
    quint32 value = 0;
    for (int i = bytes - 1; i >= 0; --i)
        value = (value << 8) | quint8(data[at + i]);
    return value;
}

// The entries of a zip archive (stored or deflated), by name.
class ZipArchive {
public:
    explicit ZipArchive(const QString &fileName)
    {
        QFile file(fileName);
        if (!file.open(QIODevice::ReadOnly))
            throw Error(u"Cannot open workbook "_s + fileName);
        m_data = file.readAll();
        qsizetype end = m_data.size() - 22;
        while (end >= 0 && le(m_data, end, 4) != 0x06054b50)
            --end;
        if (end < 0)
            throw Error(u"Not a workbook: "_s + fileName);
        const int count = int(le(m_data, end + 10, 2));
        qsizetype at = le(m_data, end + 16, 4);
        for (int i = 0; i < count; ++i) {
            if (le(m_data, at, 4) != 0x02014b50)
                throw Error(u"Damaged zip archive"_s);
            const qsizetype nameLength = le(m_data, at + 28, 2);
            m_entries.insert(QString::fromUtf8(m_data.mid(at + 46, nameLength)), at);
            at += 46 + nameLength + le(m_data, at + 30, 2) + le(m_data, at + 32, 2);
        }
    }

    // The entry's bytes; empty when there is none.
    QByteArray read(const QString &name) const
    {
        const auto it = m_entries.constFind(name);
        if (it == m_entries.cend())
            return {};
        const qsizetype entry = *it;
        const quint32 method = le(m_data, entry + 10, 2);
        const qsizetype packed = le(m_data, entry + 20, 4);
        const qsizetype size = le(m_data, entry + 24, 4);
        const qsizetype local = le(m_data, entry + 42, 4);
        const qsizetype start = local + 30 + le(m_data, local + 26, 2) + le(m_data, local + 28, 2);
        if (start + packed > m_data.size())
            throw Error(u"Damaged zip archive"_s);
        if (method == 0)
            return m_data.mid(start, packed);
        if (method != 8)
            throw Error(u"Unsupported compression in "_s + name);
        QByteArray out(size, Qt::Uninitialized);
        z_stream stream {};
        stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(m_data.constData() + start));
        stream.avail_in = uInt(packed);
        stream.next_out = reinterpret_cast<Bytef *>(out.data());
        stream.avail_out = uInt(size);
        if (inflateInit2(&stream, -MAX_WBITS) != Z_OK)
            throw Error(u"Cannot inflate "_s + name);
        const int status = inflate(&stream, Z_FINISH);
        inflateEnd(&stream);
        if (status != Z_STREAM_END || stream.total_out != uLong(size))
            throw Error(u"Damaged entry "_s + name);
        return out;
    }

private:
    QByteArray m_data;
    QHash<QString, qsizetype> m_entries;
};

// "B12" -> row 12, column 2.
QPair<int, int> cellPosition(QStringView ref)
{
    int col = 0, i = 0;
    while (i < ref.size() && ref[i].isLetter())
        col = col * 26 + (ref[i++].toUpper().unicode() - 'A' + 1);
    return { ref.mid(i).toInt(), col };
}

// The text of an element with runs (<t> pieces), up to its end.
QString runText(QXmlStreamReader &xml, QStringView end)
{
    QString text;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement() && xml.name() == u"t")
            text += xml.readElementText();
        else if (xml.isEndElement() && xml.name() == end)
            break;
    }
    return text;
}

} // namespace

void Workbook::loadXlsx(const QString &fileName)
{
    const ZipArchive zip(fileName);

    QStringList shared;
    {
        QXmlStreamReader xml(zip.read(u"xl/sharedStrings.xml"_s));
        while (!xml.atEnd())
            if (xml.readNext() == QXmlStreamReader::StartElement && xml.name() == u"si")
                shared.append(runText(xml, u"si"));
    }
    QMap<QString, QString> targets;
    {
        QXmlStreamReader xml(zip.read(u"xl/_rels/workbook.xml.rels"_s));
        while (!xml.atEnd())
            if (xml.readNext() == QXmlStreamReader::StartElement && xml.name() == u"Relationship") {
                QString target = xml.attributes().value(QLatin1StringView("Target")).toString();
                if (target.startsWith(u'/'))
                    target = target.mid(1);
                else
                    target = u"xl/"_s + target;
                targets.insert(xml.attributes().value(QLatin1StringView("Id")).toString(), target);
            }
    }
    QList<Sheet> sheets;
    QStringList files;
    {
        QXmlStreamReader xml(zip.read(u"xl/workbook.xml"_s));
        while (!xml.atEnd())
            if (xml.readNext() == QXmlStreamReader::StartElement && xml.name() == u"sheet") {
                QString id;
                for (const QXmlStreamAttribute &a : xml.attributes())
                    if (a.name() == u"id")
                        id = a.value().toString();
                sheets.append(Sheet { xml.attributes().value(QLatin1StringView("name")).toString(), {} });
                files.append(targets.value(id));
            }
    }
    if (sheets.isEmpty())
        throw Error(u"No sheets in workbook "_s + fileName);
    for (qsizetype i = 0; i < sheets.size(); ++i) {
        QXmlStreamReader xml(zip.read(files[i]));
        while (!xml.atEnd()) {
            if (xml.readNext() != QXmlStreamReader::StartElement || xml.name() != u"c")
                continue;
            const QPair<int, int> at = cellPosition(xml.attributes().value(QLatin1StringView("r")));
            const QString type = xml.attributes().value(QLatin1StringView("t")).toString();
            QString value;
            bool found = false;
            while (!xml.atEnd()) {
                xml.readNext();
                if (xml.isStartElement() && xml.name() == u"v") {
                    value = xml.readElementText();
                    found = true;
                } else if (xml.isStartElement() && xml.name() == u"is") {
                    value = runText(xml, u"is");
                    found = true;
                } else if (xml.isEndElement() && xml.name() == u"c") {
                    break;
                }
            }
            if (!found)
                continue;
            if (type == u"s")
                sheets[i].cells[at] = shared.value(value.toInt());
            else if (type == u"str" || type == u"inlineStr")
                sheets[i].cells[at] = value;
            else if (type == u"b")
                sheets[i].cells[at] = double(value.toInt());
            else
                sheets[i].cells[at] = value.toDouble();
        }
        if (xml.hasError())
            throw Error(u"Damaged sheet "_s + files[i] + u": "_s + xml.errorString());
    }
    m_sheets = sheets;
    m_active = 1;
}

} // namespace plat
