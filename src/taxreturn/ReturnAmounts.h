// What the 401/403 return jobs share: the run's company list, the period's
// vouchers summed by series (FSum["2126A"] is FSUM2126A, FTax["2126A"]
// FTAX2126A), the tax-included split and the totals of the return cells.
// Each job adds its own zero-rate rule (DoSum2) and the cells after the
// totals (Do6_3).
#pragma once
#include "jobs/BatchJob.h"

#include <QHash>

class QN_CORE_EXPORT ReturnAmountsJob : public BatchJob {
public:
    explicit ReturnAmountsJob(TdmBase *xDm) : BatchJob(xDm) { FPeriodName = QStringLiteral("TAXPB06"); }

    // ----- the conditions shared by the return jobs
    int Fcbo01 = 1, Fcbo03 = 1;
    QString Fme02, Fed04, Fed08;
    QString Fchk07 = QStringLiteral("N");
    QStringList Fsp06;
    QVariantList FCompany; // element 0 empty, the codes from 1 on

    // ----- working amounts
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
    // The TAXME sums of the pass (DoSel_TAXME); a missing column reads 0.
    QHash<QString, double> FMESums;
    double ME(const QString &xColumn) const { return FMESums.value(xColumn); }

    // "0" mode 1, "1" mode 2, "2" mode 3.
    QString DeclarationType() const;

    // ----- the driver: the shared conditions and the company query; each job adds its own
    bool ExtractOption() override;
    void MakeMainSQL() override;
    // The return's starting month; the 401 and 403 returns take turns over it.
    std::pair<QString, QString> PeriodMonths() override { return { Fme02, Fme02 }; }
    // The return is made of the vouchers of its period: the starting month and the next.
    VoucherPeriod VoucherMonths() override;

    // ----- the return amounts (xCompany: one code, or FCompany)
    // The credit carried from each company's latest earlier period.
    virtual void Do4(const QVariant &xCompany);
    void DoClear();
    // Sums the grouped vouchers that DoSel_TAXMC set qryTemp to select (read
    // forward), splits the tax-included series, totals.
    virtual void DoSUM_TAXMC();
    void sumVoucherRow();
    virtual void DoSum0();
    virtual void DoSum1();
    virtual void DoSum2() = 0;
    virtual void DoSum3();
    virtual void DoCallCounter();
    virtual void DoNotCallCounter();
    virtual void Do6_2();
    virtual void Do6_3() = 0;

protected:
    // A numbered choice of the form, 1 when empty or below 1.
    int ChoiceNumber(const QString &xName);
    // "MG004" for 4.
    static QString mgName(int xColumn);
    QString companyWhere(const QString &xColumn, const QVariant &xCompany) const;
    // One grouped voucher row of qryTemp into FMC004..FMC013.
    virtual void ReadVoucherRow();
    // Whether untaxed (kind "3") vouchers are summed.
    virtual bool SumsUntaxed() const { return false; }
    // FMESums: the period's TAXME sums of the companies, the return columns and xExtra.
    void SumReturnData(const QVariant &xCompany, const QList<int> &xExtra);
    // The totals of Do6_3 up to the refund limit FFD113.
    void DoTotals();
    // The zero-rate and untaxed sums of one voucher row (DoSum2): xExported tells an export
    // the job counts, xOffsetsExport a return that takes back an exported sale.
    void SumZeroRate(bool xExported, bool xOffsetsExport);
    // The cells of a 401 return after the totals (the 403's stay 0).
    void Cells401();
    // The credit carried forward (FFD115) from the refund FFD114; nothing is carried
    // or refunded while tax is payable (FFD111).
    void CarryCredit();

    // ----- storing and the media file
    // The values of the series 2126A to 2324B: the sums, or the taxes (MG045-MG052, MG055-MG062).
    void AppendSeries(QVariantList &xValues, const QHash<QString, double> &xAmounts) const;
    // Replaces the period's stored returns of the run's companies (but the rows this run
    // stored already) by the return row of the prepared insert, in one transaction: a run
    // that stores no new return leaves the stored one as it was. A commit is counted;
    // false, with the failure as an error line, when the row is not stored.
    bool StoreReturn(TADOQuery &xInsert, const QVariantList &xValues);
    // Forgets the rows stored by an earlier run of the job object.
    void StartStoring() { m_stored.clear(); }
    // The media file's lines written whole ("\r\n" after each); false with the error line.
    bool SaveMediaLines(const QString &xFile, const QList<QByteArray> &xLines);
    // The error line of a media file that cannot be made.
    void AddMediaFileError(const QString &xDetail = QString());
    // The error line of a return rolled back because its record was not written.
    void AddReturnNotKept(const QString &xCompany);

private:
    QStringList m_stored; // "MG001 = 'x' AND MG091 = 'y'" of the rows this run stored
};
