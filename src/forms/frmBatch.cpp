/*
 * Runs a batch job inside a form: SetJob ties the job's conditions and callbacks to the controls,
 * Init lets the job prepare its defaults, and DoExecuteBatch copies the form's state into the job
 * and executes it. The button, F10 and a call record served by FormShow all end in DoExecuteBatch.
 * The run blocks its caller, so a statement pump repaints the window meanwhile and holds back user
 * input and foreign timers. Closing during a run asks the job to stop and is carried out once the
 * run has ended.
 */
#include "forms/frmBatch.h"

#include "controls/RangeControls.h"
#include "controls/ZtControls.h"
#include "core/CallWork.h"
#include "core/NowTexts.h"
#include "data/dmBase.h"
#include "forms/FormOptions.h"
#include "jobs/BatchJob.h"
#include "platform/Errors.h"
#include "platform/MessageService.h"
#include "platform/db/SqliteSession.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScopeGuard>
#include <QTabBar>
#include <QTabWidget>
#include <QToolBar>
#include <QVBoxLayout>
#include <QWindow>

using namespace Qt::StringLiterals;

TfrmBatch::TfrmBatch(QWidget *parent, TdmBase *xDm) : TfrmBase(parent, xDm)
{
    buildLayout();
}

TfrmBatch::~TfrmBatch() = default;

void TfrmBatch::buildLayout()
{
    auto *root = new QVBoxLayout(this);
    ToolBar1 = new QToolBar(this);
    btnJob = ToolBar1->addAction(u"派班(工作佇列)"_s);
    btnScheduleJob = ToolBar1->addAction(u"定時執行"_s);
    btnJob->setObjectName(u"btnJob"_s);
    btnScheduleJob->setObjectName(u"btnScheduleJob"_s);
    btnJob->setVisible(false);
    btnScheduleJob->setVisible(false);
    connect(btnJob, &QAction::triggered, this, [this] { btnJobClick(); });
    connect(btnScheduleJob, &QAction::triggered, this, [this] { btnScheduleJobClick(); });
    root->addWidget(ToolBar1);

    PageControl1 = new QTabWidget(this);
    ts01 = new QWidget(PageControl1);
    auto *conditionPage = new QVBoxLayout(ts01);
    // The layout for the condition controls sits above a stretch, so controls added later stay at
    // the top and the button row stays at the bottom.
    m_conditionLayout = new QVBoxLayout;
    conditionPage->addLayout(m_conditionLayout);
    conditionPage->addStretch();
    auto *buttons = new QHBoxLayout;
    btnLoadWhere = new QPushButton(u"取前次"_s, ts01);
    chkLog = new QCheckBox(u"存執行結果"_s, ts01);
    chkLog->setChecked(true);
    chkApiJob = new QCheckBox(u"API批次"_s, ts01);
    chkApiJob->setVisible(false);
    btnExecute = new QPushButton(u"執行"_s, ts01);
    btnExecute->setObjectName(u"btnExecute"_s);
    btnExecute->setDefault(true);
    buttons->addWidget(btnLoadWhere);
    buttons->addWidget(chkLog);
    buttons->addWidget(chkApiJob);
    buttons->addStretch();
    buttons->addWidget(btnExecute);
    conditionPage->addLayout(buttons);
    PageControl1->addTab(ts01, u"條件設定"_s);

    tsResult = new QWidget(PageControl1);
    auto *resultPage = new QVBoxLayout(tsResult);
    meResult = new ResultLinesView(tsResult);
    resultPage->addWidget(meResult);
    PageControl1->addTab(tsResult, u"執行結果"_s);

    tsSystem = new QWidget(PageControl1);
    auto *systemPage = new QVBoxLayout(tsSystem);
    meSystem = new QPlainTextEdit(tsSystem);
    meSystem->setReadOnly(true);
    systemPage->addWidget(meSystem);
    PageControl1->addTab(tsSystem, u"系統說明"_s);
    root->addWidget(PageControl1);

    auto *status = new QHBoxLayout;
    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setVisible(false);
    btnStop = new QPushButton(u"停止"_s, this);
    btnStop->setVisible(false);
    // The row keeps its height while hidden, so the pages do not jump when a run starts.
    for (QWidget *widget : std::initializer_list<QWidget *> { ProgressBar1, btnStop }) {
        QSizePolicy policy = widget->sizePolicy();
        policy.setRetainSizeWhenHidden(true);
        widget->setSizePolicy(policy);
    }
    status->addWidget(ProgressBar1, 1);
    status->addWidget(btnStop);
    root->addLayout(status);

    connect(btnExecute, &QPushButton::clicked, this, [this] { btnExecuteClick(); });
    connect(btnLoadWhere, &QPushButton::clicked, this, [this] { btnLoadWhereClick(); });
    connect(btnStop, &QPushButton::clicked, this, [this] { RequestStop(); });
}

