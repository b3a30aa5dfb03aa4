/*
 * Sets up the condition page of the allocation import and a TAXPB122Job that does the work. The
 * job reaches other programs through the CallProgram callback, which goes through this form's call
 * record and returns both success and a message. The two button handlers use the same job object
 * directly, after refreshing its options, and do nothing while it is running.
 */
#include "tracks/forms/TAXPB122.h"

#include "controls/ChoiceControls.h"
#include "controls/EditControls.h"
#include "core/CallWork.h"
#include "forms/FormOptions.h"
#include "forms/FormRegistry.h"
#include "platform/Errors.h"
#include "tracks/TAXPB122Job.h"

#include <QAction>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

TfrmTAXPB122::TfrmTAXPB122(QWidget *parent, TdmBase *xDm) : TfrmBatch(parent, xDm)
{
    auto *fields = new QFormLayout;
    edFile = ZtAddFieldRow(fields, new TZTBtnEdit(ts01), nullptr, QString(), QString(), u"edFile"_s);
    edFile->setToolTip(u"[F2]開啟檔案"_s);
    // The lookup key opens a folder picker here instead of a table window, so both arguments of
    // the callback are ignored.
    edFile->OnAOpenWinClick = [this](QWidget *, QLineEdit *) { edFileAOpenWinClick(); };
    edMonth = ZtAddFieldRow(fields, new TztDBEdit(ts01), nullptr, QString(), QString(), u"edMonth"_s);
    edApi = ZtAddFieldRow(fields, new TztDBEdit(ts01), nullptr, QString(), QString(), u"edApi"_s);
    fields->setRowVisible(edApi, false);
    chkTAXPB112 = new TztCheckBox(ts01);
    chkTAXPB112->setObjectName(u"chkTAXPB112"_s);
    btnXml2json = new QPushButton(u"XML2Json"_s, ts01);
    btnXml2json->setObjectName(u"btnXml2json"_s);
    btnXml2json->setEnabled(false);
    btnImportXML = new QPushButton(u"ImportXML"_s, ts01);
    btnImportXML->setObjectName(u"btnImportXML"_s);
    btnImportXML->setEnabled(false);
    meJson = new QPlainTextEdit(ts01);
    meJson->setObjectName(u"meJson"_s);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(btnXml2json);
    buttons->addWidget(btnImportXML);
    buttons->addStretch();
    QVBoxLayout *layout = conditionLayout();
    layout->addLayout(fields);
    layout->addWidget(chkTAXPB112);
    layout->addLayout(buttons);
    layout->addWidget(meJson);
    connect(btnXml2json, &QPushButton::clicked, this, [this] { btnXml2jsonClick(); });
    connect(btnImportXML, &QPushButton::clicked, this, [this] { btnImportXMLClick(); });
    // The callback is attached while the job is still held here, so it is in place before SetJob
    // takes ownership.
    auto job = std::make_unique<TAXPB122Job>(dm);
    job->CallProgram
        = [this](const QString &xPRID, const QString &xCaption, const QString &xDefault, QString &xMessage) {
              // Cleared first, because the fallback below reads the call record and could
              // otherwise report the message of an earlier call.
              ClearCallWork(CallWork);
              const bool called = CallWorkBatch(xPRID, xCaption, xDefault, xMessage);
              // A message returned by the call wins. Only an empty one is replaced by the record's
              // batchMessage, and only when a record exists.
              if (xMessage.isEmpty() && CallWork)
                  xMessage = CallWork->batchMessage;
              return called;
          };
    SetJob(std::move(job));
}

bool TfrmTAXPB122::Init()
{
    // The schedule button is shown only after the base set-up succeeds.
    if (!TfrmBatch::Init())
        return false;
    btnScheduleJob->setVisible(true);
    return true;
}

void TfrmTAXPB122::edFileAOpenWinClick()
{
    edFile->PickFolder();
}

void TfrmTAXPB122::btnXml2jsonClick()
{
    auto *job = static_cast<TAXPB122Job *>(Job());
    // Replacing the options during a run would change them under the working job.
    if (!job || job->IsRunning())
        return;
    job->Options = FormOptions::options(this);
    meJson->setPlainText(job->DoXml2Json());
}

void TfrmTAXPB122::btnImportXMLClick()
{
    auto *job = static_cast<TAXPB122Job *>(Job());
    if (!job || job->IsRunning())
        return;
    job->Options = FormOptions::options(this);
    job->ImportXML();
}

QN_REGISTER_FORM(TfrmTAXPB122)

#include "moc_TAXPB122.cpp"
