// Cash, note and object balances.
#include "data/BalancesService.h"

#include "core/DateArith.h"
#include "core/Global.h"
#include "core/TextUtils.h"
#include "data/DataContext.h"
#include "data/OwnQuery.h"
#include "platform/Errors.h"
#include "platform/NumberText.h"
#include "platform/TrimText.h"

#include <QDate>

using namespace Qt::StringLiterals;

namespace {

// The first row's column as a number; 0 without a row.
double numberOrZero(TADOQuery &query, const QString &column)
{
    // A statement that failed leaves the query inactive, so its columns must not be read; it
    // counts as 0 like an empty result.
    return query.active() && !query.isEmpty() ? query.fieldByName(column).asFloat() : 0;
}
} // namespace

BalancesService::BalancesService(const DataContext &context, Hooks hooks)
    : FContext(context), FHooks(std::move(hooks))
{
}

// Statements of this topic are prepared with the rebuild flag and show their errors.
bool BalancesService::run(TADOQuery &query, const QString &sql, const QVariantList &terms)
{
    // The statement runs only if it could be prepared. Callers list the terms in the order in
    // which the parameters appear in the text, and many ignore the result and test active()
    // afterwards.
    return FContext.PrepareSQL(&query, sql, true) && FContext.RunSQL(&query, terms, 0, true);
}