// ----- the job

void TfrmBatch::SetJob(std::unique_ptr<BatchJob> xJob)
{
    // Takes ownership and destroys a job set earlier. Call it before Init, which prepares the job.
    // With a null job the form still opens, and DoExecuteBatch returns false.
    m_job = std::move(xJob);
    if (!m_job)
        return;
    BatchJob &job = *m_job;
    if (!job.Caption.isEmpty()) {
        setWindowTitle(job.Caption);
        // Wide enough for its whole title beside the title bar's buttons.
        setMinimumWidth(std::max(minimumWidth(), fontMetrics().horizontalAdvance(job.Caption) + 160));
    }
    if (!job.PRID.isEmpty())
        PRID = job.PRID;
    // The job can switch the power check on but not off, whereas IsReBuildSQL is simply taken over
    // from it.
    CheckPower = CheckPower || job.CheckPower;
    IsReBuildSQL = job.IsReBuildSQL;
    // Conditions are matched to controls by name, and one without a control is passed over. An
    // empty caption keeps the control's own text.
    for (const JobCondition &condition : job.Conditions())
        if (ConditionControl *control = FormOptions::findControl(this, condition.name)) {
            if (!condition.caption.isEmpty())
                control->setCaption(condition.caption);
            control->setValueType(condition.type);
            control->setRequired(condition.required);
        }
    // Empty defaults are skipped in this first pass, so a value the form put into a control itself
    // survives.
    applyDefaults(false, {});
    // Has to follow the loop above: a control named in RequiredFields ends up required even if its
    // condition said otherwise. The captions are aligned last, when their texts are final.
    setRequiredFields(job.RequiredFields);
    alignConditionCaptions();

    // The callbacks capture the form, which works because the form owns the job.
    job.OnResultLine = [this](const QString &line) { meResult->appendPlainText(line); };
    job.OnResultCleared = [this] { meResult->clear(); };
    // A negative max hides the bar. A max of 0 gives the range 0 to 0, which Qt shows as a busy
    // indicator without a percentage.
    job.OnProgress = [this](int value, int max) {
        ProgressBar1->setVisible(max >= 0);
        if (max >= 0) {
            ProgressBar1->setRange(0, max);
            ProgressBar1->setValue(value);
        }
    };
    job.OnIdle = [this] { keepWindowAlive(); };
    // Waiting for another run over its months, any job may be stopped.
    job.OnWaitingTurn = [this](bool xWaiting) { btnStop->setVisible(xWaiting || m_job->AllowStop); };
    // The conditions are saved when the job reports them accepted, not when the button is pressed,
    // so the saving does not depend on the click alone.
    job.OnConditionsAccepted = [this] {
        SaveConditions();
        PageControl1->setCurrentWidget(tsResult);
    };
}

void TfrmBatch::alignConditionCaptions()
{
    // Labels are grouped by the parent of their control, so each page gets its own width: captions
    // of 40 and 70 pixels on one page both become 70 wide and the boxes beside them line up.
    QHash<QWidget *, QList<QLabel *>> pages;
    for (auto *range : findChildren<TZTRange *>())
        if (range->captionLabel())
            pages[range->parentWidget()] << range->captionLabel();
    for (auto *list : findChildren<TZTMultiSelect *>())
        if (list->captionLabel())
            pages[list->parentWidget()] << list->captionLabel();
    for (const QList<QLabel *> &labels : std::as_const(pages)) {
        int width = 0;
        for (QLabel *label : labels)
            width = std::max(width, label->sizeHint().width());
        for (QLabel *label : labels)
            label->setMinimumWidth(width);
    }
}

