// The batch job base: the logic of a batch program without widgets. A job reads
// its options as values, runs the driver's hooks and keeps its result lines and
// counts; its form (or the dispatcher, or a test) sets the context, follows the
// lines and the progress, and may ask it to stop. The driver:
//
//   per-row route (FHaveMainSQL, the default): MakeMainSQL builds qryMain;
//     OnBatchEnter; for each row BeforeOneBatch, then (when it answers True)
//     OnOneBatch (DoOneBatch in a transaction of its own on BatchConnect) and
//     AfterOneBatch; OnBatchExit. No row: "無符合之資料!!", no OnBatchExit.
//     qryMain is read whole, or forward a chunk at a time when the job sets
//     FReadsForward (readsForward()). Rows read forward commit in groups
//     (DocumentGroup.h).
//   free route (MakeMainSQL sets FHaveMainSQL False): OnBatchEnter, SelfBatch
//     (which calls FreeBatch), OnBatchExit, without a transaction of the driver.
//
// OnBatchEnter runs before the test for no rows, so a job may prepare there.
// Afterwards the condition line, the summary and closing lines are added, the
// counts and the result go to the call record (and to the job's own queue row
// when it has one), and the result to SYSMSG when SaveLog is set. A run can be
// stopped between rows; rows already committed stay.
//
// The class is declared by mechanism below, each section naming the file that holds it.
#pragma once
#include "qn_export.h"

#include "core/DbTypes.h"
#include "core/JobOptions.h"
#include "core/ResultLineStore.h"
#include "jobs/DocumentGroup.h"
#include "jobs/PeriodTurn.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <memory>

class TdmBase;

// A program started by the dispatcher as a program of its own finishes its queue
// row (the key "KA001=<date>,KA002=<time>") itself: the schedule log of its kind
// ("批次", "報表") with the result text, and the counts (BatchJobResult.cpp).
QN_CORE_EXPORT void FinishOwnQueueRow(TdmBase &xDm, const QString &xQueueKey, const QString &xPRID,
    const QString &xKind, const QString &xText, int xErrors, int xWarnings, int xCommits, int xRollBacks);

// Runs the query as the forms and the jobs run theirs: a failure gives its error
// line to xAddError and, with xShowMessage, aborts silently (the box was shown).
QN_CORE_EXPORT bool RunSQLWithErrorLine(TdmBase &xDm, TADOQuery *xWhichQuery, const QVariant &xTerms,
    int xStart, bool xShowMessage, const std::function<void(const QString &)> &xAddError);

// How a condition's option value reads (the conditions: BatchJobConditions.cpp).
enum class ConditionKind { Text, Flag, Range, List, Choice };

// A condition of a job: the component name its option carries, the caption the
// condition line and the refusals show, how its value reads and its default.
struct QN_CORE_EXPORT JobCondition {
    QString name;
    QString caption;
    ConditionKind kind = ConditionKind::Text;
    TValueType type = vt_String;
    QString defaultValue;
    bool required = false;
    // Shown in the condition line and saved with the conditions (a component of Tag 0).
    bool isCondition = true;
    // A value that becomes a file or folder path (or a file's name within a folder): a
    // run refuses it when it cannot be one (ZtFileNameRefusal).
    enum class FileName { No, Path } fileName = FileName::No;
    JobCondition &namesFile(FileName xKind)
    {
        fileName = xKind;
        return *this;
    }
};

class QN_CORE_EXPORT BatchJob {
public:
    explicit BatchJob(TdmBase *xDm);
    virtual ~BatchJob();
    BatchJob(const BatchJob &) = delete;
    BatchJob &operator=(const BatchJob &) = delete;

    // ===== The context, the connection and the run (BatchJob.cpp)
public:
    // ----- context, set by whoever runs the job
    TdmBase *dm = nullptr;
    QString PRID;
    QString Caption; // the program's title, in the closing line
    QString FUserID, FCompanyID, FDBName;
    JobOptions Options;
    // Why the option text the job was given could not be read; a run refuses it
    // with an error (and clears it).
    QString OptionsError;
    // Options from an option text (XML, JSON or presets); an unreadable text sets OptionsError.
    void SetOptionText(const QString &xText);
    bool SaveLog = true; // "存執行結果": the result goes to SYSMSG
    bool DispatcherRun = false; // run for the job dispatcher
    // Nobody watches the run (the dispatcher's, "/R:", a run called by another job's):
    // a wait for another run's turn says so at once and ends after UnattendedWaitSeconds().
    bool Unattended = false;
    QString QueueKey; // "KA001=<date>,KA002=<time>": the job writes its own queue row
    bool CheckPower = false; // the user's rights to PRID are checked
    bool IsReBuildSQL = true; // the audit columns are added to INSERT and UPDATE texts
    QString DateType, DateSign; // the user's date style and separator
    // Takes the data module's user, company and database.
    void TakeContext();

