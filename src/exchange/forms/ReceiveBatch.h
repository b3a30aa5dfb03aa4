// The form of the jobs that take partners' messages out of a Turnkey receive
// folder (ReceiveJob): the receive folder with its folder picker, the success
// folder, and the job's "chkUPDATE" switch.
#pragma once
#include "forms/frmBatch.h"

class TZTBtnEdit;
class TztCheckBox;

class QN_UI_EXPORT TfrmReceiveBatch : public TfrmBatch {
    Q_OBJECT
public:
    explicit TfrmReceiveBatch(QWidget *parent = nullptr, TdmBase *xDm = nullptr);

    TZTBtnEdit *edPathXML = nullptr; // "選擇匯入路徑"
    TZTBtnEdit *edSucessPath = nullptr; // "選擇成功匯入搬移路徑"
    TztCheckBox *chkUPDATE = nullptr;

    bool Init() override;
    void edPathXMLAOpenWinClick();
    void edSucessPathAOpenWinClick();

protected:
    // What the form shows: the folder picker of the success folder, the queue
    // and the schedule buttons.
    void SetFrameParts(bool xSuccessPicker, bool xQueueButton, bool xScheduleButton);
    // chkUPDATE only tells what the job does: the caption, shown disabled.
    void SetInformation(TztCheckBox *xBox, const QString &xCaption, bool xChecked);

private:
    bool FQueueButton = true, FScheduleButton = true;
};
