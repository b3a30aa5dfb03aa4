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
#include "platform/DelphiFormat.h"
#include "platform/Errors.h"
#include "platform/MessageService.h"

#include <QLabel>
#include <QScopeGuard>
#include <cmath>

using namespace Qt::StringLiterals;
using plat::db::DataSetState;

namespace {

// The cashier's whole numbers: halves to the even neighbour.
double roundEven(double xValue)
{
    return std::nearbyint(xValue);
}

bool differs(double a, double b)
{
    return std::fabs(a - b) > 1e-9;
}

} // namespace

// ----- line tax

void TfrmPOSZI01::CountDetailTax()
{
    if (!qryHand1.active())
        return;
    const QString tb202 = qryHand1.fieldByName(u"TB202"_s).asString().trimmed();
    if (tb202.isEmpty())
        return;
    QString kind = tb202 == u"4"_s ? u"4"_s : u"1"_s;
    if (Glb->CustomID != u"RW_POS"_s) {
        kind = u"1"_s;
    } else if (FTA057 == u"Y"_s) {
        SetField(qryHand1.findField(u"TAX"_s), u"0"_s, false);
        return;
    }
    const QString currency = GetSysValue(3).trimmed();
    const double rate = plat::strToFloatDef(GetSysValue(4).trimmed(), 0);
    const auto total = qint64(roundEven(qryHand1.fieldByName(u"TOTAL"_s).asFloat()));
    QVariantList result;
    CalcTaxAmounts({ currency, currency, rate, kind, 1, 2, 2, total }, result);
    SetField(qryHand1.findField(u"TAX"_s), plat::floatToStr(result.value(3).toDouble()), false);
}

// ----- derived amounts of the header

void TfrmPOSZI01::DoCalc()
{
    if (!qryMaster.active() || !qryMaster.editing())
        return;
    const auto f = [this](const QString &xName) { return qryMaster.fieldByName(xName).asFloat(); };
    const auto i = [&](const QString &xName) { return roundEven(f(xName)); };
    // writes a field with a validation handler only when it changes, so the handlers settle
    const auto put = [this, &f](const QString &xName, double xValue) {
        if (differs(f(xName), xValue))
            qryMaster.fieldByName(xName).setAsString(plat::floatToStr(xValue));
    };
    put(u"TOTAL"_s, i(u"PRICE"_s) - i(u"DISCOUNT"_s));
    put(u"PAYBILL"_s, i(u"TA052"_s) + i(u"TA066"_s));
    put(u"DISCOUNT"_s, i(u"TA050"_s) + i(u"TA051"_s) + i(u"TA053"_s));
    put(u"TOTAL"_s, f(u"PRICE"_s) - f(u"DISCOUNT"_s));
    const bool rwPos = Glb->CustomID == u"RW_POS"_s;
    if (M(u"RET_NEW"_s) == u"Y"_s) {
        if (rwPos) {
            put(u"PRICE_O"_s, 0);
            put(u"PRICE_D"_s, 0);
        } else {
            put(u"PRICE_D"_s, f(u"TOTAL"_s) - f(u"PRICE_O"_s));
        }
    }
    const QString level = M(u"CUSLEVEL"_s);
    if (rwPos && (level == u"2"_s || level == u"3"_s || level == u"4"_s))
        put(u"NOTPAYED"_s, f(u"TOTAL"_s));
    double taxTotal = f(u"TOTAL"_s) - f(u"PAYBILL"_s);
    if (differs(f(u"PRICE_O"_s), 0)) {
        const double rest = f(u"PRICE_D"_s) - f(u"PAYBILL"_s);
        taxTotal = rest > 0 ? rest : 0;
    }
    qryMaster.fieldByName(u"TAXTOTAL"_s).setAsString(plat::floatToStr(taxTotal));
    put(u"PAYED"_s,
        f(u"TOTAL"_s) - f(u"PAYBILL"_s) - f(u"TA063"_s) - f(u"TA055"_s) - f(u"CREDITCARD"_s)
            - f(u"NOTPAYED"_s));
}

// ----- quick running total

void TfrmPOSZI01::QuickTotalInit(bool xInsert)
{
    const auto h = [this](const QString &xName) { return qryMaster.fieldByName(xName).asFloat(); };
    FQuickOldTax = h(u"TAX"_s);
    FQuickOldPrice = h(u"PRICE"_s);
    FQuickOldTA054 = h(u"TA054"_s);
    FQuickOn = false;
    if (xInsert) {
        FHandOldTax = FHandOldPrice = FHandOldBonusCount = 0;
        for (const QString &name : { u"TAX"_s, u"TOTAL"_s, u"BONUSCOUNT"_s })
            qryHand1.fieldByName(name).setAsFloat(0);
    } else {
        FHandOldTax = qryHand1.fieldByName(u"TAX"_s).asFloat();
        FHandOldPrice = qryHand1.fieldByName(u"TOTAL"_s).asFloat();
        FHandOldBonusCount = qryHand1.fieldByName(u"BONUSCOUNT"_s).asFloat();
    }
    FQuickOn = true;
}

