#pragma once
// Guards a test that could hang (a wait without time-out that is never answered): if the scope is
// still open after the limit, the watchdog reports the test's name and stops the process, so a hang
// fails the run instead of stalling it. Only a hang trips it; no test result depends on time.
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

class TestWatchdog
{
public:
    explicit TestWatchdog(std::string what, std::chrono::seconds limit = std::chrono::seconds(60));
    ~TestWatchdog();
    TestWatchdog(const TestWatchdog&) = delete;
    TestWatchdog& operator=(const TestWatchdog&) = delete;

private:
    std::string m_What;
    std::mutex m_Mutex;
    std::condition_variable m_Done;
    bool m_Finished = false; // guarded by m_Mutex
    std::thread m_Thread;
};
