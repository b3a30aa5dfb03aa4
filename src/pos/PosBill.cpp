/*
 * Works out a cashier bill kept in two datasets, the header in master and its lines in lines, with
 * Product holding the item last looked up. Item data is copied to a line, which then gets its
 * total, tax and points. Header sums come from a running difference while one line is edited
 * (QuickTotalInit, then QuickTotal) or from a full recount (RecountLines, then WriteTotals), and
 * DoCalc derives discount and payment amounts from them. PackageRefusal sets FTA056 and FTA057 for
 * the bill, and CountDetailTax reads the latter. The refusal methods return an empty text when
 * there is no objection.
 */
#include "pos/PosBill.h"

#include "core/DataSetHelpers.h"
#include "core/Global.h"
#include "core/NowTexts.h"
#include "core/NumberUtils.h"
#include "data/OwnQuery.h"
#include "data/dmBase.h"
#include "platform/MessageService.h"
#include "platform/NumberText.h"
#include "pos/ItemLookup.h"

#include <QScopeGuard>
#include <cmath>

using namespace Qt::StringLiterals;
using plat::db::DataSetState;

namespace {

// The cashier's whole numbers: halves to the even neighbour.
double billRoundEven(double xValue)
{
    // nearbyint follows the current rounding mode, which by default gives 2 for 2.5 and 4 for 3.5.
    return std::nearbyint(xValue);
}

bool billDiffers(double a, double b)
{
    // Sums of binary fractions are seldom exact, so 0.1 + 0.2 and 0.3 have to count as equal here.
    return std::fabs(a - b) > 1e-9;
}

QString rowText(const TDataSet *xSet, const QString &xField)
{
    if (!xSet || !xSet->active() || xSet->isEmpty())
        return QString();
    TField *field = xSet->findField(xField);
    return field ? field->asString().trimmed() : QString();
}

} // namespace

QString TPosBill::FieldText(const TDataSet &xSet, const QString &xName)
{
    // The text comes back untrimmed, unlike that of M, MC and MA; callers that want it trimmed do
    // so themselves.
    TField *field = xSet.active() ? xSet.findField(xName) : nullptr;
    return field ? field->asString() : QString();
}

bool TPosBill::IsPlvOrOxar()
{
    return Glb->CustomID == u"PLV"_s || Glb->CustomID == u"OXAR"_s;
}

TPosBill::TPosBill(
    TdmBase *xDm, TDataSet &xMaster, TDataSet &xLines, TztClientDataSet &xProduct, PosBillHost &xHost)
    : dm(xDm), master(xMaster), lines(xLines), Product(xProduct), host(xHost)
{
}

// ----- texts

QString TPosBill::M(const QString &xField) const
{
    TField *field = master.active() ? master.findField(xField) : nullptr;
    return field ? field->asString().trimmed() : QString();
}

QString TPosBill::MC(const QString &xField) const
{
    return rowText(store, xField);
}

QString TPosBill::MA(const QString &xField) const
{
    return rowText(terminal, xField);
}

QString TPosBill::getPromoDate1() const
{
    // With RET_NEW "Y" the date is DATE1_O even when that is empty; there is no fall back to
    // DATE1.
    return M(u"RET_NEW"_s) == u"Y"_s ? M(u"DATE1_O"_s) : M(u"DATE1"_s);
}

QString TPosBill::Kind() const
{
    return dm->PosBillKind(&master);
}

void TPosBill::Message(const QString &xText) const
{
    plat::messages().setWaitCursor(false);
    dm->ShowMessage(xText);
}

bool TPosBill::Run(TADOQuery &xQuery, const QString &xSql, const QVariantList &xTerms)
{
    return dm->JustDoSQL(&xQuery, xSql, xTerms, 0, false, false);
}

