/*
 * Writes an allowance, one TAXMC header with one TAXMD line, for each selected exchange bill whose
 * original sale leads to a filing company. MakeMainSQL builds the statements and FVoucherRows, the
 * query behind the companies and months the job announces; DoOneBatch then works on the current
 * row of qryMain. Its steps build on each other: the company first, then serial and amounts, then
 * the header, and last the line, which repeats the header's company, month, serial and totals.
 */
#include "tax/TAXPB111Job.h"

#include "core/Global.h"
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

} // namespace

TAXPB111Job::TAXPB111Job(TdmBase *xDm) : BatchJob(xDm)
{
    PRID = u"TAXPB111"_s;
    Caption = Title();
    CheckPower = true;
    for (TADOQuery *query : { &qryPOSTB, &qryTAXMA, &qryMaxMC006, &InsertTAXMC, &InsertTAXMD })
        query->connection = &BatchConnect;
    DeclareCondition(u"sp01"_s, u"選擇收銀日期"_s, ConditionKind::Range, vt_Date).required = true;
    DeclareCondition(u"msPOSMC"_s, u"選擇門市"_s, ConditionKind::List);
}

QString TAXPB111Job::Title()
{
    return u"POS 換貨金額較低產生折讓單(TAXPB111)"_s;
}

QString TAXPB111Job::Notes()
{
    return u"*.折讓單已存在.則略過不重產生.在維護作\n業刪除可重產生"_s;
}

void TAXPB111Job::MakeMainSQL()
{
    BatchJob::MakeMainSQL();
    QString where;
    AddWhere(where, u"sp01"_s, u"A.DATE1"_s);
    AddWhere(where, u"msPOSMC"_s, u"A.STORENO"_s);
    // The joins and the filter serve two statements, the main query and FVoucherRows, so a change
    // here moves the announced companies and months together with the bills selected.
    const QString from
        = u"  FROM POSTA  AS A  LEFT JOIN POSMF AS C ON A.CNO=C.VIPNO  LEFT JOIN "
          u"POSMC "
          u"AS D ON D.MC001=A.STORENO  LEFT JOIN TAXMA AS G ON G.MA003=D.MC029  LEFT JOIN POSTA AS OLD ON "
          u"OLD.STORENO=A.STORENO_O AND OLD.POSNO=A.POSNO_O  LEFT JOIN TAXMC AS H ON H.MC020=A.STORENO_O AND "
          u"H.MC021=A.POSNO_O AND H.MC004='33' "_s;
    // H is joined in order to be absent: a bill passes when no voucher of format 33 carries its
    // original sale's store and number. DoOneBatch puts those same values, STORENO_O and POSNO_O,
    // in MC020 and MC021, which is how a later run recognises the allowance. Filling them
    // differently would let it be written again.
    const QString filter
        = u" WHERE A.INVKIND='4'  AND A.CANCEL='N' and A.RET_GOOD='N' AND A.RET_NEW='Y' AND A.PRICE_D<0 "
          u"AND "
          u"A.POSNO_O<>'' AND A.TAXNO='' AND A.TAXNO_O<>''   AND H.MC001 IS NULL "_s
        + where;
    // A.* already brings the exchange bill's own TG265, so the original sale's goes under the
    // alias POSTG265, the one DoOneBatch uses to find the company.
    PrepareSQL(&qryMain,
        u" SELECT A.*,C.NAME,OLD.DATE1 AS OLD_DATE1,OLD.TG257 AS OLD_TG257  ,OLD.TG265 AS POSTG265,D.MC030 "
        u"AS "
        u"POSMC030 ,G.MA007 AS TAXMA007 "_s
            + from + filter + u" ORDER BY A.STORENO,A.POSNO "_s);
    // The company of a voucher is the one of the original sale's registration (DoOneBatch).
    FVoucherRows = u" SELECT DISTINCT T.MA001, SUBSTRING(A.DATE1,1,6) "_s + from
        + u" INNER JOIN TAXMA AS T ON T.MA003=OLD.TG265 "_s + filter;
    // INVMB is joined from the left, so a line whose item is not in INVMB is still returned, with
    // null names.
    PrepareSQL(&qryPOSTB,
        u" SELECT A.*,B.*,MB002,MB003,MB004  FROM POSTA AS A  INNER JOIN POSTB AS B ON B.STORENO=A.STORENO "
        u"AND "
        u"B.POSNO=A.POSNO  LEFT JOIN INVMB AS C ON C.MB001=B.INVMB001  WHERE A.STORENO=:STORENO AND "
        u"A.POSNO=:POSNO  ORDER BY ITEM "_s);
    PrepareSQL(&qryTAXMA, u" SELECT *  FROM TAXMA   WHERE MA003=:MA003 "_s);
    // MAX without GROUP BY gives one row even for a month without vouchers; its value is then
    // null.
    PrepareSQL(
        &qryMaxMC006, u" SELECT MAX(MC006) AS FMC006 FROM TAXMC  WHERE MC001=:MC001 AND MC002=:MC002 "_s);
    PrepareSQL(&InsertTAXMC, TaxVoucher::InsertSQL(u"TAXMC"_s, TaxVoucher::McColumns()));
    PrepareSQL(&InsertTAXMD, TaxVoucher::InsertSQL(u"TAXMD"_s, TaxVoucher::MdColumns()));
}

