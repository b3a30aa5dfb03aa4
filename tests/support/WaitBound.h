// A test's own bound on a wait of the code it tests (a turn, a lock, a line, a
// child process), so that a wait that never ends fails in seconds with what did
// not come instead of running into ctest's time-out.
//
//   WaitBound bound("the line 'waiting for it to end'", 30, [&] { job.RequestStop(); });
//   job.Execute();   // bound.passed() may also be polled by the test's own callbacks
//   bound.done();    // or at the end of its scope: the test fails if the bound passed
//
// Past the bound, xEnd runs on the bound's own thread to end the wait (a stop
// requested, the holder killed), or the test's own callbacks, polling passed(),
// end it; the test then fails naming what did not come. A wait that still has
// not ended kGraceSeconds later cannot be ended from the test: the process fails
// at once with the same words.
#pragma once

#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

namespace qntest {

class WaitBound {
public:
    static constexpr int kGraceSeconds = 10;

    WaitBound(std::string xWhat, int xSeconds, std::function<void()> xEnd = {});
    ~WaitBound();
    WaitBound(const WaitBound &) = delete;
    WaitBound &operator=(const WaitBound &) = delete;

    // True once the bound has passed (the wait it bounds should end now).
    bool passed() const;
    // The wait is over: the watch ends, and the test fails if the bound had passed.
    void done();

private:
    void watch();

    const std::string m_what, m_test;
    const int m_seconds;
    const std::function<void()> m_end;
    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_done = false, m_passed = false, m_reported = false;
    std::thread m_thread;
};

} // namespace qntest
