/*
 * Turns the selected sales returns into allowance vouchers, a header and its lines at a time.
 * MakeMainSQL builds the selection and prepares the statements. For each selected return
 * DoOneBatch reads the return, its lines, its slip and the invoice track with a single query, so
 * header values come from the first row and line values from every row. The header is inserted
 * first; the lines are held back until their rounded amounts agree with it. Both column lists are
 * members, so a line copies company, month and serial from the header list.
 */
#include "tax/TAXPB115Job.h"

#include "core/Global.h"
#include "core/NumberUtils.h"
#include "data/dmBase.h"
#include "jobs/JobRegistry.h"
#include "platform/Errors.h"
#include "platform/TrimText.h"
#include "tax/TaxVoucher.h"
#include "tax/VoucherInsert.h"

using namespace Qt::StringLiterals;

namespace {

using TaxVoucher::MC;
using TaxVoucher::MD;

// The voucher tax kind of an ERP tax kind; empty for a kind without one.
QString taxKindOf(const QString &xTI013)
{
    if (xTI013 == u"1")
        return u"0"_s;
    if (xTI013 == u"2")
        return u"1"_s;
    if (xTI013 == u"3")
        return u"2"_s;
    // Kinds 4 and 9 share one voucher kind, so the ERP kind cannot be told from it; MC201 to MC204
    // do not keep it either.
    if (xTI013 == u"4" || xTI013 == u"9")
        return u"3"_s;
    // DoOneBatch takes the empty result as the sign to report the return and write nothing.
    return QString();
}

} // namespace

TAXPB115Job::TAXPB115Job(TdmBase *xDm) : BatchJob(xDm)
{
    PRID = u"TAXPB115"_s;
    Caption = Title();
    CheckPower = true;
    // The serial lookup and both inserts share one connection, so the lookup also sees rows
    // inserted earlier in the same transaction.
    for (TADOQuery *query : { &qryCOPTJ, &qryMaxMC006, &InsertTAXMC, &InsertTAXMD })
        query->connection = &BatchConnect;
    DeclareCondition(u"sp01"_s, u"選擇銷退日期"_s, ConditionKind::Range, vt_Date).required = true;
    DeclareCondition(u"msTI004"_s, u"選擇客戶"_s, ConditionKind::List);
    DeclareCondition(u"rgTI001"_s, u"銷退單別"_s, ConditionKind::Range);
    DeclareCondition(u"rgTI002"_s, u"銷退單號"_s, ConditionKind::Range);
}

QString TAXPB115Job::Title()
{
    return u"銷退單產生折讓單(TAXPB115)"_s;
}

QString TAXPB115Job::Notes()
{
    return u"*.課稅別='7' 且 確認碼='Y' AND 發票號碼<>''\n"
           u"媒體檔格式33 同 來源單號(銷退單號) 不存在\n"
           u"且 銷貨單 ( 不存在  或 此張發票有上傳, 且未作廢)\n"
           u"*.折讓證明單號碼(Allowance Number)= \n"
           u"substring(稅籍編號MC005,1,3)+申報年月\n"
           u"(MC002)+流水號(MC006) 共16碼\n"
           u"*.檢查銷貨單 同發票號碼.此張發票有上傳, 且未作廢\n"
           u"才能產生折讓單"_s;
}

