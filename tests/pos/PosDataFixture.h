// The company database of the cashier: stores, terminals, keys, promotions,
// members, items, bills and their lines, on SQLite files made from the
// installation's creation scripts.
#pragma once
#include "jobs/JobFixture.h"

#include "core/Global.h"
#include "core/TextUtils.h"
#include "platform/Clock.h"

#include <QCoreApplication>

namespace qntest {

// The line a test host records for an added line: item|name|barcode|second
// code|promotion|TB201|qty|price|bundle.
inline QString insertHandCall(const QString &xINVMB001, const QString &xMB002, const QString &xMB013,
    const QString &xMB080, const QString &xMERCHTYPE, const QString &xTB201, int xQtyG, double xPrice,
    const QString &xBOUDLENO)
{
    // Empty arguments keep their place between the bars, so a field's position never shifts.
    // QString::number writes a double with at most six significant digits: 499.5 stays "499.5",
    // but 1234567 becomes "1.23457e+06".
    return QStringList { u"insertHand"_s, xINVMB001, xMB002, xMB013, xMB080, xMERCHTYPE, xTB201,
        QString::number(xQtyG), QString::number(xPrice), xBOUDLENO }
        .join(u'|');
}

// Sets up one store, S01, with one terminal, 01, and points the global PosSet at them, so code
// under test and inserted rows agree. Tests then add bills, lines, items and promotions through
// helpers that insert a row of usual values and, if asked, update it with the caller's columns.
// The settings are copied before they are changed and put back in TearDown, and the clock stands
// still at 20 March 2026 throughout.
class PosDataFixture : public JobFixture {
protected:
    QStringList companyTables() const override
    {
        return JobFixture::companyTables()
            + QStringList { u"POSMA"_s, u"POSMC"_s, u"POSTA"_s, u"POSTB"_s, u"INVMB"_s, u"INVMC"_s,
                  u"INVMA"_s, u"CMSMV"_s, u"ADMMF"_s };
    }
    void SetUp() override
    {
        JobFixture::SetUp();
        // These scripts need the connection in dm, which comes from the base fixture, so they run
        // after its SetUp.
        for (const QString &table :
            { u"POSMB"_s, u"POSME"_s, u"POSMF"_s, u"POSMS"_s, u"POSMR"_s, u"POSMQ"_s })
            runScript(dm->ADOConnection1, u"schema/company/"_s + table + u".SQL"_s);
        // Copied before the assignments below; any later and TearDown would put back the test's
        // values.
        savedPos = PosSet;
        PosSet.StoreNO = u"S01"_s;
        PosSet.PosID = u"01"_s;
        PosSet.isPrinterError = false;
        PosSet.lTaxCount = 0;
        glb.glb.Company = u"DEMO"_s;
        glb.glb.CustomID = u"QN"_s;
        exec(u"INSERT INTO POSMA (POSID,STORENO,KIND,POSPORT,PS,CASHBOX,MACHINEID,POSBILL) VALUES "
             u"('01','S01','1','','',0,'M123',0)"_s);
        exec(u"INSERT INTO POSMC (MC001,MC002,PASSWORD,VOUCHKIND,VOUCHPROD,VOUCHPRINT,CUSLEVEL1,CUSLEVEL2) "
             u"VALUES "
             u"('S01','一號店','PW9','0','0','Y','一般','貴賓')"_s);
    }
    void TearDown() override
    {
        // Objects given to deleteLater are destroyed only when their event is delivered. Doing it
        // here lets their destructors run while the test's settings and the base fixture are still
        // in place.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        PosSet = savedPos;
        JobFixture::TearDown();
    }
    void exec(const QString &sql) { dm->ADOConnection1.execute(sql); }

    // A bill of a store; xSet: further columns as "A='x',B=1".
    void addBill(const QString &xPosNo, const QString &xDate, const QString &xSet = QString(),
        const QString &xStore = u"S01"_s)
    {
        // The bill starts out open to sale, neither cancelled nor confirmed, at 100 with 5 tax.
        exec(u"INSERT INTO POSTA "
             u"(STORENO,POSNO,POSID,DATE1,TIME1,CLERKNO,CANCEL,EXPORT,CONFIRM,RET_GOOD,RET_NEW,"
             u"TG041,TG252,CUSLEVEL,PRICE,TOTAL,TAX,TAXTOTAL,DISCOUNT,PRICE_D,PRICE_O,PAYED) VALUES ('"_s
            + xStore + u"','"_s + xPosNo + u"','01','"_s + xDate
            + u"','0930','U1','N','N','N','N','N',0,'0','1',100,100,5,100,0,0,0,100)"_s);
        // Runs after the insert, so xSet can also replace the values above: "PRICE=499" overrides
        // the 100. It is pasted in as SQL, so text values need their own quotes.
        if (!xSet.isEmpty())
            exec(u"UPDATE POSTA SET "_s + xSet + u" WHERE STORENO='"_s + xStore + u"' AND POSNO='"_s + xPosNo
                + u"'"_s);
    }

