// The head office's granted ranges (TAXWE) cut into allocations for its
// branches and stores (TAXWF), with the abnormal-upload applications (TAXWS)
// and their CSV export; a save derives the company and store ranges and checks
// the period for overlaps.
#pragma once
#include "forms/frmDouble.h"
#include "tracks/BranchAllocation.h"

class QPlainTextEdit;
class QPushButton;
class QTabWidget;
class TZTBtnEdit;
class TztComboBox;
class TztDBEdit;

class QN_UI_EXPORT TfrmTAXPI81 : public TfrmDouble {
    Q_OBJECT
public:
    explicit TfrmTAXPI81(QWidget *parent = nullptr, TdmBase *xDm = nullptr);
    ~TfrmTAXPI81() override;

    TZTBtnEdit *WE001 = nullptr, *WE002 = nullptr, *WE011 = nullptr;
    TztComboBox *WE003 = nullptr;
    TztDBEdit *WE004 = nullptr, *WE005 = nullptr, *WE006 = nullptr, *WE007 = nullptr, *WE009 = nullptr,
              *WE008 = nullptr, *WE010 = nullptr, *WE010C = nullptr, *WE022 = nullptr, *WE033 = nullptr;
    QPlainTextEdit *Memo1 = nullptr;
    QTabWidget *pcDetail = nullptr;
    TztDBGrid *grdBody = nullptr;
    QPushButton *btnTAXPI89 = nullptr, *btnCalcQty = nullptr, *btnExportCSV = nullptr;
    QAction *btnTAXPI02 = nullptr, *btnPOSPI21 = nullptr, *btnTAXPQ85 = nullptr;

    bool Init() override;
    bool CheckDataSet(TDataSet *xDataSet) override;
    void DefaultMaster() override;
    void SetToolBar() override;
    bool DoMyOk() override;
    void OnBodySumTotal() override;
    void DefaultDetail() override;
    void DefaultBody() override;
    void qryMasterAfterOpen() override;
    void DoDetailOpen() override;
    bool grdDetailEnter() override;

    void DoWE007();
    int DoWF016(const QString &xBranch);
    void doWS009();
    void DoCalcQty();
    bool CheckDuplicate007008(const QString &xWF002, const QString &xWF006, int xWF016, const QString &xWF007,
        const QString &xWF008);

    void btnTAXPI02Click();
    void btnPOSPI21Click();
    void btnTAXPQ85Click();
    void btnTAXPI89Click();
    void btnExportCSVClick();

private:
    void buildControls();
    QString S(TDataSet &xData, const QString &xName) const;
    QString Caption(TDataSet &xData, const QString &xName) const;
    // The allocation rows as ranges, read through the second cursor; xOthers
    // leaves out the row in edit.
    QList<BranchAllocation::Range> ranges(bool xOthers = false);
    void rangeValidate(TField &Sender);
    void refuse(const QString &xText);
};