    // ----- what a screen follows (each may be left empty)
    std::function<void(const QString &)> OnResultLine; // every line as it is added
    std::function<void()> OnResultCleared;
    std::function<void(int value, int max)> OnProgress; // max < 0: the run ended
    std::function<void()> OnIdle; // between rows, and at each step of a wait
    std::function<void()> OnConditionsAccepted; // the run got past its conditions
    // True while the run waits for another run over its months, or for another's lock
    // (a stop ends it there, whether or not the job allows one between its steps), false
    // once the wait is over (a wait for a lock within the work: once the work goes on).
    std::function<void(bool)> OnWaitingTurn;

    // ----- running
    // The user's rights when CheckPower (a refusal is told); the company
    // connection; the defaults. False when the job cannot run.
    bool Prepare(bool xCheckRights = true);
    bool Connect();
    // Runs the driver; false when the run is refused (another run, its conditions, its
    // turn or half-made months) or its route fails; a run stopped or signalled between
    // documents answers true, its stop said in its lines. In one
    // program a run never starts inside another: while one goes on, any other is
    // refused at once (naming the run in progress), but for a run the running job
    // calls itself (RunChained).
    bool Execute(bool xClearResult = true);
    void RequestStop() { m_stopRequested = true; }
    // The running job lets the runs xCall starts run within its own.
    void RunChained(const std::function<void()> &xCall);
    // "PRID caption" of the run in progress in this program, or empty.
    static QString RunInProgress();
    // The refusal of another run while one goes on (naming it), or empty.
    static QString RunInProgressRefusal();
    // False for a job whose rows depend on work done before them in the same
    // run: it is not stopped between rows, and its form offers a stop only while the
    // run waits (for another run's turn, or another's lock, which any stop ends).
    bool AllowStop = true;
    bool IsRunning() const { return m_running; }
    // A run from a form, on the window's thread, while the window keeps handling
    // its events: the dispatcher starts no row meanwhile.
    class QN_CORE_EXPORT ForegroundRun {
    public:
        ForegroundRun();
        ~ForegroundRun();
        ForegroundRun(const ForegroundRun &) = delete;
        ForegroundRun &operator=(const ForegroundRun &) = delete;
    };
    // A run from a form goes on, or any run of this program (RunInProgress).
    static bool ForegroundRunning();

    // ----- components
    TADOConnection BatchConnect; // the job's connection to the company database
    TADOQuery qryMain, qryTemp, qryOther; // on BatchConnect
    QVariant FqryTemp; // an empty parameter array

    // ----- services of the jobs
    bool PrepareSQL(TADOQuery *xWhichQuery, const QString &xSql);
    // Failure: an error line; with xShowMessage also the box and a silent abort.
    bool RunSQL(TADOQuery *xWhichQuery, const QVariant &xTerms, int xStart, bool xShowMessage);
    bool JustDoSQL(
        TADOQuery *xWhichQuery, const QString &xSql, const QVariant &xTerms, int xStart, bool xShowMessage);
    // RunSQL of a SELECT whose rows are read forward once, a chunk of at most
    // xChunkRows at a time: xEach runs with each chunk as the query's rows (on its
    // first row), so a large result is never held whole, and answers whether the rows
    // go on (false: the rest is left unread). The query is closed after.
    bool RunSQLInChunks(TADOQuery *xWhichQuery, const QVariant &xTerms, int xChunkRows,
        const std::function<bool()> &xEach, bool xShowMessage);
    // Expands "##" and "$$" in the SQL of the named query (qryMain, qryTemp, qryOther) or of all for "All".
    void TransSqlCommand(const QString &xQueryName);
    // The common parameter of a name "SYS" + three digits; empty without a message for a bad name.
    QString GetSystemValue(const QString &xName);
    QString MsgStr(const QString &xType, const QString &xCodeID, const QString &xDefault);
    // True when a listed field of the query's current row is blank (the row is then skipped).
    bool CheckIllegalData(TDataSet *xQuery, const QString &xFields);
    void StatusStart(int xStyle, const QString &xProgram, int xMax, int xMin);
    void StatusProcess();
    // The queries of the job by name (the number-field slots and macros name them).
    virtual TADOQuery *FindQuery(const QString &xName);

protected:
    // The text of a failure for its line: a wait for another's lock given up or past
    // its limit said as such (not as the driver's "database is locked").
    QString FailureText(const std::exception &xError) const;

private:
    bool m_running = false;
    // The steps of Execute. Another run of this program in progress refuses the run
    // (said in a line): true then.
    bool refused(bool xClearResult);
    // The conditions taken and the main query made; false when the run ends here (said).
    bool prepared();
    // The driver's route, the turn's end (turnEnded) and the run's (finishRun); false
    // when the route failed.
    bool route(PeriodTurn &xTurn, const VoucherPeriod &xVouchers);

