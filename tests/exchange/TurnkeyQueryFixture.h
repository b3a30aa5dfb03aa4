// The Turnkey queries over a company database with staged messages, Turnkey's
// own log tables, summary results and daily counts, and the stored queries and
// lookups of OpenWin_turnkey.SQL in the system database.
#pragma once
#include "data/DataModuleFixture.h"

#include "core/CallWork.h"

namespace qntest {

// Builds the data that the Turnkey query tests count on and gives them two readers. SetUp first
// lets the base class create the databases and dm, then creates the Turnkey tables, loads the
// stored queries into the system database and inserts a few fixed rows into the company database.
// stored() fetches a query's text from the system side, and column() runs a statement on the
// company side. Expected values in the tests are derived from these rows, so a changed or added
// row can alter results in several tests.
class TurnkeyQueryFixture : public DataModuleFixture {
protected:
    QStringList systemTables() const override
    {
        // Adds to the base list instead of replacing it, so the tables the base class asks for
        // stay included.
        return DataModuleFixture::systemTables() + QStringList { u"ADMMB"_s, u"SYSKA"_s };
    }
    QStringList companyTables() const override
    {
        return DataModuleFixture::companyTables() + QStringList { u"ADMMG"_s };
    }
    void SetUp() override
    {
        // Has to come first: the lines below use dm, its connections and root.
        DataModuleFixture::SetUp();
        glb.glb.IniFile = root.path() + u"/install/BIN/VAZEDADAZOV2.INI"_s;
        dm->FUserID = u"U1"_s;
        // CallWork is reached through a global pointer, so values left by an earlier test would
        // otherwise carry over into this one.
        ClearCallWork(CallWork);
        CallWork->isCallOtherWork = false;
        // The tables must exist before the inserts further down.
        for (const QString &table : { u"TAXWC"_s, u"TAXMA"_s, u"TURNKEY_MESSAGE_LOG"_s,
                 u"TURNKEY_SYSEVENT_LOG"_s, u"TAXWP"_s, u"TAXWQ"_s, u"TAXWR"_s, u"TAXWO"_s })
            runScript(dm->ADOConnection1, u"schema/company/"_s + table + u".SQL"_s);
        runScript(dm->SysConnection, u"seed/system/OpenWin_turnkey.SQL"_s);
        const QString company = u"seed/company/TAXWO.SQL"_s;
        // Loaded by hand rather than with runScript because the {TODAY} mark has to be replaced
        // first; the fixed date keeps the rows the same on every day.
        QFile names(sourcePath(u"sql/"_s + company));
        if (names.open(QIODevice::ReadOnly))
            for (const QString &batch : plat::db::splitScriptBatches(
                     QString::fromUtf8(names.readAll()).replace(u"{TODAY}"_s, u"20250101"_s)))
                dm->ADOConnection1.execute(batch);
        // number, type, invoice date, buyer, seller, batch, Turnkey status, direction
        const QList<QStringList> staged {
            { u"AA00000001"_s, u"C0401"_s, u"20250105"_s, u"12345678"_s, u"87654321"_s, u"B1"_s, u"C"_s,
                u"1"_s },
            { u"AA00000002"_s, u"C0401"_s, u"20250106"_s, u"12345678"_s, u"87654321"_s, u"B1"_s, u"E"_s,
                u"2"_s },
            { u"AA00000003"_s, u"A0101"_s, u"20250107"_s, u"22222222"_s, u"87654321"_s, u"B2"_s, QString(),
                u"1"_s },
            { u"AB00000001"_s, u"B0201"_s, u"20250108"_s, u"12345678"_s, u"87654321"_s, u"B3"_s, u"G"_s,
                u"1"_s },
            { u"AB00000002"_s, u"B0201"_s, u"20250109"_s, u"12345678"_s, u"87654321"_s, u"B4"_s, u"G"_s,
                u"1"_s },
        };
        // %3 is used twice, so the creation date equals the invoice date. The period is 202501 for
        // every row. The empty status of AA00000003 is stored as an empty string, not as NULL,
        // which is what the condition WC084='' finds.
        for (const QStringList &r : staged)
            dm->ADOConnection1.execute(
                u"INSERT INTO TAXWC (WC001,WC002,WC003,WC004,WC005,WC006,WC067,WC084,WC090,CREATE_DATE) "
                u"VALUES ('%1','%2','202501','%3','%4','%5','%6','%7','%8','%3')"_s.arg(
                    r[0], r[1], r[2], r[3], r[4], r[5], r[6], r[7]));
        dm->ADOConnection1.execute(
            u"INSERT INTO TAXMA (MA001,MA002,MA003) VALUES ('DEMO','示範','87654321')"_s);
        // seq, type, process, direction, status, time stamp, identifier
        const QList<QStringList> logged {
            { u"S1"_s, u"C0401"_s, u"STORAGE"_s, u"O"_s, u"C"_s, u"20250105093000000"_s,
                u"C0401AA0000000120250105"_s },
            { u"S2"_s, u"C0401"_s, u"STORAGE"_s, u"I"_s, u"G"_s, u"20250105100000000"_s,
                u"C0401AA0000000220250106"_s },
            { u"S3"_s, u"A0101"_s, u"EXCHANGE"_s, u"O"_s, u"E"_s, u"20250105110000000"_s,
                u"A0101AA0000000320250107"_s },
            { u"S4"_s, u"F0401"_s, u"STORAGE"_s, u"O"_s, u"C"_s, u"20250106090000000"_s,
                u"F0401AC0000000120250106"_s },
        };
        // Sequence number and UUID both come from %1, and SUBSEQNO is '1' throughout. Sender and
        // receiver are the same for all rows, so conditions on the parties cannot tell these
        // messages apart.
        for (const QStringList &r : logged)
            dm->ADOConnection1.execute(
                u"INSERT INTO TURNKEY_MESSAGE_LOG "
                u"(SEQNO,SUBSEQNO,UUID,MESSAGE_TYPE,PROCESS_TYPE,IN_OUT_BOUND,STATUS,"
                u"MESSAGE_DTS,INVOICE_IDENTIFIER,FROM_PARTY_ID,TO_PARTY_ID) "
                u"VALUES ('%1','1','U-%1','%2','%3','%4','%5','%6','%7','87654321','12345678')"_s.arg(
                    r[0], r[1], r[2], r[3], r[4], r[5], r[6]));
        // seq, time stamp, error code, message
        const QList<QStringList> events { { u"S1"_s, u"20250105093100000"_s, u"0"_s, u"first of S1"_s },
            { u"S1"_s, u"20250105093200000"_s, u"-017"_s, u"second of S1"_s },
            { u"S3"_s, u"20250105110100000"_s, u"-024"_s, u"only of S3"_s } };
        // The placeholders are not in column order: %2, the time stamp, fills the first column and
        // %1 the sequence number, which ties the event to its message. S1 has two events; S2 and
        // S4 have none.
        for (const QStringList &r : events)
            dm->ADOConnection1.execute(
                u"INSERT INTO TURNKEY_SYSEVENT_LOG "
                u"(EVENTDTS,PARTY_ID,SEQNO,SUBSEQNO,ERRORCODE,UUID,MESSAGE1) "
                u"VALUES ('%2','87654321','%1','1','%3','E-%1','%4')"_s.arg(r[0], r[1], r[2], r[3]));
        dm->ADOConnection1.execute(u"INSERT INTO TAXWP (WP001,WP002,WP003,WP004,WP006,WP007,WP008) "
                                   u"VALUES ('87654321','20250105','M1','C0401','2','1','1')"_s);
        dm->ADOConnection1.execute(u"INSERT INTO TAXWQ (WQ001,WQ002,WQ003,WQ004,WQ005,WQ006) "
                                   u"VALUES ('87654321','20250105','M1','AA00000002','20250106','Y')"_s);
        // The second day lies in February, outside the January range used in the tests, so it
        // appears only when no dates are given.
        dm->ADOConnection1.execute(u"INSERT INTO TAXWR (WR001,WR002,WR003,WR005,WR007,WR008,WR009) VALUES "
                                   u"('87654321','20250105','C0401',1,1,1,'N'),"
                                   u"('87654321','20250201','C0401',3,2,2,'Y')"_s);
    }

