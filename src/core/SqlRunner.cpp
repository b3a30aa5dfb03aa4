/*
 * Takes an SQL statement from raw text to result, turning database errors into False plus a text.
 * One path prepares: macros are expanded, audit columns added, the lines set into a query and its
 * parameters filled with blanks. The other runs: both public run functions enter one shared
 * routine that expands macros, binds values by position, picks open or execute from the first
 * word, and may reconnect and try once more. The text has to be final before values are bound,
 * because the parameters follow from it. Expansions of query texts are remembered per thread.
 */
#include "core/SqlRunner.h"

#include "core/Messages.h"
#include "core/TextUtils.h"
#include "platform/Clock.h"
#include "platform/Codepage.h"
#include "platform/DurableFile.h"
#include "platform/MessageService.h"
#include "platform/Paths.h"
#include "platform/TrimText.h"
#include "platform/db/LockWaitStop.h"

#include <QDir>
#include <QFile>
#include <algorithm>

using namespace Qt::StringLiterals;
using plat::db::FieldType;

namespace {

// Applies to each value separately, so an error line grows with the number of parameters: 30 long
// values can still add some 6000 characters.
constexpr qsizetype kTracedValueChars = 200;

// A null becomes an empty text, so the trace does not tell a null from an empty value.
QString codePageText(const QVariant &v)
{
    return plat::db::isNull(v) ? QString() : plat::codepage::throughCodePage(v.toString());
}

// A lost connection (SQL state class 08) is the only reason to try again.
bool connectionLost(const plat::db::DbError &e)
{
    // The class is the first two characters of the state: 08001 and 08S01 match, while 40001 (a
    // serialization failure or deadlock) does not and is reported at once.
    return e.sqlState().startsWith(u"08");
}

// Exec and Execute both run through execSQL. They differ in the retry: a procedure call is not
// repeated, since it may have done part of its work before the connection failed.
enum class Kind { Open, Exec, Execute };

// What a database macro stands for: the database's "DB.." prefix, nothing for a blank name.
QString macroPrefix(const QString &database)
{
    // Trimming serves the test alone; a name that is not blank goes in as given, so "DEMO" gives
    // "DEMO..".
    return database.trimmed().isEmpty() ? QString() : database + u".."_s;
}

} // namespace

void SetAdoParam(bool isUnicode, TParameter &param, const QVariant &value)
{
    // A null leaves the parameter's data type as it was and sets the value alone. An invalid
    // (unset) QVariant does not stop here: it reaches the default branch and is sent as one blank.
    if (plat::db::isNull(value) && value.isValid()) {
        param.value = plat::db::nullValue();
        return;
    }
    switch (value.typeId()) {
    case QMetaType::SChar:
    case QMetaType::Char:
        param.dataType = FieldType::SmallInt;
        param.value = value.toInt();
        return;
    case QMetaType::Short:
    case QMetaType::Int:
    case QMetaType::UChar:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Long:
    case QMetaType::ULong:
        // The value is stored as it came, so a 64-bit number is not narrowed at this point
        // although the type says Integer.
        param.dataType = FieldType::Integer;
        param.value = value;
        return;
    case QMetaType::UShort:
        param.dataType = FieldType::Integer; // the platform's word type
        param.value = value.toInt();
        return;
    case QMetaType::Float:
    case QMetaType::Double:
        param.dataType = FieldType::Float;
        param.value = value.toDouble();
        return;
    case QMetaType::QDate:
    case QMetaType::QDateTime:
        param.dataType = FieldType::Date;
        param.value = value;
        return;
    case QMetaType::Bool:
        param.dataType = FieldType::Boolean;
        param.value = value;
        return;
    case QMetaType::QVariant:
        param.dataType = FieldType::Variant;
        param.value = value;
        return;
    case QMetaType::QString: {
        // The wide (OLE) string of the platform.
        const QString text = value.toString();
        param.dataType = isUnicode ? FieldType::WideString : FieldType::String;
        // An empty QString stays empty with size 1, unlike an empty text of the default branch,
        // which turns into a blank.
        if (text.isEmpty()) {
            param.size = 1;
            param.value = QString();
        } else if (isUnicode) {
            param.size = int(text.size());
            param.value = text;
        } else {
            // The size counts bytes of the code page, not characters: two Chinese characters take
            // 4 bytes in a double-byte code page.
            int bytes = 0;
            param.value = plat::codepage::throughCodePage(text, bytes);
            param.size = bytes;
        }
        return;
    }
    default: {
        // Code-page strings and every other type go through the code page; an
        // empty text is sent as one blank.
        const QString text = value.typeId() == QMetaType::QByteArray
            ? plat::codepage::fromAnsi(value.toByteArray())
            : value.toString();
        param.dataType = isUnicode ? FieldType::WideString : FieldType::String;
        int bytes = 0;
        const QString carried = plat::codepage::throughCodePage(text, bytes);
        param.size = bytes;
        param.value = text.isEmpty() ? u" "_s : carried;
        return;
    }
    }
}

