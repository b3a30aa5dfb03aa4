/*
 * Turns termination signals into a flag that working code can poll. The handler stores the first
 * signal and writes one byte into a pipe; a notifier on the read end then runs the callback from
 * the event loop, outside signal context. Without an application object at installation there is
 * no notifier, and polling is the only way to learn of the signal.
 */
#include "platform/TerminationSignals.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace plat {

namespace {

volatile std::sig_atomic_t g_signal = 0;
int g_pipe[2] = { -1, -1 };

constexpr int kSignals[] = { SIGTERM, SIGINT, SIGHUP };

extern "C" void noteSignal(int xSignal)
{
    if (g_signal != 0) {
        // Asked twice (whichever two): the signal does what it does by default.
        std::signal(xSignal, SIG_DFL);
        // The signal is blocked while its own handler runs, so the raised one acts as the handler
        // returns.
        std::raise(xSignal);
        return;
    }
    g_signal = xSignal;
    if (g_pipe[1] >= 0) {
        // The interrupted code may be about to read errno, which write can change.
        const int saved = errno;
        const char byte = 1;
        [[maybe_unused]] const ssize_t written = ::write(g_pipe[1], &byte, 1);
        errno = saved;
    }
}

} // namespace

void installTerminationSignals(std::function<void(int)> xNoted)
{
    static bool installed = false;
    if (installed)
        return;
    installed = true;
    // Non-blocking, so a full pipe cannot stall the handler and the draining loop ends once the
    // pipe is empty.
    if (::pipe2(g_pipe, O_CLOEXEC | O_NONBLOCK) != 0)
        g_pipe[0] = g_pipe[1] = -1;
    if (g_pipe[0] >= 0 && QCoreApplication::instance()) {
        auto *notifier = new QSocketNotifier(g_pipe[0], QSocketNotifier::Read, QCoreApplication::instance());
        QObject::connect(notifier, &QSocketNotifier::activated, notifier, [xNoted = std::move(xNoted)] {
            char bytes[16];
            while (::read(g_pipe[0], bytes, sizeof bytes) > 0) { }
            // The flag may have been set back to 0 since the byte was written.
            if (xNoted && g_signal != 0)
                xNoted(int(g_signal));
        });
    }
    struct sigaction action { };
    action.sa_handler = noteSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (const int s : kSignals)
        ::sigaction(s, &action, nullptr);
}

int terminationSignal()
{
    return int(g_signal);
}

QString signalName(int xSignal)
{
    switch (xSignal) {
    case SIGTERM:
        return u"SIGTERM"_s;
    case SIGINT:
        return u"SIGINT"_s;
    case SIGHUP:
        return u"SIGHUP"_s;
    default:
        return u"signal "_s + QString::number(xSignal);
    }
}

void noteTerminationSignal(int xSignal)
{
    // Sets the flag alone: nothing enters the pipe, so the callback does not run.
    g_signal = xSignal;
}

} // namespace plat
