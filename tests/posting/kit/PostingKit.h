// The posting test kit: a temporary embedded installation for posting tests
// (library qn_posting_kit; see docs/posting-test-kit.md).
//
//  - PostingKit, a gtest fixture: SYS with MSGCHT (and its seeded rows) and
//    SYSMSG, DEMO with CMSMA, CMSMQ and the tables erpTables() names (from
//    sql/install, sql/schema/company or sql/erp), dmMIS on DEMO with its counter
//    module, a fixed clock (2024-03-05 09:30), headless messages.
//  - rows(): documents as compact rows; row(), rowList(), value(): what a query reads;
//    source(), userData(): an updater's source line and user data;
//    rolledBack(): a case inside a transaction that is rolled back; setCMSMA(), addMessage(): a case's common
//    parameters (loaded as the program loads them) and MSGCHT rows.
//  - confirm(), confirmBatch(): one factory call with the option array in the
//    code's layout; answers the verdict, xErrMsg, xResultDesc, the Glb.ErrMsg
//    text added and the boxes shown. ScopedPostingHost: the factory as the
//    registered posting host.
//  - snapshot()/diff()/restore()/roundTrip(): tables by primary key (or all columns);
//    after DO then UNDO only the columns a case names may differ.
//  - failWrites(), affectNoRows(), bumpFlag(), numberingAnswersError(),
//    numberingAnswersEmpty(), ScopedCounters: faults through triggers, a FLAG
//    changed behind the caller, numbering that fails, counters that raise or
//    answer a chosen value.
//  - TestEngine / ScopedTestEngine: an engine declared from a table map and hook
//    functions, registered under a code of the factory for the scope.
#pragma once
#include "data/DataModuleFixture.h"

#include "counters/CounterModule.h"
#include "jobs/PostingHost.h"
#include "platform/Clock.h"
#include "posting/framework/ConfirmD.h"
#include "posting/framework/ConfirmM.h"

#include <QElapsedTimer>
#include <QFile>
#include <QMap>
#include <QProcess>
#include <QSet>
#include <QThread>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

