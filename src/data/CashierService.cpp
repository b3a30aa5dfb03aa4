// Cashier services.
#include "data/CashierService.h"

#include "core/DateArith.h"
#include "core/Global.h"
#include "core/NumberUtils.h"
#include "core/TextUtils.h"
#include "data/DataContext.h"
#include "data/OwnQuery.h"
#include "platform/Clock.h"
#include "platform/DateTime.h"
#include "platform/Errors.h"
#include "platform/MessageService.h"
#include "platform/NumberText.h"
#include "platform/TrimText.h"

using namespace Qt::StringLiterals;

namespace {

const QString kPos = u"POS"_s;

// The store code lives in the INI file for the "JOIN" programs, else in the site parameters.
bool storeInIni()
{
    // Compared in upper case, so "join1.exe" counts too. PosSetLoad and PosSetSave both ask here,
    // which keeps the store code read from the place it was written to.
    return Glb->ExeFile.toUpper().startsWith(u"JOIN"_s);
}

QString eightDigits(qint64 n)
{
    // The fixed width makes text order equal number order, which the text comparisons in GetPOSMD
    // rely on: 123 becomes "00000123", while an unpadded "123" would sort after "00000200".
    return plat::formatZeroPad(n, 8);
}

// Weekday of a "YYYYMMDD" date, Monday 1 ... Sunday 7.
int weekday(const QDate &date)
{
    return date.dayOfWeek();
}

QString ymd(const QDate &date)
{
    return date.toString(u"yyyyMMdd"_s);
}

// Tries of one number draw that lost a race to another terminal.
constexpr int kDrawTries = 1000;

} // namespace

CashierService::CashierService(const DataContext &context, Hooks hooks)
    : FContext(context), FHooks(std::move(hooks))
{
}

bool CashierService::run(TADOQuery &query, const QString &sql, const QVariant &terms)
{
    // A statement that fails to prepare is not run. False covers both failures, so callers can't
    // tell which of the two it was.
    return FContext.PrepareSQL(&query, sql, false) && FContext.RunSQL(&query, terms, 0, false);
}

bool CashierService::PosSetLoad()
{
    // The result tells this skipped load from a normal one, which ends in false even after an
    // exception; it is no success flag. For this customer PosSet stays as it was.
    if (Glb->CustomID == u"VBQ")
        return true;
    try {
        PosSet.PosID = ReadProgramIni(kPos, u"POSID"_s, QString());
        if (storeInIni()) {
            PosSet.StoreNO = ReadProgramIni(kPos, u"STORENO"_s, QString());
            if (PosSet.StoreNO.isEmpty()) {
                // The store is empty here, so the box opens with a comma and the terminal, such as
                // ",02". An answer of "001,02" gives store 001 and terminal 02, and both are
                // written back so that the next start finds them.
                QString answer = PosSet.StoreNO + u',' + PosSet.PosID;
                plat::messages().input(u"初始設定"_s, u"輸入門市代號,機台代號"_s, answer);
                PosSet.StoreNO = GetToken(answer, u","_s, 1);
                PosSet.PosID = GetToken(answer, u","_s, 2);
                WriteProgramIni(kPos, u"STORENO"_s, PosSet.StoreNO);
                WriteProgramIni(kPos, u"POSID"_s, PosSet.PosID);
            }
        } else {
            PosSet.StoreNO = FHooks.siteParam(u"_STORENO"_s, u"001"_s, u"C"_s, u"門市代號"_s);
        }
        OwnQuery query = OwnQuery::company(FContext.Company, u"qryUty"_s);
        FContext.PrepareSQL(&query, u"SELECT * FROM POSMA WHERE POSID=:A "_s, false);
        // Without a matching row, PosKind keeps the value it had before.
        if (FContext.RunSQL(&query, QVariantList { PosSet.PosID }, 0, false) && !query.isEmpty())
            PosSet.PosKind = query.fieldByName(u"KIND"_s).asString();
        query.close();
        // Cleared before GetPOSMC below reads the store again, so a store without a row doesn't
        // keep the previous store's name.
        PosSet.StoreName.clear();
        PosSet.TaxHead = ReadProgramIni(kPos, u"TAXHEAD"_s, u"**"_s);
        // Missing, blank or non-numeric text counts as 0 instead of ending the load with an
        // exception.
        PosSet.lTaxCount = plat::strToIntDef(plat::trim(ReadProgramIni(kPos, u"TAXCOUNT"_s, u"0"_s)), 0);
        PosSet.isBackOffice
            = FHooks.siteParam(u"_isBackOffice"_s, u"N"_s, u"C"_s, u" Y:是後台 N:前台"_s) == u"Y";
    } catch (...) {
        // The terminal and the store are read all the same; the failure is kept.
        FHooks.alert(u"PosSetLoad"_s, plat::currentErrorText());
    }
    // Both calls stand after the try block and work with whatever terminal and store were set by
    // then. GetPOSMC has to come after the store code is known, as it looks up the name and area
    // by it.
    GetPOSMA(PosSet.PosID);
    GetPOSMC(PosSet.StoreNO);
    return false;
}

