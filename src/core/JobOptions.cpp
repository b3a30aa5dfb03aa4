/*
 * Converts between job options as ordered name/value pairs and their stored texts. On the writing
 * side the static value functions make each control's text, appendElement puts it into a DOM tree
 * and xmlText serializes that tree through writeNode. On the reading side parse picks the format
 * by the first character and fills the pairs, and the readers interpret a value only when asked.
 * Lookups go through indexOf, so where a name occurs twice the first pair counts.
 */
#include "core/JobOptions.h"

#include "core/JobJson.h"
#include "platform/TrimText.h"

#include <QDomDocument>
#include <QDomElement>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

using namespace Qt::StringLiterals;

const QString JobOptions::RangeMark = u"～"_s;

namespace {

// The child elements of the root as pairs; false when the text is no XML with that root.
bool xmlPairs(const QString &text, const QString &root, JobOptions::Pairs &pairs)
{
    // The root name is compared with case. Pairs may already be filled when a later error makes
    // this return false, so the caller must drop them then.
    QXmlStreamReader reader(text);
    if (!reader.readNextStartElement() || reader.name() != root)
        return false;
    // readElementText consumes the element up to its end tag, nested text included, which leaves
    // the reader ready for the next sibling. Attributes are not read.
    while (reader.readNextStartElement())
        pairs.append(
            { reader.name().toString(), reader.readElementText(QXmlStreamReader::IncludeChildElements) });
    return !reader.hasError();
}

void writeNode(QXmlStreamWriter &writer, const QDomNode &node)
{
    // CDATA is written as ordinary escaped text, so both forms read back as the same value.
    if (node.isText() || node.isCDATASection()) {
        writer.writeCharacters(node.nodeValue());
        return;
    }
    // Comments and processing instructions are left out, and a null node writes nothing.
    if (!node.isElement())
        return;
    const QDomElement element = node.toElement();
    writer.writeStartElement(element.tagName());
    static const QStringList first { u"Caption"_s, u"PS"_s, u"Kind"_s, u"Type"_s };
    QStringList names;
    // The DOM's attribute map promises no order, so the names are collected and sorted before
    // writing.
    const QDomNamedNodeMap attributes = element.attributes();
    for (int i = 0; i < attributes.count(); ++i)
        names.append(attributes.item(i).nodeName());
    // Listed names come first in list order, the others follow alphabetically: Zeta, Type, Abc,
    // Caption becomes Caption, Type, Abc, Zeta. Equal names compare false, as std::sort requires.
    std::sort(names.begin(), names.end(), [](const QString &a, const QString &b) {
        const qsizetype ia = first.indexOf(a), ib = first.indexOf(b);
        if (ia >= 0 || ib >= 0)
            return ib < 0 || (ia >= 0 && ia < ib);
        return a < b;
    });
    for (const QString &name : names)
        writer.writeAttribute(name, element.attribute(name));
    for (QDomNode child = element.firstChild(); !child.isNull(); child = child.nextSibling())
        writeNode(writer, child);
    writer.writeEndElement();
}

} // namespace

OptionKind JobOptions::kindOf(const QString &xClassName, QString *xStored)
{
    // Several classes may share a kind, so the stored name tells more than the kind: "tcombobox"
    // gives ComboBox with "TComboBox" as its stored name.
    static const std::pair<const char16_t *, OptionKind> kinds[] { { u"TztComboBox", OptionKind::ComboBox },
        { u"TztCheckBox", OptionKind::CheckBox }, { u"TCheckBox", OptionKind::CheckBox },
        { u"TZTRange", OptionKind::Range }, { u"TZTBtnEdit", OptionKind::ButtonEdit },
        { u"TZTDBEdit", OptionKind::DbEdit }, { u"TEdit", OptionKind::Edit },
        { u"TComboBox", OptionKind::ComboBox }, { u"TztMultiSelect", OptionKind::MultiSelect } };
    for (const auto &[name, kind] : kinds) {
        const QString stored = QString::fromUtf16(name);
        if (stored.compare(xClassName, Qt::CaseInsensitive) == 0) {
            if (xStored)
                *xStored = stored;
            return kind;
        }
    }
    // Cleared so that the caller does not keep a name from an earlier call.
    if (xStored)
        xStored->clear();
    return OptionKind::None;
}

QString JobOptions::comboValue(int xItemIndex)
{
    // Index 0 is stored as "1"; -1, no selection, becomes "0" and reads back as -1.
    return QString::number(xItemIndex + 1);
}

bool JobOptions::comboIndex(const QString &xValue, int &xIndex)
{
    bool ok = false;
    const int index = plat::trim(xValue).toInt(&ok) - 1;
    // On a text that is no number xIndex keeps the caller's value.
    if (ok)
        xIndex = index;
    return ok;
}

QString JobOptions::checkValue(bool xChecked)
{
    return xChecked ? u"Y"_s : u"N"_s;
}

bool JobOptions::isChecked(const QString &xValue)
{
    // Case matters here, unlike in flag(): "y" leaves the box unticked.
    return plat::trim(xValue) == u"Y";
}

QString JobOptions::rangeValue(const QString &xFrom, const QString &xTo)
{
    return xFrom + RangeMark + xTo;
}

