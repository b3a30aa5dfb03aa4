/*
 * Checks by a row count whether the header's key is in use and, if so, swaps in a newly drawn
 * number. The redraw runs the check first, then asks the data module for a number, and edits the
 * header only once a different one has arrived. Both functions read the key from the header's
 * current record.
 */
#include "data/TakenNumber.h"

#include "data/dmBase.h"
#include "platform/TrimText.h"

using namespace Qt::StringLiterals;

bool HeaderKeyTaken(TdmBase &xDm, TDataSet &xMaster, const QString &xTable, const QString &xKeys)
{
    QStringList where;
    QVariantList values;
    for (const QString &part : xKeys.split(u',', Qt::SkipEmptyParts)) {
        const QString key = part.trimmed();
        where << key + u"=:"_s + key;
        // Values are appended in the same order as their placeholders, one per key field.
        values << plat::trim(xMaster.fieldByName(key).asString());
    }
    // Without key fields the WHERE clause would be empty, so the key counts as free.
    if (where.isEmpty())
        return false;
    TADOQuery query(&xDm.ADOConnection1);
    if (!xDm.JustDoSQL(&query,
            u"SELECT COUNT(*) AS TAKEN FROM "_s + xTable + u" WHERE "_s + where.join(u" AND "_s), values, 0,
            false, false))
        return false;
    const bool taken = query.fieldByName(u"TAKEN"_s).asInteger() > 0;
    query.close();
    return taken;
}

QString RedrawTakenNumber(TdmBase &xDm, TDataSet &xMaster, const QString &xTable, const QString &xKeys,
    const QString &xNumberField, const QString &xDate, const QString &xDBName)
{
    QStringList keys;
    QVariantList headValues;
    for (const QString &part : xKeys.split(u',', Qt::SkipEmptyParts)) {
        const QString key = part.trimmed();
        // With keys "TG001,TG002" and number field "TG002", only TG001's value is collected, so
        // keys ends up one entry longer than headValues.
        if (key.compare(xNumberField, Qt::CaseInsensitive) != 0) {
            keys << key;
            headValues << plat::trim(xMaster.fieldByName(key).asString());
        }
    }
    // The number's column comes last, as the draw at field entry names it.
    keys << xNumberField;
    if (!HeaderKeyTaken(xDm, xMaster, xTable, xKeys))
        return QString();
    const QString current = plat::trim(xMaster.fieldByName(xNumberField).asString());
    QString next;
    // Drawing the current number again would leave the key taken, so it counts as a failure and
    // the header stays unchanged.
    if (!xDm.GetAutoNo(xTable, keys.join(u','), headValues, xDate, xDBName, next) || next.isEmpty()
        || next == current)
        return QString();
    xMaster.edit();
    xMaster.fieldByName(xNumberField).setAsString(next);
    xMaster.post();
    return next;
}
