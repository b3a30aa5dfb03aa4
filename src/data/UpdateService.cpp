// Program update and file-age registration. The update scripts are shell
// scripts in the installation folder: they copy the newer files from the update
// folder and start the program again.
#include "data/UpdateService.h"

#include "core/Global.h"
#include "core/Messages.h"
#include "core/SqlBuilders.h"
#include "core/TextUtils.h"
#include "data/DataContext.h"
#include "platform/Errors.h"
#include "platform/Paths.h"
#include "platform/Process.h"
#include "platform/SettingsStore.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryFile>
#include <filesystem>
#include <system_error>

using namespace Qt::StringLiterals;

namespace {

const QString kUpdateComputer = u"_UPDATE_COMPUTER"_s;
const QString kUpdateComputerNote = u"內部更新主機computername"_s;
const QString kFileAgeNote = u"執行檔最新版本日期"_s;
const QString kCmdkeyExample = u"cmdkey /add:192.168.1.1 /user:administrator /pass:password"_s;

// ----- file ages

QString fileDate(const QString &file)
{
    return QFileInfo(file).lastModified().toString(u"yyyy/MM/dd HH:mm:ss"_s);
}

QString ownFile()
{
    return plat::paths::programFile();
}

QString ownName()
{
    return QFileInfo(ownFile()).fileName().toUpper();
}

// The programs of the program folder: "*.EXE", and the files without an
// extension that may be run (the programs of this platform).
bool isProgramFile(const QFileInfo &info)
{
    if (!info.isFile())
        return false;
    return info.suffix().compare(u"EXE"_s, Qt::CaseInsensitive) == 0
        || (info.suffix().isEmpty() && info.isExecutable());
}

// ----- scripts

QString shellQuote(const QString &text)
{
    return u'\'' + QString(text).replace(u"'"_s, u"'\\''"_s) + u'\'';
}

// A Windows or local folder as a local one without a final "/".
QString localFolder(const QString &folder)
{
    QString path = plat::paths::toLocal(folder);
    while (path.size() > 1 && path.endsWith(u'/'))
        path.chop(1);
    return path;
}

// Shell functions of the copy scripts: xcopy copies the files of a folder that
// match find's tests (all levels or the first only) when they are newer than
// the copy in the target (or it has none), each to a temporary name renamed
// into place; a failure skips the file.
QStringList copyFunctions()
{
    return {
        u"put() {"_s,
        u"\t[ ! -e \"$2\" ] || [ \"$1\" -nt \"$2\" ] || return 0"_s,
        u"\tmkdir -p \"${2%/*}\" && cp -p \"$1\" \"$2.new$$\" && mv -f \"$2.new$$\" \"$2\" || rm -f \"$2.new$$\""_s,
        u"}"_s,
        u"xcopy() {"_s,
        u"\tsrc=$1 dst=$2 depth=$3"_s,
        u"\tshift 3"_s,
        u"\t[ -d \"$src\" ] || return 0"_s,
        u"\tif [ \"$depth\" = all ]; then set -- -type f \"$@\"; else set -- -maxdepth 1 -type f \"$@\"; fi"_s,
        u"\t(cd \"$src\" && find . \"$@\") | while IFS= read -r f; do put \"$src/${f#./}\" \"$dst/${f#./}\"; done"_s,
        u"\treturn 0"_s,
        u"}"_s,
    };
}

// The copy lines of a Windows file mask ("BIN\*.EXE") from one folder to another.
QStringList copyLines(const QString &from, const QString &to, const QString &mask, bool allLevels)
{
    QString windowsMask = mask;
    windowsMask.replace(u'/', u'\\');
    const qsizetype slash = windowsMask.lastIndexOf(u'\\');
    const QString folder = slash < 0 ? QString() : windowsMask.left(slash);
    QString name = windowsMask.mid(slash + 1);
    if (name == u"*.*")
        name = u"*"_s;
    const QString source = folder.isEmpty() ? from : from + u'/' + localFolder(folder);
    const QString target = folder.isEmpty() ? to : to + u'/' + localFolder(folder);
    const QString head
        = u"xcopy "_s + shellQuote(source) + u' ' + shellQuote(target) + (allLevels ? u" all"_s : u" 1"_s);
    QStringList lines { head + u" -iname "_s + shellQuote(name) };
    if (name.compare(u"*.EXE"_s, Qt::CaseInsensitive) == 0)
        lines.append(head + u" -perm -u+x ! -name '*.*'"_s);
    return lines;
}

// Writes a script to a temporary name in its folder and renames it into place;
// an owner-only script is never readable by anyone else.
bool writeScript(const QString &path, const QStringList &lines, bool ownerOnly)
{
    const QFileInfo info(path);
    QDir().mkpath(info.absolutePath());
    QTemporaryFile temporary(info.absolutePath() + u"/."_s + info.fileName() + u".XXXXXX"_s);
    temporary.setAutoRemove(false);
    if (!temporary.open())
        return false;
    const QString temporaryName = temporary.fileName();
    QFileDevice::Permissions permissions
        = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;
    if (!ownerOnly)
        permissions |= QFileDevice::ReadGroup | QFileDevice::ExeGroup | QFileDevice::ReadOther
            | QFileDevice::ExeOther;
    const QByteArray bytes = (lines.join(u'\n') + u'\n').toUtf8();
    const bool written = temporary.write(bytes) == bytes.size() && temporary.flush()
        && temporary.setPermissions(permissions);
    temporary.close();
    std::error_code error;
    if (written)
        std::filesystem::rename(
            QFile::encodeName(temporaryName).toStdString(), QFile::encodeName(path).toStdString(), error);
    if (!written || error) {
        QFile::remove(temporaryName);
        return false;
    }
    return true;
}

// Starts a script as the shell opens a program; false when nothing started.
bool startScript(const QString &path)
{
    QString error;
    return plat::shell().open(path, {}, error);
}

QString scriptPath(const QString &name)
{
    return localFolder(Glb->InstallPath) + u'/' + name;
}

// The restart line: the running program, in place of the script.
QString restartLine()
{
    return u"exec "_s + shellQuote(QFileInfo(ownFile()).absoluteFilePath());
}

} // namespace

