// The A0401 upload (TAXPB88) over generated invoices against a floor that does
// the same work straight on sqlite3: the job's statements, recorded from a run
// of it through SQLite's statement trace and replayed, and each invoice's XML
// file written in the folder beside the output folder with one fsync before the
// invoice's commit, moved into the output folder and that folder synced after it.
// Job and floor run in turn, each round on its own copy of the same database.
//
//   build/bench/bench_upload [invoices...] [rounds=N]   (default: 300 3000, 5 rounds)
//   build/bench/bench_upload <invoices> check   (the floor wrote the rows and files the job wrote)
//
// For instruction counts, the measured runs alone (rounds=1: one of each side):
//   valgrind --tool=callgrind --toggle-collect='*measuredJob*' build/bench/bench_upload 300 rounds=1
//   valgrind --tool=callgrind --toggle-collect='*measuredFloor*' build/bench/bench_upload 300 rounds=1
//
// Prints, per size and round, the job's and the floor's seconds, their ratio and
// the CPU seconds each spent in the program and in the system; then the medians.
#include "core/CallWork.h"
#include "core/Global.h"
#include "core/JobOptions.h"
#include "data/dmBase.h"
#include "platform/Clock.h"
#include "platform/MessageService.h"
#include "platform/SettingsStore.h"
#include "platform/db/Connection.h"
#include "platform/db/ScriptBatches.h"
#include "platform/db/SqliteSession.h"
#include "upload/TAXPB88Job.h"

#include "StatementReplay.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <sqlite3.h>

#include <cstdio>
#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

// The process's user and system seconds so far.
struct CpuTime {
    double user = 0, system = 0;
    static CpuTime now()
    {
        rusage r {};
        getrusage(RUSAGE_SELF, &r);
        return { r.ru_utime.tv_sec + r.ru_utime.tv_usec / 1e6, r.ru_stime.tv_sec + r.ru_stime.tv_usec / 1e6 };
    }
    CpuTime since(const CpuTime &xStart) const { return { user - xStart.user, system - xStart.system }; }
};
CpuTime lastCpu;

class BenchModule : public TdmMIS {
public:
    bool InitSYSDB() override { return true; }
    bool InitDB() override { return true; }
    bool GetCMSMA() override { return true; }
};

void runScript(plat::db::Connection &connection, const QString &file)
{
    QFile f(QStringLiteral(QN_SOURCE_DIR) + u"/sql/"_s + file);
    if (!f.open(QIODevice::ReadOnly))
        qFatal("cannot read %s", qPrintable(f.fileName()));
    for (const QString &batch : plat::db::splitScriptBatches(QString::fromUtf8(f.readAll())))
        connection.execute(batch);
}

