// The statements a job runs once per document are answered through an index:
// on the embedded schema (every company script of sql/) none of them reads a
// whole table, so a run grows with its documents and not with their square.
// A job that runs statements per document adds them to perDocument().
#include "mig/MigFixture.h"

#include "exchange/TAXPB82Job.h"
#include "mig/MigFiles.h"
#include "platform/db/DbTestSupport.h"
#include "platform/db/Query.h"
#include "platform/db/tsql/Translator.h"
#include "upload/TAXPB88Job.h"

using namespace qntest;

namespace {

// Tables of one row, which may be read whole.
const QStringList kOneRowTables { u"CMSMA"_s, u"CMSML"_s };

template<class Job> class Probe : public Job {
public:
    using Job::Job;
    using Job::ReadBackSQL;
};

struct Statement {
    QString source; // who runs it
    QString sql;
};

// The embedded company database: the installation's company tables, the
// further company tables and the ERP's tables, with their indexes.
class EmbeddedSchema {
public:
    EmbeddedSchema()
    {
        plat::db::Connection company(server.connectionString(u"DEMO"_s));
        company.open();
        const QString sql = sourcePath(u"sql"_s);
        QStringList files;
        for (const QString &table : TdmBase::CompanyInstallTables())
            files << sql + u"/install/CREATE_"_s + table + u".SQL"_s;
        for (const QString &folder : { u"/schema/company"_s, u"/erp"_s })
            for (const QString &name : QDir(sql + folder).entryList({ u"*.SQL"_s }, QDir::Files, QDir::Name))
                files << sql + folder + u'/' + name;
        for (const QString &file : std::as_const(files)) {
            QFile f(file);
            EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << file.toStdString();
            const QString script = TdmBase::AdjustTextTypes(QString::fromUtf8(f.readAll()), false);
            for (const QString &batch : plat::db::splitScriptBatches(script))
                company.execute(batch);
        }
        company.close();
        sqlite3_open(":memory:", &db);
        const QString attach = u"ATTACH '"_s
            + plat::db::sqliteDatabaseFile(server.dir.path(), u"DEMO"_s).replace(u"'"_s, u"''"_s)
            + u"' AS \"DEMO\""_s;
        EXPECT_EQ(sqlite3_exec(db, attach.toUtf8().constData(), nullptr, nullptr, nullptr), SQLITE_OK);
        plat::db::tsql::registerFunctions(db, server.dir.path());
    }
    ~EmbeddedSchema() { sqlite3_close(db); }

    // The whole-table reads of the statement's plan ("SCAN COPTG"), or its error.
    QStringList fullScans(const QString &tsql)
    {
        QStringList scans;
        const plat::db::tsql::Translation translation = plat::db::tsql::translate(
            plat::db::parseParameters(tsql).text, plat::db::tsql::Context { u"DEMO"_s });
        for (const QString &statement : translation.statements) {
            sqlite3_stmt *plan = nullptr;
            const QByteArray text = (u"EXPLAIN QUERY PLAN "_s + statement).toUtf8();
            if (sqlite3_prepare_v2(db, text.constData(), -1, &plan, nullptr) != SQLITE_OK) {
                scans << QString::fromUtf8(sqlite3_errmsg(db)) + u" in "_s + statement;
                continue;
            }
            while (sqlite3_step(plan) == SQLITE_ROW) {
                const QString detail
                    = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(plan, 3)));
                if (!detail.startsWith(u"SCAN "_s))
                    continue;
                QString table = detail.mid(5).section(u' ', 0, 0);
                table = table.section(u'.', -1);
                if (table.startsWith(u'(') || table == u"CONSTANT"_s
                    || kOneRowTables.contains(table, Qt::CaseInsensitive))
                    continue;
                scans << detail;
            }
            sqlite3_finalize(plan);
        }
        return scans;
    }

    qntest::SqliteServer server;
    sqlite3 *db = nullptr;
};

class StatementPlanTest : public MigFixture {
protected:
    // The statements of one invoice of a slip job, as the job prepares them.
    template<class Job> QList<Statement> slipJob(const QString &code, const QString &options)
    {
        auto job = std::make_unique<Probe<Job>>(dm.get());
        EXPECT_TRUE(job->Prepare());
        job->Options = JobOptions::parse(u"edPathXML="_s + outDir + u"||"_s + options);
        job->MakeMainSQL();
        const QString tag = code + u" ("_s + options + u") "_s;
        QList<Statement> list;
        for (TADOQuery *query : { &job->qryCOPTG, &job->UpdateCOPTG, &job->UpdateACRTA, &job->DeleteTAXWC,
                 &job->DeleteTAXWD, &job->UpdateTAXWC })
            list.append({ tag + query->name, query->sqlText() });
        list.append({ tag + u"read-back"_s, job->ReadBackSQL() });
        return list;
    }