bool TPosBill::Open(TztClientDataSet &xSet, const QString &xSql, const QVariantList &xTerms)
{
    // The set is closed before it gets another connection, and the error text is cleared so that
    // what it holds afterwards belongs to this call. The query runs only if preparing it
    // succeeded.
    xSet.close();
    xSet.setProviderConnection(connection ? connection : &dm->ADOConnection1);
    Glb->runSqlError.clear();
    return dm->PrepareSQL(&xSet, xSql, rebuildSql) && dm->RunCdsSQL(&xSet, xTerms, 0, false);
}

// ----- the edit guard and defaults

QString TPosBill::EditRefusal(bool xInvoiced) const
{
    // The order of the tests matters: manager mode lifts the invoice and EXPORT refusals, but the
    // return refusal stands before the manager exit and so holds for managers too.
    if (xInvoiced && !isManagerMode && !M(u"TAXNO"_s).isEmpty())
        return u"發票已列印!不可再輸入.請\"新增\"或\"作廢\"本帳單."_s;
    if (M(u"RET_GOOD"_s) == u"Y"_s && !M(u"POSNO_O"_s).isEmpty())
        return u"沖帳退貨收銀單或有退貨過收銀單不可修改."_s;
    if (isManagerMode)
        return QString();
    if (M(u"EXPORT"_s) == u"Y"_s)
        return u"已拋轉至後檯!不可再修改."_s;
    return QString();
}

void TPosBill::DefaultMaster(const QString &xDate, const QString &xTime)
{
    // A field that the dataset lacks is skipped, so the defaults also work with a narrower header.
    const auto set = [this](const QString &xField, const QString &xValue) {
        if (TField *field = master.findField(xField))
            field->setAsString(xValue);
    };
    set(u"STORENO"_s, PosSet.StoreNO);
    set(u"POSID"_s, PosSet.PosID);
    set(u"POSNO"_s, dm->GetPOSNO(u"POSTA"_s, u"STORENO,POSNO"_s, PosSet.StoreNO, xDate, PosSet.PosID));
    set(u"CLERKNO"_s, dm->FUserID);
    for (const QString &name : { u"EXPORT"_s, u"CANCEL"_s, u"CONFIRM"_s })
        set(name, u"N"_s);
    set(u"CUSLEVEL"_s, u"1"_s);
    set(u"DATE1"_s, xDate);
    for (const QString &name : { u"DISCOUNT"_s, u"PRICE"_s, u"TAX"_s })
        set(name, u"0"_s);
    set(u"TIME1"_s, xTime);
    set(u"INVKIND"_s, MA(u"KIND"_s));
    set(u"TG252"_s, u"0"_s);
    for (const QString &name : { u"TG257"_s, u"TG259"_s, u"TG263"_s, u"TG264"_s, u"TG271"_s, u"TG272"_s,
             u"RET_GOOD"_s, u"RET_NEW"_s })
        set(name, u"N"_s);
}

// Some of these values steer later steps: TB201 "N" lets PackageRefusal examine the line, TB207
// "N" puts its total among the other items in RecountLines, and an empty TB202 would make
// CountDetailTax stop before it writes a tax.
void TPosBill::DefaultHand()
{
    const auto set = [this](const QString &xField, const QString &xValue) {
        if (TField *field = lines.findField(xField))
            field->setAsString(xValue);
    };
    for (const QString &name :
        { u"CHGPRICE"_s, u"CANCEL"_s, u"CONFIRM"_s, u"ERROR"_s, u"TB200"_s, u"TB201"_s, u"TB207"_s })
        set(name, u"N"_s);
    set(u"TAX"_s, u"0.0"_s);
    set(u"TOTAL"_s, u"0.0"_s);
    set(u"QTY"_s, u"1"_s);
    set(u"TB202"_s, u"1"_s);
}

