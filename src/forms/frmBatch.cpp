#include "forms/frmBatch.h"

#include "core/CallWork.h"
#include "core/Messages.h"
#include "core/NowTexts.h"
#include "core/TextUtils.h"
#include "data/dmBase.h"
#include "forms/JobOptions.h"
#include "platform/Clock.h"
#include "platform/DelphiFormat.h"
#include "platform/DelphiText.h"
#include "platform/Errors.h"
#include "platform/MessageService.h"

#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>
#include <QToolBar>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// Resets the running state however the run ends.
class RunScope {
public:
    RunScope(bool &running, QPushButton *stop) : m_running(running), m_stop(stop)
    {
        m_running = true;
        m_stop->setVisible(true);
    }
    ~RunScope()
    {
        m_running = false;
        m_stop->setVisible(false);
        plat::messages().setWaitCursor(false);
    }
    RunScope(const RunScope &) = delete;
    RunScope &operator=(const RunScope &) = delete;

private:
    bool &m_running;
    QPushButton *m_stop;
};

// "##" and "$$" of a query's lines expanded; the parameters keep their values.
void expandMacros(TADOQuery &query, const QString &systemDB, const QString &companyDB)
{
    QStringList lines = query.sqlLines();
    bool changed = false;
    auto expand = [&](QString &line, const QString &macro, const QString &database) {
        if (!line.contains(macro))
            return;
        line = ReplaceAll(line, macro, database.trimmed().isEmpty() ? QString() : database + u".."_s, true);
        changed = true;
    };
    for (QString &line : lines) {
        expand(line, u"$$"_s, companyDB);
        expand(line, u"##"_s, systemDB);
    }
    if (!changed)
        return;
    std::vector<plat::db::Parameter> saved;
    for (int i = 0; i < query.parameters().count(); ++i)
        saved.push_back(query.parameters()[i]);
    query.setSQL(lines.join(u"\r\n"_s));
    if (query.parameters().count() == int(saved.size()))
        for (int i = 0; i < query.parameters().count(); ++i)
            query.parameters()[i] = saved[size_t(i)];
}

} // namespace

TfrmBatch::TfrmBatch(QWidget *parent, TdmBase *xDm) : TfrmBase(parent, xDm), FqryTemp(QVariantList {})
{
    for (TADOQuery *query : { &qryMain, &qryTemp, &qryOther })
        query->connection = &BatchConnect;
    qryMain.name = u"qryMain"_s;
    qryTemp.name = u"qryTemp"_s;
    qryOther.name = u"qryOther"_s;
    buildLayout();
}

TfrmBatch::~TfrmBatch() = default;

void TfrmBatch::buildLayout()
{
    auto *root = new QVBoxLayout(this);
    ToolBar1 = new QToolBar(this);
    btnJob = ToolBar1->addAction(u"派班(工作佇列)"_s);
    btnScheduleJob = ToolBar1->addAction(u"定時執行"_s);
    btnJob->setVisible(false);
    btnScheduleJob->setVisible(false);
    connect(btnJob, &QAction::triggered, this, [this] { btnJobClick(); });
    connect(btnScheduleJob, &QAction::triggered, this, [this] { btnScheduleJobClick(); });
    root->addWidget(ToolBar1);

    PageControl1 = new QTabWidget(this);
    ts01 = new QWidget(PageControl1);
    auto *conditionPage = new QVBoxLayout(ts01);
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
    meResult = new QPlainTextEdit(tsResult);
    meResult->setReadOnly(true);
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
    status->addWidget(ProgressBar1, 1);
    status->addWidget(btnStop);
    root->addLayout(status);

    connect(btnExecute, &QPushButton::clicked, this, [this] { btnExecuteClick(); });
    connect(btnLoadWhere, &QPushButton::clicked, this, [this] { btnLoadWhereClick(); });
    connect(btnStop, &QPushButton::clicked, this, [this] { RequestStop(); });
}

// ----- initialisation and the call record

