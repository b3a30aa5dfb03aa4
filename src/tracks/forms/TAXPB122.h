// The form of the E0501 allocation import (TAXPB122Job). Its two REST actions
// stay disabled; a store allocation of each new range opens TAXPB112 through
// the call record.
#pragma once
#include "forms/frmBatch.h"

class QPlainTextEdit;
class QPushButton;
class TZTBtnEdit;
class TztCheckBox;
class TztDBEdit;

class QN_UI_EXPORT TfrmTAXPB122 : public TfrmBatch {
    Q_OBJECT
public:
    explicit TfrmTAXPB122(QWidget *parent = nullptr, TdmBase *xDm = nullptr);

    TZTBtnEdit *edFile = nullptr; // "平台配號資料夾"
    TztDBEdit *edMonth = nullptr; // "下載年月(偶數月)[比發票期別早]"
    TztCheckBox *chkTAXPB112 = nullptr;
    TztDBEdit *edApi = nullptr; // hidden
    QPlainTextEdit *meJson = nullptr;
    QPushButton *btnXml2json = nullptr, *btnImportXML = nullptr; // disabled

    bool Init() override;
    void edFileAOpenWinClick();
    void btnXml2jsonClick();
    void btnImportXMLClick();
};
