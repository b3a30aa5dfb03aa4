// The cashier's rules on a bill of the company database without a form: the
// bill's header, lines and item as client datasets, and a host that records
// what the rules ask of the screen.
#pragma once
#include "PosDataFixture.h"

#include "core/ClientDataSet.h"
#include "platform/AppServer.h"
#include "pos/PosBill.h"
#include "pos/PosCheckout.h"
#include "pos/PosCoupons.h"
#include "pos/PosMembers.h"
#include "pos/PosPromotions.h"

namespace qntest {

class RecordingBillHost : public PosBillHost {
public:
    TPosBill *bill = nullptr;
    QStringList calls;
    QList<QVariantList> picks; // the rows the next lookup window answers; none: cancelled

    bool DoProduct(const QString &xCode) override
    {
        calls << u"DoProduct "_s + xCode;
        return bill->FindProduct(xCode);
    }
    bool insertHand(const QString &xINVMB001, const QString &xMB002, const QString &xMB013,
        const QString &xMB080, const QString &xMERCHTYPE, const QString &xTB201, int xQtyG, double xPrice,
        const QString &xBOUDLENO) override
    {
        calls << insertHandCall(
            xINVMB001, xMB002, xMB013, xMB080, xMERCHTYPE, xTB201, xQtyG, xPrice, xBOUDLENO);
        return true;
    }
    void OnHandSumTotal() override { bill->HandSum(bill->lines); }
    void CountDetailTax() override { bill->CountDetailTax(); }
    void ShowTitle(const QString &s) override { calls << u"title "_s + s; }
    void ErrorMsg(const QString &s) override { calls << u"error "_s + s; }
    QList<QVariantList> PickRows(
        const QString &xMain, const QString &xID, const QVariantList &, bool) override
    {
        calls << u"pick "_s + xMain + u'/' + xID;
        return std::exchange(picks, {});
    }
};

class PosCoreFixture : public PosDataFixture {
protected:
    void SetUp() override
    {
        PosDataFixture::SetUp();
        addBillData();
        bill = std::make_unique<TPosBill>(dm.get(), master, lines, product, host);
        host.bill = bill.get();
        product.setProviderConnection(&dm->ADOConnection1);
        bill->store = &store;
        bill->terminal = &terminal;
        bill->Open(store, u"SELECT * FROM POSMC WHERE MC001=:MC001"_s, { PosSet.StoreNO });
        bill->Open(terminal, u"SELECT * FROM POSMA WHERE POSID=:POSID"_s, { PosSet.PosID });
        promos = std::make_unique<TPosPromotions>(*bill);
        promos->Load(u"20260320"_s, QString());
        coupons = std::make_unique<TPosCoupons>(*bill);
        members = std::make_unique<TPosMembers>(*bill, *promos);
        checkout = std::make_unique<TPosCheckout>(*bill);
    }
    // The application server served in-process, the terminal on line.
    void onLine()
    {
        glb.glb.ZTAppServer = plat::inProcessAppServerName();
        glb.glb.ApDBName = QString();
        PosSet.isOnLine = true;
    }
    // The store's row with further columns xSet ("A='x',B=1"), read again.
    void storeSet(const QString &xSet)
    {
        exec(u"UPDATE POSMC SET "_s + xSet + u" WHERE MC001='S01'"_s);
        bill->Open(store, u"SELECT * FROM POSMC WHERE MC001=:MC001"_s, { PosSet.StoreNO });
    }
    // Opens a bill of the store with its lines, the cursor on the first line.
    void open(const QString &xPosNo)
    {
        ASSERT_TRUE(bill->Open(
            master, u"SELECT * FROM POSTA WHERE STORENO=:S AND POSNO=:P"_s, { PosSet.StoreNO, xPosNo }));
        ASSERT_TRUE(bill->Open(lines,
            u"SELECT POSTB.*,MB002,MB004,MB005,MB013,MB047,MB050,MB080,MB090,MB097 FROM POSTB "
            u"LEFT JOIN INVMB ON INVMB.MB001=POSTB.INVMB001 WHERE POSTB.STORENO=:S AND POSTB.POSNO=:P "
            u"ORDER BY ITEM"_s,
            { PosSet.StoreNO, xPosNo }));
        lines.first();
        host.calls.clear();
        messages->clear();
    }
    // One column of every row of xSet, the cursor kept.
    static QStringList column(TDataSet &xSet, const QString &xName)
    {
        QStringList out;
        const int at = xSet.recNo();
        for (xSet.first(); !xSet.eof(); xSet.next())
            out << xSet.fieldByName(xName).asString();
        if (at > 0)
            xSet.setRecNo(at);
        return out;
    }

    TztClientDataSet master, lines, product, store, terminal;
    RecordingBillHost host;
    std::unique_ptr<TPosBill> bill;
    std::unique_ptr<TPosPromotions> promos;
    std::unique_ptr<TPosCoupons> coupons;
    std::unique_ptr<TPosMembers> members;
    std::unique_ptr<TPosCheckout> checkout;
};

} // namespace qntest
