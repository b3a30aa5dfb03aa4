// File transfer with an FTP server (or a NAS that speaks FTP) through one
// program-wide status object, and packing a file list with 7-Zip.
#pragma once
#include "platform/net/Ftp.h"
#include "qn_export.h"

#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <memory>

class TransferObserver;

// One row of the listing: "檔名", "大小", "日期", "時間", "屬性".
struct QN_CORE_EXPORT TFtpListItem {
    QString Caption;
    QStringList SubItems;
};

// The status of the transfers ("傳送狀態"): its lines, the listing of the
// current remote folder and the connection.
class QN_CORE_EXPORT TfrmUploadStatus {
public:
    TfrmUploadStatus();
    ~TfrmUploadStatus();

    QStringList meResult;
    QList<TFtpListItem> ListView;
    bool ListViewEnabled = true;
    QString CurrentDirEdit;
    QString lblRemoteIP;
    // 0: "1.以較新日期更新(速度較快)", 1: "2.一定全部更新(速度較慢)".
    int cboUpdateMode = 0;
    plat::net::FtpClient IdFTP1;

    // The form FtpOpen was given; the window of the status belongs to it.
    QPointer<QObject> Owner;
    bool isNAS = false;
    QString FError;
    QString FFolder;
    QString FFile;
    QString FDownloadFile;

    bool Connect(const QString &xHost, const QString &xUser, const QString &xPassword, const QString &xFolder,
        int xPort);
    bool ListViewRefresh(const QString &xFilter);
    bool ChangeDir(const QString &xFolder, const QString &xFilter, QString &xError);
    bool DownloadFile(const QString &xLocalFolder, const QString &xRemoteName, QString &xError,
        const QDateTime &xRemoteDateTime);
    // "重新顯示": relists the folder of CurrentDirEdit with "*.*"; a failure shows its error text.
    void btnRefreshClick();
    QString resultText() const { return meResult.join(u"\r\n"); }

    // Shows the status (not modal) where there is a screen to show it on.
    void Show();
    // Tells the window of the status that its lines, listing or folder changed.
    void Changed();

private:
    std::shared_ptr<TransferObserver> m_observer;
};

// The status object of the last FtpOpen (null when none).
QN_CORE_EXPORT TfrmUploadStatus *frmUploadStatus();

QN_CORE_EXPORT bool FtpOpen(QObject *xOwner, bool xShow, int xPort, const QString &xHost,
    const QString &xUser, const QString &xPassword, const QString &xFolder, bool xPassive, bool xIsNAS,
    QString &xError);
QN_CORE_EXPORT bool FtpUploadFiles(const QString &xLocalFolder, const QString &xFileName, QString &xText);
QN_CORE_EXPORT bool FtpDownloadFiles(const QString &xLocalFolder, const QString &xFilter, QString &xText);
QN_CORE_EXPORT void FtpClose();
QN_CORE_EXPORT int Zip7zFileList(QObject *xOwner, const QString &xArchive, const QString &xFolder,
    const QStringList &xFileList, QStringList &xLog);
