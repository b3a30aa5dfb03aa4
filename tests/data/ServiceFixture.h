// A topic of the data module on its own: the system database SYS and the
// company database DEMO in a temporary folder, their connections and the
// context the topic runs its statements with; no data module.
#pragma once
#include "data/DataContext.h"
#include "data/DataModuleFixture.h"
#include "platform/Codepage.h"

namespace qntest {

class ServiceFixture : public ::testing::Test {
protected:
    virtual QStringList systemTables() const { return {}; }
    virtual QStringList companyTables() const { return {}; }

    void SetUp() override
    {
        ASSERT_TRUE(root.isValid());
        const QString folder = root.path() + u"/db"_s;
        QDir().mkpath(folder);
        ASSERT_TRUE(plat::db::createSqliteDatabase(folder, u"SYS"_s));
        ASSERT_TRUE(plat::db::createSqliteDatabase(folder, u"DEMO"_s));
        auto connectionString = [&](const QString &database) -> QString {
            return u"Provider=SQLite;Data Source="_s + folder + u";Initial Catalog="_s + database;
        };
        system = std::make_unique<plat::db::Connection>(connectionString(u"SYS"_s));
        company = std::make_unique<plat::db::Connection>(connectionString(u"DEMO"_s));
        for (const QString &table : systemTables())
            runScript(*system, u"install/CREATE_"_s + table + u".SQL"_s);
        for (const QString &table : companyTables())
            runScript(*company, companyScript(table));
        context = std::make_unique<DataContext>(*system, *company, companyID, userID, dbName);
    }

    static QList<plat::db::BoundValue> bound(const QVariantList &values)
    {
        QList<plat::db::BoundValue> result;
        for (const QVariant &v : values)
            result.append({ plat::db::FieldType::Unknown, 0, v });
        return result;
    }

    void exec(const QString &sql, const QVariantList &values = {}) { company->execute(sql, bound(values)); }

    // The first column of a company statement's rows.
    QStringList column(const QString &sql, const QVariantList &values = {})
    {
        QStringList result;
        for (const auto &row : company->select(sql, bound(values)).rows)
            result.append(row.value(0).toString());
        return result;
    }

    // The program log (AppendProgramLog) written into the temporary folder.
    void keepProgramLog()
    {
        glb.glb.ExePath = root.path() + u"/"_s;
        glb.glb.ExeFile = u"VAZEDADAZOV2"_s;
    }
    QString programLog() const
    {
        QFile file(root.path() + u"/VAZEDADAZOV2_LOG.TXT"_s);
        return file.open(QIODevice::ReadOnly) ? plat::codepage::fromAnsi(file.readAll()) : QString();
    }

    QTemporaryDir root;
    ScopedGlb glb;
    plat::ScopedHeadlessMessages messages;
    QString companyID = u"C01"_s, userID = u"ADMIN"_s, dbName = u"DEMO"_s;
    std::unique_ptr<plat::db::Connection> system, company;
    std::unique_ptr<DataContext> context;
};

} // namespace qntest
