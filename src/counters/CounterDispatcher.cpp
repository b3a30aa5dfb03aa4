// The dispatcher GetCounter: a fixed table of counter names, each with its
// smallest (and for some the largest) number of values, the conversion and the
// default of each value, and the counter it calls.
#include "counters/CounterModule.h"

#include "counters/CounterSupport.h"

#include <QHash>

#include <utility>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

// Applied by rowArguments to the values a caller gave; a default for a missing value is passed on
// without conversion.
enum class Conv {
    Text, // the element as a text
    Number, // the element as a floating-point number
    Raw, // the element itself
};

// Describes one position of a counter's value list. The replacement of an empty value comes before
// the conversion, so a Number position converts 0 and not an empty text.
struct Elem {
    Conv conv = Conv::Text;
    bool emptyToZero = false; // an empty OLE or 8-bit string becomes the currency value 0 first
    QVariant missing; // the value of a missing element (invalid: the empty text)
};

using Args = QVariantList;
using Worker = QVariant (*)(TdmCounter &, Args &);

// elems decides how many arguments the worker gets, whatever the length of the caller's list. The
// worker indexes them without a check, so elems must reach at least the highest index used in
// call. A row with wholeArray is the exception: it gets one argument, the list itself, and needs
// no elems.
struct Row {
    Row(QString name, int least, int most, QList<Elem> elems, Worker call, QString refusal = {},
        bool wholeArray = false, bool unchecked = false)
        : name(std::move(name)), least(least), most(most), elems(std::move(elems)), call(call),
          refusal(std::move(refusal)), wholeArray(wholeArray), unchecked(unchecked)
    {
    }
    QString name;
    // Tested by dispatch alone; CounterArguments also converts a shorter list and fills it up with
    // defaults, unless the row is unchecked.
    int least;
    int most; // -1: no upper limit
    QList<Elem> elems;
    Worker call;
    QString refusal; // empty: the common refusal text
    bool wholeArray; // the worker takes the whole parameter array
    bool unchecked; // no smallest count: a missing element fails the call
};

// Holds a double. STOCKCHECK uses it as the default of its last value, and rowArguments puts it in
// place of empty values.
const QVariant currencyZero = QVariant(0.0);

// The default Elem is already the text case: empty values are not replaced, and a missing value
// becomes the empty text.
Elem T()
{
    return {};
}
// Without a default, a missing number would reach the worker as an empty text. The rows that give
// none place the number below their smallest count, as TAX does with its second value and a least
// of 3, so dispatch refuses the list before that can happen.
Elem N(bool emptyToZero, QVariant missing = {})
{
    return { Conv::Number, emptyToZero, std::move(missing) };
}
// Leaves the type as the caller sent it. R() turns a missing value into an empty text, R(false, 0)
// into the integer 0.
Elem R(bool emptyToZero = false, QVariant missing = {})
{
    return { Conv::Raw, emptyToZero, std::move(missing) };
}
// Position follows from order: Ts(6) followed by N(true, 0) and R() describes eight values, six
// texts, then a number, then a raw value.
QList<Elem> Ts(int count)
{
    return QList<Elem>(count, T());
}

QString S(const QVariant &v)
{
    return v.toString();
}

