// Online update ("OXAR Online Update"): fetches the update utility of the
// version from the update FTP server and starts it in update mode; the same
// dialog fetches and starts the remote-support program.
#pragma once
#include "qn_export.h"

#include <QDialog>

class QCheckBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTimer;

class QN_UI_EXPORT TfrmQNUpdateV3 : public QDialog {
    Q_OBJECT
public:
    // The fields start with the design defaults (the login comes from the settings).
    explicit TfrmQNUpdateV3(QWidget *parent = nullptr);
    ~TfrmQNUpdateV3() override;

    QLineEdit *edFTP, *edUser, *edPassword, *edPort, *edVer;
    QCheckBox *chkPassive;
    QPlainTextEdit *meResult;
    QTimer *Timer1;
    QPushButton *btnUpdate, *btnCancel, *btnVNC;

    void Timer1Timer();
    // " 開始更新": fetches and starts the utility; closes with OK once it runs.
    void btnUpdateClick();
    void btnCancelClick();
    // "請求遙控協助": fetches and starts the remote-support program.
    void btnVNCClick();
    void AddResult(const QString &xText);

private:
    // False with a message while the password field is empty.
    bool passwordGiven();
    bool openTransfer();
    bool m_transferOpen = false;
};

// Where the update puts the utility, for a program folder and a version.
struct QN_UI_EXPORT TUpdatePaths {
    QString targetFolder; // the program folder's parent + "BIN"
    QString remoteFile; // "BIN\ZUZuri_" + version + ".EXE"
    QString utility; // the program folder's parent + remoteFile
};
QN_UI_EXPORT TUpdatePaths UpdatePaths(const QString &xProgramFolder, const QString &xVersion);

// Fetches the files of a filter (FtpDownloadFiles) into a staging folder below
// xFolder and moves them into xFolder only when every fetch succeeded, so a
// broken transfer never replaces a local file. The text gets the status list.
QN_UI_EXPORT bool FtpDownloadReplacing(const QString &xFolder, const QString &xFilter, QString &xText);

// The update server's login of the dialog's defaults (settings; no password is
// built in: the dialog asks for one while Secrets/UpdateFtpPassword is empty).
QN_UI_EXPORT QString UpdateFtpHost();
QN_UI_EXPORT QString UpdateFtpUser();
QN_UI_EXPORT QString UpdateFtpPassword();

// The main form's "QNUPDATE": true when the utility was started (the caller then exits).
QN_UI_EXPORT bool ShowOnlineUpdate(bool xPassive, bool xAutoStart, const QString &xHost, const QString &xUser,
    const QString &xPassword, const QString &xPort, const QString &xVersion);
// Fetches and starts the remote-support program without showing the dialog; true.
QN_UI_EXPORT bool ShowRemoteHelp();
