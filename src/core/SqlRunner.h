// The one routine every statement of the system runs through, with the macro
// expansion and audit columns that prepare it, the positional binding of its
// values and the failure log.
#pragma once
#include "core/DbTypes.h"
#include "core/Global.h"
#include "qn_export.h"

#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <optional>

// Runs the statement of the query's SQL lines with the values terms[start..]:
// "$$"/"##" expanded, parameters bound by the values' types, opened (first word
// holding "SELECT") or executed. Failures never escape: False, the text in errorText.
QN_CORE_EXPORT bool RunSQL(TADOQuery *query, const QVariant &terms, int start, bool showMessages,
    const QString &companyDB, const QString &systemDB, TDBServerType serverType, bool isUnicode,
    QString &errorText);
// The same for a SELECT read forward in chunks (TADOQuery::openInChunks): eachChunk
// runs with each chunk of at most chunkRows rows as the query's rows, while it
// answers true (false: the rows not read yet are left unread). A failure
// after some chunks were read is not tried again (they would be read twice).
QN_CORE_EXPORT bool RunSQLInChunks(TADOQuery *query, const QVariant &terms, int start, bool showMessages,
    const QString &companyDB, const QString &systemDB, TDBServerType serverType, bool isUnicode,
    QString &errorText, int chunkRows, const std::function<bool()> &eachChunk);
// A statement as it is prepared: trimmed, "##" (system) and "$$" (company database)
// expanded (one blank each on Access), the audit columns added to an INSERT, UPDATE or
// WITH when rebuild is asked, cut into lines at CR LF or a lone CR.
QN_CORE_EXPORT QStringList PrepareSqlLines(const QString &sql, bool rebuild, const QString &companyID,
    const QString &userID, const QString &nowDate, const QString &userGroup, const QString &companyDB,
    const QString &systemDB, TDBServerType serverType);
// Sets a statement into a query without running it; always true.
QN_CORE_EXPORT bool PrepareQuerySQL(TADOQuery *query, const QString &sql, bool rebuild,
    const QString &companyID, const QString &userID, const QString &nowDate, const QString &userGroup,
    const QString &companyDB, const QString &systemDB, TDBServerType serverType);
// The statement's first word (text before the first blank, trimmed), upper-cased:
// it decides whether a statement is opened or executed.
QN_CORE_EXPORT QString SqlFirstWord(const QString &sql);
// Adds the ERP audit columns to an INSERT or UPDATE.
QN_CORE_EXPORT QString AddAuditColumns(const QString &sql, const QString &companyID, const QString &userID,
    const QString &nowDate, const QString &userGroup);
// The text, trimmed, with every macro ("##" or "$$") replaced by the database's "DB.."
// prefix, or by nothing when the name is blank.
QN_CORE_EXPORT QString ExpandDBMacro(const QString &text, const QString &macro, const QString &database);
QN_CORE_EXPORT void ExpandDBMacros(QStringList &lines, const QString &companyDB, const QString &systemDB);
QN_CORE_EXPORT void ExpandQueryDBMacros(const QString &systemDB, const QString &companyDB, TADOQuery *query);
// The prefix a macro stands for: "DB.." or nothing when the name is blank.
QN_CORE_EXPORT QString DBMacroPrefix(const QString &database);
// The one expander of a query's statement: line by line, "$$" becomes the company
// prefix and, when a system prefix is given, "##" the system prefix; a changed line is
// trimmed. The values already bound stay (SetSqlKeepingParams). False when nothing changed.
QN_CORE_EXPORT bool ExpandQueryMacros(
    TADOQuery &query, const QString &companyPrefix, const std::optional<QString> &systemPrefix);
// Sets a query's statement and keeps the values bound: by position when the statement has
// as many parameters as before, else by name.
QN_CORE_EXPORT void SetSqlKeepingParams(TADOQuery &query, const QStringList &lines);
// Sets one parameter from one value by the value's type.
QN_CORE_EXPORT void SetAdoParam(bool isUnicode, TParameter &param, const QVariant &value);
// True when the statement may be tried again (the connection was reopened, or is closed).
QN_CORE_EXPORT bool ReconnectConnection(TADOConnection *connection);
// Appends "[yyyy/MM/dd hh:nn:ss:zzz] message" to folder\prefix_<period>.LOG.
QN_CORE_EXPORT bool WriteLog(
    const QString &prefix, const QString &message, const QString &folder, const QString &period);
// Parameters of a closed query: all wide (or code-page) strings holding " ".
QN_CORE_EXPORT bool InitQueryParams(TADOQuery *query, bool isUnicode);