// Returns the one table by reference. findRow keeps pointers to its rows, so the vector must not
// change after it is built.
const std::vector<Row> &counterTable()
{
    static const std::vector<Row> table = {
        { u"UNITCOST"_s, 1, -1, Ts(2), [](TdmCounter &m, Args &a) { return m.UnitCost(S(a[0]), S(a[1])); } },
        { u"EXCHANGERATE"_s, 2, -1, Ts(3),
            [](TdmCounter &m, Args &a) { return m.ExchangeRate(S(a[0]), S(a[1]), S(a[2])); } },
        { u"TAX"_s, 3, -1, { T(), N(true), T(), R() },
            [](TdmCounter &m, Args &a) { return m.Tax(S(a[0]), a[1], S(a[2]), a[3]); } },
        { u"ONHAND"_s, 2, -1, Ts(4),
            [](TdmCounter &m, Args &a) { return m.OnHand(S(a[0]), S(a[1]), S(a[2]), S(a[3])); } },
        { u"COPUNITPRICE"_s, 6, -1, Ts(6) + QList<Elem> { N(true, 0), R() },
            [](TdmCounter &m, Args &a) {
                // Six values are enough: a[6] is then the integer 0 and a[7] an empty text.
                return m.CopUnitPrice(S(a[0]), S(a[1]), S(a[2]), S(a[3]), S(a[4]), S(a[5]), a[6], a[7]);
            } },
        { u"PURUNITPRICE"_s, 6, 10, Ts(6) + QList<Elem> { N(true, 0), R(), T(), T() },
            [](TdmCounter &m, Args &a) {
                // Ten is the upper limit here, so an eleventh value makes dispatch return an
                // invalid variant, while COPUNITPRICE ignores surplus values.
                return m.PurUnitPrice(
                    S(a[0]), S(a[1]), S(a[2]), S(a[3]), S(a[4]), S(a[5]), a[6], a[7], S(a[8]), S(a[9]));
            } },
        { u"PURNTPRICE"_s, 4, -1, Ts(4),
            [](TdmCounter &m, Args &a) { return m.PurNTPrice(S(a[0]), S(a[1]), S(a[2]), S(a[3])); },
            u"PURNTPRICE 參數不足 !!"_s },
        { u"CREDITCTRL"_s, 1, -1, Ts(3),
            [](TdmCounter &m, Args &a) { return m.CreditCtrl(S(a[0]), S(a[1]), S(a[2])); } },
        { u"ONHOLD"_s, 1, -1, Ts(7),
            [](TdmCounter &m, Args &a) {
                return m.OnHold(S(a[0]), S(a[1]), S(a[2]), S(a[3]), S(a[4]), S(a[5]), S(a[6]));
            } },
        { u"PRICELIST"_s, 6, -1, Ts(6) + QList<Elem> { R(false, 0), R() },
            [](TdmCounter &m, Args &a) {
                // a[6] has the default 0 but is declared raw, so a given value arrives with the
                // caller's type and an empty one stays empty, unlike the same position in
                // COPUNITPRICE.
                return m.PriceList(S(a[0]), S(a[1]), S(a[2]), S(a[3]), S(a[4]), S(a[5]), a[6], a[7]);
            } },
        { u"INVASONDATE"_s, 3, -1, Ts(7),
            [](TdmCounter &m, Args &a) {
                return m.InvAsOnDate(S(a[0]), S(a[1]), S(a[2]), S(a[3]), S(a[4]), S(a[5]), S(a[6]));
            } },
        { u"STOCKCHECK"_s, 4, -1, QList<Elem> { T(), T(), N(true), T(), T(), T(), R(true, currencyZero) },
            [](TdmCounter &m, Args &a) {
                return m.StockCheck(S(a[0]), S(a[1]), a[2], S(a[3]), S(a[4]), S(a[5]), a[6]);
            } },
        { u"UNITCONVERT"_s, 3, -1, { T(), N(true), T(), T() },
            [](TdmCounter &m, Args &a) { return m.UnitConvert(S(a[0]), a[1], S(a[2]), S(a[3])); } },
        { u"COPONORDER"_s, 1, -1, Ts(6),
            [](TdmCounter &m, Args &a) {
                return m.CopOnOrder(S(a[0]), S(a[1]), S(a[2]), S(a[3]), S(a[4]), S(a[5]));
            } },
        { u"PURONORDER"_s, 1, -1, Ts(7) + QList<Elem> { R(), T() },
            [](TdmCounter &m, Args &a) {
                return m.PurOnOrder(
                    S(a[0]), S(a[1]), S(a[2]), S(a[3]), S(a[4]), S(a[5]), S(a[6]), a[7], S(a[8]));
            } },
        { u"QTYADD"_s, 3, -1, { T(), N(true), N(true), T() },
            [](TdmCounter &m, Args &a) { return m.QtyAdd(S(a[0]), a[1], a[2], S(a[3])); } },
        { u"QTYADD_GETUNITRATE"_s, 3, -1, { T(), N(true), N(true), T() },
            [](TdmCounter &m, Args &a) { return m.QtyADD_GetUnitRate(S(a[0]), a[1], a[2], S(a[3])); } },
        { u"QTYDTOS"_s, 4, -1, { T(), N(true), N(true), T(), T() },
            [](TdmCounter &m, Args &a) { return m.QtyDtoS(S(a[0]), a[1], a[2], S(a[3]), S(a[4])); } },
        { u"CHANGETAX"_s, 3, -1, { N(true), T(), T(), T(), R() },
            [](TdmCounter &m, Args &a) { return m.ChangeTax(a[0], S(a[1]), S(a[2]), S(a[3]), a[4]); } },
        { u"ACTREMAIN"_s, 3, -1, Ts(9),
            [](TdmCounter &m, Args &a) {
                return m.ActRemain(
                    S(a[0]), S(a[1]), S(a[2]), S(a[3]), S(a[4]), S(a[5]), S(a[6]), S(a[7]), S(a[8]));
            } },
        { u"ACTPERIOD"_s, 4, -1, Ts(9),
            [](TdmCounter &m, Args &a) {
                return m.ActPeriod(
                    S(a[0]), S(a[1]), S(a[2]), S(a[3]), S(a[4]), S(a[5]), S(a[6]), S(a[7]), S(a[8]));
            } },
        { u"BUDGET"_s, 4, -1, Ts(5) + QList<Elem> { R() },
            [](TdmCounter &m, Args &a) { return m.Budget(S(a[0]), S(a[1]), S(a[2]), S(a[3]), a[5]); } },
        { u"CALENDAR"_s, 3, -1, { T(), T(), R(), T(), T() },
            [](TdmCounter &m, Args &a) { return m.Calendar(S(a[0]), S(a[1]), a[2], S(a[3]), S(a[4])); } },
        { u"MOCALLOCATED"_s, 1, -1, Ts(5),
            [](TdmCounter &m, Args &a) {
                return m.MocAllocated(S(a[0]), S(a[1]), S(a[2]), S(a[3]), S(a[4]));
            } },
        { u"MOCONORDER"_s, 1, -1, Ts(5) + QList<Elem> { R(), T() },
            [](TdmCounter &m, Args &a) {
                return m.MocOnOrder(S(a[0]), S(a[1]), S(a[2]), S(a[3]), S(a[4]), a[5], S(a[6]));
            } },
        { u"MOCI03"_s, 1, 1, { R() }, [](TdmCounter &m, Args &a) { return m.MOCI03(a[0]); } },
        { u"MOCUNITPRICE"_s, 7, -1, Ts(7) + QList<Elem> { N(true, 0), T(), R(), T() },
            [](TdmCounter &m, Args &a) {
                return m.MocUnitPrice(S(a[0]), S(a[1]), S(a[2]), S(a[3]), S(a[4]), S(a[5]), S(a[6]), a[7],
                    S(a[8]), a[9], S(a[10]));
            } },
        { u"InspectItem"_s, 1, -1, { T(), R(), T(), T() },
            [](TdmCounter &m, Args &a) { return m.InspectItem(S(a[0]), a[1], S(a[2]), S(a[3])); } },
        { u"QMSR11"_s, 1, -1, { T(), R(), R(), R(), T(), T(), T() },
            [](TdmCounter &m, Args &a) {
                return m.QMSR11(S(a[0]), a[1], a[2], a[3], S(a[4]), S(a[5]), S(a[6]));
            } },
        { u"SimpleSql"_s, 1, 4, Ts(4),
            [](TdmCounter &m, Args &a) { return m.SimpleSql(S(a[0]), S(a[1]), S(a[2]), S(a[3])); } },
        { u"KEYINMONEY"_s, 3, 19, Ts(4) + QList<Elem>(5, R(false, 0)) + Ts(6) + QList<Elem>(4, N(false, 0.0)),
            [](TdmCounter &m, Args &a) {
                // The order follows the signature of KEYINMONEY: a[0] is xInput13, a[1] to a[3]
                // are the line key. The smallest count is 3, so a[3] may be missing; it is then
                // empty and KEYINMONEY answers N.
                return m.KEYINMONEY(S(a[0]), S(a[1]), S(a[2]), S(a[3]), a[4], a[5], a[6], a[7], a[8], S(a[9]),
                    S(a[10]), S(a[11]), S(a[12]), S(a[13]), S(a[14]), a[15].toDouble(), a[16].toDouble(),
                    a[17].toDouble(), a[18].toDouble());
            } },
        { u"CopOnHold"_s, 1, 10, Ts(10),
            [](TdmCounter &m, Args &a) {
                return m.CopOnHold(
                    S(a[0]), S(a[1]), S(a[2]), S(a[3]), S(a[4]), S(a[5]), S(a[6]), S(a[7]), S(a[8]), S(a[9]));
            } },
        { u"TransactionSQL"_s, 1, 3, { R(), T(), T() },
            [](TdmCounter &m, Args &a) { return m.TransactionSQL(a[0], S(a[1]), S(a[2])); } },
        { u"Wsci12"_s, 1, 1, Ts(1), [](TdmCounter &m, Args &a) { return m.Wsci12(S(a[0])); } },
        { u"ArpAsOndate"_s, 3, 4, Ts(4),
            [](TdmCounter &m, Args &a) { return m.ArpAsOnDate(S(a[0]), S(a[1]), S(a[2]), S(a[3])); } },
        { u"COPONORDERPACK"_s, 1, -1, Ts(6),
            [](TdmCounter &m, Args &a) {
                return m.CopOnOrderPack(S(a[0]), S(a[1]), S(a[2]), S(a[3]), S(a[4]), S(a[5]));
            } },
        { u"CopOnHoldPACK"_s, 1, 9, Ts(9),
            [](TdmCounter &m, Args &a) {
                return m.CopOnHoldPack(
                    S(a[0]), S(a[1]), S(a[2]), S(a[3]), S(a[4]), S(a[5]), S(a[6]), S(a[7]), S(a[8]));
            } },
        { u"ONHOLDPACK"_s, 1, -1, Ts(7),
            [](TdmCounter &m, Args &a) {
                return m.OnHoldPACK(S(a[0]), S(a[1]), S(a[2]), S(a[3]), S(a[4]), S(a[5]), S(a[6]));
            } },
        { u"ONHANDPACK"_s, 2, -1, Ts(4),
            [](TdmCounter &m, Args &a) { return m.OnHandPack(S(a[0]), S(a[1]), S(a[2]), S(a[3])); } },
        { u"MOCONHOLDPACK"_s, 3, -1, Ts(7),
            [](TdmCounter &m, Args &a) {
                return m.MocOnHoldPACK(S(a[0]), S(a[1]), S(a[2]), S(a[3]), S(a[4]), S(a[5]), S(a[6]));
            } },
        { u"MOCALLOCATEDPACK"_s, 1, -1, Ts(5),
            [](TdmCounter &m, Args &a) {
                return m.MocAllocatedPACK(S(a[0]), S(a[1]), S(a[2]), S(a[3]), S(a[4]));
            } },
        { u"MOCONORDERPACK"_s, 1, -1, Ts(5),
            [](TdmCounter &m, Args &a) {
                return m.MocOnOrderPACK(S(a[0]), S(a[1]), S(a[2]), S(a[3]), S(a[4]));
            } },
        { u"PURONORDERPACK"_s, 1, -1, Ts(7),
            [](TdmCounter &m, Args &a) {
                return m.PurOnOrderPACK(S(a[0]), S(a[1]), S(a[2]), S(a[3]), S(a[4]), S(a[5]), S(a[6]));
            } },
        { u"TranCOPME"_s, 8, -1, Ts(8),
            [](TdmCounter &m, Args &a) {
                return m.TranCOPME(S(a[0]), S(a[1]), S(a[2]), S(a[3]), S(a[4]), S(a[5]), S(a[6]), S(a[7]));
            } },
        { u"SALESUNITPRICE"_s, 5, 6, { T(), T(), T(), T(), N(true), R() },
            [](TdmCounter &m, Args &a) {
                return m.SalesUnitPrice(S(a[0]), S(a[1]), S(a[2]), S(a[3]), a[4], a[5]);
            } },
        { u"COPYRECORD"_s, 0, -1, Ts(5),
            [](TdmCounter &m, Args &a) {
                // With a smallest count of 0 the test in dispatch lets a short list pass; the
                // unchecked flag then makes rowArguments throw for fewer than five values, and
                // GetCounter reports that as a failed call.
                return m.DoCopyRecord(S(a[0]), S(a[1]), S(a[2]), S(a[3]), S(a[4]));
            },
            QString(), false, true },
        { u"Bomextract"_s, 1, -1, {}, [](TdmCounter &m, Args &a) { return m.BomExtract(a[0]); }, QString(),
            true },
        { u"PaymentDay"_s, 1, 1, { R() }, [](TdmCounter &m, Args &a) { return m.PaymentDay(a[0]); } },
    };
    return table;
}

