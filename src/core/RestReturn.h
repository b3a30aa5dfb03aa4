// The result of a service call (TRestReturn) and the JSON texts of the
// request handlers' answers.
#pragma once
#include "qn_export.h"

#include <QString>
#include <QVariant>
#include <QVariantList>

class QJsonValue;
namespace plat::db {
class Dataset;
}

class QN_CORE_EXPORT TRestReturn {
public:
    QString log; // running log; lines separated by CR
    bool result = false; // the call worked
    QString message; // message for the user
    QString Data; // data of the answer (often a JSON text)
    int rowsAffected = 0; // -1 after clear
    const QJsonValue *obj = nullptr; // kept with the result, not owned
    QString errorLog; // running error log; entries separated by CR
    TRestReturn *parent = nullptr; // enclosing result, not owned

    // result False, texts emptied, rowsAffected -1; obj and parent stay.
    void clear();
    void clearTrue();
    // clear, and parent set to none.
    void clearAll();
    // result True, errorLog emptied.
    void ok();
    // log += CR + xLog.
    void AddResult(const QString &xLog);
    // result False; errorLog += CR + "XXX " + entry; returns entry (time stamp + " " + xLog).
    QString addResultError(const QString &xLog);
    QString getResultError() const;
    // Shows the error log (or "OK" when showOk and all went well); returns result.
    bool showError(bool showOk);

    // Fills the six values from log||result||message||Data||rowsAffected||errorLog.
    bool string2Class(const QString &xStr);
    // [log, result, message, Data, rowsAffected, errorLog]
    QVariantList toVariant() const;
    // Takes the values of the array form; returns this object.
    TRestReturn &varToClass(const QVariantList &xVar);

    // JSON object with the keys "log", "result", "message", "data", "rowsAffected"
    // and "errorLog"; the references obj and parent are not written.
    QString stringify() const;
    QString toJsonString() const;

    // Copies all but parent; with no xData, records an error and gives False.
    bool assign(const TRestReturn *xData);
    // Reads the JSON form; an empty answer or "ok" is plain success. Never raises.
    bool assignByJson(const QString &xData, QString &xErrorMsg);
};

// {"result":true,"message":"...","data":<data>,"rowAffected":<count>}; data must be JSON.
QN_CORE_EXPORT QString ResultJson(bool result, const QString &message, const QString &data, int count);
// {"result":..,"message":"prid:<prid> <message>","data":"<data>","rowAffected":"<count>"}
QN_CORE_EXPORT QString ResultJsonWithPrid(
    bool result, const QString &message, const QString &data, int count, const QString &prid);
// Tabs to backslash-t, "???" to full-width question marks, trimmed.
QN_CORE_EXPORT QString EscapeTabs(const QString &text);
QN_CORE_EXPORT QString UnescapeTabs(const QString &text);
// Values of the keys "1".."n" (n = number of pairs) as texts; a missing key gives an
// empty text; text that is not a JSON object gives an empty list.
QN_CORE_EXPORT QVariantList JsonToVarArray(const QString &text);
// The records of a query as a JSON array (one object per record, fields in
// order), EscapeTabs applied; "[]" for none or on any error.
QN_CORE_EXPORT QString DataSetToJson(plat::db::Dataset *query);