bool ReconnectConnection(TADOConnection *connection)
{
    if (!connection)
        return false;
    // A closed connection is left closed; the answer only tells the caller that nothing stands in
    // the way of another try.
    if (!connection->isOpen())
        return true;
    try {
        // Read before the close, because a new session starts in the database of its connection
        // settings. Without restoring it, table names that carry no database prefix could resolve
        // in another database.
        const QString database = connection->currentDatabase();
        connection->close();
        connection->open();
        if (!database.isEmpty())
            connection->setDefaultDatabase(database);
        return true;
    } catch (...) {
        // A failure of any kind becomes False, so the caller goes on to report the error that led
        // to the reconnect, not this one.
        return false;
    }
}

// The period picks the file: "M" one per month, "Y" one per year, any other text one per day. True
// means the append gave back a non-empty answer.
bool WriteLog(const QString &prefix, const QString &message, const QString &folder, const QString &period)
{
    const QString local = plat::paths::toLocal(folder);
    // Without its folder the line still goes somewhere (the standard error).
    QDir().mkpath(local);
    QString stamp;
    if (period == u"M")
        stamp = plat::now().toString(u"yyyyMM"_s);
    else if (period == u"Y")
        stamp = plat::now().toString(u"yyyy"_s);
    else
        stamp = plat::now().toString(u"yyyyMMdd"_s);
    QString name = prefix + u'_' + stamp;
    // A prefix with a dot gets no extension: "RunSQL" with "D" gives RunSQL_yyyyMMdd.LOG, but
    // "A.TXT" with "M" gives A.TXT_yyyyMM.
    if (!prefix.contains(u'.'))
        name += u".LOG"_s;
    const QString line
        = u'[' + plat::now().toString(u"yyyy/MM/dd HH:mm:ss:zzz"_s) + u"] "_s + message + u"\r\n"_s;
    // The day logs hold failed statements with their values: their owner's only.
    return !plat::appendLogLine(QDir(local).filePath(name), plat::codepage::toAnsi(line)).isEmpty();
}

bool InitQueryParams(TADOQuery *query, bool isUnicode)
{
    // An open query is refused and its parameters stay untouched, so callers close it first.
    if (query->active())
        return false;
    for (int i = 0; i < query->parameters().count(); ++i) {
        TParameter &p = query->parameters()[i];
        p.dataType = isUnicode ? FieldType::WideString : FieldType::String;
        p.value = u" "_s;
    }
    return true;
}