// Ignores case, so simplesql and SimpleSql name the same counter. Returns nullptr for an unknown
// name, which both callers test.
const Row *findRow(const QString &name)
{
    // The table by its names in capitals (the first row of a name), built once.
    static const QHash<QString, const Row *> byName = [] {
        QHash<QString, const Row *> rows;
        for (const Row &row : counterTable()) {
            const QString key = row.name.toUpper();
            // Without this test a later row with the same name in capitals would replace the
            // earlier one.
            if (!rows.contains(key))
                rows.insert(key, &row);
        }
        return rows;
    }();
    return byName.value(name.toUpper(), nullptr);
}

// The worker's arguments: the values as the row converts them, then the
// defaults of the values left out.
Args rowArguments(const Row &row, QVariantList &values)
{
    // Comes before the loop because such a row has no elems. The list is wrapped as a single
    // variant, so the worker's a[0] holds the whole list unconverted.
    if (row.wholeArray)
        return Args { QVariant(values) };
    // COPYRECORD has five elems: four values throw here, five go on. Without this test the loop
    // would fill the gap with empty texts and the counter would run.
    if (row.unchecked && values.size() < row.elems.size())
        throw plat::Error(u"Variant or safe array index out of bounds"_s);
    Args args;
    args.reserve(row.elems.size());
    // Walks the declared positions, not the given values: for a row with eight elems, nine values
    // lose the ninth and six values get two defaults.
    for (qsizetype i = 0; i < row.elems.size(); ++i) {
        const Elem &elem = row.elems.at(i);
        if (i >= values.size()) {
            args.append(elem.missing.isValid() ? elem.missing : QVariant(QString()));
            continue;
        }
        // Writes into values, which in both callers is a list of their own. It must precede the
        // switch so that a raw position receives the zero as well.
        if (elem.emptyToZero && counters::isEmptyText(values[i]))
            values[i] = currencyZero;
        switch (elem.conv) {
        case Conv::Text:
            args.append(counters::variantText(values[i]));
            break;
        case Conv::Number:
            args.append(counters::variantNumber(values[i]));
            break;
        case Conv::Raw:
            args.append(values[i]);
            break;
        }
    }
    return args;
}

} // namespace

