/*
 * Turns the chosen media query conditions into SQL text and puts that text into a stored
 * statement. Where checks the ranges and appends one AND clause per condition, using inList and
 * range, and PlaceWhere then sets the result at the tagged line. The kind decides which columns
 * the clauses name, so both must be used with the same kind's statement.
 */
#include "vouchermedia/MediaQuery.h"

#include "core/SqlBuilders.h"
#include "core/TextUtils.h"
#include "platform/TrimText.h"

using namespace Qt::StringLiterals;

namespace {

QString inList(const QString &xColumn, const QStringList &xValues)
{
    // Blank values are dropped, and a list with nothing left adds no clause at all, since an empty
    // IN () would not be valid SQL.
    QStringList quoted;
    for (const QString &value : xValues)
        if (!plat::trim(value).isEmpty())
            quoted << QuotedStr(plat::trim(value));
    return quoted.isEmpty() ? QString() : u" AND "_s + xColumn + u" IN ("_s + quoted.join(u',') + u')';
}

// " AND (column>='from' AND column<='to')", or with a to-value only "<=";
// false for a from-value without a to-value.
bool range(QString &xWhere, const QString &xColumn, QString xFrom, QString xTo)
{
    xFrom = plat::trim(xFrom);
    xTo = plat::trim(xTo);
    if (xTo.isEmpty())
        return xFrom.isEmpty();
    // The bounds are compared as text, so a reversed pair is put in order: "202406" to "202401"
    // becomes 202401 to 202406.
    if (!xFrom.isEmpty() && xFrom > xTo)
        std::swap(xFrom, xTo);
    if (xFrom.isEmpty())
        xWhere += u" AND ("_s + xColumn + u"<="_s + QuotedStr(xTo) + u')';
    else
        xWhere += u" AND ("_s + xColumn + u">="_s + QuotedStr(xFrom) + u" AND "_s + xColumn + u"<="_s
            + QuotedStr(xTo) + u')';
    return true;
}

} // namespace

QString MediaQuery::Item(int xKind)
{
    return xKind >= 1 && xKind <= 4 ? u"V0"_s + QString::number(xKind) : QString();
}

QString MediaQuery::FooterFields(int xKind)
{
    switch (xKind) {
    case 1:
        return u"WJ010,WJ012"_s;
    case 2:
        return u"WJ010,WJ012,合計"_s;
    case 3:
        return u"WJ010,WJ012,MC011,MC013"_s;
    case 4:
        return u"張數,發票金額,合計"_s;
    default:
        return QString();
    }
}

bool MediaQuery::OffersOnlyErrors(int xKind)
{
    return xKind == 2 || xKind == 3;
}

bool MediaQuery::Where(const MediaQueryConditions &c, QString &xWhere, QString &xRefusal)
{
    // Kind 0 and unknown kinds succeed with xWhere unchanged, even when the month is blank.
    if (c.Kind < 1 || c.Kind > 4)
        return true;
    // Kind 3 reads its conditions from the MA and MC columns, the other kinds from WJ.
    const bool vouchers = c.Kind == 3;
    const QString company = vouchers ? u"MA003"_s : u"WJ001"_s;
    const QString number = vouchers ? u"MC010"_s : u"WJ009"_s;
    const QString format = vouchers ? u"MC004"_s : u"WJ003"_s;
    const QString month = vouchers ? u"MC002"_s : u"WJ002"_s;
    const QString kind = vouchers ? u"MC012"_s : u"WJ011"_s;
    if (plat::trim(c.MonthFrom).isEmpty() && plat::trim(c.MonthTo).isEmpty()) {
        xRefusal = u"申報年月 不可空白"_s;
        return false;
    }
    // The text grows in a copy, so a refusal further down leaves the caller's xWhere as it was.
    QString where = xWhere;
    where += inList(company, c.Companies);
    if (!range(where, number, c.NumberFrom, c.NumberTo)) {
        xRefusal = ZtOpenRangeText(u"發票號碼"_s);
        return false;
    }
    where += inList(number, c.Numbers);
    where += inList(format, c.InputFormats);
    where += inList(format, c.OutputFormats);
    if (!range(where, month, c.MonthFrom, c.MonthTo)) {
        xRefusal = ZtOpenRangeText(u"申報年月"_s);
        return false;
    }
    if (c.OnlyErrors && c.Kind == 2)
        where += u" AND (((WJ010+WJ012)<>MC011+MC013) OR (MC011 IS NULL) ) "_s;
    else if (c.OnlyErrors && c.Kind == 3)
        where += u" AND (((WJ010+WJ012)<>(MC011+MC013)) OR (WJ010 IS NULL) ) "_s;
    if (c.Kind != 4) {
        if (c.Void == 2)
            where += u" AND ("_s + kind + u"='F' ) "_s;
        else if (c.Void == 3)
            where += u" AND ("_s + kind + u"<>'F' ) "_s;
    }
    // Formats are compared as text with '3': '31' falls on the output side and '25' on the input
    // side.
    if (c.Side == 2)
        where += u" AND ("_s + format + u">='3'  ) "_s;
    else if (c.Side == 3)
        where += u" AND ("_s + format + u"<'3' ) "_s;
    xWhere = where;
    return true;
}

QString MediaQuery::PlaceWhere(const QString &xSql, const QString &xWhere)
{
    QStringList lines = SplitLines(xSql);
    ReplaceTaggedLine(lines, u"/*WHERE*/"_s, xWhere, true);
    return lines.join(u"\r\n"_s);
}