void TfrmPOSZI01::QuickTotal()
{
    // only between a line's QuickTotalInit and its post, and on a bill in progress
    if (!FQuickOn || !qryMaster.editing())
        return;
    const auto l = [this](const QString &xName) { return qryHand1.fieldByName(xName).asFloat(); };
    qryMaster.fieldByName(u"TAX"_s).setAsFloat(l(u"TAX"_s) + (FQuickOldTax - FHandOldTax));
    qryMaster.fieldByName(u"PRICE"_s).setAsFloat(l(u"TOTAL"_s) + (FQuickOldPrice - FHandOldPrice));
    qryMaster.fieldByName(u"TA054"_s).setAsFloat(l(u"BONUSCOUNT"_s) + (FQuickOldTA054 - FHandOldBonusCount));
}

// ----- hand sum after a line post

void TfrmPOSZI01::OnHandSumTotal()
{
    TfrmSingle::OnHandSumTotal();
    if (!qryMaster.editing() || !qryHand1.active())
        return;
    QVariant sums;
    TDataSet *lines = Hand1Clone.active() ? static_cast<TDataSet *>(&Hand1Clone) : &qryHand1;
    SumClones(lines, u"TAX,TOTAL,BONUSCOUNT"_s, sums);
    const QVariantList s = sums.toList();
    qryMaster.fieldByName(u"TAX"_s).setAsFloat(s.value(0).toDouble());
    qryMaster.fieldByName(u"PRICE"_s).setAsFloat(s.value(1).toDouble());
    qryMaster.fieldByName(u"TA054"_s).setAsFloat(s.value(2).toDouble());
}

// ----- full recount