void TPosBill::LoadBonusRules(TDataSet &xPOSMS, const QString &xDate)
{
    // Without a valid "D" row these neutral values stay: no amount per point and a rate of 1.
    BonusOneDollar = 0;
    BonusDiscountRate = 1;
    if (!xPOSMS.active())
        return;
    for (xPOSMS.first(); !xPOSMS.eof(); xPOSMS.next()) {
        const auto v
            = [&xPOSMS](const QString &xName) { return xPOSMS.fieldByName(xName).asString().trimmed(); };
        // Both end dates are included. The dates are compared as text, which gives the right order
        // only if all three share one fixed-width format with the year first.
        if (v(u"MS014"_s) != u"Y"_s || v(u"MS004"_s) > xDate || xDate > v(u"MS005"_s))
            continue;
        // If several valid rows have the same kind, the last one read wins. The "E" row supplies
        // the rule number that CountLineBonus looks up.
        if (v(u"MS003"_s) == u"D"_s) {
            BonusOneDollar = xPOSMS.fieldByName(u"MS032"_s).asFloat();
            BonusDiscountRate = xPOSMS.fieldByName(u"MS037"_s).asFloat();
            FAutoBonusDiscount = v(u"MS036"_s) == u"Y"_s;
        } else if (v(u"MS003"_s) == u"E"_s) {
            FBonusCountID = v(u"MS001"_s);
        }
    }
}

// ----- item lookup

bool TPosBill::FindProduct(const QString &xCode)
{
    QString code = xCode;
    // The row already loaded is reused without a query when its MB001 or MB013 equals the code, so
    // its stock and price are those of the earlier lookup. A match on MB080 alone does query
    // again.
    if (Product.active() && !Product.isEmpty()
        && (TPosBill::FieldText(Product, u"MB001"_s) == code
            || TPosBill::FieldText(Product, u"MB013"_s) == code))
        return true;
    // Returns the number of rows, or -1 after a failed query, so that a failure is not taken for
    // an unknown code. The values must follow the parameter order of PosProductSQL: store, MB013,
    // MB080, MB001.
    const auto run = [this](QString &R, QString &U, const char *xLine) {
        Glb->runSqlError.clear();
        if (!dm->PrepareSQL(&Product, PosProductSQL(), rebuildSql)
            || !dm->RunCdsSQL(&Product, QVariantList { PosSet.StoreNO, R, U, R }, 0, false)) {
            Message(u"XXX 通知MIS,DoProduct() line "_s + QString::fromLatin1(xLine) + u" 有誤! "_s);
            return -1;
        }
        return Product.recordCount();
    };
    // A pass either returns or, after the cashier has picked a row, starts again with the picked
    // code.
    for (;;) {
        if (code.trimmed().isEmpty())
            return false;
        // U is searched in MB080 and R in MB013 and MB001; they are separate so that R can be made
        // to match nothing while U still carries the code.
        QString U = code.toUpper();
        QString R = U;
        // a 19-character code is only a second code for these customers
        if (TPosBill::IsPlvOrOxar() && code.size() == 19)
            R = u"@@@"_s;
        int rows = run(R, U, "1717");
        if (rows < 0)
            return false;
        if (rows == 0) {
            rows = run(R, U, "1728");
            return rows > 0;
        }
        if (rows > 1) {
            // Several items share the code. The cashier is asked to pick only if the line already
            // has an item; otherwise, or when nothing is picked, the first row by MB001 is taken.
            const QString lineItem
                = lines.active() ? TPosBill::FieldText(lines, u"INVMB001"_s).trimmed() : QString();
            if (!lineItem.isEmpty()) {
                Message(u"條碼重複!改開窗輸入條碼，再人工選品號!"_s);
                const QList<QVariantList> picked
                    = host.PickRows(u"INVMB"_s, u"W82"_s, QVariantList { PosSet.StoreNO, code }, false);
                if (!picked.isEmpty()) {
                    code = picked.first().value(1).toString();
                    continue;
                }
            }
            Product.first();
        }
        // the database compares without case and trailing blanks; the code must match exactly
        if (TPosBill::FieldText(Product, u"MB001"_s) == R || TPosBill::FieldText(Product, u"MB013"_s) == R
            || TPosBill::FieldText(Product, u"MB080"_s) == U)
            return true;
        rows = run(R, U, "1728");
        return rows > 0;
    }
}

