/*
 * Carries the shared work of the updaters: inserting rows, computing order tax, writing numbers as
 * text and marking the lines a bill settles. The functions work on the unit passed in and use its
 * Query1, Query2, Msg, OldFlag and NewFlag as common state. Query1 generally holds the rows being
 * worked on, while Query2 runs the side lookups and updates, so a caller must not expect its own
 * rows on Query2 to survive a call. TPostUpdateUnit wraps one posting between BeginUpdate and
 * finish.
 */
#include "posting/framework/LineUpdaterSupport.h"

#include "core/NumberUtils.h"
#include "data/dmBase.h"
#include "platform/Errors.h"
#include "platform/MessageService.h"
#include "platform/NumberText.h"
#include "platform/TrimText.h"
#include "platform/db/Types.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string_view>

using namespace Qt::StringLiterals;

namespace lineUpdaters {

bool insertReported(TBaseUpdateUnit &xUnit, plat::db::Query &xQuery, const QStringList &xLines,
    const Values &xValues, const QString &xTable, int xAlertLine)
{
    // Works on a copy, so the caller's list stays without the audit columns. The statement in
    // xLines needs a parameter for each of the four.
    Values values = xValues;
    values << std::pair { u"COMPANY"_s, QVariant(xUnit.FCOMPANY) }
           << std::pair { u"CREATOR"_s, QVariant(xUnit.FCREATOR) }
           << std::pair { u"USR_GROUP"_s, QVariant(xUnit.FUSR_GROUP) }
           << std::pair { u"CREATE_DATE"_s, QVariant(xUnit.FCREATE_DATE) };
    try {
        exec(xUnit, xQuery, xLines, values);
        // Only a DbError is turned into a reported failure; another kind of exception goes on to
        // the caller.
        return true;
    } catch (const plat::db::DbError &e) {
        xQuery.close();
        const QString text = plat::errorText(e);
        plat::showText(text, plat::DialogType::Error);
        xUnit.AlertLine(xTable, xAlertLine, text);
        return false;
    }
}

// Only the counter branch turns an exception into nullopt and xError. In the per-line branch a
// database error from the statement leaves the function as an exception, so callers have to be
// ready for both.
std::optional<TaxedAmount> orderTax(TBaseUpdateUnit &xUnit, bool xPerLine, const QString &xDatabase,
    double xTotal, const QString &xCounterTaxKind, const QStringList &xLines, const Values &xValues,
    const QString &xAmountColumn, const LineTax &xTax, QString &xError)
{
    TaxedAmount total;
    if (!xPerLine) {
        try {
            if (!xUnit.DataModule)
                throw plat::Error(u"Counter module not available"_s);
            const QVariantList amounts
                = xUnit.DataModule
                      ->GetCounter(u"Tax"_s,
                          QVariantList { xTax.currency, xTotal, xCounterTaxKind, xTax.rate },
                          QVariantList { xUnit.FCOMPANY, xDatabase })
                      .toList();
            return TaxedAmount { amounts.value(1).toDouble(), amounts.value(0).toDouble() };
        } catch (const std::exception &e) {
            xError = plat::errorText(e);
            return std::nullopt;
        }
    }
    // Digits made of blanks count as missing, so "  " ends up as "2".
    QString digits = plat::trim(xTax.digits);
    if (digits.isEmpty())
        digits = u"2"_s;
    open(xUnit, xUnit.Query2, xLines, xValues);
    for (; !xUnit.Query2.eof(); xUnit.Query2.next()) {
        QVariantList amounts;
        CalcTaxAmounts({ xTax.currency, xTax.currency, xTax.rate, xTax.taxKind, xTax.exchangeRate, digits,
                           digits, number(xUnit.Query2, xAmountColumn) },
            amounts);
        // The amounts are added up after CalcTaxAmounts has worked on each line, so the sum can
        // differ from the tax on the order total. An order without lines gives 0 and 0.
        total.untaxed += amounts.value(0).toDouble();
        total.tax += amounts.value(1).toDouble();
    }
    xUnit.Query2.close();
    return total;
}

QString amountText(double xValue, int xScale)
{
    return plat::floatToStr(plat::db::roundDecimal(xValue, xScale));
}

QString sourceNumber(double xValue)
{
    // Infinity and NaN have no "e" part to take apart below, so they leave here.
    if (!std::isfinite(xValue))
        return plat::floatToStr(xValue);
    // Negative zero also equals 0 and so loses its sign.
    if (xValue == 0)
        return u"0"_s;
    // The fewest significant digits (at most 15) whose rounded text reads back. No text shorter
    // than the shortest one that reads back does, so the search starts at its length; a text of
    // that length is known to read back when it has the same digits. Otherwise (more than 15
    // digits, or rounded otherwise) each precision is tried, rounded as the program's texts are.
    const double magnitude = std::fabs(xValue);
    char shortest[64], rounded[64];
    const auto written
        = std::to_chars(shortest, shortest + sizeof shortest, magnitude, std::chars_format::scientific);
    const std::string_view shortestText(shortest, written.ptr);
    const std::size_t mark = shortestText.find('e');
    // Counts the digits before the "e", less the point. "1.2345e+03" has mark 6 and gives 5;
    // "5e-07" has mark 1, no point, and gives 1.
    int precision = std::min(15, int(mark > 1 ? mark - 1 : mark));
    const auto sameDigits = std::to_chars(
        rounded, rounded + sizeof rounded, magnitude, std::chars_format::scientific, precision - 1);
    std::string_view scientific(rounded, sameDigits.ptr);
    QByteArray tried;
    // 0.1 + 0.2 needs 17 digits to read back, so it comes here with precision 15. The loop does
    // not run, the text is "3.00000000000000e-01", and the result is "0.3".
    if (scientific != shortestText) {
        QString text = QString::number(magnitude, 'e', precision - 1);
        while (precision < 15 && text.toDouble() != magnitude)
            text = QString::number(magnitude, 'e', ++precision - 1);
        // scientific is only a view, so the bytes are kept in tried, which lives until the digits
        // are copied.
        tried = text.toLatin1();
        scientific = std::string_view(tried.constData(), std::size_t(tried.size()));
    }
    // "d.ddde[+-]x": its digits and exponent, written out in fixed notation.
    const std::size_t at = scientific.find('e');
    int exponent = 0;
    // from_chars accepts a minus sign but no plus, so a "+" is stepped over.
    std::from_chars(scientific.data() + at + (scientific[at + 1] == '+' ? 2 : 1),
        scientific.data() + scientific.size(), exponent);
    char digits[32];
    int count = 0;
    for (std::size_t i = 0; i < at; ++i)
        if (scientific[i] != '.')
            digits[count++] = scientific[i];
    // Drops the zeros that padding to a fixed precision leaves, but keeps at least one digit.
    while (count > 1 && digits[count - 1] == '0')
        --count;
    QString text;
    text.reserve(count + std::abs(exponent) + 3);
    if (xValue < 0)
        text += u'-';
    const auto append = [&text](const char *xFrom, int xCount) { text += QLatin1StringView(xFrom, xCount); };
    // 0.0000005 has exponent -7 and digit "5": six zeros follow "0.".
    if (exponent < 0) {
        text += u"0."_s;
        text.append(QString(-exponent - 1, u'0'));
        append(digits, count);
    } else if (count <= exponent + 1) {
        // 1200 has digits "12" and exponent 3, so two zeros are appended and no point is written.
        append(digits, count);
        text.append(QString(exponent + 1 - count, u'0'));
    } else {
        // 1234.5 has digits "12345" and exponent 3: four digits go before the point and one after
        // it.
        append(digits, exponent + 1);
        text += u'.';
        append(digits + exponent + 1, count - exponent - 1);
    }
    return text;
}

// Finds the lines named by the bill line, refuses a confirm that any of them rules out, then
// writes mark, links and FLAG line by line. A refusal returns true: it is recorded as a note on
// the bill line, not as a failed call.
bool settleLines(TBaseUpdateUnit &xUnit, plat::db::Query &xSource, const SettledLines &xLines)
{
    const QString billType = text(xSource, u"TB001"_s);
    const QString billCode = text(xSource, u"TB002"_s);
    const QString billLine = text(xSource, u"TB003"_s);
    xUnit.StartMsg(xLines.table, billType + u' ' + billCode + u' ' + billLine);
    const QString key1 = xLines.prefix + u"001"_s, key2 = xLines.prefix + u"002"_s,
                  key3 = xLines.prefix + u"003"_s;
    const QString line = text(xSource, u"TB007"_s);
    // "0001" names one line and blanks name the whole document. NULL also names the whole
    // document, unless nullNamesBlankLine sends it to the single-line select.
    const bool wholeDocument = plat::trim(line).isEmpty()
        && !(xLines.nullNamesBlankLine && xSource.fieldByName(u"TB007"_s).isNull());
    QStringList select { u"select * from $$"_s + xLines.table + u' ',
        u" where "_s + key1 + u"=:"_s + key1 + u" and "_s + key2 + u"=:"_s + key2 + u"  "_s };
    Values keys { { key1, text(xSource, u"TB005"_s) }, { key2, text(xSource, u"TB006"_s) } };
    if (!wholeDocument) {
        select << u" and "_s + key3 + u"=:"_s + key3;
        keys.append({ key3, line });
    }
    // The note on the bill line when the document cannot be billed.
    const auto note = [&](const QString &xNote) {
        noteBillLine(xUnit, xSource, xLines.billLines, xNote);
        xUnit.Msg[0].clear();
        return true;
    };
    // Runs before the action is looked at, so a missing document leaves its note on an un-confirm
    // too.
    if (!open(xUnit, xUnit.Query1, select, keys))
        return note(u"無此憑證"_s);
    const bool confirm = xUnit.Action == u"A"_s;
    if (confirm) {
        bool billed = false, unconfirmed = false;
        if (wholeDocument) {
            const QString document = u"select * from $$"_s + xLines.table + u" where "_s + key1 + u"=:"_s
                + key1 + u" and "_s + key2 + u"=:"_s + key2 + u" and "_s;
            // One billed or unconfirmed line is enough to refuse the whole document. The checks
            // use Query2 because Query1 still holds the lines to be updated.
            billed = open(xUnit, xUnit.Query2, { document + xLines.billed + u"='Y' "_s }, keys);
            unconfirmed = open(xUnit, xUnit.Query2, { document + xLines.status + u"<>'Y' "_s }, keys);
        } else {
            billed = text(xUnit.Query1, xLines.billed) == u"Y"_s;
            unconfirmed = text(xUnit.Query1, xLines.status) != u"Y"_s;
        }
        // Tested first, so a document that is both billed and unconfirmed gets the billed note.
        if (billed)
            return note(u"重覆結帳"_s);
        if (unconfirmed)
            return note(u"憑證未確認"_s);
    }
    // links must hold three column names, in the order type, code, line of the bill.
    const QString &link1 = xLines.links.at(0), &link2 = xLines.links.at(1), &link3 = xLines.links.at(2);
    const QStringList update { u"UPDATE $$"_s + xLines.table + u" SET "_s + xLines.billed + u"=:"_s
            + xLines.billed + u","_s + link1 + u"=:"_s + link1 + u","_s + link2 + u"=:"_s + link2 + u","_s
            + link3 + u"=:"_s + link3 + u",FLAG=:FLAG "_s,
        u"  WHERE "_s + key1 + u"=:"_s + key1 + u" AND "_s + key2 + u"=:"_s + key2 + u" AND "_s + key3
            + u"=:"_s + key3 + u' ' };
    // An un-confirm clears every line the bill line names, whichever bill set it.
    for (xUnit.Query1.first(); !xUnit.Query1.eof(); xUnit.Query1.next()) {
        xUnit.OldFlag = xUnit.Query1.fieldByName(u"FLAG"_s).asInteger();
        xUnit.NewFlag = nextFlag(xUnit.OldFlag);
        // The keys come from the row in Query1, not from the bill line, so that each line of a
        // whole document is written with its own number and FLAG.
        exec(xUnit, xUnit.Query2, update,
            { { xLines.billed, confirm ? u"Y"_s : u"N"_s }, { link1, confirm ? billType : QString() },
                { link2, confirm ? billCode : QString() }, { link3, confirm ? billLine : QString() },
                { u"FLAG"_s, xUnit.NewFlag }, { key1, xUnit.Query1.fieldByName(key1).value() },
                { key2, xUnit.Query1.fieldByName(key2).value() },
                { key3, xUnit.Query1.fieldByName(key3).value() } });
    }
    xUnit.Msg[0].clear();
    return true;
}

// Leaves Query1 open on the line for the caller to read on; the currency lookups run on Query2.
// When no line is found, OldFlag and NewFlag keep their earlier values.
std::optional<InspectedLine> openInspectedLine(TBaseUpdateUnit &xUnit, const QStringList &xSelect,
    const Values &xKeys, const QString &xCurrencyColumn, const QString &xLocalCurrency)
{
    if (!open(xUnit, xUnit.Query1, xSelect, xKeys))
        return std::nullopt;
    InspectedLine line;
    line.currency = text(xUnit.Query1, xCurrencyColumn);
    line.digits = currencyDigits(xUnit, xUnit.Query2, line.currency);
    line.localDigits = currencyDigits(xUnit, xUnit.Query2, xLocalCurrency);
    xUnit.OldFlag = xUnit.Query1.fieldByName(u"FLAG"_s).asInteger();
    xUnit.NewFlag = nextFlag(xUnit.OldFlag);
    return line;
}

} // namespace lineUpdaters

bool TPostUpdateUnit::update(plat::db::Query &xQrySource, const QString &xAction, QVariant &xMsg,
    const QVariant &xOtherVar, const QVariant &xUserData)
{
    BeginUpdate(xQrySource, xAction, xOtherVar, xUserData);
    // post runs to its end before finish closes Query2 and hands Msg back. A post that lets an
    // exception out skips both steps.
    return lineUpdaters::finish(*this, post(xQrySource), xMsg);
}
