// Closing bills (ACRTA header, ACRTB lines): one customer's deliveries,
// returns, asset sales, orders, prepayments, repairs and counter
// reconciliations gathered into a receivable bill, each line split into
// untaxed amount and tax in the bill's and the local currency, with the
// header totals and invoice amounts following the lines. Confirmed through
// the posting engine "ACRI02".
//
// The line rules live on the fields' validators, so they run the same with or
// without a screen: every write goes through SetField, and the validators
// cascade (TB005 clears TB006, which clears TB007, which loads a document).
// G_Valid and MoneyFieldValidate are re-entrance guards between them.
#pragma once
#include "forms/frmDouble.h"

class QPlainTextEdit;
class TztCheckBox;
class TztComboBox;
class TztDBEdit;
class TZTBtnEdit;

class QN_UI_EXPORT TfrmACRPI02 : public TfrmDouble {
    Q_OBJECT
    friend class TfrmACRPI02D;

public:
    explicit TfrmACRPI02(QWidget *parent = nullptr, TdmBase *xDm = nullptr);
    ~TfrmACRPI02() override;

    // ----- header controls
    QWidget *pnlHead = nullptr;
    TZTBtnEdit *edTA001 = nullptr, *edTA004 = nullptr, *edTA005 = nullptr, *edTA006 = nullptr,
               *edTA009 = nullptr, *edTA038 = nullptr, *edTA016 = nullptr, *edTA020 = nullptr,
               *edTA021 = nullptr, *edTA022 = nullptr, *edTA043 = nullptr, *edTA044 = nullptr,
               *edTA045 = nullptr, *edTA052 = nullptr, *edTA010 = nullptr, *edTA015 = nullptr;
    TztDBEdit *edTA001C1 = nullptr, *edTA002 = nullptr, *edTA004C = nullptr, *edTA007 = nullptr,
              *edTA008 = nullptr, *edTA032 = nullptr, *edTA040 = nullptr, *edTA056 = nullptr,
              *edTA057 = nullptr;
    TztDBEdit *edTA029 = nullptr, *edTA030 = nullptr, *edTA030C = nullptr, *edTA041 = nullptr,
              *edTA042 = nullptr, *edTA041C = nullptr, *edTA031 = nullptr, *edTA047 = nullptr,
              *edTA058 = nullptr, *edTA017 = nullptr, *edTA018 = nullptr, *edTA018C = nullptr;
    TztComboBox *cboTA011 = nullptr, *cboTA012 = nullptr, *cboTA014 = nullptr;
    TztCheckBox *chkTA019 = nullptr;
    QPlainTextEdit *Memo1 = nullptr; // hidden: the hints and the total captions

    // ----- line editors of the grid
    TztComboBox *cboTB004G = nullptr;
    TZTBtnEdit *cboTB005G = nullptr, *cboTB006G = nullptr, *cboTB008G = nullptr, *cboTB011G = nullptr,
               *cboTB013G = nullptr, *cboTB016G = nullptr, *cboTB021G = nullptr;

    // ----- buttons
    QAction *btnDetail = nullptr, *btnReconfirm = nullptr, *btnAsgClose = nullptr,
            *btnInvalid_InvNo = nullptr, *btnCOPTG = nullptr, *btnPrint2 = nullptr, *btnACRPI03 = nullptr,
            *COPPI011 = nullptr;

    // ----- framework
    bool Init() override;
    void SetEnviroment() override;
    void DefaultMaster() override;
    void SetToolBar() override;
    bool DoMyInsert() override;
    bool DoMyEdit() override;
    void DoBeforePrint() override;
    void OnBodySumTotal() override;
    void DefaultDetail() override;
    void qryMasterAfterOpen() override;
    void qryMasterAfterScroll() override;
    void DoDetailOpen() override;
    void grdMasterCalcCellColors(TField *Field, QColor &AFont, QColor &ABrush) override;

    // ----- the form's own virtual steps
    // The current line's split into untaxed amount and tax.
    virtual void DoMyTax();
    // Every line split again, then the totals; always true.
    virtual bool UpdateBodyMoneyField();
    virtual void SetTA011State(const QString &mValue);
    // The tax of the whole bill, its rounding differences spread into the lines; always true.
    virtual bool CheckMainBodyTax();

    // ----- rules
    void Validate_CMSMF();
    void Validate_CMSMF_Self();
    void SetMyLabel(const QString &xType);
    void SetComponentHint(const QString &xType);
    void SetTA052State();
    void SetTA011StateDM();
    void GetAA_BB();
    void DefaultTB017181920(const QVariantList &mValue);

    // ----- buttons and lookups
    void btnAsgCloseClick();
    void btnCOPTGClick();
    void btnACRPI03Click();
    void COPPI011Click();
    void cboTB004GChange();
    void cboTB005GAOpenWinClick();
    void cboTB006GAOpenWinClick() { }
    void cboTB016GAOpenWinClick();
    void grdDetailColEnter(const QString &xFieldName);

    // ----- header events
    void qryMasterCalcFields(TDataSet &DataSet);

