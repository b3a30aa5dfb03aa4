// C0501 platform storage void of the e-invoices of cashier bills: bills whose
// issue was uploaded and whose invoice was voided (TG263 "Y" with date, time and
// reason) get one header each; the mark is the void upload mark TG264.
#pragma once
#include "upload/CashierBillJob.h"

class QN_CORE_EXPORT TAXPB106Job : public CashierBillJob {
public:
    explicit TAXPB106Job(TdmBase *xDm);

    static QString Title();
    static QString Notes();
    void MakeMainSQL() override;
    QString MessageType() const override { return QStringLiteral("C0501"); }
    QString RootElement() const override { return QStringLiteral("CancelInvoice"); }
    QString XmlPathKey() const override { return QStringLiteral("TAXPB106_XML_PATH"); }
    QString XmlPathDescription() const override;

protected:
    void BillValues(TDataSet &xBill, QVariantList &xValues) override;
    void MarkSources() override;
    void BuildXml(TDataSet &xRows, MigDocument &xDoc) override;
};
