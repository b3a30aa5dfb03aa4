// SalesSlipRules: the quantity checks of a line before it is posted: stock,
// the maximum an order line still allows, the quantity still lent, packed
// quantities normalised, and the price floors.
#include "sales/SalesSlipRules.h"
#include "sales/SalesSlipSupport.h"

#include "core/DataSetHelpers.h"
#include "core/Global.h"
#include "core/NumberUtils.h"
#include "data/dmBase.h"
#include "platform/Errors.h"
#include "platform/TrimText.h"

#include <QScopeGuard>
#include <cmath>

using namespace Qt::StringLiterals;

namespace {

// Packed quantities B.s (B packages, s pieces in the first three decimals) with
// n pieces making d packages: small() counts pieces, pack() packs them again.
double small(double x, double n, double d)
{
    // With n 12 and d 1, 2.003 becomes 2 * 12 + 3 = 27 pieces. The result is not rounded, which is
    // left to pack().
    const double whole = std::trunc(x);
    return whole * n / d + (x - whole) * 1000;
}

double pack(double y, double n, double d)
{
    // The reverse step: 27 pieces with n 12 and d 1 give 2 packages and 3 left, so 2.003. n must
    // round to a nonzero integer because it is the divisor. Both parts of a negative count keep
    // the sign, so -27 gives -2.003.
    const qint64 units = qint64(std::nearbyint(y * d));
    const qint64 per = qint64(std::nearbyint(n));
    return double(units / per) + double(units % per) / 1000;
}

// Fills each "%-s" of the pattern with the next number in its shortest form.
QString fillNote(QString xPattern, const QList<double> &xValues)
{
    for (double value : xValues) {
        // The search starts at the front each time, which works because the mark just filled is
        // gone. Surplus values are dropped and surplus marks stay in the text.
        const qsizetype at = xPattern.indexOf(u"%-s"_s);
        if (at < 0)
            break;
        xPattern.replace(at, 3, QString::number(value, 'g', 15));
    }
    return xPattern;
}

} // namespace

// ----- stock

void SalesSlipRules::StockCheck()
{
    const QString mode = Sys(24);
    // Two packed quantities cannot simply be added: 1.008 and 1.008 would give 2.016, sixteen
    // pieces that were never carried into packages. With either one at 0 the plain sum is already
    // right.
    const double quantity = mode == u"2" && DF(u"TH008"_s) != 0 && DF(u"TH024"_s) != 0
        ? QtyAddOf(DF(u"TH008"_s), DF(u"TH024"_s), QString())
        : DF(u"TH008"_s) + DF(u"TH024"_s);
    const QVariant answer = Counter(u"StockCheck"_s,
        { D(u"TH004"_s), D(u"TH007"_s), quantity, D(u"TH009"_s), u"Y"_s, D(u"TH017"_s),
            DF(u"TH039"_s) + DF(u"TH040"_s) });
    const QVariantList list = answer.toList();
    // The counter may answer with a bare flag or with a list of flag, stock and packed stock. A
    // bare flag leaves the list empty, and the stock figures are then read from missing entries.
    const QString flag
        = answer.typeId() == QMetaType::QVariantList ? list.value(0).toString() : answer.toString();
    const bool short_ = flag == u"E" || flag == u"W";
    const QString stockMode = Sys(26);
    const bool packed = mode == u"3";
    // For a typed line the shortage is shown at once. Flag E stops the post under stock mode 1,
    // while stock mode 2 turns both E and W into a warning.
    if (G_Valid2) {
        if (stockMode == u"1" && flag == u"E") {
            Msg(u"E"_s, packed ? u"100390"_s : u"100341"_s, { QString() });
            G_Valid = true;
            throw plat::Abort();
        }
        if ((stockMode == u"1" && flag == u"W") || (stockMode == u"2" && short_))
            Msg(u"W"_s, packed ? u"100091"_s : u"100084"_s, { QString() });
        return;
    }
    QString kind;
    if (stockMode == u"1" && flag == u"E")
        kind = u"E"_s;
    else if ((stockMode == u"1" && flag == u"W") || (stockMode == u"2" && short_))
        kind = u"W"_s;
    if (kind.isEmpty())
        return;
    // StockCheck_ForCopy prints these members as the original quantities, so they are taken before
    // it can overwrite the fields with 0.
    if (FIsCopySelf) {
        FTH008 = DF(u"TH008"_s);
        FTH024 = DF(u"TH024"_s);
        if (packed) {
            FTH039 = DF(u"TH039"_s);
            FTH040 = DF(u"TH040"_s);
        }
    }
    StockCheck_ForCopy(
        kind, salesslip::toNumber(list.value(1)), packed ? salesslip::toNumber(list.value(2)) : 0);
}

