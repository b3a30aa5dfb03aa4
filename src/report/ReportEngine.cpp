/*
 * Turns a layout plus datasets and variables into finished pages measured in millimetres.
 * prepare() hands the visible layout pages that are not sub-reports to a PageBuilder, which builds
 * each band as a piece with its own coordinates and places the pieces down the paper, opening a
 * new page when one overflows. Texts are resolved through evaluate() and value() while a band is
 * built, so they read the row the datasets stand on at that moment. The builder also writes LINE#
 * and the object name for error texts back into the Report. Page numbers are filled in last, once
 * the page count is known.
 */
#include "report/ReportEngine.h"

#include "platform/DateTime.h"
#include "platform/Errors.h"
#include "platform/FormatText.h"
#include "platform/NumberText.h"
#include "platform/Variants.h"
#include "platform/db/Dataset.h"
#include "report/ReportRender.h"

#include <limits>

using namespace Qt::StringLiterals;

namespace plat::report {

namespace {

// Page numbers are known only when every page is built: the texts carry these
// marks until then.
const QString kPageMark = u"\x01PAGE\x01"_s;
// The \x01 on both ends keeps a mark apart from ordinary layout text and lets prepare() pass over
// texts without one by a single search.
const QString kTotalMark = u"\x01TOTAL\x01"_s;

// Doubles and dates go through the platform's default formats instead of QVariant's own
// conversion; other types fall through to toString(). A null or invalid value prints as empty
// text.
QString printText(const QVariant &v)
{
    if (!v.isValid() || v.isNull())
        return QString();
    if (v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Float)
        return plat::floatToStr(v.toDouble());
    if (v.typeId() == QMetaType::QDate)
        return plat::defaultDateText(v.toDate());
    if (v.typeId() == QMetaType::QDateTime)
        return plat::defaultDateTimeText(v.toDateTime());
    return v.toString();
}

// FormatDateTime's pattern letters in Qt's: m is the month, n the minute.
QString qtDatePattern(const QString &pattern)
{
    // Walks the pattern one letter at a time: yyyy-mm-dd hh:nn becomes yyyy-MM-dd hh:mm. Case is
    // ignored on input, so M and m both give the month and H gives h.
    QString out;
    bool quoted = false;
    for (QChar c : pattern) {
        // Either quote mark opens or closes a literal and comes out as the single quote, the one
        // Qt understands. Letters between the marks are copied without translation.
        if (c == u'"' || c == u'\'') {
            quoted = !quoted;
            out += u'\'';
            continue;
        }
        if (quoted) {
            out += c;
            continue;
        }
        switch (c.toLower().unicode()) {
        case 'm':
            out += u'M';
            break;
        case 'n':
            out += u'm';
            break;
        case 'y':
            out += u'y';
            break;
        case 'd':
            out += u'd';
            break;
        case 'h':
            out += u'h';
            break;
        case 's':
            out += u's';
            break;
        case 'z':
            out += u'z';
            break;
        default:
            // Other letters are quoted so that Qt does not take them for its own pattern letters:
            // the T in yyyy-mm-ddThh comes out as 'T'.
            if (c.isLetter())
                out += u'\'' + QString(c) + u'\'';
            else
                out += c;
        }
    }
    return out;
}

} // namespace

Report::Report() = default;
Report::~Report() = default;

// Keys are upper-cased here and in dataset(), which makes the lookup case-insensitive. A second
// call with the same name replaces the pointer, and a stored null looks to dataset() like an
// unknown name.
void Report::setDataset(const QString &name, db::Dataset *dataset)
{
    m_datasets.insert(name.toUpper(), dataset);
}

db::Dataset *Report::dataset(const QString &name) const
{
    return m_datasets.value(name.toUpper(), nullptr);
}

void Report::clearDatasets()
{
    m_datasets.clear();
}

// Shares the map with the row counter: forEachRow() overwrites LINE# while it runs and puts the
// earlier value back afterwards.
void Report::setVariable(const QString &name, const QVariant &value)
{
    m_variables.insert(name.toUpper(), value);
}

QVariant Report::variable(const QString &name) const
{
    return m_variables.value(name.toUpper());
}

bool Report::hasVariable(const QString &name) const
{
    return m_variables.contains(name.toUpper());
}

void Report::clearVariables()
{
    m_variables.clear();
}

// Like the setters below, this writes into the layout itself, so the change also holds for later
// prepare() calls until a layout is loaded again.
bool Report::setObjectVisible(const QString &name, bool visible)
{
    ReportObject *object = findObject(name);
    if (object)
        object->visible = visible;
    return object != nullptr;
}

bool Report::setObjectPrintable(const QString &name, bool printable)
{
    ReportObject *object = findObject(name);
    if (object)
        object->printable = printable;
    return object != nullptr;
}

// The top is measured from the band's top edge, not the paper's. moveTop() shifts the rectangle
// and keeps its height.
bool Report::setObjectTop(const QString &name, double topMm)
{
    ReportObject *object = findObject(name);
    if (object)
        object->rect.moveTop(topMm);
    return object != nullptr;
}

bool Report::setPageHeight(const QString &pageName, double heightMm)
{
    ReportPage *page = layout.findPage(pageName);
    if (page)
        page->paperHeight = heightMm;
    return page != nullptr;
}

bool Report::setPageVisible(const QString &pageName, bool visible)
{
    ReportPage *page = layout.findPage(pageName);
    if (page)
        page->visible = visible;
    return page != nullptr;
}

// Tries the page marks first, then dataset fields, then variables, and raises an error when none
// matches. Fields give their raw value here; evaluate() is the one that shows display text.
QVariant Report::value(const QString &expression) const
{
    const QString expr = expression.trimmed();
    const QString upper = expr.toUpper();
    if (upper == u"PAGE#"_s)
        return kPageMark;
    if (upper == u"TOTALPAGES#"_s)
        return kTotalMark;
    const qsizetype dot = expr.indexOf(u'.');
    // The dot counts only when the part before it names a known dataset. Otherwise the whole
    // expression goes on to the variables, so a variable name may itself contain a dot.
    if (dot > 0) {
        if (db::Dataset *ds = dataset(expr.left(dot).trimmed())) {
            QString fieldName = expr.mid(dot + 1).trimmed();
            if (fieldName.size() >= 2 && fieldName.startsWith(u'"') && fieldName.endsWith(u'"'))
                fieldName = fieldName.mid(1, fieldName.size() - 2);
            // A closed dataset ends in the same error as a missing field.
            db::Field *field = ds->active() ? ds->findField(fieldName) : nullptr;
            if (!field)
                throw Error(u"Report object "_s + m_objectName + u": dataset "_s + expr.left(dot).trimmed()
                    + u" has no field "_s + fieldName);
            // Being at both ends at once means the dataset has no rows. The field exists but has
            // nothing to show, so the result is an invalid value, which prints as empty.
            return ds->eof() && ds->bof() ? QVariant() : field->value();
        }
    }
    if (hasVariable(expr))
        return variable(expr);
    throw Error(u"Report object "_s + m_objectName + u": unknown expression ["_s + expr + u"]"_s);
}

// Copies plain text and replaces each bracketed part: "No. [qryMain.TG002] / [FRANGE]" gives "No.
// ", the field's display text, " / " and the variable's text. An expression ends at the first
// closing bracket, so brackets cannot be nested. A closing bracket outside an expression is plain
// text.
QString Report::evaluate(const QString &text) const
{
    QString out;
    qsizetype at = 0;
    while (at < text.size()) {
        const qsizetype open = text.indexOf(u'[', at);
        if (open < 0) {
            out += text.mid(at);
            break;
        }
        const qsizetype close = text.indexOf(u']', open + 1);
        if (close < 0)
            throw Error(u"Report object "_s + m_objectName + u": unclosed [ in "_s + text);
        out += text.mid(at, open - at);
        const QString expr = text.mid(open + 1, close - open - 1);
        const qsizetype dot = expr.indexOf(u'.');
        db::Dataset *ds = dot > 0 ? dataset(expr.left(dot).trimmed()) : nullptr;
        // value() is called here for its checks, not its result: it raises an error when the
        // dataset is closed or lacks the field. Without it, findField() below could return null
        // and be dereferenced.
        if (ds) {
            // Fields show their display text (date and month handlers of the forms).
            value(expr);
            QString fieldName = expr.mid(dot + 1).trimmed();
            if (fieldName.startsWith(u'"') && fieldName.endsWith(u'"'))
                fieldName = fieldName.mid(1, fieldName.size() - 2);
            out += ds->eof() && ds->bof() ? QString() : ds->findField(fieldName)->displayText();
        } else {
            out += printText(value(expr));
        }
        at = close + 1;
    }
    return out;
}

// Builds the pages of one layout page (and the bands of sub-reports).
class PageBuilder {
public:
    // One builder serves a whole prepare() run and appends to the same report. buildPage() resets
    // the state that belongs to one layout page.
    PageBuilder(Report &report, PreparedReport &out) : m_report(report), m_out(out) { }

