// A small file system (tmpfs) for tests of a full disk, in a folder of its own or
// over a given one; mounting needs root (CI runs as root). `fill` takes the free
// space with a file, `makeRoom` deletes it again.
#pragma once
#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include <fcntl.h>
#include <string>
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

    // Writes a filler file until the file system refuses more, then gives back
    // `leaveKilobytes` of it (a nearly full disk).
    void fill(int leaveKilobytes = 0)
    {
        const int fd = ::open(fillerPath().toLocal8Bit().constData(), O_WRONLY | O_CREAT | O_APPEND, 0600);
        if (fd < 0)
            return;
        const std::string block(65536, 'x');
        // tmpfs hands out whole pages: the smaller writes take what is left of the last one.
        for (size_t size : { block.size(), size_t(4096), size_t(1) })
            while (::write(fd, block.data(), size) == ssize_t(size)) { }
        if (leaveKilobytes > 0) {
            const off_t end = ::lseek(fd, 0, SEEK_END);
            if (::ftruncate(fd, std::max<off_t>(0, end - off_t(leaveKilobytes) * 1024)) != 0) { }
        }
        ::close(fd);
    }
    void makeRoom() { QFile::remove(fillerPath()); }

private:
    QString fillerPath() const { return m_path + QStringLiteral("/filler"); }
    QTemporaryDir m_dir;
    QString m_path;
    bool m_mounted = false;
};

// A test fixture Base (with a folder `root`) whose folder lies on a small file
// system of its own while the test runs.
template<class Base> class OnSmallFileSystem : public Base {
protected:
    void SetUp() override
    {
        disk = std::make_unique<SmallFileSystem>(32 * 1024, this->root.path());
        if (!disk->mounted())
            GTEST_SKIP() << "mounting a small file system needs root";
        Base::SetUp();
    }
    void TearDown() override
    {
        if (disk->mounted())
            Base::TearDown();
        disk.reset();
    }
    std::unique_ptr<SmallFileSystem> disk;
};

} // namespace qntest
