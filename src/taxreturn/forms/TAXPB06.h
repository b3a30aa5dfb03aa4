// The form of the business-tax return job (TAXPB06Job): the conditions, and the
// handlers that follow the company, the period, the report kind and the mode.
#pragma once
#include "forms/frmBatch.h"

class QLabel;
class QPlainTextEdit;
class TDsRadioGroup;
class TZTBtnEdit;
class TZTMultiSelect;
class TztCheckBox;
class TztComboBox;
class TztDBEdit;

class QN_UI_EXPORT TfrmTAXPB06 : public TfrmBatch {
    Q_OBJECT
public:
    explicit TfrmTAXPB06(QWidget *parent = nullptr, TdmBase *xDm = nullptr);

    TztComboBox *cbo01 = nullptr; // "報表種類", disabled
    TztDBEdit *me02 = nullptr; // "選擇所屬起始年月"
    TztComboBox *cbo03 = nullptr; // "申報方式"
    TZTBtnEdit *ed04 = nullptr; // "選擇申報公司"
    TZTMultiSelect *sp06 = nullptr; // "選擇各單位申報公司", mode 2 only
    TztCheckBox *chk07 = nullptr, *chk09 = nullptr, *chk10 = nullptr, *chk12 = nullptr;
    TztDBEdit *ed08 = nullptr; // "媒體檔案名稱"
    TztDBEdit *ed14 = nullptr; // "直接扣抵媒檔案名稱", disabled, 403 only
    TZTBtnEdit *ed11 = nullptr; // "開業日期"
    TztDBEdit *ed15 = nullptr, *ed16 = nullptr, *ed17 = nullptr, *ed18 = nullptr; // not used
    TDsRadioGroup *rg13 = nullptr; // "選擇403扣抵方式", page "進階選項"
    QLabel *Label1 = nullptr, *lbl10 = nullptr; // "路徑:" and the data folder
    QWidget *tsAdv = nullptr, *tsText = nullptr;
    QPlainTextEdit *meTextFile = nullptr;

    bool Init() override;
    void cbo01Change();
    void cbo03Exit();
    void me02Exit();
    void ed04Exit(bool xTyping = false); // xTyping: on each change, no box

private:
    void hideDeclarant();
};
