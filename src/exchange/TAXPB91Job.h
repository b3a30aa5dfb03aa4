// B0101 B2B allowance notice send: the allowance vouchers of a counterpart not
// printed on paper, one message per allowance with its lines. The program code
// picks the side: TAXPB91 the seller's notices (format 33, allowance kind "2"),
// TAXPB132 the buyer-issued allowances (format 23, kind "1"). Both stage B0101:
// a voucher staged by both keeps the kind of the later run.
#pragma once
#include "mig/AllowanceJob.h"

class QN_CORE_EXPORT TAXPB91Job : public AllowanceJob {
public:
    // xCode: "TAXPB91" or "TAXPB132".
    explicit TAXPB91Job(TdmBase *xDm, const QString &xCode = QStringLiteral("TAXPB91"));

    static QString Title(const QString &xCode);
    static QString Notes();
    void MakeMainSQL() override;
    QString MessageType() const override { return QStringLiteral("B0101"); }
    QString RootElement() const override { return QStringLiteral("Allowance"); }
    Declaration XmlDeclaration() const override { return { QStringLiteral("UTF-8"), false }; }
    bool HasRegenerationPage() const override { return false; }
    QString XmlPathKey() const override { return PRID + QStringLiteral("_XML_PATH"); }
    QString XmlPathDescription() const override;
    // The allowance kind of the program (WC059).
    QString AllowanceKind() const;

protected:
    bool StageDocument() override;
    QString AllowanceBuyer(TDataSet &xLine) override;
    void AdjustHeader(QVariantList &xValues) override;
    void AdjustLine(QVariantList &xValues, int xCounter) override;
    QString ReadBackSQL() const override;
    void BuildXml(TDataSet &xRows, MigDocument &xDoc) override;

private:
    bool buyerSide() const;
};
