// The one clock every "now" of the system reads; tests set it.
#pragma once
#include "qn_export.h"

#include <QDateTime>
#include <memory>

namespace plat {

class QN_CORE_EXPORT Clock {
public:
    virtual ~Clock() = default;
    virtual QDateTime now() const = 0;
    // Waits the given time (a job's deliberate pause).
    virtual void pause(qint64 msecs) = 0;
};

// Local time of the machine.
class QN_CORE_EXPORT SystemClock : public Clock {
public:
    QDateTime now() const override;
    void pause(qint64 msecs) override;
};

// A clock that stands still until moved.
class QN_CORE_EXPORT FixedClock : public Clock {
public:
    explicit FixedClock(QDateTime at) : m_at(std::move(at)) { }
    QDateTime now() const override { return m_at; }
    // Moves the clock instead of waiting.
    void pause(qint64 msecs) override { advanceMSecs(msecs); }
    void set(const QDateTime &at) { m_at = at; }
    void advanceMSecs(qint64 msecs) { m_at = m_at.addMSecs(msecs); }

private:
    QDateTime m_at;
};

// The current clock; the system clock unless one was installed.
QN_CORE_EXPORT const Clock &clock();
QN_CORE_EXPORT QDateTime now();
QN_CORE_EXPORT QDate today();
// Waits on the current clock.
QN_CORE_EXPORT void pause(qint64 msecs);
// Installs a clock (nullptr restores the system clock); returns the one it replaced.
QN_CORE_EXPORT std::shared_ptr<Clock> installClock(std::shared_ptr<Clock> clock);

// Installs a fixed clock for the lifetime of the object.
class QN_CORE_EXPORT ScopedFixedClock {
public:
    explicit ScopedFixedClock(const QDateTime &at);
    ~ScopedFixedClock();
    ScopedFixedClock(const ScopedFixedClock &) = delete;
    ScopedFixedClock &operator=(const ScopedFixedClock &) = delete;
    FixedClock &clock() { return *m_clock; }

private:
    std::shared_ptr<FixedClock> m_clock;
    std::shared_ptr<Clock> m_previous;
};

} // namespace plat
