// The field rules of the customer master (COPMA): the defaults of a new
// customer, the checks and names of its codes, the address copies, the closing
// day and the customer-code numbering. No widgets: the form binds them, and
// they run the same on a dataset alone.
#pragma once
#include "qn_export.h"

#include "core/DbTypes.h"

#include <QString>
#include <QStringList>

class TdmBase;

class QN_CORE_EXPORT CustomerRules {
public:
    CustomerRules(TdmBase *xDm, TDataSet *xMaster);
    virtual ~CustomerRules();

    // The master query: COPMA with the names of its codes; the where and order marker lines.
    static QStringList MasterSQL();
    static QStringList DetailSQL();
    // The master's required fields.
    static QString MasterRequired() { return QStringLiteral("MA014,MA037,MA038,MA039,MA041,MA042,MA048"); }

    // Puts the handlers on the master's fields (after every open).
    void Bind();
    // The insert values of a new customer; xLocalCurrency goes into MA014.
    virtual void DefaultMaster(const QString &xLocalCurrency);

    // The code a pattern gives when xHighest is the highest existing code of its
    // shape: a pattern without "*" itself; no code: the first number; the run
    // already full of nines: the pattern itself; else the next number.
    static QString NextCode(const QString &xPattern, const QString &xHighest);
    // Numbers MA001 from a code pattern (the highest code by the check COPMA/V07).
    void Renumber(const QString &xPattern);
    QString MA001C; // the pattern of the last numbering

    // ----- field handlers
    virtual void qryMasterMA001Validate(TField &Sender);
    virtual void qryMasterMA002Validate(TField &Sender);
    virtual void qryMasterMA010Validate(TField &Sender);
    virtual void qryMasterMA014Validate(TField &Sender);
    virtual void qryMasterMA015Validate(TField &Sender);
    virtual void qryMasterMA016Validate(TField &Sender);
    virtual void qryMasterMA085Validate(TField &Sender);
    // The six classifications (kinds "1" to "6" of CMSMR).
    virtual void ClassValidate(TField &Sender, const QString &xKind);
    virtual void qryMasterMA023Validate(TField &Sender);
    virtual void qryMasterMA024Validate(TField &Sender);
    virtual void qryMasterMA043Validate(TField &Sender);
    virtual void qryMasterMA046Validate(TField &Sender);
    // The receivable and notes accounts (ACTMA), name into MA047C1 / MA074C1.
    virtual void AccountValidate(TField &Sender);
    // The shipping parties (PURMA), name into the field + "C".
    virtual void PartyValidate(TField &Sender);
    virtual void qryMasterMA083Validate(TField &Sender);

    bool Is3Tier = false;

protected:
    TField &M(const QString &xName);
    QString S(const QString &xName);
    void Put(const QString &xName, const QString &xValue);
    // A new record's default (SetFieldDefault): one its check refuses is left empty.
    void PutDefault(const QString &xName, const QString &xValue);
    // A salesperson of job class "3"; else "此人員不存在或職務分類不符 !" and the value is refused.
    void CheckSales(TField &Sender, const QString &xNameField);

    TdmBase *dm;
    TDataSet *qryMaster;
};