namespace qntest {

// The day of the kit's clock.
inline const QString kToday = u"20240305"_s;

// A value's text with every digit its round trip needs.
inline QString exactNumber(double xValue)
{
    return QString::number(xValue, 'g', 17);
}

struct ConfirmOutcome {
    bool verdict = false;
    QString errMsg;
    QVariant resultDesc;
    QString errLines; // what the run added to Glb.ErrMsg
    QStringList boxes; // message boxes shown during the call
};

// A confirm by an engine of its own: its verdict, its return text and its error text.
struct EngineRun {
    bool result = false;
    QString returned, errors;
};

// A document whose run fails at a middle line (PostingKit::expectPartlyPostedEndsRight).
struct PartlyPosted {
    QString code;
    QStringList keys;
    QStringList tables; // every table the engine touches
    QStringList ignored = {}; // columns that may differ (beside FLAG and the audit columns)
    // Adds the fault that fails a middle line of a run in the direction xConfirm.
    std::function<void(bool xConfirm)> failMiddleLine;
    QString statusSql; // reads the document's status
    // Key columns ("TABLE.COLUMN") that number rows in the order they were
    // posted: their tables are compared as sets of rows.
    QStringList serials = {};
    // The run posts the document in one step (a header-only document, or an
    // engine that posts one line a run): a failed run leaves it as it was.
    bool oneStep = false;
};

// A document whose confirm writes a bill (PostingKit::expectBilledOnce).
struct BilledDocument {
    QString code;
    QStringList keys;
    QStringList tables; // every table the engine touches, the bill's among them
    QString master, status; // the master table and its status column
    QString billSql; // reads the document's bill rows
    QString child; // "Suite.DISABLED_Name" of the test that runs childConfirms<Engine>
    QStringList ignored = {};
    QStringList serials = {};
};

struct TableMap {
    QString master, type, code, status, transDate, slipDate, transUser, other;
    QString detail, dType, dCode, dSeq, dStatus, dTransDate, dTransUser, dOther;
};

struct EngineHooks {
    std::function<void(TbaseTxnDM &)> checkPay; // after the base pre-check
    std::function<bool(TbaseTxnDM &)> beforeLine; // false refuses the line
    std::function<bool(TbaseTxnDM &, const QString &)> afterCommit;
    std::function<bool(TbaseTxnDM &)> updateOtherTables, updateOtherTables2;
    std::function<bool(TbaseTxnDM &, bool)> afterDetailDone;
    std::function<void(TbaseTxnDM &)> afterMasterDone;
    // The engine goes (after its run): what the hooks made for it goes with it.
    std::function<void(TbaseTxnDM &)> released;
};

// The map of the kit's document tables STKTA (TA001, TA002, status TA006) and
// STKTB (TB001, TB002, line TB003, status TB018).
TableMap stockTableMap();

// Selects the lines of one master in line order (descending when un-confirming).
class TestEngine : public TbaseTxnDM {
public:
    TestEngine(const QString &xTxnCode, const TableMap &xMap, EngineHooks xHooks);
    ~TestEngine() override;
    void prepareDetailSQL() override;
    void CheckPayStatus() override;
    void BeforeStartTransaction() override;
    bool AfterCommit(const QString &xStep) override;
    bool updateOtherTables() override;
    bool updateOtherTables2() override;
    bool AfterDetailDone(bool xAllDone) override;
    void AfterMasterDone() override;
    EngineHooks hooks;
};

// The code answers with a TestEngine while the object lives.
class ScopedTestEngine {
public:
    ScopedTestEngine(const QString &xCode, const TableMap &xMap, EngineHooks xHooks = {});
    ~ScopedTestEngine();

private:
    QString m_code;
    TxnEngineCreator m_previous;
};

// Named counters answer a chosen value, or raise as a failing counter does,
// while the object lives; the others run as they are. Names ignore case.
class ScopedCounters {
public:
    ScopedCounters();
    ~ScopedCounters();
    ScopedCounters(const ScopedCounters &) = delete;
    ScopedCounters &operator=(const ScopedCounters &) = delete;
    ScopedCounters &answer(const QString &xCounter, const QVariant &xValue);
    ScopedCounters &raise(const QString &xCounter);
    QStringList asked; // the counters asked, in order, upper-cased
    QVariantList requests; // the value arrays they were asked with, in the same order

private:
    QMap<QString, std::optional<QVariant>> m_counters; // no value: raises
    CounterStandIn m_previous;
};

// The posting factory is the registered posting host while the object lives,
// as at start-up of the program (forms and jobs confirm through it).
class ScopedPostingHost {
public:
    explicit ScopedPostingHost(TdmBase *xDataModule);
    ~ScopedPostingHost();

private:
    TPostingFactoryHost m_host;
    PostingHost *m_previous;
};

// A posting run in a second process over the installation of a kit: this
// test binary started again with one disabled test (PostingKit::startChild),
// which makes this object. The data module on DEMO with its counters and
// common parameters, the user U1 and the kit's clock, as in the kit.
class PostingChild {
public:
    PostingChild();
    ~PostingChild();
    PostingChild(const PostingChild &) = delete;
    PostingChild &operator=(const PostingChild &) = delete;
    // The installation's folder, for the hand-shake files (touchFile, waitForFile).
    const QString folder;
    // One factory call of a single-mode option array (PostingKit::option).
    ConfirmOutcome call(const QVariantList &xOption);

private:
    plat::ScopedFixedClock m_clock;
    ChildDataModule m_module;
};

// The engine Engine with another user's write between the reads of its line
// whose xColumn is xSeq and the line's transaction, on the first attempt at it;
// an empty xSeq: before every line, each at its first attempt.
template<class Engine> class WriteBeforeLine : public Engine {
public:
    WriteBeforeLine(QString xColumn, QString xSeq, std::function<void()> xWrite)
        : m_column(std::move(xColumn)), m_seq(std::move(xSeq)), m_write(std::move(xWrite))
    {
    }
    void BeforeStartTransaction() override
    {
        Engine::BeforeStartTransaction();
        const QString seq = this->QrySourceD.fieldByName(m_column).asString();
        if ((m_seq.isEmpty() || seq == m_seq) && !m_written.contains(seq)) {
            m_written.insert(seq);
            m_write();
        }
    }

private:
    QString m_column, m_seq;
    std::function<void()> m_write;
    QSet<QString> m_written;
};

// The engine Engine, stopped for good inside the transaction of the
// document's final status, its bill written (the parent then kills it).
template<class Engine> class StopsWithStatus : public Engine {
public:
    explicit StopsWithStatus(const QString &xFolder) : m_folder(xFolder) { }
    void WithMasterStatus() override
    {
        Engine::WithMasterStatus();
        touchFile(m_folder + u"stopped"_s);
        for (;;)
            QThread::sleep(1);
    }

private:
    QString m_folder;
};

// The engine Engine, stopped for good once it committed xLines lines: it
// touches "stopped" in xFolder (the parent then kills it).
template<class Engine> class StopsAfterLines : public Engine {
public:
    StopsAfterLines(QString xFolder, int xLines) : m_folder(std::move(xFolder)), m_lines(xLines) { }
    bool AfterCommit(const QString &xStep) override
    {
        const bool result = Engine::AfterCommit(xStep);
        if (xStep == u"2" && ++m_committed == m_lines) {
            touchFile(m_folder + u"stopped"_s);
            for (;;)
                QThread::sleep(1);
        }
        return result;
    }

private:
    QString m_folder;
    int m_lines, m_committed = 0;
};

class PostingKit : public DataModuleFixture {
protected:
    // Company tables created in DEMO (from sql/install, sql/schema/company or sql/erp).
    virtual QStringList erpTables() const { return {}; }
    QStringList systemTables() const override;
    QStringList companyTables() const override;
    QStringList moreSystemScripts() const override;
    void SetUp() override;
    void TearDown() override;

