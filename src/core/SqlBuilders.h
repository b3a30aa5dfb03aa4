// Builders of SQL fragments: range and IN conditions, INSERT with named
// parameters, and the key list of an ORDER BY text.
#pragma once
#include "qn_export.h"

#include "core/DbTypes.h"

#include <QString>
#include <QStringList>
#include <QVariant>

class QObject;
namespace plat::db {
class Connection;
class Dataset;
class Query;
} // namespace plat::db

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
// field IN ('a','b') of the values (quotes doubled), appended to where: "WHERE "
// + condition on an empty where, else " AND " + condition; no values: unchanged.
QN_CORE_EXPORT void SPSQLStr(QString &where, const QString &field, const QStringList &values);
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
QN_CORE_EXPORT QString GetKeyValues(
    plat::db::Dataset *dataSet, const QString &fields, const QString &separator);
// "A='x' AND B='y'" over the comma-separated fields (quotes doubled); a missing field raises.
QN_CORE_EXPORT QString GetKeyWhere(plat::db::Dataset *dataSet, const QString &fields);
// A new query on the connection, deleted with owner; with no owner the caller deletes it.
QN_CORE_EXPORT plat::db::Query *NewADOQuery(QObject *owner, plat::db::Connection *connection);

// ----- condition values and the conditions of a value
// The value types of condition controls and job options: their stored forms, SQL
// literals and the conditions written from them, shared by the controls on screen
// and the jobs that read the same values as options.

// Captions and messages: English when Glb->LanguageID is 2.
QN_CORE_EXPORT bool ZtEnglish();
// The text literal of a value in a statement: N'...' (plain '...' on Access), quotes doubled.
QN_CORE_EXPORT QString ZtLiteral(const QString &value);
// True for the value types written bare into a statement.
QN_CORE_EXPORT bool ZtIsNumeric(TValueType type);
// The stored form of a typed (trimmed, non-empty) text: dates "YYYYMMDD", year-months
// "YYYYMM", years "YYYY", times "HHMM" from the user's date style (the stored form
// itself is taken too), numbers checked as numbers, other texts as typed. False when
// the text is not a value of its type.
QN_CORE_EXPORT bool ZtStoredValue(TValueType type, const QString &text, QString &stored);
// The shown form of a stored value (a lookup's answer) for the date types; other values unchanged.
QN_CORE_EXPORT QString ZtDisplayValue(TValueType type, const QString &stored);
// A value as the controls show it: a stored date, year-month or year (an option
// text holds them so) in the user's date style; any other text unchanged.
QN_CORE_EXPORT QString ZtShownValue(TValueType type, const QString &text);
// The SQL form of a stored value: bare for numbers, else a text literal.
QN_CORE_EXPORT QString ZtSqlValue(TValueType type, const QString &stored);
// The refusal of a required condition left empty: caption + " 不可空白" (English " can't Empty.").
QN_CORE_EXPORT QString ZtRequiredText(const QString &caption);
// A range with a from value and no to value: its caption, then the refusal.
QN_CORE_EXPORT QString ZtOpenRangeText(const QString &caption);
// The refusal of a text that is not a value of its type.
QN_CORE_EXPORT QString ZtInvalidText(TValueType type, const QString &caption, const QString &text);
// Why a typed or received text cannot be a file or folder path (xOneName false) or one
// name within a folder (xOneName true): a NUL or another control character, and for one
// name also a path separator or "..". Empty when it can; the refusal names the caption.
QN_CORE_EXPORT QString ZtFileNameRefusal(const QString &caption, const QString &text, bool xOneName);
// Why a condition's text cannot be taken: a NUL or another control character (codes below
// 32 and 127), which no condition holds. Empty when it can; the refusal names the caption.
QN_CORE_EXPORT QString ZtControlCharacterRefusal(const QString &caption, const QString &text);

// Why a condition refused its value, and which value (0 the value or the from
// value of a range, 1 the to value) the user has to correct.
struct QN_CORE_EXPORT ConditionRefusal {
    QString message;
    int part = 0;
};

// xOper + "(" + field + ">=" + from + " AND " + field + "<=" + to + ")", the values
// converted by type (numbers bare, else literals) and swapped so that from <= to;
// only a to value: xOper + "(" + field + "<=" + to + ")"; both empty: nothing, or the
// required refusal; only a from value: refused. storedFrom and storedTo receive the
// stored values. False with the refusal when the values are refused.
QN_CORE_EXPORT bool RangeWhere(QString &where, const QString &field, const QString &oper, TValueType type,
    const QString &from, const QString &to, bool required, const QString &caption, QString &storedFrom,
    QString &storedTo, ConditionRefusal &refusal);
// " AND " + field + " IN (literals)" of the values; none: nothing, or the required refusal.
QN_CORE_EXPORT bool ListWhere(QString &where, const QString &field, const QStringList &values, bool required,
    const QString &caption, ConditionRefusal &refusal);
// " AND (" + field + " " + compare + " " + value + ") " of one typed value (a LIKE
// compare takes the value + "%"); empty: nothing, or the required refusal.
QN_CORE_EXPORT bool EditWhere(QString &where, const QString &field, const QString &compare, TValueType type,
    const QString &text, bool required, const QString &caption, QString &stored, ConditionRefusal &refusal);
// " AND (" + field + "=" + literal + ")" of a chosen value; nothing chosen: nothing,
// or the required refusal.
QN_CORE_EXPORT bool ChoiceWhere(QString &where, const QString &field, bool chosen, const QString &value,
    bool required, const QString &caption, ConditionRefusal &refusal);
// Shows the refusal as a warning and aborts silently (plat::Abort).
[[noreturn]] QN_CORE_EXPORT void RefuseCondition(const QString &message);
