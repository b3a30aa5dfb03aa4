/*
 * Lays out the conditions of TAXPB81Job and lets its steps run together or one by one. A full run
 * goes through DoExecuteBatch; the three step buttons go through runStep, which turns to the
 * result page, loads the form's options into the same job and catches what the step throws. The
 * reply held in the job's ReplyBody is copied to meJson after a full run and after the line-bot
 * step. The query on the extra page is text to copy; this form does not run it.
 */
#include "exchange/forms/TAXPB81.h"

#include "controls/ChoiceControls.h"
#include "controls/EditControls.h"
#include "controls/RangeControls.h"
#include "controls/ZtControls.h"
#include "core/TextUtils.h"
#include "data/dmBase.h"
#include "exchange/TAXPB81Job.h"
#include "forms/FormOptions.h"
#include "forms/FormRegistry.h"
#include "platform/Clock.h"
#include "platform/Errors.h"

#include <QAction>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

TztCheckBox *checkBox(QWidget *parent, const QString &name)
{
    auto *box = new TztCheckBox(parent);
    box->setObjectName(name);
    return box;
}

} // namespace

TfrmTAXPB81::TfrmTAXPB81(QWidget *parent, TdmBase *xDm) : TfrmBatch(parent, xDm)
{
    rgMessageDate = new TZTRange(ts01);
    rgMessageDate->setObjectName(u"rgMessageDate"_s);
    rgMessageTime = new TZTRange(ts01);
    rgMessageTime->setObjectName(u"rgMessageTime"_s);
    auto *fields = new QFormLayout;
    edType = ZtAddFieldRow(fields, new TztDBEdit(ts01), nullptr, QString(), QString(), u"edType"_s);
    edType->setToolTip(u"A0101~D0701"_s);
    edMail = ZtAddFieldRow(fields, new TztDBEdit(ts01), nullptr, QString(), QString(), u"edMail"_s);
    edTurnkeyPath
        = ZtAddFieldRow(fields, new TztDBEdit(ts01), nullptr, QString(), QString(), u"edTurnkeyPath"_s);
    edTurnkeyPath->setToolTip(u"_TURNKEY_PATH"_s);
    edHost = ZtAddFieldRow(fields, new TztDBEdit(ts01), nullptr, QString(), QString(), u"edHost"_s);
    chkError = checkBox(ts01, u"chkError"_s);
    chkG = checkBox(ts01, u"chkG"_s);
    chkSummaryResult = checkBox(ts01, u"chkSummaryResult"_s);
    chkTAXWR = checkBox(ts01, u"chkTAXWR"_s);
    chkLineBot = checkBox(ts01, u"chkLineBot"_s);
    chkPosNotImport = checkBox(ts01, u"chkPosNotImport"_s);
    btnSummaryResult = new QPushButton(u"匯入SummaryResult"_s, ts01);
    btnTAXWR = new QPushButton(u"產生 張數檢核檔"_s, ts01);
    btnLineBot = new QPushButton(u"呼叫lineBot通知"_s, ts01);

    QVBoxLayout *layout = conditionLayout();
    layout->addWidget(rgMessageDate);
    layout->addWidget(rgMessageTime);
    layout->addLayout(fields);
    layout->addWidget(chkError);
    layout->addWidget(chkG);
    // Each step that also runs alone beside its switch.
    for (const auto &[box, button] : { std::pair { chkSummaryResult, btnSummaryResult },
             std::pair { chkTAXWR, btnTAXWR }, std::pair { chkLineBot, btnLineBot } }) {
        auto *row = new QHBoxLayout;
        row->addWidget(box);
        row->addWidget(button);
        row->addStretch();
        layout->addLayout(row);
    }
    layout->addWidget(chkPosNotImport);
    layout->addStretch();

    tsSQL = new QWidget(PageControl1);
    auto *page = new QVBoxLayout(tsSQL);
    meSQL = new QPlainTextEdit(tsSQL);
    meSQL->setObjectName(u"meSQL"_s);
    meSQL->setReadOnly(true);
    QStringList query = TaxwcStatusQueryLines();
    // The year is read once, when the form is built. In 2025 the tagged line gets WC004 from
    // '20250101' to '20251231', and rows whose WC084 is 'C' or null drop out.
    const QString year = plat::today().toString(u"yyyy"_s);
    ReplaceTaggedLine(query, u"/*WHERE*/"_s,
        u"/*WHERE*/ WHERE (WC084<>'C') AND (WC004>='"_s + year + u"0101') AND (WC004<='"_s + year
            + u"1231') "_s,
        false);
    meSQL->setPlainText(query.join(u'\n'));
    meJson = new QPlainTextEdit(tsSQL);
    meJson->setObjectName(u"meJson"_s);
    meJson->setReadOnly(true);
    // The stretch factors share the height three to one between query and reply.
    page->addWidget(meSQL, 3);
    page->addWidget(meJson, 1);
    PageControl1->addTab(tsSQL, u"檢查SQL"_s);

    connect(btnSummaryResult, &QPushButton::clicked, this, [this] { btnSummaryResultClick(); });
    connect(btnTAXWR, &QPushButton::clicked, this, [this] { btnTAXWRClick(); });
    connect(btnLineBot, &QPushButton::clicked, this, [this] { btnLineBotClick(); });
    SetJob(std::make_unique<TAXPB81Job>(dm));
}