    // The tables and stored checks of bills with lines, promotions and members
    // (members read from the company database).
    void addBillData()
    {
        runScript(dm->ADOConnection1, u"schema/company/POSLD.SQL"_s);
        runScript(dm->ADOConnection1, u"schema/company/POSMT.SQL"_s);
        runScript(dm->SysConnection, u"seed/system/OpenWin_cashier.SQL"_s); // the line checks
        // A test that wants the server has to set this to true after calling addBillData.
        PosSet.isOnLine = false;
    }
    // A promotion of March for every item, in no area; xSet: further columns as "A='x',B=1".
    void promo(const QString &xCode, const QString &xKind, const QString &xSet = QString())
    {
        // The dates span March 2026, so the promotion is running on the fixed clock's day,
        // 20260320.
        exec(u"INSERT INTO POSME (MERCHTYPE,MERCHNAME,KIND,ENABLE,DATE1,DATE2,MB001,ME110,ALLUSE,LIMITAREA,"
             u"CANMERGE,ME112,ME107) VALUES ('"_s
            + xCode + u"','"_s + xCode + u"名','"_s + xKind
            + u"','Y','20260301','20260331','DISC','N','N','N','N','N','N')"_s);
        if (!xSet.isEmpty())
            exec(u"UPDATE POSME SET "_s + xSet + u" WHERE MERCHTYPE='"_s + xCode + u"'"_s);
    }
    void item(const QString &xItem, const QString &xName, const QString &xSet = QString())
    {
        // Barcode and second code derive from the item number: P1 gets P1-BC and P1-2.
        exec(u"INSERT INTO INVMB (MB001,MB002,MB013,MB080) VALUES ('"_s + xItem + u"','"_s + xName + u"','"_s
            + xItem + u"-BC','"_s + xItem + u"-2')"_s);
        if (!xSet.isEmpty())
            exec(u"UPDATE INVMB SET "_s + xSet + u" WHERE MB001='"_s + xItem + u"'"_s);
    }
    // A bill line; xSet: further columns.
    void line(
        const QString &xPosNo, const QString &xItem, double xQty, double xPrice, const QString &xSet = {})
    {
        // The count runs on over all bills of a test and does not restart per bill: one line on A1
        // and then one on A2 get 0001 and 0002. Sorting by ITEM thus gives the order of the calls.
        const QString no = ZeroPadInt(++lineNo, 4);
        // TOTAL is quantity times price, so 2 at 45 gives 90, unless xSet sets another. The store
        // is fixed to S01, whatever store the bill was added for.
        exec(u"INSERT INTO POSTB (STORENO,POSNO,ITEM,INVMB001,QTY,PRICE,TOTAL,TB200,TB201,TB207) VALUES "
             u"('S01','"_s
            + xPosNo + u"','"_s + no + u"','"_s + xItem + u"',"_s + QString::number(xQty) + u","_s
            + QString::number(xPrice) + u","_s + QString::number(xQty * xPrice) + u",'N','N','N')"_s);
        if (!xSet.isEmpty())
            exec(u"UPDATE POSTB SET "_s + xSet + u" WHERE POSNO='"_s + xPosNo + u"' AND ITEM='"_s + no
                + u"'"_s);
    }
    // The rows of a statement, columns joined by "|".
    QStringList rows(const QString &sql)
    {
        QStringList out;
        // Uses the shared dm->Query1, so a caller must not be in the middle of reading it. A
        // failing statement marks the test as failed but does not stop it.
        EXPECT_TRUE(dm->JustDoSQL(&dm->Query1, sql, QVariantList {}, 0, false, false)) << sql.toStdString();
        for (dm->Query1.first(); !dm->Query1.eof(); dm->Query1.next()) {
            QStringList values;
            for (int i = 0; i < dm->Query1.fieldCount(); ++i)
                values << dm->Query1.field(i)->asString();
            out << values.join(u'|');
        }
        dm->Query1.close();
        return out;
    }

    // Set when the fixture object is built, so it already holds during SetUp.
    plat::ScopedFixedClock clock { QDateTime(QDate(2026, 3, 20), QTime(10, 0, 0)) };
    TPos savedPos;
    // GoogleTest builds a new fixture for each test, so line numbers begin again at 0001.
    int lineNo = 0;
};

} // namespace qntest
