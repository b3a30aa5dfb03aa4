// TfrmPOSZI01: the bill's totals and tax - the line tax, the header's derived
// amounts, the quick running total, the hand sum, the full recount, and the item
// columns and lot of a new line.
#include "pos/forms/POSZI01.h"

#include "controls/ZtControls.h"
#include "core/DataSetHelpers.h"
#include "core/Global.h"
#include "core/NumberUtils.h"
#include "data/OwnQuery.h"
#include "data/dmBase.h"
#include "platform/Errors.h"
#include "platform/MessageService.h"
#include "platform/NumberText.h"

#include <QLabel>
#include <QScopeGuard>
#include <cmath>

using namespace Qt::StringLiterals;
using plat::db::DataSetState;

// ----- line tax, derived amounts and the running total

void TfrmPOSZI01::CountDetailTax()
{
    bill.CountDetailTax();
}

void TfrmPOSZI01::DoCalc()
{
    bill.DoCalc();
}

void TfrmPOSZI01::QuickTotalInit(bool xInsert)
{
    bill.QuickTotalInit(xInsert);
}

void TfrmPOSZI01::QuickTotal()
{
    bill.QuickTotal();
}

void TfrmPOSZI01::OnHandSumTotal()
{
    TfrmSingle::OnHandSumTotal();
    bill.HandSum(
        Hand1Clone.active() ? static_cast<TDataSet &>(Hand1Clone) : static_cast<TDataSet &>(qryHand1));
}

// ----- full recount

void TfrmPOSZI01::BillTotal()
{
    const auto show = [](const QString &xText) { plat::showText(xText); };
    promos.promoG->clear();
    promos.promoK->clear();
    promos.promoF->clear();
    promos.promoI->clear();
    if (qryHand1.active())
        promos.promoL->setDiscountPrice(0, qryHand1, show);
    promos.promoL->clear();
    promos.bonus->clear();
    if (bill.isManagerMode) {
        if (qryMaster.state() == DataSetState::Browse)
            DoMyEdit();
    } else if (qryMaster.state() == DataSetState::Browse && pnlStatus && pnlStatus->text() == u"結帳完成"_s) {
        ErrorMsg(u"已結帳完成!不可再修改."_s);
        return;
    }
    ShowStatus(7);
    Inputclear();
    if (!FReCount && DontEdit(true))
        return;
    if (qryMaster.state() == DataSetState::Edit && !CheckMinus())
        throw plat::Abort();
    if (qryHand1.editing())
        qryHand1.post();
    promos.FDiscountMsg.clear();
    if (!bill.FReturn_Good) {
        BillDiscountA_F();
        BillPromoK();
        BillPromoF();
        BillPromoI();
    }

    PosLineSums sums;
    {
        // each line's tax and points written afresh; the lines' posts leave the header alone
        const bool on = FSumOn;
        FSumOn = false;
        const auto restore = qScopeGuard([this, on] { FSumOn = on; });
        sums = bill.RecountLines();
    }
    double total = sums.total;
    BillDiscountH(total, sums.bonusItems, sums.others);
    if (!bill.FReturn_Good)
        BillDiscountJ();
    BillDiscountG(qryMaster.fieldByName(u"TOTAL"_s).asFloat());
    BillPromoL();

    // the total again over the lines as they are now; a birthday voucher that may not be used aborts
    // (the lines' posts leave the header alone meanwhile)
    {
        const bool on = FSumOn;
        FSumOn = false;
        const auto restore = qScopeGuard([this, on] { FSumOn = on; });
        if (!useBirthdayCard(total))
            throw plat::Abort();
    }
    sums.total = total;
    bill.WriteTotals(sums);

    const QString due = plat::floatToStr(
        qryMaster.fieldByName(u"PRICE"_s).asFloat() - qryMaster.fieldByName(u"DISCOUNT"_s).asFloat());
    ShowTitle(u"小計:"_s + due + u"元 "_s + u" 件數:"_s + QString::number(bill.iPiece) + u"件 "_s
        + QString::number(bill.iItem) + u"項"_s + u"\n"_s + promos.FDiscountMsg);
    ShowLed(due);

    GetBonusAll();
    promos.bonus->getPOSME(
        [this](const QString &xCode) { return OpenPOSME(xCode, M(u"DATE1"_s)); }, qryHand1, M(u"CNO"_s));
    TField *redeemed = &qryMaster.fieldByName(u"BONUSDIS"_s);
    TField *amount = &qryMaster.fieldByName(u"TA050"_s);
    if (bill.FAutoBonusDiscount) {
        if (promos.bonus->checkBonus(1, redeemed, amount))
            DoBonusDiscount(false);
    } else if (!promos.bonus->checkBonus(redeemed->asInteger(), redeemed, amount)) {
        ShowTitle(promos.bonus->Error);
        ShowMessage(promos.bonus->Error);
        throw plat::Abort();
    }
    if (promos.promoL->finalCheckError(qryMaster.fieldByName(u"TA050"_s).asFloat(), qryHand1, show))
        throw plat::Abort();
}

// ----- item columns and lot of a new line

void TfrmPOSZI01::DoDefaultMB0XX(const QString &xMB001, TDataSet *xProduct)
{
    (void)xMB001;
    bill.DoDefaultMB0XX(xProduct);
}

void TfrmPOSZI01::DoSetTB209(bool xCheckQty)
{
    (void)xCheckQty;
    if (Glb->CustomID != u"RW_POS"_s || DontEdit(false))
        return;
    bill.SetLot(NowDate());
}
