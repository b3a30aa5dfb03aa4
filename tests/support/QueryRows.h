// The rows a statement of a data module returns, for tests that compare them.
#pragma once
#include "data/dmBase.h"

#include <QStringList>
#include <gtest/gtest.h>

namespace qntest {

// The rows of xSql run through the data module's Query1, each row's values joined by "|".
inline QStringList queryRows(TdmBase &xDm, const QString &xSql)
{
    QStringList result;
    EXPECT_TRUE(xDm.JustDoSQL(&xDm.Query1, xSql, QVariantList {}, 0, false, false)) << xSql.toStdString();
    for (xDm.Query1.first(); !xDm.Query1.eof(); xDm.Query1.next()) {
        QStringList row;
        for (int i = 0; i < xDm.Query1.fieldCount(); ++i)
            row << xDm.Query1.field(i)->asString();
        result << row.join(u'|');
    }
    xDm.Query1.close();
    return result;
}

} // namespace qntest
