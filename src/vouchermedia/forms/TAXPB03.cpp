/*
 * Builds the condition page of a batch form, keeps dependent controls enabled or disabled to match
 * the choices, and shows which file a run will write. Changes of company or to-month go to
 * setPath, which asks the job for the file's name and puts it in ed06 and lbl08. The run itself is
 * the base class's; afterwards the job's results decide what the path label and the page of
 * written lines show. The handlers cast Job() to TAXPB03Job unchecked, so the form must hold that
 * job before any of them runs.
 */
#include "vouchermedia/forms/TAXPB03.h"

#include "controls/ChoiceControls.h"
#include "controls/EditControls.h"
#include "controls/FileLinesView.h"
#include "controls/RangeControls.h"
#include "core/Global.h"
#include "core/SqlBuilders.h"
#include "core/TextUtils.h"
#include "forms/FormOptions.h"
#include "forms/FormRegistry.h"
#include "platform/Paths.h"
#include "platform/TrimText.h"
#include "vouchermedia/TAXPB03Job.h"

#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// The object name is more than a label here: the click handler connected in the constructor uses
// it as the option's name in the job, so renaming a group changes which option it sets.
TDsRadioGroup *radioGroup(
    QWidget *parent, const QString &name, const QString &caption, const QStringList &items)
{
    auto *group = new TDsRadioGroup(parent);
    group->setObjectName(name);
    group->SetCaption(caption);
    group->SetColumns(2);
    group->SetItems(items);
    return group;
}

} // namespace