bool CashierService::PosSetSave()
{
    WriteProgramIni(kPos, u"POSID"_s, PosSet.PosID);
    // The same choice as in PosSetLoad; a store code saved to the other place would not be found
    // at the next load.
    if (storeInIni())
        WriteProgramIni(kPos, u"STORENO"_s, PosSet.StoreNO);
    else
        FHooks.setSiteParam(u"_STORENO"_s, PosSet.StoreNO, u"C"_s, u"門市代號"_s);
    WriteProgramIni(kPos, u"TAXHEAD"_s, PosSet.TaxHead);
    WriteProgramIni(kPos, u"TAXCOUNT"_s, QString::number(PosSet.lTaxCount));
    FHooks.setSiteParam(
        u"_isBackOffice"_s, PosSet.isBackOffice ? u"Y"_s : u"N"_s, u"C"_s, u" Y:是後台 N:前台"_s);
    return false;
}

// True means that the statement ran, not that the store exists: with no row the store fields of
// PosSet stay unchanged. An empty code or a failed statement gives false.
bool CashierService::GetPOSMC(const QString &xMC001)
{
    if (xMC001.isEmpty())
        return false;
    OwnQuery query = OwnQuery::company(FContext.Company, u"qryUty"_s);
    FContext.PrepareSQL(&query, u"SELECT * FROM POSMC WHERE MC001=:MC001 "_s, false);
    if (!FContext.RunSQL(&query, QVariantList { xMC001 }, 0, false))
        return false;
    if (query.recordCount() == 1) {
        PosSet.StoreName = query.fieldByName(u"MC002"_s).asString();
        PosSet.AreaNO = query.fieldByName(u"MC005"_s).asString();
        PosSet.isClerkChange = query.fieldByName(u"CLERKCHANGE"_s).asString() == u"Y";
        PosSet.POSMC006 = query.fieldByName(u"MC006"_s).asString();
    }
    query.close();
    return true;
}

bool CashierService::GetPOSMA(const QString &xMA001)
{
    if (xMA001.isEmpty())
        return false;
    OwnQuery query = OwnQuery::company(FContext.Company, u"qryUty"_s);
    FContext.PrepareSQL(&query, u"SELECT * FROM POSMA WHERE POSID=:POSID "_s, false);
    if (!FContext.RunSQL(&query, QVariantList { xMA001 }, 0, false))
        return false;
    if (query.recordCount() == 1)
        query.close();
    // These two are reset whenever the statement ran, with or without a row for the terminal. An
    // empty terminal code or a failed statement returns earlier and leaves them alone.
    PosSet.isPrinterError = false;
    PosSet.iNoneCash = 0;
    return true;
}

