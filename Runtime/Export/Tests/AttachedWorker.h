#pragma once
// A thread of a test, attached to the script runtime before it runs the test's body; it drains what it
// released before it ends, and is joined when destroyed. Done() tells the main thread it has finished.
#include "StandIns/ScriptRuntime/ScriptRuntime.h"

#include <atomic>
#include <functional>
#include <thread>
#include <utility>

namespace ScriptAPIFixtures
{
class AttachedWorker
{
public:
    explicit AttachedWorker(std::function<void()> body)
        : m_Thread(
              [this, body = std::move(body)]
              {
                  ScriptRuntime::AttachCurrentThread();
                  body();
                  ScriptRuntime::DrainDeferredReleases();
                  m_Done = true;
              })
    {
    }
    ~AttachedWorker() { Join(); }
    AttachedWorker(const AttachedWorker&) = delete;
    AttachedWorker& operator=(const AttachedWorker&) = delete;
    void Join()
    {
        if (m_Thread.joinable())
            m_Thread.join();
    }
    bool Done() const { return m_Done.load(); }

private:
    std::atomic<bool> m_Done{false};
    std::thread m_Thread;
};
} // namespace ScriptAPIFixtures
