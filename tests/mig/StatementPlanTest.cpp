// The statements a job runs once per document are answered through an index:
// on the embedded schema (every company script of sql/) none of them reads a
// whole table, so a run grows with its documents and not with their square.
// A job that runs statements per document adds them to perDocument().
#include "mig/MigFixture.h"

#include "exchange/TAXPB82Job.h"
#include "mig/MigFiles.h"
#include "platform/db/DbTestSupport.h"
#include "support/StatementPlans.h"
#include "upload/TAXPB88Job.h"

using namespace qntest;

namespace {

// Opens the job's ReadBackSQL to the test: the using declaration makes it public here, and the
// inherited constructors let a probe be built exactly as the job is.
template<class Job> class Probe : public Job {
public:
    using Job::Job;
    using Job::ReadBackSQL;
};

// The source only labels a failure; the plan is judged from the sql alone.
struct Statement {
    QString source; // who runs it
    QString sql;
};

class StatementPlanTest : public MigFixture {
protected:
    // The statements of one invoice of a slip job, as the job prepares them.
    template<class Job> QList<Statement> slipJob(const QString &code, const QString &options)
    {
        // The job lives only for this call. The list stays valid afterwards because each entry
        // holds its text in QStrings of its own, not a pointer to a query.
        auto job = std::make_unique<Probe<Job>>(dm.get());
        EXPECT_TRUE(job->Prepare());
        // The options go in between Prepare and MakeMainSQL, and the texts are read only after
        // both. The string joins entries with "||", the output folder first and then the caller's
        // choice.
        job->Options = JobOptions::parse(u"edPathXML="_s + outDir + u"||"_s + options);
        job->MakeMainSQL();
        const QString tag = code + u" ("_s + options + u") "_s;
        QList<Statement> list;
        // Pointers to the job's own query objects, so one loop can label each text with the name
        // of its query.
        for (TADOQuery *query : { &job->qryCOPTG, &job->UpdateCOPTG, &job->UpdateACRTA, &job->DeleteTAXWC,
                 &job->DeleteTAXWD, &job->UpdateTAXWC })
            list.append({ tag + query->name, query->sqlText() });
        // The read-back statement comes from a method as plain text and not from a query object,
        // so it is added by itself.
        list.append({ tag + u"read-back"_s, job->ReadBackSQL() });
        return list;
    }

    // The numbering's value of a text that is a whole number.
    static QString wholeNumber(const QString &xText)
    {
        // The pattern refuses any text with a character other than a digit. The length check
        // refuses the empty text, which passes the pattern, and keeps the cast within bigint,
        // which holds every number of 18 digits. With no ELSE the rest become NULL, which MAX
        // passes over: '0042' gives 42, 'A1' and '' give NULL.
        return u"CASE WHEN "_s + xText + u" NOT LIKE '%[^0123456789]%' AND LEN("_s + xText
            + u") BETWEEN 1 AND 18 THEN CAST("_s + xText + u" AS bigint) END"_s;
    }

    // Gathers the statements from two kinds of source. The slip jobs and GetTaxwcInsertSQL hand
    // over the text they build, while the others are written out here, so a change to one of those
    // where it runs must be repeated here.
    QList<Statement> perDocument()
    {
        // TAXPB88 is asked again with these options, as the texts it prepares may differ from
        // those of the plain date range.
        const QString voided = u"chkTG263=Y||btnReload=Y||sp01=2024/01/01,2024/01/31"_s;
        QList<Statement> list = slipJob<TAXPB82Job>(u"TAXPB82"_s, u"sp01=2024/01/01,2024/01/31"_s);
        list += slipJob<TAXPB88Job>(u"TAXPB88"_s, u"sp01=2024/01/01,2024/01/31"_s);
        list += slipJob<TAXPB88Job>(u"TAXPB88"_s, voided);
        // slipJob builds and prepares the job itself, so CustomID has to be set before the call.
        // It is cleared right after because Glb outlives the job.
        Glb->CustomID = u"TORWAND"_s;
        list += slipJob<TAXPB88Job>(u"TAXPB88"_s, voided);
        Glb->CustomID.clear();
        // The numbering by date reads TG002 from its seventh character, so '2401310005' counts as
        // 5, while the serial reads TH003 from its first. The length given to SUBSTRING may run
        // past the end, which only takes what is there. The counter turns '0041' into '42', and a
        // text that is no whole number into '1', through COALESCE.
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
                u" select max("_s
                    + wholeNumber(u"SUBSTRING(LTRIM(RTRIM(TG002)),7,LEN(LTRIM(RTRIM(TG002))))"_s)
                    + u") MAXVALUE from COPTG COPTG\r\n where TG002 like :SEQ\r\n and TG001=:TG001"_s },
            { u"numbering: serial"_s,
                u" select max("_s
                    + wholeNumber(u"SUBSTRING(LTRIM(RTRIM(TH003)),1,LEN(LTRIM(RTRIM(TH003))))"_s)
                    + u") MAXVALUE, max(LTRIM(RTRIM(TH003))) MAXTEXT from COPTH COPTH\r\n where "
                      u"TH001=:TH001\r\n and TH002=:TH002"_s },
            { u"numbering: counter"_s,
                u"UPDATE CMSKB SET KB002=CAST(COALESCE("_s + wholeNumber(u"LTRIM(RTRIM(KB002))"_s)
                    + u",0)+1 AS varchar(20)) WHERE KB001=:KB001 "_s },
            { u"numbering: counter read"_s, u"SELECT KB002 FROM CMSKB WHERE KB001=:KB001 "_s },
        };
        return list;
    }
};

