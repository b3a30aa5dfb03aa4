// The company database of the cashier form: stores, terminals, keys, bills and
// their lines, and a test form that supplies the display controls and records
// the calls of the operations built with the bill's totals and items.
#pragma once
#include "jobs/JobFixture.h"

#include "core/CallWork.h"
#include "core/Global.h"
#include "core/TextUtils.h"
#include "platform/Clock.h"
#include "pos/forms/POSZI01.h"

#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>

namespace qntest {

// The cashier form with the display labels and input line its screen would build.
class OffscreenPOS : public TfrmPOSZI01 {
public:
    using TfrmPOSZI01::TfrmPOSZI01;

    bool Init() override
    {
        for (QLabel **label :
            { &lblTitle, &pnlStatus, &pnlUser, &pnlInput, &pnlPrice, &pnlMode, &edTime, &edMonth }) {
            *label = new QLabel(this);
        }
        EditInput = new QLineEdit(this);
        BindInputLine();
        return TfrmPOSZI01::Init();
    }
};

class TestPOS : public OffscreenPOS {
public:
    using OffscreenPOS::OffscreenPOS;

    QStringList calls;
    bool productFound = true;
    QString productCode = u"P001"_s;
    bool taxnoAccepted = true;
    QString newTaxno = u"AB00000001"_s;

    bool NewBill() override
    {
        calls << u"NewBill"_s;
        return true;
    }
    bool NewItem() override
    {
        calls << u"NewItem"_s;
        return true;
    }
    void SetBarCode(const QString &xCode) override { calls << u"SetBarCode "_s + xCode; }
    bool DoProduct(const QString &xCode) override
    {
        calls << u"DoProduct "_s + xCode;
        return productFound;
    }
    void BillCusNo() override { calls << u"BillCusNo "_s + InputText(); }
    void BillTotal() override { calls << u"BillTotal"_s; }
    void ItemQty() override { calls << u"ItemQty"_s; }
    void ItemPrice() override { calls << u"ItemPrice"_s; }
    void BillSkip(int i) override { calls << u"BillSkip "_s + QString::number(i); }
    void ItemSkip(int i) override { calls << u"ItemSkip "_s + QString::number(i); }
    void BarcodeSeek() override { calls << u"BarcodeSeek"_s; }
    bool BillSum(bool xSave, bool xPrint) override
    {
        calls << u"BillSum "_s + QString::number(xSave) + QString::number(xPrint);
        return true;
    }
    bool DontEdit(bool) override { return false; }
    // item|name|barcode|second code|promotion|TB201|qty|price|bundle
    bool insertHand(const QString &xINVMB001, const QString &xMB002, const QString &xMB013,
        const QString &xMB080, const QString &xMERCHTYPE, const QString &xTB201, int xQtyG, double xPrice,
        const QString &xBOUDLENO) override
    {
        calls << QStringList { u"insertHand"_s, xINVMB001, xMB002, xMB013, xMB080, xMERCHTYPE, xTB201,
            QString::number(xQtyG), QString::number(xPrice), xBOUDLENO }
                     .join(u'|');
        return true;
    }
    bool SetTaxno() override
    {
        calls << u"SetTaxno"_s;
        qryMaster.edit();
        qryMaster.fieldByName(u"TAXNO"_s).setAsString(newTaxno);
        qryMaster.post();
        return true;
    }
    bool CheckTAXNO() override
    {
        calls << u"CheckTAXNO"_s;
        return taxnoAccepted;
    }
    void DoSYSSA_LOG(const QString &xAction, const QString &xOld, const QString &xNew) override
    {
        calls << xAction + u' ' + xOld + u' ' + xNew;
    }
    bool MyShowChild(const QString &xForm, bool xDialog) override
    {
        calls << u"Show "_s + xForm + u' ' + CallWork->prId + u' ' + CallWork->defaultValue
                + (xDialog ? u" modal"_s : u""_s);
        return true;
    }
};

class PosFixture : public JobFixture {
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
        for (const QString &table :
            { u"POSMB"_s, u"POSME"_s, u"POSMF"_s, u"POSMS"_s, u"POSMR"_s, u"POSMQ"_s })
            runScript(dm->ADOConnection1, u"schema/company/"_s + table + u".SQL"_s);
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
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        PosSet = savedPos;
        JobFixture::TearDown();
    }
    void exec(const QString &sql) { dm->ADOConnection1.execute(sql); }

    // A bill of a store; xSet: further columns as "A='x',B=1".
    void addBill(const QString &xPosNo, const QString &xDate, const QString &xSet = QString(),
        const QString &xStore = u"S01"_s)
    {
        exec(u"INSERT INTO POSTA "
             u"(STORENO,POSNO,POSID,DATE1,TIME1,CLERKNO,CANCEL,EXPORT,CONFIRM,RET_GOOD,RET_NEW,"
             u"TG041,TG252,CUSLEVEL,PRICE,TOTAL,TAX,TAXTOTAL,DISCOUNT,PRICE_D,PRICE_O,PAYED) VALUES ('"_s
            + xStore + u"','"_s + xPosNo + u"','01','"_s + xDate
            + u"','0930','U1','N','N','N','N','N',0,'0','1',100,100,5,100,0,0,0,100)"_s);
        if (!xSet.isEmpty())
            exec(u"UPDATE POSTA SET "_s + xSet + u" WHERE STORENO='"_s + xStore + u"' AND POSNO='"_s + xPosNo
                + u"'"_s);
    }

    std::unique_ptr<TestPOS> form(const QString &xProgram = u"POSPI12"_s)
    {
        auto f = std::make_unique<TestPOS>(nullptr, dm.get());
        f->setAttribute(Qt::WA_DeleteOnClose, false);
        f->PRID = xProgram;
        f->FormCreate();
        return f;
    }

    plat::ScopedFixedClock clock { QDateTime(QDate(2026, 3, 20), QTime(10, 0, 0)) };
    TPos savedPos;
};

} // namespace qntest
