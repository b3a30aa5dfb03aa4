/*
 * Builds one receive form whose behaviour is selected by a program code. The TfrmTAXZB01
 * constructor completes the condition page inherited from TfrmReceiveBatch and hands over a
 * TAXZB01Job made with that code. The classes below it add only their code, and each is registered
 * as a form of its own.
 */
#include "exchange/forms/TAXZB01.h"

#include "controls/ChoiceControls.h"
#include "exchange/TAXZB01Job.h"
#include "forms/FormRegistry.h"

#include <QVBoxLayout>

using namespace Qt::StringLiterals;

TfrmTAXZB01::TfrmTAXZB01(QWidget *parent, TdmBase *xDm, const QString &xCode) : TfrmReceiveBatch(parent, xDm)
{
    chkUpdateTAXMC = new TztCheckBox(ts01);
    chkUpdateTAXMC->setObjectName(u"chkUpdateTAXMC"_s);
    conditionLayout()->addWidget(chkUpdateTAXMC);
    conditionLayout()->addStretch();
    // The two switches only tell what the job writes.
    const bool allowanceConfirm = xCode == u"TAXPB134"_s;
    // "TAXPB134" is the exception: it hides chkUPDATE and passes true for chkUpdateTAXMC. With a
    // code such as "TAXPB125", chkUPDATE stays visible and both switches get false.
    SetInformation(chkUPDATE, u"接收後回寫發票接收日期&時間[PURTG ACPTA]"_s, false);
    chkUPDATE->setVisible(!allowanceConfirm);
    SetInformation(chkUpdateTAXMC, u"接收後回寫折讓證明單接收日期與時間[TAX.MC273,MC274"_s, allowanceConfirm);
    SetFrameParts(true, false, true);
    // The form gives up ownership of the job here; the code must be the one the switches were set
    // up for.
    SetJob(std::make_unique<TAXZB01Job>(dm, xCode));
}

TfrmTAXPB125::TfrmTAXPB125(QWidget *parent, TdmBase *xDm) : TfrmTAXZB01(parent, xDm, u"TAXPB125"_s) { }

TfrmTAXPB126::TfrmTAXPB126(QWidget *parent, TdmBase *xDm) : TfrmTAXZB01(parent, xDm, u"TAXPB126"_s) { }

TfrmTAXPB127::TfrmTAXPB127(QWidget *parent, TdmBase *xDm) : TfrmTAXZB01(parent, xDm, u"TAXPB127"_s) { }

TfrmTAXPB128::TfrmTAXPB128(QWidget *parent, TdmBase *xDm) : TfrmTAXZB01(parent, xDm, u"TAXPB128"_s) { }

TfrmTAXPB129::TfrmTAXPB129(QWidget *parent, TdmBase *xDm) : TfrmTAXZB01(parent, xDm, u"TAXPB129"_s) { }

TfrmTAXPB130::TfrmTAXPB130(QWidget *parent, TdmBase *xDm) : TfrmTAXZB01(parent, xDm, u"TAXPB130"_s) { }

TfrmTAXPB134::TfrmTAXPB134(QWidget *parent, TdmBase *xDm) : TfrmTAXZB01(parent, xDm, u"TAXPB134"_s) { }

QN_REGISTER_FORM(TfrmTAXPB125)
QN_REGISTER_FORM(TfrmTAXPB126)
QN_REGISTER_FORM(TfrmTAXPB127)
QN_REGISTER_FORM(TfrmTAXPB128)
QN_REGISTER_FORM(TfrmTAXPB129)
QN_REGISTER_FORM(TfrmTAXPB130)
QN_REGISTER_FORM(TfrmTAXPB134)

#include "moc_TAXZB01.cpp"
