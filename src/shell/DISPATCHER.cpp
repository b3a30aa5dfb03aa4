/*
 * Shows the job queue in tabbed lists and runs its rows through a DispatcherQueue, either from the
 * buttons or by polling. prepareLists writes the statements, OpenList reads one list, and a page
 * change reads the list of the page now in front. A run started here goes through runInQueue,
 * while watchJob ties the running job to the window for its lines, progress, stop button and
 * input. Since the window takes input during a job, m_inJob and m_job bar a second run and an
 * early close, and m_listWaits and m_closeAfterRun hold such requests until they can be met. The
 * pages must be built before the queue starts polling, and the statements prepared before a list
 * can open.
 */
#include "shell/DISPATCHER.h"

#include "controls/DBGrid.h"
#include "controls/EditControls.h"
#include "core/CallWork.h"
#include "core/Global.h"
#include "core/Messages.h"
#include "core/TextUtils.h"
#include "data/dmBase.h"
#include "forms/FormRegistry.h"
#include "forms/frmBatch.h"
#include "jobs/BatchJob.h"
#include "platform/Clock.h"
#include "platform/Codepage.h"
#include "platform/DurableFile.h"
#include "platform/Errors.h"
#include "platform/MessageService.h"
#include "platform/NumberText.h"
#include "platform/Paths.h"
#include "platform/Process.h"
#include "platform/TrimText.h"
#include "platform/db/SqliteSession.h"
#include "shell/DispatcherLists.h"
#include "shell/JobFormOpener.h"

#include <QAction>
#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QScreen>
#include <QSplitter>
#include <QTabWidget>
#include <QTableWidget>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;
using dispatch::QueueList;

namespace {

const QString kDispatcherCode = u"DISPATCHER"_s;
// How often the window paints within a statement of a row's job.
constexpr int kDispatcherPumpMs = 50;
// The four columns that pick out one queue row. Callers bind date, time, company and program in
// this order.
const QString kKeyWhere = u" WHERE KA001=:KA001 AND KA002=:KA002 AND KA003=:KA003 AND KA004=:KA004 "_s;

QString rowText(const TDataSet &xRow, const QString &xName)
{
    // A column the list does not have gives empty text instead of an error, so the lists can share
    // the row buttons.
    const TField *field = xRow.findField(xName);
    return field ? field->asString() : QString();
}

// A command-line argument as a command file reads it: quoted when it holds blanks or special characters.
QString commandArgument(const QString &xArgument)
{
    static const QString special = u" \t&|<>^()%!\""_s;
    // An empty argument counts as not plain and becomes a pair of quotes; otherwise it would
    // vanish from the command line and the ones after it would move up. A quote inside is doubled:
    // a"b becomes "a""b".
    bool plain = !xArgument.isEmpty();
    for (const QChar c : xArgument)
        plain = plain && !special.contains(c);
    return plain ? xArgument : u'"' + QString(xArgument).replace(u"\""_s, u"\"\""_s) + u'"';
}

} // namespace

TfrmDispatcher::TfrmDispatcher(QWidget *parent, TdmBase *xDm) : TfrmBaseQry(parent, xDm)
{
    // Appended to PRID to name the settings section that LoadPrid and SavePrid share.
    FSubId = u"0"_s;
    setWindowTitle(u"派班與工作佇列(VARivovazode)"_s);
    // It works off the queue by itself, with or without a screen.
    setProperty("unattended", true);
    // qryClaim shows no list: it carries the delete and update statements of the row buttons, so
    // the list being looked at keeps its own statement.
    for (TADOQuery *list : { &qryWait, &qryMain, &qryReport, &qrySYSSE, &qryClaim })
        list->connection = &connMaster;
    qryWait.name = u"qryWait"_s;
    qryMain.name = u"qryMain"_s;
    qryReport.name = u"qryReport"_s;
    qrySYSSE.name = u"qrySYSSE"_s;
    // Comes before the queue, because the polling condition below reads chkAuto, which is created
    // here.
    buildPages();
    m_queue = std::make_unique<DispatcherQueue>(dm);
    m_queue->OnResult = [this](const QString &line) { addResult(line); };
    m_queue->OnError = [this](const QString &line) { addResultError(line); };
    m_queue->OnJob = [this](BatchJob *xJob) { watchJob(xJob); };
    // A report is drawn by the report program, opened by its code.
    m_queue->RunReport = [this](const QString &progID, const QString &caption, const QString &options,
                             const QString &fileName, QString &msg) {
        return CallWorkPrint(kDispatcherCode, QString(), progID, caption, options, msg, fileName);
    };
    // The queue polls on its own while "自動定時處理" is ticked and no job of this form runs.
    m_queue->OnTicked = [this](bool) {
        showHeld();
        refreshDue();
    };
    // The condition is asked again at poll time, so unticking the box or starting a row by hand
    // holds polling back without stopping the timer.
    m_queue->startPolling(10000, [this] { return chkAuto->isChecked() && !m_inJob; });
    TimerSYSSE = new QTimer(this);
    // 1800000 milliseconds are 30 minutes.
    TimerSYSSE->setInterval(1800000);
    connect(TimerSYSSE, &QTimer::timeout, this, [this] { TimerSYSSETimer(); });
    TimerSYSSE->start();
}

