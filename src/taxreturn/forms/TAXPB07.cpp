/*
 * Collects the company, the start month and the full file name for the zero-rate sales media job.
 * The file name is proposed from the month: leaving me02 puts it in the data folder, and the
 * folder button puts it in a chosen one. Both write the complete path into ed04, which the user
 * can still edit.
 */
#include "taxreturn/forms/TAXPB07.h"

#include "controls/ChoiceControls.h"
#include "controls/EditControls.h"
#include "core/Global.h"
#include "core/SqlBuilders.h"
#include "core/TextUtils.h"
#include "forms/FormRegistry.h"
#include "platform/TrimText.h"
#include "taxreturn/TAXPB07Job.h"

#include <QDir>
#include <QFileDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

using namespace Qt::StringLiterals;

TfrmTAXPB07::TfrmTAXPB07(QWidget *parent, TdmBase *xDm) : TfrmBatch(parent, xDm)
{
    auto *fields = new QFormLayout;
    ed01 = ZtAddFieldRow(fields, new TZTBtnEdit(ts01), nullptr, QString(), QString(), u"ed01"_s);
    ed01->AMainTable = u"TAXMA"_s;
    ed01->AItem = u"W01"_s;
    ed01->setToolTip(u"[F2]申報公司資料查詢"_s);
    me02 = ZtAddFieldRow(fields, new TztDBEdit(ts01), nullptr, QString(), QString(), u"me02"_s);
    ed04 = ZtAddFieldRow(fields, new TztDBEdit(ts01), nullptr, QString(), QString(), u"ed04"_s);
    BitBtn1 = new QPushButton(u"路徑"_s, ts01);
    BitBtn1->setObjectName(u"BitBtn1"_s);
    auto *folder = new QHBoxLayout;
    folder->addWidget(BitBtn1);
    folder->addStretch();
    fields->addRow(folder);
    chk03 = new TztCheckBox(ts01);
    chk03->setObjectName(u"chk03"_s);
    fields->addRow(chk03);
    conditionLayout()->insertLayout(0, fields);
    // The fields are at position 0, so the notes go in from position 1 and keep their order.
    int row = 1;
    for (const QString &note : { u"2.94年1月起,若採網路申報且有零稅率資料者,須產生此媒體檔於申報時上傳,"_s,
             u"若是採媒體申報今年則尚未強制申報時需附此媒體檔,"_s,
             u"非經海關出口者,請將零稅率銷售額清單及證明文件送交稽徵機關。"_s }) {
        auto *label = new QLabel(note, ts01);
        label->setStyleSheet(u"color: red;"_s);
        label->setWordWrap(true);
        conditionLayout()->insertWidget(row++, label);
    }
    ConnectExit(me02, this, [this] { me02Exit(); });
    connect(BitBtn1, &QPushButton::clicked, this, [this] { BitBtn1Click(); });
    SetJob(std::make_unique<TAXPB07Job>(dm));
}

bool TfrmTAXPB07::Init()
{
    const bool result = TfrmBatch::Init();
    setRequiredFields(u"ed01,me02,ed04"_s);
    return result;
}

// Gives the file name with its extension, built on the month in stored form: 201003 gives
// 銷項零稅率201003.TXT. An empty or unreadable month gives an empty string.
QString TfrmTAXPB07::FileStem() const
{
    QString month;
    if (!ZtStoredValue(vt_YYMM, plat::trim(me02->text()), month) || month.isEmpty())
        return QString();
    return u"銷項零稅率"_s + month + u".TXT"_s;
}

void TfrmTAXPB07::me02Exit()
{
    const QString stem = FileStem();
    // With no usable month the path already in ed04 is left alone.
    if (!stem.isEmpty())
        ed04->setText(JoinPath(Glb->MyDataPath, stem));
}

QString TfrmTAXPB07::ChooseFolder()
{
    return QFileDialog::getExistingDirectory(this, QString(), u"C:\\"_s);
}

void TfrmTAXPB07::BitBtn1Click()
{
    const QString folder = ChooseFolder();
    // The dialog returns an empty string when it is cancelled, and the path then stays as it was.
    if (folder.isEmpty())
        return;
    // Qt returns the folder with forward slashes, so it is turned into the platform's form before
    // joining.
    ed04->setText(JoinPath(QDir::toNativeSeparators(folder), FileStem()));
}

QN_REGISTER_FORM(TfrmTAXPB07)

#include "moc_TAXPB07.cpp"
