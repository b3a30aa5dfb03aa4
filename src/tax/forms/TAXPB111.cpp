/*
 * Collects a date range and a choice of stores for TAXPB111Job, and shows that job's notes
 * read-only below them.
 */
#include "tax/forms/TAXPB111.h"

#include "controls/ChoiceControls.h"
#include "controls/RangeControls.h"
#include "forms/FormRegistry.h"
#include "tax/TAXPB111Job.h"

#include <QAction>
#include <QPlainTextEdit>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

TfrmTAXPB111::TfrmTAXPB111(QWidget *parent, TdmBase *xDm) : TfrmBatch(parent, xDm)
{
    sp01 = new TZTRange(ts01);
    sp01->setObjectName(u"sp01"_s);
    msPOSMC = new TZTMultiSelect(ts01);
    msPOSMC->setObjectName(u"msPOSMC"_s);
    msPOSMC->AMainTable = u"POSMC"_s;
    msPOSMC->AItem = u"001"_s;
    Memo2 = new QPlainTextEdit(TAXPB111Job::Notes(), ts01);
    Memo2->setObjectName(u"Memo2"_s);
    Memo2->setReadOnly(true);
    // The order of this list is the order of the controls on the page.
    for (QWidget *widget : std::initializer_list<QWidget *> { sp01, msPOSMC, Memo2 })
        conditionLayout()->addWidget(widget);
    SetJob(std::make_unique<TAXPB111Job>(dm));
}

bool TfrmTAXPB111::Init()
{
    if (!TfrmBatch::Init())
        return false;
    // The button is shown after the base Init has succeeded; a refused Init returns before
    // reaching it.
    btnScheduleJob->setVisible(true);
    return true;
}

QN_REGISTER_FORM(TfrmTAXPB111)

#include "moc_TAXPB111.cpp"