TfrmDispatcher::~TfrmDispatcher()
{
    TimerSYSSE->stop();
    // These handlers refer to widgets of the form, so they are taken off before anything is torn
    // down.
    for (TADOQuery *list : { &qryWait, &qryMain, &qryReport, &qrySYSSE })
        list->afterScroll = nullptr;
    // Child widgets are destroyed after this class's own members, so a grid left attached would
    // outlive its query. The two grids named below are skipped.
    for (TztDBGrid *grid : findChildren<TztDBGrid *>())
        if (grid != grdResult && grid != grdFooter)
            grid->setDataSet(nullptr);
}

// ----- layout

QWidget *TfrmDispatcher::listPage(
    const QString &xCaption, TADOQuery *xList, QTableWidget *&xGrid, QWidget *xButtons)
{
    auto *page = new QWidget(PageControl1);
    auto *layout = new QVBoxLayout(page);
    layout->addWidget(xButtons);
    layout->addWidget(dispatch::listWithOptions(page, *dm, xList, xGrid), 1);
    // Inserting at the index of tsSystem puts the page just before it, so the pages stand in the
    // order in which they are added.
    PageControl1->insertTab(PageControl1->indexOf(tsSystem), page, xCaption);
    return page;
}

void TfrmDispatcher::buildPages()
{
    auto button = [](QWidget *parent, const QString &caption, const auto &onClick) {
        auto *b = new QPushButton(caption, parent);
        // The parent is the context of the connection: when it is destroyed, the click handler
        // goes with it.
        QObject::connect(b, &QPushButton::clicked, parent, onClick);
        return b;
    };
    // Moves the given widgets into one bar; the stretch at the end keeps them together at the
    // left.
    auto row = [this](std::initializer_list<QWidget *> widgets) {
        auto *bar = new QWidget(this);
        auto *layout = new QHBoxLayout(bar);
        layout->setContentsMargins(0, 0, 0, 0);
        for (QWidget *w : widgets) {
            w->setParent(bar);
            layout->addWidget(w);
        }
        layout->addStretch();
        return bar;
    };

    // Tool bar
    auto *tools = new QToolBar(this);
    QAction *btnSYSKA = tools->addAction(u"定時工作查詢"_s);
    btnSYSKA->setObjectName(u"btnSYSKA"_s);
    connect(btnSYSKA, &QAction::triggered, this, [this] { btnSYSKAClick(); });
    btnStop = tools->addAction(u"停止"_s);
    btnStop->setObjectName(u"btnStop"_s);
    btnStop->setVisible(false);
    connect(btnStop, &QAction::triggered, this, [this] {
        // m_job is null between rows. The click asks the job to stop and does not wait for it.
        if (m_job)
            m_job->RequestStop();
    });
    // The row that runs, below the pages.
    pnlRun = new QWidget(this);
    pnlRun->setObjectName(u"pnlRun"_s);
    auto *runLayout = new QVBoxLayout(pnlRun);
    runLayout->setContentsMargins(0, 0, 0, 0);
    auto *runTitle = new QHBoxLayout;
    lblRun = new QLabel(pnlRun);
    lblRun->setObjectName(u"lblRun"_s);
    pbRun = new QProgressBar(pnlRun);
    pbRun->setObjectName(u"pbRun"_s);
    pbRun->setVisible(false);
    runTitle->addWidget(lblRun);
    runTitle->addWidget(pbRun, 1);
    runLayout->addLayout(runTitle);
    meRun = new QPlainTextEdit(pnlRun);
    meRun->setObjectName(u"meRun"_s);
    meRun->setReadOnly(true);
    // Beyond 1000 lines the oldest are dropped, so a talkative job cannot grow the box without
    // limit.
    meRun->setMaximumBlockCount(1000);
    // Room for six lines: with a line spacing of 16 and a frame of 1 this is 96 + 2 + 8 = 106
    // pixels.
    meRun->setFixedHeight(meRun->fontMetrics().lineSpacing() * 6 + 2 * meRun->frameWidth() + 8);
    runLayout->addWidget(meRun);
    pnlRun->setVisible(false);
    // The tool bar goes in first and shifts the pages down; asking for the index of PageControl1
    // afterwards still puts the run panel right below them.
    if (auto *root = qobject_cast<QVBoxLayout *>(layout())) {
        root->insertWidget(0, tools);
        root->insertWidget(root->indexOf(PageControl1) + 1, pnlRun);
    }

    // Conditions
    auto *form = new QFormLayout;
    chkAuto = new QCheckBox(u"自動定時處理"_s, ts01);
    chkAuto->setObjectName(u"chkAuto"_s);
    // Stays unticked and locked unless Init finds that the program was started as dispatcher, so a
    // window opened in another way does not poll.
    chkAuto->setEnabled(false);
    form->addRow(chkAuto);
    cboTopN = new QComboBox(ts01);
    cboTopN->setObjectName(u"cboTopN"_s);
    cboTopN->addItems({ u"50"_s, u"100"_s, u"150"_s, u"500"_s, u"1000"_s });
    form->addRow(u"顯示筆數"_s, cboTopN);
    KA004 = ZtAddFieldRow(form, new TZTBtnEdit(ts01), nullptr, QString(), u"程式代號"_s, u"KA004"_s);
    KA004->AMainTable = u"ADMMB"_s;
    KA004->AItem = u"W01"_s;
    auto *choices = new QWidget(ts01);
    auto *choiceRow = new QHBoxLayout(choices);
    choiceRow->setContentsMargins(0, 0, 0, 0);
    // The button ids follow the order of the captions: 0 handles all programs, 1 only the listed
    // ones, 2 all but the listed ones. IsOnly returns the id and SavePrid stores it, so reordering
    // the captions would change the meaning of saved settings.
    rdoIsOnly = new QButtonGroup(this);
    int id = 0;
    for (const QString &caption : { u"處理全部"_s, u"只處理"_s, u"不處理"_s }) {
        auto *radio = new QRadioButton(caption, choices);
        rdoIsOnly->addButton(radio, id++);
        choiceRow->addWidget(radio);
    }
    rdoIsOnly->button(0)->setChecked(true);
    form->addRow(u"條件"_s, choices);
    mePRID = new QPlainTextEdit(ts01);
    mePRID->setObjectName(u"mePRID"_s);
    form->addRow(u"程式代號(每行一個)"_s, mePRID);
    conditionLayout()->addLayout(form);

    // The due list is the base's result page.
    PageControl1->setTabText(PageControl1->indexOf(tsResult), u"未執行工作"_s);
    auto *duePage = qobject_cast<QVBoxLayout *>(tsResult->layout());
    duePage->insertWidget(0,
        row({ button(this, u"立即執行"_s, [this] { btnDoItClick(); }),
            button(this, u"刪除"_s, [this] { DeleteRow(&qryDue); }),
            button(this, u"重新整理"_s, [this] { OpenList(&qryDue); }),
            button(this, u".BAT"_s, [this] { btnMakeBatClick(); }),
            button(this, u"存設定"_s, [this] { btnSavePridClick(); }) }));
    lblHeld = new QLabel(tsResult);
    lblHeld->setObjectName(u"lblHeld"_s);
    lblHeld->setStyleSheet(u"color: red;"_s);
    lblHeld->setWordWrap(true);
    lblHeld->hide();
    // Index 1 lies between the button row just inserted at 0 and the list.
    duePage->insertWidget(1, lblHeld);
    sgResult = new QTableWidget(tsResult);
    duePage->addWidget(sgResult);
    // As the cursor moves, the table beside the list follows with the options of the current row.
    qryDue.afterScroll = [this](TDataSet &) { dispatch::showRowOptions(*dm, sgResult, qryDue); };

    tsMain = listPage(u"已執行工作"_s, &qryMain, sgMain,
        row({ button(this, u"改未執行"_s, [this] { ResetRow(&qryMain); }),
            button(this, u"刪除"_s, [this] { DeleteRow(&qryMain); }),
            button(this, u"重新整理"_s, [this] { OpenList(&qryMain); }) }));
    tsWait = listPage(u"預定執行工作"_s, &qryWait, sgWait,
        row({ button(this, u"立即執行"_s, [this] { btnDoDispitacher2Click(); }),
            button(this, u"刪除"_s, [this] { DeleteRow(&qryWait); }),
            button(this, u"重新整理"_s, [this] { OpenList(&qryWait); }) }));
    tsSYSSE = listPage(u"定時工作(週期性)"_s, &qrySYSSE, sgSYSSE,
        row({ button(this, u"重新整理"_s, [this] { OpenList(&qrySYSSE); }) }));
    tsReport = listPage(u"報表"_s, &qryReport, sgReport,
        row({ button(this, u"改未執行"_s, [this] { ResetRow(&qryReport); }),
            button(this, u"開報表"_s, [this] { btnOpenReportClick(&qryReport); }),
            button(this, u"重新整理"_s, [this] { OpenList(&qryReport); }) }));

    tsMail = new QWidget(PageControl1);
    auto *mail = new QFormLayout(tsMail);
    edSendMail = new QLineEdit(tsMail);
    edAdminMail = new QLineEdit(tsMail);
    edTo = new QLineEdit(tsMail);
    mail->addRow(u"sendMailServer:"_s, edSendMail);
    mail->addRow(u"admin mail"_s, edAdminMail);
    mail->addRow(u"to:"_s, edTo);
    mail->addRow(button(this, u"MAIL"_s, [this] { BitBtn1Click(); }));
    PageControl1->insertTab(PageControl1->indexOf(tsSystem), tsMail, u"mail test"_s);

    // Connected after the pages are in place, so building them does not set off the reading of
    // lists.
    connect(PageControl1, &QTabWidget::currentChanged, this, [this] { PageControl1Change(); });
}

