// TQualityCheckTxnDM: what the inspections of receipt and transfer lines share.
// One inspection (QMSTA, QMSTD, QMSTJ) belongs to one line and is posted
// without lines; its checks look at the inspected line, and after a confirm
// the receipt is either posted by its own engine (when its type's MQ015 is
// "Y") or its tax rounding is re-balanced over its lines.
#pragma once
#include "qn_export.h"

#include "posting/engines/CheckedTxn.h"
#include "posting/engines/ReceiptTotals.h"

class QN_CORE_EXPORT TQualityCheckTxnDM : public TCheckedTxnDM {
public:
    void prepareDetailSQL() override;

protected:
    // The inspection xMaster (columns T + its last letter: 001-003 the line,
    // 014 status, 004 confirm date, 019 slip date, 020 user) and its items
    // xDetail, which are never posted.
    TQualityCheckTxnDM(const QString &xCode, const QString &xMaster, const QString &xDetail);

    // The inspected line: its statement (with its status and its slip date,
    // the three keys bound to params), the refusal of a confirmed line and of
    // a date before the slip date.
    struct InspectedLine {
        QString dateLog, dateCaption; // the open-period refusal (100071)
        QStringList sql, params;
        QString status, confirmedLog, confirmedNumber;
        QString slipDate, earlyLog, slipCaption; // refused with 100082
    };
    // The checks of the current inspection, confirm and un-confirm alike; a
    // missing line passes.
    void checkInspection(const InspectedLine &xLine);

    // The inspection's own column (prefix + xNumber) and its keys.
    QString master(const QString &xNumber) const;

    // After a confirm: the receipt posted by xEngine (three-key option of the
    // inspection's keys) when its type's MQ015 is "Y", else re-balanced.
    struct FollowUp {
        QString list, create, manager; // ListPRID, CreatePRID, TransManagerID
        QString engine, failureLog; // the posting engine; what its exception logs
        const receiptTotals::Columns &receipt;
        int flags; // of the re-balance
    };
    bool followUp(const FollowUp &xFollowUp);
    // The receipt of the inspection's type and number re-balanced.
    bool rebalance(const receiptTotals::Columns &xReceipt, int xFlags);

private:
    QString FPrefix;
};