void SalesSlipRules::StockCheck_ForCopy(const QString &xMsg, double StockNum, double stockNum2)
{
    const QString note = Sys(24) == u"3"
        ? fillNote(
            u"庫存數量 [ %-s ] 不足，庫存包裝數量 [%-s]不足 ；原數量: %-s ，原贈品量: %-s ，包裝數量: %-s ，贈/備品包裝量: %-s"_s,
            { StockNum, stockNum2, FTH008, FTH024, FTH039, FTH040 })
        : fillNote(u"庫存數量 [ %-s ] 不足；原數量: %-s ，原贈品量: %-s "_s, { StockNum, FTH008, FTH024 });
    PutD(u"TH018"_s, note);
    // An E shortage keeps the copied line but empties its quantities and amount; a W shortage
    // leaves them and adds the note alone.
    if (xMsg == u"E")
        for (const QString &name : { u"TH008"_s, u"TH024"_s, u"TH013"_s, u"TH039"_s, u"TH040"_s })
            PutD(name, u"0"_s);
}

// ----- the order line's maximum

QVariantList SalesSlipRules::CountMaxQty()
{
    // Positions 0 and 1 are the quantity and gift maximum with the over-delivery rate, 2 and 3 the
    // same without it, and 4 to 7 repeat this for packaging quantities. Without an order line all
    // eight stay 0.
    QVariantList result(8, 0.0);
    if (D(u"TH014"_s).isEmpty())
        return result;
    const QVariantList order = Check(u"COPTD"_s, u"V01"_s,
        QVariantList { D(u"TH014"_s), D(u"TH015"_s), D(u"TH016"_s), S(u"TG004"_s), S(u"TG010"_s),
            S(u"TG011"_s), S(u"TG017"_s) });
    if (!Found(order))
        return result;
    const auto at = [&order](int xAt) { return salesslip::toNumber(order.value(xAt)); };
    const QString orderUnit = plat::trim(order.value(7).toString());
    const double rate = DF(u"TH004C5"_s);
    const QString mode = Sys(24);
    const QString item = D(u"TH004"_s);
    const auto held = [&] {
        return Counter(u"CopOnHold"_s,
            { item, D(u"TH014"_s), D(u"TH015"_s), D(u"TH016"_s), QString(), QString(), u"N"_s, QString(),
                QString(), u"Y"_s })
            .toList();
    };
    double values[8] = {};
    if (mode != u"2" || D(u"TH011"_s).isEmpty()) {
        const QVariantList h = held();
        const double heldQty = salesslip::toNumber(h.value(0)), heldGift = salesslip::toNumber(h.value(1));
        // With 100 ordered, 40 delivered, 5 held and a rate of 0.1 this gives 110 - 40 - 5 = 65,
        // and values[2] gives 55. The rate applies to the ordered quantity, not to the remainder.
        values[0] = (rate + 1) * at(5) - at(6) - heldQty;
        values[1] = (rate + 1) * at(16) - at(17) - heldGift;
        values[2] = at(5) - at(6) - heldQty;
        values[3] = at(16) - at(17) - heldGift;
        // The order's figures are in its own unit, so they are converted before the line is
        // compared with them. The packaging figures are filled in after this step and are not
        // converted.
        if (orderUnit != D(u"TH009"_s))
            for (int i = 0; i < 4; ++i)
                if (values[i] != 0)
                    values[i] = UnitConvertOf(values[i], orderUnit, D(u"TH009"_s));
        if (mode == u"3") {
            const QVariantList p = Counter(u"CopOnHoldPack"_s,
                { item, D(u"TH014"_s), D(u"TH015"_s), D(u"TH016"_s), QString(), QString(), u"N"_s, QString(),
                    QString() })
                                       .toList();
            const double heldPack = salesslip::toNumber(p.value(0)),
                         heldGiftPack = salesslip::toNumber(p.value(1));
            values[4] = (rate + 1) * at(33) - at(34) - heldPack;
            values[5] = (rate + 1) * at(35) - at(36) - heldGiftPack;
            values[6] = at(33) - at(34) - heldPack;
            values[7] = at(35) - at(36) - heldGiftPack;
        }
    } else {
        const double n = at(28), d = at(29);
        if (n != 0 && d != 0) {
            const QVariantList h = held();
            // Packed figures are subtracted as pieces, since 2.003 - 0.005 would give 1.998 and
            // read as 998 pieces. With n 12 and d 1 it is 27 - 5 = 22 pieces, which pack() turns
            // into 1.010.
            const double O = small(at(5), n, d), OG = small(at(16), n, d);
            const double Dl = small(at(6), n, d), DG = small(at(17), n, d);
            const double H = small(salesslip::toNumber(h.value(0)), n, d),
                         HG = small(salesslip::toNumber(h.value(1)), n, d);
            values[2] = pack(O - Dl - H, n, d);
            values[3] = pack(OG - DG - HG, n, d);
            values[0] = pack((rate + 1) * O - Dl - H, n, d);
            values[1] = pack((rate + 1) * OG - DG - HG, n, d);
        }
    }
    for (int i = 0; i < 8; ++i)
        result[i] = RoundDec(3, values[i]);
    return result;
}

