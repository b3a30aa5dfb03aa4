// Bill-of-material counters: "Bomextract" explodes an item's bill of material
// into component rows merged by component and process, and GENE_LRPTB writes
// one explosion into the work table TMPTB.
#include "counters/CounterModule.h"

#include "core/NumberUtils.h"
#include "counters/CounterSupport.h"
#include "platform/Clock.h"
#include "platform/NumberText.h"
#include "platform/TrimText.h"

#include <QRegularExpression>
#include <QScopeGuard>
#include <QSet>
#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace {

const QString allItems = u"********************"_s;

// Fields of one extraction row (field 1 at index 0); 41 of them.
using BomRow = QStringList;
// The merge in BomExtract appends four sums behind a row and reads them back at offsets 41 to 44,
// so this count is tied to those offsets as well as to the row indexes 0 to 40.
constexpr int rowFields = 41;

// A list of SQL values as the caller writes them ("'A','B'" or "1,2.5"): each
// value with its type, to be bound; anything else is refused.
QVariantList literalList(const QString &text)
{
    // Accepts "12", "12.", "-2.5" and ".5", but no exponent. An empty token matches neither
    // alternative, so "1,,2" and a trailing comma as in "1," are refused.
    static const QRegularExpression number(u"^[+-]?(\\d+\\.?\\d*|\\.\\d+)$"_s);
    const auto refuse = [&text]() -> void { throw plat::Error(u"not a list of values: "_s + text); };
    QVariantList values;
    const qsizetype n = text.size();
    qsizetype i = 0;
    const auto skipBlanks = [&] {
        while (i < n && text.at(i).isSpace())
            ++i;
    };
    // Each pass takes one value and then needs the end of the text or a comma. "'A' , 2.5" yields
    // the text A and the number 2.5.
    for (;;) {
        skipBlanks();
        if (i < n && text.at(i) == u'\'') {
            QString value;
            bool closed = false;
            // A doubled quote stands for one quote, so 'O''K' gives O'K, while commas and blanks
            // inside the quotes belong to the value. Reaching the end of the text without a
            // closing quote leaves closed false.
            for (++i; i < n; ++i) {
                if (text.at(i) != u'\'') {
                    value += text.at(i);
                } else if (i + 1 < n && text.at(i + 1) == u'\'') {
                    value += u'\'';
                    ++i;
                } else {
                    closed = true;
                    ++i;
                    break;
                }
            }
            if (!closed)
                refuse();
            values.append(value);
        } else {
            // An unquoted token runs to the next comma and not to the next blank, so "1 2" is a
            // single token and is refused.
            const qsizetype start = i;
            while (i < n && text.at(i) != u',')
                ++i;
            const QString token = text.mid(start, i - start).trimmed();
            if (!number.match(token).hasMatch())
                refuse();
            values.append(plat::strToFloat(token));
        }
        // Only blanks may stand between a value and the next comma; 'A'B is refused here.
        skipBlanks();
        if (i >= n)
            break;
        if (text.at(i) != u',')
            refuse();
        ++i;
    }
    return values;
}

// One value of literalList (a bound of the low-level code range).
QVariant literalValue(const QString &text)
{
    // A bound is compared with one parameter, so a list such as "'01','02'" is an error here
    // although literalList accepts it.
    const QVariantList values = literalList(text);
    if (values.size() != 1)
        throw plat::Error(u"not a single value: "_s + text);
    return values.first();
}

// The type literalList gave the value decides the binding: an unquoted 5 is bound as a number and
// a quoted '5' as text, so the comparison in the statement keeps the kind the caller wrote.
void bindValue(TADOQuery &query, const QString &name, const QVariant &value)
{
    if (value.typeId() == QMetaType::Double)
        query.paramByName(name).setAsFloat(value.toDouble());
    else
        query.paramByName(name).setAsString(value.toString());
}

// Prefix BF42_ with count 3 gives ":BF42_0,:BF42_1,:BF42_2". bindList builds the same names, so
// both must get the same prefix and the same list.
QString parameterList(const QString &prefix, qsizetype count)
{
    QStringList names;
    for (qsizetype i = 0; i < count; ++i)
        names.append(u':' + prefix + QString::number(i));
    return names.join(u',');
}

// The statement text with these parameters must be set before this runs. An empty list binds
// nothing, which fits the missing IN line of an empty filter.
void bindList(TADOQuery &query, const QString &prefix, const QVariantList &values)
{
    for (qsizetype i = 0; i < values.size(); ++i)
        bindValue(query, prefix + QString::number(i), values.at(i));
}

// The explosion's filters, every value bound.
struct BomFilters {
    QVariantList processes; // MD009
    QVariantList mb042;
    QVariantList mb034;
    QVariant lowFrom, lowTo; // MB026; invalid: no bound
    QVariantList md017;
    bool withOrder = false; // a sales order line with options
    QString order1, order2, order3;

    // The item filters (MB042, MB034, MB026) as statement lines.
    QStringList itemLines() const
    {
        // A filter without values adds no line at all, because an empty IN list is not valid SQL.
        // The lines start with "and", so they can only follow an existing WHERE condition.
        QStringList lines;
        if (!mb042.isEmpty())
            lines << u" and MB042 IN ( "_s + parameterList(u"BF42_"_s, mb042.size()) + u" )"_s;
        if (!mb034.isEmpty())
            lines << u"and MB034 IN ( "_s + parameterList(u"BF34_"_s, mb034.size()) + u" )"_s;
        if (lowFrom.isValid())
            lines << u"and MB026 >=:BF26A"_s;
        if (lowTo.isValid())
            lines << u"and MB026 <=:BF26B"_s;
        return lines;
    }
    // Tests the same conditions as itemLines, so that exactly the parameters present in the
    // statement are bound. A new filter needs a change in both methods.
    void bindItem(TADOQuery &query) const
    {
        bindList(query, u"BF42_"_s, mb042);
        bindList(query, u"BF34_"_s, mb034);
        if (lowFrom.isValid())
            bindValue(query, u"BF26A"_s, lowFrom);
        if (lowTo.isValid())
            bindValue(query, u"BF26B"_s, lowTo);
    }
    // Serves two statements: the BOM lines, which carry TM001 to TM003 only when withOrder is set,
    // and the option lines, where they are the main condition.
    void bindOrder(TADOQuery &query) const
    {
        query.paramByName(u"TM001"_s).setAsString(order1);
        query.paramByName(u"TM002"_s).setAsString(order2);
        query.paramByName(u"TM003"_s).setAsString(order3);
    }
};

// A parent still to be exploded (a queue entry): code, item, quantities 1 and 2
// (rounded), property MB025, quantities 3 and 4 (unrounded), kept as texts.
struct Parent {
    QString code, item, q1, q2, property, q3, q4;
};

QString numberText(TADOQuery &query, const QString &name)
{
    // Passing through the number gives the row the program's own number text, which the merge can
    // read back with strToFloat.
    return plat::floatToStr(counters::fieldNumber(query, name));
}

// The item's own fields of a row (10-15, 17, 18, 20, 21, 23, 25, 26, 31-40).
void setItemFields(BomRow &row, TADOQuery &query)
{
    // The index is one below the field number. Every statement whose records come through here
    // (top item, BOM lines, option lines) must select all these columns. The mark at index 21 is
    // left to the caller, since it comes from a query of its own.
    row[9] = counters::fieldText(query, u"MB026"_s);
    row[10] = counters::fieldText(query, u"MB002"_s);
    row[11] = counters::fieldText(query, u"MB003"_s);
    row[12] = counters::fieldText(query, u"MB004"_s);
    row[13] = counters::fieldText(query, u"MB072"_s);
    row[14] = counters::fieldText(query, u"MB017"_s);
    row[16] = counters::fieldText(query, u"MB022"_s);
    row[17] = counters::fieldText(query, u"MB066"_s);
    row[19] = counters::fieldText(query, u"MB041"_s);
    row[20] = counters::fieldText(query, u"MC003"_s);
    row[22] = counters::fieldText(query, u"MC002"_s);
    row[24] = counters::fieldText(query, u"MB090"_s);
    row[25] = counters::fieldText(query, u"MB091"_s);
    row[30] = counters::fieldText(query, u"MB034"_s);
    row[31] = counters::fieldText(query, u"MB025"_s);
    row[32] = counters::fieldText(query, u"MB032"_s);
    row[33] = numberText(query, u"MB036"_s);
    row[34] = numberText(query, u"MB037"_s);
    row[35] = numberText(query, u"MB038"_s);
    row[36] = numberText(query, u"MB039"_s);
    row[37] = numberText(query, u"MB040"_s);
    row[38] = counters::fieldText(query, u"MB068"_s);
    row[39] = numberText(query, u"MB076"_s);
}

