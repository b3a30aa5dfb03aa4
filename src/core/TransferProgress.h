// How the transfers report to the screen: FTP/NAS transfers through their
// status object, block copies of the attachment client and archive packing.
// The widget layer installs an observer when the program has a screen; without
// one, or while the message service is not interactive (dispatcher, command
// line, tests), the transfers report to nobody.
#pragma once
#include "qn_export.h"

#include <QString>
#include <memory>

class TfrmUploadStatus;

class QN_CORE_EXPORT TransferObserver {
public:
    virtual ~TransferObserver() = default;
    // The FTP status object was created (before it connects), changed (lines,
    // listing, folder), and is about to be released.
    virtual void statusOpened(TfrmUploadStatus &status) = 0;
    virtual void statusChanged(TfrmUploadStatus &status) = 0;
    virtual void statusClosed(TfrmUploadStatus &status) = 0;
    // A block copy of localName: started, at position 0..100, ended.
    virtual void copyStarted(const QString &localName) = 0;
    virtual void copyProgress(int position) = 0;
    virtual void copyFinished() = 0;
    // Packing a file list into archive: started, ended.
    virtual void packStarted(const QString &archive) = 0;
    virtual void packFinished() = 0;
};

// Installs an observer (nullptr removes it); returns the previous one.
QN_CORE_EXPORT std::shared_ptr<TransferObserver> installTransferObserver(
    std::shared_ptr<TransferObserver> observer);
// The observer to report to now: null when none is installed or the message
// service is not interactive.
QN_CORE_EXPORT std::shared_ptr<TransferObserver> transferObserver();

// A block copy for its lifetime: started on creation, finished on destruction
// (also when the copy raises).
class QN_CORE_EXPORT CopyProgress {
public:
    explicit CopyProgress(const QString &localName);
    ~CopyProgress();
    void setPosition(int position);
    CopyProgress(const CopyProgress &) = delete;
    CopyProgress &operator=(const CopyProgress &) = delete;

private:
    std::shared_ptr<TransferObserver> m_observer;
};

// Packing an archive for its lifetime.
class QN_CORE_EXPORT PackProgress {
public:
    explicit PackProgress(const QString &archive);
    ~PackProgress();
    PackProgress(const PackProgress &) = delete;
    PackProgress &operator=(const PackProgress &) = delete;

private:
    std::shared_ptr<TransferObserver> m_observer;
};
