// TfrmTAXPQ80, the Turnkey data query: the staged messages of one message type
// (or all), Turnkey's summary results or the daily counts, each through its
// stored query of OpenWin ("TAXPQ80", "W00".."W30") with the conditions of
// the condition page appended.
#pragma once
#include "forms/frmBaseQry.h"

struct TurnkeyDataConditions;
struct TurnkeyRefusal;
class QAction;
class TZTBtnEdit;
class TZTMultiSelect;
class TZTRange;
class TztCheckBox;
class TztComboBox;

class QN_UI_EXPORT TfrmTAXPQ80 : public TfrmBaseQry {
    Q_OBJECT
public:
    explicit TfrmTAXPQ80(QWidget *parent = nullptr, TdmBase *xDm = nullptr);

    TztComboBox *cboKind = nullptr; // "訊息類型"
    TZTBtnEdit *edWC067 = nullptr; // "批次號"
    TZTRange *rgWC003 = nullptr; // "申報年月"
    TZTRange *rgWC001 = nullptr; // "發票號碼"
    TZTRange *rgWC004 = nullptr; // "發票開立日期"
    TZTMultiSelect *msWC001 = nullptr; // "發票號碼"
    TztComboBox *cboStatus = nullptr; // "TURNKEY狀態"
    TZTMultiSelect *msWC006 = nullptr; // "賣方/送方統編"
    TZTMultiSelect *msWC005 = nullptr; // "買方/收方統編"
    TztComboBox *cboWC090 = nullptr; // "傳送或接收"
    TZTMultiSelect *msSTATUS = nullptr; // "TURNKEY狀態", entry 0 only
    TZTRange *rgCreateDate = nullptr; // "產生日期"
    TztCheckBox *chkNotConfirm = nullptr; // "TURNKEY狀態 不是確認的"
    QAction *mnuTestMode = nullptr; // "測試模式"

    // The stored query of the chosen entry, kept as read.
    QString SQLSelect, SQLWhere, SQLOrder, SQLReturn, SQLDisplay;
    bool TestMode = false;

    // The stored query of the entry with the conditions of the controls.
    bool DoMyQuery() override;
    // The result takes the stored query's captions.
    void qryResultAfterOpen() override;
    // The batch numbers of the entry's message type into edWC067.
    void edWC067AOpenWinClick();
    // "測試模式": the result grid editable, each edited row written at once.
    void mnuTestModeClick();
    // The values of the condition controls.
    TurnkeyDataConditions Conditions() const;

private:
    [[noreturn]] void refuse(const TurnkeyRefusal &xRefusal);
};