QVariantList SalesSlipRules::CheckTH008TH024QTY()
{
    // Without a complete order reference, or with TH004C4 other than Y, there is no limit: all
    // flags are true and the zeros beside them are not maxima.
    if (D(u"TH014"_s).isEmpty() || D(u"TH015"_s).isEmpty() || D(u"TH016"_s).isEmpty()
        || D(u"TH004C4"_s) != u"Y")
        return { true, true, 0.0, 0.0, 0.0, 0.0, true, true, 0.0, 0.0, 0.0, 0.0 };
    const bool packedMode = Sys(24) == u"2";
    const auto normalised = [&](const QString &xName) {
        const double value = DF(xName);
        return packedMode && salesslip::hasFraction(value) ? QtyAddOf(value, 0, QString()) : value;
    };
    const double q = normalised(u"TH008"_s), g = normalised(u"TH024"_s);
    const QVariantList M = CountMaxQty();
    // The quantity this line already has in the database is added to the maximum, so with 60 still
    // allowed and 40 stored the line may hold 100. It is converted first if the user has changed
    // the unit.
    const auto saved = [&](const QString &xName) {
        const double value = DF(xName);
        if (value != 0 && D(u"TH009C"_s) != D(u"TH009"_s))
            return UnitConvertOf(value, D(u"TH009C"_s), D(u"TH009"_s));
        return value;
    };
    const auto plus = [&](double xMax, double xOwn) {
        return packedMode ? QtyAddOf(xMax, xOwn, QString()) : xMax + xOwn;
    };
    const double maxQ = plus(M.value(0).toDouble(), saved(u"TH008C"_s));
    const bool qtyOK = CompareFloat(q, maxQ) <= 0;
    bool giftOK = true;
    double maxG = 0;
    // For TH031 of 2 the gift quantity is not limited, and its maximum is reported as 0.
    if (D(u"TH031"_s) != u"2") {
        maxG = plus(M.value(1).toDouble(), saved(u"TH024C"_s));
        giftOK = CompareFloat(g, maxG) <= 0;
    }
    bool packOK = false, giftPackOK = false;
    double maxP = 0, maxGP = 0;
    if (Sys(24) == u"3") {
        maxP = M.value(4).toDouble() + DF(u"TH039C"_s);
        maxGP = M.value(5).toDouble() + DF(u"TH040C"_s);
        packOK = CompareFloat(DF(u"TH039"_s), maxP) <= 0;
        giftPackOK = CompareFloat(DF(u"TH040"_s), maxGP) <= 0;
    }
    // The remainders without the rate go out as CountMaxQty gave them, without the line's own
    // stored quantity; qryDetailBeforePost cuts copied lines to them.
    return { qtyOK, giftOK, maxQ, maxG, M.value(2), M.value(3), packOK, giftPackOK, maxP, maxGP, M.value(6),
        M.value(7) };
}

