// Statements a program runs on SQLite, recorded through SQLite's statement
// trace (each statement's text as prepared and its bound values, read back from
// the expanded text), and replayed straight on sqlite3 on a copy of the
// databases taken before the run, on as many connections as the program used
// (each an in-memory database with the same files attached and the program's
// SQL functions registered): each distinct text prepared once, its values bound,
// every row and every column read, in the order and the transactions the program
// ran them. The floor of a benchmark.
#pragma once
#include <QByteArray>
#include <QHash>
#include <QList>
#include <QMap>
#include <QPair>
#include <QString>
#include <QStringList>
#include <sqlite3.h>

#include <vector>

namespace replay {

struct BoundParam {
    int index = 0;
    int type = SQLITE_NULL;
    qint64 integer = 0;
    double real = 0;
    QByteArray bytes; // text or blob
};

struct RecordedStatement {
    int text = 0; // index into Recording::texts
    std::vector<BoundParam> params;
};

struct Recording {
    std::vector<sqlite3 *> connections;
    std::vector<QMap<QString, QString>> attached; // per connection: database name to file
    QList<QByteArray> texts;
    std::vector<int> textConnection; // the connection of each text
    QHash<QPair<int, QByteArray>, int> textIds;
    std::vector<RecordedStatement> statements;
    int skipped = 0; // statements run from within another (SQL functions)
};

// Traces every connection opened from here on (the databases named are the
// ones a floor attaches); statements are kept while a recording is set.
void traceConnections(const QStringList &xDatabases);
void setRecording(Recording *xRecording);

struct Floor {
    std::vector<sqlite3 *> connections;
    std::vector<sqlite3_stmt *> statements; // per recorded text, prepared on first use
    int failed = 0; // statements that failed, as they failed in the program
    QString firstFailure; // the first one's text and error
};

void check(int rc, sqlite3 *db, const char *what);
// A consistent copy of the database file into the folder xTo (through SQLite's backup
// interface: with what its log holds), in WAL mode.
void copyDatabase(const QString &xFile, const QString &xTo);
// The recording's connections on the copies of its databases in xFolder.
Floor openFloor(const Recording &rec, const QString &xFolder);
void closeFloor(Floor &floor);
// Runs the recorded statements [xFrom, xTo); the values read, counted.
qint64 replay(const Recording &rec, Floor &floor, size_t xFrom, size_t xTo);
// Every recorded statement.
qint64 replayFloor(const Recording &rec, Floor &floor);

} // namespace replay