bool TfrmBatch::connectBatch()
{
    try {
        BatchConnect.close();
        BatchConnect.setConnectionString(
            dm->MyConnectionString.isEmpty() ? dm->ADOConnection1.connectionString() : dm->MyConnectionString);
        BatchConnect.open();
        if (Glb->SQLType != dtACCESS && !dm->DBName.isEmpty())
            BatchConnect.execute(u" USE ["_s + QString(dm->DBName).replace(u"]"_s, u"]]"_s) + u']');
        return true;
    } catch (const std::exception &e) {
        ShowMessage(u"XXX 公司別資料庫連結失敗:"_s + dm->DBName + u' ' + plat::errorText(e));
        return false;
    }
}

bool TfrmBatch::Init()
{
    if (!connectBatch())
        return false;
    FHaveMainSQL = true;
    FCommits = FRollBacks = FErrors = FWarnings = 0;
    DateType = QString::number(Glb->DateKind);
    DateSign = Glb->DateSymbol;
    PageControl1->setCurrentWidget(ts01);
    return TfrmBase::Init();
}

void TfrmBatch::FormShow()
{
    TfrmBase::FormShow();
    if (!CallWork || CallWork->action.compare(u"Execute"_s, Qt::CaseInsensitive) != 0)
        return;
    // The call is served once: the record must not drive the next form opened.
    const QString options = CallWork->defaultValue;
    CallWork->action.clear();
    JobOptions::apply(*dm, this, options, u"BatchOption"_s);
    DoExecuteBatch(true, false);
    close();
}

void TfrmBatch::closeEvent(QCloseEvent *event)
{
    if (m_running) {
        RequestStop();
        event->ignore();
        return;
    }
    TfrmBase::closeEvent(event);
}

void TfrmBatch::setRequiredFields(const QString &xNames)
{
    for (const QString &name : m_requiredFields.split(u',', Qt::SkipEmptyParts))
        if (ConditionControl *control = JobOptions::findControl(this, name))
            control->setRequired(false);
    m_requiredFields = xNames;
    for (const QString &name : m_requiredFields.split(u',', Qt::SkipEmptyParts))
        if (ConditionControl *control = JobOptions::findControl(this, name))
            control->setRequired(true);
}

TDataSet *TfrmBatch::FindDataSet(const QString &xName)
{
    for (TADOQuery *query : { &qryMain, &qryTemp, &qryOther })
        if (query->name.compare(xName, Qt::CaseInsensitive) == 0)
            return query;
    return nullptr;
}

// ----- the driver

bool TfrmBatch::DoExecuteBatch(bool xClearResult, bool)
{
    if (m_running)
        return false;
    RunScope scope(m_running, btnStop);
    m_stopRequested = false;
    // A job started as a program of its own by the dispatcher writes its own queue row.
    const QString queueKey = CallWork && CallWork->isCallOtherWork ? CallWork->batchMessage : QString();
    if (xClearResult)
        clearResult();
    FCommits = FRollBacks = FErrors = FWarnings = 0;
    FStartTime = plat::now();
    if (!ExtractOption()) {
        ShowMessage(u"條件解析錯誤!"_s);
        addResult(u"XXX 條件解析錯誤!"_s);
        FErrors = int(resultText().count(u"XXX"_s));
        copyToCallWork();
        return false;
    }
    plat::messages().setWaitCursor(true);
    try {
        MakeMainSQL();
    } catch (const plat::Abort &) {
        copyToCallWork();
        return false;
    } catch (const std::exception &e) {
        addResultError(plat::errorText(e));
        copyToCallWork();
        return false;
    }
    SaveConditions();
    PageControl1->setCurrentWidget(tsResult);
    if (FHaveMainSQL && plat::trim(qryMain.sqlText()).isEmpty()) {
        addResult(u"未指定SQL命令"_s);
        copyToCallWork();
        return false;
    }
    bool ok = true;
    try {
        if (FHaveMainSQL)
            runPerRow();
        else
            runFree();
    } catch (const plat::Abort &) {
        ok = false;
    } catch (const std::exception &e) {
        ok = false;
        addResultError(plat::errorText(e));
    }
    finishRun(queueKey);
    return ok;
}

