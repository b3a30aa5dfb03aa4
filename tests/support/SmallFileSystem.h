// A small file system (tmpfs) for tests of a full disk, in a folder of its own or
// over a given one; mounting needs root (CI runs as root). `fill` takes the free
// space with a file, `makeRoom` deletes it again.
#pragma once
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <sys/statvfs.h>
#include <unistd.h>

namespace qntest {

class SmallFileSystem {
public:
    explicit SmallFileSystem(int kilobytes, const QString &over = QString())
        : m_path(over.isEmpty() ? m_dir.path() : over)
    {
        if (geteuid() != 0)
            return;
        m_mounted = QProcess::execute(QStringLiteral("mount"),
                        { QStringLiteral("-t"), QStringLiteral("tmpfs"), QStringLiteral("-o"),
                            QStringLiteral("size=%1k").arg(kilobytes), QStringLiteral("tmpfs"), m_path })
            == 0;
    }
    ~SmallFileSystem()
    {
        if (m_mounted)
            QProcess::execute(QStringLiteral("umount"), { QStringLiteral("-l"), m_path });
    }
    SmallFileSystem(const SmallFileSystem &) = delete;
    SmallFileSystem &operator=(const SmallFileSystem &) = delete;

    bool mounted() const { return m_mounted; }
    QString path() const { return m_path; }

    // Writes a filler file until the file system refuses more.
    void fill()
    {
        QFile filler(fillerPath());
        if (!filler.open(QIODevice::WriteOnly | QIODevice::Append))
            return;
        const QByteArray block(4096, 'x');
        while (filler.write(block) == block.size() && filler.flush()) { }
        // tmpfs hands out whole pages: write what fits of the last one.
        for (int i = 0; i < 4096 && filler.write("x", 1) == 1 && filler.flush(); ++i) { }
    }
    void makeRoom() { QFile::remove(fillerPath()); }

private:
    QString fillerPath() const { return m_path + QStringLiteral("/filler"); }
    QTemporaryDir m_dir;
    QString m_path;
    bool m_mounted = false;
};

} // namespace qntest
