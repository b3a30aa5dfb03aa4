// Stock, cost, forecast and attendance services.
#include "data/StockService.h"

#include "core/DataSetHelpers.h"
#include "core/DateKinds.h"
#include "core/Global.h"
#include "core/NowTexts.h"
#include "core/NumberUtils.h"
#include "core/SqlRunner.h"
#include "core/TextUtils.h"
#include "data/DataContext.h"
#include "data/OwnQuery.h"
#include "platform/Errors.h"
#include "platform/NumberText.h"
#include "platform/TrimText.h"

using namespace Qt::StringLiterals;

namespace {

// Quantity columns of the item stock summary; each is followed by its amount column.
constexpr int kQuantityColumns[] = { 4, 6, 8, 10, 12, 14, 16, 18, 20, 22, 24 };

// Builds a column name with three digits: 5 gives LC005 and 24 gives LC024.
QString lcColumn(int number)
{
    return u"LC"_s + plat::formatZeroPad(number, 3);
}

bool isYes(const TDataSet &dataSet, const QString &name)
{
    return dataSet.fieldByName(name).asString() == u"Y";
}

// Spaces count as blank, so a padded empty column is treated like an empty one.
bool isBlank(const TDataSet &dataSet, const QString &name)
{
    return plat::trim(dataSet.fieldByName(name).asString()).isEmpty();
}

// A failure answered by the return value: its text is kept where RunSQL keeps
// its own (runSqlError) and written to the program's log.
void keepFailure(const QString &routine)
{
    // Meant to be called inside a catch block, since the text comes from the exception being
    // handled.
    Glb->runSqlError = u"XXX "_s + routine + u": "_s + plat::currentErrorText();
    AppendProgramLog(Glb->runSqlError);
}

} // namespace

StockService::StockService(const DataContext &context) : FContext(context) { }

// Writes the currency xTC005 and the price to an item. A price of 0 leaves the item as it is and
// counts as success.
bool StockService::updateINVMB048049(const QString &xTD004, const QString &xTC005, double xPrice)
{
    if (xPrice == 0)
        return true;
    OwnQuery update = OwnQuery::company(FContext.Company, u"Query1"_s);
    try {
        // $$ marks where the database name from the context goes, so the marker must be expanded
        // before the text reaches the query.
        update.setSQL(
            ExpandDBMacro(u"UPDATE $$INVMB "_s + u" SET MB048=:MB048,MB049=:MB049 WHERE MB001=:MB001 "_s,
                u"$$"_s, FContext.DBName));
        update.paramByName(u"MB001"_s).setAsString(xTD004);
        update.paramByName(u"MB048"_s).setAsString(xTC005);
        update.paramByName(u"MB049"_s).setAsFloat(xPrice);
        update.execSQL();
        return true;
    } catch (...) {
        // No exception leaves this method; the caller sees false and finds the text in
        // runSqlError.
        keepFailure(u"updateINVMB048049"_s);
        return false;
    }
}