// The store's next e-invoice number. The last used number (MD009) is set by a
// compare-and-set on the value read, so two terminals never hand out the same one.
QString CashierService::GetPOSMD(
    const QString &xStoreno, const QString &xType, const QString &xYM, QString &xMD012)
{
    // Candidates are ranges of the store and type whose period MD003 to MD005 includes xYM, whose
    // MD012 equals the store's MC029, and which still have numbers left: MD009 is empty for an
    // untouched range, or lies from MD007 up to below MD008. The order by MD011 and MD004 decides
    // which is drawn from first, since just the first row is used.
    const QString candidates
        = u" SELECT * FROM POSMD  INNER JOIN POSMC ON MC001=MD001 AND MD012=MC029  WHERE  "
          u"((MD009>=MD007) OR MD009='') AND (MD008>MD009) AND  MD001=:MD001 AND MD002=:MD002 "
          u"AND MD003<=:MD003 AND MD005>=:MD005 ORDER BY MD011,MD004  "_s;
    OwnQuery query = OwnQuery::company(FContext.Company, u"qryUty"_s);
    // Each pass reads the range afresh, because the previous one either closed a full range or
    // lost the update to another terminal. The bound keeps a range that can't be updated from
    // looping forever.
    for (int attempt = 0; attempt < kDrawTries; ++attempt) {
        if (!run(query, candidates, QVariantList { xStoreno, xType, xYM, xYM }))
            return QString();
        if (query.isEmpty()) {
            query.close();
            FHooks.showMessage(u"電子發票號碼配號已用完.先不開發票!"_s);
            return QString();
        }
        QString track, md003, md004, md009, last;
        int md011 = 0, threshold = 0;
        qint64 next = 0;
        bool usedUp = false;
        try {
            // The warning threshold is never below 50, even when MD010 is smaller or zero.
            threshold = std::max(query.fieldByName(u"MD010"_s).asInteger(), 50);
            // Filled before the number is settled, so the caller may find it set although the
            // returned number is empty.
            xMD012 = query.fieldByName(u"MD012"_s).asString();
            track = query.fieldByName(u"MD006"_s).asString();
            md003 = query.fieldByName(u"MD003"_s).asString();
            md004 = query.fieldByName(u"MD004"_s).asString();
            md011 = query.fieldByName(u"MD011"_s).asInteger();
            md009 = query.fieldByName(u"MD009"_s).asString();
            const QString first = query.fieldByName(u"MD007"_s).asString();
            last = query.fieldByName(u"MD008"_s).asString();
            // An untouched range starts at MD007 itself, a used one goes on after MD009: an MD009
            // of "00000010" gives 11.
            next = md009.isEmpty() ? plat::strToInt64(first) : plat::strToInt64(md009) + 1;
            query.close();
            // The bill numbers below carry the track in front, so the candidate is built the same
            // way to be comparable as text.
            const QString candidate = track + eightDigits(next);
            // Keep in step with the bills already written.
            if (!run(query,
                    u"SELECT MAX(TAXNO) AS TAXNO FROM POSTA WHERE STORENO=:ST AND (CANCEL<>'Y') AND "
                    u"TAXNO>=:A AND "
                    u"TAXNO <=:B  "_s,
                    QVariantList { xStoreno, QString(track + first), QString(track + last) }))
                throw plat::Error(Glb->runSqlError);
            const QString onBill = query.isEmpty() ? QString() : query.fieldByName(u"TAXNO"_s).asString();
            query.close();
            // Bills may have run ahead of MD009. With MD009 at 10 the candidate ends in 00000011;
            // if the highest bill is AB00000015, the digits after the two track characters give 15
            // and the draw goes on with 16. If that bill already holds the last number of the
            // range, there is no next one and the range is closed below.
            if (onBill > candidate) {
                next = plat::strToInt64(onBill.mid(2, 8));
                if (eightDigits(next) == last)
                    usedUp = true;
                else
                    ++next;
            }
        } catch (...) {
            // A failed bill query is thrown into this handler as well, so that no number is drawn
            // without knowing the highest bill. The detail goes to the alert file, the cashier
            // sees the message, and the caller gets an empty number.
            query.close();
            FHooks.alert(u"GetPOSMD"_s, plat::currentErrorText());
            FHooks.showMessage(u"XXX 取門市發票已用編號錯誤(Table:POSMD)."_s);
            return QString();
        }
        // Together with the track these columns pick out the range that was read; the order must
        // match the markers in the statement below.
        const QVariantList key { xStoreno, xType, md003, md004, md011 };
        // Setting MD009 to the last number makes the range fail the MD008>MD009 condition, so the
        // next pass moves on to the following range or reports that none is left.
        if (usedUp) {
            run(query,
                u"UPDATE POSMD SET MD009=:MD009 WHERE MD001=:MD001 AND MD002=:MD002 AND MD003=:MD003 AND "
                u"MD004=:MD004 AND MD011=:MD011 AND MD006=:MD006 "_s,
                QVariantList { last } + key + QVariantList { track });
            continue;
        }
        // Tested for equality, so that the cashier is warned at one number and not on each later
        // bill. With a last number of 250 and a threshold of 50 it sounds at 200, when 201 to 250
        // remain after this one.
        if (plat::strToInt64(last) - threshold == next) {
            for (int i = 0; i < 3; ++i)
                plat::messages().beep();
            FHooks.showMessage(u"收銀員注意: 發票剩 "_s + QString::number(threshold) + u" 張. "_s);
        }
        // For an untouched range the query doesn't compare MD007 with MD008, so a range that
        // starts past its own end is stopped here.
        if (next > plat::strToInt64(last)) {
            FHooks.showMessage(u"發票號碼超過配號最大號碼.先不產生."_s);
            return QString();
        }
        const QString number = eightDigits(next);
        // The condition on the old MD009 does the guarding: if another terminal has changed it
        // since the read, no row matches, rowsAffected is 0 and the number is dropped. A number is
        // returned after exactly one row was updated.
        const bool stored = run(query,
            u" UPDATE POSMD SET MD009=:MD009A WHERE  ((MD007<= :MD009B) OR MD009='') AND (MD008>MD009) AND "
            u"MD001=:MD001 AND MD002=:MD002 AND MD003=:MD003 AND MD006=:MD006 AND MD004=:MD004 AND "
            u"MD011=:MD011 "
            u"AND MD009=:OLD "_s,
            QVariantList { number, number, xStoreno, xType, md003, track, md004, md011, md009 });
        if (stored && query.rowsAffected() == 1)
            return track + number;
        // Another terminal moved the range on: draw again.
    }
    FHooks.showMessage(u"XXX 取門市發票已用編號錯誤(Table:POSMD)."_s);
    return QString();
}

