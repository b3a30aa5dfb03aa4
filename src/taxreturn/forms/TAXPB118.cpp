#include "taxreturn/forms/TAXPB118.h"

#include "controls/ChoiceControls.h"
#include "controls/EditControls.h"
#include "controls/RangeControls.h"
#include "core/Global.h"
#include "core/TextUtils.h"
#include "forms/FormRegistry.h"
#include "platform/Codepage.h"
#include "platform/DelphiText.h"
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
    auto *fields = new QFormLayout;
    const auto edit = [&](TztDBEdit *control, const QString &name) {
        return ZtAddFieldRow(fields, control, nullptr, QString(), QString(), name);
    };
    cbo01 = ZtAddFieldRow(fields, new TztComboBox(ts01), nullptr, QString(), QString(), u"cbo01"_s);
    cbo01->SetItems({ u"1.一般稅額計算之專營應稅營業人使用(401)"_s,
        u"2.一般稅額計算兼營免稅、特種稅額計算營業人使用(403)"_s });
    cbo01->setEnabled(false);
    me02 = edit(new TztDBEdit(ts01), u"me02"_s);
    cbo03 = ZtAddFieldRow(fields, new TztComboBox(ts01), nullptr, QString(), QString(), u"cbo03"_s);
    cbo03->SetItems({ u"1.獨立申報"_s, u"2.總公司彙總申報"_s, u"3.各單位分別申報"_s });
    ed04 = static_cast<TZTBtnEdit *>(edit(new TZTBtnEdit(ts01), u"ed04"_s));
    ed04->AMainTable = u"TAXMA"_s;
    ed04->AItem = u"W01"_s;
    ed04->setToolTip(u"[F2]申報公司資料查詢"_s);
    conditionLayout()->insertLayout(0, fields);
    sp06 = new TZTMultiSelect(ts01);
    sp06->setObjectName(u"sp06"_s);
    sp06->AMainTable = u"TAXMA"_s;
    sp06->AItem = u"W01"_s;
    sp06->setEnabled(false);
    conditionLayout()->insertWidget(1, sp06);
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
    connect(ed04, &QLineEdit::textChanged, this, [this] { ed04Exit(); });
    ConnectExit(ed04, this, [this] { ed04Exit(); });
    connect(BitBtn1, &QPushButton::clicked, this, [this] { BitBtn1Click(); });
    SetJob(std::make_unique<TAXPB118Job>(dm));
}

bool TfrmTAXPB118::Init()
{
    const bool result = TfrmBatch::Init();
    lbl10->setText(Glb->MyDataPath);
    ed04->clear();
    return result;
}

bool TfrmTAXPB118::DoExecuteBatch(bool xClearResult, bool xIsJsBatch)
{
    const bool result = TfrmBatch::DoExecuteBatch(xClearResult, xIsJsBatch);
    QStringList lines;
    for (const QByteArray &line : static_cast<TAXPB118Job *>(Job())->FTextFile)
        lines << plat::codepage::fromAnsi(line);
    FTextFile->setPlainText(lines.join(u'\n'));
    return result;
}

void TfrmTAXPB118::cbo03Exit()
{
    const bool consolidated = cbo03->ItemIndex() == 1;
    sp06->setEnabled(consolidated);
    if (!consolidated)
        sp06->FList->clear();
    ed04->SetCaption(consolidated ? u"選擇總申報公司"_s : u"選擇申報公司"_s);
}

void TfrmTAXPB118::ed04Exit()
{
    const QString company = plat::trim(ed04->text());
    if (company.isEmpty())
        return;
    QVariant found;
    if (!FieldCheck(u"TAXMA"_s, u"V01"_s, QVariantList { company }, found, 1, u"E"_s))
        return;
    const QString number = plat::trim(found.toString().left(8));
    if (number.isEmpty())
        return;
    ed08->setText(number + u".TET"_s);
    lbl10->setText(JoinPath(Glb->MyDataPath, ed08->text()));
}

QN_REGISTER_FORM(TfrmTAXPB118)
