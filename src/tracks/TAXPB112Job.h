// Store invoice numbers allocated automatically: a head-office allocation
// (TAXWE) that has no allocation rows yet is cut into consecutive allocation
// rows (TAXWF) for the chosen stores, each receiving its groups per period
// (POSMC.MC035), one store per transaction; at the end the company and store
// ranges (TAXMB, POSMD) are derived once from every allocation written.
//
// Options: ed01 the head office, cbo05 the type (1 "7", 2 "8"), me02 the
// period, ed03 the track, msPOSMC the stores (empty: all); ed04 shows the first
// number of the head-office allocation.
#pragma once
#include "jobs/BatchJob.h"

class QN_CORE_EXPORT TAXPB112Job : public BatchJob {
protected:
    // Touches no voucher.
    VoucherPeriod VoucherMonths() override { return NoVouchers(); }

public:
    explicit TAXPB112Job(TdmBase *xDm);

    static QString Title();

    TADOQuery qryPOSMC, qryTAXWF2, InsertTAXWF, qryTAXWF;
    QString FTAXWE001, FTAXWE003, FTAXWE004, FTAXWE005, FTAXWE006, FTAXWE007;
    QString FTAXWF008; // the next first number to hand out
    qint64 FTotalNum = 0; // groups allocated in the run
    QStringList FUpdateList; // head office||branch||type||period||track||sequence, derived at the end
    QVariantList FInsertTAXWF;

    // The head-office allocation of the conditions: its first number, with its key
    // and range kept; one that already has allocation rows shows
    // "已分配過發票.不能自動分配!" and aborts.
    QString GetTAXWF008();

    void OnBatchEnter() override;
    void OnBatchExit() override;
    void MakeMainSQL() override;
    void DoOneBatch() override;

private:
    QString typeCode() const;
    // The conditions on head office, type, period and track of the columns with the prefix ("WE", "WF").
    QString conditions(const QString &xPrefix);
};
