// The period's winning numbers from the national e-invoice platform's query
// "QryWinningList": the term of a period, the request address and the reading
// of the reply into the columns of TAXWL.
#pragma once
#include "qn_export.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

namespace WinningList {

// The platform's public API host (scheme and host), the default of the site parameter.
QN_CORE_EXPORT QString DefaultHost();
// The application ID used when the site has not set its own.
QN_CORE_EXPORT QString DefaultAppID();
// The term of the period ending in xWL001 ("YYYYMM"): the ROC year in three digits
// and the month ("202402" gives "11302"); false with the conversion error text.
QN_CORE_EXPORT bool Term(const QString &xWL001, QString &xTerm, QString &xError);
// host + "/PB2CAPIVAN/invapp/InvApp?version=0.2&action=QryWinningList&invTerm=" + term + "&appID=" + ID.
QN_CORE_EXPORT QString Address(const QString &xHost, const QString &xTerm, const QString &xAppID);

struct QN_CORE_EXPORT Reply {
    bool json = false; // the body is a JSON object
    QString shown; // the body formatted, or as it came when it is not JSON
    QString code, message; // "code" and "msg" of the reply
    // The columns to write with their texts, in the order of writing; empty for an error reply.
    QList<QPair<QString, QString>> values;
};
// Reads a reply body; a code other than "200" writes nothing, a missing member is left out.
QN_CORE_EXPORT Reply Read(const QByteArray &xBody);

} // namespace WinningList
