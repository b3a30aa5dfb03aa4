// A loopback HTTP server in a child process (Python), so that blocking clients
// can reach it: answers as scripted and records every request with its headers.
#pragma once
#include "support/LoopbackHttpServer.h"

#include <QMap>
#include <QProcess>
#include <QTemporaryDir>

namespace qntest {

struct RecordedRequest {
    QByteArray method;
    QByteArray target;
    QMap<QByteArray, QByteArray> headers; // names in lower case
    QByteArray body;
};

class RecordingHttpServer {
public:
    RecordingHttpServer(); // started; check port() != 0
    ~RecordingHttpServer();
    quint16 port() const { return m_port; }
    QString baseUrl() const;
    // Request n gets answer n; the last one repeats.
    void setAnswers(const QList<HttpAnswer> &answers);
    QList<RecordedRequest> requests() const;

private:
    QTemporaryDir m_dir;
    QProcess m_process;
    quint16 m_port = 0;
};

} // namespace qntest