TfrmTAXPB03::TfrmTAXPB03(QWidget *parent, TdmBase *xDm) : TfrmBatch(parent, xDm)
{
    auto *fields = new QFormLayout;
    cbo12 = ZtAddFieldRow(fields, new TztComboBox(ts01), nullptr, QString(), QString(), u"cbo12"_s);
    // The order is fixed by cbo12Click, which takes position 1 as the consolidated declaration.
    cbo12->SetItems({ u"獨立申報"_s, u"總公司彙總申報"_s, u"各單位分別申報"_s });
    ed13 = ZtAddFieldRow(fields, new TZTBtnEdit(ts01), nullptr, QString(), QString(), u"ed13"_s);
    ed13->AMainTable = u"TAXMA"_s;
    ed13->AItem = u"W01"_s;
    ed13->setToolTip(u"[F2]申報公司資料查詢"_s);
    ed01 = new TztDBEdit(ts01);
    ed01->setObjectName(u"ed01"_s);
    ed01->setMaxLength(10);
    ed01->setVisible(false);
    ed01->Tag = 1; // not an option
    conditionLayout()->addLayout(fields);
    sp14 = new TZTMultiSelect(ts01);
    sp14->setObjectName(u"sp14"_s);
    sp14->AMainTable = u"TAXMA"_s;
    sp14->AItem = u"W01"_s;
    // Matches the first choice of cbo12; cbo12Click enables the list once position 1 is chosen.
    sp14->setEnabled(false);
    conditionLayout()->addWidget(sp14);
    auto *more = new QFormLayout;
    sp02 = new TZTRange(ts01);
    sp02->setObjectName(u"sp02"_s);
    more->addRow(sp02);
    cbo03 = ZtAddFieldRow(more, new TztComboBox(ts01), nullptr, QString(), QString(), u"cbo03"_s);
    cbo03->SetItems({ u"進項"_s, u"銷項"_s, u"全部"_s });
    cbo14 = ZtAddFieldRow(more, new TztComboBox(ts01), nullptr, QString(), QString(), u"cbo14"_s);
    cbo14->SetItems({ u"格式+發票日期+發票號碼"_s, u"格式+來源方式+流水號  "_s });
    // Each call appends a row to the form layout, so the order of the calls below is the order on
    // the screen.
    const auto box = [&](const QString &name) {
        auto *check = new TztCheckBox(ts01);
        check->setObjectName(name);
        more->addRow(check);
        return check;
    };
    chk04 = box(u"chk04"_s);
    chk11 = box(u"chk11"_s);
    chk09 = box(u"chk09"_s);
    chk10 = box(u"chk10"_s);
    chk07 = box(u"chk07"_s);
    chkSortMC006 = box(u"chkSortMC006"_s);
    rg10 = radioGroup(ts01, u"rg10"_s, u"產生方式"_s, { u"逐筆"_s, u"彙總"_s });
    rg08 = radioGroup(ts01, u"rg08"_s, u"金額和稅額欄填入值為"_s, { u"空白"_s, u"零"_s });
    rg09 = radioGroup(ts01, u"rg09"_s, u"輸入發票跳號"_s, { u"作廢"_s, u"空白"_s });
    // Positions count from zero, so rg10 starts on 逐筆, rg08 on 零 and rg09 on 空白. The click handler
    // below passes the position plus one to the job: a click on 零, position 1, sets rg08 to "2".
    rg10->WriteItemIndex(0);
    rg08->WriteItemIndex(1);
    rg09->WriteItemIndex(1);
    auto *choices = new QHBoxLayout;
    choices->addWidget(rg10);
    choices->addWidget(rg08);
    choices->addWidget(rg09);
    choices->addStretch();
    more->addRow(choices);
    ed06 = ZtAddFieldRow(more, new TztDBEdit(ts01), nullptr, QString(), u"媒體檔案名稱"_s, u"ed06"_s);
    ed06->SetCaption(u"媒體檔案名稱"_s);
    ed06->setEnabled(false);
    ed06->Tag = 1; // shown, not an option
    lbl08 = new QLabel(ts01);
    lbl08->setObjectName(u"lbl08"_s);
    lbl08->setStyleSheet(u"color: red"_s);
    // The path on a row of its own below its caption: a long one is not cut.
    more->addRow(new QLabel(u"[注意]檔案存放路徑為:"_s, ts01));
    lbl08->setTextInteractionFlags(Qt::TextSelectableByMouse);
    more->addRow(lbl08);
    btnMC006 = new QPushButton(u"修正流水號"_s, ts01);
    btnMC006->setObjectName(u"btnMC006"_s);
    btnMC006->setToolTip(u"當流水號有Axxx.. 按此紐後,再按[執行]"_s);
    more->addRow(btnMC006);
    conditionLayout()->addLayout(more);

    // Created without a parent; inserting it as a tab below hands it over to PageControl1.
    tsText = new QWidget;
    FTextFile = new FileLinesView(tsText);
    FTextFile->setObjectName(u"FTextFile"_s);
    (new QVBoxLayout(tsText))->addWidget(FTextFile);
    PageControl1->insertTab(1, tsText, u"匯出的資料"_s);
    meSystem->setPlainText(
        u"使用的TABLE: TAXMA TAXMB TAXMC TAXMD TAXMF\n"
        u"TAXMC -> TAXMF: MC001 申報公司, MC002 申報年月, MC004 格式代號, MC005 稅籍編號, "
        u"流水號, MC007 發票日期, MC008 買方統編, MC009 賣方統編, MC010 發票號碼, MC011 銷售金額, "
        u"MC012 課稅別, MC013 稅額, MC014 扣抵代號, MC015 空白, MC016 彙總註記, MC027 通關方式"_s);

    connect(chk07, &QCheckBox::toggled, this, [this] { chk07Click(); });
    connect(chkSortMC006, &QCheckBox::toggled, this, [this] { chk07Click(); });
    connect(chk04, &QCheckBox::toggled, this, [this] { chk04Click(); });
    connect(cbo12, &QComboBox::currentIndexChanged, this, [this] { cbo12Click(); });
    // textChanged also fires when code sets the text, so a company filled in by the program
    // updates the path as a typed one does. The typing mode keeps half-entered codes from raising
    // a message.
    connect(ed13, &QLineEdit::textChanged, this, [this] { setPath(true); });
    // The file's folder is the to-month's: it follows the months as they are typed or set.
    connect(sp02->edB, &QLineEdit::textChanged, this, [this] { setPath(true); });
    // Leaving the field runs the same check outside typing mode, which is when an unknown company
    // is reported.
    ConnectExit(ed13, this, [this] { ed13Click(); });
    connect(btnMC006, &QPushButton::clicked, this, [this] { btnMC006Click(); });
    connect(btnLoadWhere, &QPushButton::clicked, this, [this] { setPath(); });
    // The radio groups are no condition controls: their choice reaches the job as the option's value.
    for (TDsRadioGroup *group : { rg10, rg08, rg09 })
        connect(group, &TZTRadioGroup::itemClicked, this,
            [this, group](int index) { Job()->SetDefault(group->objectName(), QString::number(index + 1)); });
    SetJob(std::make_unique<TAXPB03Job>(dm));
}

