/*
 * Builds the condition page and the job for a family of batch forms. The TfrmTAXZB02 constructor
 * adds an invoice number range and a date range to the page inherited from TfrmMigBatch, then
 * hands over a TAXZB02Job made with the program code. The derived classes supply nothing but that
 * code.
 */
#include "exchange/forms/TAXZB02.h"

#include "controls/RangeControls.h"
#include "exchange/TAXZB02Job.h"
#include "forms/FormRegistry.h"

#include <QVBoxLayout>

using namespace Qt::StringLiterals;

TfrmTAXZB02::TfrmTAXZB02(QWidget *parent, TdmBase *xDm, const QString &xCode) : TfrmMigBatch(parent, xDm)
{
    rgWC001 = new TZTRange(ts01);
    rgWC001->setObjectName(u"rgWC001"_s);
    rgWC001->AMainTable = u"TAXWC"_s;
    rgWC001->AItem = u"W01"_s;
    rgDate = new TZTRange(ts01);
    rgDate->setObjectName(u"rgDate"_s);
    // Positions 0 and 1 put the two ranges above whatever the base has already placed on the page.
    conditionLayout()->insertWidget(0, rgWC001);
    conditionLayout()->insertWidget(1, rgDate);
    SetFrameParts(false, true, true);
    // Ownership of the job passes to SetJob.
    SetJob(std::make_unique<TAXZB02Job>(dm, xCode));
}

TfrmTAXPB94::TfrmTAXPB94(QWidget *parent, TdmBase *xDm) : TfrmTAXZB02(parent, xDm, u"TAXPB94"_s) { }
TfrmTAXPB109::TfrmTAXPB109(QWidget *parent, TdmBase *xDm) : TfrmTAXZB02(parent, xDm, u"TAXPB109"_s) { }
TfrmTAXPB120::TfrmTAXPB120(QWidget *parent, TdmBase *xDm) : TfrmTAXZB02(parent, xDm, u"TAXPB120"_s) { }
TfrmTAXPB124::TfrmTAXPB124(QWidget *parent, TdmBase *xDm) : TfrmTAXZB02(parent, xDm, u"TAXPB124"_s) { }
TfrmTAXPB131::TfrmTAXPB131(QWidget *parent, TdmBase *xDm) : TfrmTAXZB02(parent, xDm, u"TAXPB131"_s) { }
TfrmTAXPB133::TfrmTAXPB133(QWidget *parent, TdmBase *xDm) : TfrmTAXZB02(parent, xDm, u"TAXPB133"_s) { }

QN_REGISTER_FORM(TfrmTAXPB94)
QN_REGISTER_FORM(TfrmTAXPB109)
QN_REGISTER_FORM(TfrmTAXPB120)
QN_REGISTER_FORM(TfrmTAXPB124)
QN_REGISTER_FORM(TfrmTAXPB131)
QN_REGISTER_FORM(TfrmTAXPB133)

#include "moc_TAXZB02.cpp"
