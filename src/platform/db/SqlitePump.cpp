// The pump of the embedded driver's statements (see SqlitePump.h).
#include "platform/db/SqlitePump.h"

#include "platform/db/SqliteSession.h"

#include <utility>

namespace plat::db {

PumpState &pumpState()
{
    static PumpState state;
    return state;
}

bool runPumpIfDue()
{
    PumpState &s = pumpState();
    // A pump that runs a statement itself comes back here with inside set and gets true, so the
    // nested statement goes on. A kept exception stops further pumping until it is rethrown.
    if (!s.pump || s.inside || s.thrown || (s.since.isValid() && s.since.elapsed() < s.intervalMs))
        return !s.thrown;
    s.inside = true;
    try {
        s.pump();
    } catch (...) {
        // Not through SQLite's frames: kept, the statement interrupted, and thrown again by its run.
        s.thrown = std::current_exception();
    }
    s.inside = false;
    // Timed from the pump's end, so a slow pump still leaves the statement a full interval.
    s.since.start();
    return !s.thrown;
}

int pumpWhileStepping(void *)
{
    // A non-zero answer makes SQLite interrupt the statement.
    return runPumpIfDue() ? 0 : 1;
}

void rethrowPumpFailure()
{
    // Cleared before the throw, or runPumpIfDue would refuse every later call.
    if (std::exception_ptr thrown = std::exchange(pumpState().thrown, nullptr))
        std::rethrow_exception(thrown);
}

StatementPump::StatementPump(std::function<void()> xPump, int xIntervalMs)
{
    PumpState &s = pumpState();
    m_saved = std::move(s.pump);
    m_savedInterval = s.intervalMs;
    s.pump = std::move(xPump);
    s.intervalMs = xIntervalMs;
    s.since.start();
}

StatementPump::~StatementPump()
{
    PumpState &s = pumpState();
    // Nested pumps must end in reverse order, each giving back the one it replaced.
    s.pump = std::move(m_saved);
    s.intervalMs = m_savedInterval;
}

void StatementPump::poll()
{
    runPumpIfDue();
    rethrowPumpFailure();
}

bool pumping()
{
    return pumpState().inside;
}

} // namespace plat::db