namespace {

bool runQuerySQL(TADOQuery *query, const QVariant &terms, int start, bool showMessages,
    const QString &companyDB, const QString &systemDB, TDBServerType serverType, bool isUnicode,
    QString &errorText, int chunkRows, const std::function<bool()> *eachChunk)
{
    QString sql = query->sqlText();
    // (a one-character search first: long statements rarely hold a macro)
    if (sql.contains(u'$') && sql.contains(u" $$")) {
        sql = ExpandDBMacro(sql, u"$$"_s, companyDB);
        query->setSQL(sql);
    }
    if (sql.contains(u'#') && sql.contains(u" ##")) {
        sql = ExpandDBMacro(sql, u"##"_s, systemDB);
        query->setSQL(sql);
    }
    // Access SQL has no comment syntax, so these markers have to go before the statement reaches
    // it.
    if (serverType == dtACCESS) {
        for (const QString &marker : { u"/*WHERE*/"_s, u"/*ORDER*/"_s, u"/*GROUP*/"_s })
            sql = ReplaceAll(sql, marker, QString(), true);
        query->setSQL(sql);
    }

    // Counted after the last change of the text, since the parameters come from the text.
    const int n = query->parameters().count();
    // Anything but a list counts as no values, so a bare scalar serves only a statement without
    // parameters. With 5 values and start 2, 3 are available; surplus values are ignored. An empty
    // list gives 0 whatever the start, which lets a statement without parameters run.
    const QVariantList values = terms.typeId() == QMetaType::QVariantList ? terms.toList() : QVariantList();
    const int available = values.isEmpty() ? 0 : int(values.size()) - start;
    if (available < n) {
        if (showMessages)
            plat::showText(u"PR ERR: Sql 參數不足!"_s);
        return false;
    }

    query->enableBCD = false;
    query->close();
    for (int i = 0; i < n; ++i)
        SetAdoParam(isUnicode, query->parameters()[i], values[start + i]);
    // The values as sent, for the error line: each quoted up to a bound, so that
    // a huge value neither floods the log nor stalls the window that shows it.
    const auto trace = [&] {
        // Called only when a statement other than a SELECT has failed, so successful runs do not
        // pay for building it.
        QString text;
        for (int i = 0; i < n; ++i)
            text += u',' + BoundedText(codePageText(values[start + i]), kTracedValueChars);
        return text;
    };

    const QString word = SqlFirstWord(sql);
    // A search within the word, not a comparison, because only a blank ends the word: "(SELECT"
    // and "SELECT" followed by a line break still count as SELECT, and EXECUTE counts as EXEC. The
    // rest, WITH included, is executed.
    const Kind kind = word.contains(u"SELECT") ? Kind::Open
        : word.contains(u"EXEC")               ? Kind::Exec
                                               : Kind::Execute;
    auto runOnce = [&] {
        if (kind == Kind::Open && eachChunk) {
            query->openInChunks(chunkRows, *eachChunk);
        } else if (kind == Kind::Open) {
            query->open();
            query->first();
        } else {
            query->execSQL();
        }
    };
    try {
        runOnce();
        return true;
    } catch (const plat::Error &first) {
        // A wait for another's lock that a stop ended: the stop is said by the work it ends.
        if (plat::db::failedByStop(first)) {
            // A stop is neither logged nor shown, even with showMessages; only errorText carries
            // it.
            errorText = LangText(u"等待資料庫鎖定時中斷執行"_s, u"stopped while waiting for the database"_s);
            return false;
        }
        QString message = first.message();
        // Trying again is safe only when the connection itself was lost and no
        // transaction was open on it (a retry would lose the transaction).
        const auto *dbError = dynamic_cast<const plat::db::DbError *>(&first);
        // The reconnect stands last because it acts: it closes and reopens the connection, which
        // must happen only when the other conditions hold. Chunked reads are excluded because the
        // callback may already have taken rows.
        const bool mayRetry = kind != Kind::Exec && !eachChunk && dbError && connectionLost(*dbError)
            && query->connection && !query->connection->inTransaction()
            && ReconnectConnection(query->connection);
        if (mayRetry) {
            try {
                runOnce();
                return true;
            } catch (const plat::Error &second) {
                // The second failure replaces the first in the report.
                message = second.message();
            }
        }
        // Read back from the query, so the report shows the statement with its macros expanded.
        const QString currentSql = query->sqlText();
        if (kind == Kind::Open) {
            errorText = message + u"SQL:"_s + currentSql;
        } else {
            errorText = message + u" SQL:"_s + currentSql + u" 參數:"_s + trace();
            // Only statements other than SELECT are logged; a failed SELECT leaves its text in
            // errorText. The RunSQL file is written in addition when no message is shown.
            AppendProgramLog(errorText);
            if (!showMessages)
                WriteLog(u"RunSQL"_s, errorText, u"C:\\QN_LOG"_s, u"D"_s);
        }
        if (showMessages)
            plat::showText(errorText);
        return false;
    }
}

} // namespace

