/*
 * Sets up the receive form for TAXPB119Job: the success folder gets its picker, Init hides the
 * queue and schedule buttons, and the switch stays unchecked and out of sight.
 */
#include "exchange/forms/TAXPB119.h"

#include "controls/ChoiceControls.h"
#include "exchange/TAXPB119Job.h"
#include "forms/FormRegistry.h"

#include <QVBoxLayout>

using namespace Qt::StringLiterals;

TfrmTAXPB119::TfrmTAXPB119(QWidget *parent, TdmBase *xDm) : TfrmReceiveBatch(parent, xDm)
{
    // The switch has no effect here.
    SetInformation(chkUPDATE, u"接收後回寫發票接收日期&時間[PURTG ACPTA]"_s, false);
    chkUPDATE->setVisible(false);
    conditionLayout()->addStretch();
    SetFrameParts(true, false, false);
    SetJob(std::make_unique<TAXPB119Job>(dm));
}

QN_REGISTER_FORM(TfrmTAXPB119)

#include "moc_TAXPB119.cpp"
