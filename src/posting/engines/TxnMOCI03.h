// TxnMOCI03: the posting engine of material issues (MOCTC, lines MOCTE, work
// orders MOCTD), factory code "TXNMOCI03". Each line takes its material out of
// stock at cost and books it to its work-order line; once every line is posted
// the document's work orders get their issued quantities. An un-confirm puts
// all of it back. TxnMOCI04 posts returns the other way round.
#pragma once
#include "qn_export.h"

#include "posting/engines/MaterialTxn.h"
#include "posting/inventory/Confirm_UPDATE.h"
#include "posting/manufacturing/ManufacturingUpdaters.h"

#include <memory>

class QN_CORE_EXPORT TxnMOCI03 : public TMaterialTxnDM {
public:
    TxnMOCI03();
    ~TxnMOCI03() override;

    void CheckPayStatus() override;
    bool AfterDetailDone(bool xAllDone) override;
    void prepareDetailSQL() override;
    bool updateOtherTables() override;

    bool updateINVMB();
    bool updateINVMC();
    bool updateINVLA();
    bool updateINVME();
    bool updateINVMF();
    bool updateMOCTA();
    bool updateMOCTB();

    std::unique_ptr<TUpdateMOCTA> aUpdMOCTAObj;
    std::unique_ptr<TUpdateMOCTB> aUpdMOCTBObj;

protected:
    // xTxnCode: "TXNMOCI03", or a return's.
    explicit TxnMOCI03(const QString &xTxnCode);
    // Stock direction of the ledger and lot rows: -1 out, +1 back in.
    virtual int direction() const { return -1; }
    // The posting date (xWord: "領料", "退料") within the open stock month and
    // after the frozen books, then no completed work order of the document
    // (read by xSql, the document's key bound to xType and xCode) completed
    // in a month before it (refused with xNumber). False after a refusal.
    bool checkDates(const QString &xWord, const QStringList &xSql, const QString &xType, const QString &xCode,
        const QString &xNumber);
    // A line names no warehouse: refused with 000003; true then.
    bool refuseBlankWarehouse();
    // An un-confirm of a document with journal entries: refused with 100159; true then.
    bool refuseJournal();

private:
    bool prepareLine() override;
};
