// The printed 401 return of one company and period (TAXPR05): the stored return
// row (TAXMG) a return job wrote, the counts and refund sums of the return data
// (TAXME) and the company's registration data (TAXMA).
//
// Report datasets: qryMain (the company with its return row), ClientDataset2
// (the TAXMG row when the report prints) and ClientDataset3 (ME132 and ME019
// summed). In mode 2 the companies of the return are the chosen units and the
// head office, or every company with return data for the period when no unit
// is chosen.
#pragma once
#include "forms/frmBaseReport.h"

class QCheckBox;
class QLabel;
class TZTBtnEdit;
class TZTMultiSelect;
class TztComboBox;
class TztDBEdit;

class QN_UI_EXPORT TfrmTAXPR05 : public TfrmBaseReport {
    Q_OBJECT
public:
    explicit TfrmTAXPR05(QWidget *parent = nullptr, TdmBase *xDm = nullptr);

    TztDBEdit *me01 = nullptr; // "選擇所屬起始年月"
    TztComboBox *cbo02 = nullptr; // "申報方式"
    TZTBtnEdit *edt03 = nullptr; // "申報公司代號"
    QLabel *txt03 = nullptr; // the company's name
    TZTMultiSelect *spl04 = nullptr; // "選擇各單位公司代號"
    QCheckBox *chk06 = nullptr; // "選用A4報表格式", always checked

    TADOQuery ClientDataset2, ClientDataSet3;

    QString FMe01, FMG091, FMA015;
    bool FGETME = true;
    bool OccurError = false;
    QString lblME004, lblME008, lblME009, lblME010, lblME011, lblME012, lblME038, lblME039;
    QString lblMonth11, lblMonth12, lblMonth2, lblYear1, lblYear2, lblDay2, lblCheck1, lblCheck4, lblCheck5;

    bool Init() override;
    bool DoPrepare() override;
    void frReport1BeginDoc() override;
    void edt03Exit();

    void BeforePrint();
    void Get_data();
    void Get_TAXME_Data2();
    void Get_FGETME();
    void Get_TAXME_SumData();
    void Get_TAXMG_Data();
    bool CheckTAXMG();

    // The companies of a mode-2 return (empty: every company); the company alone otherwise.
    QStringList ReturnCompanies() const;
    // "MA011" as printed: Taipei and Kaohsiung as they stand, else with "臺灣省" in front.
    static QString Area(const QString &xMA011);

protected:
    TDataSet *FindDataSet(const QString &xName) override;

private:
    QString company() const;
    // " AND column IN (...)" for the companies of the return; empty for every company.
    QString companyCondition(const QString &xColumn) const;
    void open(TADOQuery &xQuery, const QString &xSql);
};
