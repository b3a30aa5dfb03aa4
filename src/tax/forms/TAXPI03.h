// Tax vouchers kept by hand: the header TAXMC (with the declaring company of
// TAXMA) and its lines TAXMD. The serial, the tax, the parties by direction,
// the invoice-number checks, the copy of an original invoice into a return or
// allowance and the state of the fields by source and tax kind live on the
// fields' handlers, so they run the same with or without a screen.
#pragma once
#include "forms/frmDouble.h"

class TztCheckBox;
class TztComboBox;
class TztDBEdit;
class TZTBtnEdit;

class QN_UI_EXPORT TfrmTAXPI03 : public TfrmDouble {
    Q_OBJECT
public:
    explicit TfrmTAXPI03(QWidget *parent = nullptr, TdmBase *xDm = nullptr);
    ~TfrmTAXPI03() override;

    // ----- controls (named after their fields)
    QWidget *pnlHead = nullptr; // the voucher's key: company, month, serial
    QWidget *tsZero = nullptr; // "零稅率文件"
    TZTBtnEdit *MC001 = nullptr;
    TztDBEdit *MC001C1 = nullptr, *MC005 = nullptr, *MC002 = nullptr, *MC006 = nullptr;
    TztComboBox *MC004 = nullptr, *MC012 = nullptr, *MC014 = nullptr, *MC019 = nullptr, *MC027 = nullptr;
    TZTBtnEdit *MC007 = nullptr, *MC018 = nullptr, *MC022 = nullptr, *MC031 = nullptr;
    TztDBEdit *MC010 = nullptr, *MC008 = nullptr, *MC009 = nullptr, *MC011 = nullptr, *MC013 = nullptr,
              *MC020 = nullptr, *MC021 = nullptr;
    TztCheckBox *MC016 = nullptr, *MC017 = nullptr;
    TZTBtnEdit *MC023 = nullptr, *MC024 = nullptr, *MC028 = nullptr;
    TztDBEdit *MC025 = nullptr, *MC026 = nullptr, *MC029 = nullptr, *MC030 = nullptr;
    QAction *btnMC014 = nullptr; // "改不可扣抵3"

    // ----- framework
    bool Init() override;
    bool CheckDataSet(TDataSet *xDataSet) override;
    void DefaultMaster() override;
    void SetToolBar() override;
    bool DoMyInsert() override;
    bool DoMyEdit() override;
    bool DoMyOk() override;
    void OnBodySumTotal() override;
    void DefaultDetail() override;
    bool grdDetailEnter() override;
    void qryMasterAfterOpen() override;
    void qryMasterAfterScroll() override;
    void DoDetailOpen() override;
    void qryDetailBeforePost() override;
    // A new voucher whose serial another writer took while saving: the next one, lines too.
    bool DrawTakenNumber() override;
    // The state of the header's controls by source, format and tax kind (while editing).
    virtual void EnabledEdit();

    // ----- rules
    // The next serial of the company and month into MC006, drawn again while another
    // writer takes the one drawn; false (said so, MC006 blank) when none could be drawn.
    bool DefaultMC006();
    void DefaultMC013();
    // False (with "000002") when another voucher has this company, month and serial.
    bool CheckMC001_MC002_MC006();
    void Validate_CMSMF_Self();
    void SetMC013State(const QString &xMC012);
    void SetMC028MC029State(const QString &xMC027);
    void btnMC014Click();
    void MD007AOpenWinClick();

    // ----- field handlers
    void qryMasterMC001Validate(TField &Sender);
    void qryMasterMC002Validate(TField &Sender);
    void qryMasterMC004Validate(TField &Sender);
    void qryMasterMC006Validate(TField &Sender);
    void qryMasterMC006SetText(TField &Sender, const QString &Text);
    void qryMasterMC007Validate(TField &Sender);
    void qryMasterMC008Validate(TField &Sender);
    void qryMasterMC009Validate(TField &Sender);
    virtual void qryMasterMC010Validate(TField &Sender);
    void qryMasterMC011Validate(TField &Sender);
    virtual void qryMasterMC021Validate(TField &Sender);
    void qryMasterMC022Validate(TField &Sender);
    void qryMasterMC027Validate(TField &Sender);
    virtual void qryDetailMD008Validate(TField &Sender);

protected:
    TField &M(const QString &xName) { return qryMaster.fieldByName(xName); }
    QString S(const QString &xName) { return qryMaster.fieldByName(xName).asString().trimmed(); }
    // Writes a header field through its handler.
    void Put(const QString &xName, const QString &xValue);
    double TaxRate();
    QString Caption(const QString &xName);
    // Editable: not read-only, tab stop, window colour; else read-only, no tab stop, button-face colour.
    static void SetEditable(QWidget *xControl, bool xOn);
    void SetMC007Required(const QString &xMC004);
    void SetMC010Length(const QString &xMC004);
    bool IsGenerated();
    // The first page "基本" and its two columns of header controls.
    QWidget *tsBase = nullptr;
    QWidget *m_fields = nullptr, *m_fieldsB = nullptr;

private:
    void buildControls();
    bool m_serialDrawn = false; // MC006 takes a serial DefaultMC006 found free
};
