/*
 * Extends the page built by TfrmTAXPB02 with a second note and one more switch, then installs
 * TAXPB117Job as its job.
 */
#include "tax/forms/TAXPB117.h"

#include "controls/ChoiceControls.h"
#include "forms/FormRegistry.h"
#include "tax/TAXPB117Job.h"

#include <QLabel>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

TfrmTAXPB117::TfrmTAXPB117(QWidget *parent, TdmBase *xDm) : TfrmTAXPB02(parent, xDm, TAXPB117Job::Note())
{
    Label2 = new QLabel(TAXPB117Job::Note2(), ts01);
    Label2->setObjectName(u"Label2"_s);
    Label2->setStyleSheet(u"color: red"_s);
    conditionLayout()->addWidget(Label2);
    chkTG017 = new TztCheckBox(ts01);
    chkTG017->setObjectName(u"chkTG017"_s);
    // Inserting at the index of Label1 puts the switch above both notes, although it is created
    // after them.
    conditionLayout()->insertWidget(conditionLayout()->indexOf(Label1), chkTG017);
    SetJob(std::make_unique<TAXPB117Job>(dm));
}

QN_REGISTER_FORM(TfrmTAXPB117)

#include "moc_TAXPB117.cpp"
