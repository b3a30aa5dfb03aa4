// HTTP calls and notifications: form, JSON and file posts, gets, the node
// service check and the Line and Telegram notices. Every call adds its log
// lines to the caller's result list; tokens in use are masked in them.
#pragma once
#include "qn_export.h"

#include <QString>
#include <QStringList>
#include <functional>

class QN_CORE_EXPORT HttpService {
public:
    // An error line with its SYSKD row (TdmBase.addResultError).
    using ErrorLine = std::function<void(QStringList *, const QString &, const QString &, bool)>;

    explicit HttpService(ErrorLine addResultError);

    bool httpPost(const QString &xCaption, const QString &xUrl, QString &xResponseText,
        const QStringList &cPost, QStringList &xResult, QStringList *xResJson, int xSecond);
    bool httpGet(const QString &xCaption, const QString &xUrl, QString &xResponseText, QStringList &xResult,
        QStringList *xResJson, int xSecond);
    bool httpPost2(const QString &xCaption, const QString &xUrl, const QString &xData, QString &xResponseText,
        QStringList &xResult, QStringList *xResJson, int xSecond);
    bool curlPost(const QString &xCaption, const QString &xUrl, const QString &xJsonFile,
        QStringList &xResult, QStringList &xResponse, int xSecond);
    bool curlPost2(const QString &xCaption, const QString &xUrl, const QStringList &xParams,
        QStringList &xResult, QStringList &xResponse, int xSecond);
    bool curlGet(const QString &xCaption, const QString &xUrl, const QString &xLogFile, QStringList &xResult,
        QStringList &xResponse, int xSecond, int xKind);
    bool checkNodejsServer(
        const QString &xPrid, const QString &xHost, QStringList &meResult, QStringList *meJson);
    bool doLineNotify(
        const QString &xUrl, const QString &xToken, const QString &xMessage, QStringList &xResult);
    bool doTelegramNotify(const QString &xUrl, const QString &xToken, const QString &xID,
        const QString &xMessage, QStringList &xResult, QStringList &xResponse);

private:
    QString maskSecrets(const QString &text) const;

    ErrorLine FAddResultError;
    // Texts (tokens) replaced by "***" in the log lines.
    QStringList FLogSecrets;
};