void TPosBill::DoDefaultMB0XX(TDataSet *xProduct)
{
    if (!xProduct || !xProduct->active())
        return;
    // A column missing from xProduct leaves the line's field as it was.
    for (const QString &name :
        { u"MB002"_s, u"MB003"_s, u"MB004"_s, u"MB005"_s, u"MB007"_s, u"MB008"_s, u"MB013"_s, u"MB029"_s,
            u"MB047"_s, u"MB050"_s, u"MB080"_s, u"MB081"_s, u"MB090"_s, u"MB097"_s, u"MC007"_s })
        if (TField *source = xProduct->findField(name))
            SetField(lines.findField(name), source->asString(), false);
    // For this customer TB202 carries the item's own tax kind, which CountDetailTax reads.
    if (Glb->CustomID == u"RW_POS"_s)
        if (TField *source = xProduct->findField(u"MB201"_s))
            SetField(lines.findField(u"TB202"_s), source->asString(), false);
}

void TPosBill::DoHandTotal()
{
    // The product is stored unrounded: QTY 1.5 at PRICE 33 gives 49.5. Rounding comes later, in
    // CountDetailTax and WriteTotals.
    const double total = lines.fieldByName(u"QTY"_s).asFloat() * lines.fieldByName(u"PRICE"_s).asFloat();
    lines.fieldByName(u"TOTAL"_s).setAsString(plat::floatToStr(total));
}

// ----- line tax and points

void TPosBill::CountDetailTax()
{
    if (!lines.active())
        return;
    const QString tb202 = lines.fieldByName(u"TB202"_s).asString().trimmed();
    if (tb202.isEmpty())
        return;
    // Kind "4" survives only for RW_POS; for other customers the next step sets "1". On an RW_POS
    // bill with FTA057 "Y" the tax is 0 without any calculation.
    QString kind = tb202 == u"4"_s ? u"4"_s : u"1"_s;
    if (Glb->CustomID != u"RW_POS"_s) {
        kind = u"1"_s;
    } else if (FTA057 == u"Y"_s) {
        SetField(lines.findField(u"TAX"_s), u"0"_s, false);
        return;
    }
    const QString currency = Glb->SysValue.value(3).trimmed();
    const double rate = plat::strToFloatDef(Glb->SysValue.value(4).trimmed(), 0);
    // The tax is worked out on a whole amount, so a TOTAL of 99.5 is taxed as 100 and 100.5 as 100
    // too.
    const auto total = qint64(billRoundEven(lines.fieldByName(u"TOTAL"_s).asFloat()));
    QVariantList result;
    CalcTaxAmounts({ currency, currency, rate, kind, 1, 2, 2, total }, result);
    // The tax is the fourth value of the result; were it missing, value(3) would convert to 0.
    SetField(lines.findField(u"TAX"_s), plat::floatToStr(result.value(3).toDouble()), false);
}

void TPosBill::CountLineBonus()
{
    TField *points = lines.findField(u"BONUSCOUNT"_s);
    if (!points)
        return;
    // a recount reaches lines the tax left in browse
    if (lines.state() == DataSetState::Browse)
        lines.edit();
    if (!FBonusCountID.isEmpty() && !BonusLevel.isEmpty()) {
        QVariant out;
        dm->GetCheckData(nullptr, u"POSMT"_s, u"V01"_s,
            QVariantList { FBonusCountID, TPosBill::FieldText(lines, u"INVMB001"_s).trimmed() }, is3Tier,
            out);
        const QVariantList result = out.toList();
        // A first value above 0 means that the rule has an entry for this item. Otherwise the
        // points become 0 at the end of the method.
        if (result.value(0).toInt() > 0) {
            // BonusLevel must be one letter from A to D, which selects value 2 to 5 of the result.
            // Level "B" reads value(3); with 5 points per unit and QTY 2.5 that makes 12.5,
            // rounded to 12.
            const int level = BonusLevel.size() == 1 ? BonusLevel.at(0).unicode() - u'A' : -1;
            if (level < 0 || level > 3) {
                points->setAsFloat(0);
                return;
            }
            int perUnit = 0;
            if (!plat::tryStrToInt(result.value(2 + level).toString().trimmed(), perUnit))
                return; // a value that does not convert leaves the points
            points->setAsFloat(std::nearbyint(lines.fieldByName(u"QTY"_s).asFloat() * perUnit));
            return;
        }
    }
    points->setAsFloat(0);
}

