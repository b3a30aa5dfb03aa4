// The batch form base: a job overrides the hooks only. The driver
// DoExecuteBatch runs the same with and without a screen:
//
//   per-row route (FHaveMainSQL, the default): MakeMainSQL builds qryMain;
//     OnBatchEnter; for each row BeforeOneBatch, then (when it answers True)
//     OnOneBatch (DoOneBatch in a transaction of its own on BatchConnect) and
//     AfterOneBatch; OnBatchExit. No row: "無符合之資料!!", no OnBatchExit.
//   free route (MakeMainSQL sets FHaveMainSQL False): OnBatchEnter, SelfBatch
//     (which calls FreeBatch), OnBatchExit, without a transaction of the driver.
//
// OnBatchEnter runs before the test for no rows, so a job may prepare there.
// Afterwards the summary and closing lines are added, the counts and the
// result go to the call record, and the result to SYSMSG when chkLog is checked.
// A run can be stopped between rows (RequestStop, the "停止" button); rows
// already committed stay.
#pragma once
#include "forms/frmBase.h"

#include <QDateTime>

class QCheckBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QTabWidget;
class QToolBar;
class QVBoxLayout;

class QN_UI_EXPORT TfrmBatch : public TfrmBase {
    Q_OBJECT
public:
    explicit TfrmBatch(QWidget *parent = nullptr, TdmBase *xDm = nullptr);
    ~TfrmBatch() override;

    // ----- components
    TADOConnection BatchConnect; // the job's connection to the company database
    TADOQuery qryMain, qryTemp, qryOther; // on BatchConnect
    QVariant FqryTemp; // an empty parameter array
    QTabWidget *PageControl1 = nullptr;
    QWidget *ts01 = nullptr; // "條件設定": the job places its condition controls in conditionLayout()
    QWidget *tsResult = nullptr; // "執行結果"
    QWidget *tsSystem = nullptr; // "系統說明"
    QPlainTextEdit *meResult = nullptr;
    QPlainTextEdit *meSystem = nullptr;
    QPushButton *btnExecute = nullptr; // "執行"
    QPushButton *btnLoadWhere = nullptr; // "取前次"
    QPushButton *btnStop = nullptr; // "停止", shown while a run goes on
    QCheckBox *chkLog = nullptr; // "存執行結果", checked
    QCheckBox *chkApiJob = nullptr;
    QToolBar *ToolBar1 = nullptr;
    QAction *btnJob = nullptr; // "派班(工作佇列)", hidden in the base
    QAction *btnScheduleJob = nullptr; // "定時執行", hidden in the base
    QProgressBar *ProgressBar1 = nullptr;
    QVBoxLayout *conditionLayout() const { return m_conditionLayout; }

    // ----- state of a run
    bool FHaveMainSQL = true;
    int FCommits = 0, FRollBacks = 0, FErrors = 0, FWarnings = 0;
    QString FFinalMessage;
    QDateTime FStartTime;
    QString DateType, DateSign; // the user's date style and separator
    bool IsRunning() const { return m_running; }

    // The comma-separated names of the condition controls that must hold a value;
    // setting it marks them.
    QString RequiredFields() const { return m_requiredFields; }
    void setRequiredFields(const QString &xNames);
    // Appends the text as one line to the result memo.
    void setQrErrorDescript(const QString &xText) { addResult(xText); }

    // ----- the driver and its hooks
    bool Init() override;
    void FormShow() override;
    virtual bool DoExecuteBatch(bool xClearResult = true, bool xIsJsBatch = false);
    virtual bool ExtractOption();
    virtual void MakeMainSQL();
    virtual void OnBatchEnter();
    virtual void OnBatchExit() { }
    virtual void SelfBatch() { FreeBatch(); }
    virtual void FreeBatch() { }
    virtual bool BeforeOneBatch();
    virtual void DoOneBatch() { }
    virtual void AfterOneBatch() { }
    virtual void OtherBatch() { }
    // DoOneBatch in a transaction of its own; counts a commit or a rollback.
    void OnOneBatch();
    // OtherBatch in a transaction of its own; True when committed.
    bool DoOtherBatch();
    virtual void RecordLog(const QString &xText) { addResult(xText); }

    // ----- services of the jobs
    // Expands "##" and "$$" in the SQL of the named query (qryMain, qryTemp, qryOther) or of all for "All".
    void TransSqlCommand(const QString &xQueryName);
    // The common parameter of a name "SYS" + three digits; empty without a message for a bad name.
    QString GetSystemValue(const QString &xName);
    QString MsgStr(const QString &xType, const QString &xCodeID, const QString &xDefault);
    // True when a listed field of the query's current row is blank (the row is then skipped).
    bool CheckIllegalData(TDataSet *xQuery, const QString &xFields);
    void StatusStart(int xStyle, const QString &xProgram, int xMax, int xMin);
    void StatusProcess();
    // Asks the run to stop before the next row.
    void RequestStop() { m_stopRequested = true; }

    // ----- buttons
    void btnExecuteClick();
    void btnLoadWhereClick();
    void btnJobClick();
    void btnScheduleJobClick();

protected:
    QPlainTextEdit *resultMemo() const override { return meResult; }
    // A running job is asked to stop instead of closing under it.
    void closeEvent(QCloseEvent *event) override;
    TDataSet *FindDataSet(const QString &xName) override;
    // Marks the current row's work as affecting data (a commit is counted then).
    bool FIsAffected = false;

private:
    QVBoxLayout *m_conditionLayout = nullptr;
    QString m_requiredFields;
    bool m_running = false;
    bool m_stopRequested = false;
    void buildLayout();
    bool connectBatch();
    void runPerRow();
    void runFree();
    void finishRun(const QString &xQueueKey);
    void copyToCallWork();
    QString conditionText();
    void updateOwnQueueRow(const QString &xQueueKey);
    void keepWindowAlive();
};
