/*
 * Fetches programs over FTP and starts them, either the update utility or the remote help program.
 * A dialog holds the connection fields, filled from the settings or by the caller, and both
 * buttons check the password, log in, download and start. Downloads go through a staging folder,
 * so local files are replaced only after the whole transfer succeeded. The update closes its
 * connection itself, while remote help leaves it to the destructor. Without a screen the same
 * handler runs directly, with no event loop.
 */
#include "shell/OnlineUpdate.h"

#include "core/FtpTransfer.h"
#include "core/Global.h"
#include "core/TextUtils.h"
#include "platform/Errors.h"
#include "platform/MessageService.h"
#include "platform/NumberText.h"
#include "platform/Paths.h"
#include "platform/Process.h"
#include "platform/SettingsStore.h"

#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>
#include <filesystem>
#include <system_error>

using namespace Qt::StringLiterals;

namespace {

const QString stagingName = u"~download"_s;

// The folder without its trailing separators.
QString withoutSlash(const QString &folder)
{
    QString result = folder;
    // A lone separator is kept, so a root folder does not become an empty text.
    while (result.size() > 1 && (result.endsWith(u'\\') || result.endsWith(u'/')))
        result.chop(1);
    return result;
}

// Trailing separators go first, otherwise "C:\QN\BIN\" would give "C:\QN\BIN" instead of "C:\QN".
// A text without a separator has no parent and gives an empty one.
QString parentFolder(const QString &folder)
{
    const QString own = withoutSlash(folder);
    const qsizetype cut = qMax(own.lastIndexOf(u'\\'), own.lastIndexOf(u'/'));
    return cut < 0 ? QString() : own.left(cut);
}

// A file the filter names without wildcards is copied into the staging folder
// with its date, so an unchanged remote file is skipped as it would be in place.
void seedStaging(const QString &xFolder, const QString &xFilter, const QString &xStaging)
{
    QString name = xFilter;
    name.replace(u'/', u'\\');
    // Without a separator lastIndexOf gives -1, so the cut starts at 0 and keeps the whole name.
    name = name.mid(name.lastIndexOf(u'\\') + 1);
    if (name.isEmpty() || name.contains(u'*') || name.contains(u'?'))
        return;
    const QFileInfo local(plat::paths::toLocal(JoinPath(xFolder, name)));
    if (!local.isFile())
        return;
    const QString copy = QDir(xStaging).filePath(local.fileName());
    if (!QFile::copy(local.filePath(), copy))
        return;
    // The copy may carry the current time, which would spoil the comparison with the remote date,
    // so the original's time is set again.
    QFile file(copy);
    if (file.open(QIODevice::ReadWrite))
        file.setFileTime(local.lastModified(), QFileDevice::FileModificationTime);
}

// Moves every staged file over its local namesake; false when one cannot be moved.
bool moveStaged(const QString &xStaging, const QString &xFolder, QString &xText)
{
    bool result = true;
    // QDir leaves hidden files out unless asked; they would then be lost when the staging folder
    // is removed. Subfolders are not moved.
    const QFileInfoList files = QDir(xStaging).entryInfoList(QDir::Files | QDir::Hidden);
    for (const QFileInfo &file : files) {
        const QString target = QDir(xFolder).filePath(file.fileName());
        std::error_code error;
        // std::filesystem::rename replaces an existing target, where QFile::rename would refuse. A
        // failure is noted in the text and the loop goes on, so some files may be new and others
        // old when the result is false.
        std::filesystem::rename(file.filePath().toStdString(), target.toStdString(), error);
        if (error) {
            xText += u"\r\n"_s + target + u':' + QString::fromStdString(error.message());
            result = false;
        }
    }
    return result;
}

} // namespace

// With program folder "C:\QN\BIN" and version "V3" the remote file is "BIN\ZUZuri_V3.EXE". The
// same relative path below the parent "C:\QN" is the local utility, so the download into the
// target folder puts it exactly where it is started from.
TUpdatePaths UpdatePaths(const QString &xProgramFolder, const QString &xVersion)
{
    const QString parent = parentFolder(xProgramFolder);
    TUpdatePaths paths;
    paths.targetFolder = JoinPath(parent, u"BIN"_s);
    paths.remoteFile = u"BIN\\ZUZuri_"_s + xVersion + u".EXE"_s;
    paths.utility = JoinPath(parent, paths.remoteFile);
    return paths;
}