QList<int> CashierService::CheckPOSMD(
    const QString &xDay, const QString &xStoreno, const QString &xKind, double xRate)
{
    // The positions are allocated, used, remaining, used per day, forecast and shortage. All stay
    // 0 when no allocation covers the month or its query fails.
    QList<int> result { 0, 0, 0, 0, 0, 0 };
    const QString ym = xDay.left(6);
    OwnQuery query = OwnQuery::company(FContext.Company, u"qryUty"_s);
    // Both ends of a range count, hence the +1: 00000001 to 00000500 gives 500.
    if (!run(query,
            u" SELECT MD003,MD005,SUM((CAST(MD008 AS INT)-CAST(MD007 AS INT))+1) AS QTY FROM POSMD WHERE "
            u"MD001=:MD001 AND MD003<=:D1 AND MD005>=:D2 AND MD002=:KIND GROUP BY MD003,MD005 "_s,
            QVariantList { xStoreno, ym, ym, xKind })
        || query.isEmpty()) {
        query.close();
        return result;
    }
    const int allocated = query.fieldByName(u"QTY"_s).asInteger();
    const QString md003 = query.fieldByName(u"MD003"_s).asString();
    const QString md005 = query.fieldByName(u"MD005"_s).asString();
    query.close();
    // The period is held as year and month, so "202404" becomes "20240401" before its month end is
    // taken.
    const QString periodEnd = YmdMonthEnd(md005 + u"01"_s);
    int used = 0, perDay = 0, forecast = 0;
    if (run(query,
            u" SELECT MIN(DATE1) AS DATE_BEG,MAX(DATE1) AS DATE_END,MIN(TAXNO) AS TAXNO_MIN,MAX(TAXNO) AS "
            u"TAXNO_MAX,"
            u"COUNT(*) AS QTY  FROM POSTA WHERE  TAXNO<>'' AND STORENO=:S AND INVKIND='4' AND "
            u"SUBSTRING(DATE1,1,6)>=:A AND SUBSTRING(DATE1,1,6)<=:B  "_s,
            QVariantList { xStoreno, md003, md005 })
        && !query.isEmpty()) {
        used = query.fieldByName(u"QTY"_s).asInteger();
        const QString begin = query.fieldByName(u"DATE_BEG"_s).asString();
        const QString end = query.fieldByName(u"DATE_END"_s).asString();
        // COUNT returns a row even without bills, with empty dates; the day arithmetic needs a
        // real first date. Rate and forecast then stay 0.
        if (used > 0 && !begin.isEmpty()) {
            // Both the first and the last day count. 100 numbers used from 20240301 to 20240330
            // are 30 days and, by whole-number division, 3 per day. Up to 20240430 that is 61
            // days, so with an xRate of 1.1 the forecast is 3 * 61 * 1.1 = 201.3, rounded to 201.
            // If 150 were allocated, 50 remain and the shortage is 51.
            const int days = YmdDaysBetween(begin, end) + 1;
            perDay = days == 0 ? 0 : used / days;
            forecast = int(std::llround(double(perDay) * (YmdDaysBetween(begin, periodEnd) + 1) * xRate));
        }
    }
    query.close();
    result = { allocated, used, allocated - used, perDay, forecast,
        forecast > allocated ? forecast - allocated : 0 };
    return result;
}

