/*
 * Puts a batch form's condition controls on the page ts01 and hands the form a UTYJB12Job to run.
 * The constructor does all the building; Init adds the schedule button once the base class has
 * accepted the form.
 */
#include "shell/UTYJB12.h"

#include "controls/ChoiceControls.h"
#include "controls/EditControls.h"
#include "forms/FormRegistry.h"
#include "jobs/UTYJB12Job.h"

#include <QAction>
#include <QFormLayout>

using namespace Qt::StringLiterals;

TfrmUTYJB12::TfrmUTYJB12(QWidget *parent, TdmBase *xDm) : TfrmBatch(parent, xDm)
{
    auto *fields = new QFormLayout;
    auto edit = [&](const QString &name) {
        return ZtAddFieldRow(fields, new TztDBEdit(ts01), nullptr, QString(), QString(), name);
    };
    // The caption cell of the row stays empty, so the boxes line up under the edit fields.
    auto check = [&](const QString &name) {
        auto *control = new TztCheckBox(ts01);
        control->setObjectName(name);
        fields->addRow(QString(), control);
        return control;
    };
    edPath = edit(u"edPath"_s);
    chkSYSDB = check(u"chkSYSDB"_s);
    chkDB = check(u"chkDB"_s);
    edSYSDB = edit(u"edSYSDB"_s);
    edDB = edit(u"edDB"_s);
    chkCompress = check(u"chkCompress"_s);
    edGroup = edit(u"edGroup"_s);
    edProductversion = edit(u"edProductversion"_s);
    edProductlevel = edit(u"edProductlevel"_s);
    edEdition = edit(u"edEdition"_s);
    for (TztDBEdit *shown : { edProductversion, edProductlevel, edEdition })
        shown->SetDisplayOnly(true);
    // Wide enough for a server folder and a file name with its date and time.
    for (TztDBEdit *wide : { edPath, edSYSDB, edDB })
        wide->setMinimumWidth(wide->fontMetrics().horizontalAdvance(u'0') * 34);
    conditionLayout()->addLayout(fields);
    // The job gets the data module that the base constructor left in dm, so it cannot be created
    // before the base part exists.
    SetJob(std::make_unique<UTYJB12Job>(dm));
}

TfrmUTYJB12::~TfrmUTYJB12() = default;

bool TfrmUTYJB12::Init()
{
    // A refusal by the base class goes straight to the caller, and the button keeps its state.
    if (!TfrmBatch::Init())
        return false;
    btnScheduleJob->setVisible(true);
    return true;
}

QN_REGISTER_FORM(TfrmUTYJB12)

#include "moc_UTYJB12.cpp"
