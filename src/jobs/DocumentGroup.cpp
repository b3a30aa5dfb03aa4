/*
 * Keeps one transaction open across several documents, with a clock and a tally that begin()
 * restarts for each group. Commit and loss both close the transaction, so the next begin() opens a
 * new one.
 */
#include "jobs/DocumentGroup.h"

#include "platform/Errors.h"
#include "platform/db/Connection.h"

#include <utility>

DocumentGroup::DocumentGroup(plat::db::Connection &xConnection, std::function<void(const Loss &)> xLost,
    qint64 xBoundMs, std::function<QString(const std::exception &)> xFailureText)
    : m_connection(xConnection), m_lost(std::move(xLost)), m_boundMs(xBoundMs),
      m_failureText(std::move(xFailureText))
{
}

DocumentGroup::~DocumentGroup() = default;

void DocumentGroup::begin()
{
    // The clock is left running here, so the bound counts from the group's first begin(), not its
    // latest.
    if (m_transaction)
        return;
    m_transaction = std::make_unique<plat::db::Transaction>(m_connection);
    m_started.start();
    m_counted = Loss();
}

void DocumentGroup::documentDone(bool xCounted, const QString &xName, const QString &xReason)
{
    if (!m_transaction)
        return;
    if (xCounted) {
        ++m_counted.documents;
        if (m_counted.first.isEmpty())
            m_counted.first = xName;
        m_counted.last = xName;
    }
    // Tested before the time, so a group already rolled back goes to lose() even when its bound
    // has passed.
    if (m_connection.transactionLost())
        lose(xReason);
    else if (m_started.elapsed() >= m_boundMs)
        commit();
}

void DocumentGroup::commit()
{
    if (!m_transaction)
        return;
    try {
        m_transaction->commit();
        m_transaction.reset();
    } catch (const std::exception &e) {
        // The throw skipped the reset, so lose() still has a transaction to roll back.
        lose(m_failureText ? m_failureText(e) : plat::errorText(e));
    }
}

void DocumentGroup::lose(const QString &xReason)
{
    try {
        m_transaction->rollback();
    } catch (const std::exception &) {
        // Rolled back by the database already: the level is closed all the same.
    }
    m_transaction.reset();
    // Emptied before m_lost runs, so the callback finds no open group and a zero tally.
    Loss lost = std::exchange(m_counted, Loss());
    if (lost.documents <= 0)
        return;
    lost.reason = xReason;
    if (m_lost)
        m_lost(lost);
}
