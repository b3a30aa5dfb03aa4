// SalesSlipRules: the import of a quotation and of a lending document into the
// slip being entered.
#include "sales/SalesSlipRules.h"
#include "sales/SalesSlipSupport.h"

#include "core/DataSetHelpers.h"
#include "platform/Errors.h"
#include "platform/TrimText.h"

#include <QScopeGuard>

using namespace Qt::StringLiterals;

namespace {

// Written to TH017 when TH017C is Y or T and the source gives no lot. A quotation line gets it
// whenever the flag is set, a lending line only if its own lot is empty.
const QString kImportLotPlaceholder = u"********************"_s;

} // namespace

// ----- import of a quotation

void SalesSlipRules::CopyFromCOPTA()
{
    // The validators that test G_Valid2 return at once while it is off, so customer defaults do
    // not replace what the quotation brings. The guard covers the early returns and exceptions; it
    // also resets G_Valid, which the line step switches off for a while. Both flags end up true,
    // whatever they were at the start.
    G_Valid2 = false;
    const auto restore = qScopeGuard([this] {
        G_Valid = true;
        G_Valid2 = true;
    });
    const QVariantList head = QueryRows(u"COPTA"_s, u"V05"_s, { F001002.value(1), F001002.value(2) });
    if (head.isEmpty())
        return;
    const QVariantList h = head.first().toList();
    const auto put = [&](const QString &xName, int xPos) { Put(xName, salesslip::textAt(h, xPos)); };

    for (const auto &[name, pos] : { std::pair { u"TG004"_s, 3 }, { u"TG004C1"_s, 25 }, { u"TG005"_s, 27 },
             { u"TG005C1"_s, 34 }, { u"TG006"_s, 4 }, { u"TG006C1"_s, 35 }, { u"TG008"_s, 28 },
             { u"TG009"_s, 33 }, { u"TG011"_s, 6 } })
        put(name, pos);
    // Both calls read TG011 from the row and so must follow the list above. The rate is not taken
    // from the quotation: it is read anew for the slip's own date in TG042.
    Validate_CMSMF();
    DefaultTG012();
    // MA065C has to be in the row before the office query below, which reads it back from there.
    put(u"MA065C"_s, 49);
    put(u"MA084C"_s, 50);
    put(u"MA066C"_s, 53);
    const bool invoiceAtOffice = salesslip::textAt(h, 50) == u"Y"_s,
               collectAtOffice = salesslip::textAt(h, 53) == u"Y"_s;
    if (invoiceAtOffice || collectAtOffice) {
        // Without a head-office record these columns stay as they were.
        const QVariantList office = Check(u"COPMA"_s, u"V03"_s, QVariantList { S(u"MA065C"_s) });
        if (Found(office)) {
            // The two flags are handled apart, as in the validator of TG004: one brings the four
            // invoice columns, the other TG026 with its name. Here the name is written too, since
            // the validator that would fetch it is switched off.
            if (invoiceAtOffice) {
                Put(u"TG007"_s, office.value(2).toString());
                Put(u"TG015"_s, office.value(13).toString());
                Put(u"TG018"_s, office.value(14).toString());
                Put(u"TG019"_s, office.value(15).toString());
            }
            if (collectAtOffice) {
                Put(u"TG026"_s, office.value(11).toString());
                Put(u"TG026C1"_s, office.value(21).toString());
            }
        }
    } else {
        // The quotation's own values are taken when neither flag is Y.
        for (const auto &[name, pos] : { std::pair { u"TG007"_s, 5 }, { u"TG015"_s, 40 }, { u"TG018"_s, 42 },
                 { u"TG019"_s, 43 }, { u"TG026"_s, 44 }, { u"TG026C1"_s, 54 } })
            put(name, pos);
    }
    // Last resort after both branches: the code of TG006 and its name are used when TG026 is still
    // empty. A value found above is not replaced.
    if (S(u"TG026"_s).isEmpty() && !S(u"TG006"_s).isEmpty()) {
        Put(u"TG026"_s, S(u"TG006"_s));
        Put(u"TG026C1"_s, S(u"TG006C1"_s));
    }

    // An empty kind becomes 2, the same default the validator of TG004 uses when it finds no
    // customer.
    Put(u"TG016"_s, salesslip::textAt(h, 41).isEmpty() ? u"2"_s : salesslip::textAt(h, 41));
    put(u"TG017"_s, 21);
    for (const auto &[name, value] :
        { std::pair { u"TG022"_s, u"0"_s }, { u"TG023"_s, u"N"_s }, { u"TG024"_s, u"N"_s } })
        Put(name, value);
    put(u"TG027"_s, 19);
    put(u"TG028"_s, 20);
    for (const auto &[name, value] : { std::pair { u"TG030"_s, u"N"_s }, { u"TG031"_s, u"1"_s },
             { u"TG032"_s, u"0"_s }, { u"TG034"_s, u"N"_s }, { u"TG036"_s, u"N"_s }, { u"TG037"_s, u"N"_s } })
        Put(name, value);
    // Filing follows the date of the slip and not that of the quotation: a TG042 of 20240315 gives
    // 202403.
    Put(u"TG038"_s, S(u"TG042"_s).left(6));
    Put(u"TG039"_s, QString());
    Put(u"TG040"_s, QString());
    Put(u"TG041"_s, u"0"_s);
    // Must stay behind the write of TG017, whose validator sets TG044 from the kind or Sys(4) even
    // while G_Valid2 is off.
    Put(u"TG044"_s, NumText(salesslip::numberAt(h, 23)));
    put(u"TG047"_s, 10);
    Put(u"TG061"_s, salesslip::textAt(h, 45).isEmpty() ? u"N"_s : salesslip::textAt(h, 45));
    for (const auto &[name, pos] : { std::pair { u"MA087C"_s, 46 }, { u"MA089C"_s, 47 }, { u"MA093C"_s, 48 },
             { u"TG066"_s, 51 }, { u"TG072"_s, 52 } })
        put(name, pos);

    const QVariantList rows = QueryRows(
        u"COPTB"_s, u"V03"_s, { F001002.value(1), F001002.value(2), S(u"TG042"_s), S(u"TG042"_s) });
    // The header is already filled by now and stays so when the quotation has no lines to bring.
    if (rows.isEmpty())
        return;
    // The callback fills one new line from one row of the answer. Its order matters, because later
    // steps read back what earlier ones wrote: TH017C for the lot, quantity and unit for the
    // conversions, price and factor for the amount.
    AppendImportedLines(rows, false, [&](const QVariantList &r) {
        const auto putD = [&](const QString &xName, int xPos) { PutD(xName, salesslip::textAt(r, xPos)); };
        for (const auto &[name, pos] : { std::pair { u"TH004"_s, 3 }, { u"TH004C1"_s, 21 },
                 { u"TH004C2"_s, 23 }, { u"TH004C3"_s, 24 }, { u"TH004C4"_s, 25 }, { u"TH004C5"_s, 26 },
                 { u"TH004C6"_s, 28 }, { u"TH004C"_s, 19 }, { u"TH017C"_s, 20 }, { u"TH005"_s, 4 },
                 { u"TH006"_s, 5 }, { u"TH008"_s, 6 }, { u"TH009"_s, 7 } })
            putD(name, pos);
        PutD(u"TH010"_s, u"0"_s);
        putD(u"TH011"_s, 13);
        putD(u"TH012"_s, 8);
        if (D(u"TH017C"_s) == u"Y"_s || D(u"TH017C"_s) == u"T"_s)
            PutD(u"TH017"_s, kImportLotPlaceholder);
        putD(u"TH019"_s, 22);
        PutD(u"TH020"_s, u"N"_s);
        PutD(u"TH021"_s, u"N"_s);
        putD(u"TH024"_s, 14);
        // An empty factor counts as 1, since TH013 below is multiplied by it and would otherwise
        // become 0.
        PutD(u"TH025"_s, salesslip::textAt(r, 29).isEmpty() ? u"1"_s : NumText(salesslip::numberAt(r, 29)));
        PutD(u"TH026"_s, u"N"_s);
        PutD(u"TH031"_s, u"1"_s);
        // These members mirror the line's quantities and are refreshed here from the values just
        // written.
        FTH008 = DF(u"TH008"_s);
        FTH024 = DF(u"TH024"_s);
        putD(u"TH018"_s, 11);

        // The warehouse of the item in the plant; else the new line's default.
        if (!D(u"TH004"_s).isEmpty()) {
            const QVariantList store
                = Check(u"CMSMC"_s, u"V02"_s, QVariantList { S(u"TG010"_s), salesslip::textAt(r, 17) });
            // G_Valid2 is already off; G_Valid joins it just for the warehouse columns. If a write
            // throws, the guard at the top sets it back.
            G_Valid = false;
            if (Found(store)) {
                // Mind the positions: this answer has TH007 at 2 and TH007C at 1, while the plant
                // answer below has them the other way round. If neither query finds a record, the
                // line keeps the warehouse it started with.
                PutD(u"TH007"_s, store.value(2).toString());
                PutD(u"TH007C"_s, store.value(1).toString());
            } else {
                const QVariantList plant = Check(u"CMSMC"_s, u"V06"_s, QVariantList { S(u"TG010"_s) });
                if (Found(plant)) {
                    PutD(u"TH007"_s, plant.value(1).toString());
                    PutD(u"TH007C"_s, plant.value(2).toString());
                }
            }
            G_Valid = true;
        }
        // Price times pricing quantity times factor, so TH012 and TH025 must be set by now. With a
        // price of 50, a pricing quantity of 10 and a factor of 0.9 the amount is 450.
        PutD(u"TH013"_s, NumText(DF(u"TH012"_s) * PricingQty() * DF(u"TH025"_s)));
        if (Sys(24) == u"3"_s) {
            putD(u"TH041"_s, 27);
            // The unit in TH041 must be written first, as both conversions read it from the line.
            // Other items get the unit but no converted quantities.
            if (D(u"TH004C6"_s) == u"Y"_s) {
                G_Valid = false;
                PutD(u"TH039"_s, NumText(UnitConvertOf(DF(u"TH008"_s), D(u"TH009"_s), D(u"TH041"_s))));
                PutD(u"TH040"_s, NumText(UnitConvertOf(DF(u"TH024"_s), D(u"TH009"_s), D(u"TH041"_s))));
                G_Valid = true;
            }
        }
    });
}

