/*
 * Records the statements a program runs and runs them again on bare sqlite3 handles. The trace
 * callback compares each statement's prepared text with its expanded text to recover the bound
 * values, then files the text under its connection in the current recording. A floor mirrors the
 * recorded connections by position, and replay finds handle and prepared statement through the
 * text's index. Tracing must be registered before the program opens its connections, and a
 * recording must be set before anything is kept.
 */
#include "StatementReplay.h"

#include "platform/db/tsql/Translator.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>

using namespace Qt::StringLiterals;

namespace replay {

namespace {

// Borrowed: the caller keeps the object alive until another recording or null is set. While it is
// null, the callback returns at once.
Recording *recording = nullptr;
QStringList tracedDatabases;

// The value SQLite wrote into the expanded text at `at`; moves `at` past it.
bool readLiteral(const char *&at, BoundParam &out)
{
    if (*at == '\'') {
        out.type = SQLITE_TEXT;
        for (++at; *at; ++at) {
            if (*at == '\'') {
                // A doubled quote is one quote of the value, a single one ends it: 'it''s' gives
                // it's. Text that runs out before the closing quote is refused.
                if (at[1] != '\'') {
                    ++at;
                    return true;
                }
                ++at;
            }
            out.bytes += *at;
        }
        return false;
    }
    if (std::strncmp(at, "NULL", 4) == 0) {
        out.type = SQLITE_NULL;
        at += 4;
        return true;
    }
    if ((*at == 'x' || *at == 'X') && at[1] == '\'') {
        out.type = SQLITE_BLOB;
        const char *end = std::strchr(at + 2, '\'');
        if (!end)
            return false;
        // For x'0aff' the closing quote is at offset 6, so 6 - 2 = 4 hex digits are decoded into
        // two bytes.
        out.bytes = QByteArray::fromHex(QByteArray(at + 2, int(end - at - 2)));
        at = end + 1;
        return true;
    }
    const char *start = at;
    bool real = false;
    if (*at == '-' || *at == '+')
        ++at;
    // A sign belongs to the number only right after an exponent letter: 1.5e-07 is read whole,
    // while `?-3` bound to 5 expands to 5-3 and the scan stops after the 5. A leading sign is
    // already consumed, so at[-1] never reaches before the literal.
    while (std::isdigit(static_cast<unsigned char>(*at)) || *at == '.' || *at == 'e' || *at == 'E'
        || ((*at == '-' || *at == '+') && (at[-1] == 'e' || at[-1] == 'E'))) {
        // Keeps the storage class: 5 is bound again as an integer, 5.0 as a double.
        real = real || *at == '.' || *at == 'e' || *at == 'E';
        ++at;
    }
    if (at == start)
        return false;
    const std::string number(start, size_t(at - start));
    if (real) {
        out.type = SQLITE_FLOAT;
        out.real = std::strtod(number.c_str(), nullptr);
    } else {
        out.type = SQLITE_INTEGER;
        out.integer = std::strtoll(number.c_str(), nullptr, 10);
    }
    return true;
}

// The bound values: the statement's text against its expanded text, which
// differs from it only where a parameter stands.
bool readParams(const char *sql, const char *expanded, std::vector<BoundParam> &out)
{
    int next = 1;
    while (*sql) {
        // A question mark inside a quoted string or a comment stands in both texts and is compared
        // like any other character. Only where the expanded text has something else is it a
        // parameter.
        if (*sql == '?' && *expanded != '?') {
            ++sql;
            int index = 0;
            bool numbered = false;
            while (std::isdigit(static_cast<unsigned char>(*sql))) {
                index = index * 10 + (*sql++ - '0');
                numbered = true;
            }
            if (!numbered)
                index = next;
            // SQLite's numbering: a bare ? takes one more than the largest index so far, so `?,
            // ?5, ?` gives 1, 5 and 6.
            next = std::max(next, index + 1);
            BoundParam param;
            param.index = index;
            // Moves `expanded` past the value; `sql` is already past the marker, so both point at
            // the text that follows the parameter.
            if (!readLiteral(expanded, param))
                return false;
            out.push_back(std::move(param));
            continue;
        }
        // Named parameters such as :name end here too, since the name never matches the value's
        // literal; the caller then stops the program.
        if (*sql++ != *expanded++)
            return false;
    }
    return *expanded == 0;
}

// The position in `connections` is the connection's number everywhere else. `attached` grows in
// the same step, so both share that index.
int connectionIndex(sqlite3 *db)
{
    auto &list = recording->connections;
    const auto found = std::find(list.begin(), list.end(), db);
    if (found != list.end())
        return int(found - list.begin());
    list.push_back(db);
    recording->attached.emplace_back();
    return int(list.size() - 1);
}

int traced(unsigned type, void *, void *p, void *x)
{
    if (!recording || type != SQLITE_TRACE_STMT)
        return 0;
    auto *stmt = static_cast<sqlite3_stmt *>(p);
    const char *sql = sqlite3_sql(stmt);
    if (!sql || std::strncmp(static_cast<const char *>(x), "--", 2) == 0)
        return 0; // a trigger's program: part of its statement
    if (sqlite3_strnicmp(sql, "ATTACH", 6) == 0)
        return 0; // the floor attaches its own copies
    if (std::strstr(sql, "temp.qn_rows_"))
        return 0; // a forward read's rows copied aside and read back: the floor reads them once
    // SQLite allocates this string and the callback owns it: each return below has to free it.
    char *expanded = sqlite3_expanded_sql(stmt);
    if (!expanded)
        qFatal("no expanded text for %s", sql);
    // Looking at the prepared text as well keeps a statement that itself begins with a comment.
    if (std::strncmp(expanded, "-- ", 3) == 0 && std::strncmp(sql, "-- ", 3) != 0) {
        ++recording->skipped; // run by a function of another statement: replayed with it
        sqlite3_free(expanded);
        return 0;
    }
    sqlite3 *db = sqlite3_db_handle(stmt);
    const int connection = connectionIndex(db);
    // Looked up at each recorded statement, because a database may be attached after the
    // connection's first one; inserting the same name again only overwrites it. A name that is not
    // attached, or has no file, is passed over.
    for (const QString &name : std::as_const(tracedDatabases)) {
        const char *file = sqlite3_db_filename(db, name.toUtf8().constData());
        if (file && *file)
            recording->attached[size_t(connection)].insert(name, QString::fromUtf8(file));
    }
    RecordedStatement statement;
    const QByteArray text(sql);
    // The connection is part of the key because a prepared statement belongs to one handle: the
    // same text on two connections gets two ids. The id is the size of `texts` before the append,
    // so `texts` and `textConnection` must grow together.
    auto id = recording->textIds.constFind({ connection, text });
    if (id == recording->textIds.cend()) {
        id = recording->textIds.insert({ connection, text }, int(recording->texts.size()));
        recording->texts.append(text);
        recording->textConnection.push_back(connection);
    }
    statement.text = *id;
    if (!readParams(sql, expanded, statement.params))
        qFatal("cannot read the values of %s from %s", sql, expanded);
    // Finding fewer values than the count is normal: `?5` alone makes SQLite count 5 parameters,
    // with one value read. Only finding none at all stops the run.
    if (int(statement.params.size()) < sqlite3_bind_parameter_count(stmt)
        && sqlite3_bind_parameter_count(stmt) > 0 && statement.params.empty())
        qFatal("parameters not found in %s", sql);
    sqlite3_free(expanded);
    recording->statements.push_back(std::move(statement));
    return 0;
}

// SQLite calls this for each connection as it opens; any result but SQLITE_OK would make that open
// fail.
int traceConnection(sqlite3 *db, char **, const void *)
{
    sqlite3_trace_v2(db, SQLITE_TRACE_STMT, traced, nullptr);
    return SQLITE_OK;
}

} // namespace

void traceConnections(const QStringList &xDatabases)
{
    tracedDatabases = xDatabases;
    // Registering the extension starts SQLite: configured first as the program
    // configures it before its first connection (no allocation statistics).
    sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0);
    sqlite3_auto_extension(reinterpret_cast<void (*)()>(traceConnection));
}

