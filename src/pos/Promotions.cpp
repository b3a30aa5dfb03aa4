#include "pos/Promotions.h"

#include "data/dmBase.h"

#include <cmath>

using namespace Qt::StringLiterals;

namespace {

const char kLetters[] = "ABCDEFGHIJ";

} // namespace

double tierAmount(const std::array<double, 10> &xBuy, const std::array<double, 10> &xSend, double x)
{
    double result = 0;
    for (size_t i = 0; i < xBuy.size(); ++i)
        if (xBuy[i] != 0 && xBuy[i] <= x)
            result = xSend[i];
    return result;
}

void TPOSMEObj::clear()
{
    MEONY_BUY.fill(0);
    discount = 0;
}

void TPOSMEObj::clearTmp()
{
    tmpQtyA = tmpQtyB = tmpQty = tmpTotalA = tmpTotalB = avgPriceA = avgPriceB = tmpDiscount = 0;
}

void TPOSMEObj::readRow(TDataSet &ds)
{
    const auto s = [&ds](const QString &xName) {
        TField *field = ds.findField(xName);
        return field ? field->asString() : QString();
    };
    const auto n = [&ds](const QString &xName) {
        TField *field = ds.findField(xName);
        return field ? field->asFloat() : 0.0;
    };
    MERCHNAME = s(u"MERCHNAME"_s);
    KIND = s(u"KIND"_s);
    for (int i = 0; i < 10; ++i) {
        MEONY_BUY[i] = n(u"MEONY_BUY"_s + QChar::fromLatin1(kLetters[i]));
        MEONY_SEND[i] = n(u"MEONY_SEND"_s + QChar::fromLatin1(kLetters[i]));
    }
    QTY_MONEY = n(u"QTY_MONEY"_s);
    INVMB001 = s(u"MB001"_s);
    MB002 = s(u"MB002"_s);
    MB080 = s(u"MB080"_s);
    H_DISCOUNT = n(u"H_DISCOUNT"_s);
    discount = n(u"DISCOUNT"_s);
    ME108 = s(u"ME108"_s);
    ME114 = s(u"ME114"_s);
    ME116 = n(u"ME116"_s);
}

bool TPOSMEObj::assign(TDataSet &ds, TDataSet &Hand)
{
    MERCHTYPE = Hand.fieldByName(u"MERCHTYPE"_s).asString();
    QTY = Hand.fieldByName(u"QTY"_s).asFloat();
    TOTAL = Hand.fieldByName(u"TOTAL"_s).asFloat();
    MERCHTYPEI = Hand.fieldByName(u"MERCHTYPEI"_s).asString();
    readRow(ds);
    return true;
}

bool TPOSMEObj::assignBase(TDataSet &ds)
{
    MERCHTYPE = ds.fieldByName(u"MERCHTYPE"_s).asString();
    readRow(ds);
    TField *merge = ds.findField(u"CANMERGE"_s);
    CANMERGE = merge ? merge->asString() : QString();
    TField *buy = ds.findField(u"QTY_BUY"_s);
    QTY_BUY = buy ? buy->asFloat() : 0;
    return true;
}

int TPOSMEObj::getStardDiscount(double xPrice)
{
    return int(std::trunc(tierAmount(MEONY_BUY, MEONY_SEND, xPrice)));
}

int TPOSMEObj::getQtyDiscount(int xQty)
{
    return int(std::trunc(tierAmount(MEONY_BUY, MEONY_SEND, xQty)));
}

void TPromoList::clear()
{
    for (const auto &item : itemList)
        item->clearTmp();
}

void TPromoList::getPOSME(const QString &xDate, const QString &xKind, bool mustEnabled)
{
    QString sql
        = u"SELECT A.*,MB002,MB080,MB097,C.MA003 AS ME101C FROM POSME AS A  LEFT JOIN INVMB AS B ON "
          u"A.MB001=B.MB001  LEFT JOIN INVMA AS C ON C.MA002=ME101 AND C.MA001='1'  WHERE KIND=:KIND AND "
          u"DATE1<=:DATEA AND DATE2>=:DATE2  "_s;
    QVariantList terms { xKind, xDate, xDate };
    if (mustEnabled) {
        sql += u" AND ENABLE=:EN "_s;
        terms << u"Y"_s;
    }
    TADOQuery &query = m_dm->Query1;
    if (!m_dm->JustDoSQL(&query, sql, terms, 0, false, false))
        return;
    QList<std::shared_ptr<TPOSMEObj>> items;
    for (query.first(); !query.eof(); query.next()) {
        auto item = std::make_shared<TPOSMEObj>();
        item->clear();
        item->assignBase(query);
        items << item;
    }
    query.close();
    if (items.isEmpty())
        return;
    itemList = items;
    listLength = int(items.size());
}
