/*
 * Reads a report layout from XML into pages, bands and objects, and looks them up by name
 * afterwards. A LayoutReader walks the document once from top to bottom, one method per nesting
 * level, and raises an error at the first fault. Both load methods read into a fresh layout and
 * take it over only when reading has succeeded, so a failed load leaves the current one as it was.
 * Names that point to other bands, pages or datasets are stored as text and resolved when the
 * report is run.
 */
#include "report/ReportLayout.h"

#include "platform/Errors.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QXmlStreamReader>

using namespace Qt::StringLiterals;

namespace plat::report {

bool ReportObject::loadFromFile(const QString &file)
{
    // The name is kept even when loading fails. The image is emptied first, so an empty file name
    // cannot leave an earlier picture behind.
    fileName = file;
    image = QImage();
    return !file.isEmpty() && image.load(file);
}

ReportBand *ReportPage::findBand(const QString &name) const
{
    // The first match wins, ignoring case. An empty name would match an unnamed band, so
    // emitBand() tests for an empty child name before it asks.
    for (const auto &band : bands)
        if (band->name.compare(name, Qt::CaseInsensitive) == 0)
            return band.get();
    return nullptr;
}

namespace {

// Reads one layout document; every fault names the line it was found on.
class LayoutReader {
public:
    // The reader fills the layout passed in and does not own it. The source appears only in error
    // texts; the folder is the base for relative picture paths.
    LayoutReader(ReportLayout &layout, const QByteArray &xml, const QString &source, const QString &folder)
        : m_layout(layout), m_xml(xml), m_source(source), m_folder(folder)
    {
    }

    void read()
    {
        // Also catches input that is not XML at all or is empty, as no start element is found
        // then.
        if (!m_xml.readNextStartElement() || m_xml.name() != u"report"_s)
            fail(u"the document is not a report layout"_s);
        // Attributes belong to the element the stream stands on, so they must be read before the
        // loop moves on to the first page.
        m_layout.fontFamily = text(u"font"_s);
        m_layout.fontSize = number(u"fontSize"_s, 10);
        // The fraction is cut off and the result raised to at least 1: 2.9 gives 2 copies, 0 gives
        // 1.
        m_layout.copies = qMax(1, int(number(u"copies"_s, 1)));
        m_layout.endlessHeight = flag(u"endlessHeight"_s, false);
        while (m_xml.readNextStartElement()) {
            if (m_xml.name() != u"page"_s)
                fail(u"unknown element <"_s + m_xml.name() + u">"_s);
            m_layout.pages.push_back(readPage());
        }
        // Broken XML makes the element loops here and in readPage() and readBand() simply stop.
        // This check turns that into an error instead of a shortened layout.
        if (m_xml.hasError())
            fail(m_xml.errorString());
    }

private:
    [[noreturn]] void fail(const QString &what) const
    {
        // Gives the line the stream has reached, which for an object's text may be below its
        // opening tag.
        throw Error(u"Report layout "_s + m_source + u", line "_s + QString::number(m_xml.lineNumber())
            + u": "_s + what);
    }

    QString text(const QString &name, const QString &def = QString()) const
    {
        // The default stands in only for a missing attribute. One that is present but empty comes
        // back empty, so orientation="" or align="" is an error, while number() and flag() take
        // empty as their default.
        const auto attributes = m_xml.attributes();
        return attributes.hasAttribute(name) ? attributes.value(name).toString() : def;
    }

    double number(const QString &name, double def) const
    {
        const QString value = text(name);
        if (value.isEmpty())
            return def;
        bool ok = false;
        const double result = value.toDouble(&ok);
        if (!ok)
            fail(u"attribute "_s + name + u" is not a number: "_s + value);
        return result;
    }

    bool flag(const QString &name, bool def) const
    {
        // Case does not matter, so True and TRUE are accepted. Anything besides true, false, 1 and
        // 0 is an error rather than a silent default.
        const QString value = text(name).toLower();
        if (value.isEmpty())
            return def;
        if (value == u"true"_s || value == u"1"_s)
            return true;
        if (value == u"false"_s || value == u"0"_s)
            return false;
        fail(u"attribute "_s + name + u" is not true or false: "_s + value);
    }

    std::unique_ptr<ReportPage> readPage()
    {
        auto page = std::make_unique<ReportPage>();
        page->name = text(u"name"_s);
        page->paperWidth = number(u"width"_s, 210);
        page->paperHeight = number(u"height"_s, 297);
        const QString orientation = text(u"orientation"_s, u"portrait"_s);
        if (orientation != u"portrait"_s && orientation != u"landscape"_s)
            fail(u"unknown orientation "_s + orientation);
        page->landscape = orientation == u"landscape"_s;
        const QString margins = text(u"margins"_s);
        // Without the attribute the page keeps the margins it was created with. "10,15,10,20" sets
        // left 10, top 15, right 10 and bottom 20; spaces around the numbers are allowed, an empty
        // part is not.
        if (!margins.isEmpty()) {
            const QStringList parts = margins.split(u',');
            QList<double> values;
            for (const QString &part : parts) {
                bool ok = false;
                values.append(part.trimmed().toDouble(&ok));
                if (!ok)
                    fail(u"margins are not numbers: "_s + margins);
            }
            if (values.size() != 4)
                fail(u"margins take four numbers (left, top, right, bottom): "_s + margins);
            page->marginLeft = values[0];
            page->marginTop = values[1];
            page->marginRight = values[2];
            page->marginBottom = values[3];
        }
        page->visible = flag(u"visible"_s, true);
        page->subReport = flag(u"subreport"_s, false);
        // readBand() consumes its element up to the closing tag, so the next step lands on the
        // following band.
        while (m_xml.readNextStartElement()) {
            if (m_xml.name() != u"band"_s)
                fail(u"unknown element <"_s + m_xml.name() + u"> in a page"_s);
            page->bands.push_back(readBand());
        }
        return page;
    }

