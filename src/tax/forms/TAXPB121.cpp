/*
 * Collects the encoding, filing company and file for an import run by TAXPB121Job. The file field
 * opens a file dialog in place of a data lookup. After a run the help box is reused to show the
 * text the job has kept.
 */
#include "tax/forms/TAXPB121.h"

#include "controls/ChoiceControls.h"
#include "controls/EditControls.h"
#include "controls/ZtControls.h"
#include "forms/FormRegistry.h"
#include "platform/UiServices.h"
#include "tax/TAXPB121Job.h"

#include <QFormLayout>
#include <QPlainTextEdit>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

TfrmTAXPB121::TfrmTAXPB121(QWidget *parent, TdmBase *xDm) : TfrmBatch(parent, xDm)
{
    auto *fields = new QFormLayout;
    cboKind = ZtAddFieldRow(fields, new TztComboBox(ts01), nullptr, QString(), QString(), u"cboKind"_s);
    cboKind->SetItems({ u"(1).BIG5"_s, u"(2).UTF8"_s });
    // Index 1 preselects the second item, UTF8.
    cboKind->SetItemIndex(1);
    MC001 = ZtAddFieldRow(fields, new TZTBtnEdit(ts01), nullptr, QString(), QString(), u"MC001"_s);
    MC001->setToolTip(u"[F2]申報公司資料查詢"_s);
    MC001->AMainTable = u"TAXMA"_s;
    MC001->AItem = u"W01"_s;
    edFile = ZtAddFieldRow(fields, new TZTBtnEdit(ts01), nullptr, QString(), QString(), u"edFile"_s);
    edFile->setToolTip(u"[F2]開啟檔案"_s);
    edFile->OnAOpenWinClick = [this](QWidget *, QLineEdit *) { edFileAOpenWinClick(); };
    meHelp2 = new QPlainTextEdit(TAXPB121Job::Help(), ts01);
    meHelp2->setObjectName(u"meHelp2"_s);
    conditionLayout()->addLayout(fields);
    conditionLayout()->addWidget(meHelp2);
    SetJob(std::make_unique<TAXPB121Job>(dm));
}

bool TfrmTAXPB121::DoExecuteBatch(bool xClearResult, bool xIsJsBatch)
{
    const bool done = TfrmBatch::DoExecuteBatch(xClearResult, xIsJsBatch);
    // The cast is unchecked and relies on the constructor having installed a TAXPB121Job; another
    // job type would need this changed too. The text is shown whether or not the run succeeded,
    // and the help stays when the job holds none.
    if (auto *job = static_cast<TAXPB121Job *>(Job()); job && !job->FFileText.isEmpty())
        meHelp2->setPlainText(job->FFileText);
    return done;
}

void TfrmTAXPB121::edFileAOpenWinClick()
{
    edFile->setText(plat::ui().chooseOpenFile(u"請選擇檔案"_s, QString(), u"CSV|*.CSV|XLS|*.XLS|"_s));
}

QN_REGISTER_FORM(TfrmTAXPB121)

#include "moc_TAXPB121.cpp"
