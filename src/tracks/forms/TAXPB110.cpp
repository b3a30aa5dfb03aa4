/*
 * Builds the condition page of TAXPB110Job and hands the job to the batch form. The page takes its
 * explanatory text from the job, and Init adds the two job buttons once the base is ready.
 */
#include "tracks/forms/TAXPB110.h"

#include "controls/ChoiceControls.h"
#include "controls/EditControls.h"
#include "forms/FormRegistry.h"
#include "tracks/TAXPB110Job.h"

#include <QAction>
#include <QFormLayout>
#include <QPlainTextEdit>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

TfrmTAXPB110::TfrmTAXPB110(QWidget *parent, TdmBase *xDm) : TfrmBatch(parent, xDm)
{
    auto *fields = new QFormLayout;
    me03 = ZtAddFieldRow(fields, new TztDBEdit(ts01), nullptr, QString(), QString(), u"me03"_s);
    cbo02 = ZtAddFieldRow(fields, new TztComboBox(ts01), nullptr, QString(), QString(), u"cbo02"_s);
    cbo02->SetItems({ u"7.一般稅額電子發票"_s, u"8.特種稅額電子發票"_s, u"全部"_s });
    // Index 2 is the last item, so both invoice types are covered until the user narrows the
    // choice.
    cbo02->SetItemIndex(2);
    edWF002 = ZtAddFieldRow(fields, new TZTBtnEdit(ts01), nullptr, QString(), QString(), u"edWF002"_s);
    edWF002->AMainTable = u"TAXMA"_s;
    edWF002->AItem = u"W03"_s;
    edWF002->setToolTip(u"[F2]申報公司資料查詢"_s);
    edWE005 = ZtAddFieldRow(fields, new TztDBEdit(ts01), nullptr, QString(), QString(), u"edWE005"_s);
    chk04 = new TztCheckBox(ts01);
    chk04->setObjectName(u"chk04"_s);
    chk05 = new TztCheckBox(ts01);
    chk05->setObjectName(u"chk05"_s);
    Memo2 = new QPlainTextEdit(ts01);
    Memo2->setObjectName(u"Memo2"_s);
    Memo2->setReadOnly(true);
    // The text comes from the job class, so the notes are kept beside the code they describe.
    Memo2->setPlainText(TAXPB110Job::Notes());
    QVBoxLayout *layout = conditionLayout();
    layout->addLayout(fields);
    layout->addWidget(chk04);
    layout->addWidget(chk05);
    layout->addWidget(Memo2);
    SetJob(std::make_unique<TAXPB110Job>(dm));
}

bool TfrmTAXPB110::Init()
{
    // If the base fails, the buttons are left untouched and the failure is passed on.
    if (!TfrmBatch::Init())
        return false;
    btnJob->setVisible(true);
    btnScheduleJob->setVisible(true);
    return true;
}

QN_REGISTER_FORM(TfrmTAXPB110)

#include "moc_TAXPB110.cpp"
