// TShippingNoticeTxnDM: what the two confirmations of a shipping notice (EPSTA)
// share: the checks before a confirm or un-confirm, over the notice's order
// lines (TxnEPSI06) or its shipment lines (TxnEPSI05).
#pragma once
#include "qn_export.h"

#include "posting/engines/CheckedTxn.h"
#include "posting/framework/StockChecks.h"

class QN_CORE_EXPORT TShippingNoticeTxnDM : public TCheckedTxnDM {
public:
    void CheckPayStatus() override;

protected:
    // The lines the checks read: their stock columns, the statement that finds
    // a lot still to be entered, the header columns that refuse an un-confirm
    // when filled ("Y" for TA032), and the statement of the partner's database.
    struct NoticeLines {
        stockChecks::Lines stock;
        QStringList openLot;
        QStringList shippedColumns;
        QStringList partnerDatabase;
    };
    explicit TShippingNoticeTxnDM(const NoticeLines &xLines);

    // The checks of the current notice; false after the first refusal.
    bool checkNotice();

private:
    // The notice's type is of nature "B4" and its partner's newest database
    // row names another database than the engine's.
    bool otherPartnerDatabase(const QString &xType);
    NoticeLines FLines;
};
