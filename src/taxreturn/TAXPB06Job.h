// The business-tax return of one period (401 or 403): for one company, for a
// head office with its units, or for one unit. The period's vouchers (TAXMC)
// and the return data (TAXME) give the return, stored in TAXMG; carried-forward
// credit and refund go back into TAXME; the return media file (.TET) gets one
// record per stored return and, for a 403 with direct deduction, the .T01 file
// one record.
//
// Options: cbo01 report kind (1 the 401, 2 the 403), me02 start year-month,
// cbo03 declaration mode (1 independent, 2 head office with its units, 3 each
// unit), ed04 declaring company (the head office in mode 2), sp06 the units,
// chk07 tax-included sums split by the tax counter, ed08 and ed14 the file names,
// chk10 the credit is refunded up to the refund limit, chk09 (read only), ed11
// opening date, chk12 year-end adjustment, rg13 403 deduction method (1 ratio,
// 2 direct deduction).
#pragma once
#include "jobs/BatchJob.h"

#include <QHash>

class QN_CORE_EXPORT TAXPB06Job : public BatchJob {
public:
    explicit TAXPB06Job(TdmBase *xDm);

    static QString Title();

    TADOQuery qryOther2, qryTemp2, SelectTAXME, InsertTAXMG, UPDATETAXME, UPDATETAXME2, UPDATETAXME3,
        UpdTAXME2, UpdTAXME3, UpdTAXMG;

    // ----- the conditions of the run
    int Fcbo01 = 1, Fcbo03 = 1, Frg13 = 1;
    QString Fme02, Fed04, Fed08, Fed14, Fed11;
    QString Fchk07 = QStringLiteral("N"), Fchk09 = QStringLiteral("N"), Fchk10 = QStringLiteral("N"),
            Fchk12 = QStringLiteral("N");
    QStringList Fsp06;
    QVariantList FCompany; // element 0 empty, the codes from 1 on

    // ----- the files
    QList<QByteArray> FTextFile, FTextFile1;
    QString FileName, FileName1;
    bool FGO = false;

    // ----- working amounts: FSum["2126A"] is FSUM2126A, FTax["2126A"] FTAX2126A
    QHash<QString, double> FSum, FTax;
    double FSUM00A = 0, FSUM00B = 0, FSUM00C = 0, FMONEY = 0;
    double FNOTAX31 = 0, FNOTAX32 = 0, FNOTAX3334 = 0, FNOTAX35 = 0, FNOTAX36 = 0;
    double FSUM2X3 = 0, FSUM2X4 = 0;
    double FTOTSUMA = 0, FTOTSUMB = 0, FTOTTAXA = 0, FTOTTAXB = 0, FTOTSUM = 0, FTOTTAX = 0, FNOTAX = 0,
           FTOT00 = 0;
    double FFD25 = 0, FFD26 = 0, FFD48 = 0, FFD49 = 0, FFD50 = 0, FFD51 = 0, FFD65 = 0, FFD66 = 0, FFD74 = 0,
           FFD75 = 0, FFD76 = 0, FFD103 = 0, FFD104 = 0, FFD105 = 0, FFD106 = 0, FFD106A = 0, FFD107 = 0,
           FFD108 = 0, FFD109 = 0, FFD110 = 0, FFD111 = 0, FFD112 = 0, FFD113 = 0, FFD114 = 0, FFD115 = 0;
    double FPRO_FD115 = 0, FFD114_ORI = 0;
    QString FME_002, FME_003, FME_131;
    QString FMC004, FMC012, FMC014, FMC026, FMC027, FMC010;
    double FMC011 = 0, FMC013 = 0;
    bool FUPD_SUM2X = false;
    QString FxType;
    // The TAXME sums of the pass (DoSel_TAXME); a missing column reads 0.
    QHash<QString, double> FMESums;
    double ME(const QString &xColumn) const { return FMESums.value(xColumn); }

    // ----- the driver
    bool ExtractOption() override;
    void MakeMainSQL() override;
    void OnBatchEnter() override;
    void FreeBatch() override;
    // The texts of the steps are dropped.
    void RecordLog(const QString &) override { }

    // ----- the return amounts (xCompany: one code, or FCompany)
    void Do4(const QVariant &xCompany);
    void DoSel_TAXME(const QVariant &xCompany);
    void DoSel_TAXMC(const QVariant &xCompany);
    void DoClear();
    void DoSUM_TAXMC();
    void DoSum0();
    void DoSum1();
    void DoSum2();
    void DoSum3();
    void DoCallCounter();
    void DoNotCallCounter();
    void Do6_2();
    void Do6_3();
    bool Do7(const QString &xCompany, const QString &xType);
    void Do8();
    void DoUPD_TAXME();
    // ME019 (and ME014, ME015) of a unit of the consolidated declaration.
    void DoUnitWriteBack(const QString &xUnit);

    // ----- the media files
    void WriteToTextFile(const QString &xCompany, const QString &xType);
    // True when a row of the direct-deduction matrix does not add up (its warning added).
    bool CheckChange();
    void AddTax403ChangeWarning(const QString &xRow);

    bool Is403() const { return Fcbo01 == 2; }
    bool IsDirectDeduction() const { return Is403() && Frg13 == 2; }
    // "0" mode 1, "1" mode 2, "2" mode 3.
    QString DeclarationType() const;

private:
    QString companyWhere(const QString &xColumn, const QVariant &xCompany) const;
    void pass(const QVariant &xCompanies, const QString &xType);
    bool saveLines(const QString &xFile, const QList<QByteArray> &xLines);
    // Runs a prepared statement with its values; a failure keeps its error line and is passed over.
    void runQuietly(TADOQuery &xQuery, const QVariantList &xValues);
};
