/*
 * Builds the condition page for generating output vouchers and leaves the run itself to a job
 * object. The protected constructor creates the controls around a given note without setting a
 * job. The public one delegates to it and then installs TAXPB02Job, so a derived form can reuse
 * the controls with its own note and job. The name in lbl03_1 follows the code in ed03, through
 * Init for a code already present and through ed03Exit when the user leaves the field.
 */
#include "tax/forms/TAXPB02.h"

#include "controls/ChoiceControls.h"
#include "controls/EditControls.h"
#include "controls/RangeControls.h"
#include "controls/ZtControls.h"
#include "forms/FormRegistry.h"
#include "tax/TAXPB02Job.h"

#include <QFormLayout>
#include <QLabel>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

TfrmTAXPB02::TfrmTAXPB02(QWidget *parent, TdmBase *xDm) : TfrmTAXPB02(parent, xDm, TAXPB02Job::Note())
{
    // The job is set last, once the delegated constructor has built the controls.
    SetJob(std::make_unique<TAXPB02Job>(dm));
}

TfrmTAXPB02::TfrmTAXPB02(QWidget *parent, TdmBase *xDm, const QString &xNote) : TfrmBatch(parent, xDm)
{
    sp01 = new TZTMultiSelect(ts01);
    sp01->setObjectName(u"sp01"_s);
    sp01->AMainTable = u"TAXMA"_s;
    sp01->AItem = u"W01"_s;
    sp02 = new TZTRange(ts01);
    sp02->setObjectName(u"sp02"_s);
    auto *fields = new QFormLayout;
    ed03 = ZtAddFieldRow(fields, new TZTBtnEdit(ts01), nullptr, QString(), QString(), u"ed03"_s);
    ed03->setToolTip(u"[F2]申報公司資料查詢"_s);
    ed03->AMainTable = u"TAXMA"_s;
    ed03->AItem = u"W01"_s;
    lbl03_1 = new QLabel(ts01);
    lbl03_1->setObjectName(u"lbl03_1"_s);
    fields->addRow(QString(), lbl03_1);
    ed04 = ZtAddFieldRow(fields, new TztDBEdit(ts01), nullptr, QString(), QString(), u"ed04"_s);
    ed04->setMaxLength(1);
    conditionLayout()->addWidget(sp01);
    conditionLayout()->addWidget(sp02);
    conditionLayout()->addLayout(fields);
    const auto box = [this](const QString &name) {
        auto *check = new TztCheckBox(ts01);
        check->setObjectName(name);
        conditionLayout()->addWidget(check);
        return check;
    };
    chk05 = box(u"chk05"_s);
    chk05->setEnabled(false);
    chk06 = box(u"chk06"_s);
    chk07 = box(u"chk07"_s);
    chk08 = box(u"chk08"_s);
    Label1 = new QLabel(xNote, ts01);
    Label1->setObjectName(u"Label1"_s);
    Label1->setStyleSheet(u"color: red"_s);
    conditionLayout()->addWidget(Label1);
    ConnectExit(ed03, this, [this] { ed03Exit(); });
}

bool TfrmTAXPB02::Init()
{
    // Opened for TAXPB01 and TAXPB117 too: rights, conditions and logs are those of TAXPB02.
    PRID = u"TAXPB02"_s;
    CheckPower = true;
    if (!TfrmBatch::Init())
        return false;
    QVariant name;
    // A code already in ed03 when the form opens has had no exit event, so its name is fetched
    // here. A refused code does not stop the form from opening; the label is left as it was.
    if (!ed03->text().trimmed().isEmpty()
        && FieldCheck(u"TAXMA"_s, u"V01"_s, QVariantList { ed03->text().trimmed() }, name, 0, u"N"_s))
        lbl03_1->setText(name.toString());
    return true;
}

bool TfrmTAXPB02::ed03Exit()
{
    QVariant name;
    const QString code = ed03->text().trimmed();
    if (!code.isEmpty() && !FieldCheck(u"TAXMA"_s, u"V01"_s, QVariantList { code }, name, 0, u"E"_s)) {
        // Focus is pulled back just when the control can take it, so a disabled or hidden field is
        // left alone.
        if (ed03->isEnabled() && ed03->isVisible())
            ed03->setFocus();
        return false;
    }
    // An empty code skips the check, counts as accepted and clears the name of the company entered
    // before.
    lbl03_1->setText(code.isEmpty() ? QString() : name.toString());
    return true;
}

QN_REGISTER_FORM(TfrmTAXPB02)

#include "moc_TAXPB02.cpp"
