// BatchJob: the driver's routes, the walk of a job's documents (read whole or forward,
// a chunk at a time), each in its transaction or a savepoint of its group, and a stop
// between two.
#include "jobs/BatchJob.h"

#include "core/Global.h"
#include "core/Messages.h"
#include "core/SqlRunner.h"
#include "data/dmBase.h"
#include "platform/Clock.h"
#include "platform/db/Connection.h"

#include <QScopeGuard>

using namespace Qt::StringLiterals;

// The job does its whole work in SelfBatch; no transaction is opened around it here.
void BatchJob::runFree()
{
    OnBatchEnter();
    SelfBatch();
    OnBatchExit();
}

// Reads all the rows before the first document. OnBatchEnter runs even when there are none,
// OnBatchExit only when there were some, and then also after a walk that ended early.
void BatchJob::runPerRow()
{
    if (readsForward()) {
        runPerRowForward();
        return;
    }
    ExpandQueryMacros(qryMain, DBMacroPrefix(dm->DBName), DBMacroPrefix(Glb->SYSDBName));
    qryMain.open();
    qryMain.first();
    OnBatchEnter();
    if (qryMain.isEmpty()) {
        addResult(MsgStr(u"B"_s, u"100017"_s, u"無符合之資料!!"_s));
        return;
    }
    StatusStart(0, PRID, qryMain.recordCount(), 0);
    // The walk begins at the current row, and OnBatchEnter is a hook that may have moved it.
    qryMain.first();
    WalkDocuments(qryMain, [this] { return runOneRow(); });
    if (OnProgress)
        OnProgress(-1, -1);
    OnBatchExit();
}

void BatchJob::runPerRowForward()
{
    if (BatchConnect.rollsBackLevelsAlone())
        m_group = std::make_unique<DocumentGroup>(
            BatchConnect, [this](const DocumentGroup::Loss &xLoss) { groupLost(xLoss); }, kDocumentGroupMs,
            [this](const std::exception &xError) { return FailureText(xError); });
    // OnOneBatch and documentDone work in a group whenever m_group is set, so it must not outlive
    // this walk, however the walk ends.
    const auto ungrouped = qScopeGuard([this] { m_group.reset(); });
    // Stays false when the read fails before its first chunk or finds no rows; OnBatchExit is then
    // left out, as in runPerRow.
    bool walked = false;
    ReadForward(
        qryMain,
        [&](int xCount) {
            OnBatchEnter();
            if (qryMain.isEmpty()) {
                addResult(MsgStr(u"B"_s, u"100017"_s, u"無符合之資料!!"_s));
                return false;
            }
            walked = true;
            StatusStart(0, PRID, xCount, 0);
            return true;
        },
        [this] { return runOneRow(); },
        [this] {
            // The group is committed at the end of each chunk, also when a stop ended the walk
            // within it, so the documents done before the stop are kept.
            if (m_group)
                m_group->commit();
        });
    if (!walked)
        return;
    if (OnProgress)
        OnProgress(-1, -1);
    OnBatchExit();
}

// A stop is looked for before each document, the first included, and not within one. Both early
// ends set m_endedEarly, which makes turnEnded keep the period's mark.
bool BatchJob::WalkDocuments(TADOQuery &xRows, const std::function<bool()> &xDocument)
{
    for (; !xRows.eof(); xRows.next()) {
        if (StopBeforeNext()) {
            m_endedEarly = true;
            return false;
        }
        const bool goOn = xDocument();
        StatusProcess();
        if (!goOn) {
            m_endedEarly = true;
            return false;
        }
    }
    return true;
}

// xEnter is called once, at the first chunk, with the count of rows, or with recordCount when the
// forward count is negative. Its false ends the read. After that the result of each chunk's walk
// decides whether another is read.
void BatchJob::ReadForward(TADOQuery &xRead, const std::function<bool(int)> &xEnter,
    const std::function<bool()> &xDocument, const std::function<void()> &xChunkEnd)
{
    bool entered = false;
    RunSQLInChunks(
        &xRead, FqryTemp, kChunkRows,
        [&] {
            if (!entered) {
                entered = true;
                const qint64 rows = xRead.forwardRowCount();
                if (!xEnter(rows >= 0 ? int(rows) : xRead.recordCount()))
                    return false;
                xRead.first();
            }
            // Made after the entry check, so a refused entry runs no chunk end, while a walk that
            // stops or throws does.
            const auto ended = qScopeGuard([&xChunkEnd] {
                if (xChunkEnd)
                    xChunkEnd();
            });
            return WalkDocuments(xRead, xDocument);
        },
        true);
}

// An exception from the hooks around the work becomes an error line and the walk goes on with the
// next row. Only m_endRows, cleared here for each row, ends it. A false from BeforeOneBatch skips
// the document without counting it.
bool BatchJob::runOneRow()
{
    m_endRows = false;
    try {
        if (BeforeOneBatch()) {
            OnOneBatch();
            AfterOneBatch();
        }
    } catch (const std::exception &e) {
        addResultError(u"BeforeOneBatch or AfterOneBatch Error!!"_s + FailureText(e));
    }
    return !m_endRows;
}