void TAXPB111Job::run(TADOQuery &xQuery, const QVariant &xTerms)
{
    // A failed statement becomes an exception, so DoOneBatch needs no check after its calls and
    // does not go on to the bill's later statements.
    if (!RunSQL(&xQuery, xTerms, 0, false))
        throw plat::Abort();
}

void TAXPB111Job::DoOneBatch()
{
    BatchJob::DoOneBatch();
    const auto text = [this](const QString &name) { return qryMain.fieldByName(name).asString(); };
    run(qryTAXMA, QVariantList { text(u"POSTG265"_s) });
    // Without a company the bill gets a result line and no voucher. The return comes before the
    // serial is taken and before both inserts, so nothing is left half written.
    if (qryTAXMA.isEmpty()) {
        qryTAXMA.close();
        addResult(
            u"XXX-收銀單:"_s + text(u"STORENO"_s) + u'-' + text(u"POSNO"_s) + u":找不到對應的申報公司!!"_s);
        return;
    }
    qryTAXMA.first();
    const QString company = qryTAXMA.fieldByName(u"MA001"_s).asString();
    const QString registration = qryTAXMA.fieldByName(u"MA004"_s).asString();
    qryTAXMA.close();
    // Opened with the original sale's key, not the exchange bill's, and kept open past the header
    // insert because the allowance line reads its first item.
    run(qryPOSTB, QVariantList { text(u"STORENO_O"_s), text(u"POSNO_O"_s) });
    // The month is that of the exchange, not of the original sale: a DATE1 of 20240315 gives
    // 202403. The sale's own date goes to MC250.
    const QString month = text(u"DATE1"_s).left(6);
    const QString serial = TaxVoucher::NextSerialOf(*this, qryMaxMC006, company, month);

    // The filter lets through only negative differences, so -120 becomes an allowance of 120.
    double amount = qryMain.fieldByName(u"PRICE_D"_s).asFloat() * -1;
    double tax = 0;
    const QString buyer = plat::trim(text(u"CONO"_s));
    // With a buyer number, GetCounter returns the tax first and the amount second, and both
    // replace the starting values. Without one, the tax stays 0 and the amount is the plain
    // difference.
    if (!buyer.isEmpty()) {
        const QVariantList answer
            = dm->GetCounter(u"Tax"_s, QVariantList { u"NTD"_s, amount, u"1"_s, GetSystemValue(u"SYS004"_s) },
                    QVariantList { FCompanyID, FDBName })
                  .toList();
        tax = answer.value(0).toDouble();
        amount = answer.value(1).toDouble();
    }
    // Whole by the one rule, tax included: the total returned with the tax within it (a
    // consumer's none); the line carries the same figures.
    double total = 0, taxWithin = 0;
    TaxVoucher::VoucherAmounts(u"0"_s, amount, tax, total, taxWithin);

    // Values start as empty strings, so a column not set below is written as an empty text and not
    // as null. The order must stay that of McColumns, from which the insert statement is built
    // too.
    FInsertTAXMC = QVariantList(TaxVoucher::McColumns().size(), QString(u""_s));
    const auto set = [this](int column, const QVariant &v) { FInsertTAXMC[MC(column)] = v; };
    set(1, company);
    set(2, month);
    set(3, u"POSTA33"_s);
    set(4, u"33"_s);
    set(5, registration);
    set(6, serial);
    set(7, plat::trim(text(u"DATE1"_s)));
    set(8, buyer);
    set(9, plat::trim(text(u"POSTG265"_s)));
    set(10, plat::trim(text(u"TAXNO_O"_s)));
    set(11, total);
    set(12, u"0"_s);
    set(13, taxWithin);
    set(18, QString(u"退貨 收銀單號:"_s + text(u"STORENO"_s) + u'-' + text(u"POSNO"_s)));
    set(19, u"1"_s);
    set(20, text(u"STORENO_O"_s));
    set(21, text(u"POSNO_O"_s));
    set(25, 0);
    set(27, u"1"_s);
    for (int column : { 200, 205, 208, 215, 259, 263, 264, 271, 272, 300 })
        set(column, u"N"_s);
    set(201, u"7"_s);
    set(203, plat::trim(text(u"CNO"_s)));
    // A blank name counts as missing: the buyer number stands in for it, and the fixed text when
    // that is blank as well.
    const QString name = plat::trim(text(u"NAME"_s));
    set(204, !name.isEmpty() ? name : !buyer.isEmpty() ? buyer : u"匿名"_s);
    set(207, u"Y"_s);
    set(209, 1);
    // Reads MC009 back from the list, so column 9 has to be set before this call.
    const QString allowance = dm->DoGetTAXMC211(FInsertTAXMC[MC(9)].toString(), month);
    set(211, allowance);
    // A number of another length adds an error line but does not stop the bill; the voucher is
    // written with it.
    if (allowance.size() != 16)
        addResultError(u" 發票:"_s + FInsertTAXMC[MC(10)].toString() + u"+折讓單號 長度不是16碼!"_s);
    set(250, plat::trim(text(u"OLD_DATE1"_s)));
    set(252, u"0"_s);
    set(257, plat::trim(text(u"OLD_TG257"_s)));
    run(InsertTAXMC, FInsertTAXMC);

    // An original sale without item rows still gets its allowance line, with the item fields
    // empty.
    const bool hasLine = qryPOSTB.active() && !qryPOSTB.isEmpty();
    if (hasLine)
        qryPOSTB.first();
    const auto lineText = [&](const QString &field) {
        return hasLine ? plat::trim(qryPOSTB.fieldByName(field).asString()) : QString(u""_s);
    };
    FInsertTAXMD = QVariantList(TaxVoucher::MdColumns().size(), QString(u""_s));
    const auto line = [this](int column, const QVariant &v) { FInsertTAXMD[MD(column)] = v; };
    line(1, company);
    line(2, month);
    // Company, month and serial are the header's own values; they tie the line to its header, so
    // the serial is taken from the header's list and not asked for again.
    line(4, FInsertTAXMC[MC(6)]);
    line(6, u"0001"_s);
    line(7, u"商品折讓"_s);
    line(8, 1);
    // With a 1 in column 8, the same total fits columns 9, 10 and 206: an allowance of 120 is 1
    // times 120.
    line(9, total);
    line(10, total);
    line(200, plat::trim(text(u"STORENO_O"_s)));
    line(201, plat::trim(text(u"POSNO_O"_s)));
    line(202, lineText(u"ITEM"_s));
    line(203, lineText(u"INVMB001"_s));
    line(204, lineText(u"MB003"_s));
    line(205, lineText(u"MB004"_s));
    line(206, total);
    line(207, taxWithin);
    // The last item value has been read by now; closing lets the next bill open the query with its
    // own key.
    qryPOSTB.close();
    run(InsertTAXMD, FInsertTAXMD);
}

QN_REGISTER_JOB(TAXPB111Job, "TAXPB111")
