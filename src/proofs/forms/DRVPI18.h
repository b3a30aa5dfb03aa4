// The report formats of each program (DRVMB): the name shown, the format code
// that names the layout file, the printer and a remark.
#pragma once
#include "forms/frmSingle.h"

class TZTBtnEdit;
class TztComboBox;
class TztDBEdit;

class QN_UI_EXPORT TfrmDRVPI18 : public TfrmSingle {
    Q_OBJECT
public:
    explicit TfrmDRVPI18(QWidget *parent = nullptr, TdmBase *xDm = nullptr);

    TZTBtnEdit *MB001 = nullptr; // "程式代號"
    TztDBEdit *MB002 = nullptr; // "報表格式名稱"
    TztDBEdit *MB003 = nullptr; // "格式代號"
    TztComboBox *MB004 = nullptr; // "印表機名稱"
    TztDBEdit *MB005 = nullptr; // "備註"

    bool Init() override;

protected:
    // The printers installed on this computer.
    virtual QStringList InstalledPrinters() const;
};
