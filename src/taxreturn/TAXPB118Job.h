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
#include "taxreturn/ReturnAmounts.h"

class QN_CORE_EXPORT TAXPB118Job : public ReturnAmountsJob {
public:
    explicit TAXPB118Job(TdmBase *xDm);

    static QString Title();

    TADOQuery InsertTAXMG, UPDATETAXME, UPDATETAXME2;

    // ----- the conditions of the run
    QString Fed15, Fed16, Fed17, Fed18;

    // ----- the file
    QList<QByteArray> FTextFile;
    QString FileName;
    bool FGO = false;

    // The voucher selection while DoSel_TAXMC builds it; DoInsertCode may add to it.
    QString FSQLText;

    // ----- the driver
    bool ExtractOption() override;
    void MakeMainSQL() override;
    void OnBatchEnter() override;
    void FreeBatch() override;

    // ----- the return amounts (xCompany: one code, or FCompany)
    void DoSum2() override;
    void Do6_3() override;
    virtual bool Do7(const QString &xCompany, const QString &xType);
    // Writes the carried credit back to the return data; false when it could not.
    virtual bool Do8();
    // Appends the return's record and saves the file; false when nothing was written.
    virtual bool WriteToTextFile(const QString &xCompany, const QString &xType);
    virtual QString ConvertLastChar(const QString &xData);
    virtual void DoSel_TAXME(const QVariant &xCompany);
    virtual void DoSel_TAXMC(const QVariant &xCompany);
    // Hook of the voucher selection (xStep 1: after the conditions, before the grouping); adds nothing here.
    virtual bool DoInsertCode(int xStep)
    {
        (void)xStep;
        return true;
    }

private:
    void pass(const QVariant &xCompanies, const QString &xType, bool xWriteBack);
    // The start month of the return data that ends in the entered month, when none starts in it.
    void findStartMonth();
    bool saveLines();
};
