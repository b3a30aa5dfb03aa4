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
        addBillData();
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
};

} // namespace qntest