// Finds the opening balance of a bank account before xDate, for one subject or, with xDepart
// empty, without regard to the subject. The yearly NOTXA figure is used when xDate is the first
// day of its year; otherwise the latest earlier voucher line supplies the balance. One line
// telling the source is added to xMsg, also when nothing was found and the result is 0.
double BalancesService::GetCashBegin(const QString &xBankID, const QString &xDepart, const QString &xDate,
    const QString &xDollar, QStringList &xMsg)
{
    OwnQuery opening = OwnQuery::company(FContext.Company, u"Query1"_s);
    OwnQuery voucher = OwnQuery::company(FContext.Company, u"Query2"_s);
    double result = 0;
    QString line;
    if (!xDepart.isEmpty()) {
        run(opening,
            u" SELECT * FROM NOTXA   WHERE XA001=:XA001 AND XA006=:XA006  AND XA007=:DOLLAR ORDER BY XA002 DESC "_s,
            { xBankID, xDepart, xDollar });
        // XA002 holds a year, so 2024 matches only the date 20240101. The rows come newest first
        // and just the first is compared: with rows for 2024 and 2023, the date 20230101 goes on
        // to the vouchers.
        if (opening.active() && !opening.isEmpty()
            && xDate == opening.fieldByName(u"XA002"_s).asString() + u"0101"_s) {
            // The opening balance keeps its decimals.
            result = opening.fieldByName(u"XA004"_s).asFloat();
            line = u"期初 銀行代號:"_s + xBankID + u" 分科目代號:"_s + xDepart + u" 抓XA004,"_s
                + plat::floatToStr(result);
        } else {
            // Nothing is summed here: TB019 of the newest line with TA003 before xDate is taken as
            // the balance. Lines dated xDate itself are left out, since they belong to the period
            // that is being opened.
            run(voucher,
                u" SELECT TOP 1  TB019,TA003,TB001+'-'+TB002+'-'+TB003 AS KEY1, TB004 FROM NOTXA  LEFT JOIN "
                u"ACTTB ON "
                u"TB005=XA006 AND TB013=XA007  LEFT JOIN ACTTA ON TA001=TB001 AND TA002=TB002  WHERE TB001 "
                u"<> '9103' "
                u"AND XA001=:XA001 AND XA006=:XA006 AND TA003< :FBEGIN  AND TB016='Y' AND TB013=:DOLLAR  "
                u"ORDER BY   "
                u"TA003 DESC,TB004,TB001 DESC,TB002 DESC,TB003 DESC "_s,
                { xBankID, xDepart, xDate, xDollar });
            if (voucher.active() && !voucher.isEmpty()) {
                result = voucher.fieldByName(u"TB019"_s).asFloat();
                line = u"期初 bankid:"_s + xBankID + u" 科目編號:"_s + xDepart + u" 抓傳票TB019:"_s
                    + voucher.fieldByName(u"KEY1"_s).asString() + u" 餘額:"_s + plat::floatToStr(result);
            } else {
                line = u"WWW 傳票沒期初可抓 銀行代號:"_s + xBankID + u" 科目編號:"_s + xDepart;
            }
        }
    } else {
        run(opening, u" SELECT * FROM NOTXA   WHERE XA001=:XA001 AND XA007=:DOLLAR  "_s,
            { xBankID, xDollar });
        if (opening.active() && !opening.isEmpty()
            && xDate == opening.fieldByName(u"XA002"_s).asString() + u"0101"_s) {
            result = opening.fieldByName(u"XA004"_s).asFloat();
            line = u"期初 bankid:"_s + xBankID + u" 不分科目代號 抓XA004,"_s + plat::floatToStr(result);
        } else {
            const QString cr = u"\r"_s;
            // QString::contains is true for an empty text, so without the isEmpty test an unset
            // CustomID would choose the note statement.
            const bool byNote = !Glb->CustomID.isEmpty() && u"OXAR,PLV"_s.contains(Glb->CustomID);
            // Both variants must deliver TB200 and KEY1, which are read below, and must take bank,
            // date and currency in this order, because they share one list of terms. The first one
            // considers only vouchers from 20180101 on.
            const QString sql = byNote ? u" SELECT TOP 1 TB200,XC008,TB001+'-'+TB002+'-'+TB003 AS KEY1 "_s
                    + cr + u" FROM    NOTMA "_s + cr + u" LEFT JOIN NOTXA ON MA001=XA001 "_s + cr
                    + u" LEFT JOIN ACTTB ON TB005=XA006 AND TB013=XA007 "_s + cr
                    + u" LEFT JOIN ACTMA AS A ON A.MA001=TB005 "_s + cr
                    + u" LEFT JOIN ACTTA ON TA001=TB001 AND TA002=TB002 "_s + cr
                    + u" LEFT JOIN NOTXC ON XC021=TB001 AND XC022=TB002 AND XC023=TB003 "_s + cr
                    + u" /*WHERE*/WHERE TB016='Y'   AND TA003>='20180101' AND XA001 =:XA001 AND  (TA003< "
                      u":TA003) AND "
                      u"TB013=:TB013  "_s
                    + cr + u" /*ORDER*/ ORDER BY NOTMA.MA001,(TA003+XC003+TB001+TB002+TB003) DESC "_s
                                       : u" SELECT TOP 1  TB001+'-'+TB002+'-'+TB003 AS "
                                         u"KEY1,TB019,TB200,TA003,TB004 FROM NOTXA LEFT JOIN "
                                         u"ACTTB ON TB005=XA006 LEFT JOIN ACTTA ON TA001=TB001 AND "
                                         u"TA002=TB002  WHERE TB001 <> '9103' AND "
                                         u"XA001=:XA001 AND TA003< :FBEGIN  AND TB016='Y' AND TB013=:DOLLAR  "
                                         u"ORDER BY   TA003 DESC,TB004,TB001 "
                                         u"DESC,TB002 DESC,TB003 DESC "_s;
            run(voucher, sql, { xBankID, xDate, xDollar });
            if (voucher.active() && !voucher.isEmpty()) {
                result = voucher.fieldByName(u"TB200"_s).asFloat();
                line = u"期初 bankid:"_s + xBankID + u"  不分科目代號 抓傳票TB200:"_s
                    + voucher.fieldByName(u"KEY1"_s).asString() + u","_s + plat::floatToStr(result);
            } else {
                line = u"XXX 期初 銀行代號:"_s + xBankID + u" 不分科目代號 抓不到資料"_s;
            }
        }
    }
    if (!line.isEmpty())
        xMsg.append(line);
    return result;
}

// Adds up GetCashBegin over the subjects listed in NOTXA for the bank and currency. xMsg receives
// one line for each subject, so the total can be followed from its parts.
double BalancesService::GetCashBeginTotal(
    const QString &xBankID, const QString &xDate, const QString &xDollar, QStringList &xMsg)
{
    OwnQuery subjects = OwnQuery::company(FContext.Company, u"Query3"_s);
    run(subjects, u" SELECT XA006 FROM NOTXA WHERE XA001=:XA001 AND XA007=:XA007 ORDER BY  XA006 "_s,
        { xBankID, xDollar });
    QStringList departs;
    // The subjects are copied to a list first, so the walk over this query is complete before
    // GetCashBegin starts its own statements.
    if (subjects.active())
        for (subjects.first(); !subjects.eof(); subjects.next())
            departs.append(subjects.fieldByName(u"XA006"_s).asString());
    double total = 0;
    for (const QString &depart : std::as_const(departs))
        total += GetCashBegin(xBankID, depart, xDate, xDollar, xMsg);
    return total;
}