bool TfrmTAXPB81::Init()
{
    if (!TfrmBatch::Init())
        return false;
    btnJob->setVisible(true);
    btnScheduleJob->setVisible(true);
    return true;
}

bool TfrmTAXPB81::DoExecuteBatch(bool xClearResult, bool xIsJsBatch)
{
    const bool done = TfrmBatch::DoExecuteBatch(xClearResult, xIsJsBatch);
    // The static cast checks no type; it holds because this constructor sets a TAXPB81Job. The
    // reply is copied whatever done says, so a run that returns false shows it too.
    if (auto *job = static_cast<TAXPB81Job *>(Job()))
        meJson->setPlainText(job->ReplyBody);
    return done;
}

void TfrmTAXPB81::runStep(const std::function<void()> &xStep)
{
    BatchJob *job = Job();
    // The steps and the full run share one job object, so a click during a run is dropped without
    // a message.
    if (!job || job->IsRunning())
        return;
    PageControl1->setCurrentWidget(tsResult);
    // Taken anew at each click and before the step, so the job works with the values now on the
    // form and not with those of an earlier run.
    job->Options = FormOptions::options(this);
    // An Abort ends the step silently, while another standard exception becomes an error line in
    // the result. Abort is caught first so that it is not reported as an error.
    try {
        xStep();
    } catch (const plat::Abort &) {
    } catch (const std::exception &e) {
        job->addResultError(plat::errorText(e));
    }
}

void TfrmTAXPB81::btnSummaryResultClick()
{
    runStep([this] { static_cast<TAXPB81Job *>(Job())->DoImportSummaryResult(); });
}

void TfrmTAXPB81::btnTAXWRClick()
{
    // OK appears only when both calls return; an exception from either one leaves the lambda and
    // is handled in runStep.
    runStep([this] {
        auto *job = static_cast<TAXPB81Job *>(Job());
        job->DoTAXWR();
        job->showTAXWR();
        ShowMessage(u"OK"_s);
    });
}

void TfrmTAXPB81::btnLineBotClick()
{
    runStep([this] {
        auto *job = static_cast<TAXPB81Job *>(Job());
        // If this throws, the next line is skipped and meJson keeps its earlier text.
        job->doLineBot(job->StartDate());
        meJson->setPlainText(job->ReplyBody);
    });
}

QN_REGISTER_FORM(TfrmTAXPB81)

#include "moc_TAXPB81.cpp"
