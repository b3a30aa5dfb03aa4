// Connection strings: the OLE DB strings of UDL files and of the ERP client
// ("Provider=SQLOLEDB.1;Password=..;User ID=..;Initial Catalog=..;Data Source=.."),
// ODBC strings ("Provider=MSDASQL;..." or "DRIVER=..."), and the embedded
// database ("Provider=SQLite;Data Source=<folder>;Initial Catalog=<database>").
#pragma once
#include "platform/db/Types.h"
#include "qn_export.h"

#include <QList>
#include <QPair>
#include <QString>

namespace plat::db {

class QN_CORE_EXPORT ConnectionString {
public:
    ConnectionString() = default;
    explicit ConnectionString(const QString &text);

    // Value of a key, matched without regard to case ("" when missing).
    QString value(const QString &key) const;
    bool contains(const QString &key) const;
    void setValue(const QString &key, const QString &value);
    void remove(const QString &key);
    // Keys in their original order and spelling, joined as "k=v;k=v".
    QString toString() const;

    ServerKind serverKind() const; // SQLite for Provider=SQLite, else Odbc
    QString provider() const { return value(QStringLiteral("Provider")); }
    QString dataSource() const { return value(QStringLiteral("Data Source")); }
    QString initialCatalog() const { return value(QStringLiteral("Initial Catalog")); }
    QString userId() const { return value(QStringLiteral("User ID")); }
    QString password() const { return value(QStringLiteral("Password")); }

    // The ODBC connection string for this one (SQL Server providers map to the
    // configured ODBC driver; ODBC strings pass through).
    QString toOdbc() const;
    // The text with the password replaced by "***" (for logs and messages).
    QString redacted() const;

private:
    QList<QPair<QString, QString>> m_items;
};

// UDL files: UTF-16LE with a byte-order mark, "[oledb]", a comment line and the
// connection string.
QN_CORE_EXPORT QString readUdl(const QString &file, QString *error = nullptr);
QN_CORE_EXPORT bool writeUdl(const QString &file, const QString &connectionString, QString *error = nullptr);

} // namespace plat::db
