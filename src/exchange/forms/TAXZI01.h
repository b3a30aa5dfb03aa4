// The maintenance forms of the staged and received exchange messages
// (TAXWC/TAXWD): the ancestor TfrmTAXZI01 holds the layout and the marking
// ("接收確認", "全部接收確認", "退回發票"); each form of the family narrows
// the rows to its message type and sets which fields may be edited. The
// marking rules are ExchangeMarks'.
#pragma once
#include "forms/frmDouble.h"

class QAction;
class TztCheckBox;
class TztComboBox;
class TztDBEdit;

class QN_UI_EXPORT TfrmTAXZI01 : public TfrmDouble {
    Q_OBJECT
public:
    explicit TfrmTAXZI01(QWidget *parent = nullptr, TdmBase *xDm = nullptr);
    ~TfrmTAXZI01() override;

    // ----- components
    TztDBEdit *edWC001 = nullptr, *edWC002 = nullptr, *edWC002C = nullptr, *edWC003 = nullptr,
              *edWC004 = nullptr, *edWC005 = nullptr, *edWC006 = nullptr, *edWC016 = nullptr,
              *edWC022 = nullptr, *edWC045 = nullptr, *edWC046 = nullptr, *edWC068 = nullptr,
              *edWC088 = nullptr, *edWC087 = nullptr, *edWC039 = nullptr, *edWC040 = nullptr,
              *edWC044 = nullptr, *edWC063 = nullptr, *edWC064 = nullptr;
    TztCheckBox *chkWC085 = nullptr;
    TztComboBox *cboWC015 = nullptr, *cboWC083 = nullptr, *cboWC090 = nullptr, *cboWC059 = nullptr;
    QAction *btnWC083 = nullptr; // "接收確認"
    QAction *btnWC083All = nullptr; // "全部接收確認"
    QAction *btnA0301 = nullptr; // "退回發票"

    QString FWC002; // the form's message type (empty: none)

    bool Init() override;
    void qryMasterAfterOpen() override;
    void SetToolBar() override;
    bool CheckDataSet(TDataSet *xDataSet) override;
    // Confirms the current row, or with xAll every row from the first; false
    // when a save failed (the loop stops there).
    virtual bool DoWC083(bool xAll);
    // Returns the invoice of the current row: the row stays in edit for the reason.
    bool DoA0301();

protected:
    TfrmTAXZI01(QWidget *parent, TdmBase *xDm, const QString &xCaption);
    // The default condition " WC090='2' AND WC002=" + the quoted type + xClosing.
    void SetTypedCondition(const QString &xType, const QString &xClosing = QStringLiteral(" AND WC085='N' "));
    // Shows the listed fields only (no editing).
    void SetShownOnly(const QStringList &xFields);
    void WriteWithSave(TADOConnection &xConnection) override;

    bool FListOnShow = false; // the rows listed when the form opens
    bool FReturnCheck = false; // a returned invoice needs its reason
    bool FMarkWhileBrowsing = false; // the marking buttons only without an open edit
    QStringList FMarkButtons; // the marking buttons the form shows

private:
    void buildControls();
    bool confirmCurrent();
    bool m_voidWithSave = false; // the allowance void goes with this save
};

// "TURNKEY傳送/接收資料維護(TAXPI83)": every message, the ancestor unchanged.
class QN_UI_EXPORT TfrmTAXPI83 : public TfrmTAXZI01 {
    Q_OBJECT
public:
    explicit TfrmTAXPI83(QWidget *parent = nullptr, TdmBase *xDm = nullptr);
};

// "TURNKEY接收資料維護(TAXPI93)": the received messages.
class QN_UI_EXPORT TfrmTAXPI93 : public TfrmTAXZI01 {
    Q_OBJECT
public:
    explicit TfrmTAXPI93(QWidget *parent = nullptr, TdmBase *xDm = nullptr);

protected:
    TfrmTAXPI93(QWidget *parent, TdmBase *xDm, const QString &xCaption);
};

// "TURNKEY接收待確認作業(TAXPI95)": the received messages not confirmed yet.
class QN_UI_EXPORT TfrmTAXPI95 : public TfrmTAXPI93 {
    Q_OBJECT
public:
    explicit TfrmTAXPI95(QWidget *parent = nullptr, TdmBase *xDm = nullptr);

protected:
    TfrmTAXPI95(QWidget *parent, TdmBase *xDm, const QString &xCaption);
};

// The buyer's confirmation or return of received A0101 invoices.
class QN_UI_EXPORT TfrmTAXPI94 : public TfrmTAXPI95 {
    Q_OBJECT
public:
    explicit TfrmTAXPI94(QWidget *parent = nullptr, TdmBase *xDm = nullptr);
};

// The after-receive confirmations of one message type each.
class QN_UI_EXPORT TfrmTAXPI96 : public TfrmTAXPI93 {
    Q_OBJECT
public:
    explicit TfrmTAXPI96(QWidget *parent = nullptr, TdmBase *xDm = nullptr);

protected:
    TfrmTAXPI96(QWidget *parent, TdmBase *xDm, const QString &xCaption, const QString &xType,
        const QString &xClosing = QStringLiteral(" AND WC085='N' "));
};

class QN_UI_EXPORT TfrmTAXPI97 : public TfrmTAXPI96 {
    Q_OBJECT
public:
    explicit TfrmTAXPI97(QWidget *parent = nullptr, TdmBase *xDm = nullptr);
};

class QN_UI_EXPORT TfrmTAXPI98 : public TfrmTAXPI96 {
    Q_OBJECT
public:
    explicit TfrmTAXPI98(QWidget *parent = nullptr, TdmBase *xDm = nullptr);

protected:
    TfrmTAXPI98(QWidget *parent, TdmBase *xDm, const QString &xCaption, const QString &xType,
        const QString &xClosing);
};

class QN_UI_EXPORT TfrmTAXPI99 : public TfrmTAXPI98 {
    Q_OBJECT
public:
    explicit TfrmTAXPI99(QWidget *parent = nullptr, TdmBase *xDm = nullptr);
};

// The seller's confirmation of received allowance voids: the voucher is
// marked voided with the same save.
class QN_UI_EXPORT TfrmTAXPI100 : public TfrmTAXPI98 {
    Q_OBJECT
public:
    explicit TfrmTAXPI100(QWidget *parent = nullptr, TdmBase *xDm = nullptr);
};
