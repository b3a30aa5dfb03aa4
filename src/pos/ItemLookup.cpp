/*
 * Holds the one SQL text with which TPosBill::FindProduct looks up an item.
 */
#include "pos/ItemLookup.h"

using namespace Qt::StringLiterals;

const QString &PosProductSQL()
{
    // Ordering by MB001 makes the first row predictable when several items share a code.
    static const QString sql
        = u"SELECT INVMB.*,INVMC.MC007,MB001 AS PRONO,MB002 AS PRONAME,MB005 AS KINDNO,MB047 AS PRICE,"
          u"MB047 AS UN1_PR,MB050 AS VENCOST,MB013 AS BARCODE,MB005 AS MERCHAN1 "
          u"FROM INVMB LEFT JOIN INVMC ON INVMC.MC001=INVMB.MB001 AND INVMC.MC002=:STORENO "
          u"WHERE (MB013=:MB013 OR MB080=:MB080 OR MB001=:MB001) AND COALESCE(MB031,'')='' "
          u"ORDER BY MB001"_s;
    return sql;
}
