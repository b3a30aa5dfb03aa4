// E-invoice vouchers, above all the e-invoice sales allowances: the voucher
// maintenance with the e-invoice columns, filled from the sales slip or cashier
// bill of its invoice, with lines imported from a sales slip, the allowance
// number and the void data; a voucher needs lines.
#pragma once
#include "tax/forms/TAXPI03.h"

class QLabel;

class QN_UI_EXPORT TfrmTAXPI80 : public TfrmTAXPI03 {
    Q_OBJECT
public:
    explicit TfrmTAXPI80(QWidget *parent = nullptr, TdmBase *xDm = nullptr);
    ~TfrmTAXPI80() override;

    QLabel *Label1 = nullptr, *Label2 = nullptr;
    QWidget *TabSheet4 = nullptr; // "電子發票"
    TztDBEdit *MC251 = nullptr, *MC003 = nullptr, *MC211 = nullptr;
    TztComboBox *MC201 = nullptr, *MC252 = nullptr;
    TZTBtnEdit *MC203 = nullptr, *MC204 = nullptr, *MC250 = nullptr, *MC262 = nullptr, *MC260 = nullptr;
    TztCheckBox *MC300 = nullptr, *MC257 = nullptr, *MC259 = nullptr, *MC263 = nullptr, *MC264 = nullptr,
                *MC272 = nullptr, *MC271 = nullptr;
    TztDBEdit *MC253 = nullptr, *MC254 = nullptr, *MC255 = nullptr, *MC256 = nullptr, *MC258 = nullptr,
              *MC265 = nullptr, *MC266 = nullptr, *MC268 = nullptr, *MC269 = nullptr, *MC261 = nullptr,
              *MC267 = nullptr, *MC270 = nullptr, *MC273 = nullptr, *MC274 = nullptr;
    QAction *btnImport = nullptr; // "匯入明細"
    bool G_Valid = false; // false while a voucher is filled from its invoice

    bool Init() override;
    bool CheckDataSet(TDataSet *xDataSet) override;
    void DefaultMaster() override;
    bool DoMyEdit() override;
    bool DoMyOk() override;
    void EnabledEdit() override;
    // The state of the e-invoice controls.
    virtual void SetMC201();
    // The allowance number of formats 23 and 33, kept once given.
    virtual void DoMC211();
    void qryMasterAfterOpen() override;
    void qryMasterBeforePost() override;
    void DoDetailOpen() override;

    void setMC258();
    void DoDetailCalc();
    void btnImportClick();
    void MD200AOpenWinClick();

    void qryMasterMC010Validate(TField &Sender) override;
    void qryMasterMC021Validate(TField &Sender) override;
    void qryDetailMD008Validate(TField &Sender) override;
    void qryMasterMC004Change(TField &Sender);
    void qryMasterMC007Validate80(TField &Sender);
    void qryMasterMC203Validate(TField &Sender);
    void qryMasterMC260Validate(TField &Sender);
    void qryMasterMC263Validate(TField &Sender);
    void qryDetailMD203Validate(TField &Sender);

protected:
    // The current voucher put into edit (it is posted and applied by the caller).
    void FillFromSlip(const QVariantList &xFound, bool xWithSource, bool xWithNumber);
    void FillFromBill(const QVariantList &xFound, bool xWithSource, bool xWithNumber);

private:
    void buildEInvoiceControls();
};