// A company database of n invoices, each one printed slip of two lines.
void generate(const QString &folder, int invoices)
{
    plat::db::createSqliteDatabase(folder, u"SYS"_s);
    plat::db::createSqliteDatabase(folder, u"DEMO"_s);
    const QString base = u"Provider=SQLite;Data Source="_s + folder + u";Initial Catalog="_s;
    plat::db::Connection system(base + u"SYS"_s);
    for (const QString &table : { u"OpenWin"_s, u"SYSMSG"_s, u"SYSKD"_s, u"DSCMB"_s, u"ADMMB"_s, u"SYSKA"_s })
        runScript(system, u"install/CREATE_"_s + table + u".SQL"_s);
    plat::db::Connection company(base + u"DEMO"_s);
    for (const QString &table : { u"CMSMA"_s, u"CMSML"_s, u"CMSKB"_s, u"ADMMG"_s, u"CMSMF"_s, u"CMSMQ"_s })
        runScript(company, u"install/CREATE_"_s + table + u".SQL"_s);
    for (const QString &table : { u"COPTG"_s, u"COPTH"_s, u"COPMA"_s, u"ACRTA"_s })
        runScript(company, u"erp/"_s + table + u".SQL"_s);
    for (const QString &table : { u"TAXMA"_s, u"TAXMB"_s, u"TAXWC"_s, u"TAXWD"_s })
        runScript(company, u"schema/company/"_s + table + u".SQL"_s);
    for (const char *sql : {
             "INSERT INTO CMSML (ML001,ML002) VALUES ('C01','DEMO')",
             "INSERT INTO ADMMG (MG001,MG002,MG003,MG004,MG005,MG006,MG007,MG008,MG009,MG010) VALUES "
             "('U1','TAXPB88','Y','Y','Y','Y','Y','Y','Y','N')",
             "INSERT INTO TAXMA (MA001,MA003,MA005,MA006,MA007,MA010) VALUES "
             "('C01','12345675','測試股份有限公司','王大明','台北市中正區重慶南路一段1號','02-23456789')",
             "INSERT INTO TAXMB (MB001,MB002,MB003,MB004,MB005,MB006,MB007) VALUES "
             "('C01','202401','202402','7',1,'AB00000000','AB99999999')",
             "INSERT INTO COPMA (MA001,MA002,MA004,MA006) VALUES ('K001','甲乙','李四','02-11112222')",
             "INSERT INTO CMSMF (MF001,MF002,MF300) VALUES ('NTD','新台幣','TWD')",
         })
        company.execute(QString::fromUtf8(sql));
    plat::db::Transaction load(company);
    for (int i = 0; i < invoices; ++i) {
        const QString slip = u"2024011"_s + QString::number(i).rightJustified(4, u'0');
        const QString number = u"AB"_s + QString::number(i + 1).rightJustified(8, u'0');
        const QString day = u"202401"_s + QString::number(1 + i % 28).rightJustified(2, u'0');
        company.execute(
            u"INSERT INTO COPTG (TG001,TG002,TG004,TG007,TG008,TG011,TG012,TG014,TG015,TG016,TG017,"
            u"TG018,TG021,TG023,TG038,TG044,TG045,TG046,TG251,TG257,TG259,TG263) VALUES ('2301','"_s
            + slip + u"','K001','甲乙股份有限公司','台北市信義區1號','NTD',1,'"_s + number
            + u"','22099131','7','1','台北市信義區市府路1號','"_s + day
            + u"','Y','202401',0.05,1000,50,'10:15:00','Y','N','N')"_s);
        for (int line = 1; line <= 2; ++line)
            company.execute(u"INSERT INTO COPTH (TH001,TH002,TH003,TH005,TH008,TH009,TH013,TH024,TH035,TH037,"
                            u"TH038,TH039,TH040,TH041) VALUES ('2301','"_s
                + slip + u"','000"_s + QString::number(line) + u"','貨品"_s + QString::number(line)
                + u"',5,'PCS',100,0,0,500,25,0,0,'')"_s);
    }
    load.commit();
}

// The job's run that is measured; a recorded run goes through recordJob (callgrind's
// --toggle-collect='*measuredJob*' counts the measured runs alone).
Q_NEVER_INLINE void measuredJob(TAXPB88Job &job)
{
    job.Execute();
}

Q_NEVER_INLINE void recordJob(TAXPB88Job &job, replay::Recording *xRecording)
{
    replay::setRecording(xRecording);
    job.Execute();
    replay::setRecording(nullptr);
}

