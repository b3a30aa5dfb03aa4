// A stop that stands over the work in hand (the user's, or a termination signal): every
// wait for another's lock is given up at its first step while it stands, and a statement
// that failed so failed by the stop, not by an error to show.
#pragma once
#include "qn_export.h"

#include <exception>
#include <functional>

namespace plat::db {

// While set, xStands tells whether a stop stands (the one set before is set again at the
// end). Within it no statement may run, as within a lock wait's observer.
class QN_CORE_EXPORT LockWaitStop {
public:
    explicit LockWaitStop(std::function<bool()> xStands);
    ~LockWaitStop();
    LockWaitStop(const LockWaitStop &) = delete;
    LockWaitStop &operator=(const LockWaitStop &) = delete;

private:
    std::function<bool()> m_saved;
};

// A termination signal was noted, or the stop set now stands.
QN_CORE_EXPORT bool lockWaitStopStands();
// xError is a wait for another's lock given up (busy) while a stop stands.
QN_CORE_EXPORT bool failedByStop(const std::exception &xError);

} // namespace plat::db
