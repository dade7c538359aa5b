#include "Runtime/Threads/Posix/PlatformThread.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Threads/Thread.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <dlfcn.h>
#include <limits.h>
#include <link.h>
#include <sched.h>

namespace PlatformThreadImpl
{
void ReportError(const char* message, int line)
{
    LogWithMode(kModeError, message, __FILE__, line);
}

// The name setter is looked up, not linked, so the program also runs where the C library lacks
// it; then the thread simply stays unnamed.
typedef int (*SetNameFunction)(pthread_t, const char*);

void SetSystemName(const char* name)
{
    SetNameFunction setName = reinterpret_cast<SetNameFunction>(dlsym(RTLD_DEFAULT, "pthread_setname_np"));
    if (setName == nullptr)
        return;
    // The kernel keeps 15 bytes; a longer name makes the call fail, so cut it here, and not in the
    // middle of a UTF-8 sequence.
    char systemName[Thread::kMaxSystemNameLength + 1];
    size_t length = strnlen(name, Thread::kMaxSystemNameLength + 1);
    if (length > Thread::kMaxSystemNameLength)
    {
        length = Thread::kMaxSystemNameLength;
        while (length > 0 && (static_cast<unsigned char>(name[length]) & 0xC0) == 0x80)
            --length;
    }
    memcpy(systemName, name, length);
    systemName[length] = '\0';
    setName(pthread_self(), systemName);
}

int AddThreadLocalBlock(dl_phdr_info* info, size_t, void* total)
{
    for (ElfW(Half) i = 0; i < info->dlpi_phnum; ++i)
    {
        const ElfW(Phdr)& header = info->dlpi_phdr[i];
        if (header.p_type != PT_TLS)
            continue;
        const size_t align = header.p_align > 1 ? header.p_align : 1;
        *static_cast<size_t*>(total) += (header.p_memsz + align - 1) / align * align;
    }
    return 0;
}

// The C library carves every thread's thread-local variables of the modules loaded at start-up out
// of the top of the stack it is given; with a large one (a codec's 64 KB table) a small requested
// stack leaves nothing for the thread's calls, or the thread cannot be created at all. Counted
// once: modules loaded later get their thread-local blocks elsewhere.
size_t ThreadLocalBytesOnStack()
{
    static const size_t s_Bytes = [] {
        size_t total = 0;
        dl_iterate_phdr(&AddThreadLocalBlock, &total);
        return total;
    }();
    return s_Bytes;
}
} // namespace PlatformThreadImpl

bool PlatformThread::Create(Thread* thread, uint32_t stackSize, int processorMask)
{
    m_ReportedPriority = 0;
    m_ProcessorMask = processorMask;

    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    if (stackSize != 0)
    {
        // The requested size is what the thread's own calls get.
        const size_t least = static_cast<size_t>(PTHREAD_STACK_MIN);
        const size_t size = (stackSize < least ? least : stackSize) + PlatformThreadImpl::ThreadLocalBytesOnStack();
        pthread_attr_setstacksize(&attributes, size);
    }
    // The scheduling policy is inherited (SCHED_OTHER here): a real-time policy needs privileges
    // this host does not grant, and the priority step below clamps into whatever policy we have.
    int result = pthread_create(&m_Thread, &attributes, &PlatformThread::ThreadEntry, thread);
    pthread_attr_destroy(&attributes);
    if (result != 0)
    {
        m_Thread = 0;
        char message[256];
        snprintf(message, sizeof(message), "Error creating thread '%s': %d", thread->GetName(), result);
        PlatformThreadImpl::ReportError(message, __LINE__);
        return false;
    }

    int policy = 0;
    sched_param parameters{};
    if (pthread_getschedparam(m_Thread, &policy, &parameters) == 0)
        m_ReportedPriority = parameters.sched_priority;

    if (thread->m_Priority != ThreadPriority::Normal)
        UpdatePriority(thread);
    return true;
}

void PlatformThread::UpdatePriority(Thread* thread) const
{
    int policy = 0;
    sched_param parameters{};
    if (pthread_getschedparam(m_Thread, &policy, &parameters) != 0)
        return;
    const int target =
        ClampedSchedulingPriority(thread->m_Priority, sched_get_priority_min(policy), sched_get_priority_max(policy));
    if (target == parameters.sched_priority)
        return;
    parameters.sched_priority = target;
    pthread_setschedparam(m_Thread, policy, &parameters);
    if (pthread_getschedparam(m_Thread, &policy, &parameters) != 0)
        return;
    // The system may grant something else; remember the level that matches what it granted.
    if (parameters.sched_priority != target)
        thread->m_Priority = LevelForSchedulingPriority(parameters.sched_priority, thread->m_Priority);
}

bool PlatformThread::IsCurrentThread() const
{
    return m_Thread != 0 && pthread_equal(m_Thread, pthread_self()) != 0;
}

void PlatformThread::Join(const Thread* thread)
{
    const bool joiningSelf = IsCurrentThread();
    if (joiningSelf)
    {
        char message[256];
        snprintf(message, sizeof(message), "***Thread '%s' tried to join itself!***", thread->GetName());
        PlatformThreadImpl::ReportError(message, __LINE__);
    }
    if (m_Thread == 0)
        return;
    const int result = pthread_join(m_Thread, nullptr);
    if (result != 0)
    {
        char message[64];
        snprintf(message, sizeof(message), "Error joining threads: %d", result);
        PlatformThreadImpl::ReportError(message, __LINE__);
        // Nobody will join it once the handle is gone: let the system reclaim it when it ends.
        if (joiningSelf)
            pthread_detach(m_Thread);
    }
    m_Thread = 0;
}

void* PlatformThread::ThreadEntry(void* argument)
{
    Thread* thread = static_cast<Thread*>(argument);
    GetMemoryManager().ThreadInitialize(thread->m_TempAllocatorSize);
    // The processor mask has no effect on this platform.
    if (!thread->m_Name.empty())
        PlatformThreadImpl::SetSystemName(thread->m_Name.c_str());

    void* result = thread->m_EntryPoint(thread->m_UserData);

    // From here on the owner may join and reuse the Thread: touch it no more.
    // A full barrier with the store (a sequentially consistent exchange, as in Thread::SignalQuit).
    thread->m_Running.exchange(false, std::memory_order_seq_cst);
    GetMemoryManager().ThreadCleanup();
    return result;
}
