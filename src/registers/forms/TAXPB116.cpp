/*
 * Builds the condition page of a batch form and gives the form its job. The date range, the
 * company list, the check box and the read-only notes are created on ts01 and then stacked in that
 * order. The notes come from the job class itself, and the job works on the form's own dm.
 */
#include "registers/forms/TAXPB116.h"

#include "controls/ChoiceControls.h"
#include "controls/RangeControls.h"
#include "forms/FormRegistry.h"
#include "registers/TAXPB116Job.h"
#include "registers/forms/RegisterControls.h"

#include <QPlainTextEdit>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;
using namespace registerforms;

TfrmTAXPB116::TfrmTAXPB116(QWidget *parent, TdmBase *xDm) : TfrmBatch(parent, xDm)
{
    rgWK002 = range(ts01, u"rgWK002"_s, QString(), vt_Date);
    msWK001 = valueList(ts01, u"msWK001"_s, QString(), u"TAXMA"_s, u"W01"_s);
    msWK001->AOpenWinParams = QVariantList { u"'3'"_s };
    btnReload = check(ts01, u"btnReload"_s, u"已上傳重新產生"_s, false);
    Memo2 = new QPlainTextEdit(ts01);
    Memo2->setObjectName(u"Memo2"_s);
    Memo2->setReadOnly(true);
    Memo2->setPlainText(TAXPB116Job::Notes());
    QVBoxLayout *layout = conditionLayout();
    for (QWidget *control : std::initializer_list<QWidget *> { rgWK002, msWK001, btnReload, Memo2 })
        layout->addWidget(control);
    SetJob(std::make_unique<TAXPB116Job>(dm));
}

QN_REGISTER_FORM(TfrmTAXPB116)

#include "moc_TAXPB116.cpp"