// Balance just before xDate: the opening figure of the month, plus the transfers and minus the
// expenses of that month up to the day before. For 20240315 it takes LA003 of 202403 and the
// confirmed rows from 20240301 to 20240314; for the first of a month only the opening figure
// remains.
double BalancesService::GetPCMBegin(const QString &xMA001, const QString &xDate)
{
    OwnQuery query = OwnQuery::company(FContext.Company, u"Query1"_s);
    const QString month = xDate.left(6);
    // One query serves all three statements, so each figure has to be read before the next run
    // replaces it.
    run(query, u" SELECT * FROM PCMLA   WHERE LA001=:LA001 AND LA002=:LA002 "_s, { xMA001, month });
    const double opening = numberOrZero(query, u"LA003"_s);
    run(query,
        u" SELECT SUM(TB004) AS MONEY FROM PCMTB LEFT JOIN PCMTA ON TA001=TB001 AND TA002=TB002 WHERE "
        u"TB003=:TB003 "
        u"AND TA003>=:A AND TA003 < :B AND TA012='Y' "_s,
        { xMA001, month, xDate });
    const double transfers = numberOrZero(query, u"MONEY"_s);
    run(query,
        u" SELECT SUM(TG009) AS MONEY FROM PCMTG  LEFT JOIN PCMTF ON TF001=TG001 AND TF002=TG002 WHERE "
        u"TF006=:TF006 "
        u"AND TF003>=:A AND TF003 < :B AND TF017='Y' "_s,
        { xMA001, month, xDate });
    return opening + transfers - numberOrZero(query, u"MONEY"_s);
}

// Combines monthly totals for whole months with ledger lines for a last month that is not
// complete. The year comes from xDateB and the months are compared by number, so both dates have
// to lie in the same year. An xLevel limits the sums to departments whose MR002 begins with it.
double BalancesService::GetObjectBalanceBE(
    const QString &xDateB, const QString &xDateE, const QString &xLevel)
{
    OwnQuery totals = OwnQuery::company(FContext.Company, u"Query1"_s);
    OwnQuery lines = OwnQuery::company(FContext.Company, u"Query2"_s);
    QString year = xDateB.left(4);
    const QString monthB = xDateB.mid(4, 2);
    QString monthE = xDateE.mid(4, 2);
    const QString accounts = u" WHERE MA006='2' AND MA010='Y' AND MA008 in ('1','3')"_s;
    double detail = 0;
    // Taken when xDateE is not the last day of its month. For 20240315 the ledger lines from
    // 20240301 to 20240315 are summed and the monthly totals end with month 02; for 20240331 the
    // block is skipped and month 03 comes from the totals.
    if (xDateE.mid(6, 2).toInt() < MonthDayCount(year.toInt(), monthE.toInt())) {
        QString before;
        // In January there is no earlier month in the year. Month 00 keeps the year unchanged, and
        // with a first month of 01 the range from 01 to 00 selects no monthly rows.
        if (monthE == u"01")
            before = year + u"00"_s;
        else
            before = QDate::fromString(xDateE, u"yyyyMMdd"_s).addMonths(-1).toString(u"yyyyMMdd"_s);
        year = before.left(4);
        monthE = before.mid(4, 2);
        const QString first = xDateE.left(6) + u"01"_s;
        QString sql
            = u" Select SUM(ML007*ML008) AS TOTAL From ACTML  LEFT JOIN ACTMR ON MR001=ML010  LEFT JOIN "
              u"ACTMA "
              u"ON MA001=ML001  Where  MA006='2' AND MA010='Y' AND MA008 in ('1','3') AND ML002>=:ML002A and "
              u"ML002<=:ML002B "_s;
        QVariantList terms { first, xDateE };
        if (!xLevel.isEmpty()) {
            sql += u"   AND MR002 like :LEVEL1 "_s;
            terms.append(QString(xLevel + u'%'));
        }
        run(lines, sql, terms);
        detail = numberOrZero(lines, u"TOTAL"_s);
    }
    // The totals by account have no department, so a level needs the totals by account and
    // department, joined to ACTMR for its MR002.
    if (xLevel.isEmpty())
        run(totals,
            u" SELECT sum(MB005-MB004) as TOTAL  FROM ACTMA  Left Join ACTMB ON MA001=MB001 "_s + accounts
                + u" AND MB002=:YEAR AND MB003>=:MONTHB AND MB003<=:MONTHE  "_s,
            { year, monthB, monthE });
    else
        run(totals,
            u" SELECT sum(MD006-MD005) as TOTAL  FROM ACTMA  Left Join ACTMD ON MA001=MD001  LEFT JOIN ACTMR "
            u"ON "
            u"MR001=MD002 "_s
                + accounts
                + u" AND MD003=:YEAR AND MD004>=:MONTHB AND MD004<=:MONTHE AND MR002 LIKE :DEPART_LEVEL "_s,
            { year, monthB, monthE, QString(xLevel + u'%') });
    // The monthly sum is MB005-MB004 (MD006-MD005 with a level), so subtracting it adds the
    // opposite difference. A detail of 300 and a monthly sum of -1200 give 1500.
    return detail - numberOrZero(totals, u"TOTAL"_s);
}

