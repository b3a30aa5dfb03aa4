#include "jobs/UTYJB12Job.h"

#include "core/Global.h"
#include "core/NowTexts.h"
#include "core/TextUtils.h"
#include "data/dmBase.h"
#include "jobs/JobRegistry.h"
#include "platform/DurableFile.h"
#include "platform/Errors.h"
#include "platform/MessageService.h"
#include "platform/Paths.h"
#include "platform/TrimText.h"
#include "platform/db/Connection.h"

#include <QDir>
#include <QFileInfo>

using namespace Qt::StringLiterals;

UTYJB12Job::UTYJB12Job(TdmBase *xDm) : BatchJob(xDm)
{
    PRID = u"UTYJB12"_s;
    Caption = Title();
    // The copies hold every user's password: only a user with the right may make them.
    CheckPower = true;
    DeclareCondition(u"edPath"_s, u"備份路徑:(SQL主機上的路徑)"_s, ConditionKind::Text)
        .namesFile(JobCondition::FileName::Path);
    DeclareCondition(u"chkSYSDB"_s, u"備份系統資料庫"_s, ConditionKind::Flag, vt_String, u"Y"_s);
    DeclareCondition(u"chkDB"_s, u"備份公司別資料庫"_s, ConditionKind::Flag, vt_String, u"Y"_s);
    DeclareCondition(u"edSYSDB"_s, u"系統資料庫備份檔名"_s, ConditionKind::Text)
        .namesFile(JobCondition::FileName::Path);
    DeclareCondition(u"edDB"_s, u"公司別資料庫備份檔名"_s, ConditionKind::Text)
        .namesFile(JobCondition::FileName::Path);
    DeclareCondition(u"chkCompress"_s, u"壓縮備份"_s, ConditionKind::Flag, vt_String, u"Y"_s);
    DeclareCondition(u"edGroup"_s, u"檔案群組(空白表全部)"_s, ConditionKind::Text);
    DeclareCondition(u"edProductversion"_s, u"SQL版號:"_s, ConditionKind::Text);
    DeclareCondition(u"edProductlevel"_s, u"次版號:"_s, ConditionKind::Text);
    DeclareCondition(u"edEdition"_s, u"版本:"_s, ConditionKind::Text);
}

QString UTYJB12Job::Title()
{
    return u"資料庫備份(UTYJB12)"_s;
}

void UTYJB12Job::InitDefaults()
{
    SetDefault(
        u"edPath"_s, dm->DoGetCMSKB(u"_DBBACKUP_PATH"_s, u"C:\\"_s, u"C"_s, u"Database backup path"_s));
    InitPath();
    QString version, level, edition;
    try {
        if (!dm->GetSQLVersion(version, level, edition))
            return;
    } catch (const std::exception &) {
        return; // the version stays empty and the compression keeps its default
    }
    SetDefault(u"edProductversion"_s, version);
    SetDefault(u"edProductlevel"_s, level);
    SetDefault(u"edEdition"_s, edition);
    SetDefault(u"chkCompress"_s, edition.contains(u"Express"_s) ? u"N"_s : u"Y"_s);
}

void UTYJB12Job::InitPath()
{
    const QString stamp = NowYMD() + u'_' + NowHM4() + u".BAK"_s;
    SetDefault(u"edSYSDB"_s, Glb->SYSDBName + u"_SYS_"_s + stamp);
    SetDefault(u"edDB"_s, dm->DBName + u'_' + stamp);
}

QString UTYJB12Job::BackupSQL() const
{
    QString sql = u" BACKUP DATABASE :DBNAME "_s;
    const QString group = plat::trim(Option(u"edGroup"_s));
    // The group is typed text: written as a literal with its quotes doubled.
    if (!group.isEmpty())
        sql += u" FILEGROUP = '"_s + QString(group).replace(u"'"_s, u"''"_s) + u'\'';
    sql += u" TO DISK = :DBPATH WITH NOINIT, NOUNLOAD, NOSKIP, STATS = 10, NOFORMAT  "_s;
    if (OptionFlag(u"chkCompress"_s))
        sql += u",NOREWIND, COMPRESSION"_s;
    return sql;
}

void UTYJB12Job::MakeMainSQL()
{
    BatchJob::MakeMainSQL();
    qryTemp.close();
    qryTemp.setSQL(BackupSQL());
    qryMain.setSQL(u" SELECT * from CMSMA "_s);
}

namespace {
// "X:\" of a drive path, "\\server\share\" of a share; empty for any other path.
QString backupDriveRoot(const QString &xPath)
{
    if (plat::paths::isDrivePath(xPath))
        return xPath.left(2) + u'\\';
    if (!plat::paths::isUncPath(xPath))
        return QString();
    const QStringList parts = QString(xPath).replace(u'/', u'\\').mid(2).split(u'\\');
    return u"\\\\"_s + parts.value(0) + u'\\' + parts.value(1) + u'\\';
}
} // namespace

void UTYJB12Job::backupDatabase(const QString &xDBName, const QString &xFileName)
{
    const QString file = JoinPath(plat::trim(Option(u"edPath"_s)), plat::trim(xFileName));
    // The embedded database writes the file on this machine, below the mapped
    // folder, which is made on first use; SQL Server gets the path of its host as
    // it is. The folders made below the drive's (or share's) root are their
    // owner's only, as the files are; the root stays as other programs find it.
    if (BatchConnect.serverKind() == plat::db::ServerKind::SQLite) {
        const QString root = backupDriveRoot(file);
        if (!root.isEmpty())
            QDir().mkpath(plat::paths::toLocal(root));
        plat::makeOwnerOnlyFolder(QFileInfo(plat::paths::toLocal(file)).path());
    }
    Glb->runSqlError.clear();
    if (dm->RunSQL(&qryTemp, QVariantList { xDBName, file }, 0, false)) {
        addResultInfo(u"備份完成:"_s + file);
        return;
    }
    // A refusal shows the server's reason without the statement and aborts the run.
    QString reason = Glb->runSqlError;
    if (const qsizetype sql = reason.indexOf(u"SQL:"_s); sql >= 0)
        reason.truncate(sql);
    const QString text = u"備份失敗:"_s + file + u' ' + reason.trimmed();
    addResultError(text);
    ShowMessage(text);
    throw plat::Abort();
}

void UTYJB12Job::OnBatchEnter()
{
    BatchJob::OnBatchEnter();
    // A queued run takes the date and time it runs at.
    if (DispatcherRun) {
        InitPath();
        Options.set(u"edSYSDB"_s, Condition(u"edSYSDB"_s)->defaultValue);
        Options.set(u"edDB"_s, Condition(u"edDB"_s)->defaultValue);
    }
    if (OptionFlag(u"chkSYSDB"_s))
        backupDatabase(Glb->SYSDBName, Option(u"edSYSDB"_s));
    if (OptionFlag(u"chkDB"_s))
        backupDatabase(dm->DBName, Option(u"edDB"_s));
    plat::messages().setWaitCursor(false);
}

QN_REGISTER_JOB(UTYJB12Job, "UTYJB12")
