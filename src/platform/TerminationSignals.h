// SIGTERM, SIGINT and SIGHUP (a scheduler, a service manager, Ctrl+C, a closed
// terminal) end the program as a stop does: once installed, the first such signal
// is only noted here, and the work in hand polls it and ends at its next safe
// point (a run between two documents, a wait). A second signal, of any of the
// three, ends the process at once, as that signal would have.
#pragma once
#include "qn_export.h"

#include <QString>
#include <functional>

namespace plat {

// Installs the handlers (once; later calls do nothing). xNoted runs on the
// thread of the application's event loop when a signal has been noted (after
// the work in hand returns to that loop).
QN_CORE_EXPORT void installTerminationSignals(std::function<void(int)> xNoted = {});
// The signal noted, or 0.
QN_CORE_EXPORT int terminationSignal();
// "SIGTERM", "SIGINT", "SIGHUP" (or "signal N").
QN_CORE_EXPORT QString signalName(int xSignal);
// Notes xSignal as the handler would (a test, or a program ending its work for
// the same reason); 0 forgets the signal noted.
QN_CORE_EXPORT void noteTerminationSignal(int xSignal);

} // namespace plat
