/*
 * Two forms that add a list condition to those of TfrmTAXZB04 and set their own job. The second
 * also takes a free condition, in a field row of its own.
 */
#include "upload/forms/TAXPB142.h"

#include "controls/EditControls.h"
#include "controls/RangeControls.h"
#include "controls/ZtControls.h"
#include "forms/FormRegistry.h"
#include "upload/TAXPB142Job.h"

#include <QFormLayout>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

TfrmTAXPB142::TfrmTAXPB142(QWidget *parent, TdmBase *xDm) : TfrmTAXZB04(parent, xDm)
{
    sp02 = AddListCondition(sp01, u"sp02"_s, u"CMSMQ"_s, u"W02"_s, u"23"_s);
    SetJob(std::make_unique<TAXPB142Job>(dm));
}

TfrmTAXPB143::TfrmTAXPB143(QWidget *parent, TdmBase *xDm) : TfrmTAXZB04(parent, xDm)
{
    msPOSMC = AddListCondition(sp01, u"msPOSMC"_s, u"POSMC"_s, u"001"_s);
    auto *fields = new QFormLayout;
    edWhere = ZtAddFieldRow(fields, new TztDBEdit(ts01), nullptr, QString(), QString(), u"edWhere"_s);
    // sp04 comes from the base constructor; the row goes directly below it, wherever the earlier
    // additions have moved it.
    conditionLayout()->insertLayout(conditionLayout()->indexOf(sp04) + 1, fields);
    SetJob(std::make_unique<TAXPB143Job>(dm));
}

QN_REGISTER_FORM(TfrmTAXPB142)
QN_REGISTER_FORM(TfrmTAXPB143)

#include "moc_TAXPB142.cpp"
