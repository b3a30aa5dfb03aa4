// The batch form: the condition page, the result page and the system notes of a
// batch job. The job's logic is a BatchJob of the core library (set by the
// descendant with SetJob); the form names its condition controls after the
// job's conditions, takes their captions, value types and defaults from the job,
// turns the controls into options, runs the job and shows its result lines and
// progress. "停止" asks the job to stop before its next row.
#pragma once
#include "controls/ResultLinesView.h"
#include "forms/frmBase.h"

#include <QPointer>
#include <memory>
#include <utility>
#include <vector>

class BatchJob;
class QCheckBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QTabWidget;
class QToolBar;
class QVBoxLayout;

// Within a statement of a run from xForm: what the window needs to paint, its own timers
// and a click or key on one of its tab bars (a page shown starts no statement: a page
// that reads the database waits for the statement's end itself), not other objects'
// timers (their work may reach the database the statement runs on) nor any other input,
// which waits in its order until the statement has ended (InputWithinStatement).
// Nothing when the form is not shown.
QN_UI_EXPORT void PaintFormWithinStatement(QWidget *xForm);

// The user's input within a statement of xForm's run, while it is installed on the
// application: a tab bar of xForm answers at once; any other input is held and sent
// again, in its order, once it is removed.
class QN_UI_EXPORT InputWithinStatement : public QObject {
public:
    explicit InputWithinStatement(const QWidget *xForm) : m_form(xForm) { }
    ~InputWithinStatement() override;
    bool eventFilter(QObject *xReceiver, QEvent *xEvent) override;

private:
    const QWidget *m_form;
    std::vector<std::pair<QPointer<QObject>, std::unique_ptr<QEvent>>> m_held;
    // The widget the input is for: the receiver, or within a window the widget under the
    // mouse or with the keyboard's focus.
    static QWidget *target(QObject *xReceiver, QEvent *xEvent);
};

class QN_UI_EXPORT TfrmBatch : public TfrmBase {
    Q_OBJECT
public:
    explicit TfrmBatch(QWidget *parent = nullptr, TdmBase *xDm = nullptr);
    ~TfrmBatch() override;

    // ----- components
    QTabWidget *PageControl1 = nullptr;
    QWidget *ts01 = nullptr; // "條件設定": the job places its condition controls in conditionLayout()
    QWidget *tsResult = nullptr; // "執行結果"
    QWidget *tsSystem = nullptr; // "系統說明"
    ResultLinesView *meResult = nullptr;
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

    // ----- the job
    BatchJob *Job() const { return m_job.get(); }
    bool IsRunning() const;
    // The comma-separated names of the conditions that must hold a value;
    // setting it marks their controls.
    QString RequiredFields() const;
    void setRequiredFields(const QString &xNames);

    bool Init() override;
    void FormShow() override;
    // Runs the job with the controls' values; false when there is no job, the
    // conditions refuse the run or it fails.
    virtual bool DoExecuteBatch(bool xClearResult = true, bool xIsJsBatch = false);
    // Asks the run to stop before the next row.
    void RequestStop();

    // ----- buttons
    void btnExecuteClick();
    void btnLoadWhereClick();
    void btnJobClick();
    void btnScheduleJobClick();

protected:
    // Takes the job: the conditions' captions, value types, defaults and the
    // required marks go to the controls of the same names (create them first).
    void SetJob(std::unique_ptr<BatchJob> xJob);
    ResultLinesView *resultLines() const override { return meResult; }
    // A running job is asked to stop instead of closing under it.
    void closeEvent(QCloseEvent *event) override;
    // F10 runs (執行), F9 queues (派班) when the button is shown and enabled.
    void keyPressEvent(QKeyEvent *event) override;
    TDataSet *FindDataSet(const QString &xName) override;

private:
    std::unique_ptr<BatchJob> m_job;
    QVBoxLayout *m_conditionLayout = nullptr;
    void buildLayout();
    void applyDefaults(bool xChangedOnly, const QStringList &xBefore);
    // The captions of the range and list conditions of one page as wide as its widest, so their fields line
    // up.
    void alignConditionCaptions();
    void keepWindowAlive();
    bool m_calledRun = false; // the run of a call record ("/R:", another program's)
    void pumpWindow();
    // The window's longest wait for its events while a statement of the run goes on.
    static constexpr int kPumpIntervalMs = 50;
    bool m_closeAfterRun = false; // closed while running: closes when the run ends
};
