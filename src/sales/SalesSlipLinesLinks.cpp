// SalesSlipRules: a line's links to an order line (TH014-TH016) and to a
// lending line (TH032-TH034), and the line filled from the linked line.
#include "sales/SalesSlipRules.h"
#include "sales/SalesSlipSupport.h"

#include "core/DataSetHelpers.h"
#include "data/dmBase.h"
#include "platform/Errors.h"
#include "platform/TrimText.h"

#include <QScopeGuard>

using namespace Qt::StringLiterals;

namespace {
// Ties a sales line to an order line (TH014 to TH016) or a lending line (TH032 to TH034) and fills
// it from there. A change to an upper key empties the key below it, and the last key's validator
// looks up the linked line, refuses it with an Abort or copies its answer by fixed positions. The
// fills run with G_Valid off, so the item, unit and packing validators do not replace the copied
// values with their own. Quantities are what remains of the linked line, then the amount is
// computed, and CheckFTH004 finally resets the edit states from the filled columns.
QString column(const QVariantList &xAnswer, int xAt)
{
    return plat::trim(xAnswer.value(xAt).toString());
}

} // namespace

// Emptying the number sets off its validator, which empties the line number in turn. No flag is
// tested, so this also happens during fills: TH014, TH015 and TH016 must be written in that order
// or the later keys are lost.
void SalesSlipRules::qryDetailTH014Validate(TField &Sender)
{
    (void)Sender;
    PutD(u"TH015"_s, QString());
}

void SalesSlipRules::qryDetailTH015Validate(TField &Sender)
{
    PutD(u"TH016"_s, QString());
    const QString type = D(u"TH014"_s), number = plat::trim(Sender.asString());
    const QString headType = S(u"TG048"_s), headNumber = S(u"TG049"_s);
    // When the slip head names an order, lines may link to that order alone. The check waits until
    // both pairs are complete, so an emptied number passes.
    if (!headType.isEmpty() && !headNumber.isEmpty() && !type.isEmpty() && !number.isEmpty()
        && (type != headType || number != headNumber))
        Refuse(u"100347"_s, { QString() });
}

