// One fuzz input for the T-SQL translator: any text either translates or
// raises DbError, and whatever it translates to prepares or fails cleanly in
// SQLite. Anything else (a crash, another exception, a hang) is a fault.
// Shared by the libFuzzer target and the quick test of fixed inputs.
#pragma once
#include "platform/db/Types.h"
#include "platform/db/tsql/Translator.h"

#include <QString>
#include <cstddef>
#include <cstdint>
#include <sqlite3.h>

namespace qnfuzz {

inline sqlite3 *fuzzDatabase()
{
    static sqlite3 *db = [] {
        sqlite3 *d = nullptr;
        sqlite3_open(":memory:", &d);
        plat::db::tsql::registerFunctions(d);
        sqlite3_exec(d, "ATTACH ':memory:' AS DEMO; CREATE TABLE DEMO.T (A int, B varchar(10))", nullptr,
            nullptr, nullptr);
        return d;
    }();
    return db;
}

inline int translateOne(const uint8_t *data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    plat::db::tsql::Translation t;
    try {
        t = plat::db::tsql::translate(text, plat::db::tsql::Context { QStringLiteral("DEMO") });
    } catch (const plat::db::DbError &) {
        return 0;
    }
    sqlite3 *db = fuzzDatabase();
    for (const QString &statement : t.statements) {
        const QByteArray utf8 = statement.toUtf8();
        sqlite3_stmt *st = nullptr;
        sqlite3_prepare_v2(db, utf8.constData(), int(utf8.size()), &st, nullptr);
        sqlite3_finalize(st);
    }
    return 0;
}

} // namespace qnfuzz