QString CashierService::getPOSMC042(const QString &storeNo, const QString &xDate)
{
    OwnQuery query = OwnQuery::company(FContext.Company, u"qryUty"_s);
    try {
        if (!run(query,
                u" SELECT MC042,MC001,MC002,MC003,MC004,MC005,MC006,MR003 AS AREANAME ,MC028  FROM POSMC  "
                u"LEFT JOIN "
                u"CMSMR ON MR001='3' AND MR002=MC005  /*WHERE*/ WHERE MC001=:MC001 "_s,
                QVariantList { storeNo }))
            return QString();
        // A missing store, or a setting that is no number, counts as 0.
        const int w = query.isEmpty()
            ? 0
            : plat::strToIntDef(plat::trim(query.fieldByName(u"MC042"_s).asString()), 0);
        query.close();
        const QDate date = QDate::fromString(xDate, u"yyyyMMdd"_s);
        if (!date.isValid())
            return QString();
        const int d = weekday(date);
        // For a weekday from 1 to 7 the result lies after xDate, never on it. From a Monday (1),
        // weekday 3 is 2 days on; from a Friday (5), weekday 1 is 7 - 4 = 3 days on; the same
        // weekday gives a full week.
        return ymd(date.addDays(w > d ? w - d : 7 - (d - w)));
    } catch (...) {
        // No date; the failure is kept.
        FHooks.alert(u"getPOSMC042"_s, plat::currentErrorText());
        return QString();
    }
}

QString CashierService::CalcPOSMC028(const QString &xMC028)
{
    const QStringList days = xMC028.split(u',', Qt::SkipEmptyParts);
    if (days.isEmpty())
        return QString();
    const QDate today = plat::today();
    const int d = weekday(today);
    // Today itself qualifies here, unlike in getPOSMC042. The first fitting entry in list order
    // wins, so the list must ascend to give the nearest day: "1,4" on a Wednesday (3) picks 4,
    // which is tomorrow.
    for (const QString &day : days) {
        const int b = plat::strToIntDef(plat::trim(day), 0);
        if (b >= d)
            return ymd(today.addDays(b - d));
    }
    // Reached when the listed days of this week are over, so the list is taken again one week
    // later: "1,4" on a Friday (5) gives 1 + 7 - 5 = 3 days, next Monday.
    for (const QString &day : days) {
        const int b = plat::strToIntDef(plat::trim(day), 0);
        if (b + 7 > d)
            return ymd(today.addDays(b + 7 - d));
    }
    return QString();
}

