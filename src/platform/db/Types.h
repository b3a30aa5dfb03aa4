// Value types shared by the drivers, the connection and the datasets.
#pragma once
#include "platform/Errors.h"
#include "platform/db/FieldType.h"
#include "qn_export.h"

#include <QList>
#include <QString>
#include <QVariant>

namespace plat::db {

// Which kind of server a connection talks to.
enum class ServerKind { SQLite, Odbc };

// One column of a result.
struct QN_CORE_EXPORT Column {
    QString name;
    FieldType type = FieldType::Unknown;
    int size = 0; // characters for text, bytes for binary, 0 when unknown
    int precision = 0; // decimal digits of numeric columns
    int scale = 0;
    QString baseTable; // table the column comes from, empty for an expression
    QString baseColumn; // its name there
    bool nullable = true;
    // "TABLE.COLUMN" where the driver tells it (else made from the base table and column).
    QString origin;
};

// A value bound to one "?" of a statement, with the declared type and size of
// the platform's parameters (text parameters already in the form they are sent).
struct QN_CORE_EXPORT BoundValue {
    FieldType type = FieldType::Unknown;
    int size = 0;
    QVariant value; // null QVariant (std::nullptr_t) or invalid: SQL NULL
};

// The rows of an opened statement.
struct QN_CORE_EXPORT Rows {
    QList<Column> columns;
    QList<QVariantList> rows;
    // Rows read in chunks: the statement's rows in all, known before the first chunk
    // (the embedded driver copies them first, the others read them at once); -1 otherwise.
    qint64 total = -1;
};

// A statement or connection failure; the message is the server's (or the
// translator's) own text.
class QN_CORE_EXPORT DbError : public plat::Error {
public:
    DbError(QString message, QString sqlState = QString(), int nativeCode = 0,
        std::source_location where = std::source_location::current())
        : Error(std::move(message), where), m_sqlState(std::move(sqlState)), m_nativeCode(nativeCode)
    {
    }
    const QString &sqlState() const { return m_sqlState; }
    int nativeCode() const { return m_nativeCode; }

private:
    QString m_sqlState;
    int m_nativeCode;
};

QN_CORE_EXPORT bool isNull(const QVariant &value);
QN_CORE_EXPORT QVariant nullValue();

} // namespace plat::db
