// What the line updaters of the sales and purchase tables share: a source
// column's text or number, a work query on a new statement with its values, and
// the marking of the lines a bill line settles; and the base of the updaters
// that post a source row by its code.
#pragma once
#include "qn_export.h"

#include "platform/db/Numeric.h"
#include "posting/framework/updBASE.h"

#include <QStringList>
#include <cstddef>
#include <optional>
#include <utility>

namespace lineUpdaters {

// A number as the value arrays of the stock updaters carry it: the shortest
// text of at most 15 significant digits that reads back to the same number (15
// digits when none does), fixed notation with "." ("0.0000001", never "1E-7").
QN_CORE_EXPORT QString sourceNumber(double xValue);

using Values = QList<std::pair<QString, QVariant>>;

// An amount as a refusal shows it: at the scale of the numeric(20,6) columns
// it comes from, without the noise of a computation ("0.333333", never
// "0.333332999999982").
QN_CORE_EXPORT QString amountText(double xValue, int xScale = 6);

// An amount computed here (a quantity at a rate, a factor applied) as the
// numeric(20,6) column it is added to keeps it: rounded before it is added, so
// that an un-confirm takes back exactly what its confirm added.
inline double columnAmount(double xValue, int xScale = 6)
{
    return plat::db::roundDecimal(xValue, xScale);
}

inline QString text(plat::db::Query &xQuery, const QString &xColumn)
{
    return xQuery.fieldByName(xColumn).asString();
}

inline double number(plat::db::Query &xQuery, const QString &xColumn)
{
    return xQuery.fieldByName(xColumn).asFloat();
}

// xQuery on the statement xLines, "$$" expanded, the named parameters set.
inline void prepare(
    TBaseUpdateUnit &xUnit, plat::db::Query &xQuery, const QStringList &xLines, const Values &xValues)
{
    using namespace Qt::StringLiterals;
    xQuery.close();
    xQuery.requestLive = false;
    xQuery.setSQL(xLines.join(u"\r\n"_s));
    xUnit.TransSqlCommand(xQuery);
    for (const auto &[name, value] : xValues)
        xQuery.paramByName(name).setValue(value);
}

// Opens the statement on its first row; false when it finds none.
inline bool open(
    TBaseUpdateUnit &xUnit, plat::db::Query &xQuery, const QStringList &xLines, const Values &xValues)
{
    prepare(xUnit, xQuery, xLines, xValues);
    xQuery.open();
    xQuery.first();
    return !xQuery.isEmpty();
}

inline void exec(
    TBaseUpdateUnit &xUnit, plat::db::Query &xQuery, const QStringList &xLines, const Values &xValues)
{
    prepare(xUnit, xQuery, xLines, xValues);
    xQuery.execSQL();
}

// The amount decimals (MF004) of a currency, read on xQuery; 2 when the
// currency is missing.
inline int currencyDigits(TBaseUpdateUnit &xUnit, plat::db::Query &xQuery, const QString &xCurrency)
{
    using namespace Qt::StringLiterals;
    const QString digits = open(xUnit, xQuery, { u"select MF004 from $$CMSMF WHERE MF001=:MF001"_s },
                               { { u"MF001"_s, xCurrency } })
        ? text(xQuery, u"MF004"_s)
        : u"2"_s;
    xQuery.close();
    return digits.trimmed().toInt();
}

// xNote into TB011 of the bill line xSource names (TB001-TB003) in xBillLines.
inline void noteBillLine(
    TBaseUpdateUnit &xUnit, plat::db::Query &xSource, const QString &xBillLines, const QString &xNote)
{
    using namespace Qt::StringLiterals;
    lineUpdaters::exec(xUnit, xUnit.Query2,
        { u"UPDATE $$"_s + xBillLines + u" SET TB011=:TB011 "_s,
            u"  WHERE TB001=:TB001 AND TB002=:TB002 AND TB003=:TB003 "_s },
        { { u"TB011"_s, xNote }, { u"TB001"_s, lineUpdaters::text(xSource, u"TB001"_s) },
            { u"TB002"_s, lineUpdaters::text(xSource, u"TB002"_s) },
            { u"TB003"_s, lineUpdaters::text(xSource, u"TB003"_s) } });
}

// The audit columns of an inserted row, as the updater saved them.
inline Values auditValues(const TBaseUpdateUnit &xUnit)
{
    using namespace Qt::StringLiterals;
    return { { u"COMPANY"_s, xUnit.FCOMPANY }, { u"CREATOR"_s, xUnit.FCREATOR },
        { u"USR_GROUP"_s, xUnit.FUSR_GROUP }, { u"CREATE_DATE"_s, xUnit.FCREATE_DATE } };
}

// An insert of a register row with the audit columns of the call added. A
// database error on it does not fail the call: its text is shown to the user and
// goes into the alert text (table, alert line), and the work goes on; false then.
QN_CORE_EXPORT bool insertReported(TBaseUpdateUnit &xUnit, plat::db::Query &xQuery, const QStringList &xLines,
    const Values &xValues, const QString &xTable, int xAlertLine);

// The untaxed amount and tax of an order's lines.
struct TaxedAmount {
    double untaxed = 0, tax = 0;
};
// An order's tax: with xPerLine, the tax of every line xLines finds on xUnit's
// Query2 (its amount in xAmountColumn) by CalcTaxAmounts, each rounded to the
// currency's decimals (xTax.digits, "2" when empty), added up; otherwise one
// "Tax" call of the data module's counter on xTotal ([currency, amount,
// xCounterTaxKind, rate], for xUnit's company and database xDatabase). A
// failing counter answers nothing, its text in xError.
struct LineTax {
    QString currency, taxKind;
    double rate, exchangeRate;
    QString digits;
};
QN_CORE_EXPORT std::optional<TaxedAmount> orderTax(TBaseUpdateUnit &xUnit, bool xPerLine,
    const QString &xDatabase, double xTotal, const QString &xCounterTaxKind, const QStringList &xLines,
    const Values &xValues, const QString &xAmountColumn, const LineTax &xTax, QString &xError);

// FLAG raised inside a statement, 999 followed by 1 as nextFlag has it, so that
// a row at 999 does not overflow numeric(3,0).
inline QString raisedFlag()
{
    using namespace Qt::StringLiterals;
    return u"FLAG=CASE WHEN FLAG>=999 THEN 1 ELSE FLAG+1 END"_s;
}

// The end of a call: both work queries closed, Msg handed back.
inline bool finish(TBaseUpdateUnit &xUnit, bool xResult, QVariant &xMsg)
{
    xUnit.Query2.close();
    return xUnit.EndUpdate(xResult, xMsg);
}

// A column of an order line, the change line's column holding its new value
// (confirm) and its old value (un-confirm), and whether it is a number.
struct ChangeColumn {
    const char16_t *target, *fresh, *old;
    bool isNumber;
};

// The change line's mapped columns as the order line's values.
template<std::size_t N>
Values changeValues(plat::db::Query &xSource, const ChangeColumn (&xColumns)[N], bool xOld)
{
    Values values;
    for (const ChangeColumn &c : xColumns) {
        const QString column = QString::fromUtf16(xOld ? c.old : c.fresh);
        values.append({ QString::fromUtf16(c.target),
            c.isNumber ? QVariant(number(xSource, column)) : QVariant(text(xSource, column)) });
    }
    return values;
}

// The lines a bill (or voucher) line settles: the document's table and its
// column prefix ("COPTJ", "TJ"), its billed mark and confirm status columns, the
// three columns that link it to the bill line, and the bill's line table, whose
// TB011 takes the note when the document cannot be billed.
struct SettledLines {
    QString table, prefix, billed, status;
    QStringList links;
    QString billLines;
    // A NULL TB007 names the line numbered blank rather than the whole document
    // (the subcontract returns tell NULL from empty).
    bool nullNamesBlankLine = false;
};

// The bill line in xSource (TB001-TB003, naming TB005-TB007; an empty TB007 names
// every line of the document): a confirm notes "無此憑證", "重覆結帳" or
// "憑證未確認" on the bill line and writes nothing else, or marks the lines
// billed and linked; an un-confirm clears the mark and links of every line the
// bill line names, whichever bill set them. Msg is started here; database
// errors are thrown.
bool settleLines(TBaseUpdateUnit &xUnit, plat::db::Query &xSource, const SettledLines &xLines);

// The receipt line an inspection settles (a purchase or a subcontract receipt's),
// read with its header on xUnit's Query1 by xSelect and xKeys: its currency
// (xCurrencyColumn) and the decimals of that and of the local currency, FLAG
// raised; none when the line is gone.
struct InspectedLine {
    QString currency;
    int digits = 0, localDigits = 0;
};
QN_CORE_EXPORT std::optional<InspectedLine> openInspectedLine(TBaseUpdateUnit &xUnit,
    const QStringList &xSelect, const Values &xKeys, const QString &xCurrencyColumn,
    const QString &xLocalCurrency);

} // namespace lineUpdaters

// An updater whose update posts its source row by the code it comes from
// (post); a code the table does not serve writes nothing.
class QN_CORE_EXPORT TPostUpdateUnit : public TBaseUpdateUnit {
public:
    using TBaseUpdateUnit::TBaseUpdateUnit;
    bool update(plat::db::Query &xQrySource, const QString &xAction, QVariant &xMsg,
        const QVariant &xOtherVar, const QVariant &xUserData);

protected:
    virtual bool post(plat::db::Query &xQrySource) = 0;
};
