/*
 * Runs FTP sessions through one status object that holds the connection, the log lines and the
 * last folder listing. FtpOpen creates it and connects; the upload and download functions work on
 * it and fail at once when there is none; FtpClose disconnects and destroys it. A download changes
 * to the remote folder, fills ListView and then fetches the listed files one by one. Progress
 * reaches the observer through Changed, and the log is handed back to callers as text. The 7-Zip
 * packing at the end is independent of the session.
 */
#include "core/FtpTransfer.h"

#include "core/Global.h"
#include "core/SystemServices.h"
#include "core/TextUtils.h"
#include "core/TransferProgress.h"
#include "platform/Clock.h"
#include "platform/MessageService.h"
#include "platform/Paths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStandardPaths>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

// Owns the current session's status object. Pointers from frmUploadStatus dangle once FtpOpen
// replaces it or FtpClose resets it.
std::unique_ptr<TfrmUploadStatus> statusForm;

// A NAS filter: a regular expression; one that is not valid is read as a wildcard mask.
QRegularExpression nasPattern(const QString &filter)
{
    // "*.TXT" is not a valid expression, since nothing precedes the star, so it becomes an
    // anchored wildcard. "A*.TXT" is valid and stays an expression, which may match anywhere in a
    // name.
    QRegularExpression pattern(filter, QRegularExpression::CaseInsensitiveOption);
    if (pattern.isValid())
        return pattern;
    return QRegularExpression(
        QRegularExpression::wildcardToRegularExpression(filter), QRegularExpression::CaseInsensitiveOption);
}

// Reads the date and time back from columns 1 and 2 as ListViewRefresh wrote them. An entry
// without a readable date counts as modified now, so the date check in DownloadFile tends to fetch
// it.
QDateTime listedDateTime(const TFtpListItem &item)
{
    const QDateTime value = QDateTime::fromString(
        item.SubItems.value(1) + u' ' + item.SubItems.value(2), u"yyyy/MM/dd HH:mm:ss"_s);
    return value.isValid() ? value : plat::now();
}

} // namespace

TfrmUploadStatus::TfrmUploadStatus()
{
    // Only a starting value: FtpOpen sets the caller's mode before connecting, and Connect may
    // flip it.
    IdFTP1.passive = true;
}

TfrmUploadStatus::~TfrmUploadStatus()
{
    // m_observer is set by Show alone, so an object that was not shown reports nothing.
    if (m_observer)
        m_observer->statusClosed(*this);
}

void TfrmUploadStatus::Show()
{
    // The shared pointer keeps the observer alive until the destructor has made its last call.
    m_observer = transferObserver();
    if (m_observer)
        m_observer->statusOpened(*this);
}

void TfrmUploadStatus::Changed()
{
    if (m_observer)
        m_observer->statusChanged(*this);
}

TfrmUploadStatus *frmUploadStatus()
{
    return statusForm.get();
}

// Makes up to ten attempts, then lists xFolder. A true result therefore means both connected and
// listed.
bool TfrmUploadStatus::Connect(
    const QString &xHost, const QString &xUser, const QString &xPassword, const QString &xFolder, int xPort)
{
    // An open connection is reused; host, user, password and port are then ignored.
    if (IdFTP1.connected())
        return ListViewRefresh(xFolder);
    bool connected = false;
    for (int attempt = 1; attempt <= 10 && !connected; ++attempt) {
        IdFTP1.host = xHost;
        IdFTP1.port = xPort;
        IdFTP1.user = xUser;
        IdFTP1.password = xPassword;
        const QString error = IdFTP1.connect();
        connected = error.isEmpty();
        if (connected) {
            meResult.append(u"Connected..."_s);
        } else if (attempt == 1) {
            // The first failure switches between passive and active mode without logging its
            // error. With passive on at the start, attempt 1 is passive and attempts 2 to 10 are
            // active, and the mode that connected stays in use.
            IdFTP1.passive = !IdFTP1.passive;
        } else {
            meResult.append(error);
        }
        Changed();
    }
    if (!connected)
        return false;
    return ListViewRefresh(xFolder);
}