// Brings the items with MB025 'P' in line with their latest purchase price, either for one item
// or, when xMB001 is empty, for the whole set. The result is the number of rows handed to
// updateINVMB048049, or -1 when the run is broken off by an exception.
int StockService::updatePURMB_INVMB048049(const QString &xMB001)
{
    // The wait cursor has to be reset on both ways out, after the loop and in the catch block.
    CursorWait();
    int count = 0;
    OwnQuery prices = OwnQuery::company(FContext.Company, u"Query2"_s);
    try {
        // PRICE and DOLLAR come from two subqueries with the same filter and the same order, the
        // highest MB014 first. Change them together, or price and currency could come from
        // different PURMB rows. The alias INVMB keeps the qualified column names valid whatever $$
        // expands to.
        QStringList lines { u"  select MA001,INVMB.MB001,INVMB.MB048,INVMB.MB049,MA021, "_s,
            u" PRICE=(SELECT TOP 1 MB011  FROM PURMB WHERE PURMB.MB001=INVMB.MB001 AND PURMB.MB002=INVMB.MB032  ORDER BY MB014 DESC), "_s,
            u" DOLLAR=(SELECT TOP 1 MB003 FROM PURMB WHERE PURMB.MB001=INVMB.MB001 AND PURMB.MB002=INVMB.MB032  ORDER BY MB014 DESC) "_s,
            u" from $$INVMB INVMB LEFT JOIN PURMA ON MA001=MB032 "_s,
            // The item is a parameter, not a quoted literal.
            xMB001.isEmpty() ? u" WHERE INVMB.MB025='P'  "_s
                             : u" WHERE INVMB.MB025='P' AND INVMB.MB001=:MB001"_s,
            u" ORDER BY INVMB.MB001 "_s };
        for (QString &line : lines)
            line = ExpandDBMacro(line, u"$$"_s, FContext.DBName);
        prices.setSQL(lines.join(u"\r\n"_s));
        // The placeholder is in the statement only when an item was given, so the parameter is set
        // under the same condition.
        if (!xMB001.isEmpty())
            prices.paramByName(u"MB001"_s).setAsString(xMB001);
        prices.open();
        for (prices.first(); !prices.eof(); prices.next()) {
            const QString dollar = prices.fieldByName(u"DOLLAR"_s).asString();
            const QString price = prices.fieldByName(u"PRICE"_s).asString();
            // Rows already up to date are skipped. Currency and price are compared as text, so a
            // difference in either one leads to an update.
            if (prices.fieldByName(u"MB048"_s).asString() == dollar
                && prices.fieldByName(u"MB049"_s).asString() == price)
                continue;
            // Without a matching PURMB row the subqueries give NULL, read here as an empty
            // currency. The item then keeps the currency and price it has.
            if (dollar.isEmpty())
                continue;
            updateINVMB048049(
                prices.fieldByName(u"MB001"_s).asString(), dollar, prices.fieldByName(u"PRICE"_s).asFloat());
            ++count;
        }
        prices.close();
    } catch (...) {
        keepFailure(u"updatePURMB_INVMB048049"_s);
        CursorDefault();
        return -1;
    }
    CursorDefault();
    return count;
}

// Revalues the stock summary of one key at the unit cost xLB010: first the amounts of the INVLC
// lines, then the INVLB header from their sum. The header must come second because its total is
// built in the line loop.
void StockService::DoINVLC_COST(const QString &xLB001, const QString &xLB002, double xLB010)
{
    const QVariantList key { xLB001, xLB002 };
    OwnQuery header = OwnQuery::company(FContext.Company, u"Query4"_s);
    OwnQuery lines = OwnQuery::company(FContext.Company, u"Query5"_s);
    FContext.PrepareSQL(&header, u"SELECT * FROM INVLB WHERE LB001=:LB001 AND LB002=:LB002 "_s, true);
    FContext.RunSQL(&header, key, 0, true);
    // The server works out the closing quantity with the signs of the movements: LC008, LC010,
    // LC016, LC022 and LC024 are subtracted, the other columns added. The loop changes amounts but
    // none of these quantities, so the value stays right while the lines are edited.
    FContext.PrepareSQL(&lines,
        u"SELECT *,(LC004+LC006-LC008-LC010+LC012+LC014-LC016+LC018+LC020-LC022-LC024) as 期末數量  FROM INVLC WHERE LC001=:LC001 AND LC002=:LC002 ORDER BY LC003 "_s,
        true);
    FContext.RunSQL(&lines, key, 0, true);

    // Amount is quantity times unit cost, rounded to 2 decimals by RoundDec. A quantity of 3 at a
    // cost of 1.5 gives 4.5.
    auto cost = [xLB010](double quantity) { return plat::floatToStr(RoundDec(2, quantity * xLB010)); };
    double total = 0;
    for (lines.first(); !lines.eof(); lines.next()) {
        lines.edit();
        // The amount stands one column after its quantity: LC004 fills LC005, and so on up to
        // LC024 and LC025. A new entry in the column list needs the same layout.
        for (int column : kQuantityColumns)
            SetField(&lines.fieldByName(lcColumn(column + 1)),
                cost(lines.fieldByName(lcColumn(column)).asFloat()), true);
        // LC026 values the net movement, closing less opening quantity. With 30 at the end, 10 at
        // the start and a cost of 2 it becomes 40.
        SetField(&lines.fieldByName(u"LC026"_s),
            cost(lines.fieldByName(u"期末數量"_s).asFloat() - lines.fieldByName(u"LC004"_s).asFloat()), true);
        lines.post();
        // Adds up the opening amounts already rounded per line, so the header equals the sum of
        // the stored lines and not a total rounded once.
        total += lines.fieldByName(u"LC005"_s).asFloat();
    }
    // The header is written only when the key finds exactly one row; the lines have been revalued
    // by then in either case.
    if (header.active() && header.recordCount() == 1) {
        header.edit();
        // LB004 and LB006 both take the total of LC005, LB007 and LB012 are set to zero, and LB010
        // and LB011 both take the unit cost.
        for (const QString &name : { u"LB004"_s, u"LB006"_s })
            SetField(&header.fieldByName(name), plat::floatToStr(total), true);
        for (const QString &name : { u"LB007"_s, u"LB012"_s })
            SetField(&header.fieldByName(name), u"0"_s, true);
        for (const QString &name : { u"LB010"_s, u"LB011"_s })
            SetField(&header.fieldByName(name), plat::floatToStr(xLB010), true);
        header.post();
    }
}