// ----- derived amounts of the header

void TPosBill::DoCalc()
{
    // Amounts are derived only while the header is being edited, since writing a field needs that
    // state.
    if (!master.active() || !master.editing())
        return;
    const auto f = [this](const QString &xName) { return master.fieldByName(xName).asFloat(); };
    const auto i = [&](const QString &xName) { return billRoundEven(f(xName)); };
    // writes a field with a validation handler only when it changes, so the handlers settle
    const auto put = [this, &f](const QString &xName, double xValue) {
        if (billDiffers(f(xName), xValue))
            master.fieldByName(xName).setAsString(plat::floatToStr(xValue));
    };
    put(u"TOTAL"_s, i(u"PRICE"_s) - i(u"DISCOUNT"_s));
    put(u"PAYBILL"_s, i(u"TA052"_s) + i(u"TA066"_s));
    // DISCOUNT is rebuilt from its three parts, so TOTAL has to be taken again after it. With
    // PRICE 1000, TA050 50 and TA053 30, DISCOUNT is 80 and TOTAL 920.
    put(u"DISCOUNT"_s, i(u"TA050"_s) + i(u"TA051"_s) + i(u"TA053"_s));
    put(u"TOTAL"_s, f(u"PRICE"_s) - f(u"DISCOUNT"_s));
    const bool rwPos = Glb->CustomID == u"RW_POS"_s;
    if (M(u"RET_NEW"_s) == u"Y"_s) {
        if (rwPos) {
            put(u"PRICE_O"_s, 0);
            put(u"PRICE_D"_s, 0);
        } else {
            // PRICE_D is what the new bill comes to beyond the old one: TOTAL 1200 against PRICE_O
            // 1000 gives 200.
            put(u"PRICE_D"_s, f(u"TOTAL"_s) - f(u"PRICE_O"_s));
        }
    }
    const QString level = M(u"CUSLEVEL"_s);
    // These levels put the whole TOTAL on account. It must happen before PAYED is worked out,
    // which subtracts NOTPAYED.
    if (rwPos && (level == u"2"_s || level == u"3"_s || level == u"4"_s))
        put(u"NOTPAYED"_s, f(u"TOTAL"_s));
    double taxTotal = f(u"TOTAL"_s) - f(u"PAYBILL"_s);
    // When PRICE_O is not 0, only the difference less PAYBILL counts, and not below 0: PRICE_D 200
    // with PAYBILL 50 gives 150, with PAYBILL 300 it gives 0.
    if (billDiffers(f(u"PRICE_O"_s), 0)) {
        const double rest = f(u"PRICE_D"_s) - f(u"PAYBILL"_s);
        taxTotal = rest > 0 ? rest : 0;
    }
    master.fieldByName(u"TAXTOTAL"_s).setAsString(plat::floatToStr(taxTotal));
    // Cash is the remainder after the other means of payment, so it comes last: TOTAL 920, PAYBILL
    // 100 and CREDITCARD 300 leave 520.
    put(u"PAYED"_s,
        f(u"TOTAL"_s) - f(u"PAYBILL"_s) - f(u"TA063"_s) - f(u"TA055"_s) - f(u"CREDITCARD"_s)
            - f(u"NOTPAYED"_s));
}

// ----- running total

