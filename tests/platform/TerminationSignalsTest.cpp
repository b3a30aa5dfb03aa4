// SIGTERM, SIGINT and SIGHUP are noted, not obeyed, once the handlers are installed;
// a second one, of whichever kind, ends the process as that signal does. Each case
// runs in a child process (this test program again), which a signal may end.
#include "platform/TerminationSignals.h"
#include "support/WaitBound.h"

#include <QCoreApplication>
#include <QProcess>
#include <QProcessEnvironment>
#include <csignal>
#include <cstdlib>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

const char *const kSignalsVar = "QN_TERMINATION_SIGNALS";

} // namespace

TEST(TerminationSignals, TheFirstIsNotedAndASecondOfAnyKindEndsTheProcess)
{
    const struct {
        int first, second;
        bool ends;
    } cases[] = {
        { SIGTERM, 0, false },
        { SIGINT, 0, false },
        { SIGHUP, 0, false },
        { SIGTERM, SIGTERM, true },
        { SIGTERM, SIGINT, true },
        { SIGHUP, SIGTERM, true },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(plat::signalName(c.first).toStdString() + ", then "
            + (c.second ? plat::signalName(c.second).toStdString() : std::string("none")));
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(
            QString::fromLatin1(kSignalsVar), QString::number(c.first) + u'|' + QString::number(c.second));
        child.setProcessEnvironment(env);
        child.start(QCoreApplication::applicationFilePath(),
            { u"--gtest_filter=TerminationSignalsChild.DISABLED_RaisesThem"_s,
                u"--gtest_also_run_disabled_tests"_s });
        ASSERT_TRUE(child.waitForStarted(10000)) << "the child did not start";
        qntest::WaitBound bound(
            "the child's end", 30, [&child] { ::kill(pid_t(child.processId()), SIGKILL); });
        child.waitForFinished(-1);
        bound.done();
        // Lived on: exit code 0 once it found the first signal noted.
        EXPECT_EQ(child.exitStatus(), c.ends ? QProcess::CrashExit : QProcess::NormalExit);
        if (!c.ends) {
            EXPECT_EQ(child.exitCode(), 0) << child.readAllStandardError().toStdString();
        }
    }
}

// The child: installs the handlers, raises the first signal, finds it noted, raises the
// second; exit code 0 when it lives on.
TEST(TerminationSignalsChild, DISABLED_RaisesThem)
{
    const QStringList given = qEnvironmentVariable(kSignalsVar).split(u'|');
    ASSERT_EQ(given.size(), 2);
    plat::installTerminationSignals();
    const int first = given[0].toInt(), second = given[1].toInt();
    std::raise(first);
    if (plat::terminationSignal() != first)
        std::_Exit(2);
    if (second != 0)
        std::raise(second);
    std::_Exit(0);
}