void TAXPB115Job::MakeMainSQL()
{
    BatchJob::MakeMainSQL();
    // The same conditions go into the shared filter, so the selected returns and the companies and
    // months in FVoucherRows are narrowed alike.
    QString where;
    AddWhere(where, u"sp01"_s, u"A.TI003"_s);
    AddWhere(where, u"msTI004"_s, u"A.TI004"_s);
    AddWhere(where, u"rgTI001"_s, u"A.TI001"_s);
    AddWhere(where, u"rgTI002"_s, u"A.TI002"_s);
    // The tests on MC004 and TG023 must stay in the ON clauses: moved to WHERE they would drop
    // returns without a match, and the search for a missing voucher would find nothing.
    const QString from
        = u"  FROM COPTI  AS A  LEFT JOIN TAXMC AS H ON H.MC020=A.TI001 AND "
          u"H.MC021=A.TI002 AND (H.MC004='33')  LEFT JOIN COPTG AS COPTG ON TG004=TI004 AND TG014=TI014 AND "
          u"TG023='Y' "_s;
    // H.MC001 IS NULL keeps the returns for which the join found no format 33 voucher, so a second
    // run does not write one again. TG001 IS NULL lets a return through when no confirmed slip has
    // its customer and invoice number.
    const QString filter
        = u" WHERE A.TI012='7'  AND A.TI019='Y' AND A.TI014<>''  AND H.MC001 IS NULL  AND (TG001 IS NULL "
          u"OR "
          u"(TG259='Y' AND TG263<>'Y') ) "_s
        + where;
    // DISTINCT is needed because several slips can match one return, and each extra row would make
    // the return run again. The order also decides which return of a month gets the lower serial.
    PrepareSQL(
        &qryMain, u" SELECT DISTINCT TI001,TI002 "_s + from + filter + u" ORDER BY A.TI001,A.TI002 "_s);
    // The company of a voucher is the one of the invoice's track (qryCOPTJ); a return
    // whose track is not found names every company.
    FVoucherRows = u" SELECT DISTINCT ISNULL(TAXMA.MA001,''), SUBSTRING(A.TI003,1,6) "_s + from
        + u" LEFT JOIN TAXMB AS TAXMB ON TI014 BETWEEN MB006 AND MB007 AND MB004=TI012 AND "
          u"SUBSTRING(TI017,1,6) BETWEEN MB002 AND MB003  LEFT JOIN TAXMA AS TAXMA ON TAXMA.MA001=MB001 "_s
        + filter;
    // One track per line: the one of the invoice's kind whose months hold the invoice date.
    PrepareSQL(&qryCOPTJ,
        u" SELECT A.*,B.*,TAXMB.*,TAXMA.*,TG251,TG252,TG253,TG254,TG255,TG256,TG257,TG258,TG259,TG260,TG261,"
        u"TG262,TG263,TG264,TG265,TG266,TG267,TG268,TG269,TG270,TG271, TG007,TG021,ISNULL(TG018,'XXX找不到') "
        u"AS "
        u"[發票地址]   FROM COPTI  AS A  LEFT JOIN COPTJ AS B ON TI001=TJ001 AND TI002=TJ002  LEFT JOIN "
        u"COPTG AS "
        u"C ON TG004=TI004 AND TG014=TI014 AND TG023='Y'  LEFT JOIN TAXMB AS TAXMB ON TI014 BETWEEN MB006 "
        u"AND "
        u"MB007 AND MB004=TI012 AND SUBSTRING(TI017,1,6) BETWEEN MB002 AND MB003  LEFT JOIN TAXMA AS TAXMA "
        u"ON "
        u"TAXMA.MA001=MB001 "_s
            + u" WHERE B.TJ012<>0 AND A.TI001=:TI001 AND A.TI002=:TI002 "_s + u" ORDER BY TJ003 "_s);
    // Serials are counted within a company and month, so both are needed before one can be asked
    // for.
    PrepareSQL(
        &qryMaxMC006, u" SELECT MAX(MC006) AS FMC006 FROM TAXMC  WHERE MC001=:MC001 AND MC002=:MC002 "_s);
    PrepareSQL(&InsertTAXMC, TaxVoucher::InsertSQL(u"TAXMC"_s, TaxVoucher::McColumns()));
    PrepareSQL(&InsertTAXMD, TaxVoucher::InsertSQL(u"TAXMD"_s, TaxVoucher::MdColumns()));
}

void TAXPB115Job::run(TADOQuery &xQuery, const QVariant &xTerms)
{
    // RunSQL tells of a failure by its result only; the exception makes sure that no later
    // statement of the return runs, such as lines after a failed header.
    if (!RunSQL(&xQuery, xTerms, 0, false))
        throw plat::Abort();
}

