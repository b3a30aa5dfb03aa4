/*
 * Supplies the login, the database names and the global SQL settings to the shared SQL functions,
 * reading them afresh at each call.
 */
#include "data/DataContext.h"

#include "core/Global.h"
#include "core/NowTexts.h"
#include "core/SqlRunner.h"

bool DataContext::PrepareSQL(TADOQuery *xQuery, const QString &xSQL, bool xIsReBuildSQL) const
{
    return PrepareQuerySQL(xQuery, xSQL, xIsReBuildSQL, CompanyID, UserID, NowYMD(), Glb->UserGroup, DBName,
        Glb->SYSDBName, Glb->SQLType);
}

bool DataContext::RunSQL(TADOQuery *xQuery, const QVariant &xTerms, int xStart, bool xShowMessage) const
{
    // The leading :: is needed: without it the name would resolve to this method, which hides the
    // free function.
    return ::RunSQL(xQuery, xTerms, xStart, xShowMessage, DBName, Glb->SYSDBName, Glb->SQLType,
        Glb->IsUnicode, Glb->runSqlError);
}
