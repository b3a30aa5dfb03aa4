/*
 * Extends the receive form with a send switch, a hint and a hidden button for TAXPB86Job. The job
 * reaches other programs through the CallProgram callback set here, while the button's handler
 * opens the query TAXPQ80 with the job's batch value.
 */
#include "exchange/forms/TAXPB86.h"

#include "controls/ChoiceControls.h"
#include "core/CallWork.h"
#include "exchange/TAXPB86Job.h"
#include "forms/FormRegistry.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

TfrmTAXPB86::TfrmTAXPB86(QWidget *parent, TdmBase *xDm) : TfrmReceiveBatch(parent, xDm)
{
    chkSend = new TztCheckBox(ts01);
    chkSend->setObjectName(u"chkSend"_s);
    lblExcel = new QLabel(u"EXCEL檔放\"成功匯入搬移路徑\""_s, ts01);
    lblExcel->setStyleSheet(u"color: blue"_s);
    btnTAXAQ300 = new QPushButton(u"產生處理結果"_s, ts01);
    btnTAXAQ300->setVisible(false);
    conditionLayout()->addWidget(chkSend);
    conditionLayout()->addWidget(lblExcel);
    conditionLayout()->addWidget(btnTAXAQ300);
    conditionLayout()->addStretch();
    connect(btnTAXAQ300, &QPushButton::clicked, this, [this] { btnTAXAQ300Click(); });
    SetFrameParts(true, true, true);
    // Held in a local first because CallProgram has to be set before SetJob takes over the
    // ownership and leaves the pointer empty.
    auto job = std::make_unique<TAXPB86Job>(dm);
    // On screen the confirmation opens its program as a dialog, which runs and closes itself.
    job->CallProgram = [this](const QString &xPRID, const QString &xPreset, QString &xMessage) {
        ClearCallWork(CallWork);
        return CallWorkBatch(xPRID, QString(), xPreset, xMessage);
    };
    SetJob(std::move(job));
}

void TfrmTAXPB86::btnTAXAQ300Click()
{
    const auto *job = dynamic_cast<TAXPB86Job *>(Job());
    QString message;
    ClearCallWork(CallWork);
    // The preset is a list of control=value pairs joined by "||": a batch value of ABC gives
    // "edWC067=ABC||cboKind=5".
    CallWorkQuery(
        u"QUERY"_s, u"TAXPQ80"_s, QString(), u"edWC067="_s + job->FWC067 + u"||cboKind=5"_s, message);
}

QN_REGISTER_FORM(TfrmTAXPB86)

#include "moc_TAXPB86.cpp"
