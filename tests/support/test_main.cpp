// Test entry: a Qt application object around the GoogleTest run. Home, data and
// configuration folders point into a temporary folder, so no test touches the
// real ones. The MIG schemas are the source tree's.
#include "support/OtherWriter.h"
#include "support/SmallFileSystem.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <cstdio>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#ifdef QN_TEST_GUI
#include "controls/Application.h"

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QLabel>
#include <QPointer>
#include <QTimer>
using TestApplication = TztApplication;
#else
#include <QCoreApplication>
using TestApplication = QCoreApplication;
#endif

namespace {

// The cases that skipped, with their reasons.
class SkipRecorder : public ::testing::EmptyTestEventListener {
public:
    void OnTestPartResult(const ::testing::TestPartResult &result) override
    {
        if (result.skipped())
            m_reason = result.message() ? result.message() : "";
    }
    void OnTestEnd(const ::testing::TestInfo &info) override
    {
        if (info.result() && info.result()->Skipped())
            skipped.push_back(std::string(info.test_suite_name()) + "." + info.name() + ": " + m_reason);
        m_reason.clear();
    }
    std::vector<std::string> skipped;

private:
    std::string m_reason;
};

// Where the run must run every case it can (CI sets QN_FAIL_ON_SKIP), a skip
// fails the run, unless the case needs a mount and this machine cannot mount.
int skipsThatCouldRun(const std::vector<std::string> &skipped)
{
    if (qEnvironmentVariableIsEmpty("QN_FAIL_ON_SKIP") || skipped.empty())
        return 0;
    const bool canMount = qntest::SmallFileSystem(64).mounted();
    int failures = 0;
    for (const std::string &skip : skipped) {
        if (!canMount && skip.find("mount") != std::string::npos) {
            std::fprintf(stderr, "skipped, as this machine cannot mount: %s\n", skip.c_str());
            continue;
        }
        std::fprintf(stderr, "FAILED: skipped where it could run: %s\n", skip.c_str());
        ++failures;
    }
    return failures;
}

// Each ctest test runs the cases of its own sources in the executable of its kind:
// --sources=<its sources, paths under tests/, comma-separated>. --unclaimed=<the sources
// of every test of the executable> names any case defined elsewhere, which no ctest
// test would run, and fails if there is one. Returns the exit code, or -1 to go on.
int selectBySource(int &argc, char **argv)
{
    std::optional<std::string> sources;
    std::optional<std::string> claimed;
    int kept = 1;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg.rfind("--sources=", 0) == 0)
            sources = arg.substr(10);
        else if (arg.rfind("--unclaimed=", 0) == 0)
            claimed = arg.substr(12);
        else
            argv[kept++] = argv[i];
    }
    argc = kept;
    argv[argc] = nullptr;
    if (!sources && !claimed)
        return -1;
    std::vector<std::string> tails;
    std::stringstream list(claimed ? *claimed : *sources);
    for (std::string source; std::getline(list, source, ',');)
        tails.push_back("/tests/" + source);
    const auto definedIn = [&tails](const char *file) {
        const std::string path = file ? file : "";
        for (const std::string &tail : tails)
            if (path.size() >= tail.size() && path.compare(path.size() - tail.size(), tail.size(), tail) == 0)
                return true;
        return false;
    };
    std::string filter;
    int unclaimed = 0;
    const ::testing::UnitTest &unit = *::testing::UnitTest::GetInstance();
    for (int s = 0; s < unit.total_test_suite_count(); ++s) {
        const ::testing::TestSuite &suite = *unit.GetTestSuite(s);
        for (int t = 0; t < suite.total_test_count(); ++t) {
            const ::testing::TestInfo &info = *suite.GetTestInfo(t);
            const std::string name = std::string(suite.name()) + "." + info.name();
            if (definedIn(info.file()))
                filter += (filter.empty() ? "" : ":") + name;
            else if (claimed) {
                std::fprintf(
                    stderr, "FAILED: no test names the source of %s (%s)\n", name.c_str(), info.file());
                ++unclaimed;
            }
        }
    }
    if (claimed)
        return unclaimed > 0 ? 1 : 0;
    if (filter.empty()) {
        std::fprintf(stderr, "FAILED: no case is defined in %s\n", sources->c_str());
        return 1;
    }
    if (GTEST_FLAG_GET(filter) != "*") {
        std::fprintf(stderr, "--sources and --gtest_filter both choose the cases: give one\n");
        return 2;
    }
    GTEST_FLAG_SET(filter, filter);
    return -1;
}

#ifdef QN_TEST_GUI
// A modal box or dialog no one answers (a test stopped by a failed assertion before it
// answered it, or a box its check did not expect) fails the test and is closed after a
// while, so that the run goes on to its end instead of waiting until it is killed.
class OpenBoxWatchdog {
public:
    OpenBoxWatchdog()
    {
        bool ok = false;
        const int seconds = qEnvironmentVariableIntValue("QN_OPEN_BOX_SECONDS", &ok);
        m_limitMs = ok && seconds > 0 ? seconds * 1000 : 20000;
        m_timer.setInterval(250);
        QObject::connect(&m_timer, &QTimer::timeout, [this] { check(); });
        m_timer.start();
    }

private:
    void check()
    {
        QWidget *box = QApplication::activeModalWidget();
        if (box != m_box) {
            m_box = box;
            m_open.start();
            return;
        }
        if (!box || m_open.elapsed() < m_limitMs)
            return;
        QStringList texts;
        for (const QLabel *label : box->findChildren<QLabel *>())
            if (!label->text().isEmpty())
                texts << label->text();
        ADD_FAILURE() << "a modal " << box->metaObject()->className() << " (\""
                      << box->windowTitle().toStdString() << "\": " << texts.join(u" | "_s).toStdString()
                      << ") stayed open " << m_limitMs / 1000 << " s unanswered; closed";
        if (auto *dialog = qobject_cast<QDialog *>(box))
            dialog->reject();
        else
            box->close();
        m_box = nullptr;
    }

    QTimer m_timer;
    QPointer<QWidget> m_box;
    QElapsedTimer m_open;
    qint64 m_limitMs = 0;
};
#endif

} // namespace

int main(int argc, char **argv)
{
    if (const int writer = qntest::runOtherWriterIfAsked(); writer >= 0)
        return writer;
    ::testing::InitGoogleTest(&argc, argv);
    if (const int selected = selectBySource(argc, argv); selected >= 0)
        return selected;
    auto *skips = new SkipRecorder; // owned by the listener list
    ::testing::UnitTest::GetInstance()->listeners().Append(skips);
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
#ifdef QN_TEST_GUI
    // The program's handler keeps it running when an exception leaves an event; in a
    // test that is a fault of the action, unless the test itself expects it.
    TztApplication::OnException = [](const QString &xText, bool xSilent) {
        ADD_FAILURE() << "an exception left an event handler: "
                      << (xSilent ? std::string("the silent abort") : xText.toStdString());
    };
    const OpenBoxWatchdog openBoxes;
#endif
    const int result = RUN_ALL_TESTS();
    return skipsThatCouldRun(skips->skipped) > 0 ? 1 : result;
}
