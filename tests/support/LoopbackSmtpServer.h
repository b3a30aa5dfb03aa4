// A mail server on the loopback interface (Python's aiosmtpd) that keeps every
// message it receives in a maildir.
#pragma once
#include <QByteArray>
#include <QList>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>

namespace qntest {

class LoopbackSmtpServer {
public:
    LoopbackSmtpServer() = default;
    ~LoopbackSmtpServer() { stop(); }
    LoopbackSmtpServer(const LoopbackSmtpServer &) = delete;
    LoopbackSmtpServer &operator=(const LoopbackSmtpServer &) = delete;

    // Starts the server and waits until it accepts connections; false with a text when it did not.
    bool start(QString *error = nullptr);
    void stop();
    quint16 port() const { return m_port; }
    QString host() const; // "127.0.0.1:<port>"
    // The messages received so far, as sent.
    QList<QByteArray> mails() const;

private:
    QTemporaryDir m_box;
    QProcess m_process;
    quint16 m_port = 0;
};

} // namespace qntest
