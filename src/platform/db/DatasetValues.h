// Field value conversions and display patterns of the datasets (internal).
#pragma once
#include "platform/db/FieldType.h"

#include <QDateTime>
#include <QString>
#include <QVariant>

namespace plat::db::values {

bool isNull(const QVariant &value);
QVariant null();

bool isText(FieldType type);
bool isInteger(FieldType type);
bool isFloat(FieldType type);
bool isDateTime(FieldType type); // Date, Time, DateTime

// A value as a field of the type holds it; raises ConvertError for a text that
// is not a value of the type. Empty text to a number or date is null.
QVariant convert(const QVariant &value, FieldType type, int size);
// The same without raising: values that do not convert are kept as they are.
QVariant normalize(const QVariant &value, FieldType type);

// Whether normalize would give the value back as it is (the form a field of the type holds).
bool isStored(const QVariant &value, FieldType type);

// The field's text of a value (AsString): general float text, "True"/"False",
// the default date texts (a date-time at midnight shows the date only).
QString text(const QVariant &value, FieldType type);
// The value as a date-time (TDateTime numbers, dates, date texts); invalid when it is none.
QDateTime toDateTime(const QVariant &value, bool *ok = nullptr);

// Orders two values of a field's type: nulls first, numbers by value, texts by code unit.
int compare(const QVariant &a, const QVariant &b, FieldType type);
bool same(const QVariant &a, const QVariant &b, FieldType type);

// The platform's FormatFloat ('0', '#', ',', '.', quoted and plain literals,
// up to three ";" sections) and FormatDateTime (y, m, d, h, n, s, z, quoted literals).
QString formatFloat(const QString &pattern, double value);
QString formatDateTime(const QString &pattern, const QDateTime &value);

} // namespace plat::db::values
