// TxnACRI06: the posting engine of delivery corrections (ACRTG, lines ACRTH),
// factory code "TXNACRI06". A correction names a confirmed closing bill and
// deliveries billed on it with corrected amounts and invoice data. Confirming
// it takes the bill and the deliveries back through the factory, voids them,
// copies the deliveries under a new number with the corrected values and
// confirms the copy, which bills it anew; un-confirming undoes all of it and
// confirms the old delivery and bill again.
#pragma once
#include "qn_export.h"

#include "posting/engines/CheckedTxn.h"
#include "posting/finance/FinanceUpdaters.h"
#include "posting/sales/LineUpdaters.h"

#include <memory>
#include <utility>

class QN_CORE_EXPORT TxnACRI06 : public TCheckedTxnDM {
public:
    TxnACRI06();
    ~TxnACRI06() override;

    void CheckPayStatus() override;
    void prepareDetailSQL() override;
    void BeforeStartTransaction() override;
    bool AfterCommit(const QString &xStep) override;
    bool updateOtherTables() override;
    void AfterMasterDone() override;

    bool updateACRTA();
    bool updateCOPTG();
    bool updateCOPTH();

    std::unique_ptr<TUpdateACRTA> aUpdACRTAObj;
    std::unique_ptr<TUpdateCOPTG> aUpdCOPTGObj;
    std::unique_ptr<TUpdateCOPTH> aUpdCOPTHObj;

    QString FCOPTGSeqNo, FTG001;
    // The new delivery's last line number: FTH003 as committed, FLineTH003
    // as the line's current attempt numbers on (taken when it commits).
    int FTH003 = 0;
    int FLineTH003 = 0;
    bool FDo = false;
    bool FLinesRun = false; // the current correction's lines were run by this run
    // The current line carries the preparation: the old bill and delivery
    // voided (or the new ones removed) with its own work.
    bool FPrepareLine = false;

private:
    bool checkCorrection();
    // The first line's preparation: the new delivery's number and the chained
    // un-confirms of the bill, then of the delivery.
    bool prepareCorrection(QString &xFailure);
    // An earlier run of this correction in the same direction prepared it and
    // posted a line (confirm: into the new delivery that stands, whose number,
    // line numbers and totals go on; un-confirm: the new delivery removed):
    // its preparation is not done again. A database error raises.
    bool preparedBefore();
    // Confirm: lines left "Y" by an un-confirm that removed their new delivery
    // and stopped before them are "N" again, as that un-confirm leaves them.
    void reopenLinesOfARemovedDelivery();
    // The old delivery is void and the delivery that replaced it is gone: an
    // earlier confirm took the old bill and delivery back and voided them, an
    // un-confirm then removed the new ones and stopped before the old came back.
    bool voidedBefore(const QString &xType, const QString &xNumber);
    // FTG001, FCOPTGSeqNo: the new delivery that the correction's posted lines
    // made, when it stands (else empty). A database error raises.
    bool postedDelivery();
    // The current line's new delivery (TH021, TH022) is no longer there.
    bool newDeliveryGone();
    // The greatest line number of the new delivery (FTG001, FCOPTGSeqNo).
    int lastNewLine();
    // TG033 and TG054 of the new delivery, from the lines it holds.
    std::pair<double, double> newDeliveryTotals();
    // A run of the factory for one document; false when it failed, with the
    // reason in xFailure. Never called inside a transaction of this engine.
    bool chained(const QString &xCode, const QString &xAction, const QString &xType, const QString &xNumber,
        QString &xFailure);
    // Whether the document has a row in xTable with status "N"; a database
    // error raises.
    bool unconfirmed(
        const QString &xTable, const QString &xStatus, const QString &xType, const QString &xNumber);
    // A failure after the correction's status was written: the run fails with it.
    void failAfterMaster(const QString &xStep, const QString &xMessage);
    bool confirmFollowUps();
    bool restoreOldDocuments();
    QString master(const QString &xColumn) const;
    QString line(const QString &xColumn) const;
};
