/*
 * Turns an option text in one of three notations into ordered name/value pairs and reads typed
 * values out of them. The first character after trimming picks the notation: "[" is JSON, "<" is
 * XML, and anything else is split as presets. The readers look their name up through indexOf and
 * interpret the value when asked, so a stored value stays plain text.
 */
#include "jobs/JobOptions.h"

#include "core/JobJson.h"
#include "platform/DelphiText.h"

#include <QXmlStreamReader>

using namespace Qt::StringLiterals;

const QString JobOptions::RangeMark = u"～"_s;

namespace {

// The child elements of the root as pairs; false when the text is no XML with that root.
bool xmlPairs(const QString &text, const QString &root, JobOptions::Pairs &pairs)
{
    QXmlStreamReader reader(text);
    if (!reader.readNextStartElement() || reader.name() != root)
        return false;
    // The braces evaluate left to right, so the name is taken before readElementText moves the
    // reader on to the end tag. Nested elements add their text to the value of the outer one.
    while (reader.readNextStartElement())
        pairs.append(
            { reader.name().toString(), reader.readElementText(QXmlStreamReader::IncludeChildElements) });
    // The loop also ends at broken XML, so the error has to be asked for here; parse then drops
    // the pairs gathered up to the break.
    return !reader.hasError();
}

} // namespace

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
        // An item without "=" or with nothing before it is skipped. Only the first "=" splits:
        // "a=b=c" gives the name a and the value "b=c", whose spaces are kept.
        if (at > 0)
            pairs.append({ plat::trim(item.left(at)), item.mid(at + 1) });
    }
    return JobOptions(pairs);
}

qsizetype JobOptions::indexOf(const QString &xName) const
{
    const QString wanted = plat::trim(xName);
    // With a repeated name the first pair wins, for the readers and for set alike.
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
    if (at >= 0)
        m_pairs[at].second = xValue;
    else
        m_pairs.append({ xName, xValue });
}

QString JobOptions::text(const QString &xName, const QString &xDefault) const
{
    const qsizetype at = indexOf(xName);
    return at >= 0 ? m_pairs[at].second : xDefault;
}

bool JobOptions::flag(const QString &xName, bool xDefault) const
{
    const qsizetype at = indexOf(xName);
    if (at < 0)
        return xDefault;
    const QString value = plat::trim(m_pairs[at].second);
    return value.compare(u"Y"_s, Qt::CaseInsensitive) == 0 || value == u"1"_s
        || value.compare(u"True"_s, Qt::CaseInsensitive) == 0;
}

std::pair<QString, QString> JobOptions::range(const QString &xName) const
{
    const QString value = text(xName);
    // The range mark goes before the comma, so "1,2～3" gives "1,2" and "3".
    qsizetype at = value.indexOf(RangeMark);
    qsizetype width = RangeMark.size();
    if (at < 0) {
        at = value.indexOf(u',');
        width = 1;
    }
    if (at < 0)
        return { plat::trim(value), QString() };
    return { plat::trim(value.left(at)), plat::trim(value.mid(at + width)) };
}

QStringList JobOptions::list(const QString &xName) const
{
    QStringList values;
    for (const QString &item : text(xName).split(u',', Qt::SkipEmptyParts))
        if (!plat::trim(item).isEmpty())
            values.append(plat::trim(item));
    return values;
}