    // ===== The conditions (BatchJobConditions.cpp)
public:
    const QList<JobCondition> &Conditions() const { return m_conditions; }
    const JobCondition *Condition(const QString &xName) const;
    // Sets the default of a declared condition.
    void SetDefault(const QString &xName, const QString &xValue);
    void SetRequired(const QString &xName, bool xRequired);
    // Fills in the defaults that come from the database (a stored path, the
    // server's edition); run by Prepare.
    virtual void InitDefaults() { }
    // The option's value, or the condition's default when the options lack it.
    QString Option(const QString &xName) const;
    bool OptionFlag(const QString &xName) const;
    std::pair<QString, QString> OptionRange(const QString &xName) const;
    QStringList OptionList(const QString &xName) const;
    // The condition of the named option on xField, appended to xWhere (oper: the
    // joining text of a range, the compare of a text); a refused value adds its
    // error line, shows its warning and aborts silently.
    void AddWhere(QString &xWhere, const QString &xName, const QString &xField,
        const QString &xOper = QStringLiteral(" AND "));
    // The days of a date range that a job walks: both ends given, real dates, the
    // start not after the end. Otherwise the range is refused as AddWhere refuses.
    std::pair<QDate, QDate> DateRange(const QString &xName);
    // The comma-separated names of the conditions that must hold a value.
    QString RequiredFields;
    // "條件:" + caption=value of every condition, or empty.
    QString ConditionText() const;
    // The hook that reads the options; the base refuses a required condition left empty.
    virtual bool ExtractOption();

protected:
    // Declares a condition, in the order its form shows it; declaring a name
    // again replaces the earlier declaration in its place.
    JobCondition &DeclareCondition(const QString &xName, const QString &xCaption, ConditionKind xKind,
        TValueType xType = vt_String, const QString &xDefault = QString());
    // The declared condition of the name, to change, or null.
    JobCondition *condition(const QString &xName);
    // Refuses the condition of the name whose value does not read (its caption and
    // value follow the refusal's message); false.
    bool ConditionRefused(const QString &xName, const QString &xReason = QString());
    // The condition that refused the run and why, named after "條件解析錯誤!".
    QString FConditionFault;
    // The stored first and last value of a range condition (a value condition: both).
    std::pair<QString, QString> StoredValues(const QString &xName) const;

private:
    QList<JobCondition> m_conditions;
    QString conditionValue(const JobCondition &xCondition) const;
    // False after refusing, with its caption, a condition holding a control character
    // or a file or folder condition that cannot be one.
    bool conditionTextsTaken();
    // The option text read and the conditions taken (ExtractOption); false after
    // refusing them (said).
    bool conditionsTaken();

