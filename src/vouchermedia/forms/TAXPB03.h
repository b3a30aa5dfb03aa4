// The form of the voucher media job (TAXPB03Job): the conditions, the file's
// name and path as the company and months change, the serial repair button,
// and the page with the lines written.
#pragma once
#include "forms/frmBatch.h"

class QLabel;
class FileLinesView;
class QPushButton;
class TDsRadioGroup;
class TZTBtnEdit;
class TZTMultiSelect;
class TZTRange;
class TztCheckBox;
class TztComboBox;
class TztDBEdit;

class QN_UI_EXPORT TfrmTAXPB03 : public TfrmBatch {
    Q_OBJECT
public:
    explicit TfrmTAXPB03(QWidget *parent = nullptr, TdmBase *xDm = nullptr);

    TztComboBox *cbo12 = nullptr; // "選擇申報方式"
    TZTBtnEdit *ed13 = nullptr; // "申報公司"
    TZTMultiSelect *sp14 = nullptr; // "選擇各單位申報公司", mode 2 only
    TZTRange *sp02 = nullptr; // "選擇年月"
    TztComboBox *cbo03 = nullptr, *cbo14 = nullptr;
    TztCheckBox *chk04 = nullptr, *chk11 = nullptr, *chk09 = nullptr, *chk10 = nullptr, *chk07 = nullptr,
                *chkSortMC006 = nullptr;
    TDsRadioGroup *rg10 = nullptr, *rg08 = nullptr, *rg09 = nullptr;
    TztDBEdit *ed06 = nullptr; // the file name
    TztDBEdit *ed01 = nullptr; // hidden
    QLabel *lbl08 = nullptr; // the file's path
    QPushButton *btnMC006 = nullptr; // "修正流水號"
    QWidget *tsText = nullptr;
    FileLinesView *FTextFile = nullptr; // "匯出的資料": the placed file's lines

    bool Init() override;
    bool DoExecuteBatch(bool xClearResult = true, bool xIsJsBatch = false) override;

    void setPath(bool xTyping = false); // xTyping: on each change, no box
    void btnMC006Click();
    void chk07Click();
    void chk04Click();
    void cbo12Click();
    void ed13Click();
};
