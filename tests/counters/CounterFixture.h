// A temporary embedded server with a company database DEMO, a second company
// DEMO2 and the system database SYS, holding the few tables the counter modules
// read, and the global context pointing at them.
#pragma once
#include "core/SqlRunner.h"
#include "counters/CounterHost.h"
#include "counters/CounterModule.h"
#include "platform/Clock.h"
#include "platform/MessageService.h"
#include "platform/NumberText.h"
#include "platform/db/DbTestSupport.h"
#include "platform/db/ScriptBatches.h"
#include "support/TestSupport.h"

#include <QFile>
#include <QStringList>
#include <QVariant>
#include <gtest/gtest.h>
#include <vector>

namespace qntest {

// A counter's answer with the type of each value: i:1, d:13.5, s:Y, b:false, [..], empty.
inline QString shown(const QVariant &v)
{
    if (!v.isValid())
        return u"empty"_s;
    switch (v.typeId()) {
    case QMetaType::Int:
    // Both integer widths share the prefix "i:", so an expected text doesn't depend on whether the
    // counter answered with a 32-bit or a 64-bit number.
    case QMetaType::LongLong:
        return u"i:"_s + v.toString();
    case QMetaType::Double:
        return u"d:"_s + plat::floatToStr(v.toDouble());
    case QMetaType::QString:
        return u"s:"_s + v.toString();
    case QMetaType::Bool:
        return u"b:"_s + v.toString();
    case QMetaType::QVariantList: {
        QStringList items;
        for (const QVariant &item : v.toList())
            items.append(shown(item));
        // Items go through shown() again, so a list holding 1 and "Y" becomes "[i:1,s:Y]". An
        // empty list gives "[]", which stays distinct from "empty" for an invalid value.
        return u'[' + items.join(u',') + u']';
    }
    default:
        // Types without a case above carry their Qt type name, so a date reads "QDate:2025-03-07"
        // and can't pass for a string.
        return QString::fromLatin1(v.typeName()) + u':' + v.toString();
    }
}

// The central data module as the customised counters see it.
class TestCounterHost : public TCounterHost {
public:
    // Constructing the object registers it globally and destruction clears the slot to null
    // instead of restoring an earlier host, so keep one alive at a time and let it outlive the
    // calls that need it.
    TestCounterHost() { SetCounterHost(this); }
    ~TestCounterHost() override { SetCounterHost(nullptr); }
    bool SetSysmsg(const QString &xProgID, const QString &, const QString &, const QString &,
        const QString &xMessage) override
    {
        // Messages stay in this in-memory list as "program|message"; no SYSMSG row is written
        // here, so CounterWorld::logged() doesn't see them.
        logged.append(xProgID + u'|' + xMessage);
        return true;
    }
    bool JustDoSQL(TADOQuery *query, const QString &sql, const QVariant &terms, int start, bool show,
        bool rebuild) override
    {
        // The statement is prepared before RunSQL runs the query. Company, group, databases and
        // date repeat what CounterFixture sets (C01, G1, DEMO, SYS and the clock's 2025-03-07), so
        // change them together.
        PrepareQuerySQL(
            query, sql, rebuild, u"C01"_s, u"U1"_s, u"20250307"_s, u"G1"_s, u"DEMO"_s, u"SYS"_s, dtMSSQL);
        // The error text ends with this call; the caller gets only the boolean result.
        QString error;
        return RunSQL(query, terms, start, show, u"DEMO"_s, u"SYS"_s, dtMSSQL, false, error);
    }
    QStringList logged;
};

// Construction builds the server and its tables, then points Glb at them, so a test can call
// counters as soon as the fixture exists.
struct CounterFixture {
    CounterFixture() : admin(server.connectionString(u"DEMO"_s)), sys(server.connectionString(u"SYS"_s))
    {
        // The statements run in this order on the DEMO connection, so each table must come before
        // its inserts. Unqualified names land in DEMO, while the "DEMO2.." and "SYS.." prefixes
        // reach the other databases. T1, CMSKB and SYSMSG start empty.
        const QStringList ddl = {
            u"CREATE TABLE CMSML (ML001 varchar(10) NOT NULL)"_s,
            u"INSERT INTO CMSML (ML001) VALUES ('C01')"_s,
            u"CREATE TABLE CMSMA (MA001 varchar(10) NULL, MA003 varchar(10) NULL, MA004 varchar(10) NULL, "
            u"MA0X varchar(10) NULL, FLAG int NULL)"_s,
            u"INSERT INTO CMSMA (MA001, MA003, MA004, MA0X, FLAG) VALUES ('1', 'NTD', '', 'no', 3)"_s,
            u"CREATE TABLE T1 (K varchar(10) NOT NULL, V varchar(20) NULL, CONSTRAINT PK_T1 PRIMARY KEY (K))"_s,
            u"CREATE TABLE TG (TG001 varchar(4) NOT NULL, TG002 varchar(11) NOT NULL, TG003 varchar(20) "
            u"NULL, "
            u"TG004 float NULL, CONSTRAINT PK_TG PRIMARY KEY (TG001, TG002))"_s,
            u"INSERT INTO TG VALUES ('A', '001', 'first', 1.5)"_s,
            u"INSERT INTO TG VALUES ('A', '002', 'second', 2)"_s,
            u"CREATE TABLE CMSKB (KB001 varchar(40) NOT NULL, KB002 varchar(255) NULL, KB003 varchar(1) "
            u"NULL, "
            u"KB004 varchar(60) NULL, COMPANY varchar(10) NULL, CREATOR varchar(10) NULL, USR_GROUP "
            u"varchar(10) "
            u"NULL, CREATE_DATE varchar(8) NULL, MODIFIER varchar(10) NULL, MODI_DATE varchar(8) NULL, FLAG "
            u"int "
            u"NULL, CONSTRAINT PK_CMSKB PRIMARY KEY (KB001))"_s,
            u"CREATE TABLE DEMO2..CMSML (ML001 varchar(10) NOT NULL)"_s,
            u"CREATE TABLE DEMO2..CMSMA (MA001 varchar(10) NULL, MA003 varchar(10) NULL)"_s,
            u"INSERT INTO DEMO2..CMSMA (MA001, MA003) VALUES ('2', 'USD')"_s,
            u"CREATE TABLE DEMO2..T1 (K varchar(10) NOT NULL, V varchar(20) NULL)"_s,
            u"CREATE TABLE SYS..SYSMSG (MSGTIME datetime NOT NULL, PROGID varchar(20) NULL, COMPANYID "
            u"varchar(20) NULL, USERID varchar(20) NULL, COMPUTER varchar(40) NULL, MESSAGE text NULL, "
            u"COMPANY "
            u"varchar(10) NULL, CREATOR varchar(10) NULL, USR_GROUP varchar(10) NULL, CREATE_DATE varchar(8) "
            u"NULL, FLAG int NULL)"_s,
        };
        for (const QString &statement : ddl)
            admin.execute(statement);
        sys.open();
        Glb->MyConnectionString = server.connectionString(u"DEMO"_s);
        // Glb holds a plain pointer to the member, so the connection is usable through it only
        // while this fixture lives.
        Glb->SysConnection = &sys;
        Glb->SYSDBName = u"SYS"_s;
        Glb->DBName = u"DEMO"_s;
        Glb->Company = u"C01"_s;
        Glb->UserGroup = u"G1"_s;
        Glb->ComputerName = u"PC1"_s;
    }

