// The form of the input-voucher import (TAXPB121Job): the encoding, the filing
// company, the downloaded file and the working notes, which show the file's
// text after a run.
#pragma once
#include "forms/frmBatch.h"

class QPlainTextEdit;
class TZTBtnEdit;
class TztComboBox;

class QN_UI_EXPORT TfrmTAXPB121 : public TfrmBatch {
    Q_OBJECT
public:
    explicit TfrmTAXPB121(QWidget *parent = nullptr, TdmBase *xDm = nullptr);

    TztComboBox *cboKind = nullptr; // "編碼:"
    TZTBtnEdit *MC001 = nullptr; // "申報公司"
    TZTBtnEdit *edFile = nullptr; // "會計憑證下載明細(CSV)"
    QPlainTextEdit *meHelp2 = nullptr;

    bool DoExecuteBatch(bool xClearResult = true, bool xIsJsBatch = false) override;
    void edFileAOpenWinClick();
};