// The declared defaults into their controls; xChangedOnly: only those that differ from xBefore.
void TfrmBatch::applyDefaults(bool xChangedOnly, const QStringList &xBefore)
{
    // Old and new defaults are compared by position, so xBefore must list the same conditions in
    // the same order. If "01" and "A" become "01" and "B", only the second control is written. In
    // this mode an emptied default is written too and clears its control. The job must be set.
    const QList<JobCondition> &conditions = m_job->Conditions();
    for (qsizetype i = 0; i < conditions.size(); ++i) {
        const JobCondition &condition = conditions[i];
        if (xChangedOnly && i < xBefore.size() && xBefore[i] == condition.defaultValue)
            continue;
        if (condition.defaultValue.isEmpty() && !xChangedOnly)
            continue;
        if (ConditionControl *control = FormOptions::findControl(this, condition.name))
            FormOptions::setValue(control, condition.defaultValue);
    }
}

bool TfrmBatch::IsRunning() const
{
    return m_job && m_job->IsRunning();
}

void TfrmBatch::RequestStop()
{
    if (m_job)
        m_job->RequestStop();
}

QString TfrmBatch::RequiredFields() const
{
    return m_job ? m_job->RequiredFields : QString();
}

void TfrmBatch::setRequiredFields(const QString &xNames)
{
    if (!m_job)
        return;
    // The old names are released before the new list is stored, because they are read from the
    // job's own copy. A name in both lists is released and then marked again.
    for (const QString &name : m_job->RequiredFields.split(u',', Qt::SkipEmptyParts))
        if (ConditionControl *control = FormOptions::findControl(this, name))
            control->setRequired(false);
    m_job->RequiredFields = xNames;
    for (const QString &name : xNames.split(u',', Qt::SkipEmptyParts))
        if (ConditionControl *control = FormOptions::findControl(this, name))
            control->setRequired(true);
}

bool TfrmBatch::Init()
{
    PageControl1->setCurrentWidget(ts01);
    if (!TfrmBase::Init())
        return false;
    if (!m_job)
        return true;
    // The job gets the form's PRID first, so TakeContext and Prepare already work with it.
    m_job->PRID = PRID;
    m_job->TakeContext();
    // The defaults that come from the database replace what the controls hold.
    QStringList before;
    // The defaults are copied before Prepare, which may change them; comparing afterwards shows
    // which controls to write. The other controls keep their values.
    for (const JobCondition &condition : m_job->Conditions())
        before.append(condition.defaultValue);
    if (!m_job->Prepare(false))
        return false;
    applyDefaults(true, before);
    return true;
}

void TfrmBatch::FormShow()
{
    TfrmBase::FormShow();
    btnExecute->setToolTip(btnExecute->text() + u" (F10)"_s);
    btnJob->setToolTip(btnJob->text() + u" (F9)"_s);
    // Without a call record for "Execute", in upper or lower case, the form just opens for the
    // user. With one, it runs the batch at once and closes.
    if (!CallWork || CallWork->action.compare(u"Execute"_s, Qt::CaseInsensitive) != 0)
        return;
    // The call is served once: the record must not drive the next form opened.
    const QString options = CallWork->defaultValue;
    CallWork->action.clear();
    const JobOptions given
        = JobOptions::parse(options, u"BatchOption"_s, m_job ? &m_job->OptionsError : nullptr);
    // The options go into the controls, not straight into the job, because DoExecuteBatch reads
    // them back from there. This must therefore come before the run.
    FormOptions::apply(this, given);
    // Nobody watches a called run.
    m_calledRun = true;
    const bool ran = DoExecuteBatch(true, false);
    m_calledRun = false;
    // The call's outcome: a run that was refused or ended with errors is no success.
    if (CallWork)
        CallWork->result = ran && m_job && m_job->FErrors == 0;
    close();
}

void TfrmBatch::closeEvent(QCloseEvent *event)
{
    if (IsRunning()) {
        // The form closes when the run ends (a job that may stop stops before its next row).
        m_closeAfterRun = true;
        // This just asks for the stop. The guard in DoExecuteBatch finds m_closeAfterRun when the
        // run is over and closes the form then.
        RequestStop();
        event->ignore();
        return;
    }
    TfrmBase::closeEvent(event);
}