// Rows compared field by field, each field as text ignoring case: a parent's
// code sorts before its components' codes.
bool rowLess(const QStringList &a, const QStringList &b)
{
    // If all common fields are equal, the shorter row comes first. Numbers compare as text too, so
    // "10" sorts before "9"; level codes avoid this by their fixed width of three characters.
    const qsizetype n = std::min(a.size(), b.size());
    for (qsizetype i = 0; i < n; ++i) {
        const int c = QString::compare(a.at(i), b.at(i), Qt::CaseInsensitive);
        if (c != 0)
            return c < 0;
    }
    return a.size() < b.size();
}

// The period includes its start and excludes its end: with MB006 20240101 and MB007 20240201, the
// date 20240131 matches and 20240201 does not. Empty or null ends are open. Callers bind the one
// date to both MD011a and MD011b, and only when withDate is set.
QStringList bomMarkLines(bool withDate)
{
    QStringList lines;
    if (withDate)
        lines
            << u" and (((MB006<=:MD011a) or (MB006='') or (MB006 IS NULL)) and ((:MD011b <MB007) or (MB007='') or (MB007 IS NULL))) "_s;
    return lines;
}

} // namespace

// Rounds the result of Count1 to three decimals, so a third becomes 0.333. The rounded value is
// also what the next level multiplies, so quantities 1 and 2 can drift from quantities 3 and 4,
// which go through Count1 alone.
double TdmCounter::Count(
    double xValue, double xMC004, double xMD006, double xMD007, double xMD008, bool xLoss)
{
    return plat::strToFloat(plat::formatFixed(Count1(xValue, xMC004, xMD006, xMD007, xMD008, xLoss), 3));
}

// Computes xValue / xMC004 * xMD006 / xMD007, where a zero divisor counts as 1. With 10, 5, 3 and
// 2 this is 10 / 5 * 3 / 2 = 3; with xLoss and xMD008 = 0.1 it becomes 3.3, so xMD008 is a
// fraction and not a percentage.
double TdmCounter::Count1(
    double xValue, double xMC004, double xMD006, double xMD007, double xMD008, bool xLoss)
{
    double q = xValue / (xMC004 == 0 ? 1 : xMC004) * xMD006 / (xMD007 == 0 ? 1 : xMD007);
    if (xLoss)
        q = q * (xMD008 + 1);
    return q;
}

// Writes the number in base 36 with the digits 0-9 and A-Z; 55 + 10 is the character code of A.
// The recursion puts the higher digits in front: 45 gives 45 / 36 = 1 and remainder 9, so "19".
// The number must not be negative.
QString TdmCounter::B62(qint64 x10)
{
    const int d = int(x10 % 36);
    const QChar digit = d < 10 ? QChar(u'0' + d) : QChar(d + 55);
    return (x10 / 36 > 0 ? B62(x10 / 36) : QString()) + digit;
}

// Codes are chained, three characters per level, and compared by prefix. The width holds up to
// 46655 ("ZZZ"); a larger number would give four characters, since padding does not cut, and shift
// the levels below it.
QString TdmCounter::LevelCode(int xRecNo)
{
    return B62(xRecNo).rightJustified(3, u'0');
}

