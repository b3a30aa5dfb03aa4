// An FTP client on libcurl: one control connection kept between calls, binary
// (TYPE I) transfers, passive or active data connections, detailed listings.
// Remote folders are "/"-separated paths from the login folder.
#pragma once
#include "qn_export.h"

#include <QDateTime>
#include <QList>
#include <QString>

namespace plat::net {

struct QN_CORE_EXPORT FtpEntry {
    QString name;
    bool isDir = false;
    qint64 size = 0;
    QDateTime modified; // local time; invalid when the server gave none
};

class QN_CORE_EXPORT FtpClient {
public:
    FtpClient();
    ~FtpClient();
    FtpClient(const FtpClient &) = delete;
    FtpClient &operator=(const FtpClient &) = delete;

    QString host;
    int port = 21;
    QString user;
    QString password; // never written to any text this client returns
    bool passive = true;

    // Logs in; empty on success, else the error text.
    QString connect();
    void disconnect();
    bool connected() const { return m_connected; }

    // The current remote folder ("/" at the start).
    QString currentDir() const { return m_dir; }
    // Changes to a folder (absolute or relative to the current one); empty or the error text.
    QString changeDir(const QString &folder);
    // The entries of the current folder whose names match the mask ("*" and "?"
    // wildcards; every entry for "" and "*.*").
    QString list(const QString &mask, QList<FtpEntry> &entries);
    // Sends a local file as name into the current folder.
    QString upload(const QString &localPath, const QString &name);
    // Fetches name of the current folder into a local file (overwritten).
    QString download(const QString &name, const QString &localPath);

private:
    QString perform(const QByteArray &url, const QByteArray &command);
    QByteArray url(const QString &path) const;
    QString resolve(const QString &folder) const;
    void *m_curl = nullptr;
    bool m_connected = false;
    QString m_dir = QStringLiteral("/");
};

// One line of an MLSD listing ("fact=value;...; name"); false when it has no name.
QN_CORE_EXPORT bool parseMlsdLine(const QString &line, FtpEntry &entry);

} // namespace plat::net
