// A0201 B2B invoice void send: the voids of invoices already sent to the buyer
// as A0101 (not printed on paper, with a buyer business id), one header per
// invoice; the slips and closing bills of the invoice get their void upload mark.
#pragma once
#include "mig/SlipVoidJob.h"

class QN_CORE_EXPORT TAXPB84Job : public SlipVoidJob {
public:
    explicit TAXPB84Job(TdmBase *xDm);

    static QString Title();
    static QString Notes();
    QString MessageType() const override { return QStringLiteral("A0201"); }
    QString XmlPathKey() const override { return QStringLiteral("TAXPB84_XML_PATH"); }
    QString XmlPathDescription() const override;

protected:
    QString InvoiceFilter() const override;
    QString StagedBuyer(TDataSet &s) const override;
    void ListMarks(const QString &xNumber, TDataSet &xBills, TDataSet &xSlips) override;
    void AdjustHeader(QVariantList &xValues) override;
};
