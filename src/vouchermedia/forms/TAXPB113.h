// The form of the declared media import (TAXPB113Job): the months, the folder
// picked with the system's folder dialog, and the file being read.
#pragma once
#include "forms/frmBatch.h"

class QPlainTextEdit;
class QPushButton;
class TZTBtnEdit;
class TZTRange;
class TztCheckBox;

class QN_UI_EXPORT TfrmTAXPB113 : public TfrmBatch {
    Q_OBJECT
public:
    explicit TfrmTAXPB113(QWidget *parent = nullptr, TdmBase *xDm = nullptr);

    TZTRange *rgWJ002 = nullptr; // "選擇年月"
    TZTBtnEdit *edPath = nullptr; // "匯入媒體檔路徑(統編.TXT)"
    TztCheckBox *chkDelete = nullptr; // "先刪除中間檔資料"
    QPlainTextEdit *meTAX = nullptr; // the file being read
    QPushButton *btnDelete = nullptr; // "刪除中間檔資料", always disabled
    QWidget *tsInput = nullptr; // "進項匯入"
    TZTRange *rgInput = nullptr;
    QPushButton *btnInput = nullptr; // "進項匯入(改用TAXPB121)", always disabled

    void edPathAOpenWinClick();
};