    // The first column of a statement's rows on the company database, with the values.
    QStringList column(const QString &sql, const QVariantList &terms = {})
    {
        QStringList values;
        // A failing statement is reported with its SQL and the messages shown, but the test goes
        // on.
        EXPECT_TRUE(dm->JustDoSQL(&dm->Query1, sql, terms, 0, false, false))
            << sql.toStdString() << " " << texts().join(u'|').toStdString();
        // After a failure the query may not be open; the caller then gets an empty list.
        if (!dm->Query1.active())
            return values;
        for (dm->Query1.first(); !dm->Query1.eof(); dm->Query1.next())
            values << dm->Query1.fields()[0]->asString();
        dm->Query1.close();
        return values;
    }
    // The stored query's (or lookup's) text and condition.
    std::pair<QString, QString> stored(const QString &xMain, const QString &xItem)
    {
        // A query of its own on the system connection, so dm->Query1 stays free for the company
        // database.
        TADOQuery row;
        row.connection = &dm->SysConnection;
        row.setSQL(u"SELECT SQLSelect,SQLWhere FROM OpenWin WHERE MainTable='"_s + xMain + u"' AND ITEM='"_s
            + xItem + u"'"_s);
        row.open();
        // A missing row fails the test here, naming the key that was asked for.
        EXPECT_FALSE(row.isEmpty()) << xMain.toStdString() << "/" << xItem.toStdString();
        return { row.fieldByName(u"SQLSelect"_s).asString(), row.fieldByName(u"SQLWhere"_s).asString() };
    }
};

} // namespace qntest
