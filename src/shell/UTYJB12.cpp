#include "shell/UTYJB12.h"

#include "controls/ChoiceControls.h"
#include "controls/EditControls.h"
#include "core/CallWork.h"
#include "core/NowTexts.h"
#include "core/TextUtils.h"
#include "data/dmBase.h"
#include "forms/FormRegistry.h"
#include "platform/DelphiText.h"
#include "platform/MessageService.h"

#include <QAction>
#include <QFormLayout>
#include <QLabel>

using namespace Qt::StringLiterals;

TfrmUTYJB12::TfrmUTYJB12(QWidget *parent, TdmBase *xDm) : TfrmBatch(parent, xDm)
{
    setWindowTitle(u"資料庫備份(UTYJB12)"_s);
    buildControls();
}

TfrmUTYJB12::~TfrmUTYJB12() = default;

void TfrmUTYJB12::buildControls()
{
    auto *fields = new QFormLayout;
    auto edit = [&](const QString &name, const QString &caption) {
        return ZtAddFieldRow(fields, new TztDBEdit(ts01), nullptr, QString(), caption, name);
    };
    auto check = [&](const QString &name, const QString &caption, bool ticked) {
        auto *control = new TztCheckBox(caption, ts01);
        control->setObjectName(name);
        control->setChecked(ticked);
        fields->addRow(QString(), control);
        return control;
    };
    edPath = edit(u"edPath"_s, u"備份路徑:(SQL主機上的路徑)"_s);
    chkSYSDB = check(u"chkSYSDB"_s, u"備份系統資料庫"_s, true);
    chkDB = check(u"chkDB"_s, u"備份公司別資料庫"_s, true);
    edSYSDB = edit(u"edSYSDB"_s, u"系統資料庫備份檔名"_s);
    edDB = edit(u"edDB"_s, u"公司別資料庫備份檔名"_s);
    chkCompress = check(u"chkCompress"_s, u"壓縮備份"_s, true);
    edGroup = edit(u"edGroup"_s, u"檔案群組(空白表全部)"_s);
    edProductversion = edit(u"edProductversion"_s, u"SQL版號:"_s);
    edProductlevel = edit(u"edProductlevel"_s, u"次版號:"_s);
    edEdition = edit(u"edEdition"_s, u"版本:"_s);
    for (TztDBEdit *shown : { edProductversion, edProductlevel, edEdition })
        shown->SetDisplayOnly(true);
    conditionLayout()->addLayout(fields);
}

bool TfrmUTYJB12::Init()
{
    if (!TfrmBatch::Init())
        return false;
    btnScheduleJob->setVisible(true);
    edPath->setText(dm->DoGetCMSKB(u"_DBBACKUP_PATH"_s, u"C:\\"_s, u"C"_s, u"Database backup path"_s));
    initPath();
    readServerVersion();
    return true;
}

void TfrmUTYJB12::readServerVersion()
{
    QString version, level, edition;
    try {
        if (!dm->GetSQLVersion(version, level, edition))
            return;
    } catch (const std::exception &) {
        return; // the boxes stay empty and the compression keeps its default
    }
    edProductversion->setText(version);
    edProductlevel->setText(level);
    edEdition->setText(edition);
    chkCompress->setChecked(!edition.contains(u"Express"_s));
}

void TfrmUTYJB12::initPath()
{
    const QString stamp = NowYMD() + u'_' + NowHM4() + u".BAK"_s;
    edSYSDB->setText(Glb->SYSDBName + u"_SYS_"_s + stamp);
    edDB->setText(dm->DBName + u'_' + stamp);
}

QString TfrmUTYJB12::BackupSQL() const
{
    QString sql = u" BACKUP DATABASE :DBNAME "_s;
    const QString group = plat::trim(edGroup->text());
    // The group is typed text: written as a literal with its quotes doubled.
    if (!group.isEmpty())
        sql += u" FILEGROUP = '"_s + QString(group).replace(u"'"_s, u"''"_s) + u'\'';
    sql += u" TO DISK = :DBPATH WITH NOINIT, NOUNLOAD, NOSKIP, STATS = 10, NOFORMAT  "_s;
    if (chkCompress->isChecked())
        sql += u",NOREWIND, COMPRESSION"_s;
    return sql;
}

void TfrmUTYJB12::MakeMainSQL()
{
    TfrmBatch::MakeMainSQL();
    qryTemp.close();
    qryTemp.setSQL(BackupSQL());
    qryMain.setSQL(u" SELECT * from CMSMA "_s);
}

void TfrmUTYJB12::backupDatabase(const QString &xDBName, const QString &xFileName)
{
    const QString file = JoinPath(plat::trim(edPath->text()), plat::trim(xFileName));
    // A refusal shows the server's message and aborts the run.
    RunSQL(&qryTemp, QVariantList { xDBName, file }, 0, true);
    addResultInfo(u"備份完成:"_s + file);
}

void TfrmUTYJB12::OnBatchEnter()
{
    TfrmBatch::OnBatchEnter();
    // A queued run takes the date and time it runs at.
    if (isDispatcherRun())
        initPath();
    if (chkSYSDB->isChecked())
        backupDatabase(Glb->SYSDBName, edSYSDB->text());
    if (chkDB->isChecked())
        backupDatabase(dm->DBName, edDB->text());
    plat::messages().setWaitCursor(false);
}

QN_REGISTER_FORM(TfrmUTYJB12)
