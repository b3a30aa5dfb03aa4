// Pending sign-offs: the statement counting, per kind of document, what waits
// for one signer. The kinds depend on the customer and on the finance head.
#pragma once
#include "qn_export.h"

#include <QString>

class DataContext;

class QN_CORE_EXPORT SignOffService {
public:
    explicit SignOffService(const DataContext &context);

    QString SignMakeSQL(const QString &xMV001);

private:
    const DataContext &FContext;
};
