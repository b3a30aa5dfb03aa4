/*
 * Updates return lines in COPTJ when a receivable bill is posted, by handing the work to the
 * shared settleLines() with this table's column names.
 */
#include "platform/TrimText.h"
#include "posting/framework/LineUpdaterSupport.h"
#include "posting/sales/LineUpdaters.h"

using namespace Qt::StringLiterals;

bool TUpdateCOPTJ::update(plat::db::Query &xQrySource, const QString &xAction, QVariant &xMsg,
    const QVariant &xOtherVar, const QVariant &xUserData)
{
    BeginUpdate(xQrySource, xAction, xOtherVar, xUserData);
    bool result = true;
    if (IsTxn(u"TXNACRI02"_s))
        result = UpdateFromReceivableBill(xQrySource);
    return lineUpdaters::finish(*this, result, xMsg);
}

bool TUpdateCOPTJ::UpdateFromReceivableBill(plat::db::Query &xQrySource)
{
    try {
        // Only the names differ per table: COPTJ with prefix TJ, its own mark and link columns,
        // and ACRTB as the bill table.
        return lineUpdaters::settleLines(*this, xQrySource,
            { u"COPTJ"_s, u"TJ"_s, u"TJ024"_s, u"TJ021"_s, { u"TJ025"_s, u"TJ026"_s, u"TJ027"_s },
                u"ACRTB"_s });
    } catch (const std::exception &e) {
        return FailLine(u"COPTJ"_s, 197, e);
    }
}
