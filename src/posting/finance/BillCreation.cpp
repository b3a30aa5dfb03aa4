/*
 * Supplies the building blocks with which a bill is written for another document, on the
 * receivable or the payable side. A Side holds the table and column names, so the same statements
 * serve both. A bill's start date and payment terms feed dueDates, while an advance's rate feeds
 * offsetAmounts, whose result exchangeDifference compares with the source amounts. Most steps
 * share the unit's Query1, so a step must finish reading before the next one opens it. Errors
 * travel as exceptions up to run, which turns them into false and a message.
 */
#include "posting/finance/BillCreation.h"

#include "core/DateArith.h"
#include "core/NumberUtils.h"
#include "core/TextUtils.h"
#include "data/dmBase.h"
#include "platform/Errors.h"
#include "platform/NumberText.h"
#include "platform/TrimText.h"
#include "posting/finance/FinanceSupport.h"
#include "posting/finance/FinanceUpdaters.h"

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace billCreation {

const Side &receivable()
{
    // The initialisers are positional and nearly all strings, so two swapped names would still
    // compile and send amounts to the wrong column.
    static const Side side { u"ACRTA"_s, u"ACRTB"_s, u"ACRMA"_s, u"TA010"_s, u"TA041"_s, u"TA042"_s,
        u"TB019"_s, u"TB020"_s, u"預收待抵單的匯差"_s, true };
    return side;
}

const Side &payable()
{
    static const Side side { u"ACPTA"_s, u"ACPTB"_s, u"ACPMA"_s, u"TA009"_s, u"TA037"_s, u"TA038"_s,
        u"TB017"_s, u"TB018"_s, u"預付待抵單的匯差"_s, false };
    return side;
}

// With closing day 15, a bill of 20240120 is past the day and starts on 20240215; on the payable
// side with two months it becomes 20240415. A bill dated on the closing day itself stays in its
// month.
QString startDate(
    const QString &xBillDate, const QString &xClosingDay, const Side &xSide, const QString &xMonths)
{
    const QString closing = plat::trim(xClosingDay);
    if (closing.isEmpty() || closing == u"0"_s)
        return xBillDate;
    const int day = plat::strToInt(closing);
    const QString dd = ZeroPad(2, day);
    const QString month
        = xBillDate.mid(6, 2).toInt() > day ? YmdAdd(xBillDate, u"M"_s, 1).left(6) : xBillDate.left(6);
    QString start = month + dd;
    if (!xSide.receivable) {
        const QString months = plat::trim(xMonths).isEmpty() ? u"0"_s : xMonths;
        // Months are added to the first of the month, a day that each month has, and the closing
        // day is put back afterwards.
        start = YmdAdd(QString(month + u"01"_s), u"M"_s, plat::strToInt(plat::trim(months))).left(6) + dd;
    }
    // The last day is the first of the next month less one day. Closing day 31 turns 20240410 into
    // "20240431", which sorts after "20240430" and is cut back to it.
    const QString last = YmdAdd(YmdAdd(QString(start.left(6) + u"01"_s), u"M"_s, 1), u"D"_s, -1);
    return start > last ? last : start;
}

PaymentTerms readTerms(plat::db::Query &xQuery)
{
    PaymentTerms terms;
    // The blank na004 returned here later keeps dueDates from calling the counter.
    if (xQuery.isEmpty())
        return terms;
    auto text = [&xQuery](const QString &xColumn) { return lineUpdaters::text(xQuery, xColumn); };
    auto whole = [&xQuery](const QString &xColumn) {
        return int(std::lround(lineUpdaters::number(xQuery, xColumn)));
    };
    // Only the test trims; a value that is not blank is passed on with its spaces.
    auto zeroWhenBlank = [&text](const QString &xColumn) {
        const QString value = text(xColumn);
        return plat::trim(value).isEmpty() ? u"0"_s : value;
    };
    terms.na004 = text(u"NA004"_s);
    terms.na005 = whole(u"NA005"_s);
    terms.na006 = zeroWhenBlank(u"NA006"_s);
    terms.na007 = text(u"NA007"_s);
    terms.na008 = text(u"NA008"_s);
    terms.na009 = whole(u"NA009"_s);
    terms.na010 = zeroWhenBlank(u"NA010"_s);
    terms.na011 = text(u"NA011"_s);
    terms.na012 = text(u"NA012"_s);
    terms.na013 = text(u"NA013"_s);
    terms.na014 = whole(u"NA014"_s);
    terms.na015 = whole(u"NA015"_s);
    terms.na016 = lineUpdaters::number(xQuery, u"NA016"_s);
    terms.na018 = text(u"NA018"_s);
    terms.na019 = text(u"NA019"_s);
    return terms;
}

PaymentTerms readTerms(TBaseUpdateUnit &xUnit, const QStringList &xLines, const lineUpdaters::Values &xValues)
{
    lineUpdaters::open(xUnit, xUnit.Query1, xLines, xValues);
    const PaymentTerms terms = readTerms(xUnit.Query1);
    // The terms are copied out first, so Query1 is free again for the next step.
    xUnit.Query1.close();
    return terms;
}

QVariant counter(TBaseUpdateUnit &xUnit, const QString &xName, const QVariantList &xParameters,
    const QString &xDatabase, const Alert &xAlert)
{
    try {
        // Raised inside the try, so a missing module takes the same path as a failing call: alert,
        // then CounterFailed.
        if (!xUnit.DataModule)
            throw plat::Error(u"Counter module not available"_s);
        return xUnit.DataModule->GetCounter(
            xName, QVariant(xParameters), QVariantList { xUnit.FCOMPANY, xDatabase });
    } catch (const std::exception &e) {
        if (xAlert.line != 0)
            xUnit.AlertLine(xAlert.table, xAlert.line, plat::errorText(e));
        // CounterFailed is no std::exception, so run can tell it apart and does not write a second
        // alert for the same failure.
        throw CounterFailed {};
    }
}

QVariantList counterArray(const QString &xName, const QVariant &xAnswer, qsizetype xCount)
{
    // A malformed answer raises an ordinary error rather than CounterFailed, so run reports it
    // with the branch's own alert and text.
    if (xAnswer.typeId() != QMetaType::QVariantList || xAnswer.toList().size() < xCount)
        throw plat::Error(xName + u": the counter answered no array ("_s + xAnswer.toString() + u')');
    return xAnswer.toList();
}

DueDates dueDates(TBaseUpdateUnit &xUnit, const QString &xStart, const PaymentTerms &xTerms,
    const QString &xTermsCode, const QString &xDatabase, const Alert &xAlert)
{
    DueDates due;
    // The start date fills all four places first and stands unless the counter replaces it.
    due.dates.fill(xStart);
    if (!plat::trim(xTerms.na004).isEmpty() && !plat::trim(xTermsCode).isEmpty()) {
        // The counter receives these fifteen values as a single nested parameter, so their order
        // matters. NA016 is not among them; it is used only for the discount rate below.
        const QVariantList values { xStart, xTerms.na004, xTerms.na005, xTerms.na006, xTerms.na007,
            xTerms.na008, xTerms.na009, xTerms.na010, xTerms.na011, xTerms.na012, xTerms.na013, xTerms.na014,
            xTerms.na015, xTerms.na018, xTerms.na019 };
        const QVariantList dates = counterArray(u"PaymentDay"_s,
            counter(xUnit, u"PaymentDay"_s, QVariantList { QVariant(values) }, xDatabase, xAlert), 4);
        for (int i = 0; i < 4; ++i)
            due.dates[i] = dates.at(i).toString();
    }
    due.discountRate = xTerms.na012 == u"Y"_s ? xTerms.na016 : 0;
    return due;
}

Advance readAdvance(TBaseUpdateUnit &xUnit, const Side &xSide, const QString &xType, const QString &xNumber)
{
    Advance advance;
    // Header and line are joined, so a bill without lines gives no row and is treated like a
    // missing one: blank texts and rate 0.
    if (lineUpdaters::open(xUnit, xUnit.Query1,
            { u"select * from $$"_s + xSide.lines + u",$$"_s + xSide.header + u" "_s,
                u" WHERE TB001=:TB001 AND TB002=:TB002 AND TA001=TB001 AND TA002=TB002 "_s },
            { { u"TB001"_s, xType }, { u"TB002"_s, xNumber } })) {
        advance.date = lineUpdaters::text(xUnit.Query1, u"TA003"_s);
        advance.account = lineUpdaters::text(xUnit.Query1, u"TB013"_s);
        advance.rate = lineUpdaters::number(xUnit.Query1, xSide.rate);
    }
    xUnit.Query1.close();
    return advance;
}

Offset offsetAmounts(TBaseUpdateUnit &xUnit, const OffsetSource &xSource, double xRate, double xPlainRate,
    int xDigits, const QString &xCurrency, const QString &xDatabase, const Alert &xKind1, const Alert &xKind2)
{
    Offset offset;
    // Other kinds never reach the counter, and their tax stays 0.
    if (xSource.kind != u"1"_s && xSource.kind != u"2"_s) {
        offset.net = RoundDec(xDigits, xSource.amount * xPlainRate);
        return offset;
    }
    // For amount 100, tax 5, rate 30 and no decimals, kind "1" sends 3150 to the counter and kind
    // "2" sends 3000.
    const bool included = xSource.kind == u"1"_s;
    const double amount
        = RoundDec(xDigits, (included ? xSource.amount + xSource.tax : xSource.amount) * xRate);
    const QVariantList split = counterArray(u"Tax"_s,
        counter(xUnit, u"Tax"_s, QVariantList { xCurrency, amount, xSource.kind, xSource.taxRate }, xDatabase,
            included ? xKind1 : xKind2),
        2);
    // The answer is read by position, tax before net.
    offset.tax = split.at(0).toDouble();
    offset.net = split.at(1).toDouble();
    return offset;
}

QString insertHeader(
    TBaseUpdateUnit &xUnit, plat::db::Query &xQuery, const QStringList &xLines, lineUpdaters::Values xValues)
{
    // The iterator points into this function's own copy of the values, so a new number reaches the
    // next run without changing the caller's list. The values must contain TA002.
    auto number = std::find_if(
        xValues.begin(), xValues.end(), [](const auto &xValue) { return xValue.first == u"TA002"_s; });
    QString lastError;
    for (int attempt = 0; attempt < 99; ++attempt) {
        try {
            lineUpdaters::exec(xUnit, xQuery, xLines, xValues);
            return number->second.toString();
        } catch (const std::exception &e) {
            // Any error moves the number on, not just a duplicate key. The caller has to use the
            // returned number for the bill's lines, as it may differ from the one passed in.
            lastError = plat::errorText(e);
            number->second = IncDocNo(number->second.toString());
        }
    }
    throw plat::Error(lastError);
}

bool openAdvanceHeader(TBaseUpdateUnit &xUnit, const Side &xSide, const BillKey &xAdvance, bool xStatement)
{
    QStringList lines;
    // The join condition '1'='1' attaches the parameters without a key, and LEFT JOIN keeps the
    // header row even if the parameter table is empty. On success Query1 stays open, and the
    // caller must close it or pass it to differenceLine.
    if (xStatement)
        lines << u" select TA003,"_s + xSide.rate + u',' + xSide.localNet + u',' + xSide.localTax
                + u",MA005,MA007  from $$"_s + xSide.header + u"   LEFT JOIN $$"_s + xSide.parameters
                + u" ON '1'='1'  WHERE TA001=:TA001 AND TA002=:TA002 "_s;
    if (lineUpdaters::open(
            xUnit, xUnit.Query1, lines, { { u"TA001"_s, xAdvance.type }, { u"TA002"_s, xAdvance.number } }))
        return true;
    xUnit.Query1.close();
    return false;
}

void differenceLine(TBaseUpdateUnit &xUnit, const Side &xSide, const BillKey &xBill, double xNet, double xTax)
{
    plat::db::Query &q = xUnit.Query1;
    // A loss goes to MA005 on the receivable side and to MA007 on the payable side.
    const bool loss = CompareFloat(xNet, 0) <= 0;
    // The comparison covers all four cases: a payable net of 40 is no loss, and false equals
    // false, so it goes to MA005. A net of 0 with only a tax difference counts as a loss.
    const QString account = lineUpdaters::text(q, loss == xSide.receivable ? u"MA005"_s : u"MA007"_s);
    lineUpdaters::Values line { { u"TB001"_s, xBill.type }, { u"TB002"_s, xBill.number },
        { u"TB003"_s, u"0003"_s }, { u"TB004"_s, u"9"_s }, { u"TB007"_s, QString() },
        { u"TB008"_s, lineUpdaters::text(q, u"TA003"_s) }, { u"TB011"_s, xSide.remark },
        { u"TB012"_s, u"N"_s }, { u"TB013"_s, account }, { xSide.lineNet, xNet }, { xSide.lineTax, xTax } };
    line << lineUpdaters::auditValues(xUnit);
    // Closed only now, because the line's date and account come from this row.
    q.close();
    const QString amounts = xSide.lineNet + u',' + xSide.lineTax;
    lineUpdaters::exec(xUnit, xUnit.Query2,
        { u"INSERT INTO $$"_s + xSide.lines
                + u" (TB001 ,TB002 ,TB003 ,TB004 ,TB007,TB008,TB011,TB012 ,TB013,"_s + amounts + u" , "_s,
            u" COMPANY ,CREATOR ,USR_GROUP ,CREATE_DATE ,FLAG ) "_s,
            u"VALUES (:TB001 ,:TB002 ,:TB003 ,:TB004 ,:TB007,:TB008,:TB011,:TB012 ,:TB013,:"_s + xSide.lineNet
                + u",:"_s + xSide.lineTax + u" , "_s,
            u" :COMPANY ,:CREATOR ,:USR_GROUP ,:CREATE_DATE ,1) "_s },
        line);
    // Column names double as parameter names. The database adds to the stored totals, so a
    // negative difference lowers them.
    const QString &n = xSide.localNet, &t = xSide.localTax;
    lineUpdaters::exec(xUnit, xUnit.Query2,
        { u" UPDATE $$"_s + xSide.header + u" SET "_s + n + u'=' + n + u"+(:"_s + n + u"),"_s + t + u'=' + t
            + u"+(:"_s + t + u") WHERE TA001=:TA001 AND TA002=:TA002 "_s },
        { { n, xNet }, { t, xTax }, { u"TA001"_s, xBill.type }, { u"TA002"_s, xBill.number } });
}

void exchangeDifference(TBaseUpdateUnit &xUnit, const Side &xSide, const BillKey &xBill,
    const BillKey &xAdvance, const Offset &xOffset, const OffsetSource &xSource, double xSourceRate,
    int xDigits)
{
    if (!openAdvanceHeader(xUnit, xSide, xAdvance))
        return;
    // Equal rates leave no exchange difference; each early return from here on closes the query
    // that openAdvanceHeader left open.
    if (CompareFloat(lineUpdaters::number(xUnit.Query1, xSide.rate), xSourceRate) == 0) {
        xUnit.Query1.close();
        return;
    }
    // Absolute values give a negative offset the same result as a positive one: a net of 3100 or
    // -3100 against an amount of 100 or -100 at rate 30 both yield 100.
    const double net = RoundDec(xDigits, std::fabs(xOffset.net) - std::fabs(xSource.amount) * xSourceRate);
    const double tax = RoundDec(xDigits, std::fabs(xOffset.tax) - std::fabs(xSource.tax) * xSourceRate);
    // Tested after rounding, so a difference of 0.3 with no decimals writes no line.
    if (CompareFloat(net, 0) == 0 && CompareFloat(tax, 0) == 0) {
        xUnit.Query1.close();
        return;
    }
    differenceLine(xUnit, xSide, xBill, net, tax);
}

bool run(TBaseUpdateUnit &xUnit, const Alert &xAlert, const std::function<void()> &xBody)
{
    try {
        xBody();
    } catch (const CounterFailed &) {
        // The alert is already written, and Msg[0] keeps what it held before the body ran.
        return false;
    } catch (const std::exception &e) {
        if (xAlert.line != 0)
            return xUnit.FailLine(xAlert.table, xAlert.line, e);
        xUnit.Msg[0] = plat::errorText(e);
        return false;
    }
    // Reached only when the body ended normally; it removes any message set before the body.
    xUnit.Msg[0].clear();
    return true;
}

bool skippingBranch(TBaseUpdateUnit &xUnit, const Side &xSide, plat::db::Query &xSource,
    std::initializer_list<const char16_t *> xKeys, const Alert &xAlert,
    const std::function<void(const QVariantList &)> &xBody)
{
    xUnit.StartMsg(xSide.header, finance::keyOf(xSource, xKeys));
    // If FOtherVar holds no list or a short one, value(1) is an empty variant, which is not "@@",
    // and the branch runs.
    const QVariantList other = xUnit.FOtherVar.toList();
    // Skipping counts as success but bypasses run, so the message from StartMsg is not cleared.
    if (other.value(1).toString() == u"@@"_s || xUnit.Action == u"B"_s)
        return true;
    return run(xUnit, xAlert, [&] { xBody(other); });
}

} // namespace billCreation