void TPosBill::QuickTotalInit(bool xInsert)
{
    // Remembers the header sums and the line's share in them before the line changes; QuickTotal
    // works from these figures.
    const auto h = [this](const QString &xName) { return master.fieldByName(xName).asFloat(); };
    FQuickOldTax = h(u"TAX"_s);
    FQuickOldPrice = h(u"PRICE"_s);
    FQuickOldTA054 = h(u"TA054"_s);
    // Switched off while the figures are gathered, so a QuickTotal call set off by the zeroing
    // below returns at once.
    FQuickOn = false;
    if (xInsert) {
        // A new line has no share in the header yet, so its old amounts are 0.
        FHandOldTax = FHandOldPrice = FHandOldBonusCount = 0;
        for (const QString &name : { u"TAX"_s, u"TOTAL"_s, u"BONUSCOUNT"_s })
            lines.fieldByName(name).setAsFloat(0);
    } else {
        FHandOldTax = lines.fieldByName(u"TAX"_s).asFloat();
        FHandOldPrice = lines.fieldByName(u"TOTAL"_s).asFloat();
        FHandOldBonusCount = lines.fieldByName(u"BONUSCOUNT"_s).asFloat();
    }
    FQuickOn = true;
}

// Replaces the line's old share in the header by its present one. With PRICE 500 and an old line
// TOTAL of 100, a new TOTAL of 150 gives 150 + (500 - 100) = 550. The remembered figures stay
// fixed, so repeated calls do not add up.
void TPosBill::QuickTotal()
{
    // only between a line's QuickTotalInit and its post, and on a bill in progress
    if (!FQuickOn || !master.editing())
        return;
    const auto l = [this](const QString &xName) { return lines.fieldByName(xName).asFloat(); };
    master.fieldByName(u"TAX"_s).setAsFloat(l(u"TAX"_s) + (FQuickOldTax - FHandOldTax));
    master.fieldByName(u"PRICE"_s).setAsFloat(l(u"TOTAL"_s) + (FQuickOldPrice - FHandOldPrice));
    master.fieldByName(u"TA054"_s).setAsFloat(l(u"BONUSCOUNT"_s) + (FQuickOldTA054 - FHandOldBonusCount));
}

// Sums the TAX, TOTAL and BONUSCOUNT of xLines afresh into the header; with no rows they become 0.
void TPosBill::HandSum(TDataSet &xLines)
{
    if (!master.editing() || !lines.active())
        return;
    double tax = 0, total = 0, points = 0;
    if (xLines.active() && !xLines.isEmpty()) {
        const plat::db::Bookmark mark = xLines.bookmark();
        xLines.disableControls();
        // The guard puts the cursor back and turns the controls on again even if reading a row
        // throws.
        const auto restore = qScopeGuard([&xLines, mark] {
            if (xLines.bookmarkValid(mark))
                xLines.gotoBookmark(mark);
            xLines.enableControls();
        });
        for (xLines.first(); !xLines.eof(); xLines.next()) {
            tax += xLines.fieldByName(u"TAX"_s).asFloat();
            total += xLines.fieldByName(u"TOTAL"_s).asFloat();
            points += xLines.fieldByName(u"BONUSCOUNT"_s).asFloat();
        }
    }
    master.fieldByName(u"TAX"_s).setAsFloat(tax);
    master.fieldByName(u"PRICE"_s).setAsFloat(total);
    master.fieldByName(u"TA054"_s).setAsFloat(points);
}

// ----- full recount

PosLineSums TPosBill::RecountLines()
{
    // Recounts tax and points line by line and posts the changes. The cursor is left after the
    // last line, as no bookmark is kept here.
    PosLineSums s;
    lines.disableControls();
    const auto restore = qScopeGuard([this] { lines.enableControls(); });
    for (lines.first(); !lines.eof(); lines.next()) {
        const double lineTotal = lines.fieldByName(u"TOTAL"_s).asFloat();
        // Quantities are rounded per line before they are added, so two lines of 0.5 count as 0
        // pieces.
        s.pieces += int(billRoundEven(lines.fieldByName(u"QTY"_s).asFloat()));
        s.items += 1;
        s.total += lineTotal;
        (lines.fieldByName(u"TB207"_s).asString() == u"Y"_s ? s.bonusItems : s.others) += lineTotal;
        // The tax goes through the host, and its result is read only after this call.
        host.CountDetailTax();
        s.tax += lines.fieldByName(u"TAX"_s).asFloat();
        CountLineBonus();
        s.points += lines.fieldByName(u"BONUSCOUNT"_s).asFloat();
        if (lines.editing())
            lines.post();
    }
    // The counts are also kept in members; WriteTotals takes the points from FTA054, not from the
    // sums passed to it, so it belongs after RecountLines.
    iPiece = s.pieces;
    iItem = s.items;
    FTA054 = s.points;
    return s;
}

