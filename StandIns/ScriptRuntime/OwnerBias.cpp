#include "StandIns/ScriptRuntime/OwnerBias.h"

#include "StandIns/ScriptRuntime/Object.h"
#include "Runtime/Logging/LogAssert.h"

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <thread>

#if defined(__linux__)
#include <linux/membarrier.h>
#include <sys/syscall.h>
#include <unistd.h>
#endif

namespace ScriptRuntime
{
namespace OwnerBiasCpp
{
// What ownerCount holds once another thread moved the owner's counts to refCount. Far below any real
// count, so an owner store made after the move (mark + 1, mark - 1, or a count) never equals it.
constexpr int32_t kMovedMark = INT32_MIN / 2;

std::atomic<bool> g_OwnerClaimed{false};

#if defined(__linux__)
bool RegisterBarrier()
{
    const long supported = syscall(SYS_membarrier, MEMBARRIER_CMD_QUERY, 0, 0);
    if (supported < 0 || !(supported & MEMBARRIER_CMD_PRIVATE_EXPEDITED))
        return false;
    return syscall(SYS_membarrier, MEMBARRIER_CMD_REGISTER_PRIVATE_EXPEDITED, 0, 0) == 0;
}

// A full memory barrier on every thread of the process that runs now: whatever the owner stored
// before it is visible afterwards, and the owner's later loads see what was stored before it.
void ProcessWideBarrier()
{
    if (syscall(SYS_membarrier, MEMBARRIER_CMD_PRIVATE_EXPEDITED, 0, 0) == 0)
        return;
    // Registered at the claim; a process that lost it (a forked child) registers again. Going on
    // without the barrier could lose the owner's counts.
    if (syscall(SYS_membarrier, MEMBARRIER_CMD_REGISTER_PRIVATE_EXPEDITED, 0, 0) != 0 ||
        syscall(SYS_membarrier, MEMBARRIER_CMD_PRIVATE_EXPEDITED, 0, 0) != 0)
        FatalErrorString("The process-wide memory barrier that owner-biased script counts need failed");
}
#else
bool RegisterBarrier()
{
    return false;
}
void ProcessWideBarrier() {}
#endif

void WaitWhileUnbiasing(ObjectPrefix* prefix)
{
    while (prefix->flags.load(std::memory_order_acquire) & kObjectUnbiasing)
        std::this_thread::yield();
}
} // namespace OwnerBiasCpp

namespace Detail
{
thread_local constinit bool t_IsBiasOwner = false;

void InitializeObjectCounts(void* memory)
{
    ObjectPrefix* prefix = static_cast<ObjectPrefix*>(memory);
    if (t_IsBiasOwner)
    {
        prefix->ownerCount.store(1, std::memory_order_relaxed);
        prefix->refCount.store(0, std::memory_order_relaxed);
        prefix->flags.store(kObjectOwnerBiased, std::memory_order_relaxed);
    }
    else
        prefix->refCount.store(1, std::memory_order_relaxed);
}

void Unbias(System::Object* object)
{
    using namespace OwnerBiasCpp;
    ObjectPrefix* prefix = PrefixOf(object);
    if (t_IsBiasOwner)
    {
        // The owner's drain gives up the bias of every object it frees: one exchange of the flags
        // (biased to unbiasing) claims the move; only the owner writes ownerCount, and refCount stays 0
        // until the move ends, so both are plain. Anything else (a move already under way) takes the
        // general path below.
        uint32_t flags = prefix->flags.load(std::memory_order_acquire);
        if ((flags & (kObjectOwnerBiased | kObjectUnbiasing)) == kObjectOwnerBiased &&
            prefix->flags.compare_exchange_strong(flags, (flags & ~kObjectOwnerBiased) | kObjectUnbiasing,
                                                  std::memory_order_acq_rel))
        {
            const int32_t moved = prefix->ownerCount.load(std::memory_order_relaxed);
            prefix->ownerCount.store(kMovedMark, std::memory_order_relaxed);
            prefix->refCount.store(prefix->refCount.load(std::memory_order_relaxed) + moved, std::memory_order_relaxed);
            prefix->flags.fetch_and(~kObjectUnbiasing, std::memory_order_release);
            return;
        }
    }
    const uint32_t before = prefix->flags.fetch_or(kObjectUnbiasing, std::memory_order_acq_rel);
    if (before & kObjectUnbiasing)
    {
        WaitWhileUnbiasing(prefix); // another thread moves the counts
        return;
    }
    if (before & kObjectOwnerBiased)
    {
        prefix->flags.fetch_and(~kObjectOwnerBiased, std::memory_order_acq_rel);
        // The owner may be between its flag check and its store; after the barrier its store is
        // either visible here or followed by a check that sees the flag cleared. The owner itself
        // runs no count change while it is here.
        if (!t_IsBiasOwner)
            ProcessWideBarrier();
        const int32_t moved = prefix->ownerCount.exchange(kMovedMark, std::memory_order_acq_rel);
        prefix->refCount.fetch_add(moved, std::memory_order_acq_rel);
    }
    prefix->flags.fetch_and(~kObjectUnbiasing, std::memory_order_release);
}

void SettleOwnerCount(System::Object* object, int32_t delta)
{
    using namespace OwnerBiasCpp;
    ObjectPrefix* prefix = PrefixOf(object);
    // The flag was seen cleared, so the other thread is moving or has moved the counts; once it is
    // done, ownerCount holds the mark unless this thread's store came after the move.
    WaitWhileUnbiasing(prefix);
    if (prefix->ownerCount.exchange(kMovedMark, std::memory_order_acq_rel) == kMovedMark)
        return; // the store was moved with the rest
    if (delta > 0)
        prefix->refCount.fetch_add(delta, std::memory_order_relaxed);
    else
        ReleaseReference(object); // unbiased now: the shared count's path
}
} // namespace Detail

bool ClaimOwnerBias()
{
    using namespace OwnerBiasCpp;
    if (Detail::t_IsBiasOwner)
        return true;
    // QUARN_SCRIPT_ATOMIC_COUNTS=1 keeps every count atomic (for diagnosis and comparison).
    const char* atomicOnly = std::getenv("QUARN_SCRIPT_ATOMIC_COUNTS");
    if (atomicOnly != nullptr && std::strcmp(atomicOnly, "1") == 0)
        return false;
    bool expected = false;
    if (!g_OwnerClaimed.compare_exchange_strong(expected, true, std::memory_order_acq_rel))
        return false; // one owner per process: objects biased to a thread stay its own
    if (!RegisterBarrier())
        return false;
    Detail::t_IsBiasOwner = true;
    return true;
}

bool IsBiasOwnerThread()
{
    return Detail::t_IsBiasOwner;
}

bool IsOwnerBiased(const System::Object* object)
{
    return (PrefixOf(object)->flags.load(std::memory_order_acquire) & kObjectOwnerBiased) != 0;
}
} // namespace ScriptRuntime
