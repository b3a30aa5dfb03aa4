// The answers to partners' exchange messages: the received messages of one
// type that the user marked in TAXWC (WC083 "Y", or "B" for a return) and has
// not answered yet (WC085 "N"), both directions, each answered by one staged
// TAXWC row and one MIG file, and marked answered (WC085 "Y").
//
// The program code picks the pair: TAXPB94 B0201 -> B0202, TAXPB109 A0201 ->
// A0202, TAXPB120 A0101 -> A0102, TAXPB124 A0101 -> A0301, TAXPB131 and
// TAXPB133 B0101 -> B0102 (allowance type "2" and "1").
//
// Per row, in one transaction: the staged answer is replaced and the source
// marked (whatever chkUPDATE says); the file is written under a temporary name
// and placed after the commit. A file that cannot be written leaves neither
// the answer nor the mark; one that cannot be placed sets the mark back to "N".
#pragma once
#include "mig/MigBatchJob.h"

class QN_CORE_EXPORT TAXZB02Job : public MigBatchJob {
protected:
    // Touches no voucher.
    VoucherPeriod VoucherMonths() override { return NoVouchers(); }

public:
    TAXZB02Job(TdmBase *xDm, const QString &xCode);

    // The program codes of the answers.
    static QStringList Codes();
    static QString Title(const QString &xCode);
    void MakeMainSQL() override;
    QString MessageType() const override { return FWC002_To; }
    QString RootElement() const override;
    Declaration XmlDeclaration() const override { return { QStringLiteral("UTF-8"), false, true }; }
    bool HasRegenerationPage() const override { return false; }
    QString XmlPathKey() const override { return PRID + QStringLiteral("_XML_PATH"); }
    QString XmlPathDescription() const override;
    // The answer's folder of the Turnkey share; empty while the share's host is not named.
    QString XmlPathDefault() const override;

    QString FWC002_From, FWC002_To; // the received message and its answer
    QString FWC047 = QStringLiteral("1"), FWC057 = QStringLiteral("TAXWC"), FWC077,
            FWC090 = QStringLiteral("1");
    TADOQuery ResetTAXWC; // the mark set back when the file could not be placed

    // One answer file from the source row r.
    void DoXML_A0102(TDataSet &r, MigDocument &d);
    void DoXML_A0202(TDataSet &r, MigDocument &d);
    void DoXML_A0301(TDataSet &r, MigDocument &d);
    void DoXML_B0102(TDataSet &r, MigDocument &d, const QString &xAllowanceType);
    void DoXML_B0202(TDataSet &r, MigDocument &d);

protected:
    void CurrentKey(QString &xWC001, QString &xWC003) override;
    bool StageDocument() override;
    void MarkSources() override { }
    QString ReadBackSQL() const override;
    // The answer is built from the source row (qryMain).
    void BuildXml(TDataSet &xRows, MigDocument &xDoc) override;
    bool DocumentFailed(const std::exception &xError) override;
    void PlacementFailed(const QString &xTempFile) override;

private:
    // The source row's key (WC001, source type, WC003, WC090).
    QVariantList sourceKey();
    QString FDateField; // the column of rgDate
    QString FMark; // the mark WC083 required
};
