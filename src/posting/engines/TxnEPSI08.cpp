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
    sMTable = u"EPSTF"_s;
    sMFldSlipType = u"TF001"_s;
    sMFldSlipCode = u"TF001"_s;
    sMFldConfirmStatus = u"TF022"_s;
    sMFldTransDate = u"TF025"_s;
    sMFldSlipDate = u"TF008"_s;
    sMFldTransUserID = u"TF026"_s;
    sDTable = u"EPSTG"_s;
    sDFldSlipType = u"TG001"_s;
    sDFldSlipCode = u"TG001"_s;
    sDFldSlipSeq = u"TG002"_s;
    sDFldConfirmStatus = u"TG006"_s;
    aUpdCOPTCObj = std::make_unique<TUpdateCOPTC>(FTxnCode, Database1);
}

TxnEPSI08::~TxnEPSI08() = default;

void TxnEPSI08::CheckPayStatus()
{
    TbaseTxnDM::CheckPayStatus();
    if (FAction == u"A"_s)
        return;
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
    return callUpdater(*aUpdCOPTCObj, QrySourceD,
        QVariantList { confirmDate, QrySourceM.fieldByName(u"TF001"_s).asString() });
}
