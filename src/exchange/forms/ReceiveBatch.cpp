/*
 * Builds the condition page shared by the receive forms: two path rows and one switch on top of
 * the batch form. A derived constructor passes its choices to SetFrameParts, which stores the two
 * button flags, and Init applies them once the base Init has succeeded. The flags must therefore
 * be set before Init runs.
 */
#include "exchange/forms/ReceiveBatch.h"

#include "controls/ChoiceControls.h"
#include "controls/EditControls.h"
#include "controls/ZtControls.h"

#include <QAction>
#include <QFormLayout>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

TfrmReceiveBatch::TfrmReceiveBatch(QWidget *parent, TdmBase *xDm) : TfrmBatch(parent, xDm)
{
    auto *paths = new QFormLayout;
    edPathXML = ZtAddFieldRow(paths, new TZTBtnEdit(ts01), nullptr, QString(), QString(), u"edPathXML"_s);
    edPathXML->setToolTip(u"[F2]開啟檔案"_s);
    edPathXML->OnAOpenWinClick = [this](QWidget *, QLineEdit *) { edPathXMLAOpenWinClick(); };
    edSucessPath
        = ZtAddFieldRow(paths, new TZTBtnEdit(ts01), nullptr, QString(), QString(), u"edSucessPath"_s);
    edSucessPath->setToolTip(u"[F2]開啟檔案"_s);
    // Typed unless the form gives it the picker; the button and F2 then do nothing.
    edSucessPath->OnAOpenWinClick = [](QWidget *, QLineEdit *) {};
    chkUPDATE = new TztCheckBox(ts01);
    chkUPDATE->setObjectName(u"chkUPDATE"_s);
    conditionLayout()->addLayout(paths);
    conditionLayout()->addWidget(chkUPDATE);
}

bool TfrmReceiveBatch::Init()
{
    if (!TfrmBatch::Init())
        return false;
    // The flags are read here and not again in this class, so a later SetFrameParts call changes
    // the fields but not the buttons.
    btnJob->setVisible(FQueueButton);
    btnScheduleJob->setVisible(FScheduleButton);
    return true;
}

void TfrmReceiveBatch::edPathXMLAOpenWinClick()
{
    edPathXML->PickFolder();
}

void TfrmReceiveBatch::edSucessPathAOpenWinClick()
{
    edSucessPath->PickFolder();
}

void TfrmReceiveBatch::SetFrameParts(bool xSuccessPicker, bool xQueueButton, bool xScheduleButton)
{
    // Passing false leaves the handler as it stands; it does not take back a picker given by an
    // earlier call.
    if (xSuccessPicker)
        edSucessPath->OnAOpenWinClick = [this](QWidget *, QLineEdit *) { edSucessPathAOpenWinClick(); };
    FQueueButton = xQueueButton;
    FScheduleButton = xScheduleButton;
}

void TfrmReceiveBatch::SetInformation(TztCheckBox *xBox, const QString &xCaption, bool xChecked)
{
    xBox->setText(xCaption);
    xBox->setChecked(xChecked);
    xBox->setEnabled(false);
    xBox->Tag = 1; // not a condition of the run
}

#include "moc_ReceiveBatch.cpp"