// Rebuilds two tables from the transactions in STKTC. Both statements recompute from the source
// rows and do not add to the old values, so a repeated run gives the same result.
void StockService::DoCalcSTKTD()
{
    OwnQuery update = OwnQuery::company(FContext.Company, u"Update1"_s);
    // The totals are grouped by TC002 and TC004, which match TD001 and TD002. A STKTD row without
    // transactions gets NULL in the five columns, because the left join finds no sums for it.
    FContext.PrepareSQL(&update,
        u" UPDATE STKTD SET TD003=TD003S,TD004=TD004S,TD005=TD005S,TD006=TD006S,TD007=TD007S  FROM STKTD  LEFT JOIN (SELECT TC002,TC004,SUM((TC012*TC009)) as TD003S,SUM(TC017) as TD004S,SUM(TC013) as TD005S,SUM(TC019) as TD006S,SUM(TC010*TC009) as TD007S  FROM STKTC GROUP BY TC002,TC004)as A ON A.TC002=TD001 AND A.TC004=TD002 "_s,
        true);
    FContext.RunSQL(&update, QVariant(), 0, true);
    // MC009 and MC004 take TC015 and TC011 from the STKTC row with the highest TC001 for the same
    // TC004. Without such a row they become 1 and 0.
    FContext.PrepareSQL(&update,
        u" UPDATE STKMC SET MC009=isNull((SELECT TOP 1 TC015  FROM STKTC WHERE TC004=MC001  order by TC001 DESC),1),MC004=ISNULL((SELECT TOP 1 TC011  FROM STKTC WHERE TC004=MC001  order by TC001 DESC),0)   FROM STKMC "_s,
        true);
    FContext.RunSQL(&update, QVariant(), 0, true);
}

QString StockService::DoForecastRecalc()
{
    // The order is essential, as each level sums the one before it: POSMH into POSMP, POSMP into
    // POSMG, POSMG into POSMI. Run the other way round, the upper levels would add up old figures.
    // ISNULL turns a missing group into 0.
    const QList<QStringList> statements {
        { u" UPDATE POSMP SET MP006=ISNULL(MH006S,0),MP007=ISNULL(MH007S,0)  from POSMP "_s,
            u" left join (SELECT SUM(MH006) AS MH006S, SUM(MH007) AS MH007S,MH001,MH002,MH004 "_s,
            u" from POSMH GROUP BY MH001,MH002,MH004) AS A ON MP001=MH001 AND MP002=MH002 AND MP003=MH004 "_s },
        { u" UPDATE POSMG SET MG005=ISNULL(MP004S,0),MG006=ISNULL(MP005S,0),MG007=ISNULL(MP006S,0),MG008=ISNULL(MP007S,0)  from POSMG "_s,
            u" left join (SELECT SUM(MP004) AS MP004S, SUM(MP005) AS MP005S,SUM(MP006) AS MP006S, SUM(MP007) AS MP007S,MP001,MP002 "_s,
            u" from POSMP GROUP BY MP001,MP002) AS A ON MP001=MG001 AND MP002=MG002  "_s },
        { u" UPDATE POSMI SET MI003=ISNULL(MG003S,0),MI004=ISNULL(MG004S,0),MI005=ISNULL(MG005S,0),MI006=ISNULL(MG006S,0),MI007=ISNULL(MG007S,0),MI008=ISNULL(MG008S,0)  from POSMI "_s,
            u" left join (SELECT SUM(MG003) AS MG003S, SUM(MG004) AS MG004S,SUM(MG005) AS MG005S, SUM(MG006) AS MG006S,SUM(MG007) AS MG007S, SUM(MG008) AS MG008S,MG001 "_s,
            u" from POSMG GROUP BY MG001) AS A ON MI001=MG001   "_s },
    };
    OwnQuery update = OwnQuery::company(FContext.Company, u"Update1"_s);
    QString sql;
    for (const QStringList &lines : statements) {
        sql = lines.join(u'\r');
        update.setSQL(sql);
        FContext.RunSQL(&update, QVariant(), 0, true);
    }
    // Returns the text of the last statement, the one for POSMI, and not a sign of success.
    return sql;
}

