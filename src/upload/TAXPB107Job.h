// C0701 platform storage cancel of the e-invoices of cashier bills: an invoice
// whose content changed is cancelled before it is uploaded again. One header
// per invoice, cancelled at the moment it is staged, with the reason as typed;
// the mark is a lower-case "y" in TG272.
//
// "已註銷重新產生" (btnReload) works the other way round from its caption:
// unticked, the default, takes bills already cancelled again (with new dates);
// ticked leaves them out. "自訂SQL條件" (edWhere) is taken as one condition
// over the bill's columns (UserCondition); anything else refuses the run.
#pragma once
#include "upload/CashierBillJob.h"

class QN_CORE_EXPORT TAXPB107Job : public CashierBillJob {
public:
    explicit TAXPB107Job(TdmBase *xDm);

    static QString Title();
    static QString Notes();
    static QString DefaultReason();
    void MakeMainSQL() override;
    QString MessageType() const override { return QStringLiteral("C0701"); }
    QString RootElement() const override { return QStringLiteral("VoidInvoice"); }
    QString XmlPathKey() const override { return QStringLiteral("TAXPB107_XML_PATH"); }
    QString XmlPathDescription() const override;

protected:
    void BillValues(TDataSet &xBill, QVariantList &xValues) override;
    void MarkSources() override;
    void BuildXml(TDataSet &xRows, MigDocument &xDoc) override;
};