    // The CMSMA row: column name to value (MA001 defaults to "1"); the data
    // module then reads it, as after a login, so the counters see it too.
    void setCMSMA(const QMap<QString, QString> &xValues);
    // A MSGCHT row beyond the seeded ones (it replaces a seeded row of its key).
    void addMessage(const QString &xType, const QString &xId, const QString &xMsg);
    // Rows of one table: columns "A,B,C" and one value list per row.
    void rows(const QString &xTable, const QString &xColumns, const QList<QVariantList> &xValues);
    // One value of a query on DEMO as text ("" when no row).
    QString value(const QString &xSql);
    // The first row of a query on DEMO as "a|b|c": numbers plainly, "~" for null,
    // "-" for no row.
    QString row(const QString &xSql);
    // Every row of a query on DEMO, each as row() shows it.
    QStringList rowList(const QString &xSql);
    // A query on DEMO positioned on its first row: a source line for an updater.
    std::unique_ptr<plat::db::Query> source(const QString &xSql);
    // xCase inside a transaction on the company connection that is then rolled
    // back: what an updater called in it wrote must go with it, so the tables
    // are as before (and the next case starts from the same rows).
    void rolledBack(const QStringList &xTables, const std::function<void()> &xCase);
    // The user data an engine hands its updaters: [COMP, U1, G1, the kit's day, DEMO].
    static QVariant userData() { return QVariantList { u"COMP"_s, u"U1"_s, u"G1"_s, kToday, u"DEMO"_s }; }
    // One update call of an updater on the source line xSql, with the user data
    // above: its verdict and Msg.
    template<class Updater>
    std::pair<bool, QStringList> updateOn(
        Updater &xUpdater, const QString &xSql, const QString &xAction, const QVariantList &xOther)
    {
        auto line = source(xSql);
        QVariant msg;
        const bool done = xUpdater.update(*line, xAction, msg, QVariant(xOther), userData());
        return { done, msg.toStringList() };
    }

public:
    // The option array of a single-mode call in the code's key layout.
    static QVariantList option(const QString &xCode, const QStringList &xKeys, bool xDo, int xFlag,
        const QString &xDate, const QString &xKeepLog = u"N"_s);

protected:
    ConfirmOutcome confirm(const QString &xCode, const QStringList &xKeys, bool xDo, int xFlag,
        const QString &xDate = u"20240305"_s, TDataSet *xQryMaster = nullptr);
    ConfirmOutcome call(const QVariantList &xOption, TDataSet *xQryMaster = nullptr);
    // A confirm of xKeys by an engine of type Engine of its own, not through the factory.
    template<class Engine> EngineRun confirmBy(const QString &xCode, const QStringList &xKeys)
    {
        Engine engine;
        engine.setOption(option(xCode, xKeys, true, 0, kToday));
        engine.setDataModule(dm.get());
        EngineRun run;
        engine.DoIt(run.result);
        run.returned = engine.ReturnSeq();
        run.errors = engine.QrErrorDescript();
        return run;
    }

