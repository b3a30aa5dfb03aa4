/*
 * Two forms that add their own conditions to the ones TfrmTAXZB03 builds, and then set their own
 * job, which that base class leaves to them.
 */
#include "upload/forms/TAXPB140.h"

#include "controls/ChoiceControls.h"
#include "controls/RangeControls.h"
#include "forms/FormRegistry.h"
#include "upload/TAXPB140Job.h"

using namespace Qt::StringLiterals;

TfrmTAXPB140::TfrmTAXPB140(QWidget *parent, TdmBase *xDm) : TfrmTAXZB03(parent, xDm)
{
    chkTG263ABC = AddCheckCondition(u"chkTG263ABC"_s);
    // The list is placed by way of sp01, which the base constructor has already created.
    sp02 = AddListCondition(sp01, u"sp02"_s, u"CMSMQ"_s, u"W02"_s, u"23"_s);
    SetJob(std::make_unique<TAXPB140Job>(dm));
}

TfrmTAXPB141::TfrmTAXPB141(QWidget *parent, TdmBase *xDm) : TfrmTAXZB03(parent, xDm)
{
    chkTG263ABC = AddCheckCondition(u"chkTG263ABC"_s);
    chkCancel = AddCheckCondition(u"chkCancel"_s);
    msPOSMC = AddListCondition(sp01, u"msPOSMC"_s, u"POSMC"_s, u"001"_s);
    SetJob(std::make_unique<TAXPB141Job>(dm));
}

QN_REGISTER_FORM(TfrmTAXPB140)
QN_REGISTER_FORM(TfrmTAXPB141)

#include "moc_TAXPB140.cpp"