void TfrmBatch::runFree()
{
    OnBatchEnter();
    SelfBatch();
    OnBatchExit();
}

void TfrmBatch::runPerRow()
{
    expandMacros(qryMain, Glb->SYSDBName, dm->DBName);
    qryMain.open();
    qryMain.first();
    OnBatchEnter();
    if (qryMain.isEmpty()) {
        addResult(MsgStr(u"B"_s, u"100017"_s, u"無符合之資料!!"_s));
        return;
    }
    StatusStart(0, PRID, qryMain.recordCount(), 0);
    for (qryMain.first(); !qryMain.eof(); qryMain.next()) {
        keepWindowAlive();
        if (m_stopRequested) {
            addResultWarning(LangText(u"使用者中斷執行!"_s, u"Stopped by the user!"_s));
            break;
        }
        try {
            if (BeforeOneBatch()) {
                OnOneBatch();
                AfterOneBatch();
            }
        } catch (const std::exception &e) {
            addResultError(u"BeforeOneBatch or AfterOneBatch Error!!"_s + plat::errorText(e));
        }
        StatusProcess();
    }
    ProgressBar1->setVisible(false);
    OnBatchExit();
}

void TfrmBatch::OnOneBatch()
{
    BatchConnect.beginTrans();
    try {
        DoOneBatch();
        BatchConnect.commitTrans();
        if (FIsAffected)
            ++FCommits;
    } catch (const std::exception &e) {
        if (BatchConnect.inTransaction())
            BatchConnect.rollbackTrans();
        ++FRollBacks;
        addResultError(u" OnOneBatch RollBack !!"_s + plat::errorText(e));
    }
}

bool TfrmBatch::DoOtherBatch()
{
    BatchConnect.beginTrans();
    try {
        OtherBatch();
        BatchConnect.commitTrans();
        ++FCommits;
        return true;
    } catch (const std::exception &e) {
        if (BatchConnect.inTransaction())
            BatchConnect.rollbackTrans();
        ++FRollBacks;
        addResult(u"XXX DoOtherBatch RollBack !!"_s + plat::errorText(e));
        return false;
    }
}

void TfrmBatch::finishRun(const QString &xQueueKey)
{
    const QString conditions = conditionText();
    if (!conditions.isEmpty())
        addResult(conditions);
    const QString text = resultText();
    FErrors = int(text.count(u"XXX"_s));
    FWarnings = int(text.count(u"WWW"_s));
    const QString endTime = plat::now().toString(u"hh:mm:ss"_s);
    addResult(FStartTime.toString(u"hh:mm:ss"_s) + u'~' + endTime + u" 處理結果 成功(Commits): "_s
        + QString::number(FCommits) + u" 筆, 失敗(RollBacks): "_s + QString::number(FRollBacks) + u" 筆,錯誤:"_s
        + QString::number(FErrors) + u"個,警告:"_s + QString::number(FWarnings) + u"個"_s);
    addResult(u"========["_s + u"批次完成:"_s + windowTitle() + u']' + QString(30, u'='));
    copyToCallWork();
    if (!xQueueKey.isEmpty())
        updateOwnQueueRow(xQueueKey);
    if (chkLog->isChecked() && !dm->SetSysmsg(PRID, FCompanyID, FUserID, Glb->ComputerName, resultText()))
        addResult(u"寫入訊息檔有誤(SYS.SYSMSG)"_s);
}

void TfrmBatch::copyToCallWork()
{
    if (!CallWork)
        return;
    CallWork->commits = FCommits;
    CallWork->rollbacks = FRollBacks;
    CallWork->errors = FErrors;
    CallWork->warnings = FWarnings;
    CallWork->batchMessage = resultText();
}

