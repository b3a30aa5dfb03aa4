// A company with one customer and its documents to bill: sales slips with
// taxed and untaxed lines, a return, orders, a prepayment at another rate, an
// asset sale, a repair and a counter reconciliation; currencies with their
// decimals, document types of natures 61, 64, 65 and 66, accounts, and the
// stored checks and windows of the closing bill.
#pragma once
#include "jobs/JobFixture.h"

#include "core/DataSetHelpers.h"
#include "counters/CounterModule.h"
#include "receivables/forms/ACRPI02.h"

#include <QCoreApplication>

namespace qntest {

// Runs the closing bill form ACRPI02 against a small company database. SetUp connects the data
// module and seeds the system and company connections, newBill opens a form with a filled header,
// and addLine appends lines to it. Use set to test a field's rule and raw to put a value in place
// without it; shown returns the messages a step raised. Forms are created on dm, so they must be
// destroyed before TearDown.
class ClosingBillFixture : public JobFixture {
protected:
    // Every table filled by the long list of inserts in SetUp is named here. A seed row for a
    // further table needs that name added too, unless the base list has it.
    QStringList companyTables() const override
    {
        return JobFixture::companyTables()
            + QStringList { u"ACRTA"_s, u"ACRTB"_s, u"ACRMA"_s, u"ACTMA"_s, u"ACTME"_s, u"AJSMA"_s,
                  u"AJSMB"_s, u"ASTTC"_s, u"CMSMB"_s, u"CMSME"_s, u"CMSMF"_s, u"CMSMQ"_s, u"CMSMR"_s,
                  u"CMSMV"_s, u"CMSNA"_s, u"COPMA"_s, u"COPTC"_s, u"COPTG"_s, u"COPTH"_s, u"COPTI"_s,
                  u"COPTJ"_s, u"INVMA"_s, u"INVMB"_s, u"MTPMA"_s, u"RMATC"_s, u"WSCMA"_s, u"WSCTF"_s,
                  u"ADMMF"_s, u"CMSMP"_s, u"CMSMG"_s, u"ACRTG"_s, u"TISTA"_s, u"EPSTF"_s };
    }
    void SetUp() override
    {
        JobFixture::SetUp();
        dmMIS = dm.get(); // the lookup windows' data module
        // dm owns the counter module. It is connected to DEMO first and then given user U1, the
        // same user as in the ADMMG row below.
        dm->Counter = std::make_unique<TdmCounter>();
        dm->Counter->ConnectDataBase(u"DEMO"_s);
        dm->Counter->Connected(u"U1"_s, u"DEMO"_s);
        // MSGCHT has to exist before the message rows are inserted below. It and the window seeds
        // go to the system connection, the three tables of the next loop to the company
        // connection.
        runScript(dm->SysConnection, u"schema/system/MSGCHT.SQL"_s);
        for (const QString &table : { u"TAXMB"_s, u"TAXMC"_s, u"ADMMQ"_s })
            runScript(dm->ADOConnection1, u"schema/company/"_s + table + u".SQL"_s);
        for (const QString &seed :
            { u"OpenWin_closingbills"_s, u"OpenWin_sales"_s, u"OpenWin_taxvouchers"_s, u"OpenWin_admin"_s })
            runScript(dm->SysConnection, u"seed/system/"_s + seed + u".SQL"_s);
        // The refusals show their arguments alone.
        for (const QString &row : { u"('B','100110','預收待抵匯率差異')"_s, u"('E','100023','%s')"_s,
                 u"('E','100045','%s-%s-%s')"_s, u"('E','100100','%s')"_s })
            dm->SysConnection.execute(u"INSERT INTO MSGCHT (TYPE,ID,MSG) VALUES "_s + row);
        // The row must name the user given to Connected and the form under test. MG003 to MG009
        // are Y and only MG010 is N.
        dm->ADOConnection1.execute(
            u"INSERT INTO ADMMG (MG001,MG002,MG003,MG004,MG005,MG006,MG007,MG008,MG009,MG010) "
            u"VALUES ('U1','ACRPI02','Y','Y','Y','Y','Y','Y','Y','N')"_s);
        // Set before any form is created. A test that needs another invoice system or tax setting
        // calls setSys again, which replaces the whole list.
        setSys(u"1"_s);
        // Amounts in these rows tie together, so change them together. Slip 1's header of 1500
        // with tax 75 is the sum of its lines, 1000 + 500 and 50 + 25, the second line marked Y in
        // TH031. Slip 3 is 100 USD at 30.5, so 3050; its tax of 5 gives 152.5 in the header but
        // 152 on the line. The prepayment of 1000 at 30.5 is 30500, its tax 1525. Slip 5 has a
        // header and no lines. The second return differs from the first in date and in its P30 in
        // TI039.
        for (const QString &sql :
            {
                // C002 to C004 cover the cases of the link in MA065 and its flag in MA066: C002
                // points to C001 with Y, C003 to C009 with Y, and C004 to C001 with N. Each has
                // one order. Product P1 holds K3 in MB007, the key of the INVMA row with accounts
                // 4113 and 4173, while AJSMA names 4111 and 4171. Only account 4113 has Y in
                // MA009, and ACTME ties it to D01, the department on the slips.
                u"INSERT INTO CMSMF (MF001,MF002,MF003,MF004,MF005,MF006) VALUES ('NTD','新台幣','2','0','2','0')"_s,
                u"INSERT INTO CMSMF (MF001,MF002,MF003,MF004,MF005,MF006) VALUES ('USD','美金','4','2','4','2')"_s,
                u"INSERT INTO CMSMQ (MQ001,MQ002,MQ003) VALUES ('6100','結帳單','61')"_s,
                u"INSERT INTO CMSMQ (MQ001,MQ002,MQ003) VALUES ('6400','訂單結帳','64')"_s,
                u"INSERT INTO CMSMQ (MQ001,MQ002,MQ003) VALUES ('6500','預收單','65')"_s,
                u"INSERT INTO CMSMQ (MQ001,MQ002,MQ003) VALUES ('6600','整張結帳','66')"_s,
                u"INSERT INTO COPMA (MA001,MA002,MA065,MA066,MA087) VALUES ('C001','甲客戶','','','')"_s,
                u"INSERT INTO COPMA (MA001,MA002,MA065,MA066) VALUES ('C002','甲分店','C001','Y')"_s,
                u"INSERT INTO COPMA (MA001,MA002,MA065,MA066) VALUES ('C003','丙分店','C009','Y')"_s,
                u"INSERT INTO COPMA (MA001,MA002,MA065,MA066) VALUES ('C004','丁客戶','C001','N')"_s,
                u"INSERT INTO CMSMB (MB001,MB002) VALUES ('P01','一廠')"_s,
                u"INSERT INTO CMSME (ME001,ME002) VALUES ('D01','業務部')"_s,
                u"INSERT INTO ACTMA (MA001,MA003,MA009) VALUES ('4111','銷貨收入','N')"_s,
                u"INSERT INTO ACTMA (MA001,MA003,MA009) VALUES ('4113','類別收入','Y')"_s,
                u"INSERT INTO ACTMA (MA001,MA003,MA009) VALUES ('2131','預收貨款','N')"_s,
                u"INSERT INTO ACTMA (MA001,MA003,MA009) VALUES ('4171','銷貨退回','N')"_s,
                u"INSERT INTO ACTMA (MA001,MA003,MA009) VALUES ('4173','類別退回','N')"_s,
                u"INSERT INTO ACTMA (MA001,MA003,MA009) VALUES ('7151','兌換損失','N')"_s,
                u"INSERT INTO ACTMA (MA001,MA003,MA009) VALUES ('4191','兌換利益','N')"_s,
                u"INSERT INTO ACTME (ME001,ME002) VALUES ('4113','D01')"_s,
                u"INSERT INTO AJSMA (MA001,MA002,MA003,MA004) VALUES ('3','','4111','4171')"_s,
                u"INSERT INTO INVMB (MB001,MB002,MB005,MB006,MB007,MB008) VALUES ('P1','甲品','K1','K2','K3','K4')"_s,
                u"INSERT INTO INVMA (MA001,MA002,MA003,MA004,MA005) VALUES ('3','K3','三類','4113','4173')"_s,
                u"INSERT INTO ACRMA (MA003,MA005,MA007) VALUES ('2131','4191','7151')"_s,
                // Sales slips: 1 and 2 taxed, 3 at another rate, 4 a cash sale, 5 untaxed.
                u"INSERT INTO COPTG (TG001,TG002,TG003,TG004,TG005,TG006,TG011,TG012,TG013,TG014,TG016,TG017,"
                u"TG021,TG023,TG025,TG034,TG045,TG046,TG047,TG059,TG060) VALUES "
                u"('2301','00000000001','20240305','C001','D01','S01','NTD',1,1500,'AB12345678','2','1',"
                u"'20240306','Y',75,'N',1500,75,'','N','')"_s,
                u"INSERT INTO COPTG (TG001,TG002,TG003,TG004,TG005,TG006,TG011,TG012,TG013,TG014,TG016,TG017,"
                u"TG021,TG023,TG025,TG034,TG045,TG046,TG047,TG059,TG060) VALUES "
                u"('2301','00000000002','20240307','C001','D01','S01','NTD',1,1000,'AB87654321','2','1',"
                u"'20240308','Y',50,'N',1000,50,'','N','')"_s,
                u"INSERT INTO COPTG (TG001,TG002,TG003,TG004,TG005,TG006,TG011,TG012,TG013,TG014,TG016,TG017,"
                u"TG021,TG023,TG025,TG034,TG045,TG046,TG047,TG059,TG060) VALUES "
                u"('2301','00000000003','20240309','C001','D01','S01','USD',30.5,100,'','2','1',"
                u"'','Y',5,'N',3050,152.5,'','N','')"_s,
                u"INSERT INTO COPTG (TG001,TG002,TG003,TG004,TG005,TG006,TG011,TG012,TG013,TG014,TG016,TG017,"
                u"TG021,TG023,TG025,TG034,TG045,TG046,TG047,TG059,TG060) VALUES "
                u"('2301','00000000004','20240311','C001','D01','S01','NTD',1,200,'','2','1',"
                u"'','Y',10,'Y',200,10,'','N','')"_s,
                u"INSERT INTO COPTG (TG001,TG002,TG003,TG004,TG005,TG006,TG011,TG012,TG013,TG014,TG016,TG017,"
                u"TG021,TG023,TG025,TG034,TG045,TG046,TG047,TG059,TG060) VALUES "
                u"('2301','00000000005','20240313','C001','D01','S01','NTD',1,1000,'','2','2',"
                u"'','Y',50,'N',1000,50,'','N','')"_s,
                u"INSERT INTO COPTH (TH001,TH002,TH003,TH004,TH013,TH031,TH035,TH036,TH037,TH038) VALUES "
                u"('2301','00000000001','0001','P1',1050,'',1000,50,1000,50)"_s,
                u"INSERT INTO COPTH (TH001,TH002,TH003,TH004,TH013,TH031,TH035,TH036,TH037,TH038) VALUES "
                u"('2301','00000000001','0002','P1',525,'Y',500,25,500,25)"_s,
                u"INSERT INTO COPTH (TH001,TH002,TH003,TH004,TH013,TH031,TH035,TH036,TH037,TH038) VALUES "
                u"('2301','00000000002','0001','P1',1050,'',1000,50,1000,50)"_s,
                u"INSERT INTO COPTH (TH001,TH002,TH003,TH004,TH013,TH031,TH035,TH036,TH037,TH038) VALUES "
                u"('2301','00000000003','0001','P1',100,'',95.24,4.76,3050,152)"_s,
                u"INSERT INTO COPTH (TH001,TH002,TH003,TH004,TH013,TH031,TH035,TH036,TH037,TH038) VALUES "
                u"('2301','00000000004','0001','P1',210,'',200,10,200,10)"_s,
                // Returns: R1, and R2 under other payment terms.
                u"INSERT INTO COPTI (TI001,TI002,TI003,TI004,TI005,TI006,TI008,TI009,TI010,TI011,TI012,TI013,"
                u"TI014,TI019,TI037,TI038,TI039,TI042,TI043) VALUES "
                u"('2401','00000000001','20240310','C001','D01','S01','NTD',1,1000,50,'2','1','','Y',1000,50,'','','N')"_s,
                u"INSERT INTO COPTI (TI001,TI002,TI003,TI004,TI005,TI006,TI008,TI009,TI010,TI011,TI012,TI013,"
                u"TI014,TI019,TI037,TI038,TI039,TI042,TI043) VALUES "
                u"('2401','00000000002','20240312','C001','D01','S01','NTD',1,1000,50,'2','1','','Y',1000,50,'P30','','N')"_s,
                u"INSERT INTO COPTJ (TJ001,TJ002,TJ003,TJ004,TJ012,TJ021,TJ031,TJ032,TJ033,TJ034) VALUES "
                u"('2401','00000000001','0001','P1',1050,'',1000,50,1000,50)"_s,
                u"INSERT INTO COPTJ (TJ001,TJ002,TJ003,TJ004,TJ012,TJ021,TJ031,TJ032,TJ033,TJ034) VALUES "
                u"('2401','00000000002','0001','P1',1050,'',1000,50,1000,50)"_s,
                // Orders of 1,000 with tax 50 at a ratio of 0.3, taxed and untaxed, and of other customers.
                u"INSERT INTO COPTC (TC001,TC002,TC003,TC004,TC008,TC016,TC026,TC029,TC030) VALUES "
                u"('2201','00000000001','20240201','C001','NTD','1',0.3,1000,50)"_s,
                u"INSERT INTO COPTC (TC001,TC002,TC003,TC004,TC008,TC016,TC026,TC029,TC030) VALUES "
                u"('2201','00000000002','20240202','C001','NTD','2',0.3,1000,50)"_s,
                u"INSERT INTO COPTC (TC001,TC002,TC003,TC004,TC008,TC016,TC026,TC029,TC030) VALUES "
                u"('2201','00000000003','20240203','C002','NTD','1',1,100,5)"_s,
                u"INSERT INTO COPTC (TC001,TC002,TC003,TC004,TC008,TC016,TC026,TC029,TC030) VALUES "
                u"('2201','00000000004','20240204','C003','NTD','1',1,100,5)"_s,
                u"INSERT INTO COPTC (TC001,TC002,TC003,TC004,TC008,TC016,TC026,TC029,TC030) VALUES "
                u"('2201','00000000005','20240205','C004','NTD','1',1,100,5)"_s,
                // A prepayment in USD booked at 30.5.
                u"INSERT INTO ACRTA (TA001,TA002,TA003,TA004,TA006,TA009,TA010,TA011,TA012,TA025,TA027,TA029,"
                u"TA030,TA038,TA041,TA042,TA053) VALUES "
                u"('6500','00000000001','20240115','C001','','USD',30.5,'2','1',"
                u"'Y','N',1000,50,'20240115',30500,1525,'N')"_s,
                u"INSERT INTO ASTTC (TC001,TC002,TC003,TC004,TC026,TC028,TC029) VALUES "
                u"('5101','00000000001','20240301','0001','NTD','C001',2100)"_s,
                u"INSERT INTO RMATC (TC001,TC002,TC007,TC031,TC044) VALUES "
                u"('5801','00000000001','C001',800,'20240220')"_s,
                u"INSERT INTO WSCTF (TF001,TF002,TF003,TF006,TF027,TF040,TF041,TF046) VALUES "
                u"('A101','00000000001','',1050,'20240225','2','2','C001')"_s,
            })
            dm->ADOConnection1.execute(sql);
    }
    void TearDown() override
    {
        // The counter module goes while dm and its connections are still alive.
        dm->Counter.reset();
        // Objects passed to deleteLater wait for an event loop. Freeing them now keeps their
        // destructors from running after the base has torn down what they may use.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        dm->MyMainForm = nullptr;
        // A plain pointer that owns nothing; left set, it could dangle into the next test.
        dmMIS = nullptr;
        JobFixture::TearDown();
    }
    // Common parameters: 3 local currency, 4 tax rate, 6 tax computation, 26 invoice system.
    void setSys(const QString &xInvoiceSystem, const QString &xTaxSetting = u"2"_s)
    {
        // Parameter n sits at index n, so 27 entries are needed to reach 26, and entry 0 holds
        // that last number. Parameters not set here stay empty strings.
        QStringList values(27);
        values[0] = u"26"_s;
        values[3] = u"NTD"_s;
        values[4] = u"0.05"_s;
        values[6] = xTaxSetting;
        values[26] = xInvoiceSystem;
        glb.glb.SysValue = values;
    }
    template<class T = TfrmACRPI02> std::unique_ptr<T> form()
    {
        auto f = std::unique_ptr<T>(CreateForm<T>(nullptr, dm.get()));
        // With this attribute on, Qt would delete the form when it closes and the unique_ptr would
        // then delete it a second time.
        f->setAttribute(Qt::WA_DeleteOnClose, false);
        // A Tag of -1 counts as a failed opening, and the messages are printed to show why. EXPECT
        // does not stop the test, so the form is returned even then.
        EXPECT_NE(f->Tag, -1) << texts().join(u'|').toStdString();
        return f;
    }
    // The messages shown since the last call, each as kind + code ("E100023") and its arguments.
    QStringList shown()
    {
        QStringList result;
        for (const plat::RecordedMessage &m : messages->recorded())
            result << m.request.kind + m.request.text;
        // Cleared only after the copy, so the next call returns just what came since this one.
        messages->clear();
        return result;
    }
    // Writes a field through SetField, its rules running; false when refused.
    static bool set(TDataSet &xData, const QString &xField, const QString &xValue)
    {
        // A refusal comes as a false from SetField or as an Abort thrown on the way, and both end
        // as false. Any other exception passes through to the test.
        try {
            return SetField(&xData.fieldByName(xField), xValue, false);
        } catch (const plat::Abort &) {
            return false;
        }
    }
    // Writes a field as stored, without its rule.
    static void raw(TDataSet &xData, const QString &xField, const QString &xValue)
    {
        TField &field = xData.fieldByName(xField);
        // The validator and the read-only flag are taken off for this one write and then put back,
        // so a later set on the same field still runs its rule. Whatever the rule would have done
        // besides checking is left to the caller.
        auto validate = std::exchange(field.onValidate, nullptr);
        const bool readOnly = std::exchange(field.readOnly, false);
        field.setAsString(xValue);
        field.onValidate = std::move(validate);
        field.readOnly = readOnly;
    }
    static QString v(TDataSet &xData, const QString &xField) { return xData.fieldByName(xField).asString(); }
    static double n(TDataSet &xData, const QString &xField) { return xData.fieldByName(xField).asFloat(); }
    // The values come in field order, TB017 to TB020, so a test can compare a whole line with one
    // list.
    static QList<double> amounts(TDataSet &xLine)
    {
        return { n(xLine, u"TB017"_s), n(xLine, u"TB018"_s), n(xLine, u"TB019"_s), n(xLine, u"TB020"_s) };
    }
    // A new bill of customer C001 of document type xType (nature xNature).
    template<class T = TfrmACRPI02>
    std::unique_ptr<T> newBill(const QString &xNature = u"61"_s, const QString &xCurrency = u"NTD"_s,
        const QString &xRate = u"1"_s, const QString &xTaxKind = u"1"_s)
    {
        auto f = form<T>();
        // The insert has to be open before raw writes the header fields.
        EXPECT_TRUE(f->DoMyInsert());
        TDataSet &m = f->qryMaster;
        // The document type is the nature plus 00: 61 gives 6100. SetUp seeds 6100, 6400, 6500 and
        // 6600, so another nature needs its own CMSMQ row. TA001C2 is written by hand because raw
        // runs no rule that could fill it. The rate in TA040 equals parameter 4 in setSys.
        const QList<std::pair<QString, QString>> header { { u"TA001"_s, xNature + u"00"_s },
            { u"TA001C2"_s, xNature }, { u"TA002"_s, u"20240320001"_s }, { u"TA003"_s, u"20240320"_s },
            { u"TA038"_s, u"20240320"_s }, { u"TA016"_s, QString() }, { u"TA004"_s, u"C001"_s },
            { u"TA009"_s, xCurrency }, { u"TA010"_s, xRate }, { u"TA011"_s, u"2"_s },
            { u"TA012"_s, xTaxKind }, { u"TA032"_s, u"202403"_s }, { u"TA040"_s, u"0.05"_s } };
        for (const auto &[name, value] : header)
            raw(m, name, value);
        // raw skipped the field rules, so this step is run by hand, after the loop has put the
        // currency in TA009.
        f->Validate_CMSMF();
        // Drops the messages from opening and filling, so a test's first shown() returns only its
        // own.
        shown();
        return f;
    }
    // Appends a line of kind xKind (the list's own rules) and leaves it in insert.
    static void addLine(TfrmACRPI02 &f, const QString &xKind)
    {
        TDataSet &d = f.qryDetail;
        // A line left in insert by the previous call is posted here, so fill in all its fields
        // before adding the next one. The last line of a test stays unposted unless the test posts
        // it.
        if (d.state() != plat::db::DataSetState::Browse)
            d.post();
        d.append();
        // The kind is written only when the new line did not start with it, so the rule of TB004
        // is not run for a value already in place.
        if (v(d, u"TB004"_s) != xKind) {
            EXPECT_TRUE(set(d, u"TB004"_s, xKind));
        }
    }
};

} // namespace qntest
