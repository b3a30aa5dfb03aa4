/*
 * Two forms that share the conditions of TfrmTAXZB05 and differ in one list and in the job. The
 * list is added with the base's sp01 as its anchor, and the job is set after it.
 */
#include "upload/forms/TAXPB144.h"

#include "controls/RangeControls.h"
#include "forms/FormRegistry.h"
#include "upload/TAXPB144Job.h"
#include "upload/TAXPB145Job.h"

using namespace Qt::StringLiterals;

TfrmTAXPB144::TfrmTAXPB144(QWidget *parent, TdmBase *xDm) : TfrmTAXZB05(parent, xDm)
{
    sp02 = AddListCondition(sp01, u"sp02"_s, u"CMSMQ"_s, u"W02"_s, u"23"_s);
    SetJob(std::make_unique<TAXPB144Job>(dm));
}

TfrmTAXPB145::TfrmTAXPB145(QWidget *parent, TdmBase *xDm) : TfrmTAXZB05(parent, xDm)
{
    msPOSMC = AddListCondition(sp01, u"msPOSMC"_s, u"POSMC"_s, u"001"_s);
    SetJob(std::make_unique<TAXPB145Job>(dm));
}

QN_REGISTER_FORM(TfrmTAXPB144)
QN_REGISTER_FORM(TfrmTAXPB145)

#include "moc_TAXPB144.cpp"
