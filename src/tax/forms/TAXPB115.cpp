/*
 * Collects the return dates, customers, document types and numbers for TAXPB115Job, with the job's
 * notes shown read-only below them. The constructor builds the page and installs the job, and Init
 * reveals the schedule button.
 */
#include "tax/forms/TAXPB115.h"

#include "controls/ChoiceControls.h"
#include "controls/RangeControls.h"
#include "forms/FormRegistry.h"
#include "tax/TAXPB115Job.h"

#include <QAction>
#include <QPlainTextEdit>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

TfrmTAXPB115::TfrmTAXPB115(QWidget *parent, TdmBase *xDm) : TfrmBatch(parent, xDm)
{
    sp01 = new TZTRange(ts01);
    sp01->setObjectName(u"sp01"_s);
    msTI004 = new TZTMultiSelect(ts01);
    msTI004->setObjectName(u"msTI004"_s);
    msTI004->AMainTable = u"COPMA"_s;
    msTI004->AItem = u"W01"_s;
    rgTI001 = new TZTRange(ts01);
    rgTI001->setObjectName(u"rgTI001"_s);
    rgTI001->AMainTable = u"CMSMQ"_s;
    rgTI001->AItem = u"W01"_s;
    rgTI001->AOpenWinParams = u"'24','ZZZ'"_s;
    rgTI002 = new TZTRange(ts01);
    rgTI002->setObjectName(u"rgTI002"_s);
    Memo2 = new QPlainTextEdit(TAXPB115Job::Notes(), ts01);
    Memo2->setObjectName(u"Memo2"_s);
    Memo2->setReadOnly(true);
    // The order of this list is the order on the page, so the type range stands directly above the
    // number range.
    for (QWidget *widget : std::initializer_list<QWidget *> { sp01, msTI004, rgTI001, rgTI002, Memo2 })
        conditionLayout()->addWidget(widget);
    SetJob(std::make_unique<TAXPB115Job>(dm));
}

bool TfrmTAXPB115::Init()
{
    if (!TfrmBatch::Init())
        return false;
    // Reached when the base Init has succeeded; otherwise the form reports failure and the button
    // is not touched.
    btnScheduleJob->setVisible(true);
    return true;
}

QN_REGISTER_FORM(TfrmTAXPB115)

#include "moc_TAXPB115.cpp"
