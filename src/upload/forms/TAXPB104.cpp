/*
 * Builds the condition page of a batch form whose Execute button is shown but cannot be pressed.
 * The base constructor has to run first, since the layout, the reload button, the memo and the
 * Execute button used here come from it. The form's own fields go to the top of the condition
 * layout and its check boxes just before the reload button. The job is set last, when the
 * conditions it goes with exist.
 */
#include "upload/forms/TAXPB104.h"

#include "controls/ChoiceControls.h"
#include "controls/EditControls.h"
#include "controls/RangeControls.h"
#include "forms/FormRegistry.h"
#include "upload/TAXPB104Job.h"

#include <QFormLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

TfrmTAXPB104::TfrmTAXPB104(QWidget *parent, TdmBase *xDm) : TfrmMigBatch(parent, xDm)
{
    auto *period = new QFormLayout;
    me03 = ZtAddFieldRow(period, new TztDBEdit(ts01), nullptr, QString(), QString(), QStringLiteral("me03"));
    sp03 = new TZTMultiSelect(ts01);
    sp03->setObjectName(QStringLiteral("sp03"));
    sp03->AMainTable = QStringLiteral("COPTG");
    sp03->AItem = QStringLiteral("W84");
    sp03->AOpenWinParams = QStringLiteral("'3'");
    sp04 = new TZTRange(ts01);
    sp04->setObjectName(QStringLiteral("sp04"));
    sp04->setEnabled(false);
    auto *path = new QFormLayout;
    edPathC0401 = ZtAddFieldRow(
        path, new TZTBtnEdit(ts01), nullptr, QString(), QString(), QStringLiteral("edPathC0401"));
    edPathC0401->setToolTip(QStringLiteral("[F2]開啟檔案"));
    edPathC0401->OnAOpenWinClick = [this](QWidget *, QLineEdit *) { edPathC0401AOpenWinClick(); };
    // Positions 0 to 3 put these four entries above everything the base has already laid out, in
    // this order.
    conditionLayout()->insertLayout(0, period);
    conditionLayout()->insertWidget(1, sp03);
    conditionLayout()->insertWidget(2, sp04);
    conditionLayout()->insertLayout(3, path);

    // The button's index is looked up again on each call, so each box lands directly before the
    // button and the boxes keep the order of the calls. With the button at 6, the first box takes
    // 6 and the next takes 7.
    const auto box = [this](const QString &name) {
        auto *check = new TztCheckBox(ts01);
        check->setObjectName(name);
        conditionLayout()->insertWidget(conditionLayout()->indexOf(btnReload), check);
        return check;
    };
    chkTAXWF = box(QStringLiteral("chkTAXWF"));
    chkWF034 = box(QStringLiteral("chkWF034"));
    chkC0401XML = box(QStringLiteral("chkC0401XML"));
    chkC0501XML = box(QStringLiteral("chkC0501XML"));
    Memo2->setPlainText(TAXPB104Job::Notes());
    // Run by the dispatcher from the job queue or a schedule only.
    btnExecute->setText(QStringLiteral("[停用!!]執行"));
    btnExecute->setEnabled(false);
    SetJob(std::make_unique<TAXPB104Job>(dm));
}

void TfrmTAXPB104::edPathC0401AOpenWinClick()
{
    // The condition is a folder, so the edit's folder picker opens instead of a file dialog.
    edPathC0401->PickFolder();
}

QN_REGISTER_FORM(TfrmTAXPB104)

#include "moc_TAXPB104.cpp"