void BatchJob::OnOneBatch()
{
    QString why;
    try {
        // The group is opened before the document's own transaction, which then nests in it. It
        // stands inside the try so that a failed begin costs this document only.
        if (m_group)
            m_group->begin();
        if (InTransaction(
                [this] {
                    DoOneBatch();
                    return true;
                },
                why)) {
            // A document that changed nothing is committed all the same but not counted.
            if (FIsAffected)
                ++FCommits;
            documentDone(FIsAffected, QString());
            return;
        }
    } catch (const std::exception &e) {
        // A transaction that cannot begin (another process's lock held past the wait)
        // fails its document as its work would.
        why = FailureText(e);
    }
    // A document given up within a wait on a stop is an error of the run, not a failure.
    if (!m_lockWaitGivenUp)
        ++FRollBacks;
    const QString document = CurrentDocument();
    addResultError(
        u" OnOneBatch RollBack !!"_s + why + (document.isEmpty() ? QString() : u" 單據:"_s + document));
    documentDone(false, why);
}

// After a document of an open group (DocumentGroup.h): the counted one named as its
// line names it.
void BatchJob::documentDone(bool xCounted, const QString &xReason)
{
    if (m_group && m_group->isOpen())
        m_group->documentDone(xCounted, xCounted ? CurrentDocument() : QString(), xReason);
}

// These documents were counted as commits when each was done, so they move over: 12 commits and 1
// rollback with 5 lost become 7 and 6. When first and last are the same, the document is named
// once.
void BatchJob::groupLost(const DocumentGroup::Loss &xLoss)
{
    FCommits -= xLoss.documents;
    FRollBacks += xLoss.documents;
    QString documents;
    if (!xLoss.first.isEmpty())
        documents = u" 單據:"_s + xLoss.first
            + (xLoss.first == xLoss.last ? QString() : QString(u'～' + xLoss.last));
    addResultError(
        LangText(u" 交易已由資料庫回復, 其中已完成之 %1 筆未寫入!!"_s,
            u" the database rolled the transaction back: %1 documents done in it were not written!!"_s)
            .arg(xLoss.documents)
        + xLoss.reason + documents);
}

bool BatchJob::DoOtherBatch()
{
    return DoOtherBatchInSteps([this](bool &) {
        OtherBatch();
        return true;
    });
}

// Each step has its own transaction, and a step asks for another by setting its argument to true.
// A failed step undoes only itself; those before it stay committed. With OneCommit the whole work
// counts as a single commit, after its last step.
bool BatchJob::DoOtherBatchInSteps(const std::function<bool(bool &)> &xStep, StepsCount xCount)
{
    QString why;
    try {
        bool more = true;
        while (more) {
            // Cleared before each step, so a step that leaves it alone is the last; DoOtherBatch
            // relies on this.
            more = false;
            if (!InTransaction([&] { return xStep(more); }, why))
                break;
            if (!more) {
                if (xCount == StepsCount::OneCommit)
                    ++FCommits;
                return true;
            }
            if (StopBeforeNext()) {
                m_endedEarly = true;
                return false; // the stop said; the steps before stay
            }
        }
    } catch (const std::exception &e) {
        why = FailureText(e); // the transaction could not begin
    }
    m_endedEarly = true;
    if (!m_lockWaitGivenUp)
        ++FRollBacks;
    addResult(u"XXX DoOtherBatch RollBack !!"_s + why);
    // A step given up within its wait on a stop ends the run: the stop said after it.
    if (m_lockWaitGivenUp)
        stopsHere();
    return false;
}

// The transaction begins outside the try, so a failed begin is thrown to the caller. Work that
// returns false or throws, and a commit that throws, end in the rollback with the reason in xWhy.
bool BatchJob::InTransaction(const std::function<bool()> &xWork, QString &xWhy)
{
    plat::db::Transaction transaction(BatchConnect);
    try {
        // Cleared first, so that a reason read after a false result is not left from earlier work.
        Glb->runSqlError.clear();
        if (xWork()) {
            transaction.commit();
            return true;
        }
        xWhy = Glb->runSqlError;
    } catch (const std::exception &e) {
        xWhy = FailureText(e);
    }
    transaction.rollback();
    return false;
}

// ----- the hooks' base behaviour

void BatchJob::MakeMainSQL()
{
    // The error and warning counts reset here are copies; copyToCallWork fills them again from the
    // marks counted in the result lines.
    FFinalMessage.clear();
    FCommits = FRollBacks = FErrors = FWarnings = 0;
}

void BatchJob::OnBatchEnter()
{
    // finishRun prints this time in its closing line.
    FStartTime = plat::now();
}

bool BatchJob::BeforeOneBatch()
{
    // Set anew for each document. A job that finds nothing to change lowers it, and its commit is
    // then not counted.
    FIsAffected = true;
    return true;
}
