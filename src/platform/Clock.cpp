/*
 * Holds the one installed clock through which time is read and pauses are made, so a fixed clock
 * replaces both at once.
 */
#include "platform/Clock.h"

#include <QThread>

namespace plat {
namespace {

std::shared_ptr<Clock> &currentClock()
{
    static std::shared_ptr<Clock> clock = std::make_shared<SystemClock>();
    return clock;
}

} // namespace

QDateTime SystemClock::now() const
{
    return QDateTime::currentDateTime();
}

void SystemClock::pause(qint64 msecs)
{
    QThread::msleep(static_cast<unsigned long>(msecs));
}

const Clock &clock()
{
    return *currentClock();
}

QDateTime now()
{
    return currentClock()->now();
}

QDate today()
{
    return currentClock()->now().date();
}

void pause(qint64 msecs)
{
    currentClock()->pause(msecs);
}

std::shared_ptr<Clock> installClock(std::shared_ptr<Clock> clock)
{
    std::shared_ptr<Clock> previous = currentClock();
    currentClock() = clock ? std::move(clock) : std::make_shared<SystemClock>();
    return previous;
}

// m_clock is declared before m_previous, so it exists when it is installed here.
ScopedFixedClock::ScopedFixedClock(const QDateTime &at)
    : m_clock(std::make_shared<FixedClock>(at)), m_previous(installClock(m_clock))
{
}

// Puts back the clock found at construction, so nested scopes must end in reverse order.
ScopedFixedClock::~ScopedFixedClock()
{
    installClock(m_previous);
}

} // namespace plat