    void buildPage(int designIndex, const ReportPage &page)
    {
        m_page = &page;
        m_designIndex = designIndex;
        m_endless = m_report.layout.endlessHeight;
        m_footer = nullptr;
        m_header = nullptr;
        m_width = page.printWidth() - page.marginLeft - page.marginRight;
        // The first visible header and the first visible footer win; further ones on the page are
        // not printed, since runBands() passes over both types.
        for (const auto &band : page.bands) {
            if (!band->visible)
                continue;
            if (band->type == BandType::PageFooter && !m_footer)
                m_footer = band.get();
            if (band->type == BandType::PageHeader && !m_header)
                m_header = band.get();
        }
        // startPage(true) has already placed the titles above the page header, so runBands() is
        // told to leave them out; otherwise they would print twice.
        startPage(true);
        runBands(
            page, m_width, [this](Piece &&piece) { place(std::move(piece)); }, false);
        finishPage();
    }

private:
    struct Piece {
        // The height is what moves the next band down, whether or not the items fill it.
        double height = 0;
        std::vector<PreparedItem> items; // relative to the band's top-left corner
    };
    using Sink = std::function<void(Piece &&)>;

    // Headers and footers are placed once per page by startPage() and finishPage(), and child
    // bands follow their parent in emitBand(), so the row loop must skip them.
    static bool printsOnItsOwn(const ReportBand &band)
    {
        return band.visible && band.type != BandType::PageHeader && band.type != BandType::PageFooter
            && band.type != BandType::Child;
    }