bool RunSQL(TADOQuery *query, const QVariant &terms, int start, bool showMessages, const QString &companyDB,
    const QString &systemDB, TDBServerType serverType, bool isUnicode, QString &errorText)
{
    // The null callback selects the ordinary open, so the chunk size 0 is not used.
    return runQuerySQL(
        query, terms, start, showMessages, companyDB, systemDB, serverType, isUnicode, errorText, 0, nullptr);
}

bool RunSQLInChunks(TADOQuery *query, const QVariant &terms, int start, bool showMessages,
    const QString &companyDB, const QString &systemDB, TDBServerType serverType, bool isUnicode,
    QString &errorText, int chunkRows, const std::function<bool()> &eachChunk)
{
    // The address is never null, so a SELECT takes the chunked path here. The function is needed
    // only until this call returns.
    return runQuerySQL(query, terms, start, showMessages, companyDB, systemDB, serverType, isUnicode,
        errorText, chunkRows, &eachChunk);
}

QString SqlFirstWord(const QString &sql)
{
    const QString trimmed = plat::trim(sql);
    // Only a blank separates, not a tab or line break. A statement without one, such as COMMIT, is
    // its own first word.
    const qsizetype blank = trimmed.indexOf(u' ');
    return (blank < 0 ? trimmed : trimmed.left(blank)).toUpper();
}

// Works by cutting the text at fixed marks, without parsing it. UPDATE gets its columns right
// after SET; anything else is treated as an INSERT, with names added to the first parenthesis and
// values to the VALUES list or the select list.
QString AddAuditColumns(const QString &sqlText, const QString &companyIDText, const QString &userIDText,
    const QString &nowDateText, const QString &userGroupText)
{
    // The values go between quotes: an embedded quote is doubled so it stays a value.
    auto literal = [](const QString &text) { return QString(text).replace(u'\'', u"''"_s); };
    // Cut to 10 before the quotes are doubled; the other way round, the cut could split a doubled
    // quote and leave the literal open.
    const QString companyID = literal(companyIDText.left(10));
    const QString userID = literal(userIDText);
    const QString nowDate = literal(nowDateText);
    const QString userGroup = literal(userGroupText);
    const QString sql = plat::trim(sqlText);
    if (SqlFirstWord(sql).contains(u"UPDATE")) {
        qsizetype at = -1;
        QString separator;
        for (const QString &set : { u" SET "_s, u" set "_s, u" Set "_s }) {
            at = sql.indexOf(set);
            if (at >= 0) {
                separator = set;
                break;
            }
        }
        const QString head = at < 0 ? sql : sql.left(at);
        const QString rest = at < 0 ? QString() : sql.mid(at + separator.size());
        const qsizetype blank = head.indexOf(u' ');
        const QString table = blank < 0 ? QString() : head.mid(blank + 1);
        // "UPDATE T SET A=1" keeps A=1 behind the added columns, and T also qualifies FLAG. FLAG
        // runs from 1 to 999 and wraps: 998 gives 999, and 999 gives 1. MODIFIER takes at most 10
        // characters of the user, while CREATOR in an INSERT takes the whole text.
        return head + u" SET COMPANY='"_s + companyID + u"', MODIFIER='"_s + literal(userIDText.left(10))
            + u"', MODI_DATE='"_s + nowDate + u"', "_s + u" FLAG=(convert(int,"_s + table
            + u".FLAG))%999+1,"_s + rest;
    }
    const qsizetype close = sql.indexOf(u')');
    const QString head
        = (close < 0 ? sql : sql.left(close)) + u",COMPANY,CREATOR,USR_GROUP,CREATE_DATE,FLAG)"_s;
    QString rest = close < 0 ? QString() : sql.mid(close + 1);
    // The order must match the names added to the head: company, creator, group, creation date,
    // then FLAG starting at 1.
    const QString values
        = u",'"_s + companyID + u"','"_s + userID + u"','"_s + userGroup + u"','"_s + nowDate + u"',1"_s;
    QString middle;
    const qsizetype from = rest.indexOf(u"FROM");
    // INSERT ... SELECT: the values become constants at the end of the select list, so "SELECT B
    // FROM S" selects B, then the five values, from S. The 4 skips the word FROM, which has been
    // written again.
    if (from >= 0) {
        middle = rest.left(from) + values + u" FROM "_s;
        rest = rest.mid(from + 4);
    } else {
        const qsizetype paren = rest.indexOf(u')');
        middle = (paren < 0 ? rest : rest.left(paren)) + values + u')';
        rest = paren < 0 ? QString() : rest.mid(paren + 1);
    }
    return head + middle + rest;
}