    BandType bandType(const QString &name) const
    {
        static const QList<QPair<QString, BandType>> types = { { u"reportTitle"_s, BandType::ReportTitle },
            { u"pageHeader"_s, BandType::PageHeader }, { u"masterData"_s, BandType::MasterData },
            { u"detailData"_s, BandType::DetailData }, { u"pageFooter"_s, BandType::PageFooter },
            { u"reportSummary"_s, BandType::ReportSummary }, { u"child"_s, BandType::Child } };
        // Type names must match exactly, including case. A band without a type arrives here as an
        // empty name and is refused.
        for (const auto &[text, type] : types)
            if (text == name)
                return type;
        fail(u"unknown band type "_s + name);
    }

    std::unique_ptr<ReportBand> readBand()
    {
        auto band = std::make_unique<ReportBand>();
        band->type = bandType(text(u"type"_s));
        band->name = text(u"name"_s);
        band->height = number(u"height"_s, 10);
        band->visible = flag(u"visible"_s, true);
        band->stretch = flag(u"stretch"_s, false);
        band->dataset = text(u"dataset"_s);
        // Kept as a name, so a child may stand later in the file than its parent. Whether it
        // exists is checked by emitBand() while printing.
        band->child = text(u"child"_s);
        // Without a dataset the row loop would print the detail once under each master row. A
        // master may lack one and then prints once.
        if (band->type == BandType::DetailData && band->dataset.isEmpty())
            fail(u"a detailData band needs a dataset"_s);
        while (m_xml.readNextStartElement())
            band->objects.push_back(readObject());
        return band;
    }

    ObjectType objectType(const QString &name) const
    {
        static const QList<QPair<QString, ObjectType>> types
            = { { u"text"_s, ObjectType::Text }, { u"line"_s, ObjectType::Line },
                  { u"rect"_s, ObjectType::Rect }, { u"picture"_s, ObjectType::Picture },
                  { u"barcode39"_s, ObjectType::Barcode39 }, { u"qrcode"_s, ObjectType::QrCode },
                  { u"subreport"_s, ObjectType::SubReport }, { u"columns"_s, ObjectType::Columns } };
        // For objects the element name itself gives the type, unlike bands, which carry it in an
        // attribute. Case matters here too.
        for (const auto &[text, type] : types)
            if (text == name)
                return type;
        fail(u"unknown object <"_s + name + u">"_s);
    }

    Qt::Alignment alignment() const
    {
        Qt::Alignment result;
        // Starts from no flags and adds one horizontal and one vertical flag, so the result has
        // exactly one of each. Without attributes the text is left-aligned and vertically centred.
        const QString h = text(u"align"_s, u"left"_s), v = text(u"valign"_s, u"center"_s);
        if (h == u"left"_s)
            result |= Qt::AlignLeft;
        else if (h == u"center"_s)
            result |= Qt::AlignHCenter;
        else if (h == u"right"_s)
            result |= Qt::AlignRight;
        else
            fail(u"unknown align "_s + h);
        if (v == u"top"_s)
            result |= Qt::AlignTop;
        else if (v == u"center"_s)
            result |= Qt::AlignVCenter;
        else if (v == u"bottom"_s)
            result |= Qt::AlignBottom;
        else
            fail(u"unknown valign "_s + v);
        return result;
    }