void TfrmPOSZI01::BillTotal()
{
    const auto show = [](const QString &xText) { plat::showText(xText); };
    promoG->clear();
    promoK->clear();
    promoF->clear();
    promoI->clear();
    if (qryHand1.active())
        promoL->setDiscountPrice(0, qryHand1, show);
    promoL->clear();
    bonus->clear();
    if (isManagerMode) {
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
    FDiscountMsg.clear();
    if (!FReturn_Good) {
        BillDiscountA_F();
        BillPromoK();
        BillPromoF();
        BillPromoI();
    }

    iPiece = 0;
    iItem = 0;
    FTA054 = 0;
    double total = 0, bonusItems = 0, ordinary = 0, taxTotal = 0;
    // walks the lines, each line's tax and points written afresh
    const auto walk = [this](const std::function<void()> &xEach) {
        const bool sums = FSumOn;
        FSumOn = false;
        qryHand1.disableControls();
        const auto restore = qScopeGuard([this, sums] {
            qryHand1.enableControls();
            FSumOn = sums;
        });
        for (qryHand1.first(); !qryHand1.eof(); qryHand1.next()) {
            xEach();
            if (qryHand1.editing())
                qryHand1.post();
        }
    };
    walk([&] {
        const double lineTotal = qryHand1.fieldByName(u"TOTAL"_s).asFloat();
        iPiece += int(roundEven(qryHand1.fieldByName(u"QTY"_s).asFloat()));
        iItem += 1;
        total += lineTotal;
        (qryHand1.fieldByName(u"TB207"_s).asString() == u"Y"_s ? bonusItems : ordinary) += lineTotal;
        CountDetailTax();
        taxTotal += qryHand1.fieldByName(u"TAX"_s).asFloat();
        CountLineBonus();
        FTA054 += qryHand1.fieldByName(u"BONUSCOUNT"_s).asFloat();
    });
    BillDiscountH(total, bonusItems, ordinary);
    if (!FReturn_Good)
        BillDiscountJ();
    BillDiscountG(qryMaster.fieldByName(u"TOTAL"_s).asFloat());
    BillPromoL();

    // the total again over the lines as they are now; a birthday voucher that may not be used aborts
    // (the lines' posts leave the header alone meanwhile)
    {
        const bool sums = FSumOn;
        FSumOn = false;
        const auto restore = qScopeGuard([this, sums] { FSumOn = sums; });
        if (!useBirthdayCard(total))
            throw plat::Abort();
    }
    if (!qryMaster.editing())
        qryMaster.edit();
    qryMaster.fieldByName(u"TAX"_s).setAsFloat(roundEven(taxTotal));
    qryMaster.fieldByName(u"TA054"_s).setAsFloat(FTA054);
    qryMaster.fieldByName(u"PRICE"_s).setAsFloat(roundEven(total));

    const QString due = plat::floatToStr(
        qryMaster.fieldByName(u"PRICE"_s).asFloat() - qryMaster.fieldByName(u"DISCOUNT"_s).asFloat());
    ShowTitle(u"小計:"_s + due + u"元 "_s + u" 件數:"_s + QString::number(iPiece) + u"件 "_s
        + QString::number(iItem) + u"項"_s + u"\n"_s + FDiscountMsg);
    ShowLed(due);

    GetBonusAll();
    bonus->getPOSME(
        [this](const QString &xCode) { return OpenPOSME(xCode, M(u"DATE1"_s)); }, qryHand1, M(u"CNO"_s));
    TField *redeemed = &qryMaster.fieldByName(u"BONUSDIS"_s);
    TField *amount = &qryMaster.fieldByName(u"TA050"_s);
    if (FAutoBonusDiscount) {
        if (bonus->checkBonus(1, redeemed, amount))
            DoBonusDiscount(false);
    } else if (!bonus->checkBonus(redeemed->asInteger(), redeemed, amount)) {
        ShowTitle(bonus->Error);
        ShowMessage(bonus->Error);
        throw plat::Abort();
    }
    if (promoL->finalCheckError(qryMaster.fieldByName(u"TA050"_s).asFloat(), qryHand1, show))
        throw plat::Abort();
}

// ----- item columns and lot of a new line

void TfrmPOSZI01::DoDefaultMB0XX(const QString &xMB001, TDataSet *xProduct)
{
    (void)xMB001;
    if (!xProduct || !xProduct->active())
        return;
    for (const QString &name :
        { u"MB002"_s, u"MB003"_s, u"MB004"_s, u"MB005"_s, u"MB007"_s, u"MB008"_s, u"MB013"_s, u"MB029"_s,
            u"MB047"_s, u"MB050"_s, u"MB080"_s, u"MB081"_s, u"MB090"_s, u"MB097"_s, u"MC007"_s })
        if (TField *source = xProduct->findField(name))
            SetField(qryHand1.findField(name), source->asString(), false);
    if (Glb->CustomID == u"RW_POS"_s)
        if (TField *source = xProduct->findField(u"MB201"_s))
            SetField(qryHand1.findField(u"TB202"_s), source->asString(), false);
}

void TfrmPOSZI01::DoSetTB209(bool xCheckQty)
{
    (void)xCheckQty;
    if (Glb->CustomID != u"RW_POS"_s || DontEdit(false))
        return;
    TField *lot = qryHand1.findField(u"TB209"_s);
    if (Product.active() && Product.findField(u"MB022"_s)
        && Product.fieldByName(u"MB022"_s).asString().trimmed() == u"N"_s) {
        SetField(lot, QString(), false);
        return;
    }
    const QString item = qryHand1.fieldByName(u"INVMB001"_s).asString().trimmed();
    const QVariantList terms { item, NowDate(), M(u"STORENO"_s) };
    OwnQuery query = OwnQuery::company(*dm, u"Query4"_s);
    JustDoSQL(&query,
        u"Select MF002,MF007,MF013,SUM(MF010*MF008) AS QTY,  SUM(MF014*MF008) AS PKG_QTY  from INVMF   "
        u"Left join CMSMC on MC001=MF007 "_s
            + u" Where  MF011='N' AND MF001=:MF001 and (   MF013 >=:MF013 or MF013='') AND :P4 IN (MF007,'') "_s
            + u" group by MF002,MF007,MF013 having SUM(MF014*MF008)<>0 order by MF013 "_s,
        terms, 0, false);
    const QString none(20, u'*');
    const int rows = query.active() ? query.recordCount() : 0;
    if (rows == 0) {
        const QString text = u"警告! 品號:"_s + item + u"找不到可用批號 "_s;
        ShowTitle(text);
        ShowMessage(text);
        SetField(lot, none, false);
    } else if (rows == 1) {
        SetField(lot, query.fieldByName(u"MF002"_s).asString().trimmed(), false);
    } else {
        QVariant picked;
        QString value = none;
        if (TztLookupEntries::showOpenWin(
                u"INVMF"_s, u"001"_s, terms, false, nullptr, false, false, picked)) {
            const QVariantList row = picked.toList().value(0).toList(); // [count, column 1, ...]
            if (row.size() > 1)
                value = row.value(1).toString().trimmed();
        }
        SetField(lot, value, false);
    }
}
