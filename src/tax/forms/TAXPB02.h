// The form of the output-voucher generation (TAXPB02Job), opened for program
// codes TAXPB02 and TAXPB01: the filing companies and months, the company of
// the documents without an invoice track with its name, the export method and
// the switches. A run is not stopped between rows.
#pragma once
#include "forms/frmBatch.h"

class QLabel;
class TZTBtnEdit;
class TZTMultiSelect;
class TZTRange;
class TztCheckBox;
class TztDBEdit;

class QN_UI_EXPORT TfrmTAXPB02 : public TfrmBatch {
    Q_OBJECT
public:
    explicit TfrmTAXPB02(QWidget *parent = nullptr, TdmBase *xDm = nullptr);

    TZTMultiSelect *sp01 = nullptr; // "申報公司"
    TZTRange *sp02 = nullptr; // "申報年月"
    TZTBtnEdit *ed03 = nullptr; // "輸入免用發票憑證歸屬申報公司"
    QLabel *lbl03_1 = nullptr; // the name of the company in ed03
    TztDBEdit *ed04 = nullptr; // "輸入外銷方式"
    TztCheckBox *chk05 = nullptr; // "營業日報資料也要產生", disabled
    TztCheckBox *chk06 = nullptr;
    TztCheckBox *chk07 = nullptr;
    TztCheckBox *chk08 = nullptr;
    QLabel *Label1 = nullptr; // the red note

    bool Init() override;
    // Checks the company in ed03 and shows its name; a code the check refuses
    // keeps the focus in ed03. False when refused.
    bool ed03Exit();

protected:
    // Builds the controls with the note; the caller sets the job.
    TfrmTAXPB02(QWidget *parent, TdmBase *xDm, const QString &xNote);
};