    // A range condition of a batch run, [#4, from, to].
    static QVariant range(const QString &xFrom, const QString &xTo);
    // The option array of a batch run (style "B"): the documents of type xType
    // whose codes, transaction dates and (for the three-key codes) other keys lie
    // in the ranges; a null range adds no condition.
    static QVariantList batchOption(const QString &xCode, bool xDo, const QString &xType,
        const QVariant &xCodes, const QVariant &xDates = QVariant(), const QVariant &xOthers = QVariant(),
        const QString &xDate = kToday, const QString &xKeepLog = u"N"_s);
    ConfirmOutcome confirmBatch(const QString &xCode, bool xDo, const QString &xType, const QVariant &xCodes,
        const QVariant &xDates = QVariant(), const QVariant &xOthers = QVariant());
    // A case of a check table run with xConfirm: xMessage empty, the run passed
    // and the status the query xStatus reads moved on; otherwise it was refused
    // with xMessage and the status stayed.
    void expectChecked(
        const ConfirmOutcome &xOut, bool xConfirm, const QString &xMessage, const QString &xStatus);
    // The FLAG of the master the keys name, as a form passes it (0 when no row).
    int masterFlag(const QString &xCode, const QStringList &xKeys);

    using Snapshot = QMap<QString, QMap<QString, QMap<QString, QString>>>; // table, key, column
    // Rows by their primary key as stored; a table without one by all its
    // columns (a repeated row as "key#2", ...).
    Snapshot snapshot(const QStringList &xTables);
    // The tables of xSaved as they were saved, the faults added since dropped.
    void restore(const QStringList &xTables, const Snapshot &xSaved);
    // "TABLE[key].COLUMN: before -> after" for every difference in the columns of
    // either row outside xIgnored (columns, or "TABLE.COLUMN").
    static QStringList diff(
        const Snapshot &xBefore, const Snapshot &xAfter, const QStringList &xIgnored = {});
    // DO then UNDO, each call with the FLAG the master has then; the differences
    // left outside xIgnored (FLAG and the audit columns are always ignored). Both
    // calls must answer true.
    // xConfirmed, when given, looks at the tables between the two calls.
    // The document of xCase, as the tables stand (unconfirmed), run with a
    // middle line failing, then: the same direction again, the other direction
    // next, and after a failed un-confirm a confirm. Each ends where a clean run
    // from the same start ends (the other direction after a failed confirm: the
    // start itself, but for what a clean confirm and un-confirm leave too); a run
    // that leaves a line unposted answers false and leaves the document "U",
    // the others answer true.
    void expectPartlyPostedEndsRight(const PartlyPosted &xCase);
    // The document of xCase, as the tables stand (unconfirmed), confirmed so
    // that the run that brings it to "Y" is not the first: after a run whose
    // final status fails, after one killed inside its status transaction
    // (xCase.child), and by two processes at once (then once more when both
    // left it "U"). Each ends where a clean confirm ends, with the same bill,
    // once; a document left "U" has no bill.
    void expectBilledOnce(const BilledDocument &xCase);
    QStringList roundTrip(const QString &xCode, const QStringList &xKeys, const QStringList &xTables,
        const QStringList &xIgnored = {}, const std::function<void()> &xConfirmed = {});

