/*
 * Collects the filing companies and months for TAXPB114Job and shows the job's note in red. All
 * the set-up is in the constructor; opening and running are left to TfrmBatch.
 */
#include "tax/forms/TAXPB114.h"

#include "controls/ChoiceControls.h"
#include "controls/RangeControls.h"
#include "forms/FormRegistry.h"
#include "tax/TAXPB114Job.h"

#include <QLabel>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

TfrmTAXPB114::TfrmTAXPB114(QWidget *parent, TdmBase *xDm) : TfrmBatch(parent, xDm)
{
    msTG265 = new TZTMultiSelect(ts01);
    msTG265->setObjectName(u"msTG265"_s);
    msTG265->AMainTable = u"TAXMA"_s;
    msTG265->AItem = u"W01"_s;
    rgMonth = new TZTRange(ts01);
    rgMonth->setObjectName(u"rgMonth"_s);
    chkETAX = new TztCheckBox(ts01);
    chkETAX->setObjectName(u"chkETAX"_s);
    // The box is shown but cannot be changed by the user, so its state can come from code alone.
    chkETAX->setEnabled(false);
    Label1 = new QLabel(TAXPB114Job::Note(), ts01);
    Label1->setObjectName(u"Label1"_s);
    Label1->setStyleSheet(u"color: red"_s);
    conditionLayout()->addWidget(msTG265);
    conditionLayout()->addWidget(rgMonth);
    conditionLayout()->addWidget(chkETAX);
    conditionLayout()->addWidget(Label1);
    SetJob(std::make_unique<TAXPB114Job>(dm));
}

QN_REGISTER_FORM(TfrmTAXPB114)

#include "moc_TAXPB114.cpp"
