#include "Runtime/GfxDeviceThreaded/Tests/TestWatchdog.h"

#include <cstdio>
#include <cstdlib>

TestWatchdog::TestWatchdog(std::string what, std::chrono::seconds limit) : m_What(std::move(what))
{
    m_Thread = std::thread(
        [this, limit]
        {
            std::unique_lock<std::mutex> lock(m_Mutex);
            if (m_Done.wait_for(lock, limit, [this] { return m_Finished; }))
                return;
            std::fprintf(stderr, "watchdog: '%s' did not finish within %lld s; it hangs\n", m_What.c_str(),
                         static_cast<long long>(limit.count()));
            std::fflush(stderr);
            std::abort();
        });
}

TestWatchdog::~TestWatchdog()
{
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_Finished = true;
    }
    m_Done.notify_one();
    m_Thread.join();
}
