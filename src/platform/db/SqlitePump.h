// The pump of the embedded driver's statements (StatementPump, SqliteSession.h). All
// database work runs on the main thread, and so does the pump. Invariant: within the
// pump no statement starts (pumpState().inside; a statement that tries fails as busy);
// what the pump throws within a statement is kept, the statement interrupted (SQLite's
// progress handler answers nonzero), and thrown again in the statement's stead by its
// run (rethrowPumpFailure), never through SQLite's frames.
#pragma once

#include <QElapsedTimer>
#include <exception>
#include <functional>

namespace plat::db {

struct PumpState {
    std::function<void()> pump;
    qint64 intervalMs = 0;
    QElapsedTimer since; // the pump's last run
    bool inside = false; // the pump runs: no statement may start
    std::exception_ptr thrown; // by the pump: the statement it ran within ends with it
};
PumpState &pumpState();

// Runs the pump when its interval has passed; false when it threw.
bool runPumpIfDue();
// SQLite's progress handler of every physical connection: a nonzero answer interrupts the statement.
int pumpWhileStepping(void *);
// What the pump threw within a statement, thrown now in the statement's stead.
void rethrowPumpFailure();
// VM instructions between the progress handler's calls: some tens of microseconds.
constexpr int kPumpInstructions = 4000;

} // namespace plat::db