// Reads the top item, explodes it breadth first through a queue, adds the options of a sales order
// line, then merges and sorts the rows. xValue holds the item (0), date (1), mode (3), order text
// (4), quantity (5), filters (6 to 10) and order line (11 to 13). The answer starts with the row
// count, followed by one array per row.
QVariant TdmCounter::BomExtract(QVariant &xValue)
{
    QVariant result = QVariantList { 0 };
    const QVariantList values = counters::arrayOf(xValue);
    // A request may end early: a missing element reads as empty text, which below means no filter,
    // no order line or the default quantity.
    const auto param
        = [&values](int k) { return k < values.size() ? counters::variantText(values.at(k)) : QString(); };
    const QString topItem = plat::trim(counters::variantText(counters::element(xValue, 0)));
    const QString date = counters::variantText(counters::element(xValue, 1));
    const QString mode = counters::variantText(counters::element(xValue, 3));
    const bool withDate = !date.isEmpty();

    // Covers the early returns for a missing top item and for a structure that is too deep, as
    // well as the error path, so that none of the three shared queries stays open.
    const auto closeAll = qScopeGuard([this] {
        counters::closeQuietly(qryCounter);
        counters::closeQuietly(qryOther);
        counters::closeQuietly(qryPublic);
    });
    try {
        const QString orderText = param(4);
        // An empty quantity means 1. The text is converted before any query runs, so a quantity
        // that is no number ends the call before the database is read.
        const QString quantityText = param(5).isEmpty() ? u"1"_s : param(5);
        const double quantity = plat::strToFloat(quantityText);

        // The lists and bounds are taken only as values, each bound to the statement.
        BomFilters filters;
        // Blank text has to be caught first, because literalList refuses it instead of answering
        // an empty list.
        if (!plat::trim(param(6)).isEmpty())
            filters.processes = literalList(param(6));
        if (!plat::trim(param(7)).isEmpty())
            filters.mb042 = literalList(param(7));
        if (!plat::trim(param(8)).isEmpty())
            filters.mb034 = literalList(param(8));
        if (!plat::trim(param(9)).isEmpty()) {
            const QString range = param(9);
            // "'01'~'05'" sets both bounds, "'01'~" only the lower and "~'05'" only the upper one.
            // Without a tilde the value serves as both bounds, so "'03'" selects exactly that
            // code.
            const qsizetype tilde = range.indexOf(u'~');
            const QString from = tilde < 0 ? range : range.left(tilde);
            const QString to = tilde < 0 ? range : range.mid(tilde + 1);
            if (!from.isEmpty())
                filters.lowFrom = literalValue(from);
            if (!to.isEmpty())
                filters.lowTo = literalValue(to);
        }
        if (!plat::trim(param(10)).isEmpty())
            filters.md017 = literalList(param(10));
        filters.withOrder = !plat::trim(param(11)).isEmpty();
        filters.order1 = param(11);
        filters.order2 = param(12);
        filters.order3 = param(13);

        // The top item.
        QStringList topLines {
            u" select BOMMC.MC004,BOMMC.MC005,CMSMC.MC002,CMSMC.MC003,BOMMC.MC001, BOMMC.MC002 AS BOMMC002,  MB002,MB003,MB004,MB017,MB022,MB025,MB026,MB032,MB034,MB036,MB037,MB038,MB039,MB040,MB041,MB066,MB068,MB072,MB076,MB090,MB091 "_s,
            u" FROM $$BOMMC BOMMC "_s, u" left join $$INVMB INVMB on MB001=BOMMC.MC001 "_s,
            u" left join $$CMSMC CMSMC on MB017=CMSMC.MC001 "_s, u" where BOMMC.MC001=:MC001 "_s
        };
        // The item filters apply to the top item as well: if it fails one of them, the query is
        // empty and the answer is a count of 0, whatever its components are.
        topLines += filters.itemLines();
        counters::setTextQuery(qryOther, topLines);
        qryOther.paramByName(u"MC001"_s).setAsString(topItem);
        filters.bindItem(qryOther);
        qryOther.open();
        qryOther.first();
        if (qryOther.isEmpty())
            return result;

        // The BOMMB mark of an item named in MB001 and MB002.
        const auto markOf = [&](const QString &item) {
            // Runs on qryCounter, so it must not be called while another result there is still
            // being read. The item has to be both MB001 and MB002 of the record, or MB002 has to
            // be the row of asterisks.
            QStringList lines { u"SELECT MB001 FROM $$BOMMB "_s,
                u"WHERE MB001=:MB001 and (MB002=:MB002 OR MB002='********************') "_s };
            lines += bomMarkLines(withDate);
            counters::setTextQuery(qryCounter, lines);
            qryCounter.paramByName(u"MB001"_s).setAsString(item);
            qryCounter.paramByName(u"MB002"_s).setAsString(item);
            if (withDate) {
                qryCounter.paramByName(u"MD011a"_s).setAsString(date);
                qryCounter.paramByName(u"MD011b"_s).setAsString(date);
            }
            qryCounter.open();
            qryCounter.first();
            const bool found = !qryCounter.isEmpty();
            qryCounter.close();
            return found ? u"*"_s : QString();
        };

        QList<BomRow> rows;
        {
            // The top row carries the requested quantity in all four quantity fields and names
            // itself as its own parent. GENE_LRPTB recognises and skips it by that equality.
            BomRow top(rowFields);
            top[0] = u"000"_s;
            top[1] = counters::fieldText(qryOther, u"MC001"_s);
            top[2] = counters::fieldText(qryOther, u"BOMMC002"_s);
            top[3] = quantityText;
            top[4] = quantityText;
            top[6] = counters::fieldText(qryOther, u"MC001"_s);
            top[7] = u"****"_s;
            top[8] = counters::fieldText(qryOther, u"MC005"_s);
            top[18] = u"0"_s;
            top[28] = quantityText;
            top[29] = quantityText;
            top[40] = topItem;
            setItemFields(top, qryOther);
            // Taken from the row because qryOther receives the statement for the BOM lines next.
            // The explosion needs the property of the top item to choose its MD013 values.
            const QString topProperty = top[31];
            top[21] = markOf(topItem);
            rows.append(top);

            // The BOM lines of a parent, prepared once.
            QStringList lineSql {
                u" select BOMMC.MC004,BOMMC.MC005,MD001,MD002,MD003,MD006,MD007,MD008,MD009,MD011,MD012,MD013,MD016,MD017,MD018,CMSMC.MC002,CMSMC.MC003,MW002,  MB002,MB003,MB004,MB017,MB022,MB025,MB026,MB032,MB034,MB036,MB037,MB038,MB039,MB040,MB041,MB066,MB068,MB072,MB076,MB090,MB091 "_s,
                u" FROM $$BOMMC BOMMC INNER JOIN $$BOMMD BOMMD ON BOMMC.MC001=MD001 "_s,
                u" left join $$INVMB INVMB on MB001=MD003 "_s,
                u" left join $$CMSMC CMSMC on MB017=CMSMC.MC001 "_s,
                u" left join $$CMSMW CMSMW on MD009=MW001 "_s, u" where MD001=:MD001 "_s
            };
            // The filters act on every level: a component that fails one is not only missing from
            // the rows but never queued, so nothing below it is reached through this line either.
            lineSql += filters.itemLines();
            if (!filters.processes.isEmpty())
                lineSql << u" AND MD009 IN ( "_s + parameterList(u"BF09_"_s, filters.processes.size())
                        + u" ) "_s;
            if (!filters.md017.isEmpty())
                lineSql << u" AND MD017 IN ( "_s + parameterList(u"BF17_"_s, filters.md017.size()) + u" ) "_s;
            // Two parameters keep the statement the same for every parent; extractLevel sets them
            // to Y and N, or both to Y.
            lineSql << u"and (MD013=:MD013A OR MD013=:MD013B) "_s;
            if (withDate)
                lineSql
                    << u" and (((MD011<=:MD011) or (MD011='') or (MD011 IS NULL)) And ((:MD012 <MD012) or (MD012='') or (MD012 IS NULL))) "_s;
            // Components that the order line names in TM004 are left out of the explosion. The
            // items in TM006 are added afterwards, with TM004 as their parent.
            if (filters.withOrder)
                lineSql
                    << u" AND MD003 NOT IN (SELECT TM004 FROM $$COPTM WHERE TM001=:TM001 AND TM002=:TM002 AND TM003=:TM003) "_s;
            // The grouping in extractLevel compares only neighbouring lines, so it depends on this
            // order by component and process.
            lineSql << u" ORDER BY MD003,MD009 "_s;
            counters::setTextQuery(qryOther, lineSql);
            // These values are the same for every parent and are bound once. extractLevel then
            // sets only MD001, the dates and the MD013 pair before it opens the query again.
            filters.bindItem(qryOther);
            bindList(qryOther, u"BF09_"_s, filters.processes);
            bindList(qryOther, u"BF17_"_s, filters.md017);
            if (filters.withOrder)
                filters.bindOrder(qryOther);

            // Last number given directly below the top item. The options continue from it, so
            // their codes do not collide with those of the components; -1 makes the first number 0
            // when there are no components.
            int topIndex = -1;
            QList<Parent> queue;
            bool tooDeep = false;

            // Explodes one parent: its component rows and queue entries.
            const auto extractLevel = [&](const Parent &parent) -> bool {
                try {
                    qryOther.close();
                    qryOther.paramByName(u"MD001"_s).setAsString(parent.item);
                    if (withDate) {
                        qryOther.paramByName(u"MD011"_s).setAsString(date);
                        qryOther.paramByName(u"MD012"_s).setAsString(date);
                    }
                    // A parent with property F or O takes only lines with MD013 = Y; for any other
                    // parent lines with Y and N both count.
                    const bool featured = parent.property == u"F"_s || parent.property == u"O"_s;
                    qryOther.paramByName(u"MD013A"_s).setAsString(u"Y"_s);
                    qryOther.paramByName(u"MD013B"_s).setAsString(featured ? u"Y"_s : u"N"_s);
                    qryOther.open();
                    qryOther.first();

                    // Reads all marks for this parent in one query, and the rows then look up
                    // their component in the set, which avoids one query per component.
                    QStringList markLines { u"SELECT MB001 FROM $$BOMMB "_s,
                        u"WHERE (MB002=:MB002 OR MB002='********************') "_s };
                    markLines += bomMarkLines(withDate);
                    counters::setTextQuery(qryCounter, markLines);
                    qryCounter.paramByName(u"MB002"_s).setAsString(parent.item);
                    if (withDate) {
                        qryCounter.paramByName(u"MD011a"_s).setAsString(date);
                        qryCounter.paramByName(u"MD011b"_s).setAsString(date);
                    }
                    qryCounter.open();
                    QSet<QString> marked;
                    for (qryCounter.first(); !qryCounter.eof(); qryCounter.next())
                        marked.insert(counters::fieldText(qryCounter, u"MB001"_s));
                    qryCounter.close();

                    const double p1 = plat::strToFloat(parent.q1), p2 = plat::strToFloat(parent.q2),
                                 p3 = plat::strToFloat(parent.q3), p4 = plat::strToFloat(parent.q4);
                    // Counts the groups that get a code under this parent. It starts at -1 so that
                    // the first one is number 0: the first component of "000" has the code
                    // "000000".
                    int n = -1;
                    while (!qryOther.eof()) {
                        const QString component = counters::fieldText(qryOther, u"MD003"_s);
                        const QString process = counters::fieldText(qryOther, u"MD009"_s);
                        const QString property = counters::fieldText(qryOther, u"MB025"_s);
                        double s1 = 0, s2 = 0, s3 = 0, s4 = 0;
                        // Sums over the consecutive lines of one component and process;
                        // the fields of the row come from the group's last line.
                        BomRow last;
                        // Moves qryOther past the whole group, so it may run only once for each
                        // pass of the outer loop. It always consumes at least one line, which
                        // keeps that loop moving.
                        const auto group = [&] {
                            for (;;) {
                                const double mc004 = counters::fieldNumber(qryOther, u"MC004"_s);
                                const double md006 = counters::fieldNumber(qryOther, u"MD006"_s);
                                const double md007 = counters::fieldNumber(qryOther, u"MD007"_s);
                                const double md008 = counters::fieldNumber(qryOther, u"MD008"_s);
                                // Four quantities run side by side: s1 and s2 are rounded line by
                                // line, s3 and s4 are not, and s2 and s4 include the loss factor.
                                // Each continues its own chain from the parent, so they must not
                                // be mixed.
                                s1 += Count(p1, mc004, md006, md007, md008, false);
                                s2 += Count(p2, mc004, md006, md007, md008, true);
                                s3 += Count1(p3, mc004, md006, md007, md008, false);
                                s4 += Count1(p4, mc004, md006, md007, md008, true);
                                BomRow row(rowFields);
                                row[2] = counters::fieldText(qryOther, u"MD002"_s);
                                row[5] = counters::fieldText(qryOther, u"MD016"_s);
                                row[8] = counters::fieldText(qryOther, u"MC005"_s);
                                row[15] = counters::fieldText(qryOther, u"MD017"_s);
                                row[18] = counters::fieldText(qryOther, u"MD018"_s);
                                row[23] = counters::fieldText(qryOther, u"MW002"_s);
                                row[26] = counters::fieldText(qryOther, u"MD011"_s);
                                row[27] = counters::fieldText(qryOther, u"MD012"_s);
                                setItemFields(row, qryOther);
                                last = row;
                                qryOther.next();
                                if (qryOther.eof() || counters::fieldText(qryOther, u"MD003"_s) != component
                                    || counters::fieldText(qryOther, u"MD009"_s) != process)
                                    return;
                            }
                        };
                        // Components with property Y, F or O get no row of their own. The test for
                        // an empty property is needed because contains() is true for an empty
                        // string, which would otherwise drop such components.
                        const bool ownRow = property.isEmpty() || !u"Y,F,O"_s.contains(property);
                        if (ownRow) {
                            group();
                            ++n;
                            BomRow row = last;
                            // The code is the parent's code plus three characters: number 2 under
                            // "000" gives "000002". The merge relies on this prefix to find the
                            // rows that have components.
                            row[0] = parent.code + LevelCode(n);
                            row[1] = component;
                            row[3] = plat::floatToStr(s1);
                            row[4] = plat::floatToStr(s2);
                            row[6] = parent.item;
                            row[7] = process;
                            row[21] = marked.contains(component) ? u"*"_s : QString();
                            row[28] = plat::floatToStr(s3);
                            row[29] = plat::floatToStr(s4);
                            row[40] = topItem;
                            rows.append(row);
                        }
                        // Mode "2" goes on through every component, mode "1" only through those
                        // with property F, O or Y, and any other mode stops after the first level.
                        const bool queued = mode == u"2"_s
                            || (mode == u"1"_s
                                && (property == u"F"_s || property == u"O"_s || property == u"Y"_s));
                        if (queued) {
                            // Without a row of its own the component has not been summed yet. It
                            // still takes a number, so that its components get a code prefix that
                            // no sibling shares.
                            if (!ownRow) {
                                group();
                                ++n;
                            }
                            queue.append({ parent.code + LevelCode(n), component, plat::floatToStr(s1),
                                plat::floatToStr(s2), property, plat::floatToStr(s3), plat::floatToStr(s4) });
                        } else if (!ownRow) {
                            // Neither shown nor exploded: only the current line is skipped here,
                            // and further lines of the same component come back through the outer
                            // loop.
                            qryOther.next();
                        }
                    }
                    // Only the top item has this code, so exploding an option later does not
                    // disturb the numbering of the options.
                    if (parent.code == u"000"_s)
                        topIndex = n;
                    return true;
                } catch (const std::exception &) {
                    return false; // the explosion stops; the rows found so far are kept
                }
            };

            // Explodes from one parent through the queue.
            const auto explode = [&](const Parent &start, bool checkDepth, int passLimit) {
                // The start parent is used only while the queue is empty, so the queue has to be
                // empty on entry. Later passes take the oldest entry, which works through the
                // structure level by level.
                Parent current = start;
                int pass = 1;
                for (;;) {
                    if (!queue.isEmpty())
                        current = queue.takeFirst();
                    bool done = true;
                    if (!current.item.isEmpty())
                        done = extractLevel(current);
                    // Each level adds three characters, so a code of 60 is the twentieth level and
                    // 63 trips the check. An item that contains itself would lengthen the codes
                    // without end and is stopped here.
                    if (checkDepth && current.code.size() > 60) {
                        queue.clear();
                        tooDeep = true;
                    }
                    // The count starts at 1 and rises after each parent, so a limit of 1000 lets
                    // at most 999 parents through. Entries may then still be in the queue.
                    ++pass;
                    if (queue.isEmpty() || !done || pass >= passLimit)
                        return;
                }
            };

            const QString q = plat::floatToStr(quantity);
            explode({ u"000"_s, topItem, q, q, topProperty, q, q }, true, 99999);

            if (filters.withOrder && !tooDeep) {
                QStringList optionLines {
                    u" select TM004,TM006,TM008,TM009,TM010,TM007,MC002,MC003,MW002,  MB002,MB003,MB004,MB017,MB022,MB025,MB026,MB032,MB034,MB036,MB037,MB038,MB039,MB040,MB041,MB066,MB068,MB072,MB076,MB090,MB091 "_s,
                    u" From $$COPTM   Left Join $$INVMB INVMB ON TM006=MB001  left join $$CMSMC CMSMC on MB017=MC001  left join $$CMSMW CMSMW on TM008=MW001  WHERE TM001=:TM001 AND TM002=:TM002 AND  TM003=:TM003 "_s
                };
                optionLines += filters.itemLines();
                optionLines << u" ORDER BY TM006,TM008 "_s;
                // The options are read through qryPublic because qryOther still holds the BOM-line
                // statement, which explode reuses for each option, and markOf needs qryCounter.
                counters::setTextQuery(qryPublic, optionLines);
                filters.bindOrder(qryPublic);
                filters.bindItem(qryPublic);
                qryPublic.open();
                for (qryPublic.first(); !qryPublic.eof(); qryPublic.next()) {
                    // A previous option may have stopped at its pass limit or at an error with
                    // entries left over. explode would take those before this option's own start.
                    queue.clear();
                    const QString item = counters::fieldText(qryPublic, u"TM006"_s);
                    const QString property = counters::fieldText(qryPublic, u"MB025"_s);
                    const QString optionQuantity = numberText(qryPublic, u"TM007"_s);
                    QString code;
                    // An option with property P, M or S gets a row of its own. The others only
                    // pass their components on, as in extractLevel.
                    if (property == u"P"_s || property == u"M"_s || property == u"S"_s) {
                        BomRow row(rowFields);
                        setItemFields(row, qryPublic);
                        row[21] = markOf(item);
                        code = u"000"_s + LevelCode(++topIndex);
                        row[0] = code;
                        row[1] = item;
                        row[3] = optionQuantity;
                        row[4] = optionQuantity;
                        row[6] = counters::fieldText(qryPublic, u"TM004"_s);
                        row[7] = counters::fieldText(qryPublic, u"TM008"_s);
                        row[15] = counters::fieldText(qryPublic, u"TM009"_s);
                        row[18] = counters::fieldText(qryPublic, u"TM010"_s);
                        row[23] = counters::fieldText(qryPublic, u"MW002"_s);
                        row[28] = optionQuantity;
                        row[29] = optionQuantity;
                        row[40] = topItem;
                        rows.append(row);
                    }
                    // An option with property P is never exploded, not even in mode "2", where the
                    // components of the top item are exploded whatever their property is.
                    const bool exploded = property != u"P"_s
                        && (mode == u"2"_s
                            || (mode == u"1"_s
                                && (property == u"F"_s || property == u"O"_s || property == u"Y"_s)));
                    if (!exploded)
                        continue;
                    // An option without a row takes its number only now, so topIndex rises once
                    // for each option that is shown or exploded and not at all for the rest.
                    if (code.isEmpty())
                        code = u"000"_s + LevelCode(++topIndex);
                    // No depth check here: a structure that contains itself is ended by the limit
                    // of 999 parents and its rows are kept, whereas the same under the top item
                    // ends in the ERROR row.
                    explode({ code, item, optionQuantity, optionQuantity, property, optionQuantity,
                                optionQuantity },
                        false, 1000);
                }
                qryPublic.close();
            }

            if (tooDeep) {
                // The rows found so far are dropped and the answer is a single row, with "ERROR"
                // where the component normally stands and the top item in element 3.
                QVariantList error(rowFields);
                error[0] = u"000"_s;
                error[1] = u"ERROR"_s;
                error[3] = topItem;
                return QVariantList { 1, QVariant(error) };
            }
        }

        // Merge: in mode "2" only the top row and the components without
        // components of their own; then one row per component and process.
        if (mode == u"2"_s) {
            // Sorting by code puts the rows below a row right after it, so looking at the next row
            // is enough. "000001" followed by "000001000" is dropped; followed by "000002" it
            // stays, since siblings are never prefixes of each other.
            std::stable_sort(rows.begin(), rows.end(), rowLess);
            QList<BomRow> kept;
            for (qsizetype i = 0; i < rows.size(); ++i) {
                const QString &code = rows.at(i).at(0);
                if (code == u"000"_s || i == rows.size() - 1 || !rows.at(i + 1).at(0).startsWith(code))
                    kept.append(rows.at(i));
            }
            rows = kept;
        }
        QList<int> orderColumns;
        // Only the part after the semicolon is read: "S;2,8" sorts the answer by the row indexes 2
        // and 8, counted from 0. Without a semicolon the answer is sorted by level code first.
        if (orderText.contains(u';')) {
            const QString list = orderText.mid(orderText.indexOf(u';') + 1);
            for (const QString &column : list.split(u',', Qt::SkipEmptyParts))
                orderColumns.append(plat::strToInt(plat::trim(column)));
        }
        // Component and process are put in front as temporary keys, so that rowLess brings equal
        // pairs together. Within a pair the lowest level code comes first, and that row supplies
        // the other fields of the merged row.
        QList<QStringList> keyed;
        for (const BomRow &row : rows)
            keyed.append(QStringList { row.at(1), row.at(7) } + row);
        std::stable_sort(keyed.begin(), keyed.end(), rowLess);

        QList<QStringList> merged;
        for (qsizetype i = 0; i < keyed.size();) {
            const QStringList &first = keyed.at(i);
            // The sums are named after field numbers counted from 1: t4 comes from row index 3.
            // The 2 in the column offsets skips the temporary keys.
            double t4 = 0, t5 = 0, t29 = 0, t30 = 0;
            qsizetype j = i;
            for (; j < keyed.size() && keyed.at(j).at(0) == first.at(0) && keyed.at(j).at(1) == first.at(1);
                 ++j) {
                const QStringList &row = keyed.at(j);
                t4 += plat::strToFloat(row.at(2 + 3));
                t5 += plat::strToFloat(row.at(2 + 4));
                t29 += plat::strToFloat(row.at(2 + 28));
                t30 += plat::strToFloat(row.at(2 + 29));
            }
            const BomRow row = first.mid(2);
            // A line consists of the sort columns, the 41 row fields and the four sums. With "2,8"
            // the row starts at index 2 and the sums stand at 43 to 46.
            QStringList line;
            // A column outside the row gives empty text for every line, so it has no effect on the
            // order and raises nothing.
            for (int column : orderColumns)
                line.append(column >= 0 && column < row.size() ? row.at(column) : QString());
            line += row;
            line << plat::floatToStr(t4) << plat::floatToStr(t5) << plat::floatToStr(t29)
                 << plat::floatToStr(t30);
            merged.append(line);
            i = j;
        }
        // The sort columns stand in front, so they decide first; lines equal in them follow their
        // level code.
        std::stable_sort(merged.begin(), merged.end(), rowLess);

        QVariantList answer { int(merged.size()) };
        const qsizetype skip = orderColumns.size();
        for (const QStringList &line : merged) {
            // Element 0 is the level code, 1 the component, i (from 2) field i.
            QVariantList element(rowFields);
            element[0] = line.at(skip);
            // Element i takes row index i - 1, except that max() keeps element 1 on index 1:
            // elements 1 and 2 both hold the component, and element 8 holds the process at index
            // 7.
            for (int i = 1; i < rowFields; ++i)
                element[i] = line.at(skip + std::max(i - 1, 1));
            // Replaces what the loop put into these places: element 3 becomes the top item, and 4,
            // 5, 29 and 30 become the merged sums instead of the quantities of the group's first
            // row.
            element[3] = line.at(skip + 40);
            element[4] = line.at(skip + 41);
            element[5] = line.at(skip + 42);
            element[29] = line.at(skip + 43);
            element[30] = line.at(skip + 44);
            for (int i : { 0, 1, 2, 3, 7 })
                element[i] = plat::trim(element.at(i).toString());
            answer.append(QVariant(element));
        }
        result = answer;
    } catch (const std::exception &e) {
        // The count is 0 here too, so a caller that reads only the count sees an error as no rows.
        // The empty second element is what tells it from a top item that was not found.
        result = QVariantList { 0, QVariant() };
        WriteToAlertFile(u"CounterS"_s, u"line[21141] 展BOM錯誤 "_s + plat::errorText(e));
    }
    return result;
}