double runJob(const QString &root, const QString &folder, const QString &out, int xInvoices,
    replay::Recording *xRecording = nullptr)
{
    VADGlb glb { QString() };
    VADGlb *saved = Glb;
    Glb = &glb;
    glb.ExePath = root + u"/BIN/"_s;
    glb.InstallPath = root + u'/';
    glb.MyDataPath = root + u"/MyData/"_s;
    glb.ExeFile = u"VAZEDADAZOV2"_s;
    glb.IniFile = glb.ExePath + u"VAZEDADAZOV2.INI"_s;
    QDir().mkpath(glb.ExePath);
    plat::db::writeUdl(
        glb.ExePath + u"SYS.UDL"_s, u"Provider=SQLite;Data Source="_s + folder + u";Initial Catalog=SYS"_s);
    double seconds = 0;
    {
        plat::ScopedHeadlessMessages messages;
        TdmBase::programEnd = [] {};
        BenchModule dm;
        dm.Arguments = {};
        dm.DataModuleCreate();
        dm.DoSetDBName(u"DEMO"_s);
        dm.FUserID = u"U1"_s;
        ClearCallWork(CallWork);
        CallWork->isCallOtherWork = false;
        TAXPB88Job job(&dm);
        if (!job.Prepare())
            qFatal("TAXPB88 cannot be prepared");
        job.Options = JobOptions::parse(u"edPathXML="_s + out + u"||sp01=2024/01/01,2024/01/31"_s);
        ::sync(); // both sides start with no writes of the set-up still going to the disk
        const CpuTime cpu = CpuTime::now();
        QElapsedTimer timer;
        timer.start();
        if (xRecording)
            recordJob(job, xRecording);
        else
            measuredJob(job);
        seconds = timer.nsecsElapsed() / 1e9;
        lastCpu = CpuTime::now().since(cpu);
        std::printf("  job: %d files committed\n", job.FCommits);
        if (job.FCommits != xInvoices)
            qFatal(
                "the job placed %d of %d files:\n%s", job.FCommits, xInvoices, qPrintable(job.resultText()));
    }
    Glb = saved;
    return seconds;
}

void check(int rc, sqlite3 *db)
{
    if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW)
        qFatal("sqlite: %s", sqlite3_errmsg(db));
}

QHash<QString, QByteArray> filesOf(const QString &folder)
{
    QHash<QString, QByteArray> files;
    for (const QString &name : QDir(folder).entryList(QDir::Files)) {
        QFile f(folder + u'/' + name);
        if (f.open(QIODevice::ReadOnly))
            files.insert(name, f.readAll());
    }
    return files;
}

