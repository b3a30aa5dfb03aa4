// The form of the zero-rate sales media file (TAXPB07Job): the company, the start
// month and the file name, which follows the month or the chosen folder.
#pragma once
#include "forms/frmBatch.h"

class QPushButton;
class TZTBtnEdit;
class TztCheckBox;
class TztDBEdit;

class QN_UI_EXPORT TfrmTAXPB07 : public TfrmBatch {
    Q_OBJECT
public:
    explicit TfrmTAXPB07(QWidget *parent = nullptr, TdmBase *xDm = nullptr);

    TZTBtnEdit *ed01 = nullptr; // "選擇申報公司"
    TztDBEdit *me02 = nullptr; // "選擇所屬起始年月"
    TztDBEdit *ed04 = nullptr; // "媒體檔案名稱": the full file name
    QPushButton *BitBtn1 = nullptr; // "路徑"
    TztCheckBox *chk03 = nullptr; // "發票號碼空白者,不寫入開立年月"

    bool Init() override;
    void me02Exit();
    void BitBtn1Click();
    // "銷項零稅率" + the start month + ".TXT"; empty while the month is not valid.
    QString FileStem() const;

protected:
    // The folder chosen in the platform's folder dialog; empty when cancelled.
    virtual QString ChooseFolder();
};
