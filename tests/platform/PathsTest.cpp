/*
 * Checks how Windows paths become local ones and how settings named by registry keys are kept in a
 * file, secrets among them. The path tests compare texts only, while the settings tests write real
 * files in temporary folders and look at their permissions. The drives root and the settings file
 * are state of the whole process, so a test sets them before its first call and sets them back to
 * empty at its end.
 */
#include "platform/Paths.h"
#include "platform/SettingsStore.h"
#include "support/TestSupport.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace plat;

TEST(Paths, WindowsPathsMapBelowTheDrivesRoot)
{
    paths::setDrivesRoot(u"/srv/qn"_s);
    // The drive letter becomes an upper-case folder, and a bare "D:" gets the slash of its root. A
    // relative path only has its separators turned, and a path that is already local passes
    // unchanged.
    struct Case {
        QString in, out;
    } cases[] = {
        { u"C:\\QN_LOG"_s, u"/srv/qn/C/QN_LOG"_s },
        { u"d:\\"_s, u"/srv/qn/D/"_s },
        { u"D:"_s, u"/srv/qn/D/"_s },
        { u"\\\\server\\share\\a.txt"_s, u"/srv/qn/UNC/server/share/a.txt"_s },
        { u"Install\\CREATE_SYSKA.SQL"_s, u"Install/CREATE_SYSKA.SQL"_s },
        { u"/already/local"_s, u"/already/local"_s },
    };
    for (const Case &c : cases)
        EXPECT_EQ(paths::toLocal(c.in), c.out) << "toLocal(" << c.in.toStdString() << ")";
    // ".." stops at the drive's root and at the share, as on Windows.
    const Case dots[] = {
        { u"D:\\..\\..\\..\\escape1"_s, u"/srv/qn/D/escape1"_s },
        { u"C:\\..\\..\\..\\escape4\\"_s, u"/srv/qn/C/escape4/"_s },
        { u"C:..\\x"_s, u"/srv/qn/C/x"_s },
        { u"C:\\a\\b\\..\\c"_s, u"/srv/qn/C/a/c"_s },
        { u"C:\\a\\.\\b\\..\\..\\.."_s, u"/srv/qn/C/"_s },
        { u"C:\\a\\b\\.."_s, u"/srv/qn/C/a/"_s },
        { u"c:/a/../../b/./c.txt"_s, u"/srv/qn/C/b/c.txt"_s },
        { u"D:\\a..b\\...\\x"_s, u"/srv/qn/D/a..b/.../x"_s },
        { u"\\\\server\\share\\..\\.."_s, u"/srv/qn/UNC/server/share/"_s },
        { u"\\\\server\\share\\a\\..\\..\\..\\b"_s, u"/srv/qn/UNC/server/share/b"_s },
        { u"\\\\server\\..\\other\\x"_s, u"/srv/qn/UNC/server/other/x"_s },
        { u"\\\\..\\..\\etc"_s, u"/srv/qn/UNC/etc"_s },
        { u"//server/share/a/../b"_s, u"/srv/qn/UNC/server/share/b"_s },
    };
    for (const Case &c : dots)
        EXPECT_EQ(paths::toLocal(c.in), c.out) << "toLocal(" << c.in.toStdString() << ")";
    EXPECT_TRUE(paths::isDrivePath(u"C:\\X"_s));
    EXPECT_FALSE(paths::isDrivePath(u"/C:"_s));
    paths::setDrivesRoot(QString());
}

TEST(Paths, WithSlash)
{
    // The result ends in exactly one slash. Empty text stays empty, because a slash added to it
    // would name the file system's root.
    EXPECT_EQ(paths::withSlash(u"/a/b"_s), u"/a/b/"_s);
    EXPECT_EQ(paths::withSlash(u"/a/b//"_s), u"/a/b/"_s);
    EXPECT_EQ(paths::withSlash(u"/"_s), u"/"_s);
    EXPECT_EQ(paths::withSlash(QString()), QString());
}

TEST(SettingsStore, RegistryKeysAndSecrets)
{
    QTemporaryDir dir;
    // A file in a temporary folder keeps the test away from the settings of the machine, and as it
    // doesn't exist yet, the key is missing until the first write.
    settings::setFile(dir.path() + u"/registry.ini");
    const QString key = u"HKEY_LOCAL_MACHINE\\Software\\DSC\\Conductor"_s;
    EXPECT_FALSE(settings::keyExists(key));
    EXPECT_TRUE(settings::write(key, u"Version"_s, u"10"_s));
    EXPECT_TRUE(settings::keyExists(key));
    EXPECT_EQ(settings::read(key, u"Version"_s).toString(), u"10"_s);
    settings::setFile(QString());
}

// No secret has a built-in value; setting one makes the settings file its owner's
// only, and the file stays so when other values are written later.
TEST(SettingsStore, SecretsHaveNoBuiltInValueAndStayWithTheirOwner)
{
    QTemporaryDir dir;
    // The test doesn't make the config folder, so setSecret has to succeed without finding one.
    const QString file = dir.path() + u"/config/registry.ini"_s;
    settings::setFile(file);
    EXPECT_EQ(settings::secret(u"QnApiPassword"_s), QString());
    const auto ownerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    // The owner's bits are left out of this mask, so an empty result means that nobody but the
    // owner has any access.
    const auto groupOrOthers = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ReadOther
        | QFileDevice::WriteOther | QFileDevice::ExeGroup | QFileDevice::ExeOther;
    QString error;
    ASSERT_TRUE(settings::setSecret(u"QnApiPassword"_s, u"site"_s, error)) << error.toStdString();
    EXPECT_EQ(settings::secret(u"QnApiPassword"_s), u"site"_s);
    EXPECT_EQ(QFile::permissions(file) & groupOrOthers, QFileDevice::Permissions()) << "a new file";

    // A file written before, readable by all, is closed before the secret goes in.
    settings::setFile(dir.path() + u"/old.ini"_s);
    settings::write(u"QN"_s, u"UpdateUrl"_s, u"ftp://h"_s);
    // The permissions are set by hand so that the file is readable by others whatever the
    // process's mask is.
    QFile::setPermissions(settings::file(), ownerOnly | QFileDevice::ReadGroup | QFileDevice::ReadOther);
    ASSERT_TRUE(settings::setSecret(u"UpdatePassword"_s, u"pw"_s, error)) << error.toStdString();
    // This ordinary write comes after the secret on purpose: saving the file again must not open
    // it to others or lose the secret.
    settings::write(u"QN"_s, u"UpdateUrl"_s, u"ftp://other"_s);
    EXPECT_EQ(QFile::permissions(settings::file()) & groupOrOthers, QFileDevice::Permissions());
    EXPECT_EQ(settings::secret(u"UpdatePassword"_s), u"pw"_s);
    EXPECT_EQ(settings::read(u"QN"_s, u"UpdateUrl"_s).toString(), u"ftp://other"_s);

    // An empty value removes the secret.
    ASSERT_TRUE(settings::setSecret(u"UpdatePassword"_s, QString(), error));
    // Secrets are kept under a key of their own in the same file, and that key goes when its last
    // secret is removed.
    EXPECT_FALSE(settings::keyExists(u"Secrets"_s));
    settings::setFile(QString());
}