    QList<Statement> perDocument()
    {
        const QString voided = u"chkTG263=Y||btnReload=Y||sp01=2024/01/01,2024/01/31"_s;
        QList<Statement> list = slipJob<TAXPB82Job>(u"TAXPB82"_s, u"sp01=2024/01/01,2024/01/31"_s);
        list += slipJob<TAXPB88Job>(u"TAXPB88"_s, u"sp01=2024/01/01,2024/01/31"_s);
        list += slipJob<TAXPB88Job>(u"TAXPB88"_s, voided);
        Glb->CustomID = u"TORWAND"_s;
        list += slipJob<TAXPB88Job>(u"TAXPB88"_s, voided);
        Glb->CustomID.clear();
        list += {
            { u"MIG frame: recovered file"_s,
                u" SELECT COUNT(*) FROM TAXWC WHERE WC001=:WC001 AND WC002=:WC002 AND WC003=:WC003 AND "
                u"WC067=:WC067 AND WC090='1' "_s },
            { u"MIG frame: staged header"_s, GetTaxwcInsertSQL(u"TAXWC"_s, u"INSERT"_s) },
            { u"MIG frame: staged line"_s, GetTaxwcInsertSQL(u"TAXWD"_s, u"INSERT"_s) },
            { u"slip invoice: other slips of the number"_s,
                u" SELECT TG001,TG002 FROM COPTG WHERE (TG263<>'Y') AND TG038=:YM AND TG014=:TG014 "_s },
            { u"CheckEINV0401 COPTG"_s,
                u" SELECT * FROM COPTG WHERE (TG263<>'Y') AND (RTRIM(TG001)+TG002)<>:K1 AND TG038=:YM AND "
                u"TG014=:TG014 "_s },
            { u"CheckEINV0401 POSTA"_s,
                u" SELECT * FROM POSTA LEFT JOIN POSMC ON STORENO=MC001 WHERE (CANCEL<>'Y') AND "
                u"(RTRIM(STORENO)+POSNO<>:K2) AND SUBSTRING(DATE1,1,6)=:YM AND TAXNO=:TG014 "_s },
            { u"numbering: rule"_s, u"select MQ004,MQ005,MQ006,MQ007,FLAG from CMSMQ where MQ001=:MQ001"_s },
            { u"numbering: by date"_s,
                u" select max(TG002)  MAXSEQ from COPTG\r\n where TG002 like :SEQ\r\n and TG001=:TG001"_s },
            { u"numbering: serial"_s,
                u" select max(TH003)  MAXSEQ from COPTH  COPTH\r\n where TH001=:TH001\r\n  and  "
                u"TH002=:TH002"_s },
            { u"numbering: counter"_s,
                u"UPDATE CMSKB SET KB002=CASE WHEN LTRIM(RTRIM(KB002)) NOT LIKE '%[^0-9]%' THEN "
                u"CAST(CAST(LTRIM(RTRIM(KB002)) AS bigint)+1 AS varchar(20)) ELSE '1' END WHERE KB001=:KB001 "_s },
            { u"numbering: counter read"_s, u"SELECT KB002 FROM CMSKB WHERE KB001=:KB001 "_s },
        };
        return list;
    }
};

TEST_F(StatementPlanTest, NoStatementPerDocumentReadsAWholeTable)
{
    EmbeddedSchema schema;
    const QList<Statement> statements = perDocument();
    for (const Statement &statement : statements) {
        EXPECT_FALSE(statement.sql.trimmed().isEmpty()) << statement.source.toStdString();
        EXPECT_EQ(schema.fullScans(statement.sql), QStringList())
            << statement.source.toStdString() << ": " << statement.sql.toStdString();
    }
}

TEST_F(StatementPlanTest, AWholeTableReadIsCaught)
{
    EmbeddedSchema schema;
    EXPECT_EQ(schema.fullScans(u" UPDATE COPTG SET TG259='Y' WHERE TG015=:TG015 "_s).size(), 1);
    EXPECT_EQ(schema.fullScans(u" SELECT * FROM CMSMA "_s), QStringList());
}

} // namespace