    // Faults: a write of xOp ("INSERT", "UPDATE", "DELETE") on xTable matching
    // xWhen (SQL over NEW/OLD) aborts with xMessage, or affects no row.
    void failWrites(const QString &xTable, const QString &xOp, const QString &xWhen,
        const QString &xMessage = u"locked"_s);
    void affectNoRows(const QString &xTable, const QString &xWhen);
    // Drops every fault added so far.
    void dropFaults();
    // This test binary started again with the one disabled test xTest
    // ("Suite.DISABLED_Name"), which makes a PostingChild over this kit's
    // installation; its output goes to the parent's. xAs: the program and its
    // arguments that run the binary in another account (GroupAccounts::as).
    std::unique_ptr<QProcess> startChild(
        const QString &xTest, const std::pair<QString, QStringList> &xAs = {});
    QString childFolder() const { return root.path() + u'/'; }
    // Raises FLAG of the rows xWhere selects, as another writer would.
    void bumpFlag(const QString &xTable, const QString &xWhere);
    void rawSql(const QString &xSql);
    // Numbering of document type xType answers "ERROR": numbering rule 3 (a
    // serial) over a highest number in xTable that is no number.
    void numberingAnswersError(
        const QString &xType, const QString &xTable, const QString &xTypeColumn, const QString &xCodeColumn);
    // Numbering of document type xType answers an empty number: the type has no
    // numbering rule.
    void numberingAnswersEmpty(const QString &xType);
    // The numbering rule MQ004 of a document type (null: none), four digits wide.
    void setNumberingRule(const QString &xType, const QVariant &xRule);

    std::unique_ptr<plat::ScopedFixedClock> clock;
    int triggers = 0;
    // The updater calls that took no branch for their engine's code in this
    // test ("TXNCODE TUpdateXXX"), and those of them the engines' guide does
    // not list as meant to do nothing (checked when the test ends).
    QStringList silentCalls;
    QStringList unmeantSilentCalls() const;
};

// The child of PostingKit::expectBilledOnce: its file "mode" says "kill" (a
// confirm stopped inside its status transaction) or "twice" (a confirm started
// with the parent's: "ready", then "go", then "done").
template<class Engine> void childConfirms(const QString &xCode, const QStringList &xKeys)
{
    PostingChild child;
    QFile mode(child.folder + u"mode"_s);
    const bool kill = mode.open(QIODevice::ReadOnly) && mode.readAll() == "kill";
    if (kill)
        SetTxnEngineCreator(
            xCode, [&] { return std::unique_ptr<TbaseTxnDM>(new StopsWithStatus<Engine>(child.folder)); });
    touchFile(child.folder + u"ready"_s);
    // Watched without a pause, so the two runs start together.
    QElapsedTimer waited;
    waited.start();
    while (!kill && !QFile::exists(child.folder + u"go"_s) && waited.elapsed() < 60000) { }
    child.call(PostingKit::option(xCode, xKeys, true, 0, kToday));
    if (kill)
        ADD_FAILURE() << "the run was not stopped";
    touchFile(child.folder + u"done"_s);
}

} // namespace qntest