// Clears the old work rows, asks for the explosion of xTA002 on the date xTA008 with the quantity
// xTA006, and inserts one row per component. xTA003, xTA004 and xTA007 are copied unchanged into
// every inserted row.
void TdmCounter::GENE_LRPTB(const QString &, const QString &xTA002, const QString &xTA003,
    const QString &xTA004, const QString &xTA006, const QString &xTA007, const QString &xTA008)
{
    // Prepared once for all rows. The list of values in the loop below follows this column order,
    // so a new column has to be added at the same place in both.
    PrepareSQL(&qryInsert,
        u" INSERT INTO $$TMPTB (TB002,TB003,TB004,TB005,TB006,TB007,TB008,TB009,TB010,TB011,TB014,TB015,TB016 ) values(:TB002,:TB003,:TB004,:TB005,:TB006,:TB007,:TB008,:TB009,:TB010,:TB011,:TB014,:TB015,:TB016 )"_s);

    // The deletes name the company database like every other statement here.
    const QString twoDaysAgo = plat::today().addDays(-2).toString(u"yyyyMMdd"_s);
    // Removes rows of any key that are older than two days: on 10 March those dated before 8 March
    // go, and those of 8 March stay. The yyyyMMdd form makes the text comparison a date
    // comparison.
    PrepareSQL(&qryOther, u" DELETE $$TMPTB WHERE CREATE_DATE <  '"_s + twoDaysAgo + u'\'');
    QVariant none = QVariantList { QString() };
    RunBatchSQL(&qryOther, none);
    // The rows of the same key go before the new ones are written, so that a repeated run does not
    // add a second set.
    PrepareSQL(&qryOther, u" DELETE $$TMPTB  "_s + u" WHERE TB002=:TB002 "_s);
    QVariant key = QVariantList { xTA002 };
    RunBatchSQL(&qryOther, key);

    // The explosion reads the module's own company database.
    const QVariant para = QVariantList { xTA002, xTA008, FDBName, u"1"_s, u"S;2,8"_s, xTA006, QString(),
        QString(), QString(), QString(), QString(), QString(), QString() };
    // Mode "1" explodes only the properties F, O and Y, "S;2,8" orders the rows, and the empty
    // filters select everything. The order line is left empty, so no options are added.
    const QVariant result = GetCounter(u"Bomextract"_s, para, QVariantList { FCompanyID, FDBName });
    const QVariantList rows = counters::arrayOf(result);
    // With a count of -1 nothing is inserted, although the old rows are already gone. A count of 0
    // ends the same way, because the loop then has no pass.
    const double count = counters::variantNumber(counters::element(result, 0));
    if (count == -1)
        return;
    int number = 0;
    // Element 0 is the count, so the rows start at 1.
    for (int k = 1; k <= int(count); ++k) {
        const QVariantList row = counters::arrayOf(rows.value(k));
        const QString component = counters::variantText(row.at(1));
        const QString parent = counters::variantText(row.at(7));
        RecordLog(u" mField[1]="_s + component + u" mField[7]="_s + parent);
        // Skips the top item's own row, which names itself as parent. Skipping before the number
        // rises keeps TB014 without gaps: 00001, 00002 and so on.
        if (component == parent)
            continue;
        ++number;
        QVariant values = QVariantList { xTA002, xTA003, xTA004, row.at(1), row.at(8), row.at(5), row.at(15),
            row.at(16), row.at(6), row.at(7), plat::formatZeroPad(number, 5), xTA007, row.at(22) };
        RunBatchSQL(&qryInsert, values);
    }
}

