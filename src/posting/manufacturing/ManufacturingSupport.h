// What the manufacturing updaters share: a source key as text, the blank test
// of a source column, an insert statement and a counter's first number.
#pragma once
#include "data/dmBase.h"
#include "platform/Errors.h"
#include "platform/TrimText.h"
#include "posting/framework/LineUpdaterSupport.h"

#include <QRegularExpression>

namespace manufacturing {

// The columns' values joined by single blanks.
inline QString keyText(plat::db::Query &xQuery, const QStringList &xColumns)
{
    QStringList values;
    for (const QString &column : xColumns)
        values << lineUpdaters::text(xQuery, column);
    return values.join(u' ');
}

// Null, empty or only blanks.
inline bool isBlank(const QString &xText)
{
    return plat::trim(xText).isEmpty();
}

inline bool isBlank(plat::db::Query &xQuery, const QString &xColumn)
{
    return isBlank(lineUpdaters::text(xQuery, xColumn));
}

// An INSERT's statement lines: the column lines as given, then their values
// line for line (each column as its parameter), FLAG 1 at the end.
inline QStringList insertLines(const QString &xTable, const QStringList &xColumnLines)
{
    using namespace Qt::StringLiterals;
    static const QRegularExpression column(u"\\b([A-Z][A-Z0-9_]*)\\b"_s);
    QStringList lines;
    lines << u"INSERT INTO $$"_s + xTable + u" ("_s + xColumnLines.value(0);
    lines << xColumnLines.mid(1);
    lines << u" COMPANY ,CREATOR ,USR_GROUP ,CREATE_DATE ,FLAG ) "_s;
    for (qsizetype i = 0; i < xColumnLines.size(); ++i) {
        QString values = xColumnLines.at(i);
        values.replace(column, u":\\1"_s);
        lines << (i == 0 ? u" VALUES ("_s + values : values);
    }
    lines << u" :COMPANY ,:CREATOR ,:USR_GROUP ,:CREATE_DATE ,1) "_s;
    return lines;
}

// Element 0 of the run's counter xName on xValues for xUnit's company and
// xDatabase; any other answer throws.
inline double counterFirst(
    const TBaseUpdateUnit &xUnit, const QString &xName, const QVariantList &xValues, const QString &xDatabase)
{
    using namespace Qt::StringLiterals;
    if (!xUnit.DataModule)
        throw plat::Error(u"Counter module not available"_s);
    const QVariant answer
        = xUnit.DataModule->GetCounter(xName, QVariant(xValues), QVariantList { xUnit.FCOMPANY, xDatabase });
    if (answer.typeId() != QMetaType::QVariantList || answer.toList().isEmpty())
        throw plat::Error(xName + u": "_s + answer.toString());
    return answer.toList().at(0).toDouble();
}

// A counter that failed inside an updater: its alert line and text (Msg keeps "skip").
struct CounterFailed {
    int line;
    QString message;
};

// "UnitConvert" of [item, quantity, unit, target unit] for xUnit's company in
// xDatabase; a failure throws CounterFailed with the alert line xLine.
inline double convertUnit(
    TBaseUpdateUnit &xUnit, const QVariantList &xValues, const QString &xDatabase, int xLine)
{
    using namespace Qt::StringLiterals;
    try {
        return counterFirst(xUnit, u"UnitConvert"_s, xValues, xDatabase);
    } catch (const std::exception &e) {
        throw CounterFailed { xLine, plat::errorText(e) };
    }
}

// The end of an update that failed on a counter: nothing is written, Msg keeps
// "skip", the alert line names the table; false.
inline bool counterFailed(TBaseUpdateUnit &xUnit, const QString &xTable, const CounterFailed &xFailure)
{
    xUnit.AlertLine(xTable, xFailure.line, xFailure.message);
    return false;
}

} // namespace manufacturing
