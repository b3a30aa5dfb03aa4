/*
 * Lays out the conditions of the business-tax return job and keeps them consistent as the user
 * changes them. The shared conditions come from ReturnConditions, the rest is added below them,
 * and the job is attached at the end of the constructor. Changes of report kind, month and company
 * lead to ed04Exit, which looks up the company and its return data, proposes the file names and
 * decides whether chk12 and ed11 are offered.
 */
#include "taxreturn/forms/TAXPB06.h"

#include "taxreturn/forms/ReturnConditions.h"

#include "controls/ChoiceControls.h"
#include "controls/EditControls.h"
#include "controls/RangeControls.h"
#include "core/Global.h"
#include "forms/FormRegistry.h"
#include "platform/TrimText.h"
#include "taxreturn/TAXPB06Job.h"

#include <QFormLayout>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

TfrmTAXPB06::TfrmTAXPB06(QWidget *parent, TdmBase *xDm) : TfrmBatch(parent, xDm)
{
    const ReturnConditions conditions = ReturnConditions::Add(ts01, conditionLayout());
    cbo01 = conditions.cbo01;
    me02 = conditions.me02;
    cbo03 = conditions.cbo03;
    ed04 = conditions.ed04;
    sp06 = conditions.sp06;
    auto *more = new QFormLayout;
    const auto box = [&](const QString &name) {
        auto *check = new TztCheckBox(ts01);
        check->setObjectName(name);
        more->addRow(check);
        return check;
    };
    chk07 = box(u"chk07"_s);
    ed08 = ZtAddFieldRow(more, new TztDBEdit(ts01), nullptr, QString(), QString(), u"ed08"_s);
    ed14 = ZtAddFieldRow(more, new TztDBEdit(ts01), nullptr, QString(), QString(), u"ed14"_s);
    chk10 = box(u"chk10"_s);
    chk09 = box(u"chk09"_s);
    ed11 = ZtAddFieldRow(more, new TZTBtnEdit(ts01), nullptr, QString(), QString(), u"ed11"_s);
    chk12 = box(u"chk12"_s);
    Label1 = new QLabel(u"路徑:"_s, ts01);
    lbl10 = new QLabel(ts01);
    more->addRow(Label1, lbl10);
    const auto hidden = [&](const QString &name, const QString &caption) {
        auto *control = new TztDBEdit(ts01);
        control->setObjectName(name);
        control->SetCaption(caption);
        control->setVisible(false);
        control->Tag = 1; // not an option
        return control;
    };
    ed15 = hidden(u"ed15"_s, u"(代理)申報人姓名"_s);
    ed16 = hidden(u"ed16"_s, u"(代理)申報人電話"_s);
    ed17 = hidden(u"ed17"_s, u"代理申報人證書(登錄)字號"_s);
    ed18 = hidden(u"ed18"_s, u"(代理)申報人身份證號"_s);
    ed18->setMaxLength(10);
    // Positions 0 and 1 hold the shared fields and the unit list, so these rows follow them.
    conditionLayout()->insertLayout(2, more);

    tsAdv = new QWidget;
    auto *advanced = new QVBoxLayout(tsAdv);
    rg13 = new TDsRadioGroup(tsAdv);
    rg13->setObjectName(u"rg13"_s);
    rg13->SetCaption(u"選擇403扣抵方式"_s);
    rg13->SetColumns(2);
    rg13->SetItems({ u"比率扣抵法"_s, u"直接扣抵法"_s });
    rg13->WriteItemIndex(0);
    advanced->addWidget(rg13);
    advanced->addStretch();
    PageControl1->insertTab(1, tsAdv, u"進階選項"_s);
    tsText = new QWidget;
    meTextFile = new QPlainTextEdit(tsText);
    meTextFile->setReadOnly(true);
    (new QVBoxLayout(tsText))->addWidget(meTextFile);
    PageControl1->insertTab(2, tsText, u"匯出的資料"_s);
    meSystem->setPlainText(u"使用的TABLE: TAXMA TAXMC TAXME TAXMG"_s);

    // The signals are connected after the items are filled in, so building the form does not run
    // handlers that need the job set below.
    connect(cbo01, &QComboBox::currentIndexChanged, this, [this] { cbo01Change(); });
    connect(cbo03, &QComboBox::currentIndexChanged, this, [this] { cbo03Exit(); });
    ConnectExit(me02, this, [this] { me02Exit(); });
    connect(ed04, &QLineEdit::textChanged, this, [this] { ed04Exit(true); });
    ConnectExit(ed04, this, [this] { ed04Exit(); });
    // The radio group is no condition control: its choice reaches the job as the option's value.
    connect(rg13, &TZTRadioGroup::itemClicked, this,
        [this](int index) { Job()->SetDefault(u"rg13"_s, QString::number(index + 1)); });
    SetJob(std::make_unique<TAXPB06Job>(dm));
}