void SalesSlipRules::GetBodyOldTH008()
{
    if (!qryDetail || !qryDetail->findField(u"TH008C"_s))
        return;
    double value = 0;
    const TField *flag = qryDetail->findField(u"FLAG"_s);
    // A new slip, a line without TH016 or a line flagged -1 has no stored quantity to look up, so
    // TH008C becomes 0.
    if (!Inserting() && !D(u"TH016"_s).isEmpty() && !(flag && flag->asString() == u"-1")) {
        const QVariantList answer = Check(u"COPTH"_s, u"V10"_s,
            QVariantList { S(u"TG001"_s), S(u"TG002"_s), D(u"TH014"_s), D(u"TH015"_s), D(u"TH016"_s) });
        if (Found(answer))
            value = salesslip::toNumber(answer.value(1));
    }
    if (DF(u"TH008C"_s) != value)
        PutD(u"TH008C"_s, NumText(value));
}

// ----- the lending line's remaining quantity

void SalesSlipRules::CheckTH008TG009()
{
    // An incomplete lending reference means there is nothing to compare. Exceeding the remainder
    // gives a warning and does not stop the post.
    const QString type = D(u"TH032"_s), number = D(u"TH033"_s), line = D(u"TH034"_s);
    if (type.isEmpty() || number.isEmpty() || line.isEmpty())
        return;
    const QVariantList lent = Check(u"INVTG"_s, u"V01"_s, QVariantList { type, number, line });
    if (!Found(lent))
        return;
    const auto at = [&lent](int xAt) { return salesslip::toNumber(lent.value(xAt)); };
    const QString unit = plat::trim(lent.value(7).toString());
    const auto inLendingUnit = [&](double xValue) {
        return D(u"TH009"_s) != unit ? UnitConvertOf(xValue, D(u"TH009"_s), unit) : xValue;
    };
    const QString mode = Sys(24);
    double remaining = 0, remainingPack = 0;
    bool over = false;
    if (mode != u"2" || plat::trim(lent.value(8).toString()).isEmpty()) {
        // With 100 lent and 30 and 20 already used up, 50 remain; TH008 of 45 plus TH024 of 6
        // makes 51 and warns, while exactly 50 passes.
        remaining = at(6) - at(19) - at(20);
        remainingPack = at(42) - at(43) - at(44);
        over = inLendingUnit(DF(u"TH008"_s)) + inLendingUnit(DF(u"TH024"_s)) > remaining
            || DF(u"TH039"_s) + DF(u"TH040"_s) > remainingPack;
    } else {
        const double n = at(46), d = at(47);
        if (n == 0 || d == 0)
            return;
        const double left = small(at(6), n, d) - small(at(19), n, d) - small(at(20), n, d);
        const double wanted
            = small(inLendingUnit(DF(u"TH008"_s)), n, d) + small(inLendingUnit(DF(u"TH024"_s)), n, d);
        over = wanted > left;
        // The comparison is made in pieces; packing and rounding serve the message alone.
        remaining = RoundDec(3, pack(left, n, d));
    }
    if (!over)
        return;
    if (mode == u"3")
        Msg(u"W"_s, u"100121"_s, { NumText(remaining), NumText(remainingPack) });
    else
        Msg(u"W"_s, u"100122"_s, { NumText(remaining) });
}