// ----- life cycle

bool TfrmDispatcher::Init()
{
    const bool result = TfrmBaseQry::Init();
    // Restores the saved program filter before prepareLists can read it from the controls.
    LoadPrid();
    // Being started as dispatcher is what switches automatic running on; the user may still untick
    // the box.
    if (dispatch::startedAsDispatcher()) {
        chkAuto->setChecked(true);
        chkAuto->setEnabled(true);
    }
    IsReBuildSQL = true;
    edAdminMail->setText(Glb->AdminMail);
    edSendMail->setText(Glb->SendMainServer);
    // This may fire PageControl1Change. As long as qryWait has no statement, OpenList returns at
    // once and nothing is read.
    PageControl1->setCurrentWidget(tsWait);
    return result;
}

void TfrmDispatcher::FormShow()
{
    TfrmBaseQry::FormShow();
    // DoMyQuery reads the due list, then the page in front reads its own. An Abort from either is
    // swallowed, so the window still gets its size below.
    try {
        DoMyQuery();
        PageControl1Change();
    } catch (const plat::Abort &) {
    }
    // Opened on the desktop or in the main window: as large as its tabs and due list want, within either.
    auto *frame = qobject_cast<QMdiSubWindow *>(parentWidget());
    // Inside a main window the limit is the visible part of its area; otherwise it is the free
    // part of the screen.
    QMdiArea *area = frame ? frame->mdiArea() : nullptr;
    const QSize border
        = frame ? frame->size() - size() : (isWindow() ? frameGeometry().size() - size() : QSize());
    QSize room = area ? area->viewport()->size() : screen()->availableGeometry().size();
    // A window not yet placed has no frame: its title bar's room is kept.
    room -= border.isValid() && !border.isEmpty() ? border : QSize(16, 48);
    const QSize wanted = defaultSize(room);
    // Resized by the difference, so the frame keeps its border: a frame of 616 around a form of
    // 600 that wants 900 becomes 916 wide.
    if (frame)
        frame->resize(frame->size() + (wanted - size()));
    else if (isWindow())
        resize(wanted);
}