    // ===== The run's turn over its months (BatchJobTurn.cpp; the turn: PeriodTurn.h)
public:
    // What the job declares of vouchers (VoucherMonths: its use and where its months
    // come from), for the registry's test.
    VoucherPeriod DeclaredVouchers() { return VoucherMonths(); }
    // The longest an unattended run waits for another run's turn (seconds): the site
    // parameter "_UNATTENDED_WAIT_SEC", 1800 when it is not set.
    int UnattendedWaitSeconds();
    // Where an unattended run's notices go as they are said (standard output of a
    // program run with "/R:"); empty: only the result and the message log.
    static std::function<void(const QString &)> &UnattendedOutput();
    // The result lines told there so far, which a print of the whole result leaves out
    // (TakeUnattendedTold: once each).
    static bool TakeUnattendedTold(const QString &xLine);

protected:
    // The months whose rows a run deletes and writes again, first and last as stored
    // (read from the options once MakeMainSQL has taken them); none for a job without a
    // period. Runs of one job over overlapping months take turns, on one workstation or
    // several: a later run waits for the earlier to end (saying so, its stop honoured).
    virtual std::pair<QString, QString> PeriodMonths() { return {}; }
    // What a run does with the vouchers of which months (PeriodTurn.h): runs that
    // write them and runs that make an output of them never meet over a month, and
    // a run over months another job left half made is refused. Read once MakeMainSQL
    // has taken the options, as PeriodMonths. Every job says it (None when it touches
    // no voucher): the job registry's test refuses one that does not.
    // Where the months come from is said with them (VoucherPeriod::over, everyMonth,
    // ofRows, entered): a job that spans every month says so.
    virtual VoucherPeriod VoucherMonths() { return { VoucherUse::Unsaid }; }
    // For a job that touches no voucher.
    static VoucherPeriod NoVouchers() { return { VoucherUse::None }; }
    // Within the work, before the run touches them (a job whose vouchers are known only
    // from what it reads, VoucherPeriod::entered): the run takes its vouchers' turn over
    // what xVouchers touches (Given months, or Rows read now), in place of the one it
    // held, waiting as at its start, and is refused by months another job left half
    // made. No transaction may be open. False when the run may not touch them (said).
    bool EnterVouchers(const VoucherPeriod &xVouchers);
    // Whether the run's months are half made by a job other than its own and those of
    // xRunAgain (jobs it runs itself over them first): the refusal is then said (an
    // error line and box). The driver asks it before the route unless the job sets
    // FChecksPeriodItself (a job that first runs the jobs that rewrite them).
    bool HalfMadeRefused(const QStringList &xRunAgain = {});
    bool FChecksPeriodItself = false;
    // The name runs take turns under: PRID unless jobs that write the same rows share one.
    QString FPeriodName;

private:
    PeriodTurn *m_turn = nullptr; // the run's turn while it holds one
    // The runs this one was called from (nearest first), whose turn it shares.
    QList<const void *> m_turnCallers;
    QElapsedTimer m_turnChecked; // the turn last found held
    // What the run declared of its vouchers, and the companies and months that touches.
    VoucherPeriod m_vouchers;
    VoucherScope m_scope;
    // The scope of a declaration: Rows read now; false when it cannot be read (said).
    bool readScope(PeriodTurn &xTurn, const VoucherPeriod &xVouchers, VoucherScope &xScope);
    // Waits until no other run holds what the run needs of its months (its job's turn
    // unless xVouchersOnly, the vouchers' of m_scope by their use); false when stopped
    // meanwhile or the turn cannot be asked for (said in the lines).
    bool takePeriodTurn(PeriodTurn &xTurn, bool xVouchersOnly = false);
    // The run enters its period: its turn taken, its vouchers' months not half made by
    // another job (HalfMadeRefused), and marked when it rewrites them; false when the run
    // cannot go on (said in the lines).
    bool enterPeriod(PeriodTurn &xTurn, const VoucherPeriod &xVouchers);
    // The run's turn still held (looked at every so often); otherwise said, once.
    bool turnHeld();
    // A run that rewrote its months and reached its end (xOk, neither stopped nor ended
    // early, not every document failed) clears its marks over them.
    void turnEnded(PeriodTurn &xTurn, const VoucherPeriod &xVouchers, bool xOk);

    // ===== The routes and the walk of the documents (BatchJobWalk.cpp; their groups: DocumentGroup.h)
public:
    bool FHaveMainSQL = true;
    // The longest a group of documents read forward stays uncommitted (DocumentGroup.h).
    static constexpr qint64 kDocumentGroupMs = DocumentGroup::kBoundMs;

