// C0401 platform storage upload from cashier bills (see CashierInvoiceJob),
// with its own output folder and the button "修正作廢碼" on its form.
#pragma once
#include "upload/CashierInvoiceJob.h"

class QN_CORE_EXPORT TAXPB80Job : public CashierInvoiceJob {
public:
    explicit TAXPB80Job(TdmBase *xDm);

    static QString Title();
    static QString Notes();
    QString MessageType() const override { return QStringLiteral("C0401"); }
    QString XmlPathKey() const override { return QStringLiteral("TAXPB80_XML_PATH"); }
    QString XmlPathDescription() const override;

protected:
    void BuildXml(TDataSet &xRows, MigDocument &xDoc) override;
};
