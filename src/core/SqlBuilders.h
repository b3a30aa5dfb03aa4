// Builders of SQL fragments: range and IN conditions, INSERT with named
// parameters, and the key list of an ORDER BY text.
#pragma once
#include "qn_export.h"

#include <QString>
#include <QStringList>
#include <QVariant>

class QObject;
namespace plat::db {
class Connection;
class Dataset;
class Query;
}

// Condition values: a scalar, [low, high], [marker 4, low, high] or
// [marker 5, item, item, ...]; a marker is a one-character text of code 4 or 5.

// One range condition on field from value (scalar or [low, high] from element offset).
// kind 1: quoted values; kinds 2 and 3: numbers (a value that is not a number is quoted).
// The clause is added to where ("Where " + clause, or where + " and " + clause).
// The text in single quotes with inner quotes doubled (an SQL string literal).
QN_CORE_EXPORT QString QuotedStr(const QString &text);
QN_CORE_EXPORT void BuildWhere(
    QString &where, const QString &field, const QVariant &value, int kind, int offset, QString &clause);
// (field IN ('a', 'b')) from elements 1.. of values (element 0 is the marker).
QN_CORE_EXPORT void BuildWhereIn(
    QString &where, const QString &field, const QVariant &values, QString &clause);
// prefix + (field IN (...)) from the non-empty lines.
QN_CORE_EXPORT void BuildWhereInStrings(
    QString &where, const QString &field, const QStringList &lines, const QString &prefix, QString &clause);
// BuildWhere or BuildWhereIn as the value's marker says.
QN_CORE_EXPORT void AddWhereCondition(
    QString &where, const QString &field, const QVariant &value, int kind, QString &clause);
// -1 not a marked array (or no marker), 0 range marker, 1 IN marker.
QN_CORE_EXPORT int GetConditionKind(const QVariant &value);
// "TG001 ASC, TG002 DESC" gives "TG001,TG002".
QN_CORE_EXPORT QString StripOrderDirections(const QString &orderBy);
// [first, item 1, ..., item n] of a list box's items.
QN_CORE_EXPORT void ListBoxToVarArray(const QStringList &items, const QVariant &first, QVariant &result);
QN_CORE_EXPORT QString JoinLinesWithBars(const QStringList &lines);
// INSERT INTO table (names) VALUES (:names) over the first count names; CR after every fifth.
QN_CORE_EXPORT QString BuildInsertSQL(const QString &table, const QStringList &names, int count);
// "SELECT * FROM table" CR " WHERE 1=1 " and " AND K='value'" for each of the first
// count comma-separated keys that is a field of the dataset (quotes doubled).
QN_CORE_EXPORT QString BuildSelectByKeys(
    plat::db::Dataset *dataSet, const QString &table, const QString &keys, int count);
// The trimmed texts of the comma-separated fields joined with separator; a
// missing field raises plat::Error.
QN_CORE_EXPORT QString GetKeyValues(plat::db::Dataset *dataSet, const QString &fields, const QString &separator);
// "A='x' AND B='y'" over the comma-separated fields (quotes doubled); a missing field raises.
QN_CORE_EXPORT QString GetKeyWhere(plat::db::Dataset *dataSet, const QString &fields);
// A new query on the connection, deleted with owner; with no owner the caller deletes it.
QN_CORE_EXPORT plat::db::Query *NewADOQuery(QObject *owner, plat::db::Connection *connection);
