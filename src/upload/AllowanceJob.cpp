/*
 * Supplies the steps in which a batch run depends on the voucher: the staging key read from the
 * current qryMain row, the mark on its source and the error line for a failed document.
 */
#include "upload/AllowanceJob.h"

#include "platform/Errors.h"

using namespace Qt::StringLiterals;

AllowanceJob::AllowanceJob(TdmBase *xDm) : MigBatchJob(xDm)
{
    UpdateTAXMC.connection = &BatchConnect;
}

void AllowanceJob::CurrentKey(QString &xWC001, QString &xWC003)
{
    xWC001 = Str(qryMain, u"MC211"_s);
    xWC003 = Str(qryMain, u"MC002"_s);
}

void AllowanceJob::MarkSources()
{
    RunSQL(&UpdateTAXMC,
        QVariantList { qryMain.fieldByName(u"MC001"_s).asString(), qryMain.fieldByName(u"MC002"_s).asString(),
            qryMain.fieldByName(u"MC006"_s).asString() },
        0, true);
}

bool AllowanceJob::DocumentFailed(const std::exception &xError)
{
    addResult(u"XXX-折讓證明單號碼"_s + Str(qryMain, u"MC211"_s) + u":轉出有誤!!"_s + u'('
        + plat::errorText(xError) + u')');
    return false;
}
