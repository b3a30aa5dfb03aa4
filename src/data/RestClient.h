// The REST client of the data module: a JSON request to the family's REST
// server whose reply fills a TRestReturn.
#pragma once
#include "qn_export.h"

#include <QByteArray>
#include <QString>
#include <memory>

class TRestReturn;

class QN_CORE_EXPORT TdmRestClient {
public:
    // Accept header of the REST client; redirects are followed.
    QByteArray Accept = "text/html,application/xhtml+xml,application/xml;q=0.9,*/*;q=0.8";
    int Timeout = 30000; // ms

    // POSTs xContent (when not empty) to the whole address xUrl. Never raises.
    std::unique_ptr<TRestReturn> DoRestRequest(const QString &xUrl, const QString &xContent);
};