QSize TfrmDispatcher::defaultSize(const QSize &xRoom) const
{
    // The left and right margins of a layout, or 0 where there is none.
    const auto across = [](const QLayout *xLayout) {
        return xLayout ? xLayout->contentsMargins().left() + xLayout->contentsMargins().right() : 0;
    };
    // The due list whole: its row titles, its columns, its frame and a vertical scroll bar.
    const QHeaderView *rows = grdResult->verticalHeader();
    // Relies on the column widths being settled: FormShow reads the due list first, and OpenList
    // then calls fitDueColumns.
    const int list = (rows->isHidden() ? 0 : rows->sizeHint().width())
        + grdResult->horizontalHeader()->length() + 2 * grdResult->frameWidth()
        + style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    // The page's frame within the tabs.
    const int pane = 2 * style()->pixelMetric(QStyle::PM_DefaultFrameWidth) + 8;
    // The wider of the list and the row of tab titles decides, so neither is cut while there is
    // room.
    const int pages
        = std::max(list + across(tsResult->layout()), PageControl1->tabBar()->sizeHint().width()) + pane;
    const int width = pages + across(layout());
    // At least 640 high, but the room wins: a hint of 500 gives 640, and 600 if the room is only
    // 600 high.
    const int height = std::max(sizeHint().height(), 640);
    return QSize(std::min(width, xRoom.width()), std::min(height, xRoom.height()));
}

void TfrmDispatcher::fitDueColumns()
{
    QHeaderView *columns = grdResult->horizontalHeader();
    grdResult->resizeColumnsToContents();
    // A long value (the options, a mail address) is cut: its row's options stand beside the list.
    const int widest = fontMetrics().horizontalAdvance(u'0') * 24;
    for (int i = 0; i < columns->count(); ++i)
        if (columns->sectionSize(i) > widest)
            columns->resizeSection(i, widest);
}

void TfrmDispatcher::prepareLists()
{
    const QString company = dispatch::companyCondition(FDBName);
    QString box;
    // Adds the condition of the KA004 field to box. The waiting, run and report lists use it; the
    // due list goes by the program filter instead.
    KA004->AddWhere(box, u"KA004"_s, u"="_s);
    // Built from the radio choice and the codes in mePRID, one code a line. It may come out empty,
    // hence the test before " and " is put in front of it.
    const QString filter = dispatch::programFilter(IsOnly(), mePRID->toPlainText().split(u'\n'));
    const int top = plat::strToIntDef(cboTopN->currentText(), 50);
    PrepareSQL(&qryDue,
        dispatch::queueListSql(
            QueueList::Due, top, company + (filter.isEmpty() ? QString() : u" and "_s + filter), false));
    // The queue gets the same database, filter and row limit as the due list, so polling works by
    // the settings the user sees. A change in the controls reaches both at the next query.
    m_queue->setDueList(FDBName, IsOnly(), mePRID->toPlainText().split(u'\n'), top);
    PrepareSQL(&qryWait, dispatch::queueListSql(QueueList::Wait, top, company + box, false));
    PrepareSQL(&qryMain, dispatch::queueListSql(QueueList::Run, top, company + box, false));
    PrepareSQL(&qryReport, dispatch::queueListSql(QueueList::Report, top, company + box, false));
    PrepareSQL(&qrySYSSE, dispatch::scheduleListSql(FDBName));
}