QStringList PrepareSqlLines(const QString &sqlText, bool rebuild, const QString &companyID,
    const QString &userID, const QString &nowDate, const QString &userGroup, const QString &companyDB,
    const QString &systemDB, TDBServerType serverType)
{
    QString sql = plat::trim(sqlText);
    auto expand = [&](const QString &macro, const QString &database) {
        if (!sql.contains(macro))
            return;
        // Access gets a blank in place of the macro, as the "DB.." form names a database on the
        // server.
        sql = serverType == dtACCESS ? ReplaceAll(sql, macro, u" "_s, true)
                                     : ExpandDBMacro(sql, macro, database);
    };
    expand(u"##"_s, systemDB);
    expand(u"$$"_s, companyDB);
    // The audit columns come after the expansion. An UPDATE of $$T thus qualifies FLAG with the
    // full DEMO..T, and a "##" or "$$" inside a user or group text is not taken for a macro.
    const QString word = SqlFirstWord(sql);
    if (rebuild && (word.contains(u"INSERT") || word.contains(u"UPDATE") || word.contains(u"WITH")))
        sql = AddAuditColumns(sql, companyID, userID, nowDate, userGroup);
    QStringList lines;
    // CR LF is split first; splitting at CR alone would leave an LF at the start of the following
    // line. A lone LF stays inside its line.
    for (const QString &piece : sql.split(u"\r\n"_s))
        lines.append(piece.split(u'\r'));
    return lines;
}

bool PrepareQuerySQL(TADOQuery *query, const QString &sqlText, bool rebuild, const QString &companyID,
    const QString &userID, const QString &nowDate, const QString &userGroup, const QString &companyDB,
    const QString &systemDB, TDBServerType serverType)
{
    const QStringList lines = PrepareSqlLines(
        sqlText, rebuild, companyID, userID, nowDate, userGroup, companyDB, systemDB, serverType);
    // The order matters: InitQueryParams refuses an active query, and it can fill only the
    // parameters of the text already set.
    query->close();
    query->setSQL(lines.join(u"\r\n"_s));
    InitQueryParams(query, true);
    return true;
}

QString ExpandDBMacro(const QString &text, const QString &macro, const QString &database)
{
    return ReplaceAll(text, macro, macroPrefix(database), true);
}

void ExpandDBMacros(QStringList &lines, const QString &companyDB, const QString &systemDB)
{
    const QString whole = lines.join(u"\r\n"_s);
    // The joined text is only a quick test. One macro anywhere sends each line through the
    // expansion, which also trims lines that hold none.
    if (whole.contains(u"##"))
        for (QString &line : lines)
            line = ExpandDBMacro(line, u"##"_s, systemDB);
    if (whole.contains(u"$$"))
        for (QString &line : lines)
            line = ExpandDBMacro(line, u"$$"_s, companyDB);
}

void ExpandQueryDBMacros(const QString &systemDB, const QString &companyDB, TADOQuery *query)
{
    // The prefixes swap places: this function takes the system database first, the expander the
    // company first. A blank system name still passes a prefix, an empty one, so "##" is removed,
    // not left standing.
    ExpandQueryMacros(*query, macroPrefix(companyDB), macroPrefix(systemDB));
}

