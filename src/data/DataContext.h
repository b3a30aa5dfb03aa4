// What a topic of the data module runs its statements with: the two
// connections and the login the statements are prepared for (the company,
// the user and the company database, as they stand at each call).
#pragma once
#include "core/DbTypes.h"
#include "qn_export.h"

#include <QString>
#include <QVariant>

class QN_CORE_EXPORT DataContext {
public:
    DataContext(TADOConnection &system, TADOConnection &company, const QString &companyID,
        const QString &userID, const QString &dbName)
        : System(system), Company(company), CompanyID(companyID), UserID(userID), DBName(dbName)
    {
    }

    TADOConnection &System;
    TADOConnection &Company;
    const QString &CompanyID;
    const QString &UserID;
    const QString &DBName;

    // TdmBase.PrepareSQL and TdmBase.RunSQL on a query of the company or system database.
    bool PrepareSQL(TADOQuery *xQuery, const QString &xSQL, bool xIsReBuildSQL) const;
    bool RunSQL(TADOQuery *xQuery, const QVariant &xTerms, int xStart, bool xShowMessage) const;
};
