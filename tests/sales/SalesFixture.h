// The company database of the customer master and the sales slip: currencies,
// slip types, customers, plants, salespeople, invoice tracks, the stored checks
// and lookups of the forms, and the user's rights on them.
#pragma once
#include "jobs/JobFixture.h"

#include "core/ClientDataSet.h"
#include "platform/Errors.h"

#include <QCoreApplication>

namespace qntest {

// Builds the database state that the sales form tests run against. SetUp lets the job fixture
// prepare the data module, then adds tables, lookup definitions, rights, system parameters and a
// small set of rows that refer to each other by code, such as customer K1 to department D1 and
// salesperson E1. Tests then change the global parameters through setSys, write and read fields
// through put and v, and collect message boxes through shown. A derived fixture must run this
// SetUp before its own steps and this TearDown after them.
class SalesFixture : public JobFixture {
protected:
    QStringList companyTables() const override
    {
        // Extends the base list instead of replacing it, so the job fixture's tables stay in. The
        // inserts in SetUp write to many of the tables named here, so a new seed row may need its
        // table added.
        return JobFixture::companyTables()
            + QStringList { u"CMSMF"_s, u"CMSMG"_s, u"CMSMQ"_s, u"COPTG"_s, u"COPTH"_s, u"COPMA"_s,
                  u"COPMD"_s, u"COPMH"_s, u"CMSMK"_s, u"CMSMV"_s, u"CMSMR"_s, u"CMSNA"_s, u"CMSMO"_s,
                  u"ACTMA"_s, u"PURMA"_s, u"CMSME"_s, u"CMSMB"_s, u"CMSMH"_s, u"CMSMC"_s, u"ACRTA"_s,
                  u"ACRTB"_s, u"ADMMF"_s, u"INVMB"_s, u"INVMC"_s, u"INVMD"_s, u"INVME"_s, u"COPMG"_s,
                  u"COPMB"_s, u"COPTC"_s, u"COPTD"_s, u"INVTF"_s, u"INVTG"_s };
    }
    void SetUp() override
    {
        // Must come first, because each step below works through dm or the tables on its
        // connections.
        JobFixture::SetUp();
        // These two scripts come from schema/company, for example schema/company/TAXMB.SQL, and
        // are run here by path instead of being named in companyTables.
        for (const QString &table : { u"TAXMB"_s, u"ADMMQ"_s })
            runScript(dm->ADOConnection1, u"schema/company/"_s + table + u".SQL"_s);
        // The seeds go to SysConnection, while the tables and rows above and below go to
        // ADOConnection1.
        for (const QString &seed : { u"OpenWin_sales"_s, u"OpenWin_admin"_s, u"OpenWin_taxvouchers"_s })
            runScript(dm->SysConnection, u"seed/system/"_s + seed + u".SQL"_s);
        // One row per program for user U1: MG003 to MG009 are Y and MG010 is N.
        for (const QString &program : { u"COPPI01"_s, u"COPPI08"_s })
            dm->ADOConnection1.execute(
                u"INSERT INTO ADMMG (MG001,MG002,MG003,MG004,MG005,MG006,MG007,MG008,MG009,MG010) VALUES ('U1','"_s
                + program + u"','Y','Y','Y','Y','Y','Y','Y','N')"_s);
        setSys({});
        // Each list element is one statement, executed in order. Adjacent literals join into one
        // string, so a comma left out between two elements would merge two INSERTs into a single
        // execute.
        for (const QString &sql :
            {
                // The currency codes link several rows: NTD is also system parameter 3, and USD
                // has its rates in the next statement and is the currency of customer K5.
                u"INSERT INTO CMSMF (MF001,MF002,MF003,MF004,MF005,MF006) VALUES "
                u"('NTD','新台幣','2','0','2','0'),"
                u"('USD','美金','4','2','4','2')"_s,
                u"INSERT INTO CMSMG (MG001,MG002,MG003,MG004) VALUES ('USD','20240101',30.5,30.6)"_s,
                u"INSERT INTO CMSMB (MB001,MB002) VALUES ('P1','一廠')"_s,
                // warehouses: W1 refuses a shortage, W2 allows one; ITEM1 a plain item without stock
                u"INSERT INTO CMSMC (MC001,MC002,MC003,MC005,MC008) VALUES "
                u"('W1','成品倉','P1','Y','N'),('W2','寄售倉','P1','Y','Y')"_s,
                u"INSERT INTO INVMB (MB001,MB002,MB004,MB019,MB022,MB066,MB085,MB087,MB091) VALUES "
                u"('ITEM1','商品一','PCS','N','N','Y','N','N','N')"_s,
                u"INSERT INTO CMSME (ME001,ME002) VALUES ('D1','業務部')"_s,
                u"INSERT INTO CMSMV (MV001,MV002) VALUES ('E1','王小明'),('E2','李小華'),('E3','張會計')"_s,
                u"INSERT INTO CMSMK (MK001,MK002) VALUES ('E1','3'),('E2','3'),('E3','1')"_s,
                u"INSERT INTO CMSMR (MR001,MR002,MR003) VALUES ('1','R1','零售'),('3','N1','北區')"_s,
                u"INSERT INTO CMSNA (NA001,NA002,NA003) VALUES ('2','T30','月結30天'),('1','T30','採購30天')"_s,
                u"INSERT INTO PURMA (MA001,MA002) VALUES ('S1','海運甲')"_s,
                u"INSERT INTO CMSMH (MH001,MH002,MH003) VALUES ('2','C****','客戶'),('2','AB**X','代理')"_s,
                // slip types: 2300 numbered by date, 2301 typed by hand, 2302 auto-confirm without direct
                // settlement
                u"INSERT INTO CMSMQ (MQ001,MQ002,MQ003,MQ004,MQ005,MQ006,MQ010,MQ014,MQ017,MQ019,MQ020) "
                u"VALUES "
                u"('2300','銷貨單','23',1,2,3,1,'N','N','N','Y'),('2301','手編銷貨','23',4,2,3,1,'N','N','N',"
                u"'Y'),"
                u"('2302','自動確認','23',1,2,3,1,'Y','Y','N','N'),('AR1','應收','61',1,2,3,1,'N','N','N','Y')"_s,
                // customers: K1 plain, K2 closed down in 2024-03, K3 invoiced to head office K4, K5 in USD
                u"INSERT INTO COPMA "
                u"(MA001,MA002,MA003,MA005,MA006,MA010,MA014,MA015,MA016,MA025,MA026,MA027,MA064,"
                u"MA032,MA033,MA034,MA037,MA038,MA048,MA065,MA066,MA068,MA083,MA084,MA085,MA086,MA087,MA089,"
                u"MA091,"
                u"MA092,MA093,MA094,MA097,MA036) VALUES "
                u"('K1','一號客','一號客戶股份有限公司','陳先生','02-1111','04595257','NTD','D1','E1','"
                u"台北市一路',"
                u"'','台北市送貨路','','N',0,0,'2','1','5','','N','','T30','N','','N','','1',0,0,0,0,'N',1),"
                u"('K2','歇業客','歇業客戶','','','','NTD','','','','','','','N',0,0,'2','2','5','','N','"
                u"20240301',"
                u"'','N','','N','','1',0,0,0,0,'N',1),"
                u"('K3','分店','分店全名','','','','NTD','','E1','分店地址','','','','N',0,0,'2','2','5','K4'"
                u",'Y','',"
                u"'','Y','','N','2','1',0,0,0,0,'Y',0.9),"
                u"('K4','總店','總店股份有限公司','','','22099131','NTD','','E2','總店發票地址','二樓','','',"
                u"'N',0,0,"
                u"'2','2','5','','N','','','N','E2','N','','1',0,0,0,0,'N',1),"
                u"('K5','美國客','US "
                u"Buyer','','','','USD','','','','','','','N',0,0,'5','3','1','','N','','','N',"
                u"'','N','','1',0,0,0,0,'N',1)"_s,
            })
            dm->ADOConnection1.execute(sql);
    }
    void TearDown() override
    {
        // Objects released with deleteLater are destroyed only when this event is delivered, so it
        // is forced here while the data module still exists.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // Cleared before the base teardown so that the data module keeps no pointer to a form that
        // is gone.
        dm->MyMainForm = nullptr;
        JobFixture::TearDown();
    }
    // The common parameters: 1 the numbering's date kind, 3 NTD, 4 rate 0.05, 6 tax on the document, 11 first
    // open month, 26 the invoice mode; xChanges overrides them by number.
    void setSys(const QList<std::pair<int, QString>> &xChanges)
    {
        // The index is the parameter number, so overrides must use 0 to 29. Numbers not set below
        // stay empty.
        QStringList values(30);
        values[1] = u"1"_s;
        values[3] = u"NTD"_s;
        values[4] = u"0.05"_s;
        values[6] = u"1"_s;
        values[11] = u"202401"_s;
        values[24] = u"1"_s;
        values[26] = u"1"_s;
        // Runs after the defaults so that overrides win: {{4, "0.1"}} replaces 0.05 and leaves the
        // rest. If a number occurs twice, the last pair counts.
        for (const auto &[number, value] : xChanges)
            values[number] = value;
        // Replaces the whole list, so overrides from an earlier call do not carry over.
        glb.glb.SysValue = values;
    }
    // The boxes shown since the last call, each as kind + text ("E100007").
    QStringList shown()
    {
        QStringList result;
        for (const plat::RecordedMessage &m : messages->recorded())
            result << m.request.kind + m.request.text;
        // Emptied only after copying. SalesImportFixture::prompts reads and clears the same
        // record, so whichever is called first takes the entries.
        messages->clear();
        return result;
    }
    static bool put(TDataSet &xData, const QString &xField, const QString &xValue)
    {
        return putText(xData, xField, xValue);
    }
    static QString v(TDataSet &xData, const QString &xField)
    {
        // Trimmed so that blanks padding a stored value do not matter: "K1  " compares equal to
        // "K1". Leading blanks are lost too.
        return xData.fieldByName(xField).asString().trimmed();
    }
};

} // namespace qntest
