#include "core/SqlBuilders.h"

#include "platform/DelphiFormat.h"
#include "platform/DelphiText.h"
#include "platform/db/Query.h"

#include <QObject>

#include <QVariantList>

#include <algorithm>

using namespace Qt::StringLiterals;

QString QuotedStr(const QString &text)
{
    return u'\'' + QString(text).replace(u'\'', u"''"_s) + u'\'';
}

namespace {

const QString CR = u"\r"_s;

bool isArray(const QVariant &value)
{
    const int type = value.typeId();
    return type == QMetaType::QVariantList || type == QMetaType::QStringList;
}

bool isEmptyOrNull(const QVariant &value)
{
    return !value.isValid() || value.typeId() == QMetaType::Nullptr;
}

// The value as text; empty, null and arrays give an empty text.
QString valueText(const QVariant &value)
{
    if (isEmptyOrNull(value) || isArray(value))
        return {};
    switch (value.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
        return plat::floatToStr(value.toDouble());
    case QMetaType::Bool:
        return value.toBool() ? u"True"_s : u"False"_s;
    default:
        return value.toString();
    }
}

QString elementText(const QVariantList &list, int index)
{
    return index >= 0 && index < list.size() ? valueText(list.at(index)) : QString();
}

// A number literal goes in as it is; anything else is quoted so it stays a value.
QString numberOrQuoted(const QString &text)
{
    double number = 0;
    if (text == text.trimmed() && plat::tryStrToFloat(text, number))
        return text;
    return QuotedStr(text);
}

void addToWhere(QString &where, const QString &clause)
{
    if (clause.isEmpty())
        return;
    if (where.isEmpty())
        where = u"Where "_s + clause;
    else
        where = where + u" and "_s + clause;
}

// The non-empty texts of the IN list joined as 'a', 'b', 'c'.
QString joinQuoted(const QStringList &items)
{
    QString joined;
    for (const QString &item : items) {
        if (item.isEmpty())
            continue;
        if (!joined.isEmpty())
            joined += u", "_s;
        joined += QuotedStr(item);
    }
    return joined;
}

QString inItemText(const QVariant &item)
{
    if (isArray(item)) {
        const QVariantList inner = item.toList();
        return inner.isEmpty() ? QString() : valueText(inner.first());
    }
    return valueText(item);
}

} // namespace

void BuildWhere(
    QString &where, const QString &field, const QVariant &value, int kind, int offset, QString &clause)
{
    clause.clear();
    if (kind < 1 || kind > 3)
        return;
    QString low;
    QString high;
    if (isArray(value)) {
        const QVariantList list = value.toList();
        low = elementText(list, offset);
        high = elementText(list, offset + 1);
    } else {
        low = valueText(value);
    }

    const bool isQuoted = kind == 1;
    if (!isQuoted) {
        low = plat::trim(low);
        high = plat::trim(high);
    }
    auto q = [isQuoted](const QString &text) { return isQuoted ? QuotedStr(text) : numberOrQuoted(text); };
    const QString blank = isQuoted ? u" "_s : QString();

    if (!low.isEmpty() && !high.isEmpty()) {
        if (low != high)
            clause = u" ("_s + field + u" Between "_s + q(low) + u" and "_s + q(high) + u") "_s;
        else
            clause = u" ("_s + field + u"="_s + q(low) + u") "_s;
    } else if (!low.isEmpty()) {
        clause = u" ("_s + field + u">="_s + blank + q(low) + u")"_s;
    } else if (!high.isEmpty()) {
        clause = u" ("_s + field + u"<="_s + blank + q(high) + u" OR "_s + field + u" IS NULL )"_s;
    }
    addToWhere(where, clause);
}

void BuildWhereIn(QString &where, const QString &field, const QVariant &values, QString &clause)
{
    clause.clear();
    QStringList items;
    if (isArray(values)) {
        const QVariantList list = values.toList();
        for (int i = 1; i < list.size(); ++i)
            items.append(inItemText(list.at(i)));
    } else {
        items.append(valueText(values));
    }
    const QString joined = joinQuoted(items);
    if (joined.isEmpty())
        return;
    clause = u"("_s + field + u" IN ("_s + joined + u"))"_s;
    addToWhere(where, clause);
}

