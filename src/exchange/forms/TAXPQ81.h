// TfrmTAXPQ81, the Turnkey log query: Turnkey's event log or message log
// through the stored queries of OpenWin ("TAXPQ81": "V01"/"V02" the lists,
// "V11"/"V12" the details of one row), the details of the current row shown
// below the result.
#pragma once
#include "forms/frmBaseQry.h"

struct TurnkeyLogConditions;
struct TurnkeyRefusal;
class TZTMultiSelect;
class TZTRange;
class TztComboBox;

class QN_UI_EXPORT TfrmTAXPQ81 : public TfrmBaseQry {
    Q_OBJECT
public:
    explicit TfrmTAXPQ81(QWidget *parent = nullptr, TdmBase *xDm = nullptr);
    ~TfrmTAXPQ81() override;

    TztComboBox *cboLOG_TYPE = nullptr; // "LOG類別"
    TZTRange *rgMessageDate = nullptr; // "事件/訊息日期", required
    TZTRange *rgMessageTime = nullptr; // "事件/訊息時間"
    TztComboBox *cboKind = nullptr; // "訊息類型"
    TZTRange *rgWC001 = nullptr; // "發票號碼"
    TZTMultiSelect *msWC001 = nullptr; // "發票號碼"
    TZTRange *rgWC004 = nullptr; // "發票日期"
    TZTMultiSelect *msWC006 = nullptr; // "賣方/送方統編"
    TZTMultiSelect *msWC005 = nullptr; // "買方/收方統編"
    TZTMultiSelect *msSTATUS = nullptr; // "TURNKEY狀態"
    TztComboBox *cboStatus = nullptr; // "TURNKEY狀態"
    TztComboBox *cboPROCESS = nullptr; // "PROCESS類別"
    TztComboBox *cboIN_OUT_BOUND = nullptr; // "傳送或接收"
    TADOQuery qryDetail; // the details of the current row, on connMaster
    TztDBGrid *grdDetail = nullptr;
    // The captions of the detail query.
    QString DetailDisplay;
    QString MainDisplay; // the captions of the main list's stored query

    // Today to today, the event log.
    bool Init() override;
    // The main statement of the chosen log and its prepared detail statement.
    bool DoMyQuery() override;
    // The result takes the stored query's captions; without a row, no details.
    void qryResultAfterOpen() override;
    // The details of the current row, with the detail query's captions.
    void qryResultAfterScroll();
    // The message-only controls shown for the message log, hidden for the event log.
    void SetLOG_TYPE();
    // The message type of the chosen entry; empty for none.
    QString GetKind() const;
    bool MessageLog() const;
    // The values of the condition controls.
    TurnkeyLogConditions Conditions() const;

private:
    [[noreturn]] void refuse(const TurnkeyRefusal &xRefusal);
};
