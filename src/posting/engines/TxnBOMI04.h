// TxnBOMI04: the posting engine of bill-of-material changes (BOMTA, lines
// BOMTB with their component changes BOMTC), factory code "TXNBOMI04". A
// confirmed line moves its bill (BOMMC, components BOMMD) from the line's old
// version to its new one, an un-confirm moves it back; a line whose bill is not
// at the version it starts from (or produced) is refused and says why in TB011.
#pragma once
#include "qn_export.h"

#include "posting/engines/CheckedTxn.h"
#include "posting/manufacturing/ManufacturingUpdaters.h"

#include <memory>

class QN_CORE_EXPORT TxnBOMI04 : public TCheckedTxnDM {
public:
    TxnBOMI04();
    ~TxnBOMI04() override;

    void BeforeStartTransaction() override;
    void CheckPayStatus() override;
    void prepareDetailSQL() override;
    bool updateOtherTables() override { return updateBOMMC() && updateBOMMD(); }

    bool updateBOMMC();
    bool updateBOMMD();

    std::unique_ptr<TUpdateBOMMC> aUpdBOMMCObj;
    std::unique_ptr<TUpdateBOMMD> aUpdBOMMDObj;
    QVariantList vSourceData; // the header updater's source, 22 elements
};