QString DBMacroPrefix(const QString &database)
{
    return macroPrefix(database);
}

namespace {

// The text with its macros expanded line by line (each line that held one is
// trimmed); nothing when no line held one. Only the lines that hold a macro are
// taken apart: the rest is copied as it stands.
std::optional<QString> expandedMacros(
    const QString &text, const QString &companyPrefix, const std::optional<QString> &systemPrefix)
{
    // Gives the nearer of the two macros, or -1 when neither follows. Without a system prefix "##"
    // is not looked for and stays in the text.
    const auto nextMacro = [&](qsizetype from) {
        const qsizetype company = text.indexOf(u"$$", from);
        const qsizetype system = systemPrefix ? text.indexOf(u"##", from) : -1;
        return company < 0 ? system : system < 0 ? company : std::min(company, system);
    };
    qsizetype at = nextMacro(0);
    if (at < 0)
        return std::nullopt;
    QString out;
    out.reserve(text.size() + 64);
    qsizetype copied = 0;
    while (at >= 0) {
        // In "A", CR LF, "FROM $$T", CR LF, "B" the macro is at 8, so the line runs from 3 to 11.
        // Positions 0 to 3 are copied as they stand, the line is expanded, and the copy resumes at
        // 11 with the line break and "B".
        const qsizetype lineBreak = text.lastIndexOf(u"\r\n", at);
        const qsizetype lineStart = lineBreak < 0 ? 0 : lineBreak + 2;
        qsizetype lineEnd = text.indexOf(u"\r\n", at);
        if (lineEnd < 0)
            lineEnd = text.size();
        out.append(QStringView(text).sliced(copied, lineStart - copied));
        QString line = text.sliced(lineStart, lineEnd - lineStart);
        if (line.contains(u"$$"))
            line = ReplaceAll(line, u"$$"_s, companyPrefix, true);
        if (systemPrefix && line.contains(u"##"))
            line = ReplaceAll(line, u"##"_s, *systemPrefix, true);
        out.append(line);
        copied = lineEnd;
        // The search goes on from the line's end, because the macros of this line were replaced
        // together.
        at = nextMacro(lineEnd);
    }
    out.append(QStringView(text).sliced(copied));
    return out;
}

} // namespace

bool ExpandQueryMacros(
    TADOQuery &query, const QString &companyPrefix, const std::optional<QString> &systemPrefix)
{
    // A posting run expands the same few dozen statements on every line: the
    // expansions of recent texts are kept, for the prefixes they were made with.
    struct Expansions {
        QString companyPrefix;
        std::optional<QString> systemPrefix;
        QHash<QString, std::optional<QString>> byText; // nothing: no macro in the text
    };
    // A full store is emptied as a whole, which bounds memory when statements carry ever-changing
    // literals.
    static constexpr qsizetype kKept = 512;
    // One store per thread, so no lock is needed.
    thread_local Expansions kept;
    // The prefixes are not part of the key; keeping the entries after a change would send
    // statements to the previous database.
    if (kept.companyPrefix != companyPrefix || kept.systemPrefix != systemPrefix) {
        kept.byText.clear();
        kept.companyPrefix = companyPrefix;
        kept.systemPrefix = systemPrefix;
    }
    const QString text = query.sqlText();
    auto found = kept.byText.constFind(text);
    if (found == kept.byText.cend()) {
        if (kept.byText.size() >= kKept)
            kept.byText.clear();
        // A text without macros is stored too, as nothing, so it is not searched again. The key is
        // the text before expansion.
        found = kept.byText.insert(text, expandedMacros(text, companyPrefix, systemPrefix));
    }
    if (!found->has_value())
        return false;
    query.setSQLKeepingParams(**found);
    return true;
}

void SetSqlKeepingParams(TADOQuery &query, const QStringList &lines)
{
    // Joined with CR LF, the break at which expandedMacros separates lines.
    query.setSQLKeepingParams(lines.join(u"\r\n"_s));
}
