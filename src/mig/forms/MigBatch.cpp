/*
 * Builds the window shared by the MIG batch forms and starts the rebuilding of XML from a staged
 * batch. The constructor makes the common controls; a derived form then adds its conditions with
 * one of the Create methods, which also sets FDateRange, the date range that must be filled unless
 * btnReload is checked. SetFrameParts and the Create methods belong before Init, which applies the
 * button flags and the first required state. Object names matter, because the jobs know their
 * conditions by the same names.
 */
#include "mig/forms/MigBatch.h"

#include "controls/ChoiceControls.h"
#include "controls/EditControls.h"
#include "controls/RangeControls.h"
#include "forms/FormOptions.h"
#include "mig/AllowanceMessage.h"
#include "mig/MigBatchJob.h"
#include "platform/Errors.h"
#include "platform/TrimText.h"

#include <QFormLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

TfrmMigBatch::TfrmMigBatch(QWidget *parent, TdmBase *xDm) : TfrmBatch(parent, xDm)
{
    auto *path = new QFormLayout;
    edPathXML = ZtAddFieldRow(path, new TZTBtnEdit(ts01), nullptr, QString(), QString(), u"edPathXML"_s);
    edPathXML->setToolTip(u"[F2]開啟檔案"_s);
    edPathXML->OnAOpenWinClick = [this](QWidget *, QLineEdit *) { edPathXMLAOpenWinClick(); };
    btnReload = new TztCheckBox(ts01);
    // The name must stay as it is: SlipVoidJob asks for the option btnReload by this text, and
    // chkUPDATE below is likewise the name of a job condition.
    btnReload->setObjectName(u"btnReload"_s);
    chkUPDATE = new TztCheckBox(ts01);
    chkUPDATE->setObjectName(u"chkUPDATE"_s);
    Memo2 = new QPlainTextEdit(ts01);
    Memo2->setObjectName(u"Memo2"_s);
    Memo2->setReadOnly(true);
    conditionLayout()->addLayout(path);
    // These three follow the path row. The Create methods later insert their conditions from the
    // top of the layout, which pushes all of this down.
    for (QWidget *widget : std::initializer_list<QWidget *> { btnReload, chkUPDATE, Memo2 })
        conditionLayout()->addWidget(widget);
    // The signal also fires when code changes the box, so the required state follows in that case
    // too.
    connect(btnReload, &QCheckBox::toggled, this, [this] { btnReloadClick(); });

    TabSheet1 = new QWidget(PageControl1);
    auto *page = new QVBoxLayout(TabSheet1);
    auto *batch = new QFormLayout;
    edWC067 = ZtAddFieldRow(batch, new TZTBtnEdit(TabSheet1), nullptr, QString(), u"批次號"_s, u"edWC067"_s);
    edWC067->SetRequired(true);
    edWC067->AMainTable = u"TAXWC"_s;
    edWC067->AItem = u"W02"_s;
    edWC067->Tag = 1; // not a condition of the run
    // Only these invoices of the batch; blank: every one.
    edWC001 = ZtAddFieldRow(
        batch, new TztDBEdit(TabSheet1), nullptr, QString(), u"發票號碼(空白表全部)"_s, u"edWC001"_s);
    edWC001->setToolTip(u"多張以逗號分隔"_s);
    edWC001->Tag = 1;
    btnGene = new QPushButton(u"由暫存產生XML"_s, TabSheet1);
    page->addLayout(batch);
    page->addWidget(btnGene);
    page->addStretch();
    PageControl1->addTab(TabSheet1, u"測試區"_s);
    connect(btnGene, &QPushButton::clicked, this, [this] { btnGeneClick(); });
}

TfrmMigBatch::~TfrmMigBatch() = default;

MigBatchJob *TfrmMigBatch::MigJob() const
{
    // The result is null when there is no job or when it is of another kind, so callers must test
    // it.
    return dynamic_cast<MigBatchJob *>(Job());
}