void TPosBill::WriteTotals(const PosLineSums &xSums)
{
    if (!master.editing())
        master.edit();
    // Only the finished sum is rounded: lines of 10.4 and 10.4 give 20.8 and thus 21, where
    // rounding each line would give 20.
    master.fieldByName(u"TAX"_s).setAsFloat(billRoundEven(xSums.tax));
    master.fieldByName(u"TA054"_s).setAsFloat(FTA054);
    master.fieldByName(u"PRICE"_s).setAsFloat(billRoundEven(xSums.total));
}

QStringList TPosBill::PaymentSignErrors() const
{
    const auto f = [this](const QString &xName) { return master.fieldByName(xName).asFloat(); };
    QStringList errors;
    // Negative cash is accepted when it equals the whole TOTAL, as with -500 against -500; -200
    // against -500 is an error.
    if (f(u"PAYED"_s) < 0 && std::fabs(f(u"PAYED"_s) - f(u"TOTAL"_s)) > 1e-9)
        errors << u"錯誤!!![現金]金額小於零."_s;
    if (f(u"NOTPAYED"_s) < 0)
        errors << u"錯誤!!![記帳]金額小於零."_s;
    if (f(u"PAYBILL"_s) < 0)
        errors << u"錯誤!!![抵用券]金額小於零."_s;
    return errors;
}

QString TPosBill::FloorPriceRefusal(double xPrice) const
{
    if (Kind() == u"退貨重開"_s)
        return QString();
    // A floor of 0 means that there is none, and a price equal to the floor passes: with MB097 at
    // 100, 90 is refused and 100 is not.
    const double floor = lines.fieldByName(u"MB097"_s).asFloat();
    const QString code = TPosBill::FieldText(lines, u"MERCHTYPE"_s);
    // promotion codes from "Q" on are exempt
    if (floor > 0 && (code.isEmpty() || code.left(1) < u"Q"_s) && floor > xPrice)
        return u"錯誤 :"_s + TPosBill::FieldText(lines, u"MB002"_s).trimmed() + u" 單價 小於 業務底價..."_s;
    return QString();
}

// ----- package and tax kind of the bill

