// The head office's track files for the platform: E0401 (the ranges its
// tracks gave to branches) and E0402 (the blank ranges left unused). One header
// per head office, branch, invoice type, period and track with one line per
// range, one file per header named "<type>-" + head office + "-" + branch + "-"
// + type + "-" + period + "-" + number (WC006, WC005, WC030, WC003, WC001), and
// one workbook per run in MyData\<type> listing every written item, saved only
// when every file of the run was written. No source is marked; a header that
// fails is rolled back and reported, and the next one follows.
#pragma once
#include "mig/MigBatchJob.h"
#include "platform/workbook/Workbook.h"

class QN_CORE_EXPORT BranchTrackJob : public MigBatchJob {
protected:
    // Touches no voucher.
    VoucherPeriod VoucherMonths() override { return NoVouchers(); }

public:
    TADOQuery qryTAXWF; // the ranges of one header

    // The items of the invoice type choice ("1.二聯式" ... "8.特種稅額電子發票", "0.全部").
    static QStringList InvoiceTypeItems();
    // The type of a choice option (the item index + 1); "0" for all types.
    static QString InvoiceTypeCode(const QString &xOption);
    // The ROC year and the even month closing the two-month period: "202501" and "202502" give "11402".
    static QString RocYearMonth(const QString &xPeriod);

    bool HasRegenerationPage() const override { return false; }
    QString FileName(TDataSet &xRow, const QString &xWC001, const QString &xWC003) const override;
    bool FileKey(const QString &xFileName, QString &xWC001, QString &xWC003) const override;
    // The run of the frame, then the workbook of its files.
    void FreeBatch() override;
    // The workbook the last run saved ("" when none).
    QString WorkbookFile;

protected:
    explicit BranchTrackJob(TdmBase *xDm);
    // Row 1 of the workbook from the first written header.
    virtual QList<QVariant> WorkbookHeading(TDataSet &xHeader) const = 0;
    // The cells of one written item (a double is a number, else text).
    virtual QList<QVariant> WorkbookItem(TDataSet &xLine) const = 0;
    // The elements of "Main", of one item of "Details" and the item's name.
    virtual void AddMain(TDataSet &xHeader, MigDocument &xDoc) const = 0;
    virtual void AddItem(TDataSet &xLine, MigDocument &xDoc) const = 0;
    virtual QString ItemElement() const = 0;
    // The header values every track file stages; the job adds its own.
    QVariantList HeaderValues(const QString &xWC001, const QString &xWC003) const;
    // Stages the header xValues (its staged rows replaced, the line xLine +
    // branch added) and one line per range of qryTAXWF opened with the qryMain
    // fields xKey: WD004 counted from 001, the rest from xRange.
    void StageRanges(const QVariantList &xValues, const QString &xLine, const QStringList &xKey,
        const std::function<void(QVariantList &xValues)> &xRange);
    // "XXX-發票號碼" + the track (qryMain xTrack) and WE006 + ":轉出有誤!!(" + the error + ")"; goes on.
    bool ReportFailure(const QString &xTrack, const std::exception &xError);

    void MarkSources() override { }
    QString ReadBackSQL() const override;
    void BuildXml(TDataSet &xRows, MigDocument &xDoc) override;
    void FilePlaced() override;

private:
    void saveWorkbook();
    QList<QVariant> FPendingHeading;
    QList<QList<QVariant>> FPendingItems;
    QString FPendingName;
    QList<QVariant> FHeading;
    QList<QList<QVariant>> FItems;
    QString FWorkbookName;
};
