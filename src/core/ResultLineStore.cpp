#include "core/ResultLineStore.h"

void ResultLineStore::append(const QString &xLine)
{
    m_joined = QString();
    m_joinedValid = false;
    if (!m_ends.empty())
        m_text.append('\n');
    m_text.append(xLine.toUtf8());
    m_ends.push_back(m_text.size());
}

void ResultLineStore::clear()
{
    m_joined = QString();
    m_joinedValid = false;
    m_text = QByteArray();
    m_ends = {};
}

QString ResultLineStore::at(qsizetype xIndex) const
{
    if (xIndex < 0 || xIndex >= size())
        return {};
    const qsizetype start = xIndex == 0 ? 0 : m_ends[size_t(xIndex - 1)] + 1;
    return QString::fromUtf8(m_text.constData() + start, m_ends[size_t(xIndex)] - start);
}

QStringList ResultLineStore::toList() const
{
    QStringList lines;
    lines.reserve(size());
    for (qsizetype i = 0; i < size(); ++i)
        lines.append(at(i));
    return lines;
}

QString ResultLineStore::text() const
{
    if (!m_joinedValid) {
        m_joined = QString::fromUtf8(m_text);
        m_joinedValid = true;
    }
    return m_joined;
}