    // Title, data bands in file order (each master followed per row by its
    // details), summary.
    void runBands(const ReportPage &page, double width, const Sink &sink, bool titles = true)
    {
        // Sub-reports take the default and print their titles here, as they do not pass through
        // startPage().
        for (const auto &band : page.bands)
            if (titles && band->visible && band->type == BandType::ReportTitle)
                emitBand(page, *band, width, sink);
        for (size_t i = 0; i < page.bands.size(); ++i) {
            const ReportBand &band = *page.bands[i];
            if (!printsOnItsOwn(band) || band.type == BandType::ReportTitle
                || band.type == BandType::ReportSummary)
                continue;
            // A detail band after a master is printed from that master's row loop. The check
            // ignores visibility, so hiding a master hides its details too instead of letting them
            // run alone.
            if (band.type == BandType::DetailData && i > 0 && hasMasterBefore(page, i))
                continue;
            // A master owns the visible details up to the next master. With bands M1 D1 D2 M2 D3,
            // each row of M1 is followed by the rows of D1 and D2, and each row of M2 by those of
            // D3.
            std::vector<const ReportBand *> details;
            for (size_t j = i + 1; j < page.bands.size() && page.bands[j]->type != BandType::MasterData; ++j)
                if (page.bands[j]->type == BandType::DetailData && page.bands[j]->visible)
                    details.push_back(page.bands[j].get());
            // Details ahead of the first master run one after another; keeping the list would
            // repeat the later ones for each row of the first.
            if (band.type == BandType::DetailData)
                details.clear();
            forEachRow(band, [&] {
                emitBand(page, band, width, sink);
                for (const ReportBand *detail : details)
                    forEachRow(*detail, [&] { emitBand(page, *detail, width, sink); });
            });
        }
        for (const auto &band : page.bands)
            if (band->visible && band->type == BandType::ReportSummary)
                emitBand(page, *band, width, sink);
    }

