// The demo company's data multiplied, straight through SQLite: the size benchmark's
// companies and the tests that need a period of many documents.
#pragma once

#include <QDate>
#include <QHash>
#include <QString>
#include <QStringList>
#include <sqlite3.h>

#include <algorithm>

namespace qntest {

using namespace Qt::StringLiterals;

inline void exec(sqlite3 *db, const QString &sql)
{
    char *error = nullptr;
    if (sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, &error) != SQLITE_OK)
        qFatal("%s: %s", error ? error : "?", qPrintable(sql.left(300)));
}

inline QStringList columnsOf(sqlite3 *db, const QString &table)
{
    QStringList names;
    sqlite3_stmt *stmt = nullptr;
    const QByteArray sql = QByteArray("PRAGMA table_info(") + table.toUtf8() + ")";
    sqlite3_prepare_v2(db, sql.constData(), -1, &stmt, nullptr);
    while (sqlite3_step(stmt) == SQLITE_ROW)
        names << QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt, 1)));
    sqlite3_finalize(stmt);
    return names;
}

// count copies of the template row (xWhere) with the columns of xSet replaced by
// expressions of i (0, 1, ...) and the template's columns.
inline void copyRows(sqlite3 *db, const QString &xTable, const QString &xWhere, int xCount,
    const QHash<QString, QString> &xSet)
{
    QStringList names, values;
    for (const QString &column : columnsOf(db, xTable)) {
        names << u'"' + column + u'"';
        values << xSet.value(column.toUpper(), u"t.\""_s + column + u'"');
    }
    exec(db,
        u"WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i+1 FROM n WHERE i<"_s
            + QString::number(xCount - 1) + u") INSERT INTO "_s + xTable + u" ("_s + names.join(u',')
            + u") SELECT "_s + values.join(u',') + u" FROM n, (SELECT * FROM "_s + xTable + u" WHERE "_s
            + xWhere + u" LIMIT 1) t"_s);
}

// The demo company's data multiplied by xFactor in the demo's month; answers the month.
inline QString multiply(const QString &xDatabase, int xScale, int xDivisor)
{
    sqlite3 *db = nullptr;
    sqlite3_open(xDatabase.toUtf8().constData(), &db);
    const auto n = [&](int base) { return std::max(1, base * xScale / xDivisor); };
    exec(db, u"BEGIN"_s);
    copyRows(db, u"COPMA"_s, u"MA001='C001'"_s, n(1000), { { u"MA001"_s, u"printf('K%07d',i)"_s } });
    // Slips: copies of the demo's printed B2B slip, five lines each, invoices of a track of their own.
    const QString slip = u"printf('9%010d',i)"_s;
    copyRows(db, u"COPTG"_s, u"TG001='230' AND TG002='00000000003'"_s, n(2000),
        { { u"TG002"_s, slip }, { u"TG014"_s, u"printf('AD%08d',i)"_s },
            { u"TG004"_s, u"printf('K%07d',i % "_s + QString::number(n(1000)) + u")"_s },
            { u"TG023"_s, u"'Y'"_s }, { u"TG034"_s, u"'Y'"_s } });
    for (int line = 1; line <= 5; ++line)
        copyRows(db, u"COPTH"_s, u"TH001='230' AND TH002='00000000003'"_s, n(2000),
            { { u"TH002"_s, slip }, { u"TH003"_s, u"'000"_s + QString::number(line) + u"'"_s } });
    copyRows(db, u"ACRTA"_s, u"1=1"_s, n(200),
        { { u"TA002"_s, u"printf('8%010d',i)"_s }, { u"TA015"_s, u"printf('AE%08d',i)"_s } });
    copyRows(db, u"TAXMB"_s, u"MB001='DEMO'"_s, 2,
        { { u"MB005"_s, u"t.MB005+10+i"_s },
            { u"MB006"_s, u"CASE i WHEN 0 THEN 'AD00000000' ELSE 'AE00000000' END"_s },
            { u"MB007"_s, u"CASE i WHEN 0 THEN 'AD99999999' ELSE 'AE99999999' END"_s },
            { u"MB008"_s, u"NULL"_s } });
    // Vouchers of other origins (input vouchers keyed by hand) in the month.
    exec(db,
        u"WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i+1 FROM n WHERE i<"_s
            + QString::number(n(5000) - 1)
            + u") INSERT INTO TAXMC (MC001,MC002,MC004,MC005,MC006,MC007,MC008,MC009,MC010,MC011,MC012,MC013,"
              u"MC014,MC016,MC019) SELECT 'DEMO',(SELECT TG038 FROM COPTG LIMIT 1),CASE i % 3 WHEN 0 THEN "
              u"'21' "
              u"WHEN 1 THEN '22' ELSE '25' END,'123456789',printf('%07d',i+1),(SELECT TG003 FROM COPTG LIMIT "
              u"1),"
              u"'12345676','22099131',printf('AF%08d',i),1000+i % 900,'1',50+i % 45,'1','N','2' FROM n"_s);
    exec(db, u"COMMIT"_s);
    QString month;
    sqlite3_stmt *stmt = nullptr;
    sqlite3_prepare_v2(db, "SELECT MAX(TG038) FROM COPTG", -1, &stmt, nullptr);
    if (sqlite3_step(stmt) == SQLITE_ROW)
        month = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt, 0)));
    sqlite3_finalize(stmt);
    // The return data of the two months holding it, which the 401 return job sums the period by.
    const QDate first = QDate::fromString(month + u"01"_s, u"yyyyMMdd"_s);
    const QDate start = first.month() % 2 ? first : first.addMonths(-1);
    exec(db,
        u"INSERT INTO TAXME (ME001,ME002,ME003,ME131) SELECT 'DEMO','"_s + start.toString(u"yyyyMM"_s)
            + u"','"_s + start.addMonths(1).toString(u"yyyyMM"_s)
            + u"','N' WHERE NOT EXISTS (SELECT 1 FROM TAXME WHERE ME001='DEMO' AND ME002='"_s
            + start.toString(u"yyyyMM"_s) + u"')"_s);
    sqlite3_close(db);
    return month;
}

} // namespace qntest
