// A caller that walks the rows of one of the data module's shared queries and
// calls a numbering, e-invoice or message routine at each row keeps its rows:
// the routines run their statements on queries of their own.
#include "data/DataModuleFixture.h"

#include "platform/Clock.h"
#include "platform/Errors.h"

using qntest::DataModuleFixture;

namespace {

// Seeds rows for the routines and walks a shared query while calling one routine at each row. If a
// routine used the caller's query for its own statement, the keys read would no longer be A, B, C.
class CallerQueries : public DataModuleFixture {
protected:
    QStringList systemTables() const override
    {
        return DataModuleFixture::systemTables() + QStringList { u"SYSSA"_s };
    }

    QStringList companyTables() const override
    {
        return DataModuleFixture::companyTables()
            + QStringList { u"CMSMQ"_s, u"COPTC"_s, u"COPTG"_s, u"POSMC"_s, u"POSTA"_s, u"INVMB"_s };
    }

    void SetUp() override
    {
        DataModuleFixture::SetUp();
        for (const QString &table : { u"TAXWF"_s, u"TAXMB"_s, u"POSMD"_s, u"TAXMA"_s, u"TAXWC"_s })
            qntest::runScript(dm->ADOConnection1, u"schema/company/"_s + table + u".SQL"_s);
        Glb->SysValue = { u"2"_s, u"1"_s, u"/"_s };
        // The keys here are the ones passed to the routines in the test: A01, TBL, AB, 12345675,
        // period 202502. A change on one side needs the same change on the other. The strings are
        // char16_t, so the Chinese and ASCII parts reach the database through fromUtf16.
        for (const char16_t *sql :
            {
                u"INSERT INTO CMSMQ (MQ001,MQ004,MQ005,MQ006) VALUES ('A01',1,2,3)",
                u"INSERT INTO COPTC (TC001,TC002) VALUES ('A01','250220001')",
                u"INSERT INTO CMSKB (KB001,KB002,KB003) VALUES ('TBL','41','N')",
                u"INSERT INTO COPTG (TG001,TG002,TG014,TG038,TG263) VALUES "
                u"('A1','001','AB00000001','202502','N')",
                u"INSERT INTO INVMB (MB001,MB013) VALUES ('AB000009','AB000009')",
                u"INSERT INTO TAXMA (MA001,MA003) VALUES ('C1','12345675')",
                u"INSERT INTO TAXWF (WF001,WF002,WF003,WF004,WF005,WF006,WF007,WF008,WF012,WF013,WF014,WF016,"
                u"WF017) VALUES "
                u"('12345675','11111111','7','202502','AB','0001','00000000','00000049','','Y','N',"
                u"1,''),('12345675','22222222','7','202502','AB','0002','00000049','00000099','D1','N','N',2,"
                u"'S1')",
                u"INSERT INTO TAXWC (WC001,WC002,WC003,WC004,WC084,WC090) VALUES "
                u"('AB00000001','C0401','202502','20250210','E','1')",
            })
            dm->ADOConnection1.execute(QString::fromUtf16(sql));
        // Leaves a message under program Q01, the one getLastPridMessage is asked for.
        dm->SetSysmsg(u"Q01"_s, u"C01"_s, u"ADMIN"_s, u"PC"_s, u"last"_s);
    }

    // Opens the caller's query on three rows and calls the routine at each row:
    // the keys read, and the error that ended the walk, if any.
    QStringList walk(TADOQuery &query, const std::function<void(TdmBase &)> &routine)
    {
        // The keys are the result of the walk. A query that was reopened or moved shows up as a
        // missing, repeated or unreadable key.
        QStringList keys;
        EXPECT_TRUE(dm->JustDoSQL(&query, u"SELECT 'A' AS K UNION ALL SELECT 'B' UNION ALL SELECT 'C'"_s,
            QVariant(), 0, false, false))
            << Glb->runSqlError.toStdString();
        // An exception ends the walk, but its text joins the keys. The comparison then fails and
        // prints the reason, and the remaining routines still get their turn.
        try {
            for (query.first(); !query.eof(); query.next()) {
                // The key is read before the routine runs, so the read at the next row shows
                // whether the position and the fields survived.
                keys.append(query.fieldByName(u"K"_s).asString());
                routine(*dm);
            }
        } catch (const std::exception &e) {
            keys.append(plat::errorText(e));
        }
        // Runs after an exception too, so the next case can open the same query again.
        query.close();
        return keys;
    }

    // The date agrees with the 20250220 and 202502 used in the calls. As a member it is set before
    // SetUp runs, so the seeding happens at the same fixed time.
    plat::ScopedFixedClock clock { QDateTime(QDate(2025, 2, 20), QTime(10, 30, 5)) };
};

} // namespace