// The floor's own connections carry the trace as well, so the recording has to be unset before a
// replay, or the replay would be recorded too.
void setRecording(Recording *xRecording)
{
    recording = xRecording;
}

// ----- the floor

void check(int rc, sqlite3 *db, const char *what)
{
    if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW)
        qFatal("%s: %s", what, sqlite3_errmsg(db));
}

void copyDatabase(const QString &xFile, const QString &xTo)
{
    QDir().mkpath(xTo);
    sqlite3 *source = nullptr, *target = nullptr;
    // The file name is kept because openFloor looks for each copy by the name of the recorded
    // file.
    const QByteArray targetFile = (xTo + u'/' + QFileInfo(xFile).fileName()).toUtf8();
    check(sqlite3_open(xFile.toUtf8().constData(), &source), source, "open");
    check(sqlite3_open(targetFile.constData(), &target), target, "open");
    sqlite3_backup *backup = sqlite3_backup_init(target, "main", source, "main");
    if (!backup)
        qFatal("backup: %s", sqlite3_errmsg(target));
    sqlite3_backup_step(backup, -1);
    // Finishing also releases the backup, which has to happen before the target is used for the
    // journal mode.
    check(sqlite3_backup_finish(backup), target, "backup");
    check(sqlite3_exec(target, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr), target, "wal");
    sqlite3_close(source);
    sqlite3_close(target);
}

