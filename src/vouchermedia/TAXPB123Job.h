// The settlement of a two-month e-invoice period (營業稅結算資料產生, also
// TAXPB148): for each branch allocation row of the period (TAXWF) the numbers
// allocated, left blank and skipped, and the issued, void and allowance
// documents of the declared side (TAXMC) and of the platform (TAXWJ); the
// figures go into the row, their sums into the header of each track met
// (TAXWE) in the row's own transaction, and every shortfall and difference is an error line. The chosen
// preliminary programs (TAXPB117, TAXPB114, TAXPB110, TAXPB104) run first.
//
// Options: WF004 the period's second month, chkTAXPB117, chkTAXPB114,
// chkTAXPB110, chkTAXPB104 the preliminary programs.
#pragma once
#include "jobs/BatchJob.h"

#include <QList>
#include <QStringList>
#include <functional>

class QN_CORE_EXPORT TAXPB123Job : public BatchJob {
public:
    explicit TAXPB123Job(TdmBase *xDm, const QString &xPRID = QStringLiteral("TAXPB123"));

    static QString Title(const QString &xPRID);

    QString FWF004, FWF004_1, FWF018; // the period month and the month before it
    TADOQuery qrySkipped, qryDeclared, qryPlatform, UpdateTAXWF, qrySums, UpdateTAXWE, qryList;

    // Runs another program with the action "Execute" and its presets; its result
    // text in xMessage. The form calls through the call record; without it the
    // program's job runs headless.
    std::function<bool(const QString &xPRID, const QString &xPreset, QString &xMessage)> CallProgram;

    void InitDefaults() override;
    bool ExtractOption() override;
    void MakeMainSQL() override;
    // The period's two months; TAXPB123 and TAXPB148 take turns over them.
    std::pair<QString, QString> PeriodMonths() override { return { FWF004_1, FWF004 }; }
    // The comparison reads the period's vouchers; the programs run first that rewrite
    // them run within its turn, which then has the months alone.
    VoucherPeriod VoucherMonths() override;
    void OnBatchEnter() override;
    bool BeforeOneBatch() override;

    // The presets of the preliminary programs, in the order they run, for the
    // checked boxes: "TAXPB117" -> "sp02=<previous>,<period>", ...
    QList<std::pair<QString, QString>> Preliminaries() const;

private:
    bool workRow(QString &xError);
    // The lists of the platform's and the declared invoices that differ, after
    // each row. They compare whole tables that the rows leave alone, so they are
    // read once a run and their lines repeated after the later rows.
    void comparisonLists();
    struct ComparisonLine {
        bool error = false;
        QString text;
    };
    QList<ComparisonLine> FComparison;
    bool FCompared = false;
    // Sets the header of the track xKey (WF001, WF003, WF004, WF005) to the sums of its
    // rows, inside the row's transaction.
    void refreshHeader(const QStringList &xKey);
};