bool TfrmDispatcher::DoMyQuery()
{
    if (!TfrmBaseQry::DoMyQuery())
        return false;
    // Their statements are about to be replaced. They stay closed until their page is shown or
    // refreshed; the due list alone is opened here.
    for (TADOQuery *list : { &qryWait, &qryMain, &qryReport, &qrySYSSE })
        list->close();
    prepareLists();
    return OpenList(&qryDue);
}

bool TfrmDispatcher::OpenList(TADOQuery *xList)
{
    // True until prepareLists has run; an early page change ends here without an error.
    if (plat::trim(xList->sqlText()).isEmpty())
        return false;
    // The due and waiting statements take the present time as their one parameter, fetched anew at
    // each opening; the other lists take none. A new list depending on the time must be added
    // here.
    const bool timed = xList == &qryDue || xList == &qryWait;
    if (!RunSQL(xList, timed ? QVariantList { dispatch::nowDT() } : QVariantList {}, 0, true))
        return false;
    SetStatusPanel(1, QString::number(xList->recordCount()));
    if (xList == &qryDue)
        fitDueColumns();
    if (xList == &qryWait || xList == &qryMain || xList == &qrySYSSE)
        SetMyDisplayLabel(xList, SQLDisplay);
    // Called by hand so that the options shown beside the grid belong to the list just read and
    // not to the one before.
    if (xList->afterScroll)
        xList->afterScroll(*xList);
    return true;
}

void TfrmDispatcher::PageControl1Change()
{
    // A page shown within a statement of a row reads its list once the statement has ended.
    if (plat::db::pumping()) {
        // Opening a query inside another statement is avoided: the wish is noted, and runInQueue
        // or the job's idle handler repeats the page change later.
        m_listWaits = true;
        return;
    }
    // Pages without a list, such as the mail test, give null and are left alone.
    QWidget *page = PageControl1->currentWidget();
    TADOQuery *list = page == tsResult ? &qryDue
        : page == tsWait               ? &qryWait
        : page == tsMain               ? &qryMain
        : page == tsReport             ? &qryReport
        : page == tsSYSSE              ? &qrySYSSE
                                       : nullptr;
    if (!list)
        return;
    try {
        OpenList(list);
    } catch (const plat::Abort &) {
    }
}

void TfrmDispatcher::DoSYSSE_ReCheck()
{
    OpenList(&qrySYSSE);
}

void TfrmDispatcher::TimerSYSSETimer()
{
    // Within a statement of a job run from its form: the list waits for the next tick.
    if (plat::db::pumping())
        return;
    try {
        OpenList(&qrySYSSE);
        DoSYSSE_ReCheck();
    } catch (const plat::Abort &) {
    } catch (const std::exception &e) {
        // Goes to the result lines without a message box, since nobody may be there to close one
        // when the timer fires.
        addResultError(plat::errorText(e));
    }
}

void TfrmDispatcher::refreshDue()
{
    // The list shows the rows still due.
    try {
        // Runs after a poll of the queue, so an error is written down here and does not travel
        // back into the queue's callback.
        OpenList(&qryDue);
    } catch (const plat::Abort &) {
    } catch (const std::exception &e) {
        addResultError(plat::errorText(e));
    }
}

bool TfrmDispatcher::runGuarded(TADOQuery *xList)
{
    // An Abort ends the run silently; other errors go both to the result lines and to a box.
    // Either way the caller gets false, the same as for a row that did not run.
    try {
        return DoDispatcher(xList);
    } catch (const plat::Abort &) {
    } catch (const std::exception &e) {
        addResultError(plat::errorText(e));
        ShowMessage(plat::errorText(e));
    }
    return false;
}

// ----- settings

int TfrmDispatcher::IsOnly() const
{
    // With no button checked the group answers -1, which becomes 0.
    return std::max(0, rdoIsOnly->checkedId());
}

void TfrmDispatcher::SetIsOnly(int xIndex)
{
    // A value outside 0 to 2, as an edited settings file may hold, falls back to 0.
    if (QAbstractButton *b = rdoIsOnly->button(xIndex >= 0 && xIndex <= 2 ? xIndex : 0))
        b->setChecked(true);
}

