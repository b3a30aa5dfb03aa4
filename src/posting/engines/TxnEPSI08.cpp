/*
 * Posts letters of credit, adding one refusal and one update to the base class. CheckPayStatus
 * runs the base check and then, for an action other than a confirm, looks for change slips;
 * updateOtherTables updates the sales order of the current line through updateCOPTC.
 */
#include "posting/engines/TxnEPSI08.h"

#include "posting/framework/ConfirmM.h"

using namespace Qt::StringLiterals;

namespace {

const bool TxnEPSI08Registered = [] {
    RegisterTxnEngine<TxnEPSI08>(u"TXNEPSI08"_s);
    return true;
}();

} // namespace

TxnEPSI08::TxnEPSI08()
{
    FTxnCode = u"TXNEPSI08"_s;
    // The letter's number is its type and its code alike.
    setTableRoles({ .master = u"EPSTF"_s,
        .masterType = u"TF001"_s,
        .masterCode = u"TF001"_s,
        .masterStatus = u"TF022"_s,
        .masterTransDate = u"TF025"_s,
        .masterSlipDate = u"TF008"_s,
        .masterTransUser = u"TF026"_s,
        .detail = u"EPSTG"_s,
        .detailType = u"TG001"_s,
        .detailCode = u"TG001"_s,
        .detailSeq = u"TG002"_s,
        .detailStatus = u"TG006"_s });
    aUpdCOPTCObj = std::make_unique<TUpdateCOPTC>(FTxnCode, Database1);
}

TxnEPSI08::~TxnEPSI08() = default;

void TxnEPSI08::CheckPayStatus()
{
    TbaseTxnDM::CheckPayStatus();
    if (FAction == u"A"_s)
        return;
    // The one number is passed for both key parts, and TJ001 is named for both, so the two
    // bindings carry the same value.
    const QString credit = QrySourceM.fieldByName(u"TF001"_s).asString();
    refuseOnReference(
        { { { u" select TJ001 from $$EPSTJ "_s, u" where TJ001=:TJ001 AND TJ021<>'V' "_s }, u"TJ001"_s,
            u"TJ001"_s, u"已執行變更作業，不可取消確認!"_s, {}, DocumentReference::NoValues, u"100212"_s } },
        credit, credit);
}

void TxnEPSI08::prepareDetailSQL()
{
    // The two lines stay apart: the table's alias is not run into the condition.
    setDetailSQL({ u"select EPSTG.* from $$EPSTG EPSTG"_s, u"where TG006=:TG006 and TG001=:TG001 "_s,
                     u"order by TG002"_s },
        u"TG006"_s, false);
}

bool TxnEPSI08::updateOtherTables()
{
    return updateCOPTC();
}

bool TxnEPSI08::updateCOPTC()
{
    // Two rows work together here: the order comes from the detail row, the letter's number from
    // the header row.
    return callUpdater(*aUpdCOPTCObj, QrySourceD,
        TUpdateCOPTC::LetterLine {
            .date = confirmDate, .letterNumber = QrySourceM.fieldByName(u"TF001"_s).asString() });
}