void SalesSlipRules::qryDetailTH016Validate(TField &Sender)
{
    const QString line = plat::trim(Sender.asString());
    if (!G_Valid2 || !G_Valid || line.isEmpty())
        return;
    // The head's values are part of the key, so an order line that exists but does not agree with
    // the slip is reported as not found.
    QVariantList keys { D(u"TH014"_s), D(u"TH015"_s), line, S(u"TG004"_s), S(u"TG010"_s), S(u"TG011"_s),
        S(u"TG017"_s) };
    const bool byProcess = S(u"MQ003C"_s) == u"28";
    if (byProcess)
        keys << S(u"TG060"_s);
    const QVariantList order = Check(u"COPTD"_s, byProcess ? u"V18"_s : u"V01"_s, keys);
    // Emptying the field enters this validator again, which returns at once on a blank line
    // number. The Abort then stops the entry before anything is copied.
    if (!Found(order)) {
        Msg(u"E"_s, u"100061"_s, { QString() });
        // Emptied before the refusal, so the line keeps no half link.
        SetField(&Sender, QString(), true);
        G_Valid = true;
        throw plat::Abort();
    }
    {
        G_Valid = false;
        const auto on = qScopeGuard([this] { G_Valid = true; });
        // Each pair names a column and its position in the answer; a change to the query's column
        // order has to be followed here.
        const QList<std::pair<QString, int>> fills { { u"TH004"_s, 1 }, { u"TH004C1"_s, 20 },
            { u"TH005"_s, 2 }, { u"TH006"_s, 3 }, { u"TH007"_s, 4 }, { u"TH016c"_s, 41 }, { u"TH018"_s, 23 },
            { u"TH004C2"_s, 24 }, { u"TH004C3"_s, 25 }, { u"TH004C4"_s, 26 }, { u"TH004C5"_s, 27 },
            { u"TH009"_s, 7 }, { u"TH011"_s, 15 }, { u"TH004C6"_s, 39 } };
        for (const auto &[name, at] : fills)
            PutD(name, column(order, at));
        const QString item = D(u"TH004"_s);
        // The first held value is taken off the quantity and the second off the gift quantity.
        const QVariantList held = Counter(u"CopOnHold"_s,
            { item, D(u"TH014"_s), D(u"TH015"_s), line, QString(), QString(), u"N"_s, QString(), QString(),
                u"Y"_s })
                                      .toList();
        GetBodyOldTH008();
        const double own = DF(u"TH008C"_s);
        if (Sys(24) == u"2") {
            // Mode "2" leaves the arithmetic to QtyAdd, so subtraction is expressed by sign:
            // ordered 100, used 30, held 20 and own 5 become "100,-30,-20,5".
            const QString list
                = QStringList { column(order, 5), NumText(-salesslip::toNumber(order.value(6))),
                      NumText(-salesslip::toNumber(held.value(0))), NumText(own) }
                      .join(u',');
            const QString gifts = QStringList { column(order, 16),
                NumText(-salesslip::toNumber(order.value(17))), NumText(-salesslip::toNumber(held.value(1))) }
                                      .join(u',');
            PutD(u"TH008"_s, NumText(QtyAddOf(0, 0, list)));
            PutD(u"TH024"_s, NumText(QtyAddOf(0, 0, gifts)));
        } else {
            // The same sum in plain numbers: 100 - 30 - 20 + 5 = 55. The line's own quantity from
            // TH008C is added back; gifts have no such term.
            PutD(u"TH008"_s,
                NumText(salesslip::toNumber(order.value(5)) - salesslip::toNumber(order.value(6))
                    - salesslip::toNumber(held.value(0)) + own));
            PutD(u"TH024"_s,
                NumText(salesslip::toNumber(order.value(16)) - salesslip::toNumber(order.value(17))
                    - salesslip::toNumber(held.value(1))));
        }
        PutD(u"TH012"_s, column(order, 8));
        // The rate multiplies the amount, so a blank one becomes 1 to leave the price
        // undiscounted. A stored 0 is kept.
        PutD(
            u"TH025"_s, column(order, 19).isEmpty() ? u"1"_s : NumText(salesslip::toNumber(order.value(19))));
        // Has to follow quantity, unit, price and rate, since it reads them all from the line.
        DefaultTH013();
        PutD(u"TH019"_s, column(order, 11));
        PutD(u"TH030"_s, column(order, 18));
        PutD(u"TH017C"_s, column(order, 21));
        PutD(u"TH004C"_s, column(order, 22));
        // The order does not supply a lot, and one left from an earlier item would not belong to
        // this one.
        PutD(u"TH017"_s, QString());
        PutD(u"TH020"_s, u"N"_s);
        PutD(u"TH021"_s, u"N"_s);
    }
    if (Sys(24) == u"3" && !D(u"TH014"_s).isEmpty() && !D(u"TH015"_s).isEmpty() && !line.isEmpty()) {
        const QVariantList packs = Counter(u"CopOnHoldPack"_s,
            { D(u"TH004"_s), D(u"TH014"_s), D(u"TH015"_s), line, QString(), QString(), u"N"_s, QString(),
                QString() })
                                       .toList();
        // G_Valid is off again because the packing validators would otherwise overwrite the
        // remaining quantities worked out above.
        G_Valid = false;
        const auto on = qScopeGuard([this] { G_Valid = true; });
        PutD(u"TH041"_s, column(order, 37));
        PutD(u"TH039"_s,
            NumText(salesslip::toNumber(order.value(33)) - salesslip::toNumber(order.value(34))
                - salesslip::toNumber(packs.value(0))));
        PutD(u"TH040"_s,
            NumText(salesslip::toNumber(order.value(35)) - salesslip::toNumber(order.value(36))
                - salesslip::toNumber(packs.value(1))));
    }
    // Last, because it reads TH004C1, TH004C and TH041. Called earlier, it would set the locks
    // from the previous item.
    CheckFTH004();
}

void SalesSlipRules::qryDetailTH032Validate(TField &Sender)
{
    (void)Sender;
    if (G_Valid2)
        PutD(u"TH033"_s, QString());
}

void SalesSlipRules::qryDetailTH033Validate(TField &Sender)
{
    (void)Sender;
    if (G_Valid2)
        PutD(u"TH034"_s, QString());
}

