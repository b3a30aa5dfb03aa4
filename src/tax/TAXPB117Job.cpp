/*
 * Adapts the voucher generation of TAXPB02Job to e-invoices by overriding its hooks: which
 * vouchers count as its own, which slips qualify, and how format, amounts and extra columns are
 * filled. FormatCode and AmountAndTax settle only their special cases and leave the rest to the
 * base versions.
 */
#include "tax/TAXPB117Job.h"

#include "core/Global.h"
#include "core/NumberUtils.h"
#include "jobs/JobRegistry.h"
#include "platform/TrimText.h"

#include <cmath>

using namespace Qt::StringLiterals;

TAXPB117Job::TAXPB117Job(TdmBase *xDm) : TAXPB02Job(xDm)
{
    Caption = Title();
    condition(u"sp02"_s)->required = true;
    RequiredFields = u"sp02"_s;
    SetDefault(u"chk08"_s, u"N"_s);
    DeclareCondition(u"chkTG017"_s, u"3.零稅率、4.免稅都不要拋"_s, ConditionKind::Flag, vt_String, u"N"_s);
}

QString TAXPB117Job::Title()
{
    return u"電子發票銷項憑證產生作業(TAXPB117)"_s;
}

QString TAXPB117Job::Note()
{
    return u"注意：重複拋轉會清除原拋轉COPTG 且 來源方式=1.拋轉 銷項憑證"_s;
}

QString TAXPB117Job::Note2()
{
    return u"注意2：銷貨單若開發票.結帳單則合併且不開發票"_s;
}

void TAXPB117Job::InitDefaults()
{
    TAXPB02Job::InitDefaults();
    if (Glb->CustomID == u"TORWAND")
        SetDefault(u"chkTG017"_s, u"Y"_s);
}

QString TAXPB117Job::OwnVouchers() const
{
    // All three tests must hold. A format 33 voucher tagged COPTI, for example, does not match and
    // so is not taken for one of this job's.
    return u"SUBSTRING(MC004,1,1)='3' AND MC019='1' AND MC003='COPTG' "_s;
}

QString TAXPB117Job::SlipCondition() const
{
    // Slips need an invoice number, a TG021 and a matching track, except those with TG016 6, which
    // pass without them.
    return u" WHERE (TG023='Y' OR (TG023='V' AND TG030='Y')) AND "_s
        + u" TG017<>'9' AND ((TG014<>'' AND TG021<>'' AND MB001 IS NOT NULL) OR TG016='6')  "_s;
}

QString TAXPB117Job::SlipExtra() const
{
    // Begins with AND because it continues an existing condition.
    return OptionFlag(u"chkTG017"_s) ? u" AND (TG017<>'3') AND (TG017<>'4')  "_s : QString();
}

QString TAXPB117Job::FormatCode() const
{
    const QString kind = plat::trim(field(u"TA011"_s));
    // Only a negative TA017 makes a return; zero does not. A return of kind 7 gets its format from
    // the base job.
    const bool isReturn = qryMain.fieldByName(u"TA017"_s).asFloat() < 0;
    if (!isReturn && kind == u"7")
        return u"35"_s;
    return TAXPB02Job::FormatCode();
}

void TAXPB117Job::AmountAndTax(double &xAmount, double &xTax, QString &xKind) const
{
    // A consumer's slip (no buyer) carries its total, tax included, and no tax; the
    // others are as the closing-bill job gives them.
    if (field(u"FSOURCE"_s) != u"ACRTA" && plat::trim(field(u"TA007"_s)).isEmpty()) {
        // RowAmounts gives the two parts unrounded by this method; they are added first and
        // rounded once. xKind stays as the caller passed it.
        double amount = 0, tax = 0;
        RowAmounts(amount, tax);
        xAmount = WholeAmount(amount + tax);
        xTax = 0;
    } else {
        TAXPB02Job::AmountAndTax(xAmount, xTax, xKind);
    }
}

void TAXPB117Job::FillExtra()
{
    // Replaces the amounts and kind, so it holds only if those columns are filled before this hook
    // runs.
    if (plat::trim(field(u"TG263"_s)) == u"Y") {
        setValue(u"MC011"_s, 0.0);
        setValue(u"MC012"_s, u"F"_s);
        setValue(u"MC013"_s, 0.0);
    }
    setValue(u"MC003"_s, u"COPTG"_s);
    setValue(u"MC200"_s, u"N"_s);
    setValue(u"MC201"_s, field(u"TA011"_s));
    setValue(u"MC202"_s, field(u"發票地址"_s));
    setValue(u"MC203"_s, field(u"TA004"_s));
    setValue(u"MC204"_s, plat::trim(field(u"TA007"_s)).isEmpty() ? u"匿名"_s : field(u"TA008"_s));
    for (const QString &name : { u"MC205"_s, u"MC208"_s, u"MC215"_s, u"MC272"_s, u"MC300"_s })
        setValue(name, u"N"_s);
    setValue(u"MC207"_s, u"Y"_s);
    setValue(u"MC209"_s, 1);
    for (int n = 251; n <= 271; ++n)
        setValue(u"MC"_s + QString::number(n), field(u"TG"_s + QString::number(n)));
}

void TAXPB117Job::CountDocument()
{
    // Reports progress at 500, 1000, 1500 and so on.
    if (++FRec % 500 == 0)
        addResult(u"處理筆數:"_s + QString::number(FRec));
}

QN_REGISTER_JOB(TAXPB117Job, "TAXPB117")