namespace {

// Joins a stock quantity and a packing quantity in one text field of the work table. Number texts
// do not contain this character, so numberAt can split them again.
const QString mark3 = QString(QChar(3));

// A counter step that failed and was logged: the counter stops with an empty result.
struct CounterStop { };

// Number k of a text of numbers joined by character 3; a missing number is 0.
double numberAt(const QString &text, int k)
{
    // "12.5", the separator and "3" give 12.5 for k = 0 and 3 for k = 1. A text with only one
    // number gives 0 for k = 1.
    const QString token = text.section(mark3, k, k);
    return plat::trim(token).isEmpty() ? 0 : plat::strToFloat(token);
}

// Rounds up to a whole multiple of the issue multiple; a negative value becomes 0.
double roundUpToMultiple(double value, const TField &multiple)
{
    if (value < 0)
        return 0;
    // Without a multiple, null or 0, the value stays as it is, which also avoids a division by
    // zero.
    const double m = multiple.isNull() ? 0 : multiple.asFloat();
    if (m == 0)
        return value;
    // For 10 and a multiple of 4, trunc(2.5) is 2, and 8 is not 10, so the result is 12. A value
    // of 12 is already a multiple and stays.
    const double whole = std::trunc(value / m);
    return m * whole != value ? m * (whole + 1) : value;
}

} // namespace

