/*
 * Runs a watch thread beside a test's wait, sharing three flags with it under one mutex. The
 * constructor starts the thread, and done() or the destructor wakes and joins it. Failures are
 * reported after the join, on the caller's thread.
 */
#include "support/WaitBound.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <gtest/gtest.h>

namespace qntest {

namespace {

std::string currentTest()
{
    const ::testing::TestInfo *test = ::testing::UnitTest::GetInstance()->current_test_info();
    return test ? std::string(test->test_suite_name()) + '.' + test->name() : std::string("(no test)");
}

} // namespace

WaitBound::WaitBound(std::string xWhat, int xSeconds, std::function<void()> xEnd)
    : m_what(std::move(xWhat)), m_test(currentTest()), m_seconds(xSeconds), m_end(std::move(xEnd)),
      m_thread([this] { watch(); })
{
}

WaitBound::~WaitBound()
{
    done();
}

bool WaitBound::passed() const
{
    const std::lock_guard lock(m_mutex);
    return m_passed;
}

void WaitBound::done()
{
    {
        const std::lock_guard lock(m_mutex);
        m_done = true;
    }
    m_changed.notify_all();
    if (m_thread.joinable())
        m_thread.join();
    // After the join the watch no longer writes m_passed, so no lock is needed; m_reported keeps
    // the destructor's second call from failing the test twice.
    if (m_passed && !m_reported) {
        m_reported = true;
        ADD_FAILURE() << "waited " << m_seconds << " s for " << m_what << ": it did not come";
    }
}

void WaitBound::watch()
{
    std::unique_lock lock(m_mutex);
    if (m_changed.wait_for(lock, std::chrono::seconds(m_seconds), [this] { return m_done; }))
        return;
    m_passed = true;
    if (m_end) {
        // Unlocked so that passed() and done() do not block while m_end runs.
        lock.unlock();
        m_end();
        lock.lock();
    }
    if (m_changed.wait_for(lock, std::chrono::seconds(kGraceSeconds), [this] { return m_done; }))
        return;
    // Nothing in the test ended this wait: the run fails now, saying why.
    std::fprintf(stderr, "[  FAILED  ] %s: waited %d s for %s: it did not come, and the wait did not end\n",
        m_test.c_str(), m_seconds, m_what.c_str());
    std::fflush(stderr);
    std::fflush(stdout);
    // _Exit flushes no stdio buffers, hence the flushes above.
    std::_Exit(1);
}

} // namespace qntest