// The base class goes first, then the dependent states are applied by hand: toggled fires only on
// a change, so a box that simply stays unticked would never bring its dependents into line.
bool TfrmTAXPB03::Init()
{
    const bool result = TfrmBatch::Init();
    chk04Click();
    chk07Click();
    // Set before setPath because that returns early when the company is empty or unknown; the
    // label then keeps the data folder.
    lbl08->setText(Glb->MyDataPath);
    // The defaults shown: the file their run writes.
    setPath(true);
    return result;
}

// The returned value is the base class's result; what is shown afterwards does not alter it.
// Filename and FPlaced are read separately, so a run can update the path label and still leave the
// page of lines empty.
bool TfrmTAXPB03::DoExecuteBatch(bool xClearResult, bool xIsJsBatch)
{
    const bool result = TfrmBatch::DoExecuteBatch(xClearResult, xIsJsBatch);
    // The lines of the file the run placed, read from the file as they are shown.
    const auto *job = static_cast<TAXPB03Job *>(Job());
    // The path is the run's: its to-month as the run read it.
    if (!job->Filename.isEmpty())
        lbl08->setText(plat::paths::toLocal(job->Filename));
    // Without a placed file the page is emptied, so the lines of an earlier run are not taken for
    // this one's.
    if (job->FPlaced)
        FTextFile->showFile(job->Filename);
    else
        FTextFile->clear();
    return result;
}

// Checks the company, works out the to-month and asks the job for the file. An empty company, an
// unknown one, or a refusal by MediaFile ends it early and leaves the name and path as they were,
// so the texts shown can belong to an earlier entry.
void TfrmTAXPB03::setPath(bool xTyping)
{
    const QString company = plat::trim(ed13->text());
    if (company.isEmpty())
        return;
    QVariant found;
    // While the code is typed an unknown one says nothing: the box comes as the field is left.
    if (!FieldCheck(u"TAXMA"_s, u"V01"_s, QVariantList { company }, found, 1, xTyping ? QString() : u"E"_s)) {
        if (xTyping)
            return;
        OccurError = true;
        // The whole code is selected so that the next key typed replaces it.
        ed13->setFocus();
        ed13->selectAll();
        return;
    }
    // The file the run will write, named as the run names it: its to-month's folder.
    QString month, file;
    // The month is converted from its typed form to the stored one before the job sees it.
    ZtStoredValue(vt_YYMM, plat::trim(sp02->edB->text()), month);
    if (!static_cast<TAXPB03Job *>(Job())->MediaFile(company, month, file))
        return;
    // ed06 gets the bare file name, while lbl08 below gets the full local path.
    ed06->setText(QFileInfo(plat::paths::toLocal(file)).fileName());
    // Without a to-month (the run refuses it) the data folder stands for the month's.
    lbl08->setText(plat::paths::toLocal(month.isEmpty() ? Glb->MyDataPath : file));
}

void TfrmTAXPB03::btnMC006Click()
{
    auto *job = static_cast<TAXPB03Job *>(Job());
    // A running job is ruled out first, so Connect is not called in the middle of a run. Either
    // refusal ends the click without a message from here.
    if (job->IsRunning() || !job->Connect())
        return;
    job->ReMC006(true);
}

// The two groups are only disabled and keep their choice, so ticking the box again brings the
// earlier selection back. rg09 does not depend on this box.
void TfrmTAXPB03::chk07Click()
{
    const bool unused = chk07->isChecked();
    rg08->setEnabled(unused);
    rg10->setEnabled(unused);
}

// chk11 is meaningful only together with chk04. Unlike the groups in chk07Click it is also
// cleared, because a disabled box left ticked would still hold a choice the user could no longer
// undo.
void TfrmTAXPB03::chk04Click()
{
    if (chk04->isChecked()) {
        chk11->setEnabled(true);
        return;
    }
    chk11->setEnabled(false);
    chk11->setChecked(false);
}

// In the consolidated mode ed13 names the company that declares for the others, and sp14 becomes
// available to pick the units; the caption follows so the same field reads correctly in both
// modes.
void TfrmTAXPB03::cbo12Click()
{
    const bool consolidated = cbo12->ItemIndex() == 1;
    ed13->SetCaption(consolidated ? u"選擇總申報公司"_s : u"選擇申報公司"_s);
    sp14->setEnabled(consolidated);
}

void TfrmTAXPB03::ed13Click()
{
    setPath();
}

QN_REGISTER_FORM(TfrmTAXPB03)

#include "moc_TAXPB03.cpp"