    // Rows of a statement as texts, columns joined by "|".
    QStringList rows(const QString &sql)
    {
        QStringList out;
        for (const QVariantList &row : admin.select(sql).rows) {
            QStringList cells;
            for (const QVariant &v : row)
                cells.append(v.toString());
            out.append(cells.join(u'|'));
        }
        return out;
    }

    // Creates the named ERP tables ("INVMB") in a database of the server from their
    // scripts: sql/erp/<name>.SQL, or sql/install/CREATE_<name>.SQL for the install's own.
    void loadErpTables(const QStringList &names, const QString &database = u"DEMO"_s)
    {
        // A separate connection is opened because admin is bound to DEMO; unqualified table names
        // in the scripts then land in the requested database.
        plat::db::Connection connection(server.connectionString(database));
        for (const QString &name : names) {
            QFile file(qntest::sourcePath(u"sql/erp/"_s + name + u".SQL"_s));
            if (!file.exists())
                file.setFileName(qntest::sourcePath(u"sql/install/CREATE_"_s + name + u".SQL"_s));
            // On failure ASSERT_TRUE returns from this function only, leaving the remaining names
            // unloaded while the calling test carries on.
            ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << name.toStdString();
            for (const QString &batch : plat::db::splitScriptBatches(QString::fromUtf8(file.readAll())))
                connection.execute(batch);
        }
    }

