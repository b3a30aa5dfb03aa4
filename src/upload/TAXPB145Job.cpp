#include "upload/TAXPB145Job.h"

#include "jobs/JobRegistry.h"

using namespace Qt::StringLiterals;

namespace {

// Voided invoices whose issue is uploaded, with a void date, time and reason.
const QString kVoided = u"   AND TG263='Y'  AND TG260<>'' AND TG261<>'' AND TG262<>'' "_s;

} // namespace

TAXPB145Job::TAXPB145Job(TdmBase *xDm) : TAXZB05Job<CashierBillJob>(xDm)
{
    PRID = u"TAXPB145"_s;
    Caption = Title();
    FVoidRange = u"rgTG260"_s;
}

QString TAXPB145Job::Title()
{
    return u"F0501收銀單平台存證作廢發票上傳(TAXPB145)"_s;
}

void TAXPB145Job::MakeMainSQL()
{
    TAXZB05Job<CashierBillJob>::MakeMainSQL();
    const QString again = OptionFlag(u"btnReload"_s) ? QString() : u" AND TG264<>'Y'  "_s;
    QString conditions;
    AddBillConditions(conditions, u"TG260"_s);
    PrepareSQL(&qryMain,
        u" SELECT DISTINCT TAXNO,DATE1  FROM POSTA AS A  WHERE  A.INVKIND='4'  AND TAXNO<>'' AND TG259='Y' "_s
            + kVoided + again + conditions + u" ORDER BY TAXNO "_s);
    PrepareBillQueries(u" WHERE TAXNO<>'' AND TG259='Y' AND  TAXNO=:TAXNO AND DATE1=:DATE1 "_s + kVoided
            + again + conditions,
        u" UPDATE POSTA SET TG264='Y' WHERE TAXNO=:TAXNO AND DATE1=:DATE1      "_s);
}

void TAXPB145Job::BillValues(TDataSet &s, QVariantList &v)
{
    VoidValues(s, v);
    v[WC(31)] = 0; // the donation mark is a number here
}

void TAXPB145Job::MarkSources()
{
    MarkBillBetweenRules();
}

QN_REGISTER_JOB(TAXPB145Job, "TAXPB145")