TDataSet *TfrmBatch::FindDataSet(const QString &xName)
{
    return m_job ? m_job->FindQuery(xName) : nullptr;
}

// Runs the job and returns what its Execute returned. Events are processed during a run, so a
// second call can arrive before the first has ended; it is turned away with false here. The second
// parameter is not used.
bool TfrmBatch::DoExecuteBatch(bool xClearResult, bool)
{
    if (!m_job || m_job->IsRunning())
        return false;
    BatchJob &job = *m_job;
    // The form's identity values are copied for every run, so changes made since SetJob are taken
    // along.
    job.PRID = PRID;
    job.Caption = windowTitle();
    job.FUserID = FUserID;
    job.FCompanyID = FCompanyID;
    job.FDBName = FDBName;
    job.SaveLog = chkLog->isChecked();
    job.DispatcherRun = isDispatcherRun();
    // A run is unattended when a call record started it through FormShow or when the dispatcher
    // did.
    job.Unattended = m_calledRun || job.DispatcherRun;
    // A job started as a program of its own by the dispatcher writes its own queue row.
    job.QueueKey = CallWork && CallWork->isCallOtherWork ? CallWork->batchMessage : QString();
    job.Options = FormOptions::options(this);
    btnStop->setVisible(job.AllowStop);
    // No second run meanwhile; the window keeps painting (its progress, its lines)
    // through every statement of the run, and no row of the dispatcher starts.
    btnExecute->setEnabled(false);
    const BatchJob::ForegroundRun foreground;
    const plat::db::StatementPump pump([this] { pumpWindow(); }, kPumpIntervalMs);
    // Restores the buttons on every way out, an exception included. The close is queued, so it is
    // handled after this function has returned and closeEvent no longer finds a running job. The
    // exchange clears the flag, so the next run does not close the form as well.
    const auto done = qScopeGuard([this] {
        btnStop->setVisible(false);
        ProgressBar1->setVisible(false);
        btnExecute->setEnabled(true);
        if (std::exchange(m_closeAfterRun, false))
            QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection);
    });
    // Another run going on refuses this one with a line: shown where the clerk looks.
    const bool another = !BatchJob::RunInProgress().isEmpty();
    const bool ran = job.Execute(xClearResult);
    if (!ran && another)
        PageControl1->setCurrentWidget(tsResult);
    return ran;
}

namespace {

// Holds back the timers of every object outside the running form while a
// statement runs. A timer held back fires again after its interval, once the
// statement has ended.
class OtherTimersWait : public QObject {
public:
    explicit OtherTimersWait(const QObject *xForm) : m_form(xForm) { }
    bool eventFilter(QObject *receiver, QEvent *event) override
    {
        if (event->type() != QEvent::Timer)
            return false;
        // Walking up the parents lets the form's own timers and those of its children through, at
        // any depth. A receiver outside that chain, or without a parent, has its timer event
        // swallowed.
        for (const QObject *o = receiver; o; o = o->parent())
            if (o == m_form)
                return false;
        return true;
    }

private:
    const QObject *m_form;
};

} // namespace

namespace {

// Names the event types to hold back. Paint and resize events are not among them, so the window
// keeps drawing, and neither is Close, so closeEvent can still ask for a stop during a statement.
bool userInput(QEvent::Type xType)
{
    switch (xType) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::Wheel:
    case QEvent::Shortcut:
    case QEvent::ContextMenu:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::InputMethod:
        return true;
    default:
        return false;
    }
}

} // namespace

InputWithinStatement::~InputWithinStatement()
{
    // Posts the held events again in the order they came. The QPointer is null when the receiver
    // was deleted meanwhile, and that event is dropped. postEvent takes ownership, hence
    // release(). If the next pump meets them, they are held and posted once more, until events are
    // processed without the filter.
    for (auto &[receiver, event] : m_held)
        if (receiver)
            QCoreApplication::postEvent(receiver, event.release());
}