// Only GET_CUSTOMID, in any letter case, does work; other names return true at once. The answer
// goes into Glb->GlobalValue elements 0 to 2, while xOutput is merely cleared.
bool StockService::DoService(const QString &xService, const QVariant &, QVariant &xOutput)
{
    xOutput = QVariant();
    if (xService.toUpper() != u"GET_CUSTOMID")
        return true;
    OwnQuery user = OwnQuery::company(FContext.Company, u"user"_s);
    try {
        FContext.PrepareSQL(&user,
            u"SELECT * FROM ##SYSUser as SYSUser LEFT JOIN COPMA ON MA001=CUSTOMER WHERE UserID=:UserID "_s,
            true);
        if (!FContext.RunSQL(&user, QVariantList { FContext.UserID }, 0, true))
            return false;
        // The join is a left join, so a user without a customer still counts as found, with empty
        // customer values. An unknown user clears the three elements, so that values of an earlier
        // call do not remain, and returns false.
        const bool found = !user.isEmpty();
        Glb->GlobalValue[0] = found ? user.fieldByName(u"MA001"_s).asString() : QString();
        Glb->GlobalValue[1] = found ? user.fieldByName(u"MA002"_s).asString() : QString();
        // SYSUser has a column EMAIL as well: the customer's is the last one.
        QString mail;
        for (const plat::db::Field *field : user.fields())
            if (found && field->fieldName().compare(u"EMAIL"_s, Qt::CaseInsensitive) == 0)
                mail = field->asString();
        Glb->GlobalValue[2] = mail;
        user.close();
        return found;
    } catch (...) {
        keepFailure(u"DoService "_s + xService);
        return false;
    }
}

// Gives the next number for today and the kind: six characters of the date, the kind and three
// digits. Nothing is stored here, so a second call before the row is inserted returns the same
// number.
QString StockService::GetAJSTA001(const QString &xKind)
{
    const QString prefix = NowYMD().mid(2, 6);
    // The kind is a parameter, not a quoted literal.
    OwnQuery query = OwnQuery::company(FContext.Company, u"query"_s);
    FContext.PrepareSQL(&query, u" SELECT MAX(TA001) AS X FROM AJSTA WHERE TA001 LIKE :A"_s, true);
    int last = 0;
    // The digits are read from position 7, which relies on a kind of one character. With
    // 240315A007 as the highest number, mid(7, 3) is 007 and the result 240315A008. MAX works on
    // text because the digits are padded with zeros. With no number yet X is NULL, read as empty,
    // and counting starts at 001.
    if (FContext.RunSQL(&query, QVariantList { QString(prefix + xKind + u"%"_s) }, 0, true)
        && !query.isEmpty())
        last = plat::strToIntDef(query.fieldByName(u"X"_s).asString().mid(7, 3), 0);
    query.close();
    return prefix + xKind + plat::formatZeroPad(last + 1, 3);
}