bool TfrmMigBatch::Init()
{
    if (!TfrmBatch::Init())
        return false;
    // The flags are applied only here, after the base Init has succeeded; changing them later has
    // no effect on the buttons.
    btnJob->setVisible(FQueueButton);
    btnScheduleJob->setVisible(FScheduleButton);
    // No toggle has happened yet, so the required state is set once by hand to match the box.
    btnReloadClick();
    return true;
}

void TfrmMigBatch::edPathXMLAOpenWinClick()
{
    edPathXML->PickFolder();
}

void TfrmMigBatch::btnReloadClick()
{
    // FDateRange is null until a Create method sets it, and CreateAllowanceVoidConditions clears
    // it on purpose.
    if (FDateRange)
        FDateRange->SetARequired(!btnReload->isChecked());
}

void TfrmMigBatch::btnGeneClick()
{
    const QString batch = plat::trim(edWC067->text());
    if (batch.isEmpty()) {
        ShowMessage(ZtRequiredText(edWC067->GetCaption()));
        return;
    }
    MigBatchJob *job = MigJob();
    // Without a MIG job, or while one is running, the click does nothing; the options and counters
    // of a running job must not be changed.
    if (!job || job->IsRunning())
        return;
    // The result page comes to the front before the work starts, so that its messages are in view.
    PageControl1->setCurrentWidget(tsResult);
    // The options are read afresh at each click, and the counters are cleared so that those of an
    // earlier run are not carried over.
    job->Options = FormOptions::options(this);
    job->FCommits = job->FRollBacks = 0;
    // An Abort ends the work without a message. Other standard exceptions become an error line in
    // the results, since an exception must not leave a Qt slot.
    try {
        QStringList numbers;
        // Empty parts and parts of blanks only are dropped: "A1, ,A2," gives A1 and A2. An empty
        // list stands for the whole batch.
        for (const QString &number : edWC001->text().split(u',', Qt::SkipEmptyParts))
            if (!plat::trim(number).isEmpty())
                numbers.append(plat::trim(number));
        job->DoGeneXML(batch, numbers);
    } catch (const plat::Abort &) {
    } catch (const std::exception &e) {
        job->addResultError(plat::errorText(e));
    }
}

void TfrmMigBatch::CreateInvoiceConditions(
    TZTRange *&sp01, TZTMultiSelect *&sp02, TZTMultiSelect *&sp03, TZTRange *&sp04)
{
    sp01 = new TZTRange(ts01);
    sp01->setObjectName(u"sp01"_s);
    sp02 = new TZTMultiSelect(ts01);
    sp02->setObjectName(u"sp02"_s);
    sp02->AMainTable = u"CMSMQ"_s;
    sp02->AItem = u"W02"_s;
    sp02->AOpenWinParams = u"23"_s;
    createNumberConditions(sp03, sp04);
    // Inserting at 0, 1, 2 and 3 puts the conditions, in this order, above the path row made by
    // the constructor.
    int at = 0;
    for (QWidget *widget : std::initializer_list<QWidget *> { sp01, sp02, sp03, sp04 })
        conditionLayout()->insertWidget(at++, widget);
    FDateRange = sp01;
}

// The counterpart of CreateInvoiceConditions for cashier sales: a list over POSMC takes the place
// of the slip types, and both number lookups read POSTA instead of COPTG.
void TfrmMigBatch::CreateCashierConditions(
    TZTRange *&sp01, TZTMultiSelect *&msPOSMC, TZTMultiSelect *&sp03, TZTRange *&sp04)
{
    sp01 = new TZTRange(ts01);
    sp01->setObjectName(u"sp01"_s);
    msPOSMC = new TZTMultiSelect(ts01);
    msPOSMC->setObjectName(u"msPOSMC"_s);
    msPOSMC->AMainTable = u"POSMC"_s;
    msPOSMC->AItem = u"001"_s;
    sp03 = new TZTMultiSelect(ts01);
    sp03->setObjectName(u"sp03"_s);
    sp03->AMainTable = u"POSTA"_s;
    sp03->AItem = u"W80"_s;
    sp03->AOpenWinParams = u"'3'"_s;
    sp04 = new TZTRange(ts01);
    sp04->setObjectName(u"sp04"_s);
    sp04->AMainTable = u"POSTA"_s;
    sp04->AItem = u"W80"_s;
    int at = 0;
    for (QWidget *widget : std::initializer_list<QWidget *> { sp01, msPOSMC, sp03, sp04 })
        conditionLayout()->insertWidget(at++, widget);
    FDateRange = sp01;
}