void TAXPB115Job::DoOneBatch()
{
    BatchJob::DoOneBatch();
    const QString type = qryMain.fieldByName(u"TI001"_s).asString();
    const QString number = qryMain.fieldByName(u"TI002"_s).asString();
    run(qryCOPTJ, QVariantList { type, number });
    // The test on TJ012 also removes the row of a return without lines, despite the left join. A
    // return with no line of nonzero TJ012 is therefore passed over here without a message.
    if (qryCOPTJ.isEmpty()) {
        qryCOPTJ.close();
        return;
    }
    qryCOPTJ.first();
    const auto text = [this](const QString &name) { return qryCOPTJ.fieldByName(name).asString(); };
    const auto value = [this](const QString &name) { return qryCOPTJ.fieldByName(name).asFloat(); };
    // Settled before the first insert, so leaving early needs nothing undone.
    const QString kind = taxKindOf(plat::trim(text(u"TI013"_s)));
    if (kind.isEmpty()) {
        addResultError(
            u"銷退單"_s + type + u'-' + number + u" 課稅別:"_s + text(u"TI013"_s) + u" 無對應的稅別!"_s);
        qryCOPTJ.close();
        return;
    }
    // A filled TI015 makes the buyer a business; this decides how tax is carried and which name
    // goes into MC204.
    const bool business = !plat::trim(text(u"TI015"_s)).isEmpty();
    // Columns not set below go to the database as empty text, not NULL. MC turns a column number
    // into its place in the list.
    FInsertTAXMC = QVariantList(TaxVoucher::McColumns().size(), QString(u""_s));
    const auto set = [this](int column, const QVariant &v) { FInsertTAXMC[MC(column)] = v; };
    const QString company = text(u"MA001"_s);
    // The first six characters are the year and month: 20240315 gives 202403. Serial and allowance
    // number both build on it.
    const QString month = text(u"TI003"_s).left(6);
    set(1, company);
    set(2, month);
    set(3, u"COPTI"_s);
    set(4, u"33"_s);
    set(5, text(u"MA004"_s));
    set(6, TaxVoucher::NextSerialOf(*this, qryMaxMC006, company, month));
    set(7, text(u"TI003"_s));
    set(8, plat::trim(text(u"TI015"_s)));
    set(9, plat::trim(text(u"MA003"_s)));
    set(10, plat::trim(text(u"TI014"_s)));
    // Whole amounts by the one rule, in the voucher's convention of its tax kind (a
    // business's tax-included return carries its total with the tax within); a
    // consumer's return carries its total, tax included, and no tax.
    const auto figures = [&](double xAmount, double xTax, double &xMC011, double &xMC013) {
        if (business) {
            TaxVoucher::VoucherAmounts(kind, xAmount, xTax, xMC011, xMC013);
        } else {
            // The sum is formed before rounding: 100.4 and 5.4 are rounded once as 105.8, not as
            // two parts.
            xMC011 = WholeAmount(xAmount + xTax);
            xMC013 = 0;
        }
    };
    // The exact figures the whole ones round, in the same convention.
    const bool taxWithin = kind == u"0"_s || kind == u"2"_s || kind == u"3"_s;
    // With amount 100 and tax 5, a business return of kind 0 has shares 105 and 5, kind 1 has 100
    // and 5, kinds 2 and 3 have 105 and 0. A consumer's return has 105 and 0 whatever its kind.
    const bool carriesTax = business && (kind == u"0"_s || kind == u"1"_s);
    const auto shares = [&](double xAmount, double xTax, QList<double> &xMC011, QList<double> &xMC013) {
        xMC011 << (business && !taxWithin ? xAmount : xAmount + xTax);
        xMC013 << (carriesTax ? xTax : 0.0);
    };
    // Kept beyond the header, as the totals that the lines must reach at the end.
    double amount = 0, tax = 0;
    figures(value(u"TI037"_s), value(u"TI038"_s), amount, tax);
    set(11, amount);
    set(12, kind);
    set(13, tax);
    set(19, u"1"_s);
    set(20, type);
    set(21, number);
    set(25, 0);
    set(27, u"1"_s);
    set(200, u"N"_s);
    set(201, text(u"TI012"_s));
    set(202, text(u"發票地址"_s));
    set(203, text(u"TI004"_s));
    set(204, business ? text(u"TG007"_s) : u"匿名"_s);
    set(205, u"N"_s);
    set(207, u"Y"_s);
    set(208, u"N"_s);
    set(209, 1);
    // Reads MC009 back from the list, so it must come after that column is set.
    const QString allowance = dm->DoGetTAXMC211(FInsertTAXMC[MC(9)].toString(), month);
    set(211, allowance);
    set(215, u"N"_s);
    set(250, text(u"TI017"_s));
    // Source and target share the number n, so every TG column in this range must be in the select
    // list of qryCOPTJ.
    for (int n = 251; n <= 266; ++n)
        set(n, plat::trim(text(u"TG"_s + QString::number(n))));
    set(271, plat::trim(text(u"TG271"_s)));
    set(272, u"N"_s);
    set(300, u"N"_s);
    // A wrong length only adds an error line; the voucher is still inserted.
    if (allowance.size() != 16)
        addResultError(u" 發票:"_s + FInsertTAXMC[MC(10)].toString() + u"+折讓單號 長度不是16碼!"_s);
    run(InsertTAXMC, FInsertTAXMC);
    // The lines' amounts and taxes whole too, each line's by its own figures; what the
    // header's rounding leaves is spread over them, so they sum to the header's.
    QList<QVariantList> lines;
    // These hold the unrounded figures in the order of lines; each row adds one entry to all three
    // lists, and that pairing must be kept.
    QList<double> lineAmounts, lineTaxes;
    // The cursor still stands on the row the header was read from, so the first line is not lost.
    for (; !qryCOPTJ.eof(); qryCOPTJ.next()) {
        FInsertTAXMD = QVariantList(TaxVoucher::MdColumns().size(), QString(u""_s));
        const auto line = [this](int column, const QVariant &v) { FInsertTAXMD[MD(column)] = v; };
        line(1, FInsertTAXMC[MC(1)]);
        line(2, FInsertTAXMC[MC(2)]);
        line(4, FInsertTAXMC[MC(6)]);
        line(6, plat::trim(text(u"TJ003"_s)));
        line(7, plat::trim(text(u"TJ005"_s)));
        line(8, value(u"TJ007"_s));
        line(9, value(u"TJ011"_s));
        // Quantity columns are multiplied here rather than read as an amount: 3 times 20 gives 60.
        // The rounded amount goes to MD206.
        line(10, value(u"TJ007"_s) * value(u"TJ011"_s));
        line(200, plat::trim(text(u"TJ001"_s)));
        line(201, plat::trim(text(u"TJ002"_s)));
        line(202, plat::trim(text(u"TJ003"_s)));
        line(203, plat::trim(text(u"TJ004"_s)));
        line(204, plat::trim(text(u"TJ006"_s)));
        line(205, plat::trim(text(u"TJ008"_s)));
        double lineAmount = 0, lineTax = 0;
        figures(value(u"TJ033"_s), value(u"TJ034"_s), lineAmount, lineTax);
        shares(value(u"TJ033"_s), value(u"TJ034"_s), lineAmounts, lineTaxes);
        line(206, lineAmount);
        line(207, lineTax);
        lines << FInsertTAXMD;
    }
    qryCOPTJ.close();
    // Exact shares of 33.4, 33.3 and 33.3 round to 99 under a header of 100; the missing 1 is
    // placed here. It has to happen before the inserts below, which write the lists as they stand.
    SpreadToSum(lines, MD(206), lineAmounts, amount);
    SpreadToSum(lines, MD(207), lineTaxes, tax);
    for (const QVariantList &values : lines)
        run(InsertTAXMD, values);
    // Reached only when all the statements succeeded, since run throws otherwise.
    addResult(u"銷退單"_s + type + u'-' + number);
}

QN_REGISTER_JOB(TAXPB115Job, "TAXPB115")
