// The options of a job as a value: ordered name/value pairs, named after the
// components of the job's form (edPathXML, chkUPDATE, sp01). They come from the
// option XML (root BatchOption or ReportOption, one element per condition), its
// JSON form (a text beginning "[") or preset pairs "name=value||name=value", so
// the option texts stored by the dispatcher and schedules keep working.
#pragma once
#include "qn_export.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <utility>

class QN_CORE_EXPORT JobOptions {
public:
    using Pairs = QList<std::pair<QString, QString>>;

    // The mark between the from and to values of a range.
    static const QString RangeMark;

    JobOptions() = default;
    explicit JobOptions(Pairs xPairs) : m_pairs(std::move(xPairs)) { }

    // The pairs of an option text. An XML text counts only when its root is xRoot;
    // a JSON text counts under either root. A text that cannot be read gives no
    // pairs, and xError (when given) says why; an empty text is no error.
    static JobOptions parse(const QString &xText, const QString &xRoot = QStringLiteral("BatchOption"),
        QString *xError = nullptr);

    const Pairs &pairs() const { return m_pairs; }
    bool isEmpty() const { return m_pairs.isEmpty(); }
    // Names compare without regard to case, as the component names did.
    bool contains(const QString &xName) const;
    // Replaces the value of the name, or appends the pair.
    void set(const QString &xName, const QString &xValue);

    // ----- readers
    QString text(const QString &xName, const QString &xDefault = QString()) const;
    // "Y", "1" and "True" (any case) are true; an absent name gives the default.
    bool flag(const QString &xName, bool xDefault = false) const;
    // A range "from～to" or "from,to" (a single value is the from value); trimmed.
    std::pair<QString, QString> range(const QString &xName) const;
    // A list "a,b" (empty items left out).
    QStringList list(const QString &xName) const;

    bool operator==(const JobOptions &other) const { return m_pairs == other.m_pairs; }

private:
    Pairs m_pairs;
    qsizetype indexOf(const QString &xName) const;
};
