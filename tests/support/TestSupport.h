// Shared helpers of the test executables.
#pragma once
#include "core/DbTypes.h"
#include "core/Global.h"
#include "platform/MessageService.h"

#include <QString>
#include <QVariant>
#include <ostream>

QT_BEGIN_NAMESPACE
class QProcess;
QT_END_NAMESPACE

using namespace Qt::StringLiterals;

// Print Qt values in GoogleTest failure messages.
QT_BEGIN_NAMESPACE
void PrintTo(const QString &value, std::ostream *os);
void PrintTo(const QByteArray &value, std::ostream *os);
void PrintTo(const QVariant &value, std::ostream *os);
void PrintTo(const QStringList &value, std::ostream *os);
QT_END_NAMESPACE

namespace qntest {
// A path below the source tree (sql/install, ...).
QString sourcePath(const QString &relative);

// A database NULL as values and parameters carry it.
inline const QVariant Null = QVariant::fromValue(nullptr);

// A text given as UTF-8 bytes.
inline QString utf8Text(const char *utf8)
{
    return QString::fromUtf8(utf8);
}

// The bytes of a file; empty when it cannot be read.
QByteArray fileBytes(const QString &path);
// The text of a UTF-8 file; empty when it cannot be read.
QString fileText(const QString &path);

// The Python that runs the helper servers: the system's /usr/bin/python3, which carries the
// Debian packages they use (aiosmtpd, pyftpdlib) and starts as one process, where a version
// manager's python3 on PATH is a chain of a dozen shell processes; else python3 from PATH.
QString pythonProgram();

// Helper servers (SMTP, FTP, HTTP peers) run as child processes and start slowly on a
// loaded machine: they are waited for as long as they live, up to a generous limit;
// one that ended fails at once, with its standard error in xError.
inline constexpr int kHelperStartMs = 60000;
// The first line the started helper prints (its port); empty when none came.
QByteArray helperFirstLine(QProcess &xProcess, QString *xError = nullptr, int xLimitMs = kHelperStartMs);
// True once the started helper accepts connections on the loopback port.
bool helperListens(
    QProcess &xProcess, quint16 xPort, QString *xError = nullptr, int xLimitMs = kHelperStartMs);

// The temporary name a writer of this host with process id pid gives path while it
// writes the file whole (as plat::temporaryNameBeside names this process's own).
QString temporaryOfWriter(const QString &path, qint64 pid);

// The permission bits of a file or folder (0644, 0700, ...); -1 when it is missing.
int fileMode(const QString &path);
// The process's file-creation mask for the object's lifetime (so a test of the
// modes the program sets does not pass on a strict mask alone).
class ScopedUmask {
public:
    explicit ScopedUmask(int mask);
    ~ScopedUmask();
    ScopedUmask(const ScopedUmask &) = delete;
    ScopedUmask &operator=(const ScopedUmask &) = delete;

private:
    int m_saved;
};

// Writes a field as a user types it; false when a validator refused it.
bool putText(TDataSet &xData, const QString &xField, const QString &xValue);

// The texts of the boxes recorded since the last call; clears them.
QStringList takeShownTexts(plat::HeadlessMessageService &xMessages);

// Points Glb at a fresh context (no program folder, no INI file) for one test.
class ScopedGlb {
public:
    ScopedGlb() : m_saved(Glb) { Glb = &glb; }
    ~ScopedGlb() { Glb = m_saved; }
    ScopedGlb(const ScopedGlb &) = delete;
    ScopedGlb &operator=(const ScopedGlb &) = delete;
    VADGlb glb { QString() };

private:
    VADGlb *m_saved;
};
} // namespace qntest
