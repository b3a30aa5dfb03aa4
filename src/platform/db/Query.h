// The query object (the platform's ADO query): SQL held as lines, ":NAME"
// parameters parsed from the text, open for rows or execute for a count.
//
// Each ":NAME" occurrence is one positional parameter, in order of appearance:
// positional values bind occurrence by occurrence (a name may take two values),
// while paramByName sets every occurrence of the name. The parse skips string
// literals, bracketed and quoted names and comments; names may hold a dot; "::"
// stands for a plain colon.
#pragma once
#include "platform/db/Dataset.h"
#include "platform/db/Types.h"
#include "qn_export.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <QVarLengthArray>
#include <functional>
#include <memory>
#include <vector>

namespace plat::db {

class Connection;
class PreparedStatement;

class QN_CORE_EXPORT Parameter {
public:
    QString name;
    FieldType dataType = FieldType::Unknown;
    int size = 0;
    QVariant value; // invalid until set; a null QVariant is SQL NULL

    void setValue(const QVariant &v) { value = v; }
    void setAsString(const QString &s);
    void setAsInteger(int v);
    void setAsFloat(double v);
    void setAsDateTime(const QDateTime &v);
    void setAsBoolean(bool v);
    void clear() { value = nullValue(); }
    QString asString() const { return ::plat::db::isNull(value) ? QString() : value.toString(); }
    bool isNull() const { return ::plat::db::isNull(value); }
    // The value as it is sent: the declared type, else one derived from the value.
    BoundValue bound() const;
};

// Sets every occurrence of one name.
class QN_CORE_EXPORT ParamRef {
public:
    ParamRef(const std::vector<Parameter *> &occurrences)
        : m_items(occurrences.begin(), occurrences.end()) { }
    // The occurrences from `first` on, each followed by next[it] (-1: the last).
    ParamRef(Parameter *items, int first, const std::vector<int> &next)
    {
        for (int index = first; index >= 0; index = next[size_t(index)])
            m_items.append(items + index);
    }
    void setValue(const QVariant &v);
    void setAsString(const QString &s);
    void setAsInteger(int v);
    void setAsFloat(double v);
    void setAsDateTime(const QDateTime &v);
    void setAsBoolean(bool v);
    void setDataType(FieldType type);
    void setSize(int size);
    void clear();
    QVariant value() const;
    FieldType dataType() const;
    Parameter &first() const { return *m_items.front(); }

private:
    QVarLengthArray<Parameter *, 4> m_items;
};

struct ParsedParameters;

class QN_CORE_EXPORT Parameters {
public:
    int count() const { return int(m_items.size()); }
    Parameter &operator[](int index)
    {
        if (index < 0 || index >= count())
            outOfRange(index);
        return m_items[index];
    }
    const Parameter &operator[](int index) const
    {
        if (index < 0 || index >= count())
            outOfRange(index);
        return m_items[index];
    }
    Parameter *findParam(const QString &name); // first occurrence, case-insensitive
    // Every occurrence of the name; raises plat::Error "Parameter 'X' not found".
    ParamRef paramByName(const QString &name);
    QStringList names() const; // one per occurrence
    void clear()
    {
        m_items.clear();
        m_names.reset();
    }
    void setNames(const QStringList &names);
    // The parameters of a parsed text; when they were made from the same parse,
    // only their values, types and sizes are reset.
    void assign(const std::shared_ptr<const ParsedParameters> &parsed, bool sameParse);
    QList<BoundValue> bound() const;
    void bindInto(QList<BoundValue> &out) const; // the same, reusing the list

private:
    [[noreturn]] static void outOfRange(int index);
    // Most statements have a few parameters: held in place, without an allocation.
    QVarLengthArray<Parameter, 4> m_items;
    // The first occurrence of a name and the list of the next ones it heads ({-1, null}: none).
    std::pair<int, const std::vector<int> *> occurrences(const QString &name) const;
    std::shared_ptr<const ParsedParameters> m_names; // the occurrences of each name
};

struct QN_CORE_EXPORT ParsedSql {
    QString text; // the statement with "?" for each parameter
    QStringList names; // parameter names in order of appearance
};
QN_CORE_EXPORT ParsedSql parseParameters(const QString &sql);

// A parse kept for its text (the same statement text is set again and again).
struct ParsedParameters {
    ParsedSql sql;
    QStringList upperNames; // each occurrence's name upper-cased
    // Each name's first occurrence by its upper-cased name (a look-up that costs
    // the same for every statement) and as spelt (most callers spell it so):
    // tables of 2^n slots over the names' hashes (-1: a free slot); each
    // occurrence's next one of the same name either way (-1: the last).
    std::vector<int> byName, bySpelling;
    std::vector<int> nextByName, nextBySpelling;
    void indexNames(); // fills the above from sql.names
    int firstByName(const QString &upperName) const;
    int firstBySpelling(const QString &name) const;
};
// The parse of a text from this thread's cache of recent texts.
QN_CORE_EXPORT std::shared_ptr<const ParsedParameters> cachedParse(const QString &sql);

class QN_CORE_EXPORT Query : public Dataset {
public:
    Query();
    explicit Query(Connection *connection);
    ~Query() override;

