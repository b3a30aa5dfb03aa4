// The petty-cash updaters of the transfer slips ("TXNPCMI04", PCMTB lines),
// advances ("TXNPCMI05", PCMTC), return slips ("TXNPCMI06", PCMTE) and expense
// applications ("TXNPCMI07", PCMTF/PCMTG): TUpdatePCMMA, the fund balances;
// TUpdatePCMTD, the settlement records of an advance; TUpdatePCMTC, its settled
// amount and flag. And TUpdatePOSLD, the bonus-points ledger of the points
// deduction slips ("TXNPOSPI35", POSTL).
#pragma once
#include "qn_export.h"

#include "posting/framework/LineUpdaterSupport.h"
#include "posting/framework/updBASE.h"

// A petty-cash or bonus-points updater (TPostUpdateUnit) with the tables' shared steps.
class QN_CORE_EXPORT TPettyCashUpdateUnit : public TPostUpdateUnit {
public:
    using TPostUpdateUnit::TPostUpdateUnit;

protected:
    // The version clause of the petty-cash tables: FLAG + 1, 999 followed by 0.
    static QString flagClause();
    // Holds the advance's row for the step's transaction (rewritten unchanged).
    void holdAdvance(const QString &xType, const QString &xCode);
    // Whether the source settles an advance: a return slip ("TXNPCMI06") or an
    // expense line of kind "5" ("TXNPCMI07"); Msg is started for xTable with
    // the advance for either code.
    bool settlesAdvance(plat::db::Query &xQrySource, const QString &xTable);
};

class QN_CORE_EXPORT TUpdatePCMMA : public TPettyCashUpdateUnit {
public:
    using TPettyCashUpdateUnit::TPettyCashUpdateUnit;

protected:
    bool post(plat::db::Query &xQrySource) override;

private:
    // The fund xFund moves by xAmount: "+" adds it, "-" takes it off.
    void move(const QString &xFund, const QString &xOperator, double xAmount);
};

class QN_CORE_EXPORT TUpdatePCMTD : public TPettyCashUpdateUnit {
public:
    using TPettyCashUpdateUnit::TPettyCashUpdateUnit;

protected:
    bool post(plat::db::Query &xQrySource) override;

private:
    // The settlement of one document against an advance: a record added on
    // confirm, removed on un-confirm. A return slip takes every record of the
    // slip; an expense line only one record of its own kind and amount, so the
    // other lines of its application keep theirs.
    struct Settlement {
        QString advanceType, advanceCode, kind, date, type, code;
        double amount;
        QString note;
    };
    void settle(const Settlement &xSettlement);
};

class QN_CORE_EXPORT TUpdatePCMTC : public TPettyCashUpdateUnit {
public:
    using TPettyCashUpdateUnit::TPettyCashUpdateUnit;

protected:
    bool post(plat::db::Query &xQrySource) override;

private:
    // A return: TC013 moved by its amount, TC020 with it.
    void UpdateForPCMI06(plat::db::Query &xQrySource);
    // An expense line: TC013 recomputed from all the advance's records.
    void UpdateForPCMI07(plat::db::Query &xQrySource);
};

class QN_CORE_EXPORT TUpdatePOSLD : public TPettyCashUpdateUnit {
public:
    using TPettyCashUpdateUnit::TPettyCashUpdateUnit;

protected:
    bool post(plat::db::Query &xQrySource) override;

private:
    // The slip's ledger row replaced (confirm) or removed, and the member's
    // remaining points recomputed.
    bool UpdateForPOSPI35(plat::db::Query &xQrySource);
};
