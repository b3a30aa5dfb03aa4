#include "upload/forms/TAXPB144.h"

#include "controls/RangeControls.h"
#include "forms/FormRegistry.h"
#include "upload/TAXPB144Job.h"
#include "upload/TAXPB145Job.h"

#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// A list condition placed after xAfter.
TZTMultiSelect *addList(QVBoxLayout *xLayout, QWidget *xAfter, const QString &xName, const QString &xTable,
    const QString &xItem, const QString &xParams = QString())
{
    auto *list = new TZTMultiSelect(xAfter->parentWidget());
    list->setObjectName(xName);
    list->AMainTable = xTable;
    list->AItem = xItem;
    if (!xParams.isEmpty())
        list->AOpenWinParams = xParams;
    xLayout->insertWidget(xLayout->indexOf(xAfter) + 1, list);
    return list;
}

} // namespace

TfrmTAXPB144::TfrmTAXPB144(QWidget *parent, TdmBase *xDm) : TfrmTAXZB05(parent, xDm)
{
    sp02 = addList(conditionLayout(), sp01, u"sp02"_s, u"CMSMQ"_s, u"W02"_s, u"23"_s);
    SetJob(std::make_unique<TAXPB144Job>(dm));
}

TfrmTAXPB145::TfrmTAXPB145(QWidget *parent, TdmBase *xDm) : TfrmTAXZB05(parent, xDm)
{
    msPOSMC = addList(conditionLayout(), sp01, u"msPOSMC"_s, u"POSMC"_s, u"001"_s);
    SetJob(std::make_unique<TAXPB145Job>(dm));
}

QN_REGISTER_FORM(TfrmTAXPB144)
QN_REGISTER_FORM(TfrmTAXPB145)
