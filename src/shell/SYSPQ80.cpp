/*
 * Shows four views of the job queue and the recurring definitions, each on its own tab. DoMyQuery
 * turns the conditions into one statement per list but opens only the due list; the others are
 * read when their tab is chosen or refreshed. All reading goes through OpenList, which supplies
 * the current time where a statement needs it. The statements stay as the last DoMyQuery built
 * them, so a changed condition takes effect only with the next query.
 */
#include "shell/SYSPQ80.h"

#include "controls/DBGrid.h"
#include "controls/EditControls.h"
#include "core/Global.h"
#include "core/SqlBuilders.h"
#include "data/dmBase.h"
#include "forms/FormRegistry.h"
#include "platform/Errors.h"
#include "platform/NumberText.h"
#include "platform/Process.h"
#include "platform/TrimText.h"
#include "shell/DispatcherLists.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QPushButton>
#include <QSplitter>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;
using dispatch::QueueList;

TfrmSYSPQ80::TfrmSYSPQ80(QWidget *parent, TdmBase *xDm) : TfrmTierQuery(parent, xDm)
{
    setWindowTitle(u"派班查詢(SYSPQ80)[3tier]"_s);
    qryWait.name = u"qryWait"_s;
    qryMain.name = u"qryMain"_s;
    qryReport.name = u"qryReport"_s;
    qrySYSSE.name = u"qrySYSSE"_s;

    auto *form = new QFormLayout;
    cboTopN = new QComboBox(ts01);
    cboTopN->setObjectName(u"cboTopN"_s);
    cboTopN->addItems({ u"50"_s, u"100"_s, u"150"_s, u"500"_s, u"1000"_s });
    cboTopN->setCurrentText(u"500"_s);
    form->addRow(u"顯示筆數"_s, cboTopN);
    // Bound to no dataset or field: the edit only holds a condition, which DoMyQuery reads.
    KA004 = ZtAddFieldRow(form, new TZTBtnEdit(ts01), nullptr, QString(), u"程式代號"_s, u"KA004"_s);
    KA004->AMainTable = u"ADMMB"_s;
    KA004->AItem = u"W01"_s;
    chkKA015 = new QCheckBox(u"只顯示自己的派班"_s, ts01);
    chkKA015->setObjectName(u"chkKA015"_s);
    chkKA015->setChecked(true);
    form->addRow(chkKA015);
    conditionLayout()->addLayout(form);

    PageControl1->setTabText(PageControl1->indexOf(tsResult), u"未執行工作"_s);
    // The due list lives on the base form's result page, so the button and the options table are
    // added to the layout already there; that layout has to be a QVBoxLayout.
    auto *duePage = qobject_cast<QVBoxLayout *>(tsResult->layout());
    auto *refresh = new QPushButton(u"重新整理"_s, tsResult);
    connect(refresh, &QPushButton::clicked, this, [this] { OpenList(&qryDue); });
    duePage->insertWidget(0, refresh, 0, Qt::AlignLeft);
    sgResult = new QTableWidget(tsResult);
    duePage->addWidget(sgResult);
    qryDue.afterScroll = [this](TDataSet &) { dispatch::showRowOptions(*dm, sgResult, qryDue); };
    tsWait = listPage(u"預定執行工作"_s, &qryWait, sgWait);
    tsMain = listPage(u"已執行工作"_s, &qryMain, sgMain);
    tsReport = listPage(u"報表"_s, &qryReport, sgReport);
    auto *open = new QPushButton(u"開報表"_s, tsReport);
    connect(open, &QPushButton::clicked, this, [this] { btnOpenReportClick(); });
    qobject_cast<QVBoxLayout *>(tsReport->layout())->insertWidget(0, open, 0, Qt::AlignLeft);
    tsSYSSE = listPage(u"定時工作(週期性)"_s, &qrySYSSE, sgSYSSE);
    // Connected last, so that inserting the tabs above cannot start a read while the form is still
    // being built.
    connect(PageControl1, &QTabWidget::currentChanged, this, [this] { PageControl1Change(); });
}

// The lists are members and are destroyed before the child widgets, which go with the base class.
// Handlers and grids are therefore cut loose first, or they would reach datasets that are gone.
// qryDue, grdResult and grdFooter belong to the base; only the handler set here is removed from
// them.
TfrmSYSPQ80::~TfrmSYSPQ80()
{
    qryDue.afterScroll = nullptr;
    for (TztClientDataSet *list : { &qryWait, &qryMain, &qryReport, &qrySYSSE })
        list->afterScroll = nullptr;
    for (TztDBGrid *grid : findChildren<TztDBGrid *>())
        if (grid != grdResult && grid != grdFooter)
            grid->setDataSet(nullptr);
}