TEST_F(StatementPlanTest, NoStatementPerDocumentReadsAWholeTable)
{
    // One schema serves the whole loop, since the statements are only planned against it.
    EmbeddedSchema schema;
    const QList<Statement> statements = perDocument();
    for (const Statement &statement : statements) {
        // An empty text has no table to scan and could pass the plan check unnoticed, so it is
        // refused first.
        EXPECT_FALSE(statement.sql.trimmed().isEmpty()) << statement.source.toStdString();
        EXPECT_EQ(schema.fullScans(statement.sql), QStringList())
            << statement.source.toStdString() << ": " << statement.sql.toStdString();
    }
}

// Guards the test above: if fullScans stopped reporting, that test would pass whatever the
// statements did.
TEST_F(StatementPlanTest, AWholeTableReadIsCaught)
{
    EmbeddedSchema schema;
    struct Case {
        QString sql;
        // One entry for each table expected to be read whole; an empty list means nothing is
        // reported.
        QStringList scans;
    };
    // In the join only A is listed, because Q is found by its MQ001. The last case pins that a
    // read of CMSMA without any condition is not reported.
    const QList<Case> cases {
        { u" UPDATE COPTG SET TG259='Y' WHERE TG015=:TG015 "_s, { u"SCAN DEMO.COPTG"_s } },
        // a plan names a table by its alias
        { u"SELECT A.TG001 FROM COPTG A LEFT JOIN CMSMQ Q ON Q.MQ001=A.TG001 WHERE A.TG015=:X"_s,
            { u"SCAN A (COPTG)"_s } },
        { u"SELECT KD001 FROM SYS..SYSKD WHERE KD005=:X"_s, { u"SCAN SYS.SYSKD"_s } },
        { u"SELECT A.TG001 FROM COPTG A WHERE A.TG001=:X AND A.TG002=:Y"_s, {} },
        { u" SELECT * FROM CMSMA "_s, {} },
    };
    for (const Case &c : cases)
        EXPECT_EQ(schema.fullScans(c.sql), c.scans) << c.sql.toStdString();
}

// The recorder sees the statements as SQLite runs them, on a connection opened after it.
TEST(StatementRecorderTest, RecordsWhatRunsWhileOn)
{
    StatementRecorder recorder;
    qntest::SqliteServer server;
    plat::db::Connection company(server.connectionString(u"DEMO"_s));
    company.execute(u"CREATE TABLE T (K varchar(4) NOT NULL PRIMARY KEY, A varchar(4) NULL)"_s);
    company.execute(u"INSERT INTO T (K, A) VALUES ('k', 'a')"_s);
    // Started only now, so the CREATE and INSERT above stay out of the list.
    recorder.start();
    // The same select runs twice but is expected once below.
    for (int i = 0; i < 2; ++i)
        company.select(u"SELECT K FROM T WHERE A=?"_s, { { plat::db::FieldType::String, 0, u"a"_s } });
    // Both expected texts show the rewriting on the way to SQLite: the table gains its DEMO
    // prefix, and the comparison gains COLLATE RTRIM, which ignores trailing blanks.
    company.execute(u"UPDATE T SET A='b' WHERE K='k'"_s);
    // (beside the driver's own reads of the catalog)
    EXPECT_EQ(recorder.stop().filter(u" DEMO.T "_s),
        QStringList({ u"SELECT K FROM DEMO.T WHERE A COLLATE RTRIM = ?1"_s,
            u"UPDATE DEMO.T SET A = 'b' WHERE K COLLATE RTRIM = 'k'"_s }));
    // Runs after stop, so it must leave no trace; the empty second result also shows that the
    // first stop handed its list over.
    company.select(u"SELECT A FROM T"_s);
    EXPECT_EQ(recorder.stop(), QStringList());
}

} // namespace