// The floor's measured work: the statements, and each invoice's file placed at its commit.
Q_NEVER_INLINE void measuredFloor(const replay::Recording &xRecording, replay::Floor &floor,
    const std::vector<std::pair<size_t, QString>> &commits, const QHash<QString, QByteArray> &files,
    const QString &tempFolder, const QString &xOut)
{
    size_t next = 0;
    for (const auto &[commit, name] : commits) {
        replay::replay(xRecording, floor, next, commit);
        const QByteArray bytes = files.value(name);
        const QByteArray temp = (tempFolder + u'/' + name).toUtf8();
        const int fd = ::open(temp.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (fd < 0 || ::write(fd, bytes.constData(), size_t(bytes.size())) != bytes.size()
            || ::fsync(fd) != 0)
            qFatal("cannot write %s", temp.constData());
        ::close(fd);
        replay::replay(xRecording, floor, commit, commit + 1);
        ::rename(temp.constData(), (xOut + u'/' + name).toUtf8().constData());
        const int folderFd = ::open(xOut.toUtf8().constData(), O_RDONLY | O_DIRECTORY);
        if (folderFd < 0 || ::fsync(folderFd) != 0)
            qFatal("cannot sync %s", qPrintable(xOut));
        ::close(folderFd);
        next = commit + 1;
    }
    replay::replay(xRecording, floor, next, xRecording.statements.size());
}

// The job's statements, replayed on a copy of the database as it was before the
// job ran, each invoice's file written as the job writes it: in the folder beside
// the output folder with one fsync before the invoice's commit, moved into the
// output folder and that folder synced after it. The least the work costs.
double runFloor(
    const replay::Recording &xRecording, const QString &xFolder, const QString &xJobOut, const QString &xOut)
{
    // The statement that commits each invoice, and the invoice's file.
    std::vector<std::pair<size_t, QString>> commits;
    QString staged;
    for (size_t n = 0; n < xRecording.statements.size(); ++n) {
        const replay::RecordedStatement &statement = xRecording.statements[n];
        const QByteArray &text = xRecording.texts[statement.text];
        if (text.startsWith("INSERT INTO DEMO.TAXWC ")) {
            QString number, period;
            for (const replay::BoundParam &p : statement.params)
                if (p.index == 1)
                    number = QString::fromUtf8(p.bytes).trimmed();
                else if (p.index == 3)
                    period = QString::fromUtf8(p.bytes).trimmed();
            staged = u"A0401-"_s + number + u'-' + period + u".XML"_s;
        } else if (text.trimmed().toUpper() == "COMMIT" && !staged.isEmpty()) {
            commits.emplace_back(n, staged);
            staged.clear();
        }
    }
    const QHash<QString, QByteArray> files = filesOf(xJobOut);
    if (qsizetype(commits.size()) != files.size())
        qFatal("%lld invoices committed in the recording, %lld files written", qlonglong(commits.size()),
            qlonglong(files.size()));
    // As the job writes them: in a folder beside the one Turnkey reads, moved into it.
    const QString tempFolder = xOut + u".tmp"_s;
    QDir().mkpath(xOut);
    QDir().mkpath(tempFolder);
    replay::Floor floor = replay::openFloor(xRecording, xFolder);
    ::sync();
    const CpuTime cpu = CpuTime::now();
    QElapsedTimer timer;
    timer.start();
    measuredFloor(xRecording, floor, commits, files, tempFolder, xOut);
    const double seconds = timer.nsecsElapsed() / 1e9;
    lastCpu = CpuTime::now().since(cpu);
    if (floor.failed != 0)
        qFatal("%d statements failed on the floor, the first %s", floor.failed,
            qPrintable(floor.firstFailure.left(300)));
    replay::closeFloor(floor);
    return seconds;
}

// The rows the job and the floor write (every column of the staging tables and
// the marks of the sources), each table's rows sorted.
QStringList writtenRows(const QString &folder)
{
    sqlite3 *db = nullptr;
    check(sqlite3_open(plat::db::sqliteDatabaseFile(folder, u"DEMO"_s).toUtf8().constData(), &db), db);
    QStringList out;
    for (const char *sql : { "SELECT * FROM TAXWC", "SELECT * FROM TAXWD",
             "SELECT TG001,TG002,TG259 FROM COPTG", "SELECT * FROM ACRTA" }) {
        sqlite3_stmt *s = nullptr;
        check(sqlite3_prepare_v2(db, sql, -1, &s, nullptr), db);
        QStringList rows;
        while (sqlite3_step(s) == SQLITE_ROW) {
            QStringList row;
            for (int c = 0; c < sqlite3_column_count(s); ++c)
                row << (sqlite3_column_type(s, c) == SQLITE_NULL
                        ? u"~"_s
                        : QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(s, c))));
            rows << row.join(u'|');
        }
        sqlite3_finalize(s);
        rows.sort();
        out << QString::fromUtf8(sql) + u": "_s + QString::number(rows.size()) << rows;
    }
    sqlite3_close(db);
    return out;
}

