#include "platform/Paths.h"
#include "platform/SettingsStore.h"
#include "support/TestSupport.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace plat;

TEST(Paths, WindowsPathsMapBelowTheDrivesRoot)
{
    paths::setDrivesRoot(u"/srv/qn"_s);
    struct Case {
        QString in, out;
    } cases[] = {
        {u"C:\\QN_LOG"_s, u"/srv/qn/C/QN_LOG"_s},
        {u"d:\\"_s, u"/srv/qn/D/"_s},
        {u"D:"_s, u"/srv/qn/D/"_s},
        {u"\\\\server\\share\\a.txt"_s, u"/srv/qn/UNC/server/share/a.txt"_s},
        {u"Install\\CREATE_SYSKA.SQL"_s, u"Install/CREATE_SYSKA.SQL"_s},
        {u"/already/local"_s, u"/already/local"_s},
    };
    for (const Case &c : cases)
        EXPECT_EQ(paths::toLocal(c.in), c.out) << "toLocal(" << c.in.toStdString() << ")";
    EXPECT_TRUE(paths::isDrivePath(u"C:\\X"_s));
    EXPECT_FALSE(paths::isDrivePath(u"/C:"_s));
    paths::setDrivesRoot(QString());
}

TEST(Paths, WithSlash)
{
    EXPECT_EQ(paths::withSlash(u"/a/b"_s), u"/a/b/"_s);
    EXPECT_EQ(paths::withSlash(u"/a/b//"_s), u"/a/b/"_s);
    EXPECT_EQ(paths::withSlash(u"/"_s), u"/"_s);
    EXPECT_EQ(paths::withSlash(QString()), QString());
}

TEST(SettingsStore, RegistryKeysAndSecrets)
{
    QTemporaryDir dir;
    settings::setFile(dir.path() + u"/registry.ini");
    const QString key = u"HKEY_LOCAL_MACHINE\\Software\\DSC\\Conductor"_s;
    EXPECT_FALSE(settings::keyExists(key));
    EXPECT_TRUE(settings::write(key, u"Version"_s, u"10"_s));
    EXPECT_TRUE(settings::keyExists(key));
    EXPECT_EQ(settings::read(key, u"Version"_s).toString(), u"10"_s);
    EXPECT_EQ(settings::secret(u"ApiPassword"_s, u"builtin"_s), u"builtin"_s);
    settings::write(u"Secrets"_s, u"ApiPassword"_s, u"site"_s);
    EXPECT_EQ(settings::secret(u"ApiPassword"_s, u"builtin"_s), u"site"_s);
    settings::setFile(QString());
}