// Values the stock at the end of month xWF001 (yyyyMM) and returns the total cost. For each item
// and warehouse it starts from the latest count, adds the later movements and multiplies by the
// unit cost. xList is cleared and refilled with the valued rows, while xError is only appended to.
double BalancesService::doACTWF003(
    const QString &xWF001, const QString &xWF002, QStringList &xList, QStringList &xError)
{
    OwnQuery stock = OwnQuery::company(FContext.Company, u"Query3"_s);
    OwnQuery moves = OwnQuery::company(FContext.Company, u"Query4"_s);
    // Day 31 serves for every month because the dates are compared as text: 20240231 is no real
    // date but sorts after each day of February.
    const QString date2 = xWF001 + u"31"_s;
    xList.clear();
    // CustomID decides which two columns form the unit cost; both variants use the name COST, so
    // the loop below does not need to know which was chosen.
    const QString cost
        = Glb->CustomID == u"RQT" ? u" (MB157+MB158) AS COST "_s : u" (MB057+MB058) AS COST "_s;
    QString sql = u" SELECT (SELECT TOP 1 TD002+'||'+CAST(TD007 AS CHAR) FROM INVTD WHERE MC001=TD003 AND "
                  u"MC002=TD005 AND TD002<:DATE2  order by TD002 DESC  ) AS A,MB002,MC001,MC002,"_s
        + cost + u" "_s + u" FROM INVMC "_s + u" LEFT JOIN INVMB ON MC001=MB001 "_s;
    // The date stands in the subselect at the start of the statement, so it must stay the first
    // term, ahead of the warehouse.
    QVariantList terms { date2 };
    // The warehouse is a parameter, not text in the statement.
    if (xWF002.isEmpty()) {
        sql += u" WHERE MB019='Y' AND MB031=''  "_s;
    } else {
        sql += u" WHERE MB019='Y' AND MB031='' AND MC002=:MC002 "_s;
        terms.append(xWF002);
    }
    sql += u" ORDER BY MC001,MC002 "_s;
    double total = 0;
    if (!run(stock, sql, terms))
        return 0;
    const QString tab = u"\t"_s;
    for (stock.first(); !stock.eof(); stock.next()) {
        const QString item = stock.fieldByName(u"MC001"_s).asString();
        const QString warehouse = stock.fieldByName(u"MC002"_s).asString();
        const QString counted = stock.fieldByName(u"A"_s).asString();
        // The subselect packs date and quantity into one column, such as 20240131||25. The cast to
        // CHAR pads with blanks, which the trim removes before the conversion.
        QString countDate = GetToken(counted, u"||"_s, 1);
        QString countQty = plat::trim(GetToken(counted, u"||"_s, 2));
        // An item that was never counted starts with quantity 0 in the year 2000, so its stock is
        // the sum of its movements from then on.
        if (countDate.isEmpty())
            countDate = u"20000101"_s;
        if (countQty.isEmpty())
            countQty = u"0"_s;
        double qty = 0;
        // A count that is not a number is reported in xList, and the row adds nothing to the
        // total.
        if (!plat::tryStrToFloat(countQty, qty)) {
            xList.append(
                u"XXX 品號:"_s + item + u" 庫別:"_s + warehouse + u" 盤點日:"_s + countDate + u"數量有誤!"_s);
            continue;
        }
        // Movements on the count date itself are included, except those with LA014 '5', which
        // count only from the following day. A count of 25 with movements of +10 and -5 gives 30;
        // at a unit cost of 2.5 the row is worth 75.
        run(moves,
            u" SELECT SUM(LA005*LA011) AS QTY  FROM    INVLA  /*WHERE*/ WHERE LA001=:LA001 AND LA004>=:LA004 "
            u"AND "
            u"((LA014<>'5') OR (LA014='5' AND LA004>:LA004A) )  AND LA004<=:LA004B AND LA009=:LA009 "_s,
            { item, countDate, countDate, date2, warehouse });
        qty += numberOrZero(moves, u"QTY"_s);
        const double unitCost = stock.fieldByName(u"COST"_s).asFloat();
        // Negative stock goes to xError and is kept out of the total. A quantity of exactly 0
        // appears in neither list.
        if (qty < 0) {
            xError.append(u"WWW 庫別存貨成本小於0:"_s + item + tab + warehouse + tab + plat::floatToStr(qty)
                + tab + plat::floatToStr(unitCost) + tab);
        } else if (qty > 0) {
            xList.append(item + tab + warehouse + tab + stock.fieldByName(u"MB002"_s).asString() + tab
                + plat::floatToStr(qty) + tab + plat::floatToStr(unitCost) + tab
                + plat::floatToStr(qty * unitCost));
            total += qty * unitCost;
        }
    }
    return total;
}