// Copies every file of a database folder.
void copyFolder(const QString &from, const QString &to)
{
    QDir().mkpath(to);
    for (const QString &name : QDir(from).entryList(QDir::Files))
        if (!QFile::copy(from + u'/' + name, to + u'/' + name))
            qFatal("cannot copy %s", qPrintable(name));
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    replay::traceConnections({ u"SYS"_s, u"DEMO"_s });
    QList<int> sizes;
    bool checkOnly = false;
    int rounds = 5;
    for (int i = 1; i < argc; ++i) {
        if (qstrcmp(argv[i], "check") == 0)
            checkOnly = true;
        else if (qstrncmp(argv[i], "rounds=", 7) == 0)
            rounds = std::max(1, QByteArray(argv[i] + 7).toInt());
        else
            sizes << QString::fromLocal8Bit(argv[i]).toInt();
    }
    if (sizes.isEmpty())
        sizes = { 300, 3000 };
    if (checkOnly)
        rounds = 1;
    plat::ScopedFixedClock clock(QDateTime(QDate(2024, 2, 1), QTime(9, 30, 15)));
    // Every file is checked against the platform's schemas before it is placed.
    if (qEnvironmentVariableIsEmpty("QN_MIG_XSD"))
        qputenv("QN_MIG_XSD", QByteArray(QN_SOURCE_DIR "/src/mig/xsd"));
    double first = 0;
    int firstSize = 0;
    for (const int invoices : sizes) {
        QTemporaryDir root;
        const QString base = root.path() + u"/base"_s;
        QDir().mkpath(base);
        plat::settings::setFile(root.path() + u"/registry.ini"_s);
        generate(base, invoices);
        std::printf("%d invoices\n", invoices);
        // The job's statements, recorded from a run of its own on another copy.
        replay::Recording recording;
        {
            const QString run = root.path() + u"/recorded"_s;
            copyFolder(base, run + u"/MyData/db"_s);
            runJob(run, run + u"/MyData/db"_s, run + u"/turnkey/SRC"_s, invoices, &recording);
        }
        // Job and floor in turn, each on its own copy of the same database and
        // its own new folders; the disk's noise shows in the spread of the rounds.
        QList<double> jobs, floors, ratios;
        for (int round = 0; round < rounds; ++round) {
            const QString run = root.path() + u"/r"_s + QString::number(round);
            const QString folder = run + u"/MyData/db"_s, floorFolder = run + u"/floor/db"_s,
                          out = run + u"/turnkey/SRC"_s;
            copyFolder(base, folder);
            copyFolder(base, floorFolder);
            const double job = runJob(run, folder, out, invoices);
            const CpuTime jobCpu = lastCpu;
            const double floor = runFloor(recording, floorFolder, out, out + u"_floor"_s);
            const CpuTime floorCpu = lastCpu;
            if (checkOnly) {
                const QStringList jobRows = writtenRows(folder), floorRows = writtenRows(floorFolder);
                const auto jobFiles = filesOf(out), floorFiles = filesOf(out + u"_floor"_s);
                const bool same
                    = jobRows == floorRows && jobFiles == floorFiles && jobFiles.size() == invoices;
                std::printf("  %s: %lld rows, %lld files against %lld\n",
                    same ? "the floor wrote the rows and files the job wrote" : "DIFFERENT",
                    qlonglong(jobRows.size()), qlonglong(jobFiles.size()), qlonglong(floorFiles.size()));
                for (qsizetype i = 0, shown = 0;
                     !same && i < std::max(jobRows.size(), floorRows.size()) && shown < 5; ++i)
                    if (jobRows.value(i) != floorRows.value(i)) {
                        std::printf("  job:   %s\n  floor: %s\n", qPrintable(jobRows.value(i)),
                            qPrintable(floorRows.value(i)));
                        ++shown;
                    }
                if (!same)
                    return 1;
                continue;
            }
            std::printf("  round %d: TAXPB88 %.2f s, floor %.2f s, ratio %.2f (CPU: TAXPB88 %.2f s user "
                        "%.2f s system, floor %.2f s user %.2f s system)\n",
                round + 1, job, floor, floor > 0 ? job / floor : 0.0, jobCpu.user, jobCpu.system,
                floorCpu.user, floorCpu.system);
            std::fflush(stdout);
            jobs << job;
            floors << floor;
            ratios << (floor > 0 ? job / floor : 0.0);
            QDir(run).removeRecursively();
        }
        if (checkOnly)
            continue;
        const auto median = [](QList<double> values) {
            std::sort(values.begin(), values.end());
            return values[values.size() / 2];
        };
        const double job = median(jobs);
        std::printf("  median: TAXPB88 %.2f s, floor %.2f s, ratio %.2f (rounds %.2f to %.2f)\n", job,
            median(floors), median(ratios), *std::min_element(ratios.begin(), ratios.end()),
            *std::max_element(ratios.begin(), ratios.end()));
        if (firstSize == 0) {
            first = job;
            firstSize = invoices;
        } else {
            std::printf("  %.1fx the invoices of the first run: %.2fx its time\n",
                double(invoices) / firstSize, first > 0 ? job / first : 0.0);
        }
        std::fflush(stdout);
    }
    return 0;
}
