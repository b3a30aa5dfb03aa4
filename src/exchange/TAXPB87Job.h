// A0302 reject-confirmation send: the seller confirms a buyer's rejection.
// Each sent invoice with a complete rejection on its slip and a received A0301
// (same number and invoice date) is staged as one A0302 header with the
// parties and reject data of the A0301 and written as one file. Nothing is
// marked, so every run takes all rejections its conditions admit again.
//
// Conditions: sp01 invoice dates, sp05 reject dates, sp02 slip types, sp03
// invoice numbers, sp04 an invoice number range; the reject dates, the number
// list or the number range must be given.
#pragma once
#include "mig/SlipInvoiceJob.h"

class QN_CORE_EXPORT TAXPB87Job : public SlipInvoiceJob {
public:
    explicit TAXPB87Job(TdmBase *xDm);

    static QString Title();
    static QString Notes();
    void MakeMainSQL() override;
    void FreeBatch() override;
    QString MessageType() const override { return QStringLiteral("A0302"); }
    QString RootElement() const override { return QStringLiteral("RejectInvoiceConfirm"); }
    QString XmlPathKey() const override { return QStringLiteral("TAXPB87_XML_PATH"); }
    QString XmlPathDescription() const override;

protected:
    bool StageDocument() override;
    void MarkSources() override { }
    QString ReadBackSQL() const override;
    void BuildXml(TDataSet &xRows, MigDocument &xDoc) override;
    bool DocumentFailed(const std::exception &xError) override;
};