void TfrmMigBatch::CreateStorageConditions(
    TZTRange *&xDates, const QString &xDateName, TZTMultiSelect *&sp03, TZTRange *&sp04)
{
    xDates = new TZTRange(ts01);
    // The caller names the date range, because the name has to match the condition its job
    // declares.
    xDates->setObjectName(xDateName);
    createNumberConditions(sp03, sp04);
    int at = 0;
    for (QWidget *widget : std::initializer_list<QWidget *> { xDates, sp03, sp04 })
        conditionLayout()->insertWidget(at++, widget);
    FDateRange = xDates;
}

// Only creates the two controls, with the same lookup for the list and the range; the caller has
// to place them in the layout.
void TfrmMigBatch::createNumberConditions(TZTMultiSelect *&sp03, TZTRange *&sp04)
{
    sp03 = new TZTMultiSelect(ts01);
    sp03->setObjectName(u"sp03"_s);
    sp03->AMainTable = u"COPTG"_s;
    sp03->AItem = u"W84"_s;
    sp03->AOpenWinParams = u"'3'"_s;
    sp04 = new TZTRange(ts01);
    sp04->setObjectName(u"sp04"_s);
    sp04->AMainTable = u"COPTG"_s;
    sp04->AItem = u"W84"_s;
}

void TfrmMigBatch::CreateAllowanceConditions(TztComboBox *&cboMC004, TZTRange *&xDates, TZTRange *&rgMC010,
    TZTMultiSelect *&msMC010, const QString &xItem, const QStringList &xItems, int xIndex)
{
    auto *format = new QFormLayout;
    cboMC004 = ZtAddFieldRow(format, new TztComboBox(ts01), nullptr, QString(), QString(), u"cboMC004"_s);
    // An empty list of items means the standard allowance formats.
    cboMC004->SetItems(xItems.isEmpty() ? AllowanceFormatItems() : xItems);
    xDates = new TZTRange(ts01);
    xDates->setObjectName(u"rgMC007"_s);
    rgMC010 = new TZTRange(ts01);
    rgMC010->setObjectName(u"rgMC010"_s);
    msMC010 = new TZTMultiSelect(ts01);
    msMC010->setObjectName(u"msMC010"_s);
    rgMC010->AMainTable = u"TAXMC"_s;
    rgMC010->AItem = xItem;
    msMC010->AMainTable = u"TAXMC"_s;
    msMC010->AItem = xItem;
    // The lookups list the vouchers of the chosen format code.
    const auto follow = [cbo = cboMC004, rg = rgMC010, ms = msMC010] {
        // The code is the first two characters of the chosen text: an item that begins with 33
        // gives 33. The lambda holds copies of the pointers, as the reference parameters are gone
        // once this method returns.
        const QString code = cbo->currentText().left(2);
        rg->AOpenWinParams = code;
        ms->AOpenWinParams = code;
    };
    connect(cboMC004, &QComboBox::currentIndexChanged, this, follow);
    cboMC004->SetItemIndex(xIndex);
    // Called directly as well, because choosing the index that is already current sends no signal
    // and the lookups would stay without a code.
    follow();
    conditionLayout()->insertLayout(0, format);
    // The format row has taken place 0, so the ranges and the list start at 1.
    int at = 1;
    for (QWidget *widget : std::initializer_list<QWidget *> { xDates, rgMC010, msMC010 })
        conditionLayout()->insertWidget(at++, widget);
    FDateRange = xDates;
}