    // ----- header rules (each refusal aborts the field's change)
    void qryMasterTA001Validate(TField &Sender);
    void qryMasterTA002Validate(TField &Sender);
    void qryMasterTA004Validate(TField &Sender);
    void qryMasterTA005Validate(TField &Sender);
    void qryMasterTA006Validate(TField &Sender);
    virtual void qryMasterTA007Validate(TField &Sender);
    void qryMasterTA009Validate(TField &Sender);
    void qryMasterTA010Validate(TField &Sender);
    void qryMasterTA011Validate(TField &Sender);
    void qryMasterTA012Validate(TField &Sender);
    void qryMasterTA014Validate(TField &Sender);
    virtual void qryMasterTA015Validate(TField &Sender);
    void qryMasterTA016Validate(TField &Sender);
    void qryMasterTA017Validate(TField &Sender);
    void qryMasterTA018Validate(TField &Sender);
    void qryMasterTA020Validate(TField &Sender);
    void qryMasterTA021Validate(TField &Sender);
    void qryMasterTA033Validate(TField &Sender);
    void qryMasterTA035Validate(TField &Sender);
    void qryMasterTA038Validate(TField &Sender);
    void qryMasterTA040Validate(TField &Sender);
    void qryMasterTA043Validate(TField &Sender);
    void qryMasterTA046Validate(TField &Sender);
    void qryMasterTA052Validate(TField &Sender);
    // The payment dates from the bill date, the customer's closing day and the payment term.
    void DefaultTA020TA021TA044TA045();
    void TA001AOpenWinClick();
    void edTA010AOpenWinClick();
    void edTA015AOpenWinClick();
    void edTA033AOpenWinClick();
    void edTA043AOpenWinClick();
    // The confirmed deliveries of the period TA044 to TA045 become lines.
    void btnDetailClick();
    // The next number of an invoice track the user picks (empty when cancelled).
    QString PickNextInvoiceNo(TfrmBase *xAsker);

    // ----- saving and confirming
    bool Errorhandled() override;
    bool DoCallConfirm(TConfirmAction xAction) override;
    bool CheckDataSet(TDataSet *xDataSet) override;
    bool DoMyOk() override;
    void qryMasterReconcileError(TDataSet *DataSet, const QString &xMessage, int xErrorCode,
        plat::db::UpdateStatus UpdateKind) override;
    // The invoice number belongs to one of the bill's own sales slips (or to none).
    bool CheckTA015();
    // Another line names the same source document without a line number.
    bool CheckSpecialDuplicate();
    // "100154" when another bill holds the invoice number, "100068" when no
    // track of the invoice month and kind holds it, else empty.
    QString CheckInvoiceNumber();
    // The invoice data of a confirmed bill changed in the invoice dialog.
    virtual void BtnReConfirmClick();
    void btnInvalid_InvNoClick();
    void btnPrint2Click();
    // Writes a header field through its rule, also when the field is read-only.
    void PutAny(const QString &xName, const QString &xValue);

    // ----- line events
    void qryDetailNewRecord() override;
    void qryDetailBeforePost() override;
    void qryDetailAfterPost() override;
    void qryDetailAfterScroll() override;
    void qryDetailBeforeScroll();
    void qryDetailTB004Validate(TField &Sender);
    void qryDetailTB005Validate(TField &Sender);
    void qryDetailTB006Validate(TField &Sender);
    void qryDetailTB007Validate(TField &Sender);
    void qryDetailTB009Validate(TField &Sender);
    void qryDetailTB013Validate(TField &Sender);
    void qryDetailTB015Validate(TField &Sender);
    void qryDetailTB016Validate(TField &Sender);
    void qryDetailTB018Validate(TField &Sender);
    void qryDetailTB020Validate(TField &Sender);
    void qryDetailTB021Validate(TField &Sender);

    // ----- state kept across events
    QVariant FCMSNA, FCMSNAReturn;
    bool FCheck = false;
    bool IWantIt = false;
    bool G_Valid = true;
    bool GF3 = true;
    bool G_TA017 = false;
    QString AA, BB;
    double mTB015 = 1;
    QString FOldTB013;
    QString FMA001;
    bool MoneyFieldValidate = true;
    QString GTB004;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    // The answer columns of a stored check, column 1 first; empty when nothing was found.
    QStringList Check(const QString &xName, const QString &xItem, const QVariantList &xValues);
    // Shows the numbered error and aborts.
    [[noreturn]] void Refuse(const QString &xCode, const QVariantList &xArgs = {});
    void bindMasterRules();
    void WarnClosingDown(const QString &xDate);
    bool CheckLine();
    // Steps before the invoice dialog opens; false when refused.
    bool PrepareInvoiceChange();
    // After the dialog's OK: a header still in edit posted and written.
    void ApplyInvoiceChange();
    TField &M(const QString &xName) { return qryMaster.fieldByName(xName); }
    TField &D(const QString &xName) { return qryDetail.fieldByName(xName); }
    QString MS(const QString &xName) { return qryMaster.fieldByName(xName).asString().trimmed(); }
    QString DS(const QString &xName) { return qryDetail.fieldByName(xName).asString().trimmed(); }
    void PutM(const QString &xName, const QString &xValue);
    void PutD(const QString &xName, const QString &xValue);
    void PutD(const QString &xName, double xValue);
    QString Label(TDataSet &xData, const QString &xName);
    QString LocalCurrency() { return GetSysValue(3).trimmed(); }
    // [TA009, local currency, TA040, TA012, xRate, group 6, group 10, xAmount] through CalcTaxAmounts.
    QVariantList SplitAmount(double xAmount, const QString &xRate, const QString &xTaxKind);
    // The line's tax kind, rate and split again by the prepayment (kind 5) answer.
    void PrepaymentSplit(const QVariantList &xAnswer);
    // Part one of a line's loading from a sales slip or return; part two, the header checks.
    void LoadSourceAmounts(TField &Sender);
    void CheckSourceHeader(TField &Sender);
    void AppendExchangeDifference();
    // The line grid's amount column repainted.
    void RepaintAmount();

private:
    void buildControls();
    void bindDetailRules();
    bool m_inCalc = false;
};
