/*
 * Builds the condition page of the store allocation batch and hands the run to a TAXPB112Job that
 * works on the form's data module. The update button is a side path: it copies the current options
 * into the same job, asks it for one number and shows the answer in ed04, without starting the
 * batch.
 */
#include "tracks/forms/TAXPB112.h"

#include "controls/ChoiceControls.h"
#include "controls/EditControls.h"
#include "controls/RangeControls.h"
#include "forms/FormOptions.h"
#include "forms/FormRegistry.h"
#include "platform/Errors.h"
#include "platform/TrimText.h"
#include "tracks/TAXPB112Job.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

TfrmTAXPB112::TfrmTAXPB112(QWidget *parent, TdmBase *xDm) : TfrmBatch(parent, xDm)
{
    auto *fields = new QFormLayout;
    ed01 = ZtAddFieldRow(fields, new TZTBtnEdit(ts01), nullptr, QString(), QString(), u"ed01"_s);
    ed01->AMainTable = u"TAXMA"_s;
    ed01->AItem = u"W03"_s;
    ed01->setToolTip(u"[F2]申報公司資料查詢"_s);
    cbo05 = ZtAddFieldRow(fields, new TztComboBox(ts01), nullptr, QString(), QString(), u"cbo05"_s);
    cbo05->SetItems({ u"7.一般稅額電子發票"_s, u"8.特種稅額電子發票"_s });
    // Starts on the first item, so the choice is never blank and btnUpdateClick need not test it.
    cbo05->SetItemIndex(0);
    me02 = ZtAddFieldRow(fields, new TztDBEdit(ts01), nullptr, QString(), QString(), u"me02"_s);
    ed03 = ZtAddFieldRow(fields, new TztDBEdit(ts01), nullptr, QString(), QString(), u"ed03"_s);
    // Row built by hand because the field shares its line with the button. It is disabled, as its
    // text comes only from btnUpdateClick.
    ed04 = new TztDBEdit(ts01);
    ed04->setObjectName(u"ed04"_s);
    ed04->setEnabled(false);
    btnUpdate = new QPushButton(u"更新"_s, ts01);
    btnUpdate->setObjectName(u"btnUpdate"_s);
    auto *first = new QHBoxLayout;
    first->addWidget(ed04, 1);
    first->addWidget(btnUpdate);
    auto *caption = new QLabel(ts01);
    ed04->setCaptionLabel(caption);
    fields->addRow(caption, first);
    msPOSMC = new TZTMultiSelect(ts01);
    msPOSMC->setObjectName(u"msPOSMC"_s);
    msPOSMC->AMainTable = u"POSMC"_s;
    msPOSMC->AItem = u"W01"_s;
    lblMsg = new QLabel(u"已經配號過的門市, 不再自動配號 "_s, ts01);
    lblMsg->setObjectName(u"lblMsg"_s);
    Label1 = new QLabel(u"目前只分配'使用順序碼1','使用順序碼2'之後請手動分配"_s, ts01);
    Label1->setObjectName(u"Label1"_s);
    QVBoxLayout *layout = conditionLayout();
    layout->addLayout(fields);
    layout->addWidget(msPOSMC);
    layout->addWidget(lblMsg);
    layout->addWidget(Label1);
    layout->addStretch();
    connect(btnUpdate, &QPushButton::clicked, this, [this] { btnUpdateClick(); });
    SetJob(std::make_unique<TAXPB112Job>(dm));
}

void TfrmTAXPB112::btnUpdateClick()
{
    auto *job = static_cast<TAXPB112Job *>(Job());
    if (!job)
        return;
    // Company, period and track must all hold more than blanks before the job is asked.
    if (plat::trim(ed01->text()).isEmpty() || plat::trim(me02->text()).isEmpty()
        || plat::trim(ed03->text()).isEmpty()) {
        ShowMessage(u"欄位不可空白!!"_s);
        return;
    }
    // Options are taken afresh at each click, so the job sees what the controls hold now.
    job->Options = FormOptions::options(this);
    // An Abort ends the click quietly and leaves the earlier text in ed04. Other exceptions pass
    // on.
    try {
        ed04->setText(job->GetTAXWF008());
    } catch (const plat::Abort &) {
    }
}

QN_REGISTER_FORM(TfrmTAXPB112)

#include "moc_TAXPB112.cpp"
