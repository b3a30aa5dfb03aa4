// TxnMOCI11: the posting engine of one inspected subcontract receipt line
// (MOCTI, its receipt MOCTH), factory code "TXNMOCI11", run by the inspection
// once per line (the line number is the third key). The line is posted as the
// whole receipt posts it, dated by its acceptance date, and the header is
// re-totalled after it; the last open line confirms the receipt, dated by its
// latest line, spreads its tax rounding over its lines (Sys006 "1") and makes
// its payable bill.
#pragma once
#include "qn_export.h"

#include "posting/engines/TxnMOCI06.h"

class QN_CORE_EXPORT TxnMOCI11 : public TxnMOCI06 {
public:
    TxnMOCI11();
    ~TxnMOCI11() override;

    void CheckPayStatus() override;
    bool AfterDetailDone(bool xAllDone) override;
    void prepareDetailSQL() override;
    bool updateOtherTables() override;

    bool updateMOCTH();

    std::unique_ptr<TUpdateMOCTH> aUpdMOCTHObj;

protected:
    QString stockDate() const override { return confirmDate; }
    bool prepareLine() override;
    QString billFailureLog() const override { return {}; }

private:
    // The checks of the line; false after a refusal.
    bool checkLine();
};
