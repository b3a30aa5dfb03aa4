// SalesSlipRules: what a copied slip takes from its source, and the import of a
// sales order into the slip being entered.
#include "sales/SalesSlipRules.h"
#include "sales/SalesSlipSupport.h"

#include "core/DataSetHelpers.h"
#include "core/NowTexts.h"
#include "data/dmBase.h"
#include "platform/Errors.h"
#include "platform/TrimText.h"

#include <QScopeGuard>
#include <cmath>

using namespace Qt::StringLiterals;

namespace {

// Ignores case, so a list may hold mixed-case field names.
bool copyNameIn(const QString &xName, std::initializer_list<const char16_t *> xNames)
{
    for (const char16_t *name : xNames)
        if (xName.compare(QString::fromUtf16(name), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

} // namespace

// ----- copy of a sales slip

QVariant SalesSlipRules::MainDataToCopy(const QString &xField, const QVariant &xValue)
{
    // The single comparisons below are case-sensitive, so the name is brought to upper case first.
    const QString name = xField.toUpper();
    if (name == u"TG003"_s || name == u"TG042"_s)
        return NowYMD();
    // The first six characters are year and month: "20250314" gives "202503".
    if (name == u"TG038"_s)
        return NowYMD().left(6);
    // A null value here, unlike the empty text and the zero of the next groups.
    if (copyNameIn(name, { u"TG012", u"TG043", u"TG043C", u"TG069" }))
        return QVariant();
    if (copyNameIn(name,
            { u"TG014", u"TG021", u"TG048", u"TG049", u"TG050", u"TG051", u"TG067", u"TG067C", u"TG073",
                u"TG074", u"TG073C1", u"TG073C2", u"TG073C3", u"TG073C4" }))
        return QString();
    if (copyNameIn(name, { u"TG022", u"TG032", u"TG041", u"TG052", u"TG053", u"TG063", u"TG071" }))
        return 0;
    if (copyNameIn(name, { u"TG023", u"TG024", u"TG030", u"TG034", u"TG036", u"TG037", u"TG059", u"TG070" }))
        return u"N"_s;
    if (name == u"TG031"_s || name == u"TG068"_s)
        return u"1"_s;
    // A field not named above keeps the source's value, so a new column that must start fresh in a
    // copy has to be added to one of the lists.
    return xValue;
}

// Works like MainDataToCopy, for the lines: flags back to "N", texts emptied, amounts to zero, the
// rest taken over.
QVariant SalesSlipRules::DetailDataToCopy(const QString &xField, const QVariant &xValue)
{
    const QString name = xField.toUpper();
    if (copyNameIn(name, { u"TH020", u"TH021", u"TH026" }))
        return u"N"_s;
    if (copyNameIn(name, { u"TH027", u"TH028", u"TH029", u"TH009C", u"TH051" }))
        return QString();
    if (name == u"TH008C"_s || name == u"TH024C"_s)
        return u"0"_s;
    if (name == u"TH049"_s || name == u"TH050"_s)
        return 0;
    return xValue;
}

// ----- helpers of the imports

QVariantList SalesSlipRules::QueryRows(
    const QString &xKind, const QString &xItem, const QVariantList &xValues)
{
    QVariant rows;
    // A failed query and an answer that is no list both come back as no rows, so callers cannot
    // tell a failure from an empty result.
    if (!dm->DoGetData0(xKind, xItem, QString(), xValues, rows, Is3Tier)
        || rows.typeId() != QMetaType::QVariantList)
        return {};
    return rows.toList();
}

// Closes both edit states before the totals are worked out, then reopens the header so that the
// user can go on entering the slip. Header and lines are posted only if they are being edited.
void SalesSlipRules::FinishImport()
{
    if (salesslip::isEditState(qryMaster))
        qryMaster->post();
    if (salesslip::isEditState(qryDetail))
        qryDetail->post();
    CheckMainBodyTax();
    if (!salesslip::isEditState(qryMaster))
        qryMaster->edit();
}

// ----- import of a sales order

void SalesSlipRules::CopyFromCOPTC()
{
    // Switched off for the whole import, as the values come in one by one and the header is
    // incomplete in between.
    G_Valid2 = false;
    // Runs on each way out, early returns and exceptions included. It sets both switches to true
    // and does not bring back what they held before.
    const auto restore = qScopeGuard([this] {
        G_Valid = true;
        G_Valid2 = true;
    });
    // The same two key values fetch the header here and the lines further down.
    const QVariantList head = QueryRows(u"COPTC"_s, u"V04"_s, { F001002.value(1), F001002.value(2) });
    if (head.isEmpty())
        return;
    const QVariantList h = head.first().toList();
    // Positions refer to the columns of the V04 query, so a change of its column order has to be
    // followed in the numbers below.
    const auto put = [&](const QString &xName, int xPos) { Put(xName, salesslip::textAt(h, xPos)); };

    for (const auto &[name, pos] : { std::pair { u"TG004"_s, 3 }, { u"TG004C1"_s, 35 }, { u"TG004C2"_s, 40 },
             { u"TG005"_s, 4 }, { u"TG005C1"_s, 36 }, { u"TG006"_s, 5 }, { u"TG006C1"_s, 37 },
             { u"TG008"_s, 9 }, { u"TG009"_s, 10 }, { u"TG010"_s, 6 }, { u"TG010C1"_s, 38 },
             { u"TG011"_s, 7 }, { u"TG011C1"_s, 39 } })
        put(name, pos);
    // Follows the copied header fields, as do the default of TG012 and the fixed values after it.
    Validate_CMSMF();
    DefaultTG012();
    Put(u"TG013"_s, u"0"_s);
    Put(u"TG013C"_s, u"0"_s);
    Put(u"TG014"_s, QString());
    for (const auto &[name, pos] : { std::pair { u"MA065C"_s, 62 }, { u"MA084C"_s, 63 }, { u"MA066C"_s, 64 },
             { u"TG007"_s, 31 }, { u"TG015"_s, 32 }, { u"TG018"_s, 33 }, { u"TG019"_s, 34 },
             { u"TG026"_s, 57 }, { u"TG026C1"_s, 65 } })
        put(name, pos);
    // An order without TG026 takes over TG006 and its name, before the block below may replace
    // them.
    if (S(u"TG026"_s).isEmpty() && !S(u"TG006"_s).isEmpty()) {
        Put(u"TG026"_s, S(u"TG006"_s));
        Put(u"TG026C1"_s, S(u"TG006C1"_s));
    }
    // These are the positions just written to MA084C and MA066C. Each "Y" replaces its own group
    // of order values by those of the customer in MA065C: the first TG007, TG015, TG018 and TG019,
    // the second TG026 and its name. If that customer is not found, the order's values stay.
    if (salesslip::textAt(h, 63) == u"Y"_s || salesslip::textAt(h, 64) == u"Y"_s) {
        const QVariantList office = Check(u"COPMA"_s, u"V03"_s, QVariantList { S(u"MA065C"_s) });
        if (Found(office)) {
            if (salesslip::textAt(h, 63) == u"Y"_s) {
                Put(u"TG007"_s, office.value(2).toString());
                Put(u"TG015"_s, office.value(13).toString());
                Put(u"TG018"_s, office.value(14).toString());
                Put(u"TG019"_s, office.value(15).toString());
            }
            if (salesslip::textAt(h, 64) == u"Y"_s) {
                Put(u"TG026"_s, office.value(11).toString());
                Put(u"TG026C1"_s, office.value(21).toString());
            }
        }
    }

    // An order without a value at this position gets "2".
    Put(u"TG016"_s, salesslip::textAt(h, 54).isEmpty() ? u"2"_s : salesslip::textAt(h, 54));
    put(u"TG017"_s, 15);
    put(u"TG020"_s, 14);
    for (const auto &[name, value] : { std::pair { u"TG022"_s, u"0"_s }, { u"TG023"_s, u"N"_s },
             { u"TG024"_s, u"N"_s }, { u"TG025"_s, u"0"_s }, { u"TG027"_s, QString() },
             { u"TG028"_s, QString() }, { u"TG029"_s, QString() }, { u"TG030"_s, u"N"_s },
             { u"TG031"_s, u"1"_s }, { u"TG032"_s, u"0"_s }, { u"TG034"_s, u"N"_s },
             { u"TG035"_s, QString() }, { u"TG036"_s, u"N"_s }, { u"TG037"_s, u"N"_s } })
        Put(name, value);
    // Taken from the slip's own TG042, not from the order: "20250314" gives "202503".
    Put(u"TG038"_s, S(u"TG042"_s).left(6));
    Put(u"TG039"_s, QString());
    Put(u"TG040"_s, QString());
    Put(u"TG041"_s, u"0"_s);
    Put(u"TG044"_s, NumText(salesslip::numberAt(h, 55)));
    put(u"TG047"_s, 13);
    put(u"TG060"_s, 56);
    Put(u"TG061"_s, salesslip::textAt(h, 58).isEmpty() ? u"N"_s : salesslip::textAt(h, 58));
    for (const auto &[name, pos] : { std::pair { u"MA087C"_s, 59 }, { u"MA089C"_s, 60 }, { u"MA093C"_s, 61 },
             { u"TG066"_s, 17 }, { u"TG072"_s, 18 } })
        put(name, pos);

    // The order's advance receipt is offset on a directly settled slip type.
    const QVariantList advance = Check(u"ACRTA"_s, u"V07"_s,
        QVariantList { S(u"TG004"_s), S(u"TG004"_s), S(u"TG010"_s), S(u"TG011"_s), F001002.value(1),
            F001002.value(2), S(u"TG017"_s) });
    // The tolerance treats a rounding remainder as zero: 0.000000001 counts as no amount, 0.01
    // does. The lookup above had to wait until TG004, TG010, TG011 and TG017 were written, because
    // it uses them as keys.
    if (S(u"TG001C6"_s) == u"Y"_s && std::fabs(salesslip::numberAt(h, 66)) >= 1e-8) {
        put(u"TG048"_s, 0);
        put(u"TG049"_s, 1);
        // Without a matching receipt the order's key still stands in TG048 and TG049, while the
        // texts stay empty and the amounts are "0".
        const bool found = Found(advance);
        Put(u"TG050"_s, found ? advance.value(1).toString() : QString());
        Put(u"TG051"_s, found ? advance.value(2).toString() : QString());
        Put(u"TG052"_s, found ? advance.value(3).toString() : u"0"_s);
        Put(u"TG053"_s, found ? advance.value(4).toString() : u"0"_s);
    } else {
        // All six fields are reset, so nothing from an earlier import remains.
        Put(u"TG050"_s, QString());
        Put(u"TG051"_s, QString());
        Put(u"TG052"_s, u"0"_s);
        Put(u"TG053"_s, u"0"_s);
        Put(u"TG048"_s, QString());
        Put(u"TG049"_s, QString());
    }

    const QVariantList rows = QueryRows(u"COPTD"_s, u"V06"_s, { F001002.value(1), F001002.value(2) });
    // The header values stay in the slip, still unposted, as FinishImport is reached only through
    // AppendImportedLines.
    if (rows.isEmpty())
        return;
    // Sys(24) selects the quantity handling: "2" calculates with quantity texts through QtyAddOf,
    // "3" uses plain numbers and adds the pack quantities at the end, other values use plain
    // numbers alone.
    const bool packed = Sys(24) == u"2"_s;
    // The fill runs once per order line, between append and post. The true argument turns G_Valid2
    // on again before the closing checks and totals.
    AppendImportedLines(rows, true, [&](const QVariantList &r) {
        const auto putD = [&](const QString &xName, int xPos) { PutD(xName, salesslip::textAt(r, xPos)); };
        for (const auto &[name, pos] : { std::pair { u"TH004"_s, 3 }, { u"TH004C1"_s, 31 },
                 { u"TH004C2"_s, 32 }, { u"TH004C3"_s, 33 }, { u"TH004C4"_s, 34 }, { u"TH004C5"_s, 35 },
                 { u"TH004C6"_s, 41 }, { u"TH017C"_s, 29 }, { u"TH004C"_s, 30 }, { u"TH005"_s, 4 },
                 { u"TH006"_s, 5 }, { u"TH007"_s, 6 }, { u"TH007C"_s, 28 }, { u"TH009"_s, 9 } })
            putD(name, pos);
        PutD(u"TH010"_s, u"0"_s);
        for (const auto &[name, pos] : { std::pair { u"TH011"_s, 22 }, { u"TH012"_s, 10 }, { u"TH014"_s, 0 },
                 { u"TH015"_s, 1 }, { u"TH016"_s, 2 }, { u"TH016c"_s, 42 } })
            putD(name, pos);
        // Reads back the value written from position 29 above, so this has to come after that
        // loop. "Y" and "T" get the asterisk placeholder as lot number, other values an empty one.
        const QString lot = D(u"TH017C"_s);
        PutD(u"TH017"_s, lot == u"Y"_s || lot == u"T"_s ? u"********************"_s : QString());
        putD(u"TH018"_s, 19);
        putD(u"TH019"_s, 13);
        for (const auto &[name, value] : { std::pair { u"TH020"_s, u"N"_s }, { u"TH021"_s, u"N"_s },
                 { u"TH022"_s, QString() }, { u"TH023"_s, QString() } })
            PutD(name, value);
        PutD(u"TH025"_s, NumText(salesslip::numberAt(r, 25)));
        for (const auto &[name, value] : { std::pair { u"TH026"_s, u"N"_s }, { u"TH027"_s, QString() },
                 { u"TH028"_s, QString() }, { u"TH029"_s, QString() } })
            PutD(name, value);
        putD(u"TH030"_s, 26);
        PutD(u"TH031"_s, u"1"_s);
        for (const QString &name : { u"TH032"_s, u"TH033"_s, u"TH034"_s })
            PutD(name, QString());

        // The quantity still open on the order line, without a lower limit.
        const QString type = D(u"TH014"_s), number = D(u"TH015"_s), line = D(u"TH016"_s);
        // The held quantities are looked up by the full order key; a line lacking a part of it
        // gets no TH008 or TH024 from this block.
        const bool linked = !type.isEmpty() && !number.isEmpty() && !line.isEmpty();
        if (linked) {
            const QVariantList held = Counter(u"CopOnHold"_s,
                { D(u"TH004"_s), type, number, line, QString(), QString(), u"N"_s, QString(), QString(),
                    u"Y"_s })
                                          .toList();
            // The first value of the answer counts against the quantity, the second against the
            // gift quantity. A missing value counts as 0.
            const double heldQty = held.value(0).toDouble(), heldGift = held.value(1).toDouble();
            if (packed) {
                // With 100 at position 7, 30 at position 8 and 20 held, the text handed over is
                // "100,-30,-20".
                FTH008 = QtyAddOf(0, 0,
                    salesslip::textAt(r, 7) + u',' + NumText(-salesslip::numberAt(r, 8)) + u','
                        + NumText(-heldQty));
                FTH024 = QtyAddOf(0, 0,
                    salesslip::textAt(r, 23) + u',' + NumText(-salesslip::numberAt(r, 24)) + u','
                        + NumText(-heldGift));
            } else {
                // The same numbers give 100 - 30 - 20 = 50. With 90 at position 8 the result is
                // -10, and it is written as it stands.
                FTH008 = salesslip::numberAt(r, 7) - salesslip::numberAt(r, 8) - heldQty;
                FTH024 = salesslip::numberAt(r, 23) - salesslip::numberAt(r, 24) - heldGift;
            }
            PutD(u"TH008"_s, NumText(FTH008));
            PutD(u"TH024"_s, NumText(FTH024));
        }
        // Comes after the price, the rate and the quantities are in the line: TH012 10, a pricing
        // quantity of 50 and TH025 0.9 give 450.
        PutD(u"TH013"_s, NumText(DF(u"TH012"_s) * PricingQty() * DF(u"TH025"_s)));
        if (Sys(24) == u"3"_s) {
            const QVariantList held = Counter(u"CopOnHoldPack"_s,
                { D(u"TH004"_s), type, number, line, QString(), QString(), u"N"_s, QString(), QString() })
                                          .toList();
            // Off while the pack fields are written, so that they do not set off the checks tied
            // to this switch. If a write throws, AppendImportedLines turns it on again.
            G_Valid = false;
            putD(u"TH041"_s, 40);
            // Calculated like the open quantity, but from the pack columns: 10 at position 36, 4
            // at 37 and 1 held leave 5.
            PutD(u"TH039"_s,
                NumText(salesslip::numberAt(r, 36) - salesslip::numberAt(r, 37) - held.value(0).toDouble()));
            PutD(u"TH040"_s,
                NumText(salesslip::numberAt(r, 38) - salesslip::numberAt(r, 39) - held.value(1).toDouble()));
            G_Valid = true;
        }
    });
}

// Appends one line per row and lets xFill write its fields; xFill must not post, since the tax is
// worked out on the filled line first. An empty xSkip takes every row. Lines posted before an
// error remain in the dataset, and the error goes on to the caller without FinishImport.
void SalesSlipRules::AppendImportedLines(const QVariantList &xRows, bool xValidFirst,
    const std::function<void(const QVariantList &)> &xFill,
    const std::function<bool(const QVariantList &)> &xSkip)
{
    // The grid is detached for the length of the loop; both the error path and the normal path
    // have to attach it again.
    if (View)
        View->SetLinesDetached(true);
    try {
        for (const QVariant &row : xRows) {
            const QVariantList r = row.toList();
            // Decided before the append, so a skipped row leaves no empty line behind.
            if (xSkip && xSkip(r))
                continue;
            qryDetail->append();
            xFill(r);
            // Needs the filled fields and has to come before the post, so that the tax is stored
            // with the line.
            DoMyTax();
            qryDetail->post();
        }
    } catch (...) {
        // An error or a refused line: the grid back, the switches restored, the
        // lines' edit states again; the refused line stays open for the user.
        if (View)
            View->SetLinesDetached(false);
        G_Valid = true;
        G_Valid2 = true;
        CheckFTH004();
        throw;
    }
    if (View)
        View->SetLinesDetached(false);
    // Decides whether CheckFTH004 and FinishImport run with the switch on. With false it is turned
    // on only after them, so it ends up true either way.
    if (xValidFirst)
        G_Valid2 = true;
    CheckFTH004();
    FinishImport();
    G_Valid2 = true;
}
