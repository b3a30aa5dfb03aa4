// The cashier form's line promotion codes and the automatic discounts of kinds
// A to E, H and J that every total writes as discount lines (TPosPromotions).
#include "pos/forms/POSZI01.h"

using namespace Qt::StringLiterals;

TDataSet *TfrmPOSZI01::OpenPOSME(const QString &xCode, const QString &xDate)
{
    return promos.OpenPOSME(xCode, xDate);
}

bool TfrmPOSZI01::checkPOSMQ()
{
    return promos.checkPOSMQ();
}

bool TfrmPOSZI01::checkCMSME_AllUse(const QString &xKind)
{
    return promos.checkCMSME_AllUse(xKind);
}

void TfrmPOSZI01::BillDiscountA_F()
{
    promos.BillDiscountA_F();
}

void TfrmPOSZI01::BillDiscountH()
{
    const PosLineSums sums = promos.LineTotals();
    BillDiscountH(sums.total, sums.bonusItems, sums.others);
}

void TfrmPOSZI01::BillDiscountH(double xTotal, double, double)
{
    promos.BillDiscountH(xTotal);
}

void TfrmPOSZI01::BillDiscountJ()
{
    promos.BillDiscountJ();
}

void TfrmPOSZI01::checkPOSME_G()
{
    promos.checkPOSME_G();
}

void TfrmPOSZI01::BillPromoI()
{
    promos.BillPromoI();
}

void TfrmPOSZI01::BillPromoF()
{
    promos.BillPromoF();
}

void TfrmPOSZI01::BillPromoK()
{
    promos.BillPromoK();
}

void TfrmPOSZI01::BillPromoL()
{
    promos.BillPromoL();
}

void TfrmPOSZI01::BillDiscountG(double xTotal)
{
    promos.BillDiscountG(xTotal);
}

double TfrmPOSZI01::getStardDiscount(TDataSet *xPOSME, double xPrice)
{
    return rowTierAmount(xPOSME, xPrice);
}
