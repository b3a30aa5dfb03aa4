// The windows of the transfers: the program-wide status of FTP/NAS transfers
// ("傳送狀態", not modal) and the progress of block copies and archive packing
// ("Copying..."). The program installs them when it has a screen; the
// transfers reach them through their observer (core/TransferProgress.h).
#pragma once
#include "core/TransferProgress.h"
#include "qn_export.h"

#include <QDialog>
#include <QPointer>
#include <QWidget>

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QTreeWidget;

// The copy progress: one at a time, centred on the desktop; the other windows
// of the program take no input while it is shown.
class QN_UI_EXPORT TfrmProgress : public QDialog {
    Q_OBJECT
public:
    explicit TfrmProgress(QWidget *parent = nullptr);

    QProgressBar *Animate; // runs while the copy runs
    QLabel *LabelFile;
    QProgressBar *ProgressBar; // 0..100
    QPushButton *Button; // Cancel, always disabled
};

// The window over the status of the FTP/NAS transfers (TfrmUploadStatus).
class QN_UI_EXPORT TfrmUploadStatusWindow : public QWidget {
    Q_OBJECT
public:
    explicit TfrmUploadStatusWindow(TfrmUploadStatus &status, QWidget *parent = nullptr);

    QPlainTextEdit *meResult;
    QTreeWidget *ListView;
    QLineEdit *CurrentDirEdit;
    QLabel *lblRemoteIP;
    QComboBox *cboUpdateMode;
    QPushButton *btnRefresh, *btnDownload, *btnUpload, *btnConnect;

    // Shows the lines, the listing and the folder of the status.
    void refresh();
    void btnRefreshClick();
    // Fetches the selected entry into the data folder with the current time.
    void btnDownloadClick();
    // The status is released: the window shows what it last showed.
    void detach();
    bool shows(const TfrmUploadStatus &status) const { return m_status == &status; }

private:
    TfrmUploadStatus *m_status;
};

// Shows the windows for the transfers while they run.
class QN_UI_EXPORT TransferWindows : public TransferObserver {
public:
    void statusOpened(TfrmUploadStatus &status) override;
    void statusChanged(TfrmUploadStatus &status) override;
    void statusClosed(TfrmUploadStatus &status) override;
    void copyStarted(const QString &localName) override;
    void copyProgress(int position) override;
    void copyFinished() override;
    void packStarted(const QString &archive) override;
    void packFinished() override;

    TfrmUploadStatusWindow *statusWindow() const { return m_status; }
    TfrmProgress *progressWindow() const { return m_progress; }

private:
    void openProgress(const QString &file, bool busy);
    void closeProgress();

    QPointer<TfrmUploadStatusWindow> m_status;
    QPointer<TfrmProgress> m_progress;
};

// Installs the transfer windows; called by the program entry when it has a screen.
QN_UI_EXPORT void InstallTransferWindows();
