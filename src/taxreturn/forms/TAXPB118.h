// The form of the e-invoice return job (TAXPB118Job): the conditions with the
// declarant's data, and the handlers that follow the company and the mode.
#pragma once
#include "forms/frmBatch.h"

class QLabel;
class QPlainTextEdit;
class QPushButton;
class TZTBtnEdit;
class TZTMultiSelect;
class TztCheckBox;
class TztComboBox;
class TztDBEdit;

class QN_UI_EXPORT TfrmTAXPB118 : public TfrmBatch {
    Q_OBJECT
public:
    explicit TfrmTAXPB118(QWidget *parent = nullptr, TdmBase *xDm = nullptr);

    TztComboBox *cbo01 = nullptr; // "報表種類", disabled on the 401
    TztDBEdit *me02 = nullptr; // "選擇所屬起始年月"
    TztComboBox *cbo03 = nullptr; // "申報方式"
    TZTBtnEdit *ed04 = nullptr; // "選擇申報公司"
    TZTMultiSelect *sp06 = nullptr; // "選擇各單位申報公司", mode 2 only
    TztCheckBox *chk07 = nullptr;
    TztDBEdit *ed08 = nullptr; // "媒體檔案名稱"
    TztDBEdit *ed15 = nullptr, *ed16 = nullptr, *ed17 = nullptr, *ed18 = nullptr; // the declarant
    QPushButton *BitBtn1 = nullptr; // "路徑", never enabled
    QLabel *Label1 = nullptr, *lbl10 = nullptr; // "路徑:" and the data folder or file
    QWidget *tsText = nullptr;
    QPlainTextEdit *FTextFile = nullptr; // the records of the last run

    bool Init() override;
    bool DoExecuteBatch(bool xClearResult = true, bool xIsJsBatch = false) override;
    void cbo03Exit();
    void ed04Exit(bool xTyping = false); // xTyping: on each change, no box
    void BitBtn1Click() { }
};