UpdateService::UpdateService(const DataContext &context, Hooks hooks)
    : FContext(context), FHooks(std::move(hooks))
{
}

// ----- file ages

bool UpdateService::DoCheckFileAge(QString &xMsg, bool xCheckApServer)
{
    xMsg.clear();
    const QString name = ownName();
    const QString date = fileDate(ownFile());
    if (xCheckApServer) {
        QVariant out;
        if (!FHooks.validate(u"CMSKB"_s, u"V80"_s, u"KB002"_s, QVariantList { name }, out, u"E"_s, true))
            return false;
        const QString registered = out.toList().value(1).toString();
        if (registered.left(15) > date.left(15)) {
            xMsg = u"AP主機("_s + Glb->ZTAppServer + u") 執行檔最新版本日期:"_s + registered
                + u" 比你電腦的還新(你的是:"_s + date + u").請盡快更新程式!"_s + u'\r'
                + u"功能表->檔案->U.網際網路線上更新"_s;
            return false;
        }
        return true;
    }
    if (!FContext.Company.isOpen())
        return true;
    QString computer, registered;
    try {
        computer = FHooks.siteParam(kUpdateComputer, Glb->ComputerName, u"C"_s, kUpdateComputerNote);
        registered = FHooks.siteParam(name, date, u"C"_s, kFileAgeNote);
    } catch (const std::exception &e) {
        // Without the registered date nothing is compared: the program goes on.
        AppendProgramLog(u"XXX DoCheckFileAge: "_s + plat::errorText(e));
        return true;
    }
    if (registered > date) {
        xMsg = u"V:檔案主機("_s + computer + u") 執行檔最新版本日期:"_s + registered
            + u" 比你電腦的還新(你的是:"_s + date + u").請盡快更新程式!"_s + u'\r'
            + u"功能表->檔案->由內部主機更新系統"_s;
        return false;
    }
    return true;
}