void BuildWhereInStrings(
    QString &where, const QString &field, const QStringList &lines, const QString &prefix, QString &clause)
{
    clause.clear();
    const QString joined = joinQuoted(lines);
    if (joined.isEmpty())
        return;
    clause = prefix + u"("_s + field + u" IN ("_s + joined + u"))"_s;
    addToWhere(where, clause);
}

void AddWhereCondition(QString &where, const QString &field, const QVariant &value, int kind, QString &clause)
{
    clause.clear();
    switch (GetConditionKind(value)) {
    case 0:
        BuildWhere(where, field, value, kind, 1, clause);
        break;
    case 1:
        BuildWhereIn(where, field, value, clause);
        break;
    default:
        BuildWhere(where, field, value, kind, 0, clause);
        break;
    }
}

int GetConditionKind(const QVariant &value)
{
    if (!isArray(value))
        return -1;
    const QVariantList list = value.toList();
    if (list.isEmpty())
        return -1;
    const QString marker = valueText(list.first());
    if (marker == QString(QChar(5)))
        return 1;
    if (marker == QString(QChar(4)))
        return 0;
    return -1;
}

QString StripOrderDirections(const QString &orderBy)
{
    QString s = orderBy.toUpper();
    s.remove(u" ASC"_s);
    s.remove(u" DESC"_s);
    s.remove(u' ');
    return plat::trim(s);
}

void ListBoxToVarArray(const QStringList &items, const QVariant &first, QVariant &result)
{
    QVariantList list;
    list.reserve(items.size() + 1);
    list.append(first);
    for (const QString &item : items)
        list.append(item);
    result = list;
}

QString JoinLinesWithBars(const QStringList &lines)
{
    return lines.join(u"||"_s);
}

QString BuildInsertSQL(const QString &table, const QStringList &names, int count)
{
    const int n = std::clamp(count, 0, int(names.size()));
    QString nameList;
    QString valueList;
    for (int i = 0; i < n; ++i) {
        if (i > 0) {
            nameList += u", "_s;
            valueList += u", "_s;
        }
        nameList += names.at(i);
        valueList += u':' + names.at(i);
        if ((i + 1) % 5 == 0) {
            nameList += CR;
            valueList += CR;
        }
    }
    return u" INSERT INTO "_s + table + u" ("_s + CR + nameList + u" )"_s + CR + u" VALUES ( "_s + CR
        + valueList + u" )"_s + CR;
}

namespace {

QStringList commaNames(const QString &names)
{
    QStringList out;
    for (const QString &name : names.split(u','))
        out.append(plat::trim(name));
    return out;
}

// Deletes the query with its owner.
class QueryHolder : public QObject {
public:
    QueryHolder(QObject *owner, plat::db::Query *query) : QObject(owner), m_query(query) {}
    ~QueryHolder() override { delete m_query; }

private:
    plat::db::Query *m_query;
};

} // namespace

QString BuildSelectByKeys(plat::db::Dataset *dataSet, const QString &table, const QString &keys, int count)
{
    QString sql = u"SELECT * FROM "_s + table + CR + u" WHERE 1=1 "_s;
    const QStringList names = commaNames(keys);
    for (int i = 0; i < count && i < names.size(); ++i)
        if (const plat::db::Field *field = dataSet ? dataSet->findField(names[i]) : nullptr)
            sql += u" AND "_s + names[i] + u'=' + QuotedStr(field->asString());
    return sql;
}

QString GetKeyValues(plat::db::Dataset *dataSet, const QString &fields, const QString &separator)
{
    QStringList values;
    for (const QString &name : commaNames(fields))
        values.append(plat::trim(dataSet->fieldByName(name).asString()));
    return values.join(separator);
}

QString GetKeyWhere(plat::db::Dataset *dataSet, const QString &fields)
{
    QStringList terms;
    for (const QString &name : commaNames(fields))
        terms.append(name + u'=' + QuotedStr(dataSet->fieldByName(name).asString()));
    return terms.join(u" AND "_s);
}

plat::db::Query *NewADOQuery(QObject *owner, plat::db::Connection *connection)
{
    auto *query = new plat::db::Query(connection);
    if (owner)
        new QueryHolder(owner, query);
    return query;
}
