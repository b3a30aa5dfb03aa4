// The cashier form on the company database of PosDataFixture: a test form that
// supplies the display controls and records the calls of the operations built
// with the bill's totals and items.
#pragma once
#include "PosDataFixture.h"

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

    // The controls must exist before the base Init runs, and EditInput before BindInputLine. The
    // loop goes over pointers to the members, so that the new labels land in the form itself. The
    // form is their parent and deletes them.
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

// The overrides note a call as text and mostly return success without doing the work, so tests can
// compare the order and arguments of the operations. The public fields set the answers that a test
// may want to change.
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
    // Notes the input line as it stands at the moment of the call.
    void BillCusNo() override { calls << u"BillCusNo "_s + InputText(); }
    void BillTotal() override { calls << u"BillTotal"_s; }
    void ItemQty() override { calls << u"ItemQty"_s; }
    void ItemPrice() override { calls << u"ItemPrice"_s; }
    void BillSkip(int i) override { calls << u"BillSkip "_s + QString::number(i); }
    void ItemSkip(int i) override { calls << u"ItemSkip "_s + QString::number(i); }
    void BarcodeSeek() override { calls << u"BarcodeSeek"_s; }
    // Both flags are written as digits, so saving without printing reads "BillSum 10".
    bool BillSum(bool xSave, bool xPrint) override
    {
        calls << u"BillSum "_s + QString::number(xSave) + QString::number(xPrint);
        return true;
    }
    // Editing is never refused, and the question is not recorded.
    bool DontEdit(bool) override { return false; }
    // No line is added to the bill, though the caller is told that it was.
    bool insertHand(const QString &xINVMB001, const QString &xMB002, const QString &xMB013,
        const QString &xMB080, const QString &xMERCHTYPE, const QString &xTB201, int xQtyG, double xPrice,
        const QString &xBOUDLENO) override
    {
        calls << insertHandCall(
            xINVMB001, xMB002, xMB013, xMB080, xMERCHTYPE, xTB201, xQtyG, xPrice, xBOUDLENO);
        return true;
    }
    // Unlike most overrides this one changes the data: the number is posted to the bill, so it is
    // there before CheckTAXNO is asked.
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
    // Opens nothing. CallWork is read during the call, so the caller must have filled in prId and
    // defaultValue before it.
    bool MyShowChild(const QString &xForm, bool xDialog) override
    {
        calls << u"Show "_s + xForm + u' ' + CallWork->prId + u' ' + CallWork->defaultValue
                + (xDialog ? u" modal"_s : u""_s);
        return true;
    }
};

class PosFixture : public PosDataFixture {
protected:
    // The unique_ptr owns the form, so deletion on close is switched off; otherwise closing it
    // would lead to a second delete. PRID is set before FormCreate so that it is known while the
    // form is built.
    std::unique_ptr<TestPOS> form(const QString &xProgram = u"POSPI12"_s)
    {
        auto f = std::make_unique<TestPOS>(nullptr, dm.get());
        f->setAttribute(Qt::WA_DeleteOnClose, false);
        f->PRID = xProgram;
        f->FormCreate();
        return f;
    }
};

} // namespace qntest
