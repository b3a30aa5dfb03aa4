/*
 * Turns a JSON array into job items, all or nothing: the first bad item raises an error and no
 * list is returned. Names are checked here because callers may use them as XML tags.
 */
#include "core/JobJson.h"

#include "platform/Errors.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QXmlStreamReader>

using namespace Qt::StringLiterals;

namespace {

bool validElementName(const QString &name)
{
    if (name.isEmpty())
        return false;
    // Lets the XML parser judge the name as an empty element: "sp01" reads cleanly, "1a" is an
    // error. An error also ends the loop, since atEnd() then turns true.
    QXmlStreamReader reader(u'<' + name + u"/>"_s);
    while (!reader.atEnd())
        reader.readNext();
    return !reader.hasError();
}

} // namespace

QList<JobJsonItem> ParseJobJson(const QString &xText)
{
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(xText.toUtf8(), &parseError);
    if (parseError.error != QJsonParseError::NoError || !document.isArray())
        throw plat::Error(u"jobJson2Xml: not a JSON array: "_s + parseError.errorString());
    QList<JobJsonItem> items;
    for (const QJsonValue &value : document.array()) {
        const QJsonObject o = value.toObject();
        // A missing key gives an empty text and a number its digits. An entry that is no object
        // yields an empty name and so fails the check below.
        const auto text = [&](const QString &key) { return o.value(key).toVariant().toString(); };
        JobJsonItem item { text(u"name"_s), text(u"caption"_s), text(u"ps"_s), text(u"kind"_s),
            text(u"type"_s), text(u"data"_s) };
        if (!validElementName(item.name))
            throw plat::Error(u"jobJson2Xml: invalid element name \""_s + item.name + u'"');
        items.append(item);
    }
    return items;
}
