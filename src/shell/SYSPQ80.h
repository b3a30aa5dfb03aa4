// TfrmSYSPQ80, the dispatcher's lists read through the application server:
// the job queue (SYSKA) and the active schedules (SYSSE) of the company. It
// runs, deletes and resets nothing.
#pragma once
#include "forms/frmTierBase.h"

class QCheckBox;
class QComboBox;
class QTableWidget;
class TZTBtnEdit;

class QN_UI_EXPORT TfrmSYSPQ80 : public TfrmTierQuery {
    Q_OBJECT
public:
    explicit TfrmSYSPQ80(QWidget *parent = nullptr, TdmBase *xDm = nullptr);
    ~TfrmSYSPQ80() override;

    QComboBox *cboTopN = nullptr; // "顯示筆數"
    TZTBtnEdit *KA004 = nullptr; // "程式代號"
    QCheckBox *chkKA015 = nullptr; // "只顯示自己的派班"
    TztClientDataSet &qryDue = qryResult; // "未執行工作"
    TztClientDataSet qryWait, qryMain, qryReport, qrySYSSE;
    QWidget *tsWait = nullptr, *tsMain = nullptr, *tsReport = nullptr, *tsSYSSE = nullptr;
    QTableWidget *sgResult = nullptr, *sgWait = nullptr, *sgMain = nullptr, *sgReport = nullptr,
                 *sgSYSSE = nullptr;

    bool Init() override;
    void FormShow() override;
    bool DoMyQuery() override;
    void DoSYSSE();
    void PageControl1Change();
    // Reopens a list (the due and future lists with ":DT" = now); False when it could not open.
    bool OpenList(TztClientDataSet *xList);
    void btnOpenReportClick();

private:
    QWidget *listPage(const QString &xCaption, TztClientDataSet *xList, QTableWidget *&xGrid);
};