// ----- import of a lending document

void SalesSlipRules::CopyFromINVTF()
{
    // Same switching as in CopyFromCOPTA: the validators stay quiet while the document's values
    // are written, and both flags are true again on every way out.
    G_Valid2 = false;
    const auto restore = qScopeGuard([this] {
        G_Valid = true;
        G_Valid2 = true;
    });
    const QVariantList head
        = QueryRows(u"INVTF"_s, u"V02"_s, { F001002.value(1), F001002.value(2), u"13"_s });
    if (head.isEmpty())
        return;
    const QVariantList h = head.first().toList();
    const auto put = [&](const QString &xName, int xPos) { Put(xName, salesslip::textAt(h, xPos)); };

    for (const auto &[name, pos] :
        { std::pair { u"TG004"_s, 4 }, { u"TG004C1"_s, 24 }, { u"TG004C2"_s, 29 }, { u"TG005"_s, 6 },
            { u"TG005C1"_s, 25 }, { u"TG006"_s, 7 }, { u"TG006C1"_s, 26 }, { u"TG007"_s, 14 },
            { u"TG018"_s, 22 }, { u"TG019"_s, 23 }, { u"TG008"_s, 15 }, { u"TG009"_s, 16 }, { u"TG010"_s, 8 },
            { u"TG010C1"_s, 27 }, { u"TG011"_s, 10 }, { u"TG011C1"_s, 28 } })
        put(name, pos);
    // Needs TG011 from the list above. The rate again comes from the slip's date and not from the
    // lending document.
    Validate_CMSMF();
    DefaultTG012();
    Put(u"TG013"_s, u"0"_s);
    Put(u"TG013C"_s, u"0"_s);
    Put(u"TG014"_s, QString());
    put(u"MA065C"_s, 37);
    put(u"MA084C"_s, 38);
    // Unlike the quotation, this document is tested for the invoice flag alone. If the office is
    // not found, TG007, TG018 and TG019 keep the values the document gave above, and TG015 keeps
    // what the slip had.
    if (salesslip::textAt(h, 38) == u"Y"_s) {
        const QVariantList office = Check(u"COPMA"_s, u"V03"_s, QVariantList { S(u"MA065C"_s) });
        if (Found(office)) {
            Put(u"TG007"_s, office.value(2).toString());
            Put(u"TG015"_s, office.value(13).toString());
            Put(u"TG018"_s, office.value(14).toString());
            Put(u"TG019"_s, office.value(15).toString());
        }
    } else {
        put(u"TG015"_s, 21);
    }

    Put(u"TG016"_s, salesslip::textAt(h, 30).isEmpty() ? u"2"_s : salesslip::textAt(h, 30));
    put(u"TG017"_s, 9);
    put(u"TG020"_s, 13);
    for (const auto &[name, value] : { std::pair { u"TG022"_s, u"0"_s }, { u"TG023"_s, u"N"_s },
             { u"TG024"_s, u"N"_s }, { u"TG025"_s, u"0"_s } })
        Put(name, value);
    // TG006 replaces TG026 even when that is already filled, whereas the quotation import uses it
    // only for an empty one.
    if (!S(u"TG006"_s).isEmpty()) {
        Put(u"TG026"_s, S(u"TG006"_s));
        Put(u"TG026C1"_s, S(u"TG006C1"_s));
    }
    for (const auto &[name, value] :
        { std::pair { u"TG027"_s, QString() }, { u"TG028"_s, QString() }, { u"TG029"_s, QString() },
            { u"TG030"_s, u"N"_s }, { u"TG031"_s, u"1"_s }, { u"TG032"_s, u"0"_s }, { u"TG034"_s, u"N"_s },
            { u"TG035"_s, QString() }, { u"TG036"_s, u"N"_s }, { u"TG037"_s, u"N"_s } })
        Put(name, value);
    Put(u"TG038"_s, S(u"TG042"_s).left(6));
    Put(u"TG039"_s, QString());
    Put(u"TG040"_s, QString());
    Put(u"TG041"_s, u"0"_s);
    // Written after TG017, whose validator would otherwise replace the document's value.
    Put(u"TG044"_s, NumText(salesslip::numberAt(h, 31)));
    put(u"TG047"_s, 32);
    Put(u"TG061"_s, salesslip::textAt(h, 33).isEmpty() ? u"N"_s : salesslip::textAt(h, 33));
    for (const auto &[name, pos] :
        { std::pair { u"MA087C"_s, 34 }, { u"MA089C"_s, 35 }, { u"MA093C"_s, 36 }, { u"TG072"_s, 39 } })
        put(name, pos);

    const QVariantList rows
        = QueryRows(u"INVTG"_s, u"V02"_s, { F001002.value(1), F001002.value(2), u"13"_s });
    if (rows.isEmpty())
        return;
    // A slip type that checks orders takes only lending lines with an order reference.
    const bool needsOrder = S(u"TG001C2"_s) == u"Y"_s;
    const auto skip = [&](const QVariantList &r) {
        // One missing part is enough to drop the line: with positions 13 and 14 filled and 15
        // empty it is left out. When the slip type does not ask for orders, nothing is skipped.
        // The same three positions become TH014 to TH016.
        return needsOrder
            && (salesslip::textAt(r, 13).isEmpty() || salesslip::textAt(r, 14).isEmpty()
                || salesslip::textAt(r, 15).isEmpty());
    };
    AppendImportedLines(
        rows, true,
        [&](const QVariantList &r) {
            const auto putD
                = [&](const QString &xName, int xPos) { PutD(xName, salesslip::textAt(r, xPos)); };
            for (const auto &[name, pos] : { std::pair { u"TH004"_s, 3 }, { u"TH004C1"_s, 30 },
                     { u"TH004C2"_s, 31 }, { u"TH004C3"_s, 32 }, { u"TH004C4"_s, 33 }, { u"TH004C5"_s, 34 },
                     { u"TH004C6"_s, 35 }, { u"TH017C"_s, 27 }, { u"TH004C"_s, 28 }, { u"TH005"_s, 4 },
                     { u"TH006"_s, 5 }, { u"TH007"_s, 7 }, { u"TH007C"_s, 26 }, { u"TH009"_s, 9 } })
                putD(name, pos);
            PutD(u"TH010"_s, u"0"_s);
            for (const auto &[name, pos] : { std::pair { u"TH011"_s, 10 }, { u"TH012"_s, 11 },
                     { u"TH014"_s, 13 }, { u"TH015"_s, 14 }, { u"TH016"_s, 15 }, { u"TH017"_s, 16 } })
                putD(name, pos);
            // TH017 was filled from the document just above, so a real lot is kept and the
            // placeholder goes only into an empty one.
            if ((D(u"TH017C"_s) == u"Y"_s || D(u"TH017C"_s) == u"T"_s) && D(u"TH017"_s).isEmpty())
                PutD(u"TH017"_s, kImportLotPlaceholder);
            putD(u"TH018"_s, 18);
            putD(u"TH019"_s, 40);
            putD(u"TH016c"_s, 41);
            for (const auto &[name, value] : { std::pair { u"TH020"_s, u"N"_s }, { u"TH021"_s, u"N"_s },
                     { u"TH022"_s, QString() }, { u"TH023"_s, QString() }, { u"TH024"_s, u"0"_s } })
                PutD(name, value);
            // A text that is empty or no number, and a factor of 0 or less, are replaced by 1.
            // Otherwise TH013, which is multiplied by it, would come out as 0 or with the wrong
            // sign.
            bool rated = false;
            const double rate = salesslip::textAt(r, 29).toDouble(&rated);
            PutD(u"TH025"_s, rated && rate > 0 ? NumText(rate) : u"1"_s);
            for (const auto &[name, value] : { std::pair { u"TH026"_s, u"N"_s }, { u"TH027"_s, QString() },
                     { u"TH028"_s, QString() }, { u"TH029"_s, QString() } })
                PutD(name, value);
            putD(u"TH030"_s, 17);
            PutD(u"TH031"_s, u"1"_s);
            putD(u"TH032"_s, 0);
            putD(u"TH033"_s, 1);
            putD(u"TH034"_s, 2);

            // What is still outstanding on the lending line, without a lower limit.
            if (Sys(24) == u"2"_s)
                PutD(u"TH008"_s,
                    NumText(QtyAddOf(0, 0,
                        salesslip::textAt(r, 8) + u',' + NumText(-salesslip::numberAt(r, 19)) + u','
                            + NumText(-salesslip::numberAt(r, 20)))));
            else
                PutD(u"TH008"_s,
                    NumText(
                        salesslip::numberAt(r, 8) - salesslip::numberAt(r, 19) - salesslip::numberAt(r, 20)));
            // TH008 now holds position 8 less positions 19 and 20: 10, 3 and 2 give 5, while 10, 4
            // and 7 give -1, which is written as it is. The mirror member is taken after that, so
            // that it matches the line.
            FTH008 = DF(u"TH008"_s);
            // Must follow TH008, TH012 and TH025, or the amount would be worked out from values
            // the line had before the import.
            PutD(u"TH013"_s, NumText(DF(u"TH012"_s) * PricingQty() * DF(u"TH025"_s)));
            if (Sys(24) == u"3"_s) {
                putD(u"TH041"_s, 39);
                // Goes with the 0 written to TH024 above.
                PutD(u"TH040"_s, u"0"_s);
                // The outstanding quantity in the second unit comes from the row's own figures, in
                // the same way as TH008, and not by conversion as for a quotation: 20 less 5 and 3
                // gives 12.
                PutD(u"TH039"_s,
                    NumText(salesslip::numberAt(r, 36) - salesslip::numberAt(r, 37)
                        - salesslip::numberAt(r, 38)));
            }
        },
        skip);
}
