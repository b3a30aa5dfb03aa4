#include "tax/VoucherDeletion.h"

#include "data/dmBase.h"
#include "jobs/BatchJob.h"

#include <algorithm>

using namespace Qt::StringLiterals;

void VoucherDeletion::prepare(
    BatchJob &xJob, const QString &xKind, const QString &xScope, QList<Ranged> xStatements, int xStepRows)
{
    for (TADOQuery *query : { &m_months, &m_boundQuery, &m_statement })
        query->connection = &xJob.BatchConnect;
    m_statements = std::move(xStatements);
    xJob.PrepareSQL(&m_months,
        u" SELECT DISTINCT MC001,MC002 FROM TAXMC  WHERE "_s + xKind + xScope + u" ORDER BY MC001,MC002"_s);
    m_kind = xKind;
    m_mostStepRows = m_stepRows = std::max(1, xStepRows);
    restart();
}

void VoucherDeletion::restart()
{
    m_listed.clear();
    m_isListed = false;
    m_next = 0;
    m_after = QString();
}

bool VoucherDeletion::step(BatchJob &xJob, bool &xMore)
{
    if (!m_isListed) {
        xJob.RunSQL(&m_months, xJob.FqryTemp, 0, true);
        for (m_months.first(); !m_months.eof(); m_months.next())
            m_listed << std::make_pair(
                m_months.fieldByName(u"MC001"_s).asString(), m_months.fieldByName(u"MC002"_s).asString());
        m_months.close();
        m_isListed = true;
    }
    if (m_next >= m_listed.size())
        return true; // no voucher of the kind in the period
    const auto &[company, month] = m_listed[m_next];
    QString range = u" AND MC001=:C AND MC002=:M "_s;
    QVariantList values { company, month };
    if (!m_after.isNull()) {
        range += u"AND MC006>:A "_s;
        values << m_after;
    }
    QElapsedTimer took;
    took.start();
    // A step's range ends at the serial of its m_stepRows-th voucher of the kind.
    xJob.PrepareSQL(&m_boundQuery,
        u" SELECT MAX(MC006) AS B,COUNT(*) AS N FROM (SELECT TOP "_s + QString::number(m_stepRows)
            + u" MC006 FROM TAXMC  WHERE "_s + m_kind + range + u" ORDER BY MC006) X"_s);
    xJob.RunSQL(&m_boundQuery, values, 0, true);
    const int rows = m_boundQuery.fieldByName(u"N"_s).asInteger();
    const QString bound = m_boundQuery.fieldByName(u"B"_s).asString();
    m_boundQuery.close();
    // The month's last step takes what stands past the last bound too.
    const bool last = rows < m_stepRows;
    if (!last) {
        range += u"AND MC006<=:B "_s;
        values << bound;
    }
    for (const Ranged &statement : m_statements) {
        if (statement.audited)
            xJob.PrepareSQL(&m_statement, statement.with(range));
        else
            xJob.dm->PrepareSQL(&m_statement, statement.with(range), false);
        xJob.RunSQL(&m_statement, values, 0, true);
    }
    if (last) {
        ++m_next;
        m_after = QString();
    } else {
        m_after = bound;
    }
    // The next step's rows: scaled to the bound after a long step, doubled (up to the
    // most) after one within half of it.
    const qint64 ms = took.elapsed();
    const int stepRows = m_stepRows;
    if (ms > kStepMs)
        m_stepRows = int(std::max<qint64>(1, stepRows * kStepMs / ms));
    else if (ms < kStepMs / 2 && rows >= stepRows)
        m_stepRows = int(std::min<qint64>(m_mostStepRows, qint64(stepRows) * 2));
    xMore = m_next < m_listed.size();
    return true;
}