TEST_F(CallerQueries, RoutinesLeaveTheCallersQueryWhereItWas)
{
    // The query is a pointer to a member of the data module, so the table can name it without an
    // object. A routine is listed once for each shared query it must leave alone, such as
    // GetTableKey for Update1 and Update2.
    struct Case {
        const char *routine;
        TADOQuery TdmBase::*query;
        std::function<void(TdmBase &)> call;
    };
    // These take the output of routines that hand something back. The lambdas hold them by
    // reference, so they must outlive the table; their content is not checked.
    QString text;
    QStringList lines;
    const Case cases[] = {
        // document numbering
        { "GetAutoNo", &TdmBase::qryOther,
            [&](TdmBase &m) {
                m.GetAutoNo(u"COPTC"_s, u"TC001,TC002"_s, QVariantList { u"A01"_s }, u"20250220"_s, {}, text);
            } },
        { "GetSerial2", &TdmBase::Query1, [](TdmBase &m) { m.GetSerial2(u"TC002"_s, u"COPTC"_s); } },
        { "GetSerial3", &TdmBase::Query1, [](TdmBase &m) { m.GetSerial3(u"TC002"_s, u"COPTC"_s, 9); } },
        { "GetTableKey", &TdmBase::Update1, [](TdmBase &m) { m.GetTableKey(u"TBL"_s, u"0"_s, 6); } },
        { "GetTableKey", &TdmBase::Update2, [](TdmBase &m) { m.GetTableKey(u"TBL"_s, u"0"_s, 6); } },
        { "GetPOSNO", &TdmBase::Query1,
            [](TdmBase &m) {
                m.GetPOSNO(u"POSTA"_s, u"STORENO,POSNO"_s, u"S1"_s, u"20250220"_s, u"P01"_s);
            } },
        { "DoGeneMB013", &TdmBase::Query5, [](TdmBase &m) { m.DoGeneMB013(u"AB"_s); } },
        // e-invoice numbers, allocations and checks
        { "CheckEINVNumber", &TdmBase::Query1, [&](TdmBase &m) { m.CheckEINVNumber(u"202502"_s, text); } },
        { "CheckEINVNumber", &TdmBase::Query2, [&](TdmBase &m) { m.CheckEINVNumber(u"202502"_s, text); } },
        { "DefaultTAXMB_POSMD", &TdmBase::Query1,
            [](TdmBase &m) { m.DefaultTAXMB_POSMD(u"12345675"_s, u"7"_s, u"202502"_s, u"AB"_s); } },
        { "DefaultTAXMB_POSMD", &TdmBase::Query2,
            [](TdmBase &m) { m.DefaultTAXMB_POSMD(u"12345675"_s, u"7"_s, u"202502"_s, u"AB"_s); } },
        { "CheckEINV0401", &TdmBase::Query1,
            [&](TdmBase &m) {
                m.CheckEINV0401(u"COPTG"_s, u"202502"_s, u"A1"_s, u"002"_s, u"AB00000001"_s, text);
            } },
        { "DoUpdatePOSTG266", &TdmBase::Update1, [](TdmBase &m) { m.DoUpdatePOSTG266(u" WHERE 1=0 "_s); } },
        { "checkTAXWCError", &TdmBase::Query5,
            [&](TdmBase &m) { m.checkTAXWCError(u"20250201"_s, u"20250228"_s, QString(), lines); } },
        // messages
        { "DoSYSSA_LOG", &TdmBase::Update1,
            [&](TdmBase &m) {
                // The clock stands still otherwise, and the three calls of one walk would carry
                // the same time.
                clock.clock().advanceMSecs(1000); // one change-log row per second
                m.DoSYSSA_LOG(u"CMSI01"_s, u"DEMO"_s, u"ADMIN"_s, u"修改"_s, u"舊"_s, u"新"_s);
            } },
        { "getLastPridMessage", &TdmBase::qrySys, [](TdmBase &m) { m.getLastPridMessage(u"Q01"_s); } },
    };
    const QStringList all { u"A"_s, u"B"_s, u"C"_s };
    for (const Case &c : cases) {
        TADOQuery &query = (*dm).*c.query;
        // The lookup text is shared state as well. It is set again for each case, so a change is
        // blamed on the routine that made it.
        dm->SQLSelect = u"the caller's lookup"_s;
        EXPECT_EQ(walk(query, c.call), all) << c.routine << " on " << query.name.toStdString();
        EXPECT_EQ(dm->SQLSelect, u"the caller's lookup"_s) << c.routine;
    }
    // Catches a routine that reports trouble by a message and not by an exception, which the walk
    // would not notice.
    EXPECT_TRUE(texts().isEmpty()) << texts().join(u" | "_s).toStdString();
}