bool UpdateService::DoRegistFileAge(const QString &xComputer)
{
    QString reference = FHooks.siteParam(kUpdateComputer, Glb->ComputerName, u"C"_s, kUpdateComputerNote);
    if (!xComputer.isEmpty())
        reference = xComputer;
    // Host names of this platform are lower case: the reference computer matches in any case.
    if (reference.compare(Glb->ComputerName, Qt::CaseInsensitive) != 0)
        return false;
    const QString name = ownName();
    const QString date = fileDate(ownFile());
    if (FHooks.siteParam(name, date, u"C"_s, kFileAgeNote) < date)
        FHooks.setSiteParam(name, date, u"C"_s, kFileAgeNote);
    return true;
}

bool UpdateService::regAllFileAge()
{
    QString reference;
    try {
        reference = FHooks.siteParam(kUpdateComputer, QString(), u"C"_s, kUpdateComputerNote);
    } catch (const std::exception &e) {
        FHooks.showMessage(u"CALL  regAllFileAge ERROR:"_s + plat::errorText(e));
    }
    if (reference.toUpper() != Glb->ComputerName.toUpper())
        return false;
    QString errors;
    const QFileInfoList files = QDir(localFolder(Glb->ExePath)).entryInfoList(QDir::Files, QDir::Name);
    for (const QFileInfo &file : files) {
        if (!isProgramFile(file))
            continue;
        try {
            FHooks.setSiteParam(
                file.fileName().toUpper(), fileDate(file.absoluteFilePath()), u"C"_s, kFileAgeNote);
        } catch (const std::exception &e) {
            errors += u'\r' + plat::errorText(e) + u" 檔名："_s + file.fileName();
        }
    }
    if (!errors.isEmpty())
        FHooks.sysmsg(u"MAINMENU"_s, Glb->CompanyID, Glb->UserID, Glb->ComputerName, errors);
    return true;
}

void UpdateService::DoRegistFileTime()
{
    try {
        const QString time = QFileInfo(ownFile()).lastModified().toString(u"yyyyMMdd-HH:mm"_s);
        const QString sql = u"UPDATE POSMC SET MC031="_s + QuotedStr(Glb->ZTAppServer) + u",MC023="_s
            + QuotedStr(time) + u" WHERE MC001="_s + QuotedStr(PosSet.StoreNO);
        FHooks.apService(u"TransactionSQL"_s, QVariantList { QVariantList { sql }, Glb->ApDBName },
            Glb->ApDBName, u"DU_ZidivodO.Class1"_s);
    } catch (...) {
        // The program file time is a notice: nothing of it stops the caller.
        AppendProgramLog(u"XXX DoRegistFileTime: "_s + plat::currentErrorText());
    }
}

// ----- update scripts

void UpdateService::DoBatchUpdate(quintptr xHandle)
{
    if (FHooks.siteParam(u"_UPDATE_AZURE"_s, u"N"_s, u"C"_s, u"由AZURE B: 更新"_s) == u"Y")
        NetUseAzure(xHandle);
    const QString updatePath = FHooks.siteParam(u"_UPDATE_PATH"_s, QString(), u"C"_s,
        LangText(u"更新來源路徑,例如: \\\\server\\QN"_s, u"update source path,ex: \\\\server\\QN"_s));
    if (updatePath.isEmpty()) {
        FHooks.showMessage(LangText(u"更新來源路徑未設定,請資訊人員至(CMSKI01)設定 _UPDATE_PATH"_s,
            u"please setup Update path,Call MIS use (CMSKI01) set _UPDATE_PATH value"_s));
        return;
    }
    // The share's log-on command holds a password: it is only ever shown masked.
    const QString netUse = FHooks.siteParam(
        u"_UPDATE_NET_USE_SELECT"_s, QString(), u"C"_s, u" ex: "_s + kCmdkeyExample + u' ');

    const QString from = localFolder(updatePath);
    const QString to = localFolder(Glb->InstallPath);
    QStringList lines { u"#!/bin/sh"_s,
        u"# "_s + LangText(u"按任一鍵開始更新..."_s, u"press any key Start update..."_s),
        u"while kill -0 "_s + QString::number(QCoreApplication::applicationPid())
            + u" 2>/dev/null; do sleep 1; done"_s };
    lines += copyFunctions();
    QStringList masks;
    AddClientUpdateMasks(masks);
    for (const QString &mask : std::as_const(masks))
        lines += copyLines(from, to, mask, true);
    lines.append(restartLine());
    const QString script = scriptPath(u"UPDATE.sh"_s);
    if (writeScript(script, lines, false))
        startScript(script);

    if (!QFileInfo(from).isDir())
        FHooks.resultError(u"_UPDATE_NET_USE_SELECT="_s + (netUse.isEmpty() ? QString() : u"***"_s)
                + u" 設定有問題! 格式:"_s + kCmdkeyExample,
            u"mnuUpdate"_s, false);
}

