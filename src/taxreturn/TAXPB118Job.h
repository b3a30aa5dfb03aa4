// The e-invoice variant of the 401 return: for one company, a head office with
// its units, or one unit, the period's vouchers (TAXMC) and return data (TAXME)
// give the return, stored in TAXMG (MG001 to MG091); the carried-forward credit
// goes back into TAXME; the media file in the data folder gets one record per
// stored return, with the declarant's data as typed on the form.
//
// Unlike TAXPB06Job: the 401 return only, no refund (nor its lock), no year-end
// adjustment, no write-back of the units, zero-rate export method "4" only, and
// the vouchers are grouped without their invoice numbers.
//
// Options: me02 start year-month, cbo03 declaration mode (1 independent, 2 head
// office with its units, 3 each unit), ed04 declaring company, sp06 the units,
// chk07 tax-included sums split by the tax counter, ed08 the file name, ed15
// to ed18 the declarant (name, telephone, certificate, identity number).
#pragma once
#include "jobs/BatchJob.h"

#include <QHash>

class QN_CORE_EXPORT TAXPB118Job : public BatchJob {
public:
    explicit TAXPB118Job(TdmBase *xDm);

    static QString Title();

    TADOQuery InsertTAXMG, UPDATETAXME, UPDATETAXME2;

    // ----- the conditions of the run
    int Fcbo01 = 1, Fcbo03 = 1;
    QString Fme02, Fed04, Fed08, Fed15, Fed16, Fed17, Fed18;
    QString Fchk07 = QStringLiteral("N");
    QStringList Fsp06;
    QVariantList FCompany; // element 0 empty, the codes from 1 on

    // ----- the file
    QList<QByteArray> FTextFile;
    QString FileName;
    bool FGO = false;

    // ----- working amounts: FSum["2126A"] is FSUM2126A, FTax["2126A"] FTAX2126A
    QHash<QString, double> FSum, FTax;
    double FSUM00A = 0, FSUM00B = 0, FSUM00C = 0, FMONEY = 0;
    double FNOTAX31 = 0, FNOTAX32 = 0, FNOTAX3334 = 0, FNOTAX35 = 0, FNOTAX36 = 0;
    double FSUM2X3 = 0, FSUM2X4 = 0;
    double FTOTSUMA = 0, FTOTSUMB = 0, FTOTTAXA = 0, FTOTTAXB = 0, FTOTSUM = 0, FTOTTAX = 0, FNOTAX = 0,
           FTOT00 = 0;
    double FFD25 = 0, FFD26 = 0, FFD48 = 0, FFD49 = 0, FFD50 = 0, FFD51 = 0, FFD65 = 0, FFD66 = 0, FFD74 = 0,
           FFD75 = 0, FFD76 = 0, FFD103 = 0, FFD104 = 0, FFD105 = 0, FFD106 = 0, FFD107 = 0, FFD108 = 0,
           FFD109 = 0, FFD110 = 0, FFD111 = 0, FFD112 = 0, FFD113 = 0, FFD114 = 0, FFD115 = 0;
    double FPRO_FD115 = 0;
    QString FME_002, FME_003;
    QString FMC004, FMC012, FMC014, FMC026, FMC027;
    double FMC011 = 0, FMC013 = 0;
    bool FUPD_SUM2X = false;
    // The voucher selection while DoSel_TAXMC builds it; DoInsertCode may add to it.
    QString FSQLText;
    // The TAXME sums of the pass (DoSel_TAXME); a missing column reads 0.
    QHash<QString, double> FMESums;
    double ME(const QString &xColumn) const { return FMESums.value(xColumn); }

    // ----- the driver
    bool ExtractOption() override;
    void MakeMainSQL() override;
    void OnBatchEnter() override;
    void FreeBatch() override;

    // ----- the return amounts (xCompany: one code, or FCompany)
    virtual void Do4(const QVariant &xCompany);
    virtual void DoSUM_TAXMC();
    virtual void DoSum0();
    virtual void DoSum1();
    virtual void DoSum2();
    virtual void DoSum3();
    virtual void DoCallCounter();
    virtual void DoNotCallCounter();
    virtual void Do6_2();
    virtual void Do6_3();
    virtual bool Do7(const QString &xCompany, const QString &xType);
    virtual void Do8();
    virtual void WriteToTextFile(const QString &xCompany, const QString &xType);
    virtual QString ConvertLastChar(const QString &xData);
    virtual void DoSel_TAXME(const QVariant &xCompany);
    virtual void DoSel_TAXMC(const QVariant &xCompany);
    void DoClear();
    // Hook of the voucher selection (xStep 1: after the conditions, before the grouping); adds nothing here.
    virtual bool DoInsertCode(int xStep)
    {
        (void)xStep;
        return true;
    }

    // "0" mode 1, "1" mode 2, "2" mode 3.
    QString DeclarationType() const;

private:
    QString companyWhere(const QString &xColumn, const QVariant &xCompany) const;
    void pass(const QVariant &xCompanies, const QString &xType, bool xWriteBack);
    // The start month of the return data that ends in the entered month, when none starts in it.
    void findStartMonth();
    bool saveLines();
};