void TfrmMigBatch::CreateAllowanceVoidConditions(TztComboBox *&cboMC004, TZTRange *&rgMC007,
    TZTRange *&rgMC260, TZTRange *&rgMC010, TZTMultiSelect *&msMC010, const QString &xItem)
{
    CreateAllowanceConditions(cboMC004, rgMC007, rgMC010, msMC010, xItem);
    // Clearing FDateRange makes btnReloadClick pass over the dates; the handler connected below
    // takes over that task.
    FDateRange = nullptr;
    rgMC260 = new TZTRange(ts01);
    rgMC260->setObjectName(u"rgMC260"_s);
    conditionLayout()->insertWidget(conditionLayout()->indexOf(rgMC007) + 1, rgMC260);
    Memo2->setPlainText(AllowanceVoidNotes());
    // The requirement is kept in two places, the control and the job's condition, and both must
    // change together. Checking btnReload makes the dates optional in both.
    connect(btnReload, &QCheckBox::toggled, this, [this, rgMC007](bool checked) {
        rgMC007->SetARequired(!checked);
        if (BatchJob *job = Job())
            job->SetRequired(u"rgMC007"_s, !checked);
    });
}

void TfrmMigBatch::CreateVoidSendConditions(TztComboBox *&cboMC004, TZTRange *&rgMC007, TZTRange *&rgMC260,
    TZTRange *&rgMC010, TZTMultiSelect *&msMC010, const QStringList &xItems, int xIndex)
{
    CreateAllowanceConditions(cboMC004, rgMC007, rgMC010, msMC010, u"W82"_s, xItems, xIndex);
    rgMC260 = new TZTRange(ts01);
    rgMC260->setObjectName(u"rgMC260"_s);
    conditionLayout()->insertWidget(conditionLayout()->indexOf(rgMC007) + 1, rgMC260);
    // Replaces the range set by CreateAllowanceConditions: here the void dates are the required
    // ones, and rgMC007 no longer follows btnReload.
    FDateRange = rgMC260;
}

TZTMultiSelect *TfrmMigBatch::AddListCondition(QWidget *xAfter, const QString &xName, const QString &xTable,
    const QString &xItem, const QString &xParams)
{
    auto *list = new TZTMultiSelect(ts01);
    list->setObjectName(xName);
    list->AMainTable = xTable;
    list->AItem = xItem;
    if (!xParams.isEmpty())
        list->AOpenWinParams = xParams;
    // The list goes directly below xAfter, so two calls with the same xAfter end up in reverse
    // order. If xAfter is not in the layout, indexOf gives -1 and the list lands at the top.
    conditionLayout()->insertWidget(conditionLayout()->indexOf(xAfter) + 1, list);
    return list;
}

TztCheckBox *TfrmMigBatch::AddCheckCondition(const QString &xName)
{
    auto *check = new TztCheckBox(ts01);
    check->setObjectName(xName);
    // Each new box goes directly above chkUPDATE, so several boxes keep the order of the calls.
    conditionLayout()->insertWidget(conditionLayout()->indexOf(chkUPDATE), check);
    connect(check, &QCheckBox::toggled, this, [this] { btnReloadClick(); });
    return check;
}

void TfrmMigBatch::SetFrameParts(bool xTestPage, bool xQueueButton, bool xScheduleButton)
{
    const int page = PageControl1->indexOf(TabSheet1);
    if (!xTestPage && page >= 0) {
        // removeTab takes the page out of the tabs without deleting it, so edWC067 and the other
        // controls on it stay valid. Passing true later does not bring the page back.
        PageControl1->removeTab(page);
        TabSheet1->hide();
    }
    FQueueButton = xQueueButton;
    FScheduleButton = xScheduleButton;
}

#include "moc_MigBatch.cpp"
