// TxnACTI10 and TxnACTI80: the posting engines of the ledger vouchers (ACTTA,
// lines ACTTB), factory codes "TXNACTI10" and "TXNACTI80". They write nothing
// beside the voucher's statuses: TxnACTI10 refuses a voucher of a closed period,
// out of balance, with a line whose account, offset items or department do not
// fit, or offsetting more than is open, and an un-confirm of a posted voucher;
// TxnACTI80 makes only the period, balance and posted checks.
#pragma once
#include "qn_export.h"

#include "posting/engines/CheckedTxn.h"

class QN_CORE_EXPORT TxnACTI10 : public TCheckedTxnDM {
public:
    TxnACTI10();

    void CheckPayStatus() override;
    void prepareDetailSQL() override;
    bool updateOtherTables() override { return true; }

protected:
    TxnACTI10(const QString &xTxnCode, bool xLineChecks);

private:
    // The checks of one voucher; false after the first refusal.
    bool checkVoucher();
    // Each line's account, offset item xItem ("1" or "2") and, for item 1, department.
    bool checkItems(const QString &xItem);
    // The open items offset through item xItem: each must exist and have enough open.
    bool checkOffsets(const QString &xItem);
    void refuseLine(const QString &xLog, const QString &xLine, const QString &xNumber);

    bool FLineChecks;
};

class QN_CORE_EXPORT TxnACTI80 : public TxnACTI10 {
public:
    TxnACTI80();
};
