// The statements of the Turnkey data query (TAXPQ80) and the Turnkey log query
// (TAXPQ81): the condition texts built from the values of the condition
// controls (as the controls hold them), appended to the stored queries of
// OpenWin, and the stored query's "/*WHERE*/" line filled with them.
#pragma once
#include "qn_export.h"

#include "core/SqlBuilders.h"

#include <QString>
#include <QStringList>

// A from/to range as the two edits hold it.
struct TurnkeyRange {
    QString from, to;
};

// Why a condition refused its values: the control's name besides the refusal.
struct TurnkeyRefusal : ConditionRefusal {
    QString control;
};

// The condition controls of the data query.
struct TurnkeyDataConditions {
    int kind = 0; // cboKind: 0 all, 1..30 the message types, the summary results and the counts
    QString batch; // edWC067
    TurnkeyRange period; // rgWC003, year-months
    TurnkeyRange number; // rgWC001
    TurnkeyRange invoiceDate; // rgWC004, dates
    QStringList numbers; // msWC001
    QString status; // cboStatus text
    QStringList sellers; // msWC006
    QStringList buyers; // msWC005
    QString direction; // cboWC090 text
    QStringList statuses; // msSTATUS
    TurnkeyRange createDate; // rgCreateDate, dates
    bool notConfirm = false; // chkNotConfirm
};

// The condition controls of the log query.
struct TurnkeyLogConditions {
    bool messageLog = false; // cboLOG_TYPE: event log or message log
    TurnkeyRange date; // rgMessageDate, dates, required
    TurnkeyRange time; // rgMessageTime, times
    int kind = 0; // cboKind
    TurnkeyRange number; // rgWC001
    QStringList numbers; // msWC001
    TurnkeyRange invoiceDate; // rgWC004, dates
    QStringList sellers; // msWC006
    QStringList buyers; // msWC005
    QStringList statuses; // msSTATUS
    QString status; // cboStatus text
    QString process; // cboPROCESS text
    QString direction; // cboIN_OUT_BOUND text
};

namespace TurnkeyQueries {

// The entries of the message-type lists.
inline constexpr int kKinds = 31;
QN_CORE_EXPORT QStringList DataKindTexts();
QN_CORE_EXPORT QStringList LogKindTexts();
// The stored query of a data-query entry: "W" and the entry in two digits.
QN_CORE_EXPORT QString DataItem(int kind);
// The message type of a data-query entry for its batch lookup: entries 1..23, else empty.
QN_CORE_EXPORT QString DataMessageType(int kind);
// The message type of a log-query entry: entries 1..23 and 26..30, else empty.
QN_CORE_EXPORT QString LogMessageType(int kind);

// The choices of the combo boxes.
QN_CORE_EXPORT QStringList DataStatusChoices();
QN_CORE_EXPORT QStringList LogStatusChoices();
QN_CORE_EXPORT QStringList DirectionChoices();
QN_CORE_EXPORT QStringList ProcessChoices();
QN_CORE_EXPORT QStringList LogTypeChoices();

// Appends the conditions of the data query's entry to where (the stored
// SQLWhere). False with the refusal when a control refuses its values.
QN_CORE_EXPORT bool DataWhere(
    const TurnkeyDataConditions &xConditions, QString &where, TurnkeyRefusal &refusal);
// Appends the conditions of the chosen log to where.
QN_CORE_EXPORT bool LogWhere(
    const TurnkeyLogConditions &xConditions, QString &where, TurnkeyRefusal &refusal);
// The statement: the first line of select holding "/*WHERE*/" becomes "/*WHERE*/" + where.
QN_CORE_EXPORT QString PlaceWhere(const QString &select, const QString &where);

} // namespace TurnkeyQueries
