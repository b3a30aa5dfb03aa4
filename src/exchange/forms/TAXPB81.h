// The form of the Turnkey status write-back (TAXPB81Job): the period and its
// switches, a button for each step that also runs alone (the result-file
// import, the daily counts, the node service), and the page "檢查SQL" with a
// query of the unfinished staged messages to copy and the service's reply.
#pragma once
#include "forms/frmBatch.h"

#include <functional>

class QPlainTextEdit;
class QPushButton;
class TZTRange;
class TztCheckBox;
class TztDBEdit;

class QN_UI_EXPORT TfrmTAXPB81 : public TfrmBatch {
    Q_OBJECT
public:
    explicit TfrmTAXPB81(QWidget *parent = nullptr, TdmBase *xDm = nullptr);

    TZTRange *rgMessageDate = nullptr; // "事件/訊息日期"
    TZTRange *rgMessageTime = nullptr; // "事件/訊息時間"
    TztDBEdit *edType = nullptr; // "訊息類別"
    TztCheckBox *chkError = nullptr;
    TztCheckBox *chkG = nullptr;
    TztDBEdit *edMail = nullptr;
    TztCheckBox *chkSummaryResult = nullptr;
    QPushButton *btnSummaryResult = nullptr; // "匯入SummaryResult"
    TztDBEdit *edTurnkeyPath = nullptr;
    TztCheckBox *chkTAXWR = nullptr;
    QPushButton *btnTAXWR = nullptr; // "產生 張數檢核檔"
    TztCheckBox *chkLineBot = nullptr;
    QPushButton *btnLineBot = nullptr; // "呼叫lineBot通知"
    TztDBEdit *edHost = nullptr;
    TztCheckBox *chkPosNotImport = nullptr;
    QWidget *tsSQL = nullptr; // "檢查SQL"
    QPlainTextEdit *meSQL = nullptr;
    QPlainTextEdit *meJson = nullptr;

    // The queue and schedule buttons are shown.
    bool Init() override;
    // A run also shows the node service's reply.
    bool DoExecuteBatch(bool xClearResult = true, bool xIsJsBatch = false) override;
    void btnSummaryResultClick();
    void btnTAXWRClick();
    void btnLineBotClick();

private:
    // Runs one step of the job alone with the form's conditions, on the result page.
    void runStep(const std::function<void()> &xStep);
};
