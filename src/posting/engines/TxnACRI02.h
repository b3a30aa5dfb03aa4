// TxnACRI02: the posting engine of the receivable closing bills (ACRTA, lines
// ACRTB), factory code "TXNACRI02". It refuses a bill that fails its checks and
// hands each line to the updater of the document the line names: deliveries
// (COPTH), sales returns (COPTJ), asset sales (ASTTC), and advance bills and
// offsets (ACRTA).
#pragma once
#include "qn_export.h"

#include "posting/finance/FinanceUpdaters.h"
#include "posting/framework/ConfirmD.h"
#include "posting/framework/LineUpdaterSupport.h"
#include "posting/sales/LineUpdaters.h"

#include <memory>

class QN_CORE_EXPORT TxnACRI02 : public TbaseTxnDM {
public:
    TxnACRI02();
    ~TxnACRI02() override;

    void CheckPayStatus() override;
    void prepareDetailSQL() override;
    bool updateOtherTables() override;

    bool updateACRTA();
    bool updateCOPTH();
    bool updateCOPTJ();
    bool updateASTTC();

    std::unique_ptr<TUpdateCOPTH> aUpdCOPTHObj;
    std::unique_ptr<TUpdateCOPTJ> aUpdCOPTJObj;
    std::unique_ptr<TUpdateASTTC> aUpdASTTCObj;
    std::unique_ptr<TUpdateACRTA> aUpdACRTAObj;

private:
    // The checks of one bill; false after the first refusal.
    bool checkBill();
    // A refusal: the log text, the texts of the message (null: none) and its number.
    void refuse(const QString &xLog, const QVariant &xSubResultDesc, const QString &xNumber);
    // An offset line of the bill names an advance bill with less left than it offsets.
    bool offsetTooLarge(QString &xAdvance);
};
