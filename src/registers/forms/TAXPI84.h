// TfrmTAXPI84, the winning numbers of each lottery period (TAXWL): kept by
// hand or filled from the platform's winning list, and checked against the
// company's tax vouchers of the period, class by class.
#pragma once
#include "forms/frmSingle.h"

#include "platform/net/Http.h"

class QPlainTextEdit;
class QPushButton;
class TZTMultiSelect;
class TztCheckBox;
class TztComboBox;
class TztDBEdit;

class QN_UI_EXPORT TfrmTAXPI84 : public TfrmSingle {
    Q_OBJECT
public:
    explicit TfrmTAXPI84(QWidget *parent = nullptr, TdmBase *xDm = nullptr);
    ~TfrmTAXPI84() override;

    QPushButton *btnImport = nullptr; // "由大平台匯入"
    QPlainTextEdit *Memo1 = nullptr; // the platform's reply
    QWidget *TabSheet1 = nullptr; // "媒體申報檔對獎"
    QPushButton *btnExecuteTAX = nullptr; // "執行"
    TztComboBox *MC004 = nullptr; // "進銷項"
    TztCheckBox *chkB2B = nullptr; // "含B2B"
    TZTMultiSelect *msPrize = nullptr; // "開獎號碼"
    QPlainTextEdit *meResult = nullptr; // the lines of the check
    TADOQuery qryCheck; // the vouchers of one prize class

    bool Init() override;
    void qryMasterAfterOpen() override;
    // The end of the period from its start, on every change of WL027.
    void qryMasterWL027Validate(TField &Sender);
    // Asks the platform for the winning list of the current period.
    void btnImportClick();
    // Shows the reply and writes its numbers and amounts into the current record.
    void RESTRequestAfterExecute(const plat::net::HttpReply &xReply);
    // Lists the vouchers of the period that win, class by class.
    void btnExecuteTAXClick();
    void AddResult(const QString &xText);

private:
    QString value(const QString &xField) const;
};