std::pair<QString, QString> JobOptions::rangeParts(const QString &xValue)
{
    // The first mark splits, and a comma counts only when there is no mark: "a,b～c" gives "a,b"
    // and "c", while "1,5" gives "1" and "5".
    qsizetype at = xValue.indexOf(RangeMark);
    qsizetype width = RangeMark.size();
    if (at < 0) {
        at = xValue.indexOf(u',');
        width = 1;
    }
    if (at < 0)
        return { xValue, QString() };
    return { xValue.left(at), xValue.mid(at + width) };
}

QString JobOptions::listValue(const QStringList &xValues)
{
    // Nothing is escaped, so a value holding a comma reads back as two.
    return xValues.join(u',');
}

QStringList JobOptions::listValues(const QString &xValue)
{
    // Items keep their blanks here; list() trims them.
    return xValue.split(u',', Qt::SkipEmptyParts);
}

void JobOptions::appendElement(QDomElement &xRoot, const OptionElement &xElement)
{
    // The new nodes must come from the document that owns the root.
    QDomDocument doc = xRoot.ownerDocument();
    QDomElement child = doc.createElement(xElement.name);
    child.setAttribute(u"Caption"_s, xElement.caption);
    child.setAttribute(u"PS"_s, xElement.shown);
    child.setAttribute(u"Kind"_s, xElement.kind);
    child.setAttribute(u"Type"_s, xElement.type);
    // An empty value adds no text node; the element still reads back as a pair with an empty
    // value.
    if (!xElement.value.isEmpty())
        child.appendChild(doc.createTextNode(xElement.value));
    xRoot.appendChild(child);
}

QString JobOptions::xmlText(const QDomDocument &xDoc)
{
    QString text;
    QXmlStreamWriter writer(&text);
    // Starting at the root element leaves out any XML declaration.
    writeNode(writer, xDoc.documentElement());
    return text;
}

JobOptions JobOptions::parse(const QString &xText, const QString &xRoot, QString *xError)
{
    const QString text = plat::trim(xText);
    Pairs pairs;
    if (xError)
        xError->clear();
    if (text.isEmpty())
        return JobOptions();
    if (text.startsWith(u'[')) {
        try {
            // ParseJobJson finishes before the first pair is added, so a failure leaves none
            // behind. Only name and data are kept.
            for (const JobJsonItem &item : ParseJobJson(text))
                pairs.append({ item.name, item.data });
        } catch (const std::exception &e) {
            if (xError)
                *xError = QString::fromUtf8(e.what());
            return JobOptions();
        }
        return JobOptions(pairs);
    }
    if (text.startsWith(u'<')) {
        if (xmlPairs(text, xRoot, pairs))
            return JobOptions(pairs);
        if (xError)
            *xError = u"not an option text of "_s + xRoot + u": "_s + text.left(60);
        return JobOptions();
    }
    for (const QString &item : text.split(u"||"_s)) {
        const qsizetype at = item.indexOf(u'=');
        // The first "=" splits, and items without a name or "=" are skipped without an error:
        // "a=1||b=x=y||=z||c" gives a = "1" and b = "x=y". The name is trimmed, the value is not.
        if (at > 0)
            pairs.append({ plat::trim(item.left(at)), item.mid(at + 1) });
    }
    return JobOptions(pairs);
}

qsizetype JobOptions::indexOf(const QString &xName) const
{
    const QString wanted = plat::trim(xName);
    for (qsizetype i = 0; i < m_pairs.size(); ++i)
        if (m_pairs[i].first.compare(wanted, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

bool JobOptions::contains(const QString &xName) const
{
    return indexOf(xName) >= 0;
}

void JobOptions::set(const QString &xName, const QString &xValue)
{
    const qsizetype at = indexOf(xName);
    // An existing pair keeps its place and its spelling of the name; only the value changes.
    if (at >= 0)
        m_pairs[at].second = xValue;
    else
        m_pairs.append({ xName, xValue });
}

QString JobOptions::text(const QString &xName, const QString &xDefault) const
{
    const qsizetype at = indexOf(xName);
    // The default stands in for an absent name only; a present but empty value is returned as it
    // is.
    return at >= 0 ? m_pairs[at].second : xDefault;
}

bool JobOptions::flag(const QString &xName, bool xDefault) const
{
    const qsizetype at = indexOf(xName);
    if (at < 0)
        return xDefault;
    // A present name with any other value, even an empty one, is false whatever the default.
    const QString value = plat::trim(m_pairs[at].second);
    return value.compare(u"Y"_s, Qt::CaseInsensitive) == 0 || value == u"1"_s
        || value.compare(u"True"_s, Qt::CaseInsensitive) == 0;
}

std::pair<QString, QString> JobOptions::range(const QString &xName) const
{
    const auto [from, to] = rangeParts(text(xName));
    return { plat::trim(from), plat::trim(to) };
}

QStringList JobOptions::list(const QString &xName) const
{
    QStringList values;
    for (const QString &item : text(xName).split(u',', Qt::SkipEmptyParts))
        if (!plat::trim(item).isEmpty())
            values.append(plat::trim(item));
    return values;
}
