// Value helpers of the SQLite functions that stand in for T-SQL's.
#pragma once
#include "platform/db/Numeric.h"

#include <QString>
#include <optional>
#include <sqlite3.h>

namespace plat::db::tsql::fn {

using Function = void (*)(sqlite3_context *, int, sqlite3_value **);

// A value as T-SQL converts it to text: integers in digits, reals without
// exponent or trailing zeros, texts as they are.
QString textOf(sqlite3_value *v);
QString realText(double v);
bool isNull(sqlite3_value *v);

// A trimmed text as a number ("" is no number).
std::optional<qint64> parseInteger(const QString &text);
std::optional<double> parseNumber(const QString &text);
// A plain decimal text ("-12.5": a minus, digits with at most one point, no
// blanks) as parseNumber reads it, without making a string; nothing for any
// other text, which parseNumber reads.
QN_CORE_EXPORT std::optional<double> plainDecimal(const char *text, qsizetype bytes);

void setText(sqlite3_context *c, const QString &s);
void setError(sqlite3_context *c, const QString &message);

// Registers one function; errors thrown by it become the statement's error.
void add(sqlite3 *db, const char *name, int args, Function f, bool deterministic = true);

// Convert.cpp: CONVERT/CAST, the date functions, subtraction and the values
// written to decimal columns.
void registerConvertFunctions(sqlite3 *db);
// Catalog.cpp: the helpers of the catalog views and their collation.
void registerCatalogFunctions(sqlite3 *db);
// Routines.cpp: calls of scalar user functions.
void registerRoutineFunctions(sqlite3 *db);

} // namespace plat::db::tsql::fn