    static bool hasMasterBefore(const ReportPage &page, size_t index)
    {
        for (size_t j = 0; j < index; ++j)
            if (page.bands[j]->type == BandType::MasterData)
                return true;
        return false;
    }

    void forEachRow(const ReportBand &band, const std::function<void()> &each)
    {
        // A band without a dataset prints exactly once; one with a closed or empty dataset prints
        // nothing.
        if (band.dataset.isEmpty()) {
            each();
            return;
        }
        db::Dataset *ds = m_report.dataset(band.dataset);
        if (!ds)
            throw Error(u"Report band "_s + band.name + u": unknown dataset "_s + band.dataset);
        if (!ds->active())
            return;
        // Detail loops run inside a master's row, so the count is saved and restored: a master's
        // child band printed after them, or its next use of LINE#, must not see a detail's number.
        // If LINE# was not set before, it stays behind as an invalid value and prints as empty.
        const QVariant savedLine = m_report.variable(u"LINE#"_s);
        int line = 0;
        for (ds->first(); !ds->eof(); ds->next()) {
            m_report.setVariable(u"LINE#"_s, ++line);
            each();
        }
        // Leaves the dataset on its first row rather than past the end, so a summary or last
        // footer that names its fields reads that row.
        ds->first();
        m_report.setVariable(u"LINE#"_s, savedLine);
    }

    void emitBand(
        const ReportPage &page, const ReportBand &band, double width, const Sink &sink, int depth = 0)
    {
        // The band goes to the sink before its child is built, so the child lands directly below
        // it and may fall on the next page.
        sink(buildBand(band, width));
        if (band.child.isEmpty())
            return;
        const ReportBand *child = page.findBand(band.child);
        if (!child || child->type != BandType::Child)
            throw Error(u"Report band "_s + band.name + u": no child band "_s + band.child);
        // Child bands that name each other would recurse without end; the depth count turns that
        // into an error.
        if (depth > 16)
            throw Error(u"Report band "_s + band.name + u": child bands run in a circle"_s);
        // A hidden child ends the chain, so its own child is not printed either.
        if (child->visible)
            emitBand(page, *child, width, sink, depth + 1);
    }

    PreparedItem baseItem(const ReportObject &object, PreparedItem::Kind kind) const
    {
        PreparedItem item;
        item.kind = kind;
        item.rect = object.rect;
        item.printable = object.printable;
        // An empty font name or a size of 0 means the object takes the layout's font settings.
        item.fontFamily = object.fontFamily.isEmpty() ? m_report.layout.fontFamily : object.fontFamily;
        item.fontSize = object.fontSize > 0 ? object.fontSize : m_report.layout.fontSize;
        item.bold = object.bold;
        item.italic = object.italic;
        item.alignment = object.alignment;
        item.wordWrap = object.wordWrap;
        item.frame = object.frame;
        item.lineWidth = object.lineWidth;
        return item;
    }

    QString objectText(const ReportObject &object) const
    {
        const QString text = object.text;
        // A format can apply only when the text is one expression and nothing else: "[A.B]"
        // qualifies, "No. [A.B]" does not. The raw value is needed for that, as display text is
        // already formatted.
        const bool single = text.startsWith(u'[') && text.endsWith(u']') && text.count(u'[') == 1;
        if (single && (!object.numberFormat.isEmpty() || !object.dateFormat.isEmpty())) {
            const QVariant v = m_report.value(text.mid(1, text.size() - 2));
            // The number format is tried before the date format. A value that suits neither, such
            // as a null, falls through to evaluate() and prints unformatted.
            if (!object.numberFormat.isEmpty() && plat::isNumberValue(v))
                return plat::format(object.numberFormat, { v.toDouble() });
            if (!object.dateFormat.isEmpty()
                && (v.typeId() == QMetaType::QDate || v.typeId() == QMetaType::QDateTime))
                return v.toDateTime().toString(qtDatePattern(object.dateFormat));
        }
        return m_report.evaluate(text);
    }

