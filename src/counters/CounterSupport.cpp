/*
 * Turns the loosely typed arguments of counter calls into lists, texts and numbers, edits
 * "name=value" lists, and prepares and reads queries. The text and number conversions take an
 * unassigned variant as empty or zero but raise for Null and arrays, so a wrong argument does not
 * pass as a default. A query goes through a fixed order: setTextQuery loads the text and resets
 * the parameters, the caller binds values and opens it, and the field readers then work on the
 * current row. No state is kept between calls; queries and lists belong to the caller.
 */
#include "counters/CounterSupport.h"

#include "core/Global.h"
#include "core/SqlRunner.h"
#include "platform/Codepage.h"
#include "platform/DateTime.h"
#include "platform/Errors.h"
#include "platform/NumberText.h"
#include "platform/db/Types.h"

#include <vector>

using namespace Qt::StringLiterals;

namespace counters {

bool isArray(const QVariant &value)
{
    return value.typeId() == QMetaType::QVariantList || value.typeId() == QMetaType::QStringList;
}

QVariantList arrayOf(const QVariant &value)
{
    if (!isArray(value))
        throw plat::Error(u"Invalid argument"_s);
    // A QStringList is accepted as well; toList turns its entries into variants.
    return value.toList();
}

QVariant element(const QVariant &array, int index)
{
    const QVariantList items = arrayOf(array);
    if (index < 0 || index >= items.size())
        throw plat::Error(u"Variant or safe array index out of bounds"_s);
    return items.at(index);
}

namespace {

[[noreturn]] void cannotConvert(const QVariant &value, const QString &target)
{
    // Null is tested first, since a null variant can still carry a type name that would mislead in
    // the message.
    const QString from = plat::db::isNull(value) ? u"Null"_s
        : isArray(value)                         ? u"Array Variant"_s
                                                 : QString::fromLatin1(value.typeName());
    throw plat::Error(u"Could not convert variant of type ("_s + from + u") into type ("_s + target + u')');
}

} // namespace

QString variantText(const QVariant &value)
{
    // Tested before Null, so that an unassigned variant gives an empty text instead of raising.
    if (!value.isValid())
        return QString();
    if (plat::db::isNull(value) || isArray(value))
        cannotConvert(value, u"OleStr"_s);
    switch (value.typeId()) {
    case QMetaType::Bool:
        // Written out because QVariant itself would give "true" and "false" in lower case.
        return value.toBool() ? u"True"_s : u"False"_s;
    case QMetaType::Double:
    case QMetaType::Float:
        return plat::floatToStr(value.toDouble());
    case QMetaType::QDate:
        return plat::defaultDateText(value.toDate());
    case QMetaType::QDateTime:
        return plat::defaultDateTimeText(value.toDateTime());
    case QMetaType::QByteArray:
        // The bytes are in the ANSI code page; QVariant's own conversion would read them as UTF-8.
        return plat::codepage::fromAnsi(value.toByteArray());
    default:
        // toString gives an empty text for a type it cannot convert, so the check is needed to
        // raise instead.
        if (!value.canConvert<QString>())
            cannotConvert(value, u"OleStr"_s);
        return value.toString();
    }
}

double variantNumber(const QVariant &value)
{
    if (!value.isValid())
        return 0;
    if (plat::db::isNull(value) || isArray(value))
        cannotConvert(value, u"Double"_s);
    switch (value.typeId()) {
    case QMetaType::Bool:
        return value.toBool() ? -1 : 0;
    case QMetaType::QString:
        return plat::strToFloat(value.toString());
    case QMetaType::QByteArray:
        return plat::strToFloat(plat::codepage::fromAnsi(value.toByteArray()));
    case QMetaType::QDate:
        // Dates become day numbers counted from 30 December 1899: 1 January 1900 is 2, and noon on
        // that day is 2.5.
        return plat::toTDateTime(value.toDate());
    case QMetaType::QDateTime:
        return plat::toTDateTime(value.toDateTime());
    default: {
        bool ok = false;
        const double number = value.toDouble(&ok);
        if (!ok)
            cannotConvert(value, u"Double"_s);
        return number;
    }
    }
}

// Types other than the two text types answer false, so a zero or an unassigned variant is not
// taken for an empty text.
bool isEmptyText(const QVariant &value)
{
    if (value.typeId() == QMetaType::QString)
        return value.toString().isEmpty();
    if (value.typeId() == QMetaType::QByteArray)
        return value.toByteArray().isEmpty();
    return false;
}

void setListValue(QStringList &list, const QString &name, const QString &value)
{
    for (qsizetype i = 0; i < list.size(); ++i) {
        // Only the part before the first "=" is the name, so a value may itself contain "=".
        if (list[i].section(u'=', 0, 0).compare(name, Qt::CaseInsensitive) != 0)
            continue;
        if (value.isEmpty())
            list.removeAt(i);
        else
            list[i] = name + u'=' + value;
        // Only the first matching line is changed. Stopping here also matters after removeAt,
        // which shifts the later indexes.
        return;
    }
    if (!value.isEmpty())
        list.append(name + u'=' + value);
}

void loadCommonParameters(TADOQuery &query, const QString &sql, QStringList &values)
{
    query.close();
    query.setSQL(sql);
    query.open();
    query.first();
    if (!query.active() || query.isEmpty())
        return;
    for (TField *field : query.fields()) {
        const QString name = field->fieldName();
        // Of MA003 the characters "003" are kept, giving SYS003. An empty field removes an
        // existing entry through setListValue. The query stays open afterwards.
        if (name.size() == 5 && name.startsWith(u"MA"))
            setListValue(values, u"SYS"_s + name.mid(2, 3), field->asString());
    }
}

void setTextQuery(TADOQuery &query, const QStringList &lines)
{
    query.close();
    query.clearSQL();
    for (const QString &line : lines)
        query.addSQL(line);
    // Comes last because the parameters can only be set up once the whole text is in place. Values
    // bound before this call are lost.
    InitQueryParams(&query, Glb->IsUnicode);
}

double fieldNumber(TADOQuery &query, const QString &name)
{
    const TField &field = query.fieldByName(name);
    return field.isNull() ? 0 : field.asFloat();
}

void closeQuietly(TDataSet &dataSet) noexcept
{
    try {
        dataSet.close();
    } catch (...) {
        // Runs after a failure or from a scope guard: a throw would hide the failure or end the program.
    }
}

QString fieldText(TADOQuery &query, const QString &name)
{
    const TField &field = query.fieldByName(name);
    return field.isNull() ? QString() : field.asString();
}

bool isTextVariant(const QVariant &value)
{
    return value.typeId() == QMetaType::QString || value.typeId() == QMetaType::QByteArray;
}

bool itemExists(TADOQuery &query, const QString &xItemID)
{
    setTextQuery(query, { u" Select MB001,MB004 from $$INVMB INVMB "_s, u"  Where MB001=:MB001  "_s });
    query.paramByName(u"MB001"_s).setAsString(xItemID);
    query.open();
    query.first();
    const bool known = !query.isEmpty();
    query.close();
    return known;
}

QString stockSelection(const QString &xValue, const QString &xItemID, const QString &xMRP,
    const QString &xFactory, const QString &xWarehouse, QList<std::pair<QString, QString>> &xValues)
{
    QString sql = u"SELECT "_s + xValue
        + u" AS VALUE FROM $$INVMC AS INVMC LEFT JOIN $$CMSMC AS CMSMC ON INVMC.MC002=CMSMC.MC001 WHERE "
          u"INVMC.MC001=:INVMC.MC001 "_s
        + (xMRP == u"Y"_s ? u" AND CMSMC.MC005='Y' "_s : u" "_s);
    // Assigning replaces whatever the caller's list held, so it matches this statement alone. Each
    // condition below adds its text and its value together to keep the two in step.
    xValues = { { u"INVMC.MC001"_s, xItemID } };
    if (!xWarehouse.isEmpty()) {
        sql += u"AND INVMC.MC002=:INVMC.MC002 "_s;
        xValues.append({ u"INVMC.MC002"_s, xWarehouse });
    }
    if (!xFactory.isEmpty()) {
        sql += u"AND CMSMC.MC003=:CMSMC.MC003 "_s;
        xValues.append({ u"CMSMC.MC003"_s, xFactory });
    }
    return sql;
}

} // namespace counters
