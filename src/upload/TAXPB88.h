// A0401 platform invoice upload: invoices of printed sales slips with a buyer
// business id, filed with the platform as A0401 messages.
#pragma once
#include "exchange/MigBatch.h"

class QN_UI_EXPORT TfrmTAXPB88 : public TfrmMigBatch {
    Q_OBJECT
public:
    explicit TfrmTAXPB88(QWidget *parent = nullptr, TdmBase *xDm = nullptr);

    TZTRange *sp01 = nullptr; // "選擇發票日期"
    TZTMultiSelect *sp02 = nullptr; // "選擇銷貨單別"
    TZTMultiSelect *sp03 = nullptr; // "選擇發票號碼"
    TZTRange *sp04 = nullptr; // "選擇發票號碼"
    TztCheckBox *chkTG263 = nullptr; // "確認碼作廢也要上傳"
    TADOQuery qryCOPTG, UpdateCOPTG, UpdateACRTA;

    bool Init() override;
    void MakeMainSQL() override;

protected:
    QString MessageType() const override { return QStringLiteral("A0401"); }
    QString XmlPathKey() const override { return QStringLiteral("TAXPB88_XML_PATH"); }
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
    bool isTorwand() const;
};