    Piece buildBand(const ReportBand &band, double width)
    {
        Piece piece;
        piece.height = band.height;
        for (const auto &objectPtr : band.objects) {
            const ReportObject &object = *objectPtr;
            if (!object.visible)
                continue;
            // value() and evaluate() name this object in their errors, so it must be set before
            // the object is added. An unnamed object is reported under its band.
            m_report.m_objectName = object.name.isEmpty() ? band.name : object.name;
            addObject(object, band, width, piece);
        }
        m_report.m_objectName.clear();
        // A stretching band grows to its lowest item but does not shrink below its design height.
        for (const PreparedItem &item : piece.items)
            if (band.stretch)
                piece.height = qMax(piece.height, item.rect.bottom());
        return piece;
    }

    void addObject(const ReportObject &object, const ReportBand &band, double width, Piece &piece)
    {
        switch (object.type) {
        case ObjectType::Text: {
            PreparedItem item = baseItem(object, PreparedItem::Text);
            item.text = objectText(object);
            // Only the text's own box grows; objects below it in the band keep their positions.
            if (band.stretch && item.wordWrap)
                item.rect.setHeight(qMax(item.rect.height(), textHeightMm(item)));
            piece.items.push_back(std::move(item));
            break;
        }
        case ObjectType::Line:
            piece.items.push_back(baseItem(object, PreparedItem::Line));
            break;
        case ObjectType::Rect:
            piece.items.push_back(baseItem(object, PreparedItem::Rect));
            break;
        case ObjectType::Picture: {
            PreparedItem item = baseItem(object, PreparedItem::Image);
            item.image = object.field.isEmpty() ? object.image : fieldImage(object.field);
            // An item without a picture is dropped, so it takes no part in stretching or page
            // breaks.
            if (!item.image.isNull())
                piece.items.push_back(std::move(item));
            break;
        }
        case ObjectType::Barcode39:
        case ObjectType::QrCode: {
            // Empty data leaves the code out instead of passing an empty string to the encoder.
            const QString data = m_report.evaluate(object.text);
            if (data.isEmpty())
                break;
            PreparedItem item = baseItem(object, PreparedItem::Matrix);
            item.square = object.type == ObjectType::QrCode;
            item.matrix = item.square ? barcode::qrCode(data.toUtf8(), object.qrLevel, object.qrVersion)
                                      : barcode::code39(data, 1);
            piece.items.push_back(std::move(item));
            break;
        }
        case ObjectType::SubReport:
            addSubReport(object, width, piece);
            break;
        case ObjectType::Columns:
            addColumns(object, piece);
            break;
        }
    }

    QImage fieldImage(const QString &expression) const
    {
        const QVariant v = m_report.value(expression);
        QImage image;
        // Image bytes in the field are tried first. If they do not decode, or the value is of
        // another type, its text is taken as a file name; when that fails too, the image stays
        // null and addObject() leaves it out.
        if (v.typeId() == QMetaType::QByteArray && image.loadFromData(v.toByteArray()))
            return image;
        const QString file = v.toString().trimmed();
        if (!file.isEmpty())
            image.load(file);
        return image;
    }

    void addSubReport(const ReportObject &object, double width, Piece &piece)
    {
        const ReportPage *sub = m_report.layout.findPage(object.subReportPage);
        // This catches a page that contains itself directly. Longer circles among sub-report pages
        // are stopped by the depth count below, which allows eight levels.
        if (!sub || sub == m_page)
            throw Error(
                u"Report object "_s + object.name + u": no sub-report page "_s + object.subReportPage);
        if (++m_subDepth > 8)
            throw Error(u"Report object "_s + object.name + u": sub-reports nest too deep"_s);
        // Without a width of its own, the sub-report takes what is left of the band: 190 wide with
        // left at 20 gives 170.
        const double subWidth = object.rect.width() > 0 ? object.rect.width() : width - object.rect.left();
        double y = object.rect.top();
        // The sub-report's bands are stacked into the parent's piece instead of going to the page.
        // With top at 5 and bands 8 and 12 high, they land at 5 and 13 and y ends at 25. Page
        // breaks are decided later, when place() gets the whole piece.
        runBands(*sub, subWidth, [&](Piece &&part) {
            for (PreparedItem &item : part.items) {
                item.rect.translate(object.rect.left(), y);
                piece.items.push_back(std::move(item));
            }
            y += part.height;
        });
        --m_subDepth;
        // The parent band grows to hold the sub-report even when it is not set to stretch.
        piece.height = qMax(piece.height, y);
    }

