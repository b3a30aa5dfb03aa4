/*
 * Checks a payment, selects its lines and passes each line to four updaters. CheckPayStatus judges
 * the payment as a whole, prepareDetailSQL readies QrySourceD, and updateOtherTables then works on
 * the row that query stands on. The updaters share this row and the run's confirmDate, and the
 * first one that answers false ends the work on the line.
 */
#include "posting/engines/TxnACPI03.h"

#include "posting/framework/ConfirmM.h"

using namespace Qt::StringLiterals;

namespace {

// The factory creates the engine for its code from the start of the program on.
const bool TxnACPI03Registered = [] {
    RegisterTxnEngine<TxnACPI03>(u"TXNACPI03"_s);
    return true;
}();

} // namespace

TxnACPI03::TxnACPI03()
{
    // Set before the updaters are built below, since each of them takes the code in its
    // constructor.
    FTxnCode = u"TXNACPI03"_s;
    setTableRoles({ .master = u"ACPTC"_s,
        .masterType = u"TC001"_s,
        .masterCode = u"TC002"_s,
        .masterStatus = u"TC008"_s,
        .masterTransDate = u"TC003"_s,
        .masterSlipDate = u"TC016"_s,
        .masterTransUser = u"TC017"_s,
        .detail = u"ACPTD"_s,
        .detailType = u"TD001"_s,
        .detailCode = u"TD002"_s,
        .detailSeq = u"TD003"_s,
        .detailStatus = u"TD020"_s });
    aUpdACPTAObj = std::make_unique<TUpdateACPTA>(FTxnCode, Database1);
    aUpdNOTTAObj = std::make_unique<TUpdateNOTTA>(FTxnCode, Database1);
    aUpdNOTTCObj = std::make_unique<TUpdateNOTTC>(FTxnCode, Database1);
    aUpdNOTTDObj = std::make_unique<TUpdateNOTTD>(FTxnCode, Database1);
}

// The updaters go before the run's connection.
TxnACPI03::~TxnACPI03() = default;

void TxnACPI03::CheckPayStatus()
{
    TbaseTxnDM::CheckPayStatus();
    checkSettlement({ u"Sys029"_s, u"Sys030"_s, u"付款日期需大於等於應付現行年月及大於應付關帳日期!"_s,
        u"付款日期"_s, u"100454"_s, u"ACPTD"_s, u"ACPTA"_s, u"LEFT"_s, u"TA024"_s, u"TA030"_s, u"TA028"_s,
        u"TA029"_s, 1, u"TC015"_s, u"該溢付待抵單已有單據:[%1-%2]"_s, u"溢付待抵單"_s });
    Query1.close();
}

void TxnACPI03::prepareDetailSQL()
{
    QrySourceD.close();
    // The LEFT JOINs keep a line whose type, supplier or note has no row. NOTTC and ACPTC share
    // the column prefix TC, so the note's two columns get the suffix _NOT to stay apart from the
    // payment's own.
    QrySourceD.setSQL(QStringList {
        u"SELECT ACPTD.*,ACPTC.*,MQ015,MA005,A.TC012 AS TC012_NOT,A.TC026 AS TC026_NOT "_s,
        u"FROM $$ACPTD ACPTD "_s, u" LEFT JOIN $$ACPTC ACPTC ON ACPTC.TC001=TD001 AND ACPTC.TC002=TD002 "_s,
        u" LEFT JOIN $$CMSMQ ON MQ001=TD006 "_s, u" LEFT JOIN $$PURMA ON MA001=ACPTC.TC004 "_s,
        u" LEFT JOIN $$NOTTC A ON TD016=A.TC001 "_s,
        u" WHERE TD020=:TD020 AND TD001=:TD001 AND TD002=:TD002 "_s, u" ORDER BY TD003"_s }
                          .join(u"\r\n"_s));
    // Only the status is bound here; TD001 and TD002 must be bound before the query is opened.
    QrySourceD.paramByName(u"TD020"_s).setAsString(TargetConfirmStatus);
}

// The note's history row goes (NOTTD) before its status is read back (NOTTC).
bool TxnACPI03::updateOtherTables()
{
    // The && chain stops at the first false, so a failed bill update leaves the note tables
    // untouched for this line.
    return updateACPTA() && updateNOTTA() && updateNOTTD() && updateNOTTC();
}

bool TxnACPI03::updateACPTA()
{
    return callUpdater(*aUpdACPTAObj, QrySourceD,
        TUpdateACPTA::SettlementLine { .date = confirmDate,
            .database = FDBName,
            .dateText = confirmDateText(),
            .localCurrency = GetSystemValue(u"Sys003"_s),
            .sys004 = GetSystemValue(u"Sys004"_s) });
}

bool TxnACPI03::updateNOTTA()
{
    return callUpdater(*aUpdNOTTAObj, QrySourceD, UpdateOn { .date = confirmDate });
}

bool TxnACPI03::updateNOTTD()
{
    return callUpdater(*aUpdNOTTDObj, QrySourceD, UpdateOn { .date = confirmDate });
}

bool TxnACPI03::updateNOTTC()
{
    return callUpdater(*aUpdNOTTCObj, QrySourceD, UpdateOn { .date = confirmDate });
}
