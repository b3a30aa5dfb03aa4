// Bills with lines, promotions, items and members for the cashier form's
// discounts, members and invoice data; the form runs its own invoice number,
// number check and change log, and counts no line tax.
#pragma once
#include "PosFixture.h"

#include "core/TextUtils.h"

namespace qntest {

class BillPOS : public TestPOS {
public:
    using TestPOS::TestPOS;
    using TfrmPOSZI01::DoSYSSA_LOG;
    bool SetTaxno() override { return TfrmPOSZI01::SetTaxno(); }
    bool CheckTAXNO() override { return TfrmPOSZI01::CheckTAXNO(); }
    void DoSYSSA_LOG(const QString &xAction, const QString &xOld, const QString &xNew) override
    {
        TfrmPOSZI01::DoSYSSA_LOG(xAction, xOld, xNew);
    }
    void CountDetailTax() override { }
    QStringList missing; // items DoProduct does not find
    bool DoProduct(const QString &xCode) override
    {
        // recorded; a found item is looked up as well, for the line's item check
        const bool found = TestPOS::DoProduct(xCode) && !missing.contains(xCode);
        if (found)
            TfrmPOSZI01::DoProduct(xCode);
        return found;
    }
    QString scanned;
    QString ShowScanBarcode(const QString &, const QString &, const QString &) override
    {
        calls << u"ShowScanBarcode"_s;
        return scanned;
    }
};

class PosBillFixture : public PosFixture {
protected:
    void SetUp() override
    {
        PosFixture::SetUp();
        runScript(dm->ADOConnection1, u"schema/company/POSLD.SQL"_s);
        runScript(dm->ADOConnection1, u"schema/company/POSMT.SQL"_s);
        runScript(dm->SysConnection, u"seed/system/OpenWin_cashier.SQL"_s); // the line checks
        PosSet.isOnLine = false; // members read from the company database
    }
    // A promotion of March for every item, in no area; xSet: further columns as "A='x',B=1".
    void promo(const QString &xCode, const QString &xKind, const QString &xSet = QString())
    {
        exec(u"INSERT INTO POSME (MERCHTYPE,MERCHNAME,KIND,ENABLE,DATE1,DATE2,MB001,ME110,ALLUSE,LIMITAREA,"
             u"CANMERGE,ME112,ME107) VALUES ('"_s
            + xCode + u"','"_s + xCode + u"名','"_s + xKind
            + u"','Y','20260301','20260331','DISC','N','N','N','N','N','N')"_s);
        if (!xSet.isEmpty())
            exec(u"UPDATE POSME SET "_s + xSet + u" WHERE MERCHTYPE='"_s + xCode + u"'"_s);
    }
    void item(const QString &xItem, const QString &xName, const QString &xSet = QString())
    {
        exec(u"INSERT INTO INVMB (MB001,MB002,MB013,MB080) VALUES ('"_s + xItem + u"','"_s + xName + u"','"_s
            + xItem + u"-BC','"_s + xItem + u"-2')"_s);
        if (!xSet.isEmpty())
            exec(u"UPDATE INVMB SET "_s + xSet + u" WHERE MB001='"_s + xItem + u"'"_s);
    }
    // A bill line; xSet: further columns.
    void line(
        const QString &xPosNo, const QString &xItem, double xQty, double xPrice, const QString &xSet = {})
    {
        const QString no = ZeroPadInt(++lineNo, 4);
        exec(u"INSERT INTO POSTB (STORENO,POSNO,ITEM,INVMB001,QTY,PRICE,TOTAL,TB200,TB201,TB207) VALUES "
             u"('S01','"_s
            + xPosNo + u"','"_s + no + u"','"_s + xItem + u"',"_s + QString::number(xQty) + u","_s
            + QString::number(xPrice) + u","_s + QString::number(xQty * xPrice) + u",'N','N','N')"_s);
        if (!xSet.isEmpty())
            exec(u"UPDATE POSTB SET "_s + xSet + u" WHERE POSNO='"_s + xPosNo + u"' AND ITEM='"_s + no
                + u"'"_s);
    }
    std::unique_ptr<BillPOS> billForm(const QString &xPosNo)
    {
        auto f = std::make_unique<BillPOS>(nullptr, dm.get());
        f->setAttribute(Qt::WA_DeleteOnClose, false);
        f->PRID = u"POSPI12"_s;
        f->FormCreate();
        EXPECT_TRUE(f->qryMaster.locate(u"POSNO"_s, xPosNo));
        f->DoHandOpen();
        f->calls.clear();
        messages->clear();
        return f;
    }
    // The lines as "item qty price bundle TB200", generated lines marked "*".
    static QStringList lines(TfrmPOSZI01 &f)
    {
        QStringList out;
        for (f.qryHand1.first(); !f.qryHand1.eof(); f.qryHand1.next()) {
            const auto s = [&f](const char *xName) {
                return f.qryHand1.fieldByName(QString::fromLatin1(xName)).asString();
            };
            out << (s("TB201") == u"Y"_s ? u"*"_s : QString()) + s("INVMB001") + u' ' + s("QTY") + u' '
                    + s("PRICE") + u' ' + s("BOUDLENO") + u' ' + s("TB200");
        }
        return out;
    }
    int lineNo = 0;
};

} // namespace qntest
