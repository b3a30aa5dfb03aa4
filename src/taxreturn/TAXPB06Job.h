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
#include "taxreturn/ReturnAmounts.h"

#include <optional>

class QN_CORE_EXPORT TAXPB06Job : public ReturnAmountsJob {
public:
    explicit TAXPB06Job(TdmBase *xDm);

    static QString Title();

    TADOQuery qryOther2, qryTemp2, SelectTAXME, InsertTAXMG, UPDATETAXME, UPDATETAXME2, UPDATETAXME3,
        UpdTAXME2, UpdTAXME3, UpdTAXMG;

    // ----- the conditions of the run
    int Frg13 = 1;
    QString Fed14, Fed11;
    QString Fchk09 = QStringLiteral("N"), Fchk10 = QStringLiteral("N"), Fchk12 = QStringLiteral("N");

    // ----- the files
    QList<QByteArray> FTextFile, FTextFile1;
    QString FileName, FileName1;
    bool FGO = false;

    // ----- what the 403 return and the refund add
    double FFD106A = 0, FFD114_ORI = 0;
    QString FME_131;
    QString FMC010;
    QString FxType;

    // ----- the driver
    bool ExtractOption() override;
    void MakeMainSQL() override;
    void OnBatchEnter() override;
    void FreeBatch() override;
    // The texts of the steps are dropped.
    void RecordLog(const QString &) override { }

    // ----- the return amounts (xCompany: one code, or FCompany)
    void DoSel_TAXME(const QVariant &xCompany);
    void DoSel_TAXMC(const QVariant &xCompany);
    void DoSum2() override;
    void Do6_3() override;
    bool Do7(const QString &xCompany, const QString &xType);
    void Do8();
    void DoUPD_TAXME();
    // ME019 (and ME014, ME015) of a unit of the consolidated declaration.
    void DoUnitWriteBack(const QString &xUnit);

    // ----- the media files
    // Appends the return's record (and, with direct deduction, its .T01 record) and
    // saves the files; false when a record that should stand was not written.
    bool WriteToTextFile(const QString &xCompany, const QString &xType);
    // True when a row of the direct-deduction matrix does not add up (its warning added).
    bool CheckChange();
    void AddTax403ChangeWarning(const QString &xRow);

    bool Is403() const { return Fcbo01 == 2; }
    bool IsDirectDeduction() const { return Is403() && Frg13 == 2; }

protected:
    void ReadVoucherRow() override;
    bool SumsUntaxed() const override { return Is403(); }

private:
    void pass(const QVariant &xCompanies, const QString &xType);
    // The direct-deduction record of the TAXMG row in qryTemp; true when written or
    // when there is none to write (no return data, a matrix that does not add up).
    bool writeDeductionRecord(const QString &xCompany, const QString &xType);
    // Runs a prepared statement with its values; a failure keeps its error line,
    // marks the pass's write-back failed and is passed over.
    void runQuietly(TADOQuery &xQuery, const QVariantList &xValues);
    bool m_writeBackFailed = false;
    std::optional<QByteArray> m_fileBefore; // the return file as the run found it
};
