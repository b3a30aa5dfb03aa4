// Lines of text held one after another as UTF-8, for the result lines of a run:
// a run of many documents keeps some tens of bytes a line, not a string object
// (and a laid-out paragraph) each.
#pragma once
#include "qn_export.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <vector>

class QN_CORE_EXPORT ResultLineStore {
public:
    void append(const QString &xLine);
    void clear();
    qsizetype size() const { return qsizetype(m_ends.size()); }
    bool isEmpty() const { return m_ends.empty(); }
    QString at(qsizetype xIndex) const;
    QStringList toList() const;
    // The lines joined by "\n": one string shared by every caller until a line is added
    // (a run's end hands its text to the message log, the dispatcher's row and the caller).
    QString text() const;

private:
    QByteArray m_text; // the lines, "\n" between them
    std::vector<qsizetype> m_ends; // where each line ends in m_text
    mutable QString m_joined; // text(), while no line was added since
    mutable bool m_joinedValid = false;
};