// Needs an FTP connection that is already open. xText collects the messages of the transfer and of
// the moves.
bool FtpDownloadReplacing(const QString &xFolder, const QString &xFilter, QString &xText)
{
    // Staging lies inside the target folder, so the later rename normally stays on one volume and
    // needs no copying.
    const QString staging = JoinPath(xFolder, stagingName);
    const QString localStaging = plat::paths::toLocal(staging);
    // Leftovers of an interrupted run would otherwise be moved along as if they had just been
    // downloaded.
    QDir(localStaging).removeRecursively();
    QDir().mkpath(localStaging);
    seedStaging(xFolder, xFilter, localStaging);
    bool result = FtpDownloadFiles(staging, xFilter, xText);
    if (result)
        result = moveStaged(localStaging, plat::paths::toLocal(xFolder), xText);
    QDir(localStaging).removeRecursively();
    return result;
}

QString UpdateFtpHost()
{
    return plat::settings::read(u"QN"_s, u"UpdateFtpHost"_s, QString()).toString();
}

QString UpdateFtpUser()
{
    return plat::settings::read(u"QN"_s, u"UpdateFtpUser"_s, u"oxar"_s).toString();
}

// Kept apart from the plain settings and without a default; when it is empty the user must type it
// before either button connects.
QString UpdateFtpPassword()
{
    return plat::settings::secret(u"UpdateFtpPassword"_s);
}

TfrmQNUpdateV3::TfrmQNUpdateV3(QWidget *parent) : QDialog(parent)
{
    setWindowTitle(u"OXAR Online Update"_s);
    // Only the title is shown, without a close button; the dialog is left by its own buttons or
    // Escape.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    edFTP = new QLineEdit(UpdateFtpHost(), this);
    edUser = new QLineEdit(UpdateFtpUser(), this);
    edPassword = new QLineEdit(UpdateFtpPassword(), this);
    edPassword->setEchoMode(QLineEdit::Password);
    edPort = new QLineEdit(u"21"_s, this);
    edVer = new QLineEdit(u"V3"_s, this);
    chkPassive = new QCheckBox(u"FTP Passive"_s, this);
    chkPassive->setChecked(true);
    meResult = new QPlainTextEdit(this);
    meResult->setReadOnly(true);
    Timer1 = new QTimer(this);
    // One second of delay for the automatic start; the timer is not started here but in
    // ShowOnlineUpdate.
    Timer1->setInterval(1000);
    btnUpdate = new QPushButton(u" 開始更新"_s, this);
    btnCancel = new QPushButton(u"取消"_s, this);
    btnVNC = new QPushButton(u"請求遙控協助"_s, this);
    btnUpdate->setDefault(true);

    auto *fields = new QFormLayout;
    fields->addRow(u"FTP:"_s, edFTP);
    fields->addRow(u"User:"_s, edUser);
    fields->addRow(u"Password:"_s, edPassword);
    fields->addRow(u"Port:"_s, edPort);
    fields->addRow(u"Port:"_s, edVer);
    fields->addRow(QString(), chkPassive);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(btnUpdate);
    buttons->addWidget(btnCancel);
    buttons->addWidget(btnVNC);
    auto *layout = new QVBoxLayout(this);
    for (const QString &line : { u"線上自動更新"_s, u"請先確認可以連上網際網路"_s, u"然後按[開始更新]"_s })
        layout->addWidget(new QLabel(line, this));
    layout->addLayout(fields);
    layout->addWidget(new QLabel(u"處理訊息:"_s, this));
    layout->addWidget(meResult);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(Timer1, &QTimer::timeout, this, &TfrmQNUpdateV3::Timer1Timer);
    connect(btnUpdate, &QPushButton::clicked, this, &TfrmQNUpdateV3::btnUpdateClick);
    connect(btnCancel, &QPushButton::clicked, this, &TfrmQNUpdateV3::btnCancelClick);
    connect(btnVNC, &QPushButton::clicked, this, &TfrmQNUpdateV3::btnVNCClick);
}

TfrmQNUpdateV3::~TfrmQNUpdateV3()
{
    // The transfer the remote help left open belongs to this dialog.
    if (m_transferOpen)
        FtpClose();
}

void TfrmQNUpdateV3::AddResult(const QString &xText)
{
    meResult->appendPlainText(xText);
}

void TfrmQNUpdateV3::Timer1Timer()
{
    // Goes through the button, so the automatic start takes the same path as a user's click.
    btnUpdate->click();
}

void TfrmQNUpdateV3::btnCancelClick()
{
    reject();
}

