/*
 * Brings a receipt header's totals into step with its lines and spreads tax rounding differences
 * over those lines. Tables and columns are described as data, and retotalHeader() and spreadTax()
 * build their SQL from these descriptions, so the same code serves purchase and subcontract
 * receipts. update() runs the header step before the spread, because spreadTax() starts from the
 * totals stored in the header. Both routines read through the engine's Query1 and write through
 * its Query2, so a caller must not keep a result open in either.
 */
#include "posting/engines/ReceiptTotals.h"

#include "core/NumberUtils.h"
#include "platform/NumberText.h"
#include "platform/TrimText.h"
#include "posting/framework/LineUpdaterSupport.h"

#include <algorithm>
#include <cmath>
#include <iterator>

using namespace Qt::StringLiterals;

namespace receiptTotals {

// The values are matched to the members of Columns by position alone, so a new member must be
// added at the same place in both descriptions. The object is built on the first call and lives
// until the program ends, so the reference can be kept.
const Columns &purchaseReceipt()
{
    static const Columns columns { u"PURTG"_s, u"TG001"_s, u"TG002"_s, u"TG007"_s, u"TG008"_s, u"TG010"_s,
        u"TG030"_s, u"TG028"_s, u"TG019"_s, u"TG031"_s, u"TG032"_s, u"PURTH"_s, u"TH001"_s, u"TH002"_s,
        u"TH003"_s, u"TH030"_s, u"TH045"_s, u"TH046"_s, u"TH047"_s, u"TH048"_s, u"TG005"_s };
    return columns;
}

// The prefix TH belongs to the header here, while in the purchase receipt it belongs to the lines:
// TH020 is this header's tax. The empty text stands in the place of lineStatus and makes
// spreadTax() leave out its status condition.
const Columns &subcontractReceipt()
{
    static const Columns columns { u"MOCTH"_s, u"TH001"_s, u"TH002"_s, u"TH007"_s, u"TH008"_s, u"TH015"_s,
        u"TH030"_s, u"TH027"_s, u"TH020"_s, u"TH031"_s, u"TH032"_s, u"MOCTI"_s, u"TI001"_s, u"TI002"_s,
        u"TI003"_s, QString(), u"TI044"_s, u"TI045"_s, u"TI046"_s, u"TI047"_s, u"TH005"_s };
    return columns;
}

// Each pair is a header column and the line column summed into it. The line column also serves as
// the alias of its sum and the header column as a parameter name, so neither may appear twice in
// the list.
const HeaderTotals &purchaseReceiptTotals()
{
    static const HeaderTotals totals { u"PURTG"_s, u"TG001"_s, u"TG002"_s, u"PURTH"_s, u"TH001"_s, u"TH002"_s,
        { { u"TG017"_s, u"TH019"_s }, { u"TG018"_s, u"TH020"_s }, { u"TG019"_s, u"TH046"_s },
            { u"TG020"_s, u"TH024"_s }, { u"TG028"_s, u"TH045"_s }, { u"TG031"_s, u"TH047"_s },
            { u"TG041"_s, u"TH052"_s }, { u"TG032"_s, u"TH048"_s } },
        u"TG026"_s, u"TH015"_s, u"TG040"_s, u"TH050"_s };
    return totals;
}

// Four of these pairs, TH020, TH027, TH031 and TH032 with their line columns, also stand in
// subcontractReceipt(). The two must agree, or the two routines would fill the same header column
// from different line columns.
const HeaderTotals &subcontractReceiptTotals()
{
    static const HeaderTotals totals { u"MOCTH"_s, u"TH001"_s, u"TH002"_s, u"MOCTI"_s, u"TI001"_s, u"TI002"_s,
        { { u"TH018"_s, u"TI025"_s }, { u"TH019"_s, u"TI026"_s }, { u"TH020"_s, u"TI045"_s },
            { u"TH021"_s, u"TI027"_s }, { u"TH027"_s, u"TI044"_s }, { u"TH031"_s, u"TI046"_s },
            { u"TH032"_s, u"TI047"_s } },
        u"TH022"_s, u"TI019"_s, u"TH034"_s, u"TI017"_s };
    return totals;
}

// xHeader must stand on the receipt's row and must be neither Query1 nor Query2, since its fields
// are still read after both have been in use. It is not opened again here, so it goes on showing
// the old totals after an update.
bool retotalHeader(TbaseTxnDM &xEngine, const HeaderTotals &xTotals, plat::db::Query &xHeader,
    const QString &xType, const QString &xCode)
{
    const HeaderTotals &t = xTotals;
    plat::db::Query &q = xEngine.Query1;
    const bool cut = xEngine.GetSystemValue(u"Sys024"_s) == u"2"_s;
    try {
        plat::db::Transaction transaction(xEngine.Database1);
        QStringList sums;
        for (const auto &[total, line] : t.totals)
            sums << u"sum("_s + line + u") "_s + line;
        const QString &quantity = t.lineQuantity, &packages = t.linePackages;
        // With Sys024 "2" each line is cut toward zero before summing: 1.6 and 1.6 give 2, not 3,
        // and -1.5 counts as -1, where FLOOR alone would make it -2. The packages are not selected
        // in that case.
        xEngine.openOn(q,
            { u" select "_s + sums.join(u',') + u',',
                cut ? QString(
                    u" SUM(SIGN("_s + quantity + u")*FLOOR(ABS("_s + quantity + u"))) "_s + quantity + u' ')
                    : QString(u" SUM("_s + quantity + u") "_s + quantity + u" ,SUM("_s + packages + u") "_s
                        + packages + u' '),
                u" FROM $$"_s + t.detail + u" WHERE "_s + t.lineType + u"=:"_s + t.lineType + u" AND "_s
                    + t.lineCode + u"=:"_s + t.lineCode + u' ' },
            { { t.lineType, xType }, { t.lineCode, xCode } });
        const auto sum = [&q](const QString &xColumn) { return q.fieldByName(xColumn).asFloat(); };
        const auto header
            = [&xHeader](const QString &xColumn) { return xHeader.fieldByName(xColumn).asFloat(); };
        lineUpdaters::Values values;
        QStringList sets;
        bool differs = false;
        for (const auto &[total, line] : t.totals) {
            const double value = sum(line);
            // Within 1e-8: the embedded database adds decimals in binary.
            differs = differs || CompareFloat(value, header(total)) != 0;
            // Every pair is collected, even one that agrees, because a single UPDATE sets all the
            // totals together.
            values.append({ total, value });
            sets << total + u"=:"_s + total;
        }
        // Read before the query is closed. The packages stay 0 in the cut case because the result
        // then has no such column.
        const double accepted = sum(quantity), packed = cut ? 0 : sum(packages);
        q.close();
        const lineUpdaters::Values master { { t.type, xType }, { t.code, xCode } };
        const QString where
            = u" WHERE "_s + t.type + u"=:"_s + t.type + u" AND "_s + t.code + u"=:"_s + t.code;
        // The amounts decide whether anything is written at all; quantity and packages are
        // compared only inside this branch.
        if (differs) {
            xEngine.execOn(xEngine.Query2,
                { u"Update $$"_s + t.master + u" set "_s + sets.join(u',') + u' ', where }, values + master);
            const bool accepts = CompareFloat(accepted, header(t.quantity)) != 0;
            // Without cutting, both columns are written when either differs: a header with 10
            // units and 3 packages whose lines give 12 and 3 gets 12 and 3. With cutting, only the
            // quantity is written.
            if (!cut && (accepts || CompareFloat(packed, header(t.packages)) != 0))
                xEngine.execOn(xEngine.Query2,
                    { u"Update $$"_s + t.master + u" set "_s + t.quantity + u"=:"_s + t.quantity + u','
                            + t.packages + u"=:"_s + t.packages + u' ',
                        where },
                    lineUpdaters::Values { { t.quantity, accepted }, { t.packages, packed } } + master);
            else if (cut && accepts)
                xEngine.execOn(xEngine.Query2,
                    { u"Update $$"_s + t.master + u" set "_s + t.quantity + u"=:"_s + t.quantity + u' ',
                        where },
                    lineUpdaters::Values { { t.quantity, accepted } } + master);
        }
        transaction.commit();
        return true;
    } catch (const std::exception &) {
        // The transaction object belongs to the try block, so it has already been destroyed
        // without a commit when this handler runs.
        q.close();
        xEngine.Query2.close();
        return false;
    }
}

QString taxSetting(TbaseTxnDM &xEngine, const QString &xSetting)
{
    // A supplier's own setting wins, so "2" excludes the supplier even when sys006 is "1". Only an
    // empty text falls back to the system value.
    return xSetting.isEmpty() ? xEngine.GetSystemValue(u"sys006"_s) : xSetting;
}

bool update(TbaseTxnDM &xEngine, const std::function<bool()> &xHeader, const std::function<bool()> &xSpread)
{
    // The && keeps the spread from running on a header that could not be re-totalled. The
    // reopening below takes place in either case and leaves the detail query on its first row.
    const bool result = xHeader() && xSpread();
    plat::db::Query &lines = xEngine.QrySourceD;
    lines.close();
    lines.open();
    lines.last();
    lines.first();
    return result;
}

namespace {

// One value of a line and the difference it is to take. False: the
// difference is negative and the value 0, the spread stops.
bool take(double &xValue, double &xDifference)
{
    // The sum of value and difference stays the same in every branch, so nothing is lost between
    // passes. The comparison has a tolerance, so a tiny binary remainder counts as no difference.
    const int sign = CompareFloat(xDifference, 0);
    if (sign == 0)
        return true;
    // Without this stop the last branch would add 0 to the difference, and the caller's loop would
    // come back with the same difference again and again.
    if (sign < 0 && CompareFloat(xValue, 0) == 0)
        return false;
    // A positive difference always fits: 100 with 0.03 becomes 100.03. A negative one fits when
    // the value is large enough: 100 with -0.03 becomes 99.97.
    if (sign > 0 || CompareFloat(std::fabs(xValue), std::fabs(xDifference)) >= 0) {
        xValue += xDifference;
        xDifference = 0;
    } else {
        // The value covers only part of the difference: 2 against -5 leaves the value at 0 and -3
        // for the next pass.
        xDifference += xValue;
        xValue = 0;
    }
    return true;
}

bool nonZero(double xValue)
{
    // Uses the same tolerance as take(), so the loop in spreadTax() ends on differences that
    // take() would treat as zero.
    return CompareFloat(xValue, 0) != 0;
}

int digitsOf(const QString &xText)
{
    // Empty or non-numeric text gives 0, which is how a currency without a CMSMF row is split with
    // 0 decimals under ZeroDecimals.
    return plat::strToIntDef(plat::trim(xText), 0);
}

} // namespace

bool spreadTax(
    TbaseTxnDM &xEngine, const Columns &xColumns, const QString &xType, const QString &xCode, int xFlags)
{
    const Columns &c = xColumns;
    plat::db::Query &q = xEngine.Query1;
    try {
        // Rolled back by the scope unless all is written.
        plat::db::Transaction transaction(xEngine.Database1, plat::db::Transaction::JoinOuter);
        const QString local = xEngine.GetSystemValue(u"Sys003"_s);
        const bool bySupplier = (xFlags & BySupplier) != 0;
        // The local currency is bound, not put into the statement's text.
        if (!xEngine.openOn(q,
                { u"select "_s + c.master + u".*,A.MF004 AS MF004_TG,B.MF004 AS MF004_MA"_s
                        + (bySupplier ? u",MA053"_s : QString()) + u" from $$"_s + c.master + u' ' + c.master
                        + u"  "_s,
                    u" left join $$CMSMF A on A.MF001="_s + c.currency + u' ',
                    u" left join $$CMSMF B on B.MF001=:LOCAL "_s,
                    bySupplier ? u" left join $$PURMA PURMA ON MA001="_s + c.supplier + u' ' : QString(),
                    u" where "_s + c.type + u"=:MTYPE and "_s + c.code + u"=:MCODE "_s },
                { { u"LOCAL"_s, local }, { u"MTYPE"_s, xType }, { u"MCODE"_s, xCode } })
            || (bySupplier && taxSetting(xEngine, q.fieldByName(u"MA053"_s).asString()) != u"1"_s)) {
            // Reached when the receipt does not exist or its supplier's setting is not "1". The
            // setting is read only after a row was found. Nothing has been written, and having
            // nothing to do counts as success.
            q.close();
            transaction.commit();
            return true;
        }
        const auto number = [&q](const QString &xColumn) { return q.fieldByName(xColumn).asFloat(); };
        const QString currency = q.fieldByName(c.currency).asString();
        const QString kind = q.fieldByName(c.taxKind).asString();
        // The order net, tax, local net, local tax is shared by totals, split, differences,
        // columns and values, which are matched by index throughout. Changing it in one place
        // would move amounts into the wrong columns.
        const double totals[4] = { number(c.net), number(c.tax), number(c.localNet), number(c.localTax) };
        const QString digits = plat::trim(q.fieldByName(u"MF004_TG"_s).asString());
        const QString localDigits = plat::trim(q.fieldByName(u"MF004_MA"_s).asString());
        if ((digits.isEmpty() || localDigits.isEmpty()) && (xFlags & ZeroDecimals) == 0) {
            q.close();
            transaction.commit();
            return true;
        }
        QVariantList split;
        // For tax kind "1" the split starts from net plus tax, otherwise from the net alone: a
        // header with 100 and 5 passes 105 in the first case and 100 in the second.
        CalcTaxAmounts(
            QVariantList { currency, local, number(c.taxRate), kind, number(c.rate), digitsOf(digits),
                digitsOf(localDigits), kind == u"1"_s ? totals[0] + totals[1] : totals[0] },
            split);
        q.close();
        double differences[4];
        bool agree = true;
        for (int i = 0; i < 4; ++i) {
            // Positive means that the lines have to gain: a split of 95.24 against a stored 95.23
            // gives 0.01.
            differences[i] = split.value(i).toDouble() - totals[i];
            agree = agree && CompareFloat(split.value(i).toDouble(), totals[i]) == 0;
        }
        if (agree) {
            transaction.commit();
            return true;
        }

        const QString columns[4] = { c.lineNet, c.lineTax, c.lineLocalNet, c.lineLocalTax };
        const QString key = u"WHERE "_s + c.lineType + u"=:LTYPE AND "_s + c.lineCode + u"=:LCODE "_s;
        // Each pass takes the first column that still differs, finds its line and adjusts all four
        // amounts of that line. With line values 3 and 2 and a difference of -4, the first pass
        // zeroes the 3 and leaves -1, and the second turns the 2 into 1.
        while (std::any_of(std::begin(differences), std::end(differences), nonZero)) {
            const int first
                = int(std::find_if(std::begin(differences), std::end(differences), nonZero) - differences);
            // The unconfirmed line holding the largest value of the column.
            QString seq;
            // These stay 0 when no line answers. A negative difference then ends the spread, while
            // a positive one counts as taken, so the loop can still finish.
            double values[4] = {};
            if (xEngine.openOn(q,
                    { u"SELECT "_s + c.lineSeq + u','
                            + QStringList(std::begin(columns), std::end(columns)).join(u',') + u" FROM $$"_s
                            + c.detail + u' ' + c.detail + u' ',
                        key, c.lineStatus.isEmpty() ? QString() : u"AND "_s + c.lineStatus + u"='N' "_s,
                        u" AND "_s + columns[first] + u"=(SELECT MAX(ABS("_s + columns[first]
                            + u")) FROM $$"_s + c.detail + u' ' + c.detail + u' ' + key + u") "_s },
                    { { u"LTYPE"_s, xType }, { u"LCODE"_s, xCode } })) {
                seq = q.fieldByName(c.lineSeq).asString();
                for (int i = 0; i < 4; ++i)
                    values[i] = number(columns[i]);
            }
            q.close();
            // Leaving here skips the UPDATE, so nothing of this pass is written, even if the first
            // amount was already adjusted in memory. Lines written by earlier passes stay changed.
            if (!take(values[0], differences[0]) || !take(values[1], differences[1]))
                break;
            // The local pair is copied, not spread, so its differences must be cleared too;
            // otherwise the loop would go on chasing them. A net of 95.23 raised to 95.24 gives a
            // local net of 95.24.
            if (currency == local) {
                values[2] = values[0];
                values[3] = values[1];
                differences[2] = differences[3] = 0;
            } else if (!take(values[2], differences[2]) || !take(values[3], differences[3])) {
                break;
            }
            try {
                // The line is written before the next pass because that pass looks for the largest
                // value in the table again, and a line just zeroed must no longer be found as the
                // largest.
                xEngine.execOn(xEngine.Query2,
                    { u"UPDATE $$"_s + c.detail + u" SET "_s + columns[0] + u"=:V1,"_s + columns[1]
                            + u"=:V2,"_s + columns[2] + u"=:V3,"_s + columns[3] + u"=:V4  "_s,
                        key + u"AND "_s + c.lineSeq + u"=:LSEQ "_s },
                    { { u"V1"_s, values[0] }, { u"V2"_s, values[1] }, { u"V3"_s, values[2] },
                        { u"V4"_s, values[3] }, { u"LTYPE"_s, xType }, { u"LCODE"_s, xCode },
                        { u"LSEQ"_s, seq } });
            } catch (const std::exception &) {
                // A line that cannot be written keeps its amounts.
                xEngine.Query2.close();
            }
        }

        // The totals from the lines as they now stand.
        const auto sum = [&c](const QString &xTotal, const QString &xLine) -> QString {
            // Header and line columns are compared without table names, which works because their
            // prefixes differ, as in TH001=TG001. ISNULL gives a receipt without lines totals of
            // 0.
            return xTotal + u"=(SELECT ISNULL(SUM("_s + xLine + u"),0) FROM $$"_s + c.detail + u" WHERE "_s
                + c.lineType + u'=' + c.type + u" AND "_s + c.lineCode + u'=' + c.code + u')';
        };
        // Runs after an early stop as well. The totals come from the stored lines and not from the
        // split, so header and lines agree even when part of a difference could not be placed or a
        // line was passed over.
        xEngine.execOn(xEngine.Query2,
            { u"UPDATE $$"_s + c.master + u" SET "_s + sum(c.localNet, c.lineLocalNet) + u","_s
                    + sum(c.localTax, c.lineLocalTax) + u","_s + sum(c.net, c.lineNet) + u","_s
                    + sum(c.tax, c.lineTax),
                u"WHERE "_s + c.type + u"=:MTYPE AND "_s + c.code + u"=:MCODE"_s },
            { { u"MTYPE"_s, xType }, { u"MCODE"_s, xCode } });
        transaction.commit();
        return true;
    } catch (const std::exception &) {
        // Both queries are closed before the error is raised again, so the caller gets them back
        // closed on either way out.
        q.close();
        xEngine.Query2.close();
        if ((xFlags & RaiseErrors) != 0)
            throw;
        return false;
    }
}

} // namespace receiptTotals
