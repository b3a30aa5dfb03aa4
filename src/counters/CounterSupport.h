// Small helpers shared by the counter modules (not exported): variant arrays
// and conversions as the counters' callers pass them, the "name=value" lines of
// the common-parameter lists, and SQL changes that keep parameter values.
#pragma once
#include "core/DbTypes.h"

#include <QString>
#include <QStringList>
#include <QVariant>
#include <exception>

namespace counters {

// The scale of the ERP's quantity columns (numeric(20,6)): stock and lot
// quantities compare at it (CompareFloat).
constexpr int quantityScale = 6;

bool isArray(const QVariant &value);
// The elements of a variant array; raises for anything that is no array.
QVariantList arrayOf(const QVariant &value);
// Element i of a variant array; raises when there is no such element.
QVariant element(const QVariant &array, int index);
// The variant as a text / a floating-point number, as the variant conversions
// do it; Null, arrays and texts that are no numbers raise.
QString variantText(const QVariant &value);
double variantNumber(const QVariant &value);
// An OLE or 8-bit string holding the empty text.
bool isEmptyText(const QVariant &value);

// Sets the line "name=value" (names compared ignoring case); an empty value removes the line.
void setListValue(QStringList &list, const QString &name, const QString &value);

// Opens sql (a "SELECT * FROM CMSMA" form) on query and keeps each common
// parameter "MAnnn" of its first row as an entry "SYSnnn=value" of values.
void loadCommonParameters(TADOQuery &query, const QString &sql, QStringList &values);

// Closes the query, gives it the lines and every parameter the text type of the
// database with a blank value (InitQueryParams), ready for the parameter values.
void setTextQuery(TADOQuery &query, const QStringList &lines);
// A number column of the current row; null counts as 0.
double fieldNumber(TADOQuery &query, const QString &name);
// A field's text; empty when it is NULL.
QString fieldText(TADOQuery &query, const QString &name);
// Whether a value came as text (a counter argument typed by its caller).
bool isTextVariant(const QVariant &value);
// Closes a dataset without raising (after a failure, or from a scope guard).
void closeQuietly(TDataSet &dataSet) noexcept;

// Whether the item has an INVMB row; raises when the statement fails.
bool itemExists(TADOQuery &query, const QString &xItemID);

// The stock selection of an item: xValue AS VALUE from its INVMC rows, limited to
// planning warehouses (xMRP "Y"), to a factory and to a warehouse when given. The
// values to bind go into xValues (name, value).
QString stockSelection(const QString &xValue, const QString &xItemID, const QString &xMRP,
    const QString &xFactory, const QString &xWarehouse, QList<std::pair<QString, QString>> &xValues);

} // namespace counters