    void addColumns(const ReportObject &object, Piece &piece)
    {
        // Adds one line of cells, either the labels or the current row; repeating it per row is
        // left to the band's own dataset.
        db::Dataset *ds = m_report.dataset(object.dataset);
        if (!ds)
            throw Error(u"Report object "_s + object.name + u": unknown dataset "_s + object.dataset);
        QList<db::Field *> fields;
        QList<double> weights;
        double total = 0;
        for (db::Field *field : ds->fields()) {
            if (!field->visible)
                continue;
            const int chars = field->displayWidth > 0 ? field->displayWidth
                : field->size() > 0                   ? field->size()
                                                      : 10;
            // Labels count double, and the weight is kept between 4 and 40 so that one long field
            // cannot crowd out the rest. Weights 10 and 40 in a box 100 wide give columns of 20
            // and 80.
            const double weight
                = qBound(4.0, double(qMax<qsizetype>(chars, field->label().size() * 2)), 40.0);
            fields.append(field);
            weights.append(weight);
            total += weight;
        }
        double x = object.rect.left();
        const bool hasRow = !(ds->eof() && ds->bof());
        for (int i = 0; i < fields.size(); ++i) {
            PreparedItem item = baseItem(object, PreparedItem::Text);
            item.rect = QRectF(
                x, object.rect.top(), object.rect.width() * weights[i] / total, object.rect.height());
            x += item.rect.width();
            item.text = object.header ? fields[i]->label() : hasRow ? fields[i]->displayText() : QString();
            // Numeric columns are right-aligned in the header as well, so labels stand over their
            // figures. The vertical alignment is kept.
            if (plat::db::isNumericType(fields[i]->dataType()))
                item.alignment = (item.alignment & ~Qt::AlignHorizontal_Mask) | Qt::AlignRight;
            piece.items.push_back(std::move(item));
        }
    }

    double limit() const
    {
        // The lowest y a band may reach, from the paper's top edge. On a 297 page with a bottom
        // margin of 10 and a footer of 15 that is 272. Endless paper has no limit, so place() puts
        // each band at once.
        if (m_endless)
            return std::numeric_limits<double>::infinity();
        const double footer = m_footer ? m_footer->height : 0;
        return m_page->printHeight() - m_page->marginBottom - footer;
    }

    // The first page of a run starts with the title, above the page header.
    void startPage(bool first = false)
    {
        // The page must be in the list before anything is placed, since put() adds to the last
        // one.
        PreparedPage page;
        page.designIndex = m_designIndex;
        page.designName = m_page->name;
        page.width = m_page->printWidth();
        page.height = m_page->printHeight();
        m_out.pages.push_back(std::move(page));
        m_y = m_page->marginTop;
        m_bodyTop = m_y;
        if (first) {
            // A title taller than the page continues on pages that have their header.
            const size_t pages = m_out.pages.size();
            for (const auto &band : m_page->bands)
                if (band->visible && band->type == BandType::ReportTitle)
                    emitBand(*m_page, *band, m_width, [this](Piece &&piece) { place(std::move(piece)); });
            // If the title ran over, newPage() has already put the header on the current page and
            // set m_bodyTop; going on would print the header twice.
            if (m_out.pages.size() != pages)
                return;
        }
        if (m_header)
            put(buildBand(*m_header, m_width));
        m_bodyTop = m_y;
    }

    void finishPage()
    {
        PreparedPage &page = m_out.pages.back();
        // The height is taken before the footer is placed, because put() moves m_y on by the
        // footer's height.
        if (m_endless)
            page.height = m_y + (m_footer ? m_footer->height : 0) + m_page->marginBottom;
        if (m_footer) {
            // On fixed paper the footer sits just above the bottom margin however full the page
            // is; on endless paper it follows the last band.
            m_y = m_endless ? m_y : limit();
            put(buildBand(*m_footer, m_width));
        }
    }