bool TfrmQNUpdateV3::passwordGiven()
{
    if (!edPassword->text().isEmpty())
        return true;
    plat::showText(u"更新網站的密碼未設定:請輸入 Password,或由系統管理員設定 Secrets/UpdateFtpPassword"
                   u"(vazedadazoV2-setup --secret UpdateFtpPassword)."_s,
        plat::DialogType::Warning);
    return false;
}

bool TfrmQNUpdateV3::openTransfer()
{
    QString error;
    // A port text that is not a number falls back to 21. The result is kept in the member, because
    // the destructor must know whether a connection is left to close.
    m_transferOpen = FtpOpen(this, true, plat::strToIntDef(edPort->text(), 21), edFTP->text(), edUser->text(),
        edPassword->text(), QString(), chkPassive->isChecked(), Glb->isNAS_FTP, error);
    return m_transferOpen;
}

void TfrmQNUpdateV3::btnUpdateClick()
{
    // The timer repeats, so without this it would press the button again every second, even while
    // a message box is open.
    Timer1->stop();
    if (!passwordGiven())
        return;
    if (!openTransfer()) {
        plat::showText(u"登入更新網站失敗!"_s, plat::DialogType::Error);
        return;
    }
    const TUpdatePaths paths = UpdatePaths(Glb->ExePath, edVer->text());
    // Stays empty as long as nothing failed; any text here keeps the dialog open and is shown
    // below.
    QString failure;
    try {
        AddResult(u" 稍候約一分鐘後，出現下一畫面:"_s);
        AddResult(u"      線上更新(UTYJB16),會自動[執行]..."_s);
        QString text;
        FtpDownloadReplacing(paths.targetFolder, paths.remoteFile, text);
        AddResult(text);
        FtpClose();
        // Cleared at once, so that neither the check after the try block nor the destructor closes
        // the connection a second time.
        m_transferOpen = false;
        // Without a utility that runs nothing takes over the update: the program stays.
        const QString utility = plat::paths::toLocal(paths.utility);
        if (!QFileInfo(utility).isFile())
            failure = paths.utility + u":XXX 找不到"_s;
        else if (QString error; !plat::shell().open(utility, { u"/U"_s }, error))
            failure = paths.utility + u':' + error;
    } catch (...) {
        failure = paths.utility + u':' + plat::currentErrorText();
    }
    // Still open only when an exception left the block before the close above.
    if (m_transferOpen) {
        FtpClose();
        m_transferOpen = false;
    }
    if (!failure.isEmpty()) {
        AddResult(failure);
        plat::showText(failure, plat::DialogType::Error);
        return;
    }
    // Reached only once the utility was started, so an accepted dialog tells the caller that the
    // update has been handed over.
    accept();
}

void TfrmQNUpdateV3::btnVNCClick()
{
    if (!passwordGiven() || !openTransfer())
        return;
    const QString program = JoinPath(Glb->ExePath, u"OneClickVNC.EXE"_s);
    try {
        QString text;
        // The wildcard filter keeps seedStaging from copying anything, so staging starts empty
        // here. The connection stays open afterwards and the dialog is not closed.
        FtpDownloadReplacing(Glb->ExePath, u"VNC_OneClick\\*.*"_s, text);
        AddResult(text);
        if (QString error; !plat::shell().open(plat::paths::toLocal(program), {}, error))
            AddResult(program + u':' + error);
    } catch (...) {
        AddResult(program + u':' + plat::currentErrorText());
    }
}

bool ShowOnlineUpdate(bool xPassive, bool xAutoStart, const QString &xHost, const QString &xUser,
    const QString &xPassword, const QString &xPort, const QString &xVersion)
{
    TfrmQNUpdateV3 form;
    form.chkPassive->setChecked(xPassive);
    form.edFTP->setText(xHost);
    form.edUser->setText(xUser);
    form.edPassword->setText(xPassword);
    form.edPort->setText(xPort);
    form.edVer->setText(xVersion);
    if (!plat::messages().interactive()) {
        // Without a screen only the automatic start runs.
        if (xAutoStart)
            form.btnUpdateClick();
        // A new dialog's result is Rejected, so this is true only if the handler above reached
        // accept().
        return form.result() == QDialog::Accepted;
    }
    // The timer fires only once exec() runs the event loop, so the dialog is visible before the
    // update begins, and cancelling within that second prevents it.
    if (xAutoStart)
        form.Timer1->start();
    return form.exec() == QDialog::Accepted;
}

bool ShowRemoteHelp()
{
    // The dialog is never shown; it supplies the stored connection values, and its destruction at
    // the return closes the connection.
    TfrmQNUpdateV3 form;
    form.btnVNCClick();
    return true;
}

#include "moc_OnlineUpdate.cpp"
