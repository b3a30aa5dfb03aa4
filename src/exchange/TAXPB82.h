// A0101 B2B invoice send: invoices of sales slips not printed on paper, to the
// buyer as A0101 exchange messages.
#pragma once
#include "exchange/MigBatch.h"

class QN_UI_EXPORT TfrmTAXPB82 : public TfrmMigBatch {
    Q_OBJECT
public:
    explicit TfrmTAXPB82(QWidget *parent = nullptr, TdmBase *xDm = nullptr);

    TZTRange *sp01 = nullptr; // "選擇發票日期"
    TZTMultiSelect *sp02 = nullptr; // "選擇銷貨單別"
    TZTMultiSelect *sp03 = nullptr; // "選擇發票號碼"
    TZTRange *sp04 = nullptr; // "選擇發票號碼"
    TADOQuery qryCOPTG, UpdateCOPTG, UpdateACRTA;

    void MakeMainSQL() override;
    void OnBatchEnter() override { TfrmMigBatch::OnBatchEnter(); }

protected:
    QString MessageType() const override { return QStringLiteral("A0101"); }
    QString XmlPathKey() const override { return QStringLiteral("TAXPB82_XML_PATH"); }
    QString XmlPathDescription() const override;
    void CurrentKey(QString &xWC001, QString &xWC003) override;
    bool StageDocument() override;
    void MarkSources() override;
    QString ReadBackSQL() const override;
    void BuildXml(TDataSet &xRows, MigDocument &xDoc) override;
    bool DocumentFailed(const std::exception &xError) override;

private:
    QVariantList headerValues();
    QVariantList lineValues(const QString &xWC001, const QString &xWC003, int xCounter);
};
