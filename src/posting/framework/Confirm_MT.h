// The custom posting slots TxnMODI001 to TxnMODI030: TxnMODI001 posts STKTA/STKTB,
// TxnMODI002 posts STKTG/STKTH, both carrying each line into its referenced STKTB
// line through TUpdateSTKTB; the other slots have no transaction code.
#pragma once
#include "qn_export.h"

#include "posting/framework/ConfirmD.h"
#include "posting/framework/updBASE.h"

#include <memory>

class QN_CORE_EXPORT TUpdateSTKTB : public TBaseUpdateUnit {
public:
    using TBaseUpdateUnit::TBaseUpdateUnit;
    bool update(plat::db::Query &xQrySource, const QString &xAction, QVariant &xMsg,
        const QVariant &xOtherVar, const QVariant &xUserData);
    QVariant FOtherVar;

private:
    bool updateMODI001(plat::db::Query &xQrySource);
    bool updateMODI002(plat::db::Query &xQrySource);
};

// The two stock slots: the lines of the document (FDetailFrom, the line status
// and the document's keys, in the action's order) each carried into STKTB.
class QN_CORE_EXPORT TxnStockModi : public TbaseTxnDM {
public:
    void prepareDetailSQL() override;
    bool updateOtherTables() override { return updateSTKTB(); }
    bool updateSTKTB();
    QVariant vSourceData;
    std::unique_ptr<TUpdateSTKTB> aUpdSTKTBObj;

protected:
    QString FDetailFrom; // "SELECT ... FROM ... LEFT JOIN ..." of the lines and their document
};

class QN_CORE_EXPORT TxnMODI001 : public TxnStockModi {
public:
    TxnMODI001();
};

class QN_CORE_EXPORT TxnMODI002 : public TxnStockModi {
public:
    TxnMODI002();
};

// TxnMODI003 to TxnMODI030: the base behaviour, no transaction code.
class QN_CORE_EXPORT TxnMODIEmpty : public TbaseTxnDM {
public:
    explicit TxnMODIEmpty(int xSlot) : Slot(xSlot) { }
    const int Slot;
    bool FAllMaster = false;
    QVariant vSourceData;
};

// The engine of slot 1 to 30.
QN_CORE_EXPORT std::unique_ptr<TbaseTxnDM> CreateTxnMODI(int xSlot);