// The queue row of the key "KA001=<date>,KA002=<time>": finished, with the counts.
void TfrmBatch::updateOwnQueueRow(const QString &xQueueKey)
{
    QString date, time;
    for (const QString &part : xQueueKey.split(u',')) {
        const QString item = plat::trim(part);
        if (item.startsWith(u"KA001=", Qt::CaseInsensitive))
            date = item.mid(6);
        else if (item.startsWith(u"KA002=", Qt::CaseInsensitive))
            time = item.mid(6);
    }
    if (date.isEmpty())
        return;
    dm->ScheduleLog(date, time, PRID, u"批次"_s, resultText(), 9, FErrors, FWarnings);
    TADOQuery update(&dm->ADOConnection1);
    dm->JustDoSQL(&update,
        u" UPDATE ##SYSKA SET KA017=:KA017,KA018=:KA018 WHERE KA001=:KA001 AND KA002=:KA002 AND KA003=:KA003 "
        u"AND KA004=:KA004 "_s,
        QVariantList { FCommits, FRollBacks, date, time, dm->DBName, PRID }, 0, false, false);
}

QString TfrmBatch::conditionText()
{
    QStringList parts;
    for (ConditionControl *control : ConditionControls())
        if (control->tag() == 0)
            parts.append(control->caption() + u'=' + JobOptions::optionValue(*dm, control));
    return parts.isEmpty() ? QString() : u"條件:"_s + parts.join(u", "_s);
}

void TfrmBatch::keepWindowAlive()
{
    if (isVisible())
        QCoreApplication::processEvents(QEventLoop::ExcludeSocketNotifiers);
}

// ----- the hooks' base behaviour

bool TfrmBatch::ExtractOption()
{
    return CheckRequiredControls(m_requiredFields);
}

void TfrmBatch::MakeMainSQL()
{
    FFinalMessage.clear();
    FCommits = FRollBacks = FErrors = FWarnings = 0;
}

void TfrmBatch::OnBatchEnter()
{
    FStartTime = plat::now();
}

bool TfrmBatch::BeforeOneBatch()
{
    FIsAffected = true;
    return true;
}

// ----- services of the jobs

void TfrmBatch::TransSqlCommand(const QString &xQueryName)
{
    const bool all = xQueryName.compare(u"All"_s, Qt::CaseInsensitive) == 0;
    for (TADOQuery *query : { &qryMain, &qryTemp, &qryOther })
        if (all || query->name.compare(xQueryName, Qt::CaseInsensitive) == 0)
            expandMacros(*query, Glb->SYSDBName, dm->DBName);
}

QString TfrmBatch::GetSystemValue(const QString &xName)
{
    int number = -1;
    const QString name = plat::trim(xName);
    if (name.size() != 6 || !name.startsWith(u"SYS", Qt::CaseInsensitive) || !plat::tryStrToInt(name.mid(3), number)
        || number < 0)
        return QString();
    return Glb->SysValue.value(number);
}

QString TfrmBatch::MsgStr(const QString &xType, const QString &xCodeID, const QString &xDefault)
{
    return dm->MsgStr(xType, xCodeID, xDefault);
}

bool TfrmBatch::CheckIllegalData(TDataSet *xQuery, const QString &xFields)
{
    for (const QString &name : xFields.split(u',', Qt::SkipEmptyParts)) {
        const TField *field = xQuery->findField(plat::trim(name));
        if (field && plat::trim(field->asString()).isEmpty())
            return true;
    }
    return false;
}

void TfrmBatch::StatusStart(int, const QString &, int xMax, int xMin)
{
    ProgressBar1->setRange(xMin, xMax);
    ProgressBar1->setValue(xMin);
    ProgressBar1->setVisible(true);
}

void TfrmBatch::StatusProcess()
{
    ProgressBar1->setValue(ProgressBar1->value() + 1);
}

// ----- buttons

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
    const QString options = JobOptions::toXml(*dm, this, u"BatchOption"_s);
    if (dm->SYSKA_Insert(NowDate(), NowHM4(), FDBName, PRID, u"批次"_s, FUserID, options, QString(), QString(),
            QString(), Is3Tier))
        ShowMessage(u"OK"_s);
    else
        ShowMessage(u"新增派班失敗!"_s);
}

void TfrmBatch::btnScheduleJobClick()
{
    CallWorkInsert(u"SYSAI85"_s, QString(),
        u"PROGID="_s + PRID + u"||PARAM1="_s + JobOptions::toXml(*dm, this, u"BatchOption"_s), true);
}
