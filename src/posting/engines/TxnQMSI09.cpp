/*
 * Posts a production-receipt inspection without detail lines: the detail query is built to return
 * nothing, and the work lies in updateMOCTG, which hands the master row to one updater. Before
 * that, CheckPayStatus compares the inspection with the stock period, the receipt's slip date and
 * the receipt line's status. The checks share Query1, so each closes it before the next one opens
 * it.
 */
#include "posting/engines/TxnQMSI09.h"

#include "posting/framework/ConfirmM.h"

using namespace Qt::StringLiterals;

namespace {

const bool TxnQMSI09Registered = [] {
    RegisterTxnEngine<TxnQMSI09>(u"TXNQMSI09"_s);
    return true;
}();

} // namespace

TxnQMSI09::TxnQMSI09()
{
    FTxnCode = u"TXNQMSI09"_s;
    // Type, number and TG003 together identify the inspection, and the detail table is tied to it
    // by its own three matching columns.
    setTableRoles({ .master = u"QMSTG"_s,
        .masterType = u"TG001"_s,
        .masterCode = u"TG002"_s,
        .masterStatus = u"TG014"_s,
        .masterTransDate = u"TG004"_s,
        .masterSlipDate = u"TG019"_s,
        .masterTransUser = u"TG020"_s,
        .masterOther = u"TG003"_s,
        .detail = u"QMSTH"_s,
        .detailType = u"TH001"_s,
        .detailCode = u"TH002"_s,
        .detailOther = u"TH003"_s });
    // This must follow setTableRoles, so that nothing it may have put into these three names
    // survives; the detail role has no sequence, status or date column here.
    sDFldSlipSeq.clear();
    sDFldConfirmStatus.clear();
    sDFldTransDate.clear();
    aUpdMOCTGObj = std::make_unique<TUpdateMOCTG>(FTxnCode, Database1);
}

TxnQMSI09::~TxnQMSI09() = default;

void TxnQMSI09::CheckPayStatus()
{
    // The three checks below run in order and the first two return once they refuse, so at most
    // one of their messages is raised. Dates are compared as text, which follows the calendar as
    // long as both are written year first at full width: "20240131" sorts before "20240201".
    TbaseTxnDM::CheckPayStatus();
    if (!inOpenStockPeriod()) {
        refuse(u"檢驗日期需大於等於庫存現行年月及大於帳務凍結日期!"_s, QVariantList { u"檢驗日期"_s },
            u"100071"_s);
        return;
    }
    const QString type = QrySourceM.fieldByName(u"TG001"_s).asString();
    const QString code = QrySourceM.fieldByName(u"TG002"_s).asString();
    const QString seq = QrySourceM.fieldByName(u"TG003"_s).asString();
    // A missing receipt skips the comparison with its slip date.
    const bool early
        = openOn(Query1,
              { u"Select TF003,TF012 from $$MOCTF MOCTF "_s, u"where TF001=:TF001 and TF002=:TF002 "_s },
              { { u"TF001"_s, type }, { u"TF002"_s, code } })
        && confirmDate < Query1.fieldByName(u"TF012"_s).asString();
    Query1.close();
    if (early) {
        refuse(u"檢驗日期需大於等於入庫單單據日期!"_s, QVariantList { u"檢驗日期"_s, u"入庫單單據日期"_s },
            u"100082"_s);
        return;
    }
    // The status is tested inside the statement, so finding any row means confirmed; a receipt
    // line that does not exist passes like an unconfirmed one.
    const bool confirmed = openOn(Query1,
        { u"select TG001 from $$MOCTG MOCTG "_s,
            u"where TG001=:TG001 and TG002=:TG002 and TG003=:TG003 and TG022='Y' "_s },
        { { u"TG001"_s, type }, { u"TG002"_s, code }, { u"TG003"_s, seq } });
    Query1.close();
    if (confirmed)
        refuse(u"該生產入庫單已確認,不可確認或取消確認!"_s, QVariant(), u"100283"_s);
}

void TxnQMSI09::prepareDetailSQL()
{
    // No line ever: each inspection is posted as a document of its own.
    DefaultDate();
    QrySourceD.close();
    QrySourceD.setSQL(QStringList { u"SELECT * "_s, u"FROM $$QMSTH QMSTH "_s,
        u" WHERE '1'='2' AND TH001=:TH001 AND TH002=:TH002 AND TH003=:TH003"_s }
                          .join(u"\r\n"_s));
}

bool TxnQMSI09::updateOtherTables2()
{
    return updateMOCTG();
}

bool TxnQMSI09::updateMOCTG()
{
    return callUpdater(*aUpdMOCTGObj, QrySourceM,
        UpdateInMode { .date = confirmDate, .database = FDBName, .unitMode = GetSystemValue(u"SYS024"_s) });
}
