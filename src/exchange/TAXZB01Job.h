// The receive jobs of the Turnkey receive folders that differ only by their
// program code: the code picks the message type, the reader, WC047 and the
// two folders (site parameters PRID + "_XML_PATH"/"_XML_SPATH", by default
// below the Turnkey share "RecvTarget\<type>" and "RecvTarget\BAK\<type>").
// Every row is staged as received (WC090 "2") over the defaults of
// SetTaxwcDefaults; the allowance confirmations also write TAXMC.
#pragma once
#include "exchange/ReceiveJob.h"

class QN_CORE_EXPORT TAXZB01Job : public ReceiveJob {
protected:
    // The allowance answers mark the vouchers each message names (EnterMessageVouchers);
    // the others touch none.
    VoucherPeriod VoucherMonths() override;
    bool EnterMessageVouchers() override;

public:
    TAXZB01Job(TdmBase *xDm, const QString &xCode);

    // The caption of a program code of the ancestor; empty for another code.
    static QString Title(const QString &xCode);
    QString MessageType() const override { return FWC002; }
    QString PathDescription() const override;
    QString SuccessPathDescription() const override;
    QString PathDefault() const override;
    QString SuccessPathDefault() const override;

    QString FWC002, FWC047, FWC057, FWC077, FWC090;
    TADOQuery UpdateTAXMC;

    // The readers of the loaded message; false when the file is not to be staged.
    bool DoImportXML_A0101();
    bool DoImportXML_A0102();
    bool DoImportXML_A0201();
    bool DoImportXML_A0301();
    bool DoImportXML_A0302();
    bool DoImportXML_B0101(int xAllowanceType);
    bool DoImportXML_B0102(int xAllowanceType);
    bool DoImportXML_B0201();
    bool DoImportXML_B0202();

protected:
    void ResetValues() override;
    bool ImportMessage() override;

private:
    // The messages without lines: number and date, the fields (trimmed), the
    // staged row replaced with its warning line, xAfter in the same transaction.
    bool importHeader(const QString &xRoot, const char16_t *xNumber, const char16_t *xDate,
        std::initializer_list<Field> xFields, const QString &xNumberLine,
        const std::function<void()> &xAfter = {});
    // The folder of the Turnkey share, empty while the site has not named its host.
    QString shareFolder(const QString &xSub) const;
};