Floor openFloor(const Recording &rec, const QString &folder)
{
    Floor floor;
    // Opened in recorded order, so that index c means the same connection in the recording and in
    // the floor.
    for (size_t c = 0; c < rec.connections.size(); ++c) {
        sqlite3 *db = nullptr;
        check(sqlite3_open_v2(
                  ":memory:", &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr),
            db, "open");
        plat::db::tsql::registerFunctions(db, folder);
        for (auto it = rec.attached[c].cbegin(); it != rec.attached[c].cend(); ++it) {
            const QString file = folder + u'/' + QFileInfo(it.value()).fileName();
            // Attached under the recorded names, so texts that qualify a table, such as
            // DEMO.TAXWC, resolve unchanged. A negative cache size counts KiB: 32768 KiB is 32 MiB
            // for each database.
            const QByteArray sql = ("ATTACH DATABASE '" + file + "' AS \"" + it.key() + "\"; PRAGMA \""
                + it.key() + "\".journal_mode=WAL; PRAGMA \"" + it.key() + "\".synchronous=NORMAL; PRAGMA \""
                + it.key() + "\".cache_size=-32768")
                                       .toUtf8();
            check(sqlite3_exec(db, sql.constData(), nullptr, nullptr, nullptr), db, "attach");
        }
        floor.connections.push_back(db);
    }
    // One empty slot for each recorded text; null means not prepared yet.
    floor.statements.resize(size_t(rec.texts.size()), nullptr);
    return floor;
}

// Statements go before their connections; a slot never used is null, which sqlite3_finalize
// ignores. The floor still holds the old pointers and must not be replayed afterwards.
void closeFloor(Floor &floor)
{
    for (sqlite3_stmt *s : floor.statements)
        sqlite3_finalize(s);
    for (sqlite3 *db : floor.connections)
        sqlite3_close_v2(db);
}

qint64 replay(const Recording &rec, Floor &floor, size_t xFrom, size_t xTo)
{
    // Summing makes use of every value fetched. A row of 7, 'abc' and NULL adds 1, then 3 + 1,
    // then 1, six in all; a numeric zero adds nothing.
    qint64 read = 0;
    for (size_t n = xFrom; n < xTo && n < rec.statements.size(); ++n) {
        const RecordedStatement &s = rec.statements[n];
        sqlite3 *db = floor.connections[size_t(rec.textConnection[size_t(s.text)])];
        // A reference into the floor, so the statement prepared below stays there for later calls,
        // including those that replay the recording in pieces.
        sqlite3_stmt *&stmt = floor.statements[size_t(s.text)];
        if (!stmt) {
            const QByteArray &text = rec.texts[s.text];
            check(sqlite3_prepare_v3(
                      db, text.constData(), int(text.size()), SQLITE_PREPARE_PERSISTENT, &stmt, nullptr),
                db, text.constData());
        } else {
            // SQLite refuses to bind to a statement that has been stepped and not reset. An error
            // returned here would be the previous run's, already counted below.
            sqlite3_reset(stmt);
        }
        for (const BoundParam &p : s.params) {
            switch (p.type) {
            case SQLITE_INTEGER:
                sqlite3_bind_int64(stmt, p.index, p.integer);
                break;
            case SQLITE_FLOAT:
                sqlite3_bind_double(stmt, p.index, p.real);
                break;
            case SQLITE_TEXT:
                // SQLITE_STATIC binds the recording's own bytes without a copy, so the recording
                // must stay alive and unchanged while the floor runs.
                sqlite3_bind_text(stmt, p.index, p.bytes.constData(), int(p.bytes.size()), SQLITE_STATIC);
                break;
            case SQLITE_BLOB:
                sqlite3_bind_blob(stmt, p.index, p.bytes.constData(), int(p.bytes.size()), SQLITE_STATIC);
                break;
            default:
                // Bound explicitly, because a reset keeps the values of the previous run.
                sqlite3_bind_null(stmt, p.index);
            }
        }
        int rc;
        while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
            const int columns = sqlite3_column_count(stmt);
            for (int c = 0; c < columns; ++c) {
                switch (sqlite3_column_type(stmt, c)) {
                case SQLITE_INTEGER:
                    read += sqlite3_column_int64(stmt, c) != 0;
                    break;
                case SQLITE_FLOAT:
                    read += sqlite3_column_double(stmt, c) != 0;
                    break;
                case SQLITE_TEXT:
                    // The text as sqlite3 gives it, nothing built from it.
                    read += sqlite3_column_bytes(stmt, c) + (sqlite3_column_text(stmt, c) != nullptr);
                    break;
                case SQLITE_BLOB:
                    read += sqlite3_column_bytes(stmt, c) + (sqlite3_column_blob(stmt, c) != nullptr);
                    break;
                default:
                    ++read;
                }
            }
        }
        if (rc != SQLITE_DONE) {
            // Only the first failure keeps its text and message; later ones are counted and the
            // replay goes on. The message is read before another call on the handle can replace
            // it.
            if (floor.failed++ == 0)
                floor.firstFailure
                    = QString::fromUtf8(rec.texts[s.text]) + u": "_s + QString::fromUtf8(sqlite3_errmsg(db));
        }
    }
    return read;
}

qint64 replayFloor(const Recording &rec, Floor &floor)
{
    return replay(rec, floor, 0, rec.statements.size());
}

} // namespace replay