// Builds the attendance summary of one employee for the month in the first six characters of
// xDate; the day is ignored. If the query cannot be opened, the text is still returned with zero
// counts.
QString StockService::GetAmsData(const QString &xUserID, const QString &xDate)
{
    OwnQuery query = OwnQuery::company(FContext.Company, u"query"_s);
    FContext.PrepareSQL(&query,
        u"SELECT AMSME.*,MV054,ISNULL(TF001,'') AS TF001C,ISNULL(TF008,0) AS TF008,ISNULL(TF009,'') AS TF009 FROM AMSME LEFT JOIN PALTF ON TF001=ME001 AND TF002=ME002 AND TF011='Y' LEFT JOIN CMSMV ON ME001=MV001 WHERE ME001=:ME001 AND SUBSTRING(ME002,1,6)=:ME002 ORDER BY ME001,ME002 "_s,
        true);
    FContext.RunSQL(&query, QVariantList { xUserID, xDate.left(6) }, 0, true);

    // Missing punches are counted for these two customers only; for others the four punch lines of
    // the text show 0.
    const bool punches = Glb->CustomID == u"RQT" || Glb->CustomID == u"UDKA";
    int noIn = 0, noOut = 0, noLunchStart = 0, noLunchEnd = 0, absent = 0;
    int late = 0, early = 0, lunchLate = 0, lunchEarly = 0;
    double leave = 0;
    QStringList notes;
    if (query.active()) {
        for (query.first(); !query.eof(); query.next()) {
            // Absence, punches and lateness are counted on rows with ME006 '0'. Leave hours and
            // notes further down are taken from the other rows too.
            if (query.fieldByName(u"ME006"_s).asString() == u"0") {
                const bool hasIn = !isBlank(query, u"ME010"_s);
                const bool hasOut = !isBlank(query, u"ME011"_s);
                // MV054 'Y' frees the employee from the closing punches, both at the end of the
                // day and at the end of lunch.
                const bool keepsOut = !isYes(query, u"MV054"_s);
                // A day without both punches is an absence unless approved leave was joined to it;
                // with leave it counts neither as absent nor as a missing punch.
                if (!hasIn && !hasOut && isBlank(query, u"TF001C"_s))
                    ++absent;
                else if (punches && (hasIn || hasOut)) {
                    // A punch is missing when its flag is Y or the time is blank, and the bool
                    // adds 0 or 1. With ME010 filled, ME011 blank, no flags set and MV054 not Y,
                    // noOut and noLunchEnd go up by one each.
                    noIn += isYes(query, u"ME204"_s) || !hasIn;
                    noOut += (isYes(query, u"ME205"_s) || !hasOut) && keepsOut;
                    noLunchStart += isYes(query, u"ME206"_s) || !hasIn;
                    noLunchEnd += (isYes(query, u"ME207"_s) || !hasOut) && keepsOut;
                }
                late += isYes(query, u"ME017"_s);
                early += isYes(query, u"ME019"_s);
                lunchLate += isYes(query, u"ME021"_s);
                lunchEarly += isYes(query, u"ME023"_s);
            }
            const double length = query.fieldByName(u"TF008"_s).asFloat();
            // Leave is summed in hours. TF009 '1' means that TF008 is already in hours; otherwise
            // it is in days of 8 hours, so 1.5 becomes 12. Days without leave carry 0 and add
            // nothing.
            leave += query.fieldByName(u"TF009"_s).asString() == u"1" ? length : length * 8;
            if (isYes(query, u"ME028"_s))
                notes.append(YmdToDisplay(query.fieldByName(u"ME002"_s).asString()) + u':'
                    + query.fieldByName(u"ME029"_s).asString());
        }
        query.close();
    }
    const QString n = u"\r\n"_s;
    QString result = u"上班:未打卡 "_s + QString::number(noIn) + u" 次"_s + n + u"下班:未打卡 "_s
        + QString::number(noOut) + u" 次"_s + n + u"午休開始:未打卡 "_s + QString::number(noLunchStart)
        + u" 次"_s + n + u"午休結束:未打卡 "_s + QString::number(noLunchEnd) + u" 次"_s + n
        + u"出勤:未出勤 "_s + QString::number(absent) + u" 天"_s + n + u"遲到: "_s + QString::number(late)
        + u" 次"_s + n + u"早退: "_s + QString::number(early) + u" 次"_s + n + u"午休遲到: "_s
        + QString::number(lunchLate) + u" 次"_s + n + u"午休早退: "_s + QString::number(lunchEarly) + u" 次"_s
        + n + u"請假: "_s + plat::floatToStr(leave) + u" 時"_s;
    // Notes follow the counts after a blank line, one per row with ME028 'Y', in date order from
    // the query. They are separated by a bare carriage return, unlike the CR LF pairs between the
    // counts.
    if (!notes.isEmpty())
        result += u"\r\r"_s + notes.join(u'\r');
    return result;
}