void TfrmDispatcher::LoadPrid()
{
    const QString section = PRID + FSubId;
    SetIsOnly(plat::strToIntDef(ReadProgramIni(section, u"IsOnly"_s, u"0"_s), 0));
    const QString codes = ReadProgramIni(section, u"PRID"_s, QString());
    // Stored on one line with commas and shown one a line: A1,B2 becomes two lines. SavePrid does
    // the reverse, because a setting cannot span lines.
    mePRID->setPlainText(codes.isEmpty() ? QString() : codes.split(u',').join(u'\n'));
}

void TfrmDispatcher::SavePrid()
{
    const QString section = PRID + FSubId;
    WriteProgramIni(section, u"IsOnly"_s, QString::number(IsOnly()));
    WriteProgramIni(section, u"PRID"_s, mePRID->toPlainText().split(u'\n').join(u','));
}

// ----- running a job

QString TfrmDispatcher::rowKeyText(TDataSet &xRow) const
{
    // The fields go by the column titles of the list statements. If a title changes there, its
    // part here comes out empty, and the keys bound by DeleteRow and ResetRow no longer match the
    // row.
    return rowText(xRow, u"日期"_s) + u'-' + rowText(xRow, u"時間"_s) + u'-' + rowText(xRow, u"公司代號"_s)
        + u'-' + rowText(xRow, u"程式代號"_s);
}

bool TfrmDispatcher::DoDispatcher(TADOQuery *xList)
{
    // m_inJob matters because the window takes clicks between the steps of a job: a second press
    // of a run button ends here instead of starting a nested run.
    if (!xList || !xList->active() || xList->isEmpty() || m_inJob)
        return false;
    return runInQueue([this, xList] { return m_queue->runRow(*xList); });
}

bool TfrmDispatcher::runInQueue(const std::function<bool()> &xRun)
{
    m_inJob = true;
    // Runs on an exception too, so a failed row cannot leave the form locked. The flag is cleared
    // first and the close is queued, so closeEvent comes after this call has unwound and is not
    // refused again.
    const auto restart = qScopeGuard([this] {
        m_inJob = false;
        if (std::exchange(m_closeAfterRun, false))
            QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection);
    });
    const bool ran = xRun();
    // Done whether or not the row ran, since the queue may have changed what it holds back.
    showHeld();
    // Makes up for a page change that came in during a statement; by now the row has ended.
    if (std::exchange(m_listWaits, false))
        PageControl1Change();
    if (!ran)
        return false;
    // The row just run has left the due state, so the list is read again.
    OpenList(&qryDue);
    return true;
}

void TfrmDispatcher::watchJob(BatchJob *xJob)
{
    // Called with a job when a row starts and with null when it ends. The old job is kept to be
    // named below, so it must still exist when the null call comes.
    const BatchJob *ended = m_job;
    m_job = xJob;
    btnStop->setVisible(xJob != nullptr);
    // The pump of the previous job goes before a new one is made; with null, painting within
    // statements ends here.
    m_pump.reset();
    pbRun->setVisible(false);
    // The row's job by its code and caption, as a refused run names it.
    const auto named = [](const BatchJob *xRun) {
        // A caption that already holds the code stands alone: "Stock (AB01)" stays so, while
        // "Stock" with code AB01 becomes "AB01 Stock".
        return xRun->Caption.contains(u'(' + xRun->PRID + u')')
            ? plat::trim(xRun->Caption)
            : plat::trim(xRun->PRID + u' ' + xRun->Caption);
    };
    if (!xJob) {
        // Its lines stay in front until the next row.
        if (ended)
            lblRun->setText(LangText(u"執行結束: "_s, u"Ended: "_s) + named(ended));
        // A row of the timer's: the form asked to close meanwhile closes now.
        if (!m_inJob && std::exchange(m_closeAfterRun, false))
            QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection);
        return;
    }
    lblRun->setText(LangText(u"執行中: "_s, u"Running: "_s) + named(xJob));
    meRun->clear();
    pnlRun->setVisible(true);
    // Lives as long as the job is watched, so the window repaints even during one long statement.
    m_pump = std::make_unique<plat::db::StatementPump>([this] { pumpWindow(); }, kDispatcherPumpMs);
    // The line goes to the lasting result list and to the box of the current row, which is emptied
    // at the next start.
    xJob->OnResultLine = [this](const QString &xLine) {
        addResult(xLine);
        meRun->appendPlainText(xLine);
    };
    // The steps counted: beside the row's sign of life for other dispatchers, a bar.
    xJob->OnProgress = [this, beat = xJob->OnProgress](int xValue, int xMax) {
        // beat is the handler the job had before this one replaced it, captured before the
        // assignment. Without this call the row would stop reporting that it is alive.
        if (beat)
            beat(xValue, xMax);
        // A negative maximum hides the bar. A maximum of 0 sets the range 0 to 0, which Qt draws
        // as a busy bar without a percentage.
        pbRun->setVisible(xMax >= 0);
        if (xMax >= 0) {
            pbRun->setRange(0, xMax);
            pbRun->setValue(xValue);
        }
    };
    // A job that allows no stop between its steps is offered one while it waits (for
    // another run's turn, another's lock): otherwise the button says why it is not.
    const auto offerStop = [this](bool xWaiting) {
        // Reads m_job at the moment of the call, so the button follows the job now running and is
        // off when there is none.
        const bool stops = m_job && (xWaiting || m_job->AllowStop);
        btnStop->setEnabled(stops);
        btnStop->setToolTip(stops ? QString()
                                  : LangText(u"此作業執行中不能停止(等待其他作業或資料庫鎖定時可停止)"_s,
                                      u"This job cannot stop while it works (it can while it waits)"_s));
    };
    offerStop(false);
    xJob->OnWaitingTurn = offerStop;
    // Between its steps the window takes its input: "停止", and another form's 執行
    // (refused while the run goes on).
    xJob->OnIdle = [this] {
        // This can run other handlers of the form, a close among them, which is why closeEvent and
        // DoDispatcher check for a running job. A hidden window takes no input here.
        if (isVisible())
            QCoreApplication::processEvents(QEventLoop::ExcludeSocketNotifiers);
        // Between steps no statement of the row is open, so a page change that had to wait can now
        // read its list.
        if (std::exchange(m_listWaits, false))
            PageControl1Change();
    };
}