QWidget *InputWithinStatement::target(QObject *xReceiver, QEvent *xEvent)
{
    // An event may reach the native window before any widget. For a key the focus widget is then
    // the target, for a pointer event the widget under its position; null means that none was
    // found.
    if (auto *widget = qobject_cast<QWidget *>(xReceiver))
        return widget;
    const auto *window = qobject_cast<QWindow *>(xReceiver);
    if (!window)
        return nullptr;
    if (xEvent->type() == QEvent::KeyPress || xEvent->type() == QEvent::KeyRelease)
        return QApplication::focusWidget();
    const auto *pointer = dynamic_cast<const QSinglePointEvent *>(xEvent);
    return pointer ? QApplication::widgetAt(pointer->globalPosition().toPoint()) : nullptr;
}

bool InputWithinStatement::eventFilter(QObject *xReceiver, QEvent *xEvent)
{
    if (!userInput(xEvent->type()))
        return false;
    // Clicks on the form's own tabs pass, so the user can change pages during a statement. The
    // search goes up through the parents, and an event without a target widget is held.
    for (const QWidget *w = target(xReceiver, xEvent); w; w = w->parentWidget())
        if (qobject_cast<const QTabBar *>(w) && m_form->isAncestorOf(w))
            return false;
    // A copy is kept, because the event belongs to whoever sent it and is gone after the dispatch.
    m_held.emplace_back(QPointer<QObject>(xReceiver), std::unique_ptr<QEvent>(xEvent->clone()));
    return true;
}

void PaintFormWithinStatement(QWidget *xForm)
{
    if (!xForm->isVisible())
        return;
    OtherTimersWait wait(xForm);
    InputWithinStatement input(xForm);
    QCoreApplication::instance()->installEventFilter(&wait);
    QCoreApplication::instance()->installEventFilter(&input);
    // Declared after both filters, so it removes them before they are destroyed. The events that
    // the destructor of input posts therefore do not pass through a filter that is going away.
    const auto removed = qScopeGuard([&wait, &input] {
        QCoreApplication::instance()->removeEventFilter(&input);
        QCoreApplication::instance()->removeEventFilter(&wait);
    });
    // Socket events are left waiting, not discarded, so no network handler runs in the middle of a
    // statement.
    QCoreApplication::processEvents(QEventLoop::ExcludeSocketNotifiers);
}

// Within a statement of the run (it waits for the run's next row, or its end).
void TfrmBatch::pumpWindow()
{
    PaintFormWithinStatement(this);
}

// Called when the job reports idle. No filter is installed here, so input held back during a
// statement gets through, a click on the stop button included.
void TfrmBatch::keepWindowAlive()
{
    if (isVisible())
        QCoreApplication::processEvents(QEventLoop::ExcludeSocketNotifiers);
}

// ----- buttons

void TfrmBatch::keyPressEvent(QKeyEvent *event)
{
    TfrmBase::keyPressEvent(event);
    const bool plain = event->modifiers() == Qt::NoModifier || event->modifiers() == Qt::KeypadModifier;
    if (!plain)
        return;
    // isHidden is used because the button is on the condition page: while another page is shown,
    // isVisible would be false although nobody hid the button, and F10 would do nothing there. F9
    // asks a toolbar action, whose own flag does not depend on the page.
    if (event->key() == Qt::Key_F10 && !btnExecute->isHidden() && btnExecute->isEnabled()) {
        event->accept();
        btnExecute->click();
    } else if (event->key() == Qt::Key_F9 && btnJob->isVisible() && btnJob->isEnabled()) {
        event->accept();
        btnJob->trigger();
    }
}

void TfrmBatch::btnExecuteClick()
{
    DoExecuteBatch(true, false);
}

void TfrmBatch::btnLoadWhereClick()
{
    LoadConditions();
}

void TfrmBatch::btnJobClick()
{
    // The name has to match the one FormShow passes to JobOptions::parse, which reads the options
    // of a called run.
    QueueRun(u"BatchOption"_s, u"批次"_s);
}

void TfrmBatch::btnScheduleJobClick()
{
    QString options;
    try {
        // If collecting the options is aborted, nothing is scheduled and the form stays open.
        options = FormOptions::toXml(*dm, this, u"BatchOption"_s);
    } catch (const plat::Abort &) {
        return;
    }
    // The parameters are joined by "||": for a PRID of P1 the text is PROGID=P1||PARAM1= followed
    // by the options as XML.
    CallWorkInsert(u"SYSAI85"_s, QString(), u"PROGID="_s + PRID + u"||PARAM1="_s + options, true);
}

#include "moc_frmBatch.cpp"