QString CashierService::PosBillKind(TDataSet *xDataSet)
{
    const TField *retNew = xDataSet->findField(u"RET_NEW"_s);
    if (!retNew)
        return QString();
    // Tested first, so a reissue after a return keeps this kind whatever RET_GOOD and POSNO_O
    // hold, and even if those columns are absent.
    if (retNew->asString() == u"Y")
        return u"退貨重開"_s;
    const TField *retGood = xDataSet->findField(u"RET_GOOD"_s);
    // An ordinary bill ends here with an empty text, just like a dataset without the column.
    if (!retGood || retGood->asString() != u"Y" || retNew->asString() != u"N")
        return QString();
    const TField *source = xDataSet->findField(u"POSNO_O"_s);
    if (!source)
        return QString();
    // Without a source bill in POSNO_O this bill was itself returned; with one, it is the return
    // that offsets that bill.
    return source->asString().isEmpty() ? u"被退貨過"_s : u"沖帳退貨"_s;
}

namespace {

// A working copy of an item line. total stays as read, while disTotal carries the result from one
// promotion to the next; 0 means none has been applied yet.
struct BillLine {
    QString item, merchType, merchTypeI;
    double total = 0, qty = 0, disTotal = 0;
};

} // namespace

bool CashierService::DoPOSTBDiscount(const QString &xStoreno, const QString &xPOSNO)
{
    const QVariantList bill { xStoreno, xPOSNO };
    OwnQuery query = OwnQuery::company(FContext.Company, u"qryUty"_s);
    // Clears the results of an earlier run, so the bill can be calculated again. The last
    // statement of the method also relies on these zeros to find the lines without a promotion.
    run(query, u" UPDATE POSTB SET DISCOUNT=0,DISTOTAL=0 WHERE STORENO=:A   AND POSNO=:B  "_s, bill);
    struct Promotion {
        QString bundle, kind, allUse;
        double amount = 0, discount = 0;
    };
    QList<Promotion> promotions;
    // Lines with TB201='Y' are the promotions of the bill and hold their amount as a negative
    // total; the sign is turned here, so -30 is kept as a reduction of 30.
    if (run(query,
            u"SELECT POSTB.BOUDLENO,(POSTB.TOTAL*-1) AS TOTAL,POSME.KIND,POSME.DISCOUNT,POSME.ALLUSE FROM "
            u"POSTB "
            u"LEFT JOIN POSTA ON POSTA.STORENO=POSTB.STORENO AND POSTA.POSNO=POSTB.POSNO INNER JOIN POSME ON "
            u"POSTB.BOUDLENO=POSME.MERCHTYPE WHERE POSTB.STORENO=:A   AND POSTB.POSNO=:B AND TB201='Y' and "
            u"POSTB.TOTAL<>0 "_s,
            bill)) {
        for (query.first(); !query.eof(); query.next()) {
            Promotion p;
            p.bundle = query.fieldByName(u"BOUDLENO"_s).asString();
            // An empty bundle would match each item line whose own merchandise type is empty.
            if (p.bundle.isEmpty())
                continue;
            p.amount = query.fieldByName(u"TOTAL"_s).asFloat();
            p.kind = query.fieldByName(u"KIND"_s).asString();
            p.discount = query.fieldByName(u"DISCOUNT"_s).asFloat();
            p.allUse = query.fieldByName(u"ALLUSE"_s).asString();
            promotions.append(p);
        }
    }
    query.close();
    // The item lines, kept current as promotions are applied.
    QList<BillLine> lines;
    if (run(query,
            u"SELECT ITEM,MERCHTYPE,MERCHTYPEI,TOTAL,QTY FROM POSTB WHERE STORENO=:A AND POSNO=:B AND "
            u"(TB201<>'Y' OR TB201 IS NULL) ORDER BY ITEM "_s,
            bill)) {
        for (query.first(); !query.eof(); query.next())
            lines.append({ query.fieldByName(u"ITEM"_s).asString(),
                query.fieldByName(u"MERCHTYPE"_s).asString(), query.fieldByName(u"MERCHTYPEI"_s).asString(),
                query.fieldByName(u"TOTAL"_s).asFloat(), query.fieldByName(u"QTY"_s).asFloat(), 0 });
    }
    query.close();
    auto write = [&](const BillLine &line, double newTotal, double quantity) {
        // DISCOUNT receives the unit price after the promotion, not the reduction: a new total of
        // 180 for 2 pieces is stored as 90. A quantity of 0 gives a price of 0 instead of a
        // division by zero.
        const double price = quantity != 0 ? RoundDec(3, newTotal / quantity) : 0;
        run(query,
            u" UPDATE POSTB SET DISTOTAL=:DISTOTAL,DISCOUNT=:DISCOUNT WHERE STORENO=:A   AND POSNO=:B  AND ITEM=:C "_s,
            QVariantList { newTotal, price, xStoreno, xPOSNO, line.item });
    };
    for (const Promotion &p : std::as_const(promotions)) {
        // The pointers lead into lines, so that disTotal is kept for later promotions; lines must
        // not grow or shrink while they are in use.
        QList<BillLine *> affected;
        for (BillLine &line : lines)
            if ((p.kind == u"H" && p.allUse == u"Y") || line.merchType == p.bundle
                || line.merchTypeI == p.bundle)
                affected.append(&line);
        // This kind multiplies each line by DISCOUNT and leaves the promotion's amount unused: as
        // the first promotion, a rate of 0.9 turns a line of 200 into 180.
        if (p.kind == u"I") {
            for (BillLine *line : affected) {
                const double paid = RoundDec(3, line->total * p.discount);
                line->disTotal = line->disTotal > 0 ? line->disTotal - paid : paid;
                write(*line, line->disTotal, line->qty);
            }
            continue;
        }
        double sum = 0;
        for (const BillLine *line : affected)
            sum += line->total;
        // The amount is spread in proportion to the original totals. A reduction of 30 over lines
        // of 100 and 200 has a ratio of 0.1 and leaves 90 and 180; a second one of 30 takes 10 and
        // 20 again, leaving 80 and 160. When the totals add up to 0, nothing is taken off.
        const double ratio = sum == 0 ? 0 : p.amount / sum;
        for (BillLine *line : affected) {
            const double share = RoundDec(3, line->total * ratio);
            line->disTotal = (line->disTotal != 0 ? line->disTotal : line->total) - share;
            write(*line, line->disTotal, std::abs(line->qty));
        }
    }
    // Has to run last: item lines still at 0 from the reset take their normal price and total,
    // which would otherwise stay 0.
    run(query,
        u" UPDATE POSTB SET DISCOUNT=PRICE,DISTOTAL=TOTAL WHERE STORENO=:A   AND POSNO=:B  AND TB201<>'Y' "
        u"AND "
        u"DISCOUNT=0 "_s,
        bill);
    return true;
}

void CashierService::checkPOSMQ()
{
    OwnQuery query = OwnQuery::company(FContext.Company, u"qryUty"_s);
    // The left join leaves MERCHTYPE null where no POSME row matches MQ003, and just those rows
    // are deleted.
    run(query,
        u" delete POSMQ "_s + u'\r' + u" from POSMQ "_s + u'\r' + u" left join POSME ON MERCHTYPE=MQ003 "_s
            + u'\r' + u" where MERCHTYPE IS NULL "_s,
        QVariantList());
}
