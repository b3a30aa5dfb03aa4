/*
 * Lays out the conditions for reading declared files from a folder and hands the work to a
 * TAXPB113Job, which the base form runs. The job reports back through one callback, whose text
 * appears in the read-only box under the conditions. A second tab holds a month range and a button
 * that stays disabled.
 */
#include "vouchermedia/forms/TAXPB113.h"

#include "controls/ChoiceControls.h"
#include "controls/EditControls.h"
#include "controls/RangeControls.h"
#include "forms/FormRegistry.h"
#include "vouchermedia/TAXPB113Job.h"

#include <QFormLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

TfrmTAXPB113::TfrmTAXPB113(QWidget *parent, TdmBase *xDm) : TfrmBatch(parent, xDm)
{
    rgWJ002 = new TZTRange(ts01);
    rgWJ002->setObjectName(u"rgWJ002"_s);
    auto *fields = new QFormLayout;
    edPath = ZtAddFieldRow(fields, new TZTBtnEdit(ts01), nullptr, QString(), QString(), u"edPath"_s);
    edPath->setToolTip(u"[F2]開啟檔案"_s);
    // Neither argument is needed, since the handler works on edPath itself.
    edPath->OnAOpenWinClick = [this](QWidget *, QLineEdit *) { edPathAOpenWinClick(); };
    chkDelete = new TztCheckBox(ts01);
    chkDelete->setObjectName(u"chkDelete"_s);
    btnDelete = new QPushButton(u"刪除中間檔資料"_s, ts01);
    btnDelete->setObjectName(u"btnDelete"_s);
    btnDelete->setEnabled(false);
    meTAX = new QPlainTextEdit(ts01);
    meTAX->setObjectName(u"meTAX"_s);
    meTAX->setReadOnly(true);
    QVBoxLayout *layout = conditionLayout();
    layout->addWidget(rgWJ002);
    layout->addLayout(fields);
    layout->addWidget(chkDelete);
    layout->addWidget(new QLabel(u"申報公司會用統編，且直接用檔名(統編.TXT). 中間檔:TAXWJ"_s, ts01));
    layout->addWidget(btnDelete);
    layout->addWidget(meTAX);

    // Has no parent until insertTab below gives it to PageControl1.
    tsInput = new QWidget;
    auto *input = new QVBoxLayout(tsInput);
    rgInput = new TZTRange(tsInput);
    rgInput->setObjectName(u"rgInput"_s);
    rgInput->SetCaption(u"選擇年月"_s);
    rgInput->Tag = 1; // not an option
    btnInput = new QPushButton(u"進項匯入(改用TAXPB121)"_s, tsInput);
    btnInput->setEnabled(false);
    input->addWidget(rgInput);
    input->addWidget(btnInput);
    input->addStretch();
    PageControl1->insertTab(1, tsInput, u"進項匯入"_s);

    auto job = std::make_unique<TAXPB113Job>(dm);
    // The callback replaces the whole text, so the box holds only what was passed last. It is set
    // before SetJob because the move leaves the local pointer empty.
    job->OnFileText = [this](const QString &xText) { meTAX->setPlainText(xText); };
    SetJob(std::move(job));
}

void TfrmTAXPB113::edPathAOpenWinClick()
{
    edPath->PickFolder();
}

QN_REGISTER_FORM(TfrmTAXPB113)

#include "moc_TAXPB113.cpp"
