#include "Runtime/Threads/Thread.h"

#include "Runtime/Logging/LogAssert.h"

#include <cerrno>
#include <cstdio>
#include <ctime>
#include <sched.h>

Thread::Thread() = default;

Thread::~Thread()
{
    if (m_PlatformThread.HasThread())
    {
        // Destroying the record under a live thread would leave it running on freed memory.
        char message[256];
        snprintf(message, sizeof(message), "Thread '%s' was destroyed without being joined", m_Name.c_str());
        ErrorString(message);
        WaitForExit(true);
    }
}

void Thread::Run(EntryFunction entry, void* userData, uint32_t stackSize, int processorMask)
{
    if (m_PlatformThread.HasThread())
    {
        // A second pthread would overwrite the handle of one that was never joined.
        char message[256];
        snprintf(message, sizeof(message), "Thread '%s' was started again before it was joined", m_Name.c_str());
        ErrorString(message);
        return;
    }
    m_QuitRequested.store(false, std::memory_order_seq_cst);
    m_EntryPoint = entry;
    m_UserData = userData;
    m_Running.store(true, std::memory_order_seq_cst);
    if (!m_PlatformThread.Create(this, stackSize, processorMask))
        m_Running.store(false, std::memory_order_seq_cst); // nothing will ever clear it otherwise
}

void Thread::WaitForExit(bool signalQuit)
{
    if (IsRunning() && signalQuit)
        SignalQuit();
    // A thread joining itself is still inside its entry function: it stays running, and the
    // entry's own exit clears the flag.
    const bool joiningSelf = m_PlatformThread.IsCurrentThread();
    m_PlatformThread.Join(this);
    if (!joiningSelf)
        m_Running.store(false, std::memory_order_seq_cst);
}

void Thread::SignalQuit()
{
    // A sequentially consistent exchange: the flag with a full barrier, which ThreadSanitizer sees (it
    // sees no fence).
    m_QuitRequested.exchange(true, std::memory_order_seq_cst);
}

void Thread::SetPriority(ThreadPriority level)
{
    if (level == m_Priority)
        return;
    m_Priority = level;
    if (IsRunning() && m_PlatformThread.HasThread())
        m_PlatformThread.UpdatePriority(this);
}

void Thread::SetName(const char* name)
{
    m_Name.assign(name != nullptr ? name : "");
}