// Builds one tab with a refresh button above the list. xGrid is an output: it receives the options
// table made by listWithOptions. Each page goes in just before tsSystem, so the tabs stand in the
// order of the calls.
QWidget *TfrmSYSPQ80::listPage(const QString &xCaption, TztClientDataSet *xList, QTableWidget *&xGrid)
{
    auto *page = new QWidget(PageControl1);
    auto *layout = new QVBoxLayout(page);
    auto *refresh = new QPushButton(u"重新整理"_s, page);
    connect(refresh, &QPushButton::clicked, this, [this, xList] { OpenList(xList); });
    layout->addWidget(refresh, 0, Qt::AlignLeft);
    layout->addWidget(dispatch::listWithOptions(page, *dm, xList, xGrid), 1);
    PageControl1->insertTab(PageControl1->indexOf(tsSystem), page, xCaption);
    return page;
}

bool TfrmSYSPQ80::Init()
{
    return TfrmTierQuery::Init();
}

void TfrmSYSPQ80::FormShow()
{
    TfrmTierQuery::FormShow();
    DoMyQuery();
}

bool TfrmSYSPQ80::DoMyQuery()
{
    if (!TfrmTierQuery::DoMyQuery())
        return false;
    QString common = dispatch::companyCondition(FDBName);
    KA004->AddWhere(common, u"KA004"_s, u"="_s);
    // Appended to the company condition, so it must start with AND: user "A01" gives " AND
    // KA015='A01'".
    if (chkKA015->isChecked())
        common += u" AND KA015="_s + QuotedStr(FUserID);
    const int top = plat::strToIntDef(cboTopN->currentText(), 500);
    // The row limit, program and own-jobs conditions apply to the four queue lists; the schedule
    // list is limited by the company alone.
    const std::pair<TztClientDataSet *, QString> statements[] = {
        { &qryDue, dispatch::queueListSql(QueueList::Due, top, common, true) },
        { &qryWait, dispatch::queueListSql(QueueList::Wait, top, common, true) },
        { &qryMain, dispatch::queueListSql(QueueList::Run, top, common, true) },
        { &qryReport, dispatch::queueListSql(QueueList::Report, top, common, true) },
        { &qrySYSSE, dispatch::scheduleListSql(FDBName) },
    };
    for (const auto &[list, sql] : statements) {
        // Closing drops the rows of the former conditions, so a tab not yet visited again cannot
        // show them.
        list->close();
        if (list != &qryDue)
            SetProvider(list);
        PrepareSQL(list, sql);
    }
    OpenList(&qryDue);
    return true;
}

bool TfrmSYSPQ80::OpenList(TztClientDataSet *xList)
{
    // Before the first DoMyQuery the lists have no statement, and a tab change then does nothing.
    if (plat::trim(xList->commandText()).isEmpty())
        return false;
    // Only the due and future statements compare with the time. It is taken anew at each open, so
    // a refresh can move a job from the future list to the due one.
    const bool timed = xList == &qryDue || xList == &qryWait;
    if (!RunSQL(xList, timed ? QVariantList { dispatch::nowDT() } : QVariantList {}, 0, false))
        return false;
    SetStatusPanel(1, QString::number(xList->recordCount()));
    // Called by hand so that the options table follows the new rows even if opening fired no
    // scroll event.
    if (xList->afterScroll)
        xList->afterScroll(*xList);
    return true;
}

void TfrmSYSPQ80::DoSYSSE()
{
    OpenList(&qrySYSSE);
}

// A tab is read again at each visit. Pages without a list, such as tsSystem, give null and read
// nothing.
void TfrmSYSPQ80::PageControl1Change()
{
    QWidget *page = PageControl1->currentWidget();
    TztClientDataSet *list = page == tsResult ? &qryDue
        : page == tsWait                      ? &qryWait
        : page == tsMain                      ? &qryMain
        : page == tsReport                    ? &qryReport
        : page == tsSYSSE                     ? &qrySYSSE
                                              : nullptr;
    if (list)
        OpenList(list);
}

void TfrmSYSPQ80::btnOpenReportClick()
{
    if (!qryReport.active() || qryReport.isEmpty())
        return;
    const auto text = [this](const QString &name) { return qryReport.fieldByName(name).asString(); };
    // The file name is worked out from the row's date, time and program. The names are column
    // captions of the report statement and must match it.
    const QString file = dispatch::reportFile(FDBName, text(u"日期"_s), text(u"時間"_s), text(u"程式代號"_s));
    QString error;
    // Without an error text the path is shown, so the message is not blank.
    if (!plat::shell().open(file, {}, error))
        ShowMessage(error.isEmpty() ? file : error);
}

QN_REGISTER_FORM(TfrmSYSPQ80)

#include "moc_SYSPQ80.cpp"
