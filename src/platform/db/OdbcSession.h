// The production driver: SQL Server (or any ODBC target) through unixODBC.
#pragma once
#include "platform/db/Session.h"
#include "qn_export.h"

#include <functional>
#include <memory>

namespace plat::db {

class QN_CORE_EXPORT OdbcSession final : public Session {
public:
    using StatementTranslator = std::function<QString(const QString &)>;

    OdbcSession();
    ~OdbcSession() override;
    OdbcSession(const OdbcSession &) = delete;
    OdbcSession &operator=(const OdbcSession &) = delete;

    // Test hook: rewrites each statement before it is prepared (so T-SQL can run
    // against another ODBC target). Production leaves it empty.
    void setStatementTranslator(StatementTranslator translator);
    // Test hook: a failing "USE" of the default database at open is ignored,
    // for ODBC targets without databases. Off in production.
    void setToleratesFailedUse(bool tolerate);

    void open(const ConnectionString &cs, const QString &defaultDatabase, int timeoutSeconds) override;
    void close() override;
    bool isOpen() const override;
    Rows select(const QString &sql, const QList<BoundValue> &params, int timeoutSeconds) override;
    qint64 execute(const QString &sql, const QList<BoundValue> &params, int timeoutSeconds) override;
    void beginTransaction() override;
    void commitTransaction() override;
    void rollbackTransaction() override;
    QString currentDatabase() const override;
    ServerKind serverKind() const override { return ServerKind::Odbc; }
    // Nesting depth of the open transaction (0: autocommit).
    int transactionLevel() const;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace plat::db
