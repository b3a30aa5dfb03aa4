/*
 * Lays out the conditions shared by the forms that derive from it. It sets no job and is not
 * registered as a form; a derived constructor adds its own controls and then calls SetJob.
 */
#include "upload/forms/TAXZB03.h"

#include "controls/ChoiceControls.h"
#include "controls/RangeControls.h"
#include "upload/TAXZB03Job.h"

#include <QPlainTextEdit>
#include <QVBoxLayout>

TfrmTAXZB03::TfrmTAXZB03(QWidget *parent, TdmBase *xDm) : TfrmMigBatch(parent, xDm)
{
    CreateStorageConditions(sp01, QStringLiteral("sp01"), sp03, sp04);
    chkB2C2B = new TztCheckBox(ts01);
    chkB2C2B->setObjectName(QStringLiteral("chkB2C2B"));
    chkB2C2B->setEnabled(false);
    chkTG272 = new TztCheckBox(ts01);
    chkTG272->setObjectName(QStringLiteral("chkTG272"));
    chkTG263 = new TztCheckBox(ts01);
    chkTG263->setObjectName(QStringLiteral("chkTG263"));
    int at = conditionLayout()->indexOf(Memo2);
    // The index grows with each box, so they stand above the memo in the listed order, and
    // toggling one runs the reload handler.
    for (TztCheckBox *box : { chkB2C2B, chkTG272, chkTG263 }) {
        conditionLayout()->insertWidget(at++, box);
        connect(box, &QCheckBox::toggled, this, [this] { btnReloadClick(); });
    }
    Memo2->setPlainText(TAXZB03Job<>::Notes());
}

#include "moc_TAXZB03.cpp"