QString UpdateService::DoUpdateSelfBatch()
{
    const QString updatePath = FHooks.siteParam(u"_UPDATE_PATH"_s, QString(), u"C"_s,
        LangText(u"更新來源路徑,例如: \\\\server\\QN"_s, u"update source path,ex: \\\\server\\QN"_s));
    const QString exe = QFileInfo(ownFile()).fileName();
    QStringList lines { u"#!/bin/sh"_s, u"sleep 5"_s };
    lines += copyFunctions();
    lines.append(u"put "_s + shellQuote(localFolder(JoinPath(updatePath, u"BIN\\"_s)) + u'/' + exe) + u' '
        + shellQuote(localFolder(Glb->ExePath) + u'/' + exe));
    lines.append(restartLine());
    const QString script = scriptPath(u"UPDATE_SELF.sh"_s);
    writeScript(script, lines, false);
    return script;
}

void UpdateService::DoUpdateSelf()
{
    startScript(DoUpdateSelfBatch());
}

bool UpdateService::NetUseAzure(quintptr)
{
    // The maker's cloud share: account and key are settings, and without both the
    // share is not mapped.
    const QString account = plat::settings::read(u"QN"_s, u"AzureStorageAccount"_s).toString().trimmed();
    const QString key = plat::settings::secret(u"AzureStorageKey"_s);
    static const QRegularExpression accountName(u"^[a-z0-9]{3,24}$"_s);
    if (key.isEmpty() || !accountName.match(account).hasMatch())
        return false;
    const QString drive = localFolder(u"B:\\"_s);
    // The key reaches mount.cifs through its environment, never its command line;
    // the script removes itself before it does anything else.
    const QStringList lines { u"#!/bin/sh"_s, u"rm -f -- \"$0\""_s, u"PASSWD="_s + shellQuote(key),
        u"export PASSWD"_s, u"mkdir -p "_s + shellQuote(drive),
        u"mount -t cifs //"_s + account + u".file.core.windows.net/azure "_s + shellQuote(drive)
            + u" -o username="_s + account + u",vers=3.0,serverino,uid=$(id -u),gid=$(id -g)"_s };
    const QString script = scriptPath(u"USE_AZURE.sh"_s);
    if (!writeScript(script, lines, true))
        return false;
    if (!startScript(script))
        QFile::remove(script);
    return true;
}

void UpdateService::DoUpdateDorvFTP(const QString &xPath, const QString &xID)
{
    const QString target = localFolder(JoinPath(xPath, xID));
    struct Copy {
        QString from, mask;
        bool allLevels;
    };
    const Copy copies[] = { { u"Install"_s, u"*.*"_s, false }, { u"BIN"_s, u"SETUP*.INI"_s, false },
        { u"BIN"_s, u"*.EXE"_s, false }, { u"BIN"_s, u"*.DLL"_s, false }, { u"BIN"_s, u"*.DOC"_s, false },
        { u"BIN"_s, u"*.OCX"_s, false }, { u"BIN"_s, u"*.SDD"_s, false }, { u"BIN"_s, u"*.XML"_s, false },
        { u"REPORT"_s, u"*.*"_s, true }, { u"R:\\REPORT_PKG"_s, u"*.*"_s, false } };
    // Relative folders are those of the installation, where the script starts.
    QStringList lines { u"#!/bin/sh"_s,
        u"cd "_s + shellQuote(localFolder(Glb->InstallPath)) + u" || exit 1"_s };
    lines += copyFunctions();
    for (const Copy &copy : copies) {
        const QString from = copy.from.contains(u':') ? localFolder(copy.from) : copy.from;
        const QString folder = copy.from.section(u'\\', -1);
        lines += copyLines(from, target + u'/' + folder, copy.mask, copy.allLevels);
    }
    const QString script = scriptPath(u"更新至FTP.sh"_s);
    if (writeScript(script, lines, false))
        startScript(script);
}