void SalesSlipRules::qryDetailTH034Validate(TField &Sender)
{
    const QString line = plat::trim(Sender.asString());
    if (!G_Valid || !G_Valid2 || line.isEmpty())
        return;
    const QVariantList lent
        = Check(u"INVTG"_s, u"V01"_s, QVariantList { D(u"TH032"_s), D(u"TH033"_s), line });
    // The lending line must agree with the slip in TG004, TG017, TG010 and TG011 and carry the
    // expected status values. When TG001C2 is "Y" it must also hold a complete order link in
    // positions 26 to 28, which are copied to TH014 to TH016 below.
    const bool accepted = Found(lent) && column(lent, 21) == u"1" && column(lent, 22) == S(u"TG004"_s)
        && column(lent, 23) == S(u"TG017"_s) && column(lent, 24) == S(u"TG010"_s)
        && column(lent, 25) == S(u"TG011"_s) && column(lent, 16) == u"13" && column(lent, 14) == u"Y"
        && column(lent, 15) == u"N"
        && (S(u"TG001C2"_s) != u"Y"
            || (!column(lent, 26).isEmpty() && !column(lent, 27).isEmpty() && !column(lent, 28).isEmpty()));
    if (!accepted) {
        Msg(u"E"_s, u"100061"_s, { QString() });
        SetField(&Sender, QString(), true);
        throw plat::Abort();
    }
    // Stays off for the whole fill. The guard switches it on again even if one of the writes
    // throws.
    G_Valid = false;
    const auto on = qScopeGuard([this] { G_Valid = true; });
    // Position -1 marks a column that is set to zero instead of copied. The three order keys stand
    // in key order because writing an upper one empties those below.
    const QList<std::pair<QString, int>> fills { { u"TH004"_s, 1 }, { u"TH004C1"_s, 35 }, { u"TH005"_s, 2 },
        { u"TH006"_s, 3 }, { u"TH007"_s, 5 }, { u"TH009"_s, 7 }, { u"TH010"_s, -1 }, { u"TH011"_s, 8 },
        { u"TH012"_s, 9 }, { u"TH014"_s, 26 }, { u"TH015"_s, 27 }, { u"TH016"_s, 28 }, { u"TH017"_s, 11 },
        { u"TH018"_s, 13 }, { u"TH019"_s, 49 }, { u"TH016c"_s, 50 } };
    for (const auto &[name, at] : fills)
        PutD(name, at < 0 ? u"0"_s : column(lent, at));
    PutD(u"TH020"_s, u"N"_s);
    PutD(u"TH021"_s, u"N"_s);
    PutD(u"TH022"_s, QString());
    PutD(u"TH023"_s, QString());
    PutD(u"TH024"_s, u"0"_s);
    const QList<std::pair<QString, int>> item { { u"TH004C2"_s, 38 }, { u"TH004C3"_s, 39 },
        { u"TH004C4"_s, 40 }, { u"TH004C5"_s, 41 }, { u"TH004C6"_s, 48 } };
    for (const auto &[name, at] : item)
        PutD(name, column(lent, at));
    const QVariant discount = lent.value(34);
    // A missing, zero or negative rate becomes 1, so a lending line without a discount is charged
    // at full price.
    PutD(u"TH025"_s,
        !discount.isNull() && !column(lent, 34).isEmpty() && salesslip::toNumber(discount) > 0
            ? NumText(salesslip::toNumber(discount))
            : u"1"_s);
    PutD(u"TH026"_s, u"N"_s);
    for (const QString &name : { u"TH027"_s, u"TH028"_s, u"TH029"_s })
        PutD(name, QString());
    PutD(u"TH030"_s, column(lent, 12));
    PutD(u"TH031"_s, u"1"_s);
    // What is still out on loan: 50 lent less 10 and 5 leaves 35. Mode "2" hands the same figures
    // to QtyAdd as signed values.
    if (Sys(24) == u"2")
        PutD(u"TH008"_s,
            NumText(QtyAddOf(0, 0,
                QStringList { column(lent, 6), NumText(-salesslip::toNumber(lent.value(19))),
                    NumText(-salesslip::toNumber(lent.value(20))) }
                    .join(u','))));
    else
        PutD(u"TH008"_s,
            NumText(salesslip::toNumber(lent.value(6)) - salesslip::toNumber(lent.value(19))
                - salesslip::toNumber(lent.value(20))));
    // Needs the price, unit, quantity and rate written above.
    PutD(u"TH013"_s, NumText(DF(u"TH012"_s) * PricingQty() * DF(u"TH025"_s)));
    if (Sys(24) == u"3") {
        PutD(u"TH039"_s,
            NumText(salesslip::toNumber(lent.value(42)) - salesslip::toNumber(lent.value(43))
                - salesslip::toNumber(lent.value(44))));
        PutD(u"TH040"_s, u"0"_s);
        PutD(u"TH041"_s, column(lent, 45));
    }
    DoMyTax();
    G_Valid = true;
    // Runs after TH004C1 and TH041 are in place, since the known-item flag and the packing locks
    // are taken from them.
    CheckFTH004();
}
