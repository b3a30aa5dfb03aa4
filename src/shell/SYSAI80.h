// TfrmSYSAI80, the viewer of the message log SYSMSG: the newest 1000 messages
// with the user's and the program's names, and the number of lines of the
// current message that hold "XXX".
#pragma once
#include "forms/frmSingle.h"

class QLineEdit;
class QPlainTextEdit;

class QN_UI_EXPORT TfrmSYSAI80 : public TfrmSingle {
    Q_OBJECT
public:
    explicit TfrmSYSAI80(QWidget *parent = nullptr, TdmBase *xDm = nullptr);

    void BeforeSetPower() override;
    bool Init() override;
    void SetToolBar() override;
    // Without an order of its own the log shows the newest messages first.
    void SetTableIndex(TDataSet *xTable, const QString &xWhere, const QString &xOrder) override;
    void qryMasterAfterOpen() override;
    void qryMasterAfterScroll() override;
    // The lines of the current message that contain "XXX", into edXXX ("0" when closed).
    void CountXXX();

    QPlainTextEdit *meMessage = nullptr; // "訊息": the current message, read-only
    QLineEdit *edXXX = nullptr; // "XXX 錯誤數量"
};
