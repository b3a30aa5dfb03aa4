// TfrmDispatcher, the job dispatcher: the job queue (SYSKA) and the active
// schedules (SYSSE) of the logged-in company, and the run of queued jobs, one
// per poll of the queue while "自動定時處理" is ticked (only an executable whose
// name holds "_SCH" starts so), or from the "立即執行" buttons.
//
// The queue's polling loop and the run of a row are the widget-free core's
// (jobs/DispatcherQueue.h, jobs/JobDispatcher.h); the form starts the polling
// and shows the lists. A row left running (the program ended during a job) stays so until
// it is set back by hand.
#pragma once
#include "forms/frmBaseQry.h"
#include "jobs/DispatcherQueue.h"

#include <QString>

class BatchJob;
namespace plat::db {
class StatementPump;
}
class QAction;
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QTableWidget;
class TZTBtnEdit;

class QN_UI_EXPORT TfrmDispatcher : public TfrmBaseQry {
    Q_OBJECT
public:
    explicit TfrmDispatcher(QWidget *parent = nullptr, TdmBase *xDm = nullptr);
    ~TfrmDispatcher() override;

    // ----- components
    QCheckBox *chkAuto = nullptr; // "自動定時處理"
    QComboBox *cboTopN = nullptr; // "顯示筆數"
    TZTBtnEdit *KA004 = nullptr; // "程式代號"
    QButtonGroup *rdoIsOnly = nullptr; // "條件": 0 處理全部, 1 只處理, 2 不處理
    QPlainTextEdit *mePRID = nullptr;
    QTimer *TimerSYSSE = nullptr;
    TADOQuery &qryDue = qryResult; // "未執行工作"
    TADOQuery qryWait, qryMain, qryReport, qrySYSSE, qryClaim;
    QWidget *tsWait = nullptr, *tsMain = nullptr, *tsSYSSE = nullptr, *tsReport = nullptr, *tsMail = nullptr;
    QTableWidget *sgResult = nullptr, *sgWait = nullptr, *sgMain = nullptr, *sgSYSSE = nullptr,
                 *sgReport = nullptr;
    QLineEdit *edSendMail = nullptr, *edAdminMail = nullptr, *edTo = nullptr;
    // Over the due list: why a row could not start and waits for the next poll.
    QLabel *lblHeld = nullptr;
    // "停止": shown while a row's job runs.
    QAction *btnStop = nullptr;
    // Below the pages, whichever is in front: the row's job that runs (or ran last), its
    // progress while it counts its steps, and its lines as they come.
    QWidget *pnlRun = nullptr;
    QLabel *lblRun = nullptr;
    QProgressBar *pbRun = nullptr;
    QPlainTextEdit *meRun = nullptr;

    // The size the form opens with: its pages' tabs and the due list's columns shown
    // whole, within xRoom.
    QSize defaultSize(const QSize &xRoom) const;

    // ----- life cycle and lists
    bool Init() override;
    void FormShow() override;
    bool DoMyQuery() override;
    void LoadPrid();
    void SavePrid();
    int IsOnly() const;
    void SetIsOnly(int xIndex);
    // Runs the job of the list's current row; True when a job program was called.
    bool DoDispatcher(TADOQuery *xList);
    void refreshDue();
    DispatcherQueue &queue() { return *m_queue; }
    void TimerSYSSETimer();
    void PageControl1Change();
    void DoSYSSE_ReCheck();
    // Reopens a list (the due and future lists with ":DT" = now).
    bool OpenList(TADOQuery *xList);

    // ----- buttons
    void btnDoItClick() { runGuarded(&qryDue); }
    void btnDoDispitacher2Click() { runGuarded(&qryWait); }
    // "刪除": asks first, then deletes the list's current row by its key.
    void DeleteRow(TADOQuery *xList);
    // "改未執行": the list's current row back to waiting.
    void ResetRow(TADOQuery *xList);
    void btnOpenReportClick(TADOQuery *xList);
    // ".BAT": the command file of the due row's program; its path, empty when none was written.
    QString btnMakeBatClick();
    void btnSavePridClick();
    void btnSYSKAClick();
    void BitBtn1Click();

protected:
    // A job's program is opened by its code through the job form opener.
    bool MyShowChild(const QString &xForm, bool xDialog) override;
    // While a row runs the form closes when it has ended (its job asked to stop).
    void closeEvent(QCloseEvent *event) override;

private:
    void buildPages();
    QWidget *listPage(const QString &xCaption, TADOQuery *xList, QTableWidget *&xGrid, QWidget *xButtons);
    void prepareLists();
    bool runGuarded(TADOQuery *xList);
    // A run of the queue (a poll, or a row of a list) with the poll stopped meanwhile
    // and the due list shown again after it; false when nothing ran.
    bool runInQueue(const std::function<bool()> &xRun);
    void showHeld();
    // The due list's columns as wide as their titles and values, a long value cut.
    void fitDueColumns();
    // A row's job runs with the window painting (within its statements) and taking its
    // input between its steps: its lines shown, "停止" offered, other runs refused.
    void watchJob(BatchJob *xJob);
    void pumpWindow();
    std::unique_ptr<DispatcherQueue> m_queue;
    QString rowKeyText(TDataSet &xRow) const;
    bool m_inJob = false;
    BatchJob *m_job = nullptr; // the row's job while it runs
    std::unique_ptr<plat::db::StatementPump> m_pump; // while it runs
    bool m_closeAfterRun = false;
    bool m_listWaits = false; // the page shown within a statement reads its list after it
};