// Gives the arguments a counter would get, without calling it. The smallest and largest counts are
// not tested here, and an unknown name throws, whereas dispatch answers it with a text.
QVariantList CounterArguments(const QString &xCounterKind, const QVariantList &xPara)
{
    const Row *row = findRow(xCounterKind);
    if (!row)
        throw plat::Error(u"No counter named "_s + xCounterKind);
    QVariantList values = xPara;
    return rowArguments(*row, values);
}

namespace {

// As a local static it is built at its first use, so it can be set whatever the order in which
// other statics are built.
CounterStandIn &counterStandIn()
{
    static CounterStandIn standIn;
    return standIn;
}

} // namespace

CounterStandIn SetCounterStandIn(CounterStandIn xStandIn)
{
    return std::exchange(counterStandIn(), std::move(xStandIn));
}

QVariant TdmCounter::GetCounter(const QString &xCounterKind, const QVariant &xPara, const QVariant &xData)
{
    try {
        if (const CounterStandIn &standIn = counterStandIn())
            if (std::optional<QVariant> answer = standIn(xCounterKind, xPara))
                return *answer;
        return dispatch(xCounterKind, xPara, xData);
    } catch (const plat::Error &e) {
        // The test is on the end of the text, so other wording at the place that throws would turn
        // the error into a CounterCallError. The bare throw passes the original exception on.
        if (e.message().endsWith(u": not built yet"))
            throw;
        throw CounterCallError();
    } catch (...) {
        throw CounterCallError();
    }
}

