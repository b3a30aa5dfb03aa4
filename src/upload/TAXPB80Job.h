// C0401 platform storage upload from cashier bills: the e-invoices the stores'
// cashiers printed (POSTA/POSTB), consumer sales and sales with a buyer number
// alike. Each run first marks the invoices of bills voided at the till as void
// (the cancel correction).
#pragma once
#include "mig/MigBatchJob.h"

class QN_CORE_EXPORT TAXPB80Job : public MigBatchJob {
public:
    explicit TAXPB80Job(TdmBase *xDm);

    TADOQuery qryCOPTG, UpdateCOPTG, qryCorrect, UpdateCorrect;

    static QString Title();
    static QString Notes();
    void MakeMainSQL() override;
    // The inherited step, then the cancel correction.
    void OnBatchEnter() override;
    // Bills voided at the till whose invoice is still valid get the invoice's void
    // mark, date, time and reason ("資料錯誤"); run by every run and by "修正作廢碼".
    void doCancelCorrect();
    QString MessageType() const override { return QStringLiteral("C0401"); }
    QString XmlPathKey() const override { return QStringLiteral("TAXPB80_XML_PATH"); }
    QString XmlPathDescription() const override;
    TADOQuery *FindQuery(const QString &xName) override;

protected:
    void CurrentKey(QString &xWC001, QString &xWC003) override;
    bool StageDocument() override;
    void MarkSources() override;
    QString ReadBackSQL() const override;
    void BuildXml(TDataSet &xRows, MigDocument &xDoc) override;
    bool DocumentFailed(const std::exception &xError) override;

private:
    QString selectionWhere();
};