    Connection *connection = nullptr;

    // SQL lines: every change closes the query and (with paramCheck) rebuilds the
    // parameters, their values cleared. The text is parsed when the parameters or
    // the statement are next needed.
    void setSQL(const QString &text);
    QString sqlText() const { return m_text; }
    QStringList sqlLines() const;
    void clearSQL();
    void addSQL(const QString &line);
    void setSQLLine(int index, const QString &line);
    bool paramCheck = true;

    Parameters &parameters()
    {
        resolve();
        return m_params;
    }
    ParamRef paramByName(const QString &name) { return parameters().paramByName(name); }
    // Sets the SQL and keeps the values already bound to the parameters (by
    // position when the count stays, else by name).
    void setSQLKeepingParams(const QString &text);

    // Executes a statement that returns no rows; the rows affected (-1 when none counted).
    qint64 execSQL();
    qint64 rowsAffected() const { return m_rowsAffected; }

    bool enableBCD = true; // decimals come back as floating-point values either way
    bool requestLive = false;
    int commandTimeout = 30;

    // Parameters named like fields of the master take their values from its
    // current record, and the query reopens when the master moves.
    void setParamMaster(Dataset *master);

    // Runs the SELECT forward once, holding no more than chunkRows of its rows:
    // each chunk in turn is the query's rows (open, on its first row) while
    // xEach runs, then the next replaces it while xEach answers true (false: the
    // rows end there); the query is closed at the end. For a reader of every row
    // of a large result (a whole period's vouchers).
    void openInChunks(int chunkRows, const std::function<bool()> &xEach);
    // While openInChunks reads: the statement's rows in all, as the driver knew them
    // before the first chunk; -1 when it could not tell.
    qint64 forwardRowCount() const { return m_forwardRows; }

protected:
    void internalOpen() override;

private:
    void changed();
    void resolve()
    {
        if (m_parsePending)
            parse();
    }
    void parse();
    void fillFromMaster();
    Connection &conn() const
    {
        if (!connection)
            noConnection();
        return *connection;
    }
    [[noreturn]] void noConnection() const;
    // The statement prepared for the text on the connection (the last one run, mostly).
    PreparedStatement &statement(Connection &c)
    {
        resolve();
        if (!m_prepared.empty() && m_prepared.front().on == &c && m_prepared.front().parsed == m_parsed)
            return *m_prepared.front().statement;
        return otherStatement(c);
    }
    PreparedStatement &otherStatement(Connection &c);

    QString m_text; // the lines joined by CR LF
    bool m_noLines = true; // no line at all (not one empty line)
    std::shared_ptr<const ParsedParameters> m_parsed; // of m_text unless m_parsePending
    bool m_parsePending = true;
    bool m_paramsPending = false; // the parameters are rebuilt with the parse
    std::shared_ptr<const ParsedParameters> m_paramsFrom; // the parse the parameters were made from
    Parameters m_params;
    // The statements kept prepared across runs, the last used first: a query that
    // runs several texts in turn (an engine's work query) keeps each one's.
    struct Prepared {
        std::shared_ptr<const ParsedParameters> parsed;
        Connection *on = nullptr;
        std::unique_ptr<PreparedStatement> statement;
    };
    std::vector<Prepared> m_prepared;
    // A plain query (of this class itself, no master) leaves its state to the next
    // query of its text on its connection, which takes it at its first open: forms
    // and jobs make a query object for each lookup.
    struct Kept;
    struct KeptStates;
    void keepState();
    void takeKeptState(Connection &c);
    bool m_firstOpen = true;
    bool m_plainType = false; // of this class itself (told at the first open)
    std::weak_ptr<int> m_connectionAlive; // of the connection it was first opened on
    QList<BoundValue> m_bound;
    Rows m_rows; // the last run's rows (its lists reused by the next run)
    Rows *m_chunk = nullptr; // the rows the next open takes (openInChunks)
    qint64 m_forwardRows = -1; // openInChunks' rows in all
    static constexpr qsizetype kRefilledRows = 16;
    qint64 m_rowsAffected = 0;
    Dataset *m_paramMaster = nullptr;
    std::unique_ptr<DatasetObserver> m_masterObserver;
};

} // namespace plat::db