// ----- packed quantities

void SalesSlipRules::DoQtyAdd(const QString &mName)
{
    if (!G_Valid2)
        return;
    // G_Valid is off while the quantity is written back. The guard sets it to true on each later
    // return, whatever its value was before.
    G_Valid = false;
    const auto on = qScopeGuard([this] { G_Valid = true; });
    if (Sys(24) != u"2")
        return;
    const double value = DF(mName);
    if (!salesslip::hasFraction(value))
        return;
    const double normal = QtyAddOf(value, 0, QString());
    // The names are compared in upper case, which is why the callers convert the field name first.
    // Other fields are left as typed.
    if (mName == u"TH008")
        PutD(u"TH008"_s, NumText(normal));
    else if (mName == u"TH024")
        qryDetail->fieldByName(u"TH024"_s).setAsFloat(normal);
}

// ----- price floors

void SalesSlipRules::DoPriceControl()
{
    const double q = PricingQty();
    const QVariant standard = Counter(u"SalesUnitPrice"_s,
        { D(u"TH004"_s), D(u"TH009"_s), S(u"TG011"_s), S(u"TG017"_s), M(u"TG012"_s).asString(),
            S(u"TG044"_s) });
    const double sp = salesslip::toNumber(
        standard.typeId() == QMetaType::QVariantList ? standard.toList().value(0) : standard);
    const double standardFloor = RoundDec(NumberLength[6], q * sp);
    const auto below = [this](double xFloor) { return CompareFloat(DF(u"TH013"_s), xFloor) < 0; };
    // Replaces price, factor and amount together so that they agree; TH025 goes to 1 because the
    // new price is taken in full.
    const auto reset = [this, q](double xPrice) {
        PutD(u"TH012"_s, NumText(xPrice));
        PutD(u"TH025"_s, u"1"_s);
        PutD(u"TH013"_s, NumText(q * xPrice));
    };
    if (D(u"TH004C2"_s) == u"Y") {
        bool unlinked = true;
        for (const QString &name : { u"TH014"_s, u"TH015"_s, u"TH016"_s, u"TH032"_s, u"TH033"_s, u"TH034"_s })
            unlinked = unlinked && D(name).isEmpty();
        if (unlinked) {
            const double cp = CounterNumber(u"CopUnitPrice"_s,
                { S(u"TG004"_s), D(u"TH004"_s), D(u"TH009"_s), S(u"TG011"_s), S(u"TG017"_s), S(u"TG042"_s), q,
                    S(u"TG044"_s) });
            // With TH004C3 of 0.1, quantity 10 and customer price 50 the floor is 450. An amount
            // of 440 is refused, or on a copied line replaced by price 50 and amount 500.
            if (below(RoundDec(NumberLength[6], (1 - DF(u"TH004C3"_s)) * q * cp))) {
                if (!FIsCopySelf)
                    Refuse(u"100343"_s, { QString() });
                reset(cp);
            }
        }
        // below() reads TH013 anew, so a customer price just set that lies under the standard
        // price is raised again here.
        if (below(standardFloor)) {
            if (!FIsCopySelf)
                Refuse(u"100548"_s, { QString() });
            reset(sp);
        }
    }
    // Refuse throws, so a typed line under the floor gets this far only when TH004C2 is not Y.
    if (!FIsCopySelf && Glb->CustomID != u"DORV" && below(standardFloor))
        Msg(u"W"_s, u"100115"_s, { QString() });
}