    std::unique_ptr<ReportObject> readObject()
    {
        auto object = std::make_unique<ReportObject>();
        object->type = objectType(m_xml.name().toString());
        object->name = text(u"name"_s);
        object->rect = QRectF(
            number(u"left"_s, 0), number(u"top"_s, 0), number(u"width"_s, 0), number(u"height"_s, 0));
        object->visible = flag(u"visible"_s, true);
        object->printable = flag(u"printable"_s, true);
        object->fontFamily = text(u"font"_s);
        // 0 marks the size as not set; baseItem() then uses the layout's size.
        object->fontSize = number(u"fontSize"_s, 0);
        object->bold = flag(u"bold"_s, false);
        object->italic = flag(u"italic"_s, false);
        object->alignment = alignment();
        object->wordWrap = flag(u"wordWrap"_s, false);
        object->frame = flag(u"frame"_s, false);
        object->lineWidth = number(u"lineWidth"_s, 0.2);
        object->numberFormat = text(u"numberFormat"_s);
        object->dateFormat = text(u"dateFormat"_s);
        object->field = text(u"field"_s);
        object->subReportPage = text(u"page"_s);
        object->dataset = text(u"dataset"_s);
        object->header = flag(u"header"_s, false);
        // The level and version are checked on each object, whatever its type, so a bad value is
        // an error even on a line.
        const QString level = text(u"level"_s, u"M"_s);
        static const QString levels = u"LMQH"_s;
        if (level.size() != 1 || !levels.contains(level))
            fail(u"unknown QR level "_s + level);
        // The position in LMQH becomes the enum value: L is 0, M is 1, Q is 2, H is 3. The
        // enumerators must keep that order. The check above rules out an index of -1.
        object->qrLevel = barcode::QrErrorCorrection(levels.indexOf(level));
        object->qrVersion = int(number(u"version"_s, 0));
        if (object->qrVersion < 0 || object->qrVersion > 40)
            fail(u"unknown QR version "_s + text(u"version"_s));
        const QString file = text(u"file"_s);
        if (!file.isEmpty()) {
            // Relative paths are taken from the layout's folder, so a layout can be moved together
            // with its pictures. With no folder given, the path is used as it stands.
            const QString path
                = QDir::isRelativePath(file) && !m_folder.isEmpty() ? QDir(m_folder).filePath(file) : file;
            object->loadFromFile(path); // a missing picture prints as nothing, as a missing logo should
        }
        // Only the presence of the name is checked here; addSubReport() looks for the page itself
        // when the band is built.
        if (object->type == ObjectType::SubReport && object->subReportPage.isEmpty())
            fail(u"a subreport needs a page"_s);
        if (object->type == ObjectType::Columns && object->dataset.isEmpty())
            fail(u"columns need a dataset"_s);
        // Must come after the attributes are read, because it moves the stream to the closing tag,
        // where they are gone. A child element inside an object is an error.
        object->text = m_xml.readElementText(QXmlStreamReader::ErrorOnUnexpectedElement);
        if (m_xml.hasError())
            fail(m_xml.errorString());
        return object;
    }

    ReportLayout &m_layout;
    QXmlStreamReader m_xml;
    QString m_source;
    QString m_folder;
};

} // namespace

void ReportLayout::clear()
{
    // Restores the same values read() assumes for missing attributes. Pointers handed out earlier
    // by page() or the find methods are invalid afterwards, as the pages own what they point to.
    pages.clear();
    fileName.clear();
    fontFamily.clear();
    fontSize = 10;
    copies = 1;
    endlessHeight = false;
}

void ReportLayout::loadFromFile(const QString &file)
{
    QFile in(file);
    if (!in.open(QIODevice::ReadOnly))
        throw Error(u"Cannot open report layout "_s + file + u": "_s + in.errorString());
    const QByteArray xml = in.readAll();
    ReportLayout fresh;
    // The file's own folder is passed on for relative pictures. If reading raises an error, only
    // the fresh layout is lost.
    LayoutReader(fresh, xml, file, QFileInfo(file).absolutePath()).read();
    take(fresh);
    // Must follow take(), whose clear() empties the file name.
    fileName = file;
}

void ReportLayout::loadFromData(const QByteArray &xml, const QString &folder)
{
    // Afterwards the file name is empty, since the layout did not come from a file.
    ReportLayout fresh;
    LayoutReader(fresh, xml, u"(data)"_s, folder).read();
    take(fresh);
}

void ReportLayout::take(ReportLayout &other)
{
    // Pages are moved, not copied, so the other layout gives them up. A field added to the layout
    // must be carried over here as well, or loading will drop it.
    clear();
    pages = std::move(other.pages);
    fontFamily = other.fontFamily;
    fontSize = other.fontSize;
    copies = other.copies;
    endlessHeight = other.endlessHeight;
}

ReportPage *ReportLayout::page(int index) const
{
    // An index out of range gives null, so callers need not test it beforehand.
    return index >= 0 && index < pageCount() ? pages[size_t(index)].get() : nullptr;
}

ReportPage *ReportLayout::findPage(const QString &name) const
{
    // Names are compared without case, and the first page in file order wins when a name occurs
    // twice.
    for (const auto &page : pages)
        if (page->name.compare(name, Qt::CaseInsensitive) == 0)
            return page.get();
    return nullptr;
}

ReportBand *ReportLayout::findBand(const QString &name) const
{
    // Searches across pages. emitBand() asks the page itself instead, so a child is found only on
    // its parent's page.
    for (const auto &page : pages)
        if (ReportBand *band = page->findBand(name))
            return band;
    return nullptr;
}

ReportObject *ReportLayout::findObject(const QString &name) const
{
    // Objects may be unnamed, so without this test an empty name would match the first of them and
    // a setter would change an unrelated object.
    if (name.isEmpty())
        return nullptr;
    for (const auto &page : pages)
        for (const auto &band : page->bands)
            for (const auto &object : band->objects)
                if (object->name.compare(name, Qt::CaseInsensitive) == 0)
                    return object.get();
    return nullptr;
}

} // namespace plat::report