    // ----- the hooks
    virtual void MakeMainSQL();
    virtual void OnBatchEnter();
    virtual void OnBatchExit() { }
    virtual void SelfBatch() { FreeBatch(); }
    virtual void FreeBatch() { }
    virtual bool BeforeOneBatch();
    virtual void DoOneBatch() { }
    virtual void AfterOneBatch() { }
    virtual void OtherBatch() { }
    // DoOneBatch in a transaction of its own (InTransaction); counts a commit or a
    // rollback (whose line names CurrentDocument).
    void OnOneBatch();
    // The current row's document as its failure line names it ("230-00001002330"), or empty.
    virtual QString CurrentDocument() const { return {}; }
    // OtherBatch in a transaction of its own (InTransaction); True when committed.
    bool DoOtherBatch();
    // The same work in steps, each in a transaction of its own: xStep does one and sets
    // its argument when another follows. One commit counted when the last committed
    // (none for work a job never counted); a step that fails (a rollback counted, its
    // line said), or a stop between two, ends them (the steps before stay).
    enum class StepsCount { OneCommit, NoCommit };
    bool DoOtherBatchInSteps(
        const std::function<bool(bool &)> &xStep, StepsCount xCount = StepsCount::OneCommit);
    // xWork in a transaction of its own (a savepoint within one already open): committed
    // when it answers true; rolled back when it answers false (xWhy: the statement's
    // error RunSQL left) or throws (xWhy: its FailureText). True when committed. A
    // transaction that cannot begin throws.
    bool InTransaction(const std::function<bool()> &xWork, QString &xWhy);
    virtual void RecordLog(const QString &xText) { addResult(xText); }

protected:
    // Marks the current row's work as affecting data (a commit is counted then).
    bool FIsAffected = false;
    // Set by a job whose main query may hold a whole period: its rows are then read
    // forward, a chunk at a time (the job reads only qryMain's current row and ends
    // the rows early with EndRows()).
    bool FReadsForward = false;
    bool readsForward() const { return FReadsForward; }
    // The rows a forward read hands its reader at a time (the driver's and a job's own).
    static constexpr int kChunkRows = 256;
    // The walk of a job's documents, every route's: the rows of xRows from its current
    // one, and between two the window's turn and a stop asked for (StopBeforeNext);
    // xDocument works the current one and answers whether the rows go on; each worked
    // counts on the progress bar. False when they ended early.
    bool WalkDocuments(TADOQuery &xRows, const std::function<bool()> &xDocument);
    // xRead read forward, a chunk of kChunkRows at a time, each chunk's documents walked
    // (WalkDocuments). xEnter comes first, with the read's rows in all for the progress
    // bar (as the driver knew them before the first chunk; where it cannot tell, the
    // first chunk's), and answers whether they are walked; xChunkEnd follows each chunk's
    // walk however it ended. A read that fails: its error line and box (RunSQLInChunks).
    void ReadForward(TADOQuery &xRead, const std::function<bool(int)> &xEnter,
        const std::function<bool()> &xDocument, const std::function<void()> &xChunkEnd = {});
    // The rows of the main query end after the current one.
    void EndRows() { m_endRows = true; }

private:
    bool m_endRows = false;
    int m_progress = 0, m_progressMax = 0;
    // The group of the documents read forward; null where documents commit alone.
    std::unique_ptr<DocumentGroup> m_group;
    void runPerRow();
    void runPerRowForward();
    void runFree();
    // The driver's document: the current row of the main query through the row hooks;
    // false when the rows end here.
    bool runOneRow();
    // After a document (xCounted: counted as a commit; xReason: its failure).
    void documentDone(bool xCounted, const QString &xReason);
    // A lost group's documents counted as failures, in one line naming them.
    void groupLost(const DocumentGroup::Loss &xLoss);

    // ===== A stop, and the run's waits (BatchJobStop.cpp)
    //
    // A stop is the user's (RequestStop: "停止", a closed window) or a termination signal.
    // A signal ends any run wherever it is heard. The user's ends a run within a wait
    // before its work (its turn, the marks, the site parameters) and within any wait for
    // another's lock, in its work too, whatever the job; between two documents or steps
    // only where the job allows one (AllowStop). A run ends too when its turn is lost
    // (turnHeld).
    // A stopped run says so once ("使用者中斷執行!" a warning, "收到 SIGTERM 信號,
    // 中斷執行!" an error), keeps what it committed, leaves its rewritten months marked
    // (turnEnded), and a document given up within its wait is an error, not a failure.
public:
    // Every wait of a run goes through one of these: another run's turn (said at once),
    // another process's lock on the database and the run's record's (said past
    // kSayAfterMs, from within SQLite's busy handler, where no statement may run). At
    // each step the window has its turn (OnIdle); a signal ends any wait at once, the
    // user's stop a turn's and a lock's (neither holds anything of the run's; a lock's
    // ends the run), the record's only a signal; an unattended run's wait ends at its limit
    // (UnattendedWaitSeconds).
    class QN_CORE_EXPORT Wait {
    public:
        enum class Kind { Turn, Lock, Record };
        static constexpr qint64 kSayAfterMs = 3000;
        Wait(BatchJob &xJob, Kind xKind, QString xLine);
        Wait(const Wait &) = delete;
        Wait &operator=(const Wait &) = delete;
        // One step, xWaitedMs into the wait (-1: its own clock since it began): false when
        // it ends here. A turn's wait says its stop or limit; within the busy handler the
        // statement fails as busy and its failure says why (FailureText).
        bool goesOn(qint64 xWaitedMs = -1);
        bool said() const { return m_said; }
        qint64 waitedMs() const { return m_waited; }
        bool stopped() const { return m_stopped; }
        bool pastLimit() const { return m_pastLimit; }
        // A turn's line at its limit ("%1": the seconds waited).
        QString limitLine;

