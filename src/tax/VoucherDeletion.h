// The deletion of a period's generated vouchers in steps: at most StepRows vouchers of
// the kind of a company and month a step, in the order of their serials, and fewer
// where a step takes longer than kStepMs (the next step's rows scaled to that bound;
// they grow again, up to StepRows, after steps well within it), so another process's
// writer waits one short step at most, however slow the database. Each step runs
// the job's statements over its range (a copy of what the job keeps, the deletion) in a
// transaction of its own (BatchJob::DoOtherBatchInSteps), so that other writers get in
// between. A run that ends midway leaves its months marked (TAXMCRUN); the next run goes
// through the rest.
#pragma once
#include "qn_export.h"

#include "core/DbTypes.h"

#include <QElapsedTimer>
#include <QList>
#include <QString>
#include <utility>

class BatchJob;

class QN_CORE_EXPORT VoucherDeletion {
public:
    static constexpr int StepRows = 5000;
    // The time a step aims at (milliseconds), the bound of a group of documents too.
    static constexpr qint64 kStepMs = 200;

    // A statement of a step, its range (" AND MC001=:C AND MC002=:M ...") between its two
    // parts, never through a placeholder that a company code in its text could hold.
    // Audited: the job's audit columns are added to an INSERT (none for rows that are
    // no one's records).
    struct Ranged {
        QString before, after;
        bool audited = true;
        QString with(const QString &xRange) const { return before + xRange + after; }
    };

    // xKind: the vouchers' condition on TAXMC (the steps' ranges count them); xScope: the
    // run's conditions on MC001 and MC002 (" AND ..."), which list the months; the steps
    // find their range by the key alone (the scope's conditions would lead the database
    // to read the whole month through another index). xStatements run in turn over each
    // step's range.
    void prepare(BatchJob &xJob, const QString &xKind, const QString &xScope, QList<Ranged> xStatements,
        int xStepRows = StepRows);
    // A run starts again from the first month.
    void restart();
    // One step, in the caller's transaction; xMore when another follows. A failing
    // statement aborts as the job's SQL runner does.
    bool step(BatchJob &xJob, bool &xMore);
    // The vouchers the next step takes at most.
    int stepRows() const { return m_stepRows; }

private:
    QString m_kind; // the vouchers' condition
    int m_mostStepRows = StepRows;
    int m_stepRows = StepRows;
    QList<Ranged> m_statements;
    TADOQuery m_months, m_boundQuery, m_statement;
    QList<std::pair<QString, QString>> m_listed; // the companies and months with vouchers of the kind
    bool m_isListed = false;
    qsizetype m_next = 0; // the month of the next step
    QString m_after; // the last serial the month's steps reached (null: none yet)
};
