// The plans of statements on the embedded schema. A statement that a job runs
// per document, a form per line or scanned item, or a posting per line must
// not read a whole table that grows with the data: its cost would grow with
// the table, and a run with the square of its documents.
#pragma once
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

struct sqlite3;

namespace qntest {

// Tables that may be read whole: each holds one row of parameters (the common
// parameters CMSMA, the company data CMSML, the posting parameters AJSMA, the
// receivable parameters ACRMA), so reading it whole costs one row.
const QStringList &smallTables();

// The embedded databases, built from every script of sql/ as the setup builds
// them, with their indexes: the company database (the installation's company
// tables, sql/schema/company, sql/erp) attached to a connection of its own as
// "DEMO", the system database (the installation's system tables,
// sql/schema/system) as "SYS", the names the test fixtures give them.
class EmbeddedSchema {
public:
    EmbeddedSchema();
    ~EmbeddedSchema();
    EmbeddedSchema(const EmbeddedSchema &) = delete;
    EmbeddedSchema &operator=(const EmbeddedSchema &) = delete;

    // The whole-table reads of the plan of a T-SQL statement as the translator
    // gives it for the company database ("SCAN COPTG"), or its error; a read of
    // one of smallTables() is no fault.
    QStringList fullScans(const QString &tsql);
    // The same for a statement as SQLite ran it (see StatementRecorder).
    QStringList fullScansOfTranslated(const QString &sql);
    // The plan of a T-SQL statement, one detail line a step ("SEARCH INVMB USING INDEX ...").
    QStringList plan(const QString &tsql);

private:
    QStringList translated(const QString &tsql, QStringList &errors) const;
    QStringList planOf(const QString &sql, QString *error) const;

    QTemporaryDir m_folder;
    sqlite3 *m_db = nullptr;
    QStringList m_tables; // upper-cased names of the tables of both databases
};

// Collects the statements SQLite runs, as it runs them (translated), on every
// connection opened while a recorder lives: create it before the fixture opens
// its databases (a member of the test's fixture class is made before SetUp).
class StatementRecorder {
public:
    StatementRecorder();
    ~StatementRecorder();
    StatementRecorder(const StatementRecorder &) = delete;
    StatementRecorder &operator=(const StatementRecorder &) = delete;

    void start();
    // The distinct SELECT, INSERT, UPDATE and DELETE statements run since start(), in order.
    QStringList stop();
};

// The work of each run of a statement (SQLite's virtual-machine steps), on every
// connection opened while it lives: a statement run per document that reads a
// whole company-month takes steps in proportion to its rows, one that finds its
// rows through a fitting index a few dozen. Create it before the fixture opens
// its databases; it replaces a StatementRecorder's trace on those connections.
class StatementSteps {
public:
    // Steps of one run of a statement that reads a handful of rows (an INSERT of a
    // voucher's hundred columns takes some hundreds); reading a month's thousands
    // of other rows takes tens of thousands.
    static constexpr qint64 kFewRowsSteps = 3000;

    StatementSteps();
    ~StatementSteps();
    StatementSteps(const StatementSteps &) = delete;
    StatementSteps &operator=(const StatementSteps &) = delete;

    struct Cost {
        QString sql; // as SQLite ran it
        int runs = 0;
        qint64 most = 0; // the steps of its costliest run
    };
    void start();
    // Every statement run since start(), in the order of its first run.
    QList<Cost> stop();

    // What a job ran per document, of the statements run since start(): those run
    // xDocuments times or more, and of them the ones whose costliest run took more
    // than xFewRows steps, each as "<steps> steps: <sql>".
    struct Repeated {
        int statements = 0;
        QStringList costly;
    };
    Repeated stopRepeated(qint64 xFewRows, int xDocuments = 3);
};

} // namespace qntest