void TfrmDispatcher::closeEvent(QCloseEvent *event)
{
    // m_inJob stands for a row started from this form, m_job also for one started by polling.
    // Closing now would destroy the form while the job's handlers still point to it, so the job is
    // asked to stop and the close is repeated once it has ended.
    if (m_inJob || m_job) {
        m_closeAfterRun = true;
        if (m_job)
            m_job->RequestStop();
        event->ignore();
        return;
    }
    TfrmBaseQry::closeEvent(event);
}

// Within a statement of a row: what the window needs to paint, not the user's input.
void TfrmDispatcher::pumpWindow()
{
    PaintFormWithinStatement(this);
}

void TfrmDispatcher::showHeld()
{
    const QString &held = m_queue->held();
    lblHeld->setText(held.isEmpty() ? QString() : u"XXX "_s + held);
    lblHeld->setVisible(!held.isEmpty());
}

bool TfrmDispatcher::MyShowChild(const QString &xForm, bool xDialog)
{
    // Outside a run the form opens as usual. During one it is opened without a window, does its
    // work in FormShow and is released before this returns.
    if (!m_inJob)
        return TfrmBaseQry::MyShowChild(xForm, xDialog);
    // Takes the text in the last pair of brackets: Name(AB01) gives AB01. Without a proper pair
    // the whole text is the code.
    const qsizetype open = xForm.lastIndexOf(u'('), close = xForm.lastIndexOf(u')');
    const QString code = open >= 0 && close > open ? xForm.mid(open + 1, close - open - 1) : xForm;
    QPointer<TfrmBase> form = jobFormOpener().openHeadless(plat::trim(code));
    if (!form)
        return false;
    // Whatever happens, the job's form is gone afterwards.
    struct Release {
        QPointer<TfrmBase> &form;
        ~Release()
        {
            if (form) {
                // Closing may already delete the form. The QPointer is then null and the delete
                // below does nothing.
                form->close();
                delete form.data();
            }
        }
    } release { form };
    // A form with this Tag is not shown and counts as a failure; release still frees it.
    if (form->Tag == -1)
        return false;
    form->FormShow();
    return true;
}

// ----- row buttons

void TfrmDispatcher::DeleteRow(TADOQuery *xList)
{
    if (!xList->active() || xList->isEmpty())
        return;
    // A progress text beginning with 1 means the row is being worked on. This only sharpens the
    // question: the user may delete the row all the same.
    const bool running = rowText(*xList, u"處理進度"_s).startsWith(u'1');
    const QString question = running ? u"此工作進行中,確定要刪除?"_s : u"確定要刪除此工作?"_s;
    if (MessageDlg(rowKeyText(*xList) + u'\n' + question, plat::DialogType::Confirmation,
            { plat::mrNo, plat::mrYes }, 0)
        != plat::mrYes)
        return;
    try {
        // The key is read from the current row before the list is opened again, in the parameter
        // order of kKeyWhere.
        JustDoSQL(&qryClaim, u"DELETE ##SYSKA"_s + kKeyWhere,
            QVariantList { rowText(*xList, u"日期"_s), rowText(*xList, u"時間"_s),
                rowText(*xList, u"公司代號"_s), rowText(*xList, u"程式代號"_s) },
            0, true);
        OpenList(xList);
    } catch (const plat::Abort &) {
    }
}

void TfrmDispatcher::ResetRow(TADOQuery *xList)
{
    if (!xList->active() || xList->isEmpty())
        return;
    try {
        // Puts KA006 back to 0 and leaves the other columns alone. No question is asked, unlike
        // for a deletion.
        JustDoSQL(&qryClaim, u"UPDATE ##SYSKA SET KA006=0"_s + kKeyWhere,
            QVariantList { rowText(*xList, u"日期"_s), rowText(*xList, u"時間"_s),
                rowText(*xList, u"公司代號"_s), rowText(*xList, u"程式代號"_s) },
            0, true);
        OpenList(xList);
    } catch (const plat::Abort &) {
    }
}

