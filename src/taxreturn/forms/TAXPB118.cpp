/*
 * Builds the conditions page of the return batch, runs its job and shows the records it produced
 * on an extra tab. ReturnConditions adds the shared condition controls to ts01, and the form keeps
 * their pointers so that its handlers can hand them back when the mode changes. A known company
 * code gives the output file name in ed08 and its full path in lbl10. A run goes through
 * TfrmBatch, after which the job's own text lines are copied into the read-only view.
 */
#include "taxreturn/forms/TAXPB118.h"

#include "taxreturn/forms/ReturnConditions.h"

#include "controls/ChoiceControls.h"
#include "controls/EditControls.h"
#include "controls/RangeControls.h"
#include "core/Global.h"
#include "core/TextUtils.h"
#include "forms/FormRegistry.h"
#include "platform/Codepage.h"
#include "platform/TrimText.h"
#include "taxreturn/TAXPB118Job.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

TfrmTAXPB118::TfrmTAXPB118(QWidget *parent, TdmBase *xDm) : TfrmBatch(parent, xDm)
{
    const ReturnConditions conditions = ReturnConditions::Add(ts01, conditionLayout());
    cbo01 = conditions.cbo01;
    me02 = conditions.me02;
    cbo03 = conditions.cbo03;
    ed04 = conditions.ed04;
    sp06 = conditions.sp06;
    auto *more = new QFormLayout;
    chk07 = new TztCheckBox(ts01);
    chk07->setObjectName(u"chk07"_s);
    more->addRow(chk07);
    ed08 = ZtAddFieldRow(more, new TztDBEdit(ts01), nullptr, QString(), QString(), u"ed08"_s);
    BitBtn1 = new QPushButton(u"路徑"_s, ts01);
    BitBtn1->setObjectName(u"BitBtn1"_s);
    BitBtn1->setEnabled(false);
    Label1 = new QLabel(u"路徑:"_s, ts01);
    lbl10 = new QLabel(ts01);
    auto *path = new QHBoxLayout;
    path->addWidget(BitBtn1);
    path->addWidget(Label1);
    path->addWidget(lbl10, 1);
    more->addRow(path);
    const auto declarant = [&](const QString &name, int length) {
        auto *control = ZtAddFieldRow(more, new TztDBEdit(ts01), nullptr, QString(), QString(), name);
        control->setMaxLength(length);
        return control;
    };
    ed15 = declarant(u"ed15"_s, 12);
    ed16 = declarant(u"ed16"_s, 20);
    ed17 = declarant(u"ed17"_s, 50);
    ed18 = declarant(u"ed18"_s, 10);
    conditionLayout()->insertLayout(2, more);

    tsText = new QWidget;
    FTextFile = new QPlainTextEdit(tsText);
    FTextFile->setObjectName(u"FTextFile"_s);
    FTextFile->setReadOnly(true);
    (new QVBoxLayout(tsText))->addWidget(FTextFile);
    PageControl1->insertTab(1, tsText, u"匯出的資料"_s);
    meSystem->setPlainText(u"使用的TABLE: TAXMA TAXMC TAXME TAXMG"_s);

    connect(cbo03, &QComboBox::currentIndexChanged, this, [this] { cbo03Exit(); });
    connect(ed04, &QLineEdit::textChanged, this, [this] { ed04Exit(true); });
    ConnectExit(ed04, this, [this] { ed04Exit(); });
    connect(BitBtn1, &QPushButton::clicked, this, [this] { BitBtn1Click(); });
    // DoExecuteBatch() casts Job() to TAXPB118Job without a check, so the job set here has to stay
    // of that class or one derived from it.
    SetJob(std::make_unique<TAXPB118Job>(dm));
}

bool TfrmTAXPB118::Init()
{
    const bool result = TfrmBatch::Init();
    lbl10->setText(Glb->MyDataPath);
    // Clearing can fire textChanged and so ed04Exit(true), which returns at once on an empty code;
    // the folder just put in lbl10 therefore stays.
    ed04->clear();
    return result;
}

bool TfrmTAXPB118::DoExecuteBatch(bool xClearResult, bool xIsJsBatch)
{
    const bool result = TfrmBatch::DoExecuteBatch(xClearResult, xIsJsBatch);
    QStringList lines;
    // The job's records are ANSI bytes, so each is decoded on its own and the lines are joined for
    // the view. This happens whatever the result of the run.
    for (const QByteArray &line : static_cast<TAXPB118Job *>(Job())->FTextFile)
        lines << plat::codepage::fromAnsi(line);
    FTextFile->setPlainText(lines.join(u'\n'));
    return result;
}

void TfrmTAXPB118::cbo03Exit()
{
    ReturnConditions { cbo01, me02, cbo03, ed04, sp06 }.ModeChanged();
}

void TfrmTAXPB118::ed04Exit(bool xTyping)
{
    const QString company = plat::trim(ed04->text());
    if (company.isEmpty())
        return;
    QVariant found;
    // While the code is typed an unknown one says nothing: the box comes as the field is left.
    if (!FieldCheck(u"TAXMA"_s, u"V01"_s, QVariantList { company }, found, 1, xTyping ? QString() : u"E"_s))
        return;
    // Only the first eight characters of the looked-up value form the file name: 12345678 gives
    // 12345678.TET, and a blank value leaves ed08 and lbl10 as they were.
    const QString number = plat::trim(found.toString().left(8));
    if (number.isEmpty())
        return;
    ed08->setText(number + u".TET"_s);
    lbl10->setText(JoinPath(Glb->MyDataPath, ed08->text()));
}

QN_REGISTER_FORM(TfrmTAXPB118)

#include "moc_TAXPB118.cpp"