    private:
        BatchJob &m_job;
        const Kind m_kind;
        const QString m_line;
        QElapsedTimer m_clock;
        qint64 m_waited = 0;
        bool m_said = false, m_stopped = false, m_pastLimit = false;
    };

protected:
    // A stop asked by the user, or a termination signal (which stops any job).
    bool StopRequested() const;
    // Between two rows, or two steps of a walk (a day): the window has its turn
    // (OnIdle), and a stop (where the job allows one) ends the rows or the walk, said
    // once a run. True when they end here.
    bool StopBeforeNext();
    // The stop ends the run where it is now (see above); said when xSay.
    bool stopsHere(bool xSay = true);
    // The run was stopped: it reached no end of its own (its rewritten months stay marked).
    bool runStopped() const;
    // The run's longest unattended wait (ms), -1 when it has none.
    qint64 unattendedLimitMs() const { return m_unattendedLimitMs; }

private:
    bool m_stopRequested = false;
    bool m_stopSaid = false;
    // The user's stop ended a wait for another's lock: the run ends, whatever AllowStop says.
    bool m_stopTaken = false;
    bool m_working = false; // the route runs: the user's stop between steps needs AllowStop
    bool m_stopOffered = false; // OnWaitingTurn(true) told by a wait for another's lock
    // The stop offered for a wait before the work is taken back (OnWaitingTurn(false)).
    void stopOfferEnds();
    // The walk, or work in steps (DoOtherBatchInSteps), ended before its end: the run's
    // months stay marked.
    bool m_endedEarly = false;
    qint64 m_unattendedLimitMs = -1;
    // The run's last wait for another's lock, and whether a stop or the limit ended it.
    qint64 m_lockWaitedMs = 0;
    bool m_lockWaitGivenUp = false, m_lockWaitPastLimit = false;
    std::unique_ptr<Wait> m_lockWait, m_recordWait;
    // The run goes on: no stop, its turn still held; otherwise the reason is said once.
    bool mayGoOn();
    void sayStopped(); // the stop's warning (or the signal's error), once a run
    // A step of a wait for another's lock, from the run's start to its record (the
    // run's LockWaitObserver).
    bool lockWaitStep(qint64 xWaitedMs);

    // ===== The result (BatchJobResult.cpp)
public:
    int FCommits = 0, FRollBacks = 0, FErrors = 0, FWarnings = 0;
    QString FFinalMessage;
    QDateTime FStartTime;
    QStringList ResultLines() const { return m_lines.toList(); }
    QString resultText() const { return m_lines.text(); }
    QByteArray resultUtf8() const { return m_endText.isNull() ? m_lines.utf8Text() : m_endText; }
    // The result text goes into the call record too (a headless run hands it back itself).
    bool TextToCallWork = true;
    // The result lines so far that report an error ("XXX").
    int ErrorLineCount() const { return m_errorLines; }
    void clearResult();
    virtual void addResult(const QString &xMsg);
    void addResultError(const QString &xMsg);
    void addResultWarning(const QString &xMsg, bool isSYSKD = false);
    void addResultInfo(const QString &xMsg, bool isSYSKD = false);
    void setQrErrorDescript(const QString &xText) { addResult(xText); }
    void ShowMessage(const QString &xMsg);

private:
    ResultLineStore m_lines;
    int m_errorLines = 0;
    int m_errorMarks = 0, m_warningMarks = 0; // "XXX" and "WWW" in the lines
    QByteArray m_endText; // the text the run's end made, until a line is added
    bool m_finishing = false; // the run's record being written
    void finishRun();
    void copyToCallWork(bool xWithText = true);
};