// The next sort code one level below an account, on queries of the given names.
QString BalancesService::nextSortCode(
    const QString &accountName, const QString &childrenName, const QString &xMA001)
{
    OwnQuery account = OwnQuery::company(FContext.Company, accountName);
    OwnQuery children = OwnQuery::company(FContext.Company, childrenName);
    run(account, u"SELECT * FROM ACTMA WHERE MA001=:MA001 "_s, { xMA001 });
    // An account that is not found leaves parent empty, and the search below then runs over the
    // two-character codes of the top level.
    const bool found = account.active() && !account.isEmpty();
    const QString code = found ? account.fieldByName(u"MA001"_s).asString() : QString();
    const QString parent = found ? account.fieldByName(u"MA002"_s).asString() : QString();
    // The length condition keeps only direct children, whose code is the parent's plus two
    // characters; deeper levels would also match the LIKE pattern.
    run(children,
        u" SELECT MAX(MA002) as MA002X FROM ACTMA WHERE MA001<>:MA001 AND MA002 LIKE :MA002 AND LEN(MA002)=:A   "_s,
        { code, QString(parent + u'%'), int(parent.length()) + 2 });
    const QString highest
        = children.active() && !children.isEmpty() ? children.fieldByName(u"MA002X"_s).asString() : QString();
    if (highest.isEmpty())
        return parent + u"00"_s;
    // Only the last two characters are counted up, in base 62, and then filled with zeros to two
    // places. With parent 01 and highest child 0103 the result is 0104; without a child it was
    // 0100 above.
    QString next = IntToBase62(Base62ToInt(highest.right(2)) + 1);
    while (next.length() < 2)
        next.prepend(u'0');
    return parent + next;
}

// Gives the same code as ACTMA002 for the same account; the two differ only in the names of the
// queries they use.
QString BalancesService::geneACTMA002(const QString &xMA001)
{
    return nextSortCode(u"Query1"_s, u"Query2"_s, xMA001);
}

QString BalancesService::ACTMA002(const QString &xMA001)
{
    return nextSortCode(u"Query4"_s, u"Query5"_s, xMA001);
}

