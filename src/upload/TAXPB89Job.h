// A0501 platform storage void: the voids of printed business e-invoices of sales slips.
#pragma once
#include "mig/SlipVoidJob.h"

class QN_CORE_EXPORT TAXPB89Job : public SlipVoidJob {
public:
    explicit TAXPB89Job(TdmBase *xDm);

    static QString Title();
    static QString Notes();
    QString MessageType() const override { return QStringLiteral("A0501"); }
    QString XmlPathKey() const override { return QStringLiteral("TAXPB89_XML_PATH"); }
    QString XmlPathDescription() const override;

protected:
    QString InvoiceFilter() const override;
    QString StagedBuyer(TDataSet &s) const override;
    void ListMarks(const QString &xNumber, TDataSet &xBills, TDataSet &xSlips) override;
};