    QStringList boxTexts()
    {
        QStringList texts;
        for (const plat::RecordedMessage &m : boxes->recorded())
            texts.append(m.request.text);
        return texts;
    }

    // Declaration order matters: admin and sys take their connection strings from server, so it
    // must be built first. Destruction runs in reverse, closing both connections before the server
    // goes.
    SqliteServer server { { u"DEMO"_s, u"DEMO2"_s, u"SYS"_s } };
    ScopedGlb glb;
    plat::db::Connection admin;
    plat::db::Connection sys;
    plat::ScopedHeadlessMessages boxes;
    plat::ScopedFixedClock clock { QDateTime(QDate(2025, 3, 7), QTime(9, 30, 15, 250)) };
};

// A counter module on the fixture: common parameters, calls and the failure log.
struct CounterWorld {
    void setSys(int number, const QString &value)
    {
        QStringList &values = f.glb.glb.SysValue;
        // Pads with empty strings until the index exists: setting number 24 on an empty list makes
        // 25 entries, 0 to 23 empty. The number must not be negative.
        while (values.size() <= number)
            values.append(QString());
        values[number] = value;
    }

    // A counter's answer for company C01, shown with its types.
    QString call(const QString &name, const QVariantList &values, const QString &database = u"DEMO"_s)
    {
        // The company stays C01 even when another database such as DEMO2 is passed.
        return shown(m.GetCounter(name, values, QVariantList { u"C01"_s, database }));
    }

    // The SYSMSG rows written so far, as "program|message".
    QStringList logged() { return f.rows(u"SELECT PROGID, MESSAGE FROM SYS..SYSMSG ORDER BY MSGTIME"_s); }

    // Declared before the module so that Glb is filled in when TdmCounter is constructed, and
    // still valid when it is destroyed.
    CounterFixture f;
    TdmCounter m;
};

struct CounterCase {
    const char *what;
    QString name;
    QVariantList values;
    // Written in the notation of shown(), so the type is compared too: "i:5" doesn't match an
    // answer of "s:5".
    QString expected;
    QString sys = {}; // common parameters of the call: "24=2,14=1"
};

// Runs each case with its common parameters (put back after it); none may log a failure.
template<class World> void runCounterCases(World &w, const std::vector<CounterCase> &cases)
{
    for (const CounterCase &c : cases) {
        // Copies the whole list, because setSys may lengthen it as well as change entries.
        const QStringList saved = w.f.glb.glb.SysValue;
        // "24=2,14=1" sets entry 24 to "2" and entry 14 to "1"; an empty text sets nothing. The
        // value is everything after the first "=", so it may contain "=" but no comma.
        for (const QString &setting : c.sys.split(u',', Qt::SkipEmptyParts))
            w.setSys(setting.section(u'=', 0, 0).toInt(), setting.section(u'=', 1));
        EXPECT_EQ(w.call(c.name, c.values), c.expected) << c.name.toStdString() << ": " << c.what;
        // EXPECT_EQ doesn't leave the loop, so the parameters are put back after a mismatch too
        // and the next case starts from the same state.
        w.f.glb.glb.SysValue = saved;
    }
    // Checked once after the last case, so a logged row isn't tied to a case, and rows written
    // earlier in the same world also fail it.
    EXPECT_EQ(w.logged(), QStringList());
}

} // namespace qntest