void TfrmDispatcher::btnOpenReportClick(TADOQuery *xList)
{
    if (!xList->active() || xList->isEmpty())
        return;
    // The file's place is worked out from the row's date, time and program; nothing is drawn
    // again.
    const QString file = dispatch::reportFile(
        FDBName, rowText(*xList, u"日期"_s), rowText(*xList, u"時間"_s), rowText(*xList, u"程式代號"_s));
    QString error;
    // If the failure comes without a text, the file name is shown so that the user sees what could
    // not be opened.
    if (!plat::shell().open(file, {}, error))
        ShowMessage(error.isEmpty() ? file : error);
}

QString TfrmDispatcher::btnMakeBatClick()
{
    if (!qryDue.active() || qryDue.isEmpty() || !CallWork)
        return QString();
    // The shared call record is filled here because CommandLineSwitches builds the arguments from
    // it. The result is the path of the written file, or empty text if there is no row or a step
    // fails.
    CallWork->prId = rowText(qryDue, u"程式代號"_s);
    QString kind, folder;
    const QString module = dm->GetDLLName(CallWork->prId, kind, folder);
    CallWork->isCallOtherWork = true;
    CallWork->ownerPrId = kDispatcherCode;
    CallWork->defaultValue.clear();
    QString program;
    // A program with a folder of its own must exist there, or no file is written. Without a folder
    // it is taken from the directory of this program, with no such check.
    if (!plat::trim(folder).isEmpty()) {
        program = JoinPath(folder, module);
        if (!QFileInfo::exists(plat::paths::toLocal(program))) {
            ShowMessage(u"呼叫外部程式不存在:"_s + program);
            return QString();
        }
    } else {
        program = JoinPath(Glb->ExePath, module);
    }
    // Written in the form that DispatcherJobKey takes apart again: KA001=D,KA002=T.
    CallWork->batchMessage
        = u"KA001="_s + rowText(qryDue, u"日期"_s) + u",KA002="_s + rowText(qryDue, u"時間"_s);
    // A dispatcher call carries no password: the started program logs in with
    // the dispatcher's protected credential.
    const QStringList switches
        = CallWork->CommandLineSwitches(true, CallWork->prId, FDBName, FUserID, QString(), CallWork->action,
            CallWork->subAction, CallWork->defaultValue, CallWork->sqlWhere, kDispatcherCode);
    // Program and switches are quoted one by one, so a blank in a path does not split it when the
    // command file runs.
    QStringList line { commandArgument(program) };
    for (const QString &item : switches)
        line.append(commandArgument(item));
    // Must come before the record is cleared, as the file is named after its program code.
    const QString file = JoinPath(Glb->MyDataPath, CallWork->prId + u".BAT"_s);
    // The record served the command line only: a later program must not take it for its own call.
    ClearCallWork(CallWork);
    CallWork->isCallOtherWork = false;
    QString error;
    // The line is turned into ANSI bytes, and the file is replaced as a whole, so a failed write
    // leaves no half command line behind.
    if (!plat::saveFileAtomically(
            plat::paths::toLocal(file), plat::codepage::toAnsi(line.join(u' ')), error)) {
        addResultError(u"Cannot write "_s + file + u' ' + error);
        return QString();
    }
    return plat::paths::toLocal(file);
}

void TfrmDispatcher::btnSavePridClick()
{
    SavePrid();
    ShowMessage(u"OK"_s);
    close();
}

void TfrmDispatcher::btnSYSKAClick()
{
    if (!CallWork)
        return;
    // Cleared first, so no field of an earlier call reaches the schedule form. The condition 1=1
    // holds for each row and so narrows nothing.
    ClearCallWork(CallWork);
    CallWork->ownerPrId = PRID;
    CallWork->prId = u"SYSAI85"_s;
    CallWork->action = u"BROWSE"_s;
    CallWork->sqlWhere = u" 1=1 "_s;
    MyShowChild(u"定時工作建立(SYSAI85)"_s, false);
}

void TfrmDispatcher::BitBtn1Click()
{
    // Uses the server and addresses typed on the page, so others can be tried without touching the
    // global settings. Empty text means the mail went out.
    const QString error = DoMySendMail(edAdminMail->text(), edAdminMail->text(), edTo->text(), QString(),
        QString(), u"定時郵寄測試"_s, edSendMail->text(), QString(), u"這是派班主機的郵件測試."_s, false);
    if (!error.isEmpty()) {
        addResult(u"XXX  發送EMAIL 有誤!程式代號: "_s + error);
        plat::messages().beep();
        return;
    }
    ShowMessage(u"OK"_s);
}

QN_REGISTER_FORM(TfrmDispatcher)

#include "moc_DISPATCHER.cpp"