// Replaces ListView with the entries matching xFilter. ListViewEnabled is false while the rows are
// rebuilt and must be set back on each way out.
bool TfrmUploadStatus::ListViewRefresh(const QString &xFilter)
{
    ListViewEnabled = false;
    ListView.clear();
    QList<plat::net::FtpEntry> entries;
    QString error;
    // For a NAS a filter with "*" is not sent to the server: the whole current folder is listed
    // and matched here.
    if (isNAS && xFilter.contains(u'*')) {
        error = IdFTP1.list(QString(), entries);
        const QRegularExpression pattern = nasPattern(xFilter);
        // Entries without a name are kept, so that the loop below still meets them and reports the
        // failure.
        entries.removeIf([&pattern](const plat::net::FtpEntry &e) {
            return !e.name.isEmpty() && !pattern.match(e.name).hasMatch();
        });
    } else {
        error = IdFTP1.list(xFilter, entries);
    }
    if (!error.isEmpty()) {
        FError = u"ListView "_s + xFilter + u' ' + error;
        ListViewEnabled = true;
        Changed();
        return false;
    }
    for (const plat::net::FtpEntry &entry : std::as_const(entries)) {
        if (entry.name.isEmpty()) {
            plat::showText(u"FTP 查無檔名!"_s);
            ListViewEnabled = true;
            return false;
        }
        TFtpListItem item;
        // The column order is relied on elsewhere: FtpDownloadFiles tests column 0 for "<DIR>",
        // and listedDateTime parses columns 1 and 2 in exactly these formats.
        item.Caption = entry.name;
        item.SubItems = { entry.isDir ? u"<DIR>"_s : QString::asprintf("%10lld", entry.size),
            entry.modified.toString(u"yyyy/MM/dd"_s), entry.modified.toString(u"HH:mm:ss"_s), u"???"_s };
        ListView.append(item);
    }
    CurrentDirEdit = IdFTP1.currentDir();
    lblRemoteIP = IdFTP1.host;
    ListViewEnabled = true;
    Changed();
    return true;
}

// Enters xFolder, then lists it with xFilter. xError is set only when the folder change fails; a
// failed listing leaves its text in FError.
bool TfrmUploadStatus::ChangeDir(const QString &xFolder, const QString &xFilter, QString &xError)
{
    CurrentDirEdit = IdFTP1.currentDir();
    const QString error = IdFTP1.changeDir(xFolder);
    if (!error.isEmpty()) {
        xError = u"ChangeDir:"_s + error;
        meResult.append(xError);
        Changed();
        return false;
    }
    CurrentDirEdit = IdFTP1.currentDir();
    return ListViewRefresh(xFilter);
}

bool TfrmUploadStatus::DownloadFile(const QString &xLocalFolder, const QString &xRemoteName, QString &xError,
    const QDateTime &xRemoteDateTime)
{
    if (!IdFTP1.connected())
        return false;
    // Thumbnail caches and the running program's own file are skipped but count as success, so the
    // download loop goes on.
    const QString own = QFileInfo(plat::paths::programFile()).fileName();
    if (xRemoteName.compare(u"THUMBS.DB"_s, Qt::CaseInsensitive) == 0
        || (!own.isEmpty() && xRemoteName.compare(own, Qt::CaseInsensitive) == 0))
        return true;
    // A listed name is one file of the remote folder: one that would reach
    // outside the local folder is refused.
    if (xRemoteName == u"."_s || xRemoteName == u".."_s || xRemoteName.contains(u'/')
        || xRemoteName.contains(u'\\')) {
        xError = xRemoteName + u":XXX 檔名有誤"_s;
        meResult.append(xError);
        Changed();
        return false;
    }
    const QString localPath = JoinPath(xLocalFolder, xRemoteName);
    const QString localFile = plat::paths::toLocal(localPath);
    FDownloadFile = localPath;
    const QFileInfo local(localFile);
    // Mode 0 skips a file that is not newer. The minute comparison ignores seconds: remote
    // 10:15:40 against local 10:15:10 is skipped, remote 10:16:00 against local 10:15:59 is
    // fetched.
    if (cboUpdateMode == 0 && local.exists()) {
        const QDateTime localTime = local.lastModified();
        const QString minute = u"yyyy/MM/dd HH:mm"_s;
        if (xRemoteDateTime <= localTime || xRemoteDateTime.toString(minute) == localTime.toString(minute)) {
            meResult.append(localPath + u"已存在相同日期.略過..."_s);
            Changed();
            return true;
        }
    }
    meResult.append(localPath + u" downloading..."_s);
    Changed();
    const QString error = IdFTP1.download(xRemoteName, localFile);
    if (!error.isEmpty()) {
        xError = xRemoteName + u':' + error;
        meResult.append(xError);
        Changed();
        return false;
    }
    // Gives the copy the server's time, which the comparison above needs on the next run.
    // ReadWrite opens the file without truncating it; a failure here does not change the result.
    QFile file(localFile);
    if (file.exists() && file.open(QIODevice::ReadWrite))
        file.setFileTime(xRemoteDateTime, QFileDevice::FileModificationTime);
    return true;
}

void TfrmUploadStatus::btnRefreshClick()
{
    QString error;
    // An empty error means the folder change worked and the listing failed, so the text is taken
    // from FError.
    if (!ChangeDir(CurrentDirEdit, u"*.*"_s, error))
        plat::showText(error.isEmpty() ? FError : error);
}

