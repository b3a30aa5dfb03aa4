// The petty-cash posting engines, confirmed within the petty-cash month (SYS033):
//  - TxnPCMI04 ("TXNPCMI04"): transfer slips PCMTA, each line (PCMTB) into its fund;
//  - TxnPCMI05 ("TXNPCMI05"): advances PCMTC, an advance paid out of a fund
//    checked against its balance and taken out of it;
//  - TxnPCMI06 ("TXNPCMI06"): return slips PCMTE, recorded against their
//    advance and paid back into its fund;
//  - TxnPCMI07 ("TXNPCMI07"): expense applications PCMTF with lines PCMTG,
//    checked against the fund and the budget ("BUDGET"); lines of kind "5"
//    settle an advance, the fund moves with the first line confirmed and the
//    last one un-confirmed.
// And TxnPOSPI35 ("TXNPOSPI35"): bonus-points deduction slips POSTL, a
// negative ledger row (POSLD) and the member's remaining points.
#pragma once
#include "qn_export.h"

#include "posting/engines/CheckedTxn.h"
#include "posting/other/PettyCashUpdaters.h"

#include <memory>

class QN_CORE_EXPORT TPettyCashTxnDM : public TCheckedTxnDM {
protected:
    TPettyCashTxnDM(const QString &xCode, const TableRoles &xRoles);

    // A master column, trimmed.
    QString master(const QString &xColumn);
    // A confirm dated before the petty-cash month is refused; false then.
    bool checkMonth();
    // A fund with less than xAmount refuses the document (a missing fund
    // passes); false then.
    bool checkFund(const QString &xFund, double xAmount);
    // The refusal of an un-confirm after the automatic journal entries.
    void refuseJournal();

    // No values for the message: one empty text.
    static QVariant noValues() { return QVariantList { QString() }; }
};

class QN_CORE_EXPORT TxnPCMI04 : public TPettyCashTxnDM {
public:
    TxnPCMI04();
    ~TxnPCMI04() override;

    void CheckPayStatus() override;
    void prepareDetailSQL() override;
    bool updateOtherTables() override { return updatePCMMA(); }

    bool updatePCMMA() { return callUpdater(*aUpdPCMMAObj, QrySourceD, UpdateOn { .date = confirmDate }); }

    std::unique_ptr<TUpdatePCMMA> aUpdPCMMAObj;
};

class QN_CORE_EXPORT TxnPCMI05 : public TPettyCashTxnDM {
public:
    TxnPCMI05();
    ~TxnPCMI05() override;

    void CheckPayStatus() override;
    void prepareDetailSQL() override;
    bool updateOtherTables2() override { return updatePCMMA(); }

    bool updatePCMMA() { return callUpdater(*aUpdPCMMAObj, QrySourceM, UpdateOn { .date = confirmDate }); }

    std::unique_ptr<TUpdatePCMMA> aUpdPCMMAObj;
};

class QN_CORE_EXPORT TxnPCMI06 : public TPettyCashTxnDM {
public:
    TxnPCMI06();
    ~TxnPCMI06() override;

    void CheckPayStatus() override;
    void prepareDetailSQL() override;
    // The settlement record, the advance, then the fund; the first failure ends it.
    bool updateOtherTables2() override { return updatePCMTD() && updatePCMTC() && updatePCMMA(); }

    bool updatePCMMA() { return callUpdater(*aUpdPCMMAObj, QrySourceM, UpdateOn { .date = confirmDate }); }
    bool updatePCMTC() { return callUpdater(*aUpdPCMTCObj, QrySourceM, UpdateOn { .date = confirmDate }); }
    bool updatePCMTD() { return callUpdater(*aUpdPCMTDObj, QrySourceM, UpdateOn { .date = confirmDate }); }

    std::unique_ptr<TUpdatePCMMA> aUpdPCMMAObj;
    std::unique_ptr<TUpdatePCMTC> aUpdPCMTCObj;
    std::unique_ptr<TUpdatePCMTD> aUpdPCMTDObj;
};

class QN_CORE_EXPORT TxnPCMI07 : public TPettyCashTxnDM {
public:
    TxnPCMI07();
    ~TxnPCMI07() override;

    void CheckPayStatus() override;
    void prepareDetailSQL() override;
    // The application's amount is out of its fund exactly while one of its
    // lines is confirmed: the first line confirmed takes it out, the last one
    // un-confirmed gives it back, each in the line's own step. An application
    // without lines moves it in its master step.
    bool updateOtherTables2() override;
    // The line's settlement record, its advance, then the fund.
    bool updateOtherTables() override;

    bool updatePCMMA() { return callUpdater(*aUpdPCMMAObj, QrySourceM, UpdateOn { .date = confirmDate }); }
    bool updatePCMTC() { return callUpdater(*aUpdPCMTCObj, QrySourceD, UpdateOn { .date = confirmDate }); }
    bool updatePCMTD() { return callUpdater(*aUpdPCMTDObj, QrySourceD, UpdateOn { .date = confirmDate }); }

    std::unique_ptr<TUpdatePCMMA> aUpdPCMMAObj;
    std::unique_ptr<TUpdatePCMTC> aUpdPCMTCObj;
    std::unique_ptr<TUpdatePCMTD> aUpdPCMTDObj;

private:
    // Each budget number and account of the lines against "BUDGET", once with
    // all its amounts; false after the first refusal.
    bool checkBudget();
};

class QN_CORE_EXPORT TxnPOSPI35 : public TbaseTxnDM {
public:
    TxnPOSPI35();
    ~TxnPOSPI35() override;

    void prepareDetailSQL() override;
    bool updateOtherTables2() override { return updatePOSLD(); }

    bool updatePOSLD() { return callUpdater(*aUpdPOSLDObj, QrySourceM, UpdateOn { .date = confirmDate }); }

    std::unique_ptr<TUpdatePOSLD> aUpdPOSLDObj;
};
