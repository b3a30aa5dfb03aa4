// TxnCOPI07: the posting engine of sales order changes (COPTE, lines COPTF;
// the version TE003 is the third key), factory code "TXNCOPI07". A confirm
// applies one version to its order: the order lines take the new values (lines
// the change adds are inserted), the header its new values and the totals of
// its lines, the customer's prices and the order reference quantities follow;
// a change that closes the whole order closes every order line instead. An
// un-confirm puts the old values back. Versions are confirmed in order and
// taken back from the latest.
#pragma once
#include "qn_export.h"

#include "posting/engines/SalesOrderTxn.h"
#include "posting/sales/CustomerUpdaters.h"
#include "posting/sales/LineUpdaters.h"
#include "posting/sales/OrderUpdaters.h"

#include <memory>
#include <optional>
#include <utility>

class QN_CORE_EXPORT TxnCOPI07 : public TSalesOrderTxnDM {
public:
    TxnCOPI07();
    ~TxnCOPI07() override;

    void BeforeStartTransaction() override;
    void CheckPayStatus() override;
    bool AfterDetailDone(bool xAllDone) override;
    bool updateOtherTables2() override;
    void prepareDetailSQL() override;
    bool updateOtherTables() override;

    bool updateCOPTD();
    bool updateCOPTC();
    bool updateCOPMB();
    bool updateCOPMF();

    std::unique_ptr<TUpdateCOPTD> aUpdCOPTDObj;
    std::unique_ptr<TUpdateCOPTC> aUpdCOPTCObj;
    std::unique_ptr<TUpdateCOPMB> aUpdCOPMBObj;
    std::unique_ptr<TUpdateCOPMF> aUpdCOPMFObj;

    // Per change: it closes the whole order; the kind of its order type; the
    // customer's tax computation mode.
    bool FAllMaster = false;
    QString FMQ003, FMA087;

private:
    // The checks of a confirm and of an un-confirm; false after a refusal.
    bool checkConfirm();
    bool checkUnconfirm();
    // The credit check of the change's increase; a failure in it lets the change pass.
    bool creditRefused();
    QString master(const QString &xColumn) const;
    // xSql on the change's lines (its type, number and version bound) finds a
    // row, on Query1; a failing statement refuses the change without a message
    // (nothing then).
    std::optional<bool> linesFound(const QStringList &xSql);
    QList<std::pair<QString, QVariant>> changeKeys() const;
};