// True when at least one other department has an MR002 beginning with xMR002, so that the given
// one has departments below it. A statement that fails also gives false.
bool BalancesService::checkACTVirtualDepart(const QString &xMR002)
{
    OwnQuery departs = OwnQuery::company(FContext.Company, u"Query1"_s);
    run(departs, u"SELECT * FROM ACTMR WHERE MR002 like :MR002 AND MR002<>:MR002A "_s,
        { QString(xMR002 + u'%'), xMR002 });
    return departs.active() && !departs.isEmpty();
}

void BalancesService::DoClearACTML(const QString &m1, const QString &m2, QStringList &xLines)
{
    // The stored query chooses the rows; without it nothing is cleared.
    const QString select = FHooks.storedSelect(u"ACTML"_s, u"V80"_s);
    if (plat::trim(select).isEmpty())
        return;
    OwnQuery rows = OwnQuery::company(FContext.Company, u"Query1"_s);
    // The deletes need a query of their own, because rows is still being read while they run.
    OwnQuery remove = OwnQuery::company(FContext.Company, u"Query2"_s);
    if (!run(rows, select, { m1, m2 }))
        return;
    for (rows.first(); !rows.eof(); rows.next()) {
        // The stored query must deliver these three columns. Each delete removes every ledger row
        // that shares the three values, not just the one selected.
        const QString ml003 = rows.fieldByName(u"ML003"_s).asString();
        const QString ml004 = rows.fieldByName(u"ML004"_s).asString();
        const QString ml005 = rows.fieldByName(u"ML005"_s).asString();
        run(remove, u" DELETE ACTML WHERE ML003=:ML003 AND ML004=:ML004 AND ML005=:ML005 "_s,
            { ml003, ml004, ml005 });
        xLines.append(u"DELETE 分類帳檔:"_s + ml003 + u'-' + ml004 + u'-' + ml005);
    }
}

void BalancesService::DoClearPAYEDNull()
{
    OwnQuery update = OwnQuery::company(FContext.Company, u"Query1"_s);
    try {
        // Goes around run(), which would show errors to the user; here the last argument turns the
        // message off.
        if (FContext.PrepareSQL(&update, u" UPDATE POSTA SET PAYED=0 WHERE PAYED IS NULL "_s, true))
            FContext.RunSQL(&update, QVariantList(), 0, false);
    } catch (const std::exception &e) {
        // The bills keep their empty payments; the cashier goes on, the failure is kept.
        FHooks.alert(u"DoClearPAYEDNull"_s, plat::errorText(e));
    }
}

// Writes xYN into the documents named by the rows of xDataSet, in RH mode only. The result is
// false on every path and says nothing about the updates. The data set is left behind its last
// row, so a caller that needs its position must restore it.
bool BalancesService::UpdateGetMoney(int xType, const QString &xYN, TDataSet *xDataSet)
{
    if (!Glb->IsRHMode || !xDataSet)
        return false;
    for (xDataSet->first(); !xDataSet->eof(); xDataSet->next()) {
        const QString kind = xDataSet->fieldByName(u"TB004"_s).asString();
        QString sql;
        // The table depends on both TB004 and xType: kind 1 goes to COPTG for type 1 and to PURTG
        // for type 2, while kind 2 goes to COPTI for either. Other combinations leave the
        // statement empty and the row is passed over.
        if (kind == u"1" && xType == 1)
            sql = u" UPDATE COPTG SET TG068=:TG068 WHERE TG001=:TG001 AND TG002=:TG002 "_s;
        else if (kind == u"1" && xType == 2)
            sql = u" UPDATE PURTG SET TG044=:TG044 WHERE TG001=:TG001 AND TG002=:TG002 "_s;
        else if (kind == u"2" && (xType == 1 || xType == 2))
            sql = u" UPDATE COPTI SET TI051=:TI051 WHERE TI001=:TI001 AND TI002=:TI002 "_s;
        if (sql.isEmpty())
            continue;
        OwnQuery update = OwnQuery::company(FContext.Company, u"Query1"_s);
        // TB005 and TB006 hold the two key values of the document, whichever table was chosen, so
        // one list of terms fits all three statements.
        run(update, sql,
            { xYN, xDataSet->fieldByName(u"TB005"_s).asString(),
                xDataSet->fieldByName(u"TB006"_s).asString() });
    }
    return false;
}