void TfrmTAXPB06::hideDeclarant()
{
    for (TztDBEdit *control : { ed15, ed16, ed17 }) {
        control->setVisible(false);
        control->setEnabled(false);
        control->setFocusPolicy(Qt::NoFocus);
    }
}

bool TfrmTAXPB06::Init()
{
    const bool result = TfrmBatch::Init();
    lbl10->setText(Glb->MyDataPath);
    ed04->clear();
    rg13->setEnabled(false);
    ed14->setEnabled(false);
    ed14->setVisible(false);
    ed14->captionLabel()->setVisible(false);
    hideDeclarant();
    return result;
}

// Going back to 401 resets the deduction method in the group and in the job, because rg13 is wired
// to the job through clicks alone. ed04Exit runs last since the offer of chk12 depends on the
// report kind.
void TfrmTAXPB06::cbo01Change()
{
    const bool r403 = cbo01->ItemIndex() == 1;
    if (!r403) {
        rg13->WriteItemIndex(0);
        Job()->SetDefault(u"rg13"_s, u"1"_s);
    }
    rg13->setEnabled(r403);
    ed14->setVisible(r403);
    ed14->captionLabel()->setVisible(r403);
    ed04Exit();
}

void TfrmTAXPB06::cbo03Exit()
{
    // The struct is rebuilt from the form's pointers by position, so their order must follow the
    // field order of ReturnConditions.
    ReturnConditions { cbo01, me02, cbo03, ed04, sp06 }.ModeChanged();
}

void TfrmTAXPB06::me02Exit()
{
    hideDeclarant();
    // The month is part of the TAXME lookup, so a new one needs the company's check again.
    ed04Exit();
}

// Starts with ed11 required and both controls enabled, then narrows this once the return data is
// known. It runs on each text change and again when the field is left; only the latter may show a
// box or set OccurError.
void TfrmTAXPB06::ed04Exit(bool xTyping)
{
    setRequiredFields(u"me02,ed04,ed11"_s);
    ed11->setEnabled(true);
    chk12->setEnabled(true);
    const QString company = plat::trim(ed04->text());
    if (company.isEmpty())
        return;
    QVariant found;
    // While the code is typed an unknown one says nothing: the box comes as the field is left.
    if (FieldCheck(u"TAXMA"_s, u"V01"_s, QVariantList { company }, found, 1, xTyping ? QString() : u"E"_s)) {
        // The first eight characters of the value found name both files: 12345678 gives
        // 12345678.TET and 12345678.T01.
        const QString number = plat::trim(found.toString().left(8));
        if (!number.isEmpty()) {
            ed08->setText(number + u".TET"_s);
            ed14->setText(number + u".T01"_s);
        }
    } else if (!xTyping) {
        OccurError = true;
    }
    QString period;
    ZtStoredValue(vt_YYMM, plat::trim(me02->text()), period);
    QVariant row;
    bool offered = false;
    // chk12 needs a stored return for this company and month as well as kind 403; without either,
    // offered stays false.
    if (CheckValue0(u"TAXME"_s, u"V02"_s, QVariantList { company, period }, row) && cbo01->ItemIndex() == 1) {
        const QVariantList values = row.toList();
        const QString from = values.value(0).toString(), to = values.value(1).toString();
        // The stored month is YYYYMM, so 201011 gives "11". A return from 201011 to 201012 is
        // offered under its start month, a single-month return for 201012 under "12", and one from
        // 201009 to 201010 is not offered.
        const QString month = period.mid(4, 2);
        offered = (from != to && month == u"11"_s) || (from == to && month == u"12"_s);
    }
    chk12->setEnabled(offered);
    // The tick is cleared and ed11 leaves the required fields before it is disabled, so the form
    // does not demand a date that cannot be entered.
    if (!offered) {
        chk12->setChecked(false);
        setRequiredFields(u"me02,ed04"_s);
        ed11->setEnabled(false);
    }
}

QN_REGISTER_FORM(TfrmTAXPB06)

#include "moc_TAXPB06.cpp"
