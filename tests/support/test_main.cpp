// Test entry: a Qt application object around the GoogleTest run. Home, data and
// configuration folders point into a temporary folder, so no test touches the
// real ones. The MIG schemas are the source tree's.
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#ifdef QN_TEST_GUI
#include <QApplication>
using TestApplication = QApplication;
#else
#include <QCoreApplication>
using TestApplication = QCoreApplication;
#endif

int main(int argc, char **argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    QTemporaryDir home;
    if (!home.isValid())
        return 2;
    const QByteArray root = home.path().toUtf8();
    qputenv("HOME", root);
    qputenv("XDG_DATA_HOME", root + "/.local/share");
    qputenv("XDG_CONFIG_HOME", root + "/.config");
    qputenv("XDG_CACHE_HOME", root + "/.cache");
    qputenv("XDG_DESKTOP_DIR", root + "/Desktop");
    qputenv("QN_DRIVES_ROOT", root + "/drives");
    qunsetenv("QN_SETTINGS_FILE");
    // The MIG files the jobs write are checked against the repository's schemas.
    if (qEnvironmentVariableIsEmpty("QN_MIG_XSD"))
        qputenv("QN_MIG_XSD", qntest::sourcePath(u"src/mig/xsd"_s).toUtf8());
    TestApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