    void put(Piece &&piece)
    {
        std::vector<PreparedItem> &items = m_out.pages.back().items;
        // Turns band coordinates into paper coordinates. There is no check for room here, so
        // headers and footers can use it without starting a page.
        for (PreparedItem &item : piece.items) {
            item.rect.translate(m_page->marginLeft, m_y);
            items.push_back(std::move(item));
        }
        m_y += piece.height;
    }

    void newPage()
    {
        // The old page must be finished first, as the footer goes to the last page in the list.
        // Header and footer are built at the break and show the row current then.
        finishPage();
        startPage();
    }

    // Places a band, moving it to a new page when it does not fit, and cutting
    // a band taller than a page between its objects.
    void place(Piece &&piece)
    {
        // Absorbs rounding in summed heights, so a band that fits exactly is not pushed to a new
        // page.
        const double eps = 1e-6;
        while (true) {
            if (m_y + piece.height <= limit() + eps) {
                put(std::move(piece));
                return;
            }
            // Something already stands in the body, so a fresh page is tried first. At m_bodyTop
            // the band already has the whole body and must be cut.
            if (m_y > m_bodyTop + eps) {
                newPage();
                continue;
            }
            const double room = limit() - m_y;
            // The cut moves up to the top of an item it would slice, if that item fits the room by
            // itself. With room 100 and an item from 90 to 110, the cut is 90 and the item starts
            // the next page at 0.
            double cut = room;
            for (const PreparedItem &item : piece.items)
                if (item.rect.top() < cut && item.rect.bottom() > cut + eps && item.rect.height() <= room)
                    cut = item.rect.top();
            // Overlapping items can pull the cut to the very top: room 100 with items 90 to 110
            // and then 0 to 95 goes to 90, then 0. An empty head would make no progress, so the
            // full room is used.
            if (cut <= eps)
                cut = room;
            Piece head, rest;
            head.height = cut;
            rest.height = piece.height - cut;
            for (PreparedItem &item : piece.items) {
                // Items are not clipped: one that starts above the cut goes whole to this page,
                // even if it reaches below.
                if (item.rect.top() < cut - eps) {
                    head.items.push_back(std::move(item));
                } else {
                    item.rect.translate(0, -cut);
                    rest.items.push_back(std::move(item));
                }
            }
            put(std::move(head));
            newPage();
            // The loop repeats with the remainder, which may itself need cutting.
            piece = std::move(rest);
        }
    }

    Report &m_report;
    PreparedReport &m_out;
    const ReportPage *m_page = nullptr;
    const ReportBand *m_header = nullptr;
    const ReportBand *m_footer = nullptr;
    int m_designIndex = 0;
    // Counts the sub-reports being built inside one another.
    int m_subDepth = 0;
    bool m_endless = false;
    double m_width = 0;
    // The next free position on the current page, measured from the paper's top edge.
    double m_y = 0;
    // Where the body starts, below title and header; place() compares it with m_y to see whether
    // the page holds any band yet.
    double m_bodyTop = 0;
};

PreparedReport Report::prepare()
{
    // Runs before the layout is read, so the handler can still change pages, objects, datasets,
    // variables and copies.
    if (onBeginDoc)
        onBeginDoc(*this);
    PreparedReport out;
    out.copies = qMax(1, layout.copies);
    PageBuilder builder(*this, out);
    for (int i = 0; i < layout.pageCount(); ++i) {
        const ReportPage &page = *layout.page(i);
        // Sub-report pages are skipped here and reached only through the objects that name them.
        if (page.visible && !page.subReport)
            builder.buildPage(i, page);
    }
    // Numbers run on through all layout pages: if the first gives 3 pages and the second 2, the
    // second starts at 4 of 5.
    const QString total = QString::number(out.pages.size());
    for (size_t n = 0; n < out.pages.size(); ++n) {
        const QString number = QString::number(n + 1);
        for (PreparedItem &item : out.pages[n].items)
            if (item.kind == PreparedItem::Text && item.text.contains(u'\x01'))
                item.text.replace(kPageMark, number).replace(kTotalMark, total);
    }
    return out;
}

} // namespace plat::report