// Works in two passes. The first turns each request into a query and puts its lines, with
// quantities and stock, into tbMOCI03. The second reads that table in index order and shares the
// stock among the lines, which needs the lines of all requests at once. The answer is an array of
// lines, or an empty value when there is no line or a step failed.
QVariant TdmCounter::MOCI03(QVariant &xValue)
{
    // With the value "3" the packing quantities take part in the messages, and in the amounts
    // limited by stock; otherwise the packing allocation stays 0.
    const QString K = GetSystemValue(u"sys024"_s);
    tbMOCI03.close();
    // The index is cleared so that the first request asking for an order can set it, without one
    // left from an earlier call.
    tbMOCI03.setIndexFieldNames(QString());
    tbMOCI03.createDataSet();
    // The work table is emptied on every way out.
    const auto closeTable = qScopeGuard([this] { counters::closeQuietly(tbMOCI03); });

    const auto field = [this](const QString &name) -> TField & { return tbMOCI03.fieldByName(name); };
    QString lastMode, lastY, lastT;
    try {
        const QVariantList requests = counters::arrayOf(xValue);
        for (const QVariant &request : requests) {
            const QVariantList e = counters::arrayOf(request);
            // One request that is too short ends the whole call without an answer, even if earlier
            // requests already gave lines. Elements from 9 on may be missing.
            if (e.size() < 9)
                return QVariant();
            const auto el = [&e](int i, const QString &absent = QString()) {
                return i < e.size() ? counters::variantText(e.at(i)) : absent;
            };
            const QString type = el(2);
            const double Q = el(3).isEmpty() ? 0 : plat::strToFloat(el(3));
            const QString factory = el(4);
            const QString warehouse = plat::trim(el(7));
            const QString mb042 = el(8);
            QStringList processes;
            for (int i = 9; i <= 12; ++i)
                if (!el(i).isEmpty())
                    processes.append(el(i));
            const QString orderKind = el(13);
            const QString fullIfFlagged = el(14);
            const QString materialKind = el(15);
            const QString day = el(16);
            // The default applies only when the element is missing. An element that is present but
            // empty stays empty, and then every line of this request is skipped as an unknown
            // mode.
            const QString mode = el(17, u"1"_s);
            const QString given = el(18);
            const QString stockSource = el(19).isEmpty() ? u"1"_s : el(19);
            const QString target = el(20);
            // The second pass has no request at hand, so the settings of the last one apply to all
            // lines, also to those of earlier requests.
            lastMode = mode;
            lastY = fullIfFlagged;
            lastT = target;

            // The first request with order kind 1 or 2 fixes the index; later requests cannot
            // change it while lines are already stored under it. The order matters beyond display,
            // since earlier lines take stock first.
            if (tbMOCI03.indexFieldNames().isEmpty()) {
                if (orderKind == u"1"_s)
                    tbMOCI03.setIndexFieldNames(u"TB001C;TB002C;TB003C;TB006C"_s);
                else if (orderKind == u"2"_s)
                    tbMOCI03.setIndexFieldNames(u"TB003C;TB006C"_s);
            }

            // Every filter value is bound; the statement selects the same rows.
            const bool own = stockSource == u"1"_s;
            QStringList lines { u" SELECT MOCTA.*,MOCTB.*,INVMB.*,INVMC.*,A.MC008 AS MC008C "_s };
            // These columns exist only when a warehouse is given, and the code below reads them
            // only in that case. The B and C joins are added under the same condition.
            if (!given.isEmpty())
                lines << u" ,B.MC007 AS OUTMC007,B.MC014 AS OUTMC014,C.MC008 AS OUTMC008 "_s;
            lines << u" FROM $$MOCTA MOCTA,$$MOCTB AS MOCTB "_s
                  << u"  LEFT JOIN $$INVMB AS INVMB ON MB001=TB003  "_s;
            lines << (own ? u"  LEFT JOIN $$INVMC AS INVMC ON INVMC.MC001=TB003 AND INVMC.MC002=TB009 "_s
                          : u"  LEFT JOIN $$INVMC AS INVMC ON INVMC.MC001=TB003 AND INVMC.MC002=:TB009A "_s);
            lines << (own ? u"  LEFT JOIN $$CMSMC AS A ON A.MC001=TB009  "_s
                          : u"  LEFT JOIN $$CMSMC AS A ON A.MC001=:TB009B  "_s);
            if (!given.isEmpty())
                lines << u"  LEFT JOIN $$INVMC  B ON B.MC001=TB003 AND B.MC002=:MC002  "_s
                      << u"  LEFT JOIN $$CMSMC  C ON C.MC001=:MC001C  "_s;
            lines << u" WHERE TA001=TB001 AND TA002=TB002 AND TB001=:TB001 AND TB002=:TB002 "_s;
            if (!factory.isEmpty())
                lines << u" AND TA019=:TA019F"_s;
            if (!mb042.isEmpty())
                lines << u" AND MB042=:MB042F"_s;
            if (own && !warehouse.isEmpty())
                lines << u" AND TB009=:TB009F"_s;
            if (!processes.isEmpty()) {
                // Each process gets a numbered parameter, TB006_0, TB006_1 and so on; empty ones
                // were dropped above, so the list holds one to four names here.
                QStringList names;
                for (qsizetype i = 0; i < processes.size(); ++i)
                    names.append(u":TB006_"_s + QString::number(i));
                lines << u" AND TB006 IN ("_s + names.join(u',') + u")"_s;
            }
            // "*" stands for the three kinds 1, 2 and 5 and needs no parameter, which is why the
            // binding below excludes it.
            if (!materialKind.isEmpty())
                lines << (materialKind == u"*"_s ? u" AND ((TB011='1') or (TB011='2') or (TB011='5') ) "_s
                                                 : u" AND TB011=:TB011F"_s);
            if (!day.isEmpty())
                lines << u" AND TB015=:TB015F"_s;

            try {
                counters::setTextQuery(qryPublic, lines);
                qryPublic.paramByName(u"TB001"_s).setAsString(counters::variantText(e.at(0)));
                qryPublic.paramByName(u"TB002"_s).setAsString(counters::variantText(e.at(1)));
                // Every binding from here on repeats the condition that added its parameter to the
                // statement. The two places have to change together.
                if (!given.isEmpty()) {
                    qryPublic.paramByName(u"MC002"_s).setAsString(given);
                    qryPublic.paramByName(u"MC001C"_s).setAsString(given);
                }
                if (stockSource == u"2"_s) {
                    qryPublic.paramByName(u"TB009A"_s).setAsString(warehouse);
                    qryPublic.paramByName(u"TB009B"_s).setAsString(warehouse);
                }
                if (!factory.isEmpty())
                    qryPublic.paramByName(u"TA019F"_s).setAsString(factory);
                if (!mb042.isEmpty())
                    qryPublic.paramByName(u"MB042F"_s).setAsString(mb042);
                if (own && !warehouse.isEmpty())
                    qryPublic.paramByName(u"TB009F"_s).setAsString(warehouse);
                for (qsizetype i = 0; i < processes.size(); ++i)
                    qryPublic.paramByName(u"TB006_"_s + QString::number(i)).setAsString(processes.at(i));
                if (!materialKind.isEmpty() && materialKind != u"*"_s)
                    qryPublic.paramByName(u"TB011F"_s).setAsString(materialKind);
                if (!day.isEmpty())
                    qryPublic.paramByName(u"TB015F"_s).setAsString(day);
                qryPublic.open();

                for (qryPublic.first(); !qryPublic.eof(); qryPublic.next()) {
                    const auto num
                        = [this](const QString &name) { return counters::fieldNumber(qryPublic, name); };
                    const auto txt = [this](const QString &name) {
                        // A null field becomes empty text, so the comparisons and the work table
                        // need no null check of their own.
                        const TField &f = qryPublic.fieldByName(name);
                        return f.isNull() ? QString() : f.asString();
                    };
                    const double tb004 = num(u"TB004"_s), tb005 = num(u"TB005"_s), tb019 = num(u"TB019"_s),
                                 tb020 = num(u"TB020"_s), ta015 = num(u"TA015"_s), ta016 = num(u"TA016"_s);
                    double q = 0, p = 0;
                    double A = 0, Ap = 0, Oq = 0, Op = 0;
                    QString O, F;
                    if (mode == u"1"_s) {
                        // Without a planned quantity there is nothing to divide by, so the open
                        // remainder is proposed whatever the type is.
                        if (ta015 == 0) {
                            q = tb004 - tb005;
                            p = tb019 - tb020;
                        } else if (type == u"1"_s) {
                            // Scales the line to the requested quantity: TB004 = 100 for TA015 =
                            // 50 and Q = 20 gives 40.
                            q = tb004 * Q / ta015;
                            p = tb019 * Q / ta015;
                        } else if (type == u"2"_s) {
                            // What the quantity TA016 needs, less what is already in TB005: 100 *
                            // 30 / 50 - 45 = 15. Lines without a positive remainder are left out.
                            q = tb004 * ta016 / ta015 - tb005;
                            p = tb019 * ta016 / ta015 - tb020;
                            if (CompareFloat(q, 0) != 1)
                                continue;
                        } else if (type == u"3"_s) {
                            if (CompareFloat(tb005, tb004, counters::quantityScale) >= 0)
                                continue;
                            q = tb004 - tb005;
                            p = tb019 - tb020;
                        }
                        // Any other TYPE proposes 0.
                        const TField &multiple = qryPublic.fieldByName(u"MB041"_s);
                        // Applied after the amount is calculated, so the proposal can exceed the
                        // need: 15 with a multiple of 10 becomes 20. A negative remainder becomes
                        // 0 here.
                        q = roundUpToMultiple(q, multiple);
                        p = roundUpToMultiple(p, multiple);

                        // Pending issues of a warehouse: quantity in the stock unit and packing quantity.
                        const auto pending = [&](double &pq, double &pp) {
                            pq = 0;
                            pp = 0;
                            for (qryOther.first(); !qryOther.eof(); qryOther.next()) {
                                // Each record has its own unit in TE006, so the quantity is
                                // converted before it is added. The packing quantity in TE021 is
                                // added as it stands.
                                const QVariant converted
                                    = UnitConvert(counters::fieldText(qryOther, u"TE004"_s),
                                        counters::fieldNumber(qryOther, u"TE005"_s),
                                        counters::fieldText(qryOther, u"TE006"_s), QString());
                                pq += counters::variantNumber(counters::element(converted, 0));
                                pp += counters::fieldNumber(qryOther, u"TE021"_s);
                            }
                        };
                        const QString W = own ? txt(u"TB009"_s) : warehouse;
                        double Pq = 0, Pp = 0;
                        try {
                            // The statement names the company database of the call.
                            PrepareSQL(&qryOther,
                                u"SELECT *  FROM $$MOCTE  WITH (NOLOCK) INNER JOIN $$MOCTC  WITH (NOLOCK) ON TC001=TE001 AND TC002=TE002  WHERE TE004=:TE004 AND TE008=:TE008    AND TE019='N' AND (TC008='54' OR TC008='55') "_s);
                            QVariant terms = QVariantList { plat::trim(txt(u"TB003"_s)), W };
                            if (!RunSQL(&qryOther, terms, 0, true))
                                throw plat::Error(Glb->runSqlError);
                            pending(Pq, Pp);
                            qryOther.close();
                        } catch (const std::exception &err) {
                            // This failure is logged here. CounterStop is no std::exception, so
                            // the outer handlers do not log it a second time, and the whole call
                            // ends without an answer.
                            counters::closeQuietly(qryOther);
                            WriteToAlertFile(u"CounterS"_s, u"LINE[10461] "_s + plat::errorText(err));
                            throw CounterStop();
                        }
                        q = RoundDec(4, q);
                        p = RoundDec(4, p);
                        // Stock less pending issues. What earlier lines of this answer take is not
                        // known yet and is deducted in the second pass.
                        A = RoundDec(4, num(u"MC007"_s) - Pq);
                        Ap = RoundDec(4, num(u"MC014"_s) - Pp);

                        O = txt(u"MB017"_s);
                        if (!target.isEmpty()) {
                            F = u"N"_s;
                            if (!given.isEmpty()) {
                                O = given;
                                Oq = num(u"OUTMC007"_s);
                                Op = num(u"OUTMC014"_s);
                                F = txt(u"OUTMC008"_s);
                            } else {
                                // Finds warehouses in the request's factory with the same MC004 as
                                // the second argument. It leaves qryOther open on the first
                                // record, so the caller reads the result and then closes it.
                                const auto kindLookup
                                    = [&](const QString &sql, const QString &a, const QString &b) {
                                          counters::setTextQuery(qryOther, { sql });
                                          qryOther.paramByName(u"MC001A"_s).setAsString(a);
                                          qryOther.paramByName(u"MC001B"_s).setAsString(b);
                                          qryOther.paramByName(u"MC003"_s).setAsString(factory);
                                          qryOther.open();
                                          qryOther.first();
                                      };
                                // The item's own warehouse is kept only if it lies in the
                                // request's factory and shares MC004 with the target. Otherwise it
                                // is cleared, which leads into the search below.
                                if (!O.isEmpty() && O != target) {
                                    kindLookup(
                                        u" SELECT A.MC001,A.MC008 FROM $$CMSMC A  WHERE A.MC001=:MC001A AND A.MC004=(SELECT B.MC004 FROM $$CMSMC B WHERE B.MC001=:MC001B) AND A.MC003=:MC003  ORDER BY A.MC001 "_s,
                                        O, target);
                                    if (qryOther.isEmpty())
                                        O.clear();
                                    else
                                        F = counters::fieldText(qryOther, u"MC008"_s);
                                    qryOther.close();
                                }
                                // Stock cannot come from the target itself, so the first other
                                // warehouse by MC001 is taken. If there is none, the item's own
                                // warehouse is used after all, and F keeps its earlier value.
                                if (O.isEmpty() || O == target) {
                                    kindLookup(
                                        u" SELECT A.MC001,A.MC008 FROM $$CMSMC A  WHERE A.MC001<>:MC001A AND A.MC004=(SELECT B.MC004 FROM $$CMSMC B WHERE B.MC001=:MC001B) AND A.MC003=:MC003  ORDER BY A.MC001 "_s,
                                        target, target);
                                    if (qryOther.isEmpty()) {
                                        O = txt(u"MB017"_s);
                                    } else {
                                        O = counters::fieldText(qryOther, u"MC001"_s);
                                        F = counters::fieldText(qryOther, u"MC008"_s);
                                    }
                                    qryOther.close();
                                }
                                counters::setTextQuery(qryOther,
                                    { u" SELECT MC007,MC014 FROM $$INVMC   WHERE  MC001=:MC001 AND MC002=:MC002 "_s });
                                qryOther.paramByName(u"MC001"_s).setAsString(txt(u"TB003"_s));
                                qryOther.paramByName(u"MC002"_s).setAsString(O);
                                qryOther.open();
                                qryOther.first();
                                // No stock record for this item and warehouse counts as a stock of
                                // 0, not as an error.
                                Oq = qryOther.isEmpty() ? 0 : counters::fieldNumber(qryOther, u"MC007"_s);
                                Op = qryOther.isEmpty() ? 0 : counters::fieldNumber(qryOther, u"MC014"_s);
                                qryOther.close();
                            }
                            try {
                                counters::setTextQuery(qryOther,
                                    { u" SELECT TE004,TE005,TE006,TE021  "_s,
                                        u" FROM $$MOCTE AS MOCTE INNER JOIN $$MOCTC AS MOCTC ON TC001=TE001 AND TC002=TE002 "_s,
                                        u" WHERE TE004=:TE004 AND TE008=:TE008 "_s,
                                        u" AND TE019='N' AND (TC008='54' OR TC008='55') "_s });
                                qryOther.paramByName(u"TE004"_s).setAsString(txt(u"TB003"_s));
                                qryOther.paramByName(u"TE008"_s).setAsString(O);
                                qryOther.open();
                                // The pending issues of the chosen warehouse are deducted for a
                                // given warehouse as well as for one that was searched, so Oq and
                                // Op mean the same in both cases.
                                double sq = 0, sp = 0;
                                pending(sq, sp);
                                qryOther.close();
                                Oq -= sq;
                                Op -= sp;
                            } catch (const std::exception &err) {
                                counters::closeQuietly(qryOther);
                                WriteToAlertFile(u"CounterS"_s, u"LINE[11161] "_s + plat::errorText(err));
                                throw CounterStop();
                            }
                        }
                    } else if (mode == u"2"_s) {
                        if (type == u"1"_s) {
                            // Mode "2" with type 1 takes only orders whose TA016 is above 0. If
                            // TA015 is 0 the line stays with a proposal of 0 instead of dividing.
                            if (!(ta016 > 0))
                                continue;
                            if (CompareFloat(ta015, 0) != 0) {
                                q = tb004 * Q / ta015;
                                p = tb019 * Q / ta015;
                            }
                        } else if (type == u"3"_s) {
                            if (!(tb005 > 0))
                                continue;
                            // Proposes exactly what TB005 and TB020 already hold; a line where
                            // TB005 is not above 0 is left out.
                            q = tb005;
                            p = tb020;
                        }
                        // Any other TYPE proposes 0.
                        const TField &multiple = qryPublic.fieldByName(u"MB041"_s);
                        q = RoundDec(4, roundUpToMultiple(q, multiple));
                        p = RoundDec(4, roundUpToMultiple(p, multiple));
                    } else {
                        continue;
                    }

                    const bool batched = txt(u"MB022"_s) == u"Y"_s || txt(u"MB022"_s) == u"T"_s;
                    // One record per query line that no continue has skipped. The second pass sees
                    // only what is stored here, so anything it needs from the query has to be
                    // copied now.
                    tbMOCI03.append();
                    field(u"TB003C"_s).setAsString(txt(u"TB003"_s));
                    field(u"QTY1"_s).setAsFloat(q);
                    field(u"TB007C"_s).setAsString(txt(u"TB007"_s));
                    field(u"TB009C"_s).setAsString(own ? txt(u"TB009"_s) : warehouse);
                    field(u"TB006C"_s).setAsString(txt(u"TB006"_s));
                    field(u"MB022C"_s).setAsString(batched ? u"********************"_s : QString());
                    field(u"TB001C"_s).setAsString(txt(u"TB001"_s));
                    field(u"TB002C"_s).setAsString(txt(u"TB002"_s));
                    field(u"TB012C"_s).setAsString(txt(u"TB012"_s));
                    field(u"TB013C"_s).setAsString(txt(u"TB013"_s));
                    field(u"TB004C"_s).setAsFloat(tb004);
                    // The open remainder before any rounding to the issue multiple, so it can
                    // differ from the proposal in QTY1.
                    field(u"QTY2"_s).setAsFloat(tb004 - tb005);
                    field(u"MC008C"_s).setAsString(txt(u"MC008C"_s));
                    field(u"TYPEC"_s).setAsString(type);
                    field(u"TB011C"_s).setAsString(txt(u"TB011"_s));
                    field(u"MB072C"_s).setAsString(txt(u"MB072"_s));
                    field(u"MB017C"_s).setAsString(txt(u"MB017"_s));
                    field(u"TB005"_s).setAsFloat(tb005);
                    field(u"TB021"_s).setAsString(txt(u"TB021"_s));
                    field(u"QTY3"_s).setAsFloat(p);
                    field(u"TB019"_s).setAsFloat(tb019);
                    field(u"TB020"_s).setAsFloat(tb020);
                    field(u"TB1920"_s).setAsFloat(tb019 - tb020);
                    field(u"MB091"_s).setAsString(txt(u"MB091"_s));
                    field(u"TA006"_s).setAsString(txt(u"TA006"_s));
                    if (mode == u"1"_s) {
                        // Stock and packing stock travel as one text: TEMP1 for the warehouse of
                        // the line and TEMP1C for the outgoing one. The second pass splits them
                        // with numberAt.
                        field(u"TEMP1"_s).setAsString(plat::floatToStr(A) + mark3 + plat::floatToStr(Ap));
                        field(u"TEMP1C"_s).setAsString(plat::floatToStr(Oq) + mark3 + plat::floatToStr(Op));
                        field(u"OUTMC008"_s).setAsString(F);
                        field(u"OUTSTORE"_s).setAsString(O);
                    } else {
                        field(u"TEMP1"_s).setAsString(u"0"_s + mark3 + u"0"_s);
                        field(u"TEMP1C"_s).setAsString(u"0"_s);
                    }
                    tbMOCI03.post();
                }
                qryPublic.close();
            } catch (const CounterStop &) {
                counters::closeQuietly(qryPublic);
                return QVariant();
            } catch (const std::exception &err) {
                counters::closeQuietly(qryPublic);
                WriteToAlertFile(u"CounterS"_s, u"LINE[10619] "_s + plat::errorText(err));
                return QVariant();
            }
        }

        // The lines in the work table's order, in the mode of the last request.
        if (tbMOCI03.recordCount() == 0)
            return QVariant();
        const bool issue = lastMode == u"1"_s;
        QList<QStringList> allocations; // item, warehouse, asked, asked packing, allocated, allocated packing
        QVariantList result;
        const auto fs = [](double v) { return plat::floatToStr(v); };
        for (tbMOCI03.first(); !tbMOCI03.eof(); tbMOCI03.next()) {
            const auto s = [&field](const QString &name) { return field(name).asString(); };
            const auto n = [&field](const QString &name) { return field(name).asFloat(); };
            QString store = s(u"TB009C"_s), message;
            double q = n(u"QTY1"_s), p = n(u"QTY3"_s), a = 0, ap = 0;
            if (issue) {
                const QString item = plat::trim(s(u"TB003C"_s));
                const QString lineStore = plat::trim(s(u"TB009C"_s));
                double Uq = 0, Up = 0, Ua = 0, Uap = 0;
                qsizetype entry = -1;
                // Ua and Uap add up what the item received over all its warehouses, while Uq and
                // Up come only from the entry with the line's own warehouse.
                for (qsizetype i = 0; i < allocations.size(); ++i) {
                    const QStringList &e = allocations.at(i);
                    if (e.at(0) != item)
                        continue;
                    Ua += plat::strToFloat(e.at(4));
                    Uap += plat::strToFloat(e.at(5));
                    if (e.at(1) == lineStore) {
                        Uq = plat::strToFloat(e.at(2));
                        Up = plat::strToFloat(e.at(3));
                        entry = i;
                    }
                }
                // Earlier lines have already used part of the stock: with 100 stored in TEMP1 and
                // 30 asked before, 70 are left for this line. The result can be negative.
                const double A = numberAt(s(u"TEMP1"_s), 0) - Uq, Ap = numberAt(s(u"TEMP1"_s), 1) - Up;
                const double Oa = numberAt(s(u"TEMP1C"_s), 0) - Ua, Oap = numberAt(s(u"TEMP1C"_s), 1) - Uap;
                if (!lastT.isEmpty()) {
                    store = s(u"OUTSTORE"_s);
                    // Both sides have to agree: the last request asks for full amounts with Y, and
                    // the outgoing warehouse has MC008 = Y. The line then gets its full quantity
                    // even when the stock is too small.
                    const bool flagged = lastY == u"Y"_s && s(u"OUTMC008"_s) == u"Y"_s;
                    if (CompareFloat(Oa - q, 0) != -1 || flagged) {
                        a = q;
                        message = u"可用量: "_s + fs(Oa);
                    } else {
                        // Only what is left is allocated, but never less than 0: with 8 left and
                        // 10 needed, a becomes 8. The needed quantity q stays 10, so the answer
                        // shows both.
                        a = CompareFloat(Oa, 0) == -1 ? 0 : Oa;
                        message = u"需領用量: "_s + fs(q);
                    }
                    if (K == u"3"_s) {
                        if (CompareFloat(Oap - p, 0) != -1 || flagged) {
                            ap = p;
                            message += u"; 可用包裝量: "_s + fs(Oap);
                        } else {
                            ap = CompareFloat(Oap, 0) == -1 ? 0 : Oap;
                            message += u"; 需領包裝量: "_s + fs(p);
                        }
                    }
                } else if (CompareFloat(A, q, counters::quantityScale) >= 0
                    || (lastY == u"Y"_s && s(u"MC008C"_s) == u"Y"_s)) {
                    message = u"可用量: "_s + fs(A);
                    if (K == u"3"_s)
                        message += u";"_s + u"可用包裝量: "_s + fs(Ap);
                } else if (K == u"3"_s) {
                    // The message is built first, because it has to name the needed quantity and
                    // the next lines cut q and p down to the stock. Without a target the shortage
                    // thus shows in q itself and not in a.
                    message = u"需領用量: "_s + fs(q) + u"; 需領包裝量"_s + fs(p);
                    q = A < 0 ? 0 : A;
                    p = Ap < 0 ? 0 : Ap;
                } else {
                    message = u"需領用量: "_s + fs(q);
                    q = A < 0 ? 0 : A;
                }
                // One entry per item and warehouse: an existing entry is replaced by its new
                // totals and not repeated, since the sums over the item would otherwise count
                // earlier lines twice.
                if (entry < 0)
                    allocations.append(
                        { item, lineStore, fs(n(u"QTY1"_s)), fs(n(u"QTY3"_s)), fs(a), fs(ap) });
                else
                    allocations[entry]
                        = { item, lineStore, fs(Uq + q), fs(Up + p), fs(Ua + a), fs(Uap + ap) };
            }
            // Callers read these 26 elements by position, so a new one belongs at the end. In mode
            // "2" the message is empty and the two allocated amounts in the last places are 0.
            result.append(QVariant(QVariantList { s(u"TB003C"_s), fs(q), s(u"TB007C"_s), store,
                s(u"TB006C"_s), s(u"MB022C"_s), s(u"TB001C"_s), s(u"TB002C"_s), message, s(u"TB012C"_s),
                s(u"TB013C"_s), fs(n(u"TB004C"_s)), fs(n(u"QTY2"_s)), s(u"TB011C"_s), s(u"MB072C"_s),
                s(u"MB017C"_s), fs(n(u"TB005"_s)), s(u"TB021"_s), fs(p), fs(n(u"TB019"_s)),
                fs(n(u"TB1920"_s)), fs(n(u"TB020"_s)), s(u"MB091"_s), s(u"TA006"_s), fs(a), fs(ap) }));
        }
        return result;
    } catch (const std::exception &) {
        return QVariant(); // a request that is no array or no number: no proposal
    }
}
