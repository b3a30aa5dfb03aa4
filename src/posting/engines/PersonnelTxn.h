// The personnel posting engines, one document a row posted at master level:
//  - TxnPALI12 ("TXNPALI12"): leave slips PALTF, checked against the payroll
//    period and the yearly leave balance; the balances, the monthly summary and
//    the day's attendance row;
//  - TxnPALI15 ("TXNPALI15"): overtime slips PALTG, checked against the
//    payroll period; the day's attendance and, for TG016 "Y", the balances;
//  - TxnPALI20 ("TXNPALI20") and TxnPALI19 ("TXNPALI19"): amount changes PALTD
//    and personnel data changes PALTE of the employee master, in date order per
//    employee and item, not before the payroll month.
#pragma once
#include "qn_export.h"

#include "posting/engines/CheckedTxn.h"
#include "posting/other/PersonnelUpdaters.h"

#include <memory>

class QN_CORE_EXPORT TPersonnelTxnDM : public TCheckedTxnDM {
public:
    void prepareDetailSQL() override;

protected:
    // The roles of a personnel slip: the table and its prefix, the confirm
    // status, trans date, user and easy status columns (numbers), and the third key.
    TPersonnelTxnDM(const QString &xCode, const QString &xTable, const QString &xPrefix,
        const QString &xThirdKey, const QStringList &xStatusColumns);
    // The start of the payroll period with the cut-off day xCutOff.
    QString periodStart(const QString &xCutOff) const;
    // A document row's column, trimmed.
    QString master(const QString &xColumn);
    template<class Updater> bool documentUpdate(Updater &xUpdater)
    {
        return callUpdater(xUpdater, QrySourceM, UpdateOn { .date = confirmDate });
    }

private:
    QString FPrefix, FThirdKey;
};

class QN_CORE_EXPORT TxnPALI12 : public TPersonnelTxnDM {
public:
    TxnPALI12();
    ~TxnPALI12() override;

    void CheckPayStatus() override;
    bool updateOtherTables2() override;

    bool updatePALTK() { return documentUpdate(*aUpdPALTKObj); }
    bool updatePALTL() { return documentUpdate(*aUpdPALTLObj); }
    bool updatePALTB() { return documentUpdate(*aUpdPALTBObj); }

    std::unique_ptr<TUpdatePALTK> aUpdPALTKObj;
    std::unique_ptr<TUpdatePALTL> aUpdPALTLObj;
    std::unique_ptr<TUpdatePALTB> aUpdPALTBObj;

private:
    // The leave against what its year's balance row has left; false after the refusal.
    bool checkBalance(const QString &xYear, const QString &xRemainder, double xHours, const QString &xName);
};

class QN_CORE_EXPORT TxnPALI15 : public TPersonnelTxnDM {
public:
    TxnPALI15();
    ~TxnPALI15() override;

    void CheckPayStatus() override;
    bool updateOtherTables2() override;

    bool updatePALTB() { return documentUpdate(*aUpdPALTBObj); }
    // Only an overtime that earns leave (TG016 "Y").
    bool updatePALTK();

    std::unique_ptr<TUpdatePALTB> aUpdPALTBObj;
    std::unique_ptr<TUpdatePALTK> aUpdPALTKObj;
};

// The employee change slips: the payroll month and the date order checked,
// the row handed to the employee master.
class QN_CORE_EXPORT TEmployeeChangeTxnDM : public TPersonnelTxnDM {
public:
    ~TEmployeeChangeTxnDM() override;

    void CheckPayStatus() override;
    bool updateOtherTables2() override { return updateCMSMV(); }

    bool updateCMSMV() { return documentUpdate(*aUpdCMSMVObj); }

    std::unique_ptr<TUpdateCMSMV> aUpdCMSMVObj;

protected:
    TEmployeeChangeTxnDM(const QString &xCode, const QString &xTable, const QString &xPrefix,
        const QStringList &xStatusColumns);

private:
    QString FStatus;
};

class QN_CORE_EXPORT TxnPALI20 : public TEmployeeChangeTxnDM {
public:
    TxnPALI20();
};

class QN_CORE_EXPORT TxnPALI19 : public TEmployeeChangeTxnDM {
public:
    TxnPALI19();
};