// Sets the module's state from xData before it looks at the name, so codePage, FDBName and
// FUserGroup are set even when the counter is unknown or the list is refused.
QVariant TdmCounter::dispatch(const QString &xCounterKind, const QVariant &xPara, const QVariant &xData)
{
    const QVariantList context = counters::arrayOf(xData);
    // Cleared first, so that a context of two or fewer elements does not keep the code page of an
    // earlier call.
    codePage.clear();
    if (context.size() > 2)
        codePage = counters::variantText(context.at(2));
    FDBName = counters::variantText(counters::element(xData, 1));
    // Skipped when the call names the database already recorded in Glb.
    if (FDBName != Glb->DBName)
        ConnectDataBase(FDBName);
    FUserGroup = ReadUserGroup();

    QVariantList values = counters::arrayOf(xPara);
    const Row *row = findRow(xCounterKind);
    // A wrong name is an answer, not an exception: the caller gets this text as the counter's
    // result.
    if (!row)
        return u"The Counter Name is wrongful !!"_s;
    // PURNTPRICE with three values returns its own text; the other rows leave refusal empty and
    // return the common one.
    if (values.size() < row->least)
        return row->refusal.isEmpty() ? u"Counter parameter error !!"_s : row->refusal;
    // Too many values give an invalid variant and no text: MOCI03 with two values ends here. Rows
    // with -1 skip the test.
    if (row->most >= 0 && values.size() > row->most)
        return QVariant();
    Args args = rowArguments(*row, values);
    return row->call(*this, args);
}