QString TPosBill::PackageRefusal()
{
    // The first item examined fixes the bill's package and tax kinds, and for RW_POS later items
    // must agree with them.
    const QString item = lines.fieldByName(u"INVMB001"_s).asString().trimmed();
    if (item.isEmpty() || lines.fieldByName(u"TB201"_s).asString() != u"N"_s)
        return QString();
    const bool rwPos = Glb->CustomID == u"RW_POS"_s;
    // For other customers the kinds are recorded once and later items are not compared, so no
    // query is needed.
    if (!rwPos && !FTA056.isEmpty())
        return QString();
    OwnQuery query = OwnQuery::company(*dm, u"Query5"_s);
    Run(query,
        rwPos ? u" SELECT MB052,MB090,MB201 FROM INVMB WHERE MB001=:MB001 "_s
              : u" SELECT MB052,MB090,MB108 FROM INVMB WHERE MB001=:MB001 "_s,
        QVariantList { item });
    const auto close = qScopeGuard([&query] { query.close(); });
    // An item that is not found gives empty texts and so counts as unpackaged and not of tax kind
    // "4".
    const bool found = query.active() && !query.isEmpty();
    const QString mb090 = found ? query.fieldByName(u"MB090"_s).asString().trimmed() : QString();
    const QString taxKind
        = found ? query.fieldByName(rwPos ? u"MB201"_s : u"MB108"_s).asString().trimmed() : QString();
    if (rwPos) {
        if (lines.state() == DataSetState::Browse)
            lines.edit();
        lines.fieldByName(u"TB202"_s).setAsString(taxKind);
    }
    // An empty FTA056 marks a bill without kinds yet. This item sets them in the members and the
    // header and cannot conflict with itself.
    if (FTA056.isEmpty()) {
        FTA056 = mb090.isEmpty() ? u"N"_s : u"Y"_s;
        FTA057 = taxKind == u"4"_s ? u"Y"_s : u"N"_s;
        if (master.state() == DataSetState::Browse)
            master.edit();
        master.fieldByName(u"TA056"_s).setAsString(FTA056);
        master.fieldByName(u"TA057"_s).setAsString(FTA057);
        return QString();
    }
    if (FTA056 == u"Y"_s && mb090.isEmpty())
        return u"XXX 此單為包裝收銀單，但此商品為散裝，請另外結帳 "_s;
    if (FTA056 == u"N"_s && !mb090.isEmpty())
        return u"XXX 此單為散裝收銀單，但此商品為包裝，請另外結帳 "_s;
    if (FTA057 == u"Y"_s && taxKind != u"4"_s)
        return u"XXX 此單為免稅收銀單，但此商品為內含稅，請另外結帳 "_s;
    if (FTA057 == u"N"_s && taxKind == u"4"_s)
        return u"XXX 此單為內含稅收銀單，但此商品為免稅，請另外結帳 "_s;
    return QString();
}

// ----- lot

void TPosBill::SetLot(const QString &xDate)
{
    // Fills TB209 with the item's lot: empty when MB022 is "N", the single lot found, the one
    // picked among several, or a row of asterisks. If Product is closed or lacks MB022, the search
    // still runs.
    TField *lot = lines.findField(u"TB209"_s);
    if (Product.active() && Product.findField(u"MB022"_s)
        && Product.fieldByName(u"MB022"_s).asString().trimmed() == u"N"_s) {
        SetField(lot, QString(), false);
        return;
    }
    const QString item = lines.fieldByName(u"INVMB001"_s).asString().trimmed();
    const QVariantList terms { item, xDate, M(u"STORENO"_s) };
    OwnQuery query = OwnQuery::company(*dm, u"Query4"_s);
    // Lots qualify when MF013 is blank or not before xDate. Those whose MF014*MF008 sums to 0 drop
    // out, as 5*1 and 5*-1 would.
    dm->JustDoSQL(&query,
        u"Select MF002,MF007,MF013,SUM(MF010*MF008) AS QTY,  SUM(MF014*MF008) AS PKG_QTY  from INVMF   "
        u"Left join CMSMC on MC001=MF007 "_s
            + u" Where  MF011='N' AND MF001=:MF001 and (   MF013 >=:MF013 or MF013='') AND :P4 IN (MF007,'') "_s
            + u" group by MF002,MF007,MF013 having SUM(MF014*MF008)<>0 order by MF013 "_s,
        terms, 0, false, rebuildSql);
    // Twenty asterisks stand for a lot that could not be determined, so the field differs from the
    // empty one of an item with MB022 "N".
    const QString none(20, u'*');
    const int rows = query.active() ? query.recordCount() : 0;
    if (rows == 0) {
        const QString text = u"警告! 品號:"_s + item + u"找不到可用批號 "_s;
        host.ShowTitle(text);
        Message(text);
        SetField(lot, none, false);
    } else if (rows == 1) {
        SetField(lot, query.fieldByName(u"MF002"_s).asString().trimmed(), false);
    } else {
        QString value = none;
        // The pick list gets the same terms as the query. A cancelled choice, or a row without a
        // second column, leaves the asterisks.
        const QList<QVariantList> picked = host.PickRows(u"INVMF"_s, u"001"_s, terms, false);
        if (!picked.isEmpty() && picked.first().size() > 1)
            value = picked.first().value(1).toString().trimmed();
        SetField(lot, value, false);
    }
}