bool FtpOpen(QObject *xOwner, bool, int xPort, const QString &xHost, const QString &xUser,
    const QString &xPassword, const QString &xFolder, bool xPassive, bool xIsNAS, QString &xError)
{
    try {
        statusForm = std::make_unique<TfrmUploadStatus>();
        // Mode, NAS flag and owner are set before Show, because the observer receives the object
        // there.
        statusForm->IdFTP1.passive = xPassive;
        statusForm->isNAS = xIsNAS;
        statusForm->Owner = xOwner;
        statusForm->Show();
        if (statusForm->Connect(xHost, xUser, xPassword, xFolder, xPort))
            return true;
        xError = statusForm->FError;
    } catch (const std::exception &e) {
        xError = QString::fromUtf8(e.what());
    }
    // After a failure no status object remains, so later uploads and downloads return false. The
    // error text had to be copied out first.
    statusForm.reset();
    return false;
}

// Sends one local file to the current remote folder under the same name. xText receives the whole
// log of the session, not just this file's lines.
bool FtpUploadFiles(const QString &xLocalFolder, const QString &xFileName, QString &xText)
{
    TfrmUploadStatus *form = statusForm.get();
    if (!form)
        return false;
    const QString path = JoinPath(xLocalFolder, xFileName);
    bool result = false;
    if (!QFileInfo::exists(plat::paths::toLocal(path))) {
        plat::showText(u"XXX 上傳檔案有誤:"_s + path);
    } else if (form->IdFTP1.connected()) {
        form->meResult.append(path + u" Uploading..."_s);
        form->Changed();
        const QString error = form->IdFTP1.upload(plat::paths::toLocal(path), xFileName);
        if (error.isEmpty())
            result = true;
        else
            form->meResult.append(path + u':' + error);
        form->Changed();
    }
    xText = form->resultText();
    return result;
}

bool FtpDownloadFiles(const QString &xLocalFolder, const QString &xFilter, QString &xText)
{
    TfrmUploadStatus *form = statusForm.get();
    if (!form)
        return false;
    QString filter = xFilter;
    filter.replace(u'/', u'\\');
    const qsizetype cut = filter.lastIndexOf(u'\\') + 1;
    QString folder = filter.left(cut).replace(u'\\', u'/');
    QString pattern = filter.mid(cut);
    // Outside a NAS, "/out/" has no pattern, so the path itself is listed from the root.
    if (!form->isNAS && pattern.isEmpty()) {
        pattern = folder;
        folder = u"/"_s;
    }
    QString error;
    // Returns to the root first, so that a relative folder such as "out/" does not depend on where
    // an earlier call ended. The second ChangeDir decides the result.
    form->ChangeDir(u"/"_s, u"*.*"_s, error);
    bool result = form->ChangeDir(folder.isEmpty() ? u"."_s : folder, pattern, error);
    if (form->isNAS && result) {
        form->meResult.append(u"download "_s + folder + pattern);
        form->Changed();
    }
    if (result) {
        // Starts over at false: a listing that is empty or holds only folders is a failed
        // download. The first file that fails ends the loop, and those already fetched stay.
        result = false;
        for (const TFtpListItem &item : std::as_const(form->ListView)) {
            if (item.SubItems.value(0) == u"<DIR>"_s)
                continue; // folders are not fetched
            form->FFile = item.Caption;
            result = form->DownloadFile(xLocalFolder, item.Caption, error, listedDateTime(item));
            if (!result)
                break;
        }
    }
    xText = form->resultText();
    return result;
}

void FtpClose()
{
    // Disconnects while the client still exists; without an open session the call does nothing.
    if (statusForm)
        statusForm->IdFTP1.disconnect();
    statusForm.reset();
}

// Packs the files of xFileList into xArchive. Returns 0 on success, -1 when no 7-Zip is found and
// -3 when the run fails.
int Zip7zFileList(QObject *, const QString &xArchive, const QString &xFolder, const QStringList &xFileList,
    QStringList &xLog)
{
    // 7-Zip: "7z" in the program folder, else the system's.
    QString program = plat::paths::toLocal(JoinPath(Glb->ExePath, u"7z"_s));
    if (!QFileInfo(program).isExecutable())
        program = QStandardPaths::findExecutable(u"7z"_s);
    const QString folder = plat::paths::toLocal(xFolder);
    // The list is written into the folder the command runs in, so "@FILELIST.TXT" and relative
    // names in it resolve there.
    QFile list(QDir(folder).filePath(u"FILELIST.TXT"_s));
    if (list.open(QIODevice::WriteOnly | QIODevice::Truncate))
        list.write(xFileList.join(u"\r\n"_s).toUtf8() + "\r\n");
    list.close();
    if (program.isEmpty()) {
        xLog.append(u"XXX 找不到"_s + plat::paths::toLocal(JoinPath(Glb->ExePath, u"7z"_s)));
        return -1;
    }
    auto quoted = [](const QString &text) -> QString { return u'"' + text + u'"'; };
    QString error;
    const QString command = quoted(program) + u" a "_s + quoted(xArchive) + u" @FILELIST.TXT"_s;
    // A named object, so it lives until the wait below has returned.
    const PackProgress progress(xArchive);
    return RunInFolderAndWait(command, folder, error) ? 0 : -3;
}
