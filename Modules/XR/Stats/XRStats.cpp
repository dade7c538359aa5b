/*
 * Collects per-frame statistics in three stages: registration hands out indexes, SetStatFloat
 * pushes records tagged with the calling thread's frame number into a ring, and Drain sorts them
 * into the value table at frame complete. The frame numbers are thread-local; the early update
 * advances the main thread's, and the frame-started hook advances a separate render thread's. They
 * and the collector's counter both start at 0 and have to advance in step, as a record is stored
 * only when the two match. GetXRStats creates and hooks the object, and TeardownXRStats reverses
 * this and restores the starting numbers.
 */
#include "Modules/XR/Stats/XRStats.h"

#include "Modules/XR/PreInit/XRPlayerLoopCallbacks.h"
#include "Runtime/Allocator/AllocationFunctions.h"
#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/ThreadPrimitives/Mutex.h"

#include <atomic>
#include <cstring>

namespace XRStatsCpp
{
constexpr const char* kFile = "Modules/XR/Stats/XRStats";

std::atomic<XRStats*> s_Stats{nullptr};
// Serialises creation and teardown; plain reads of s_Stats don't take it.
Mutex s_CreateMutex;
// One counter serves all subsystems, so an index is unique across them; -1 means none has been
// issued.
std::atomic<int32_t> s_HighestIndex{-1};
thread_local uint32_t t_Frame = 0;

void Warn(const char* message)
{
    LogWithMode(kModeWarningNoStackTrace, message, kFile, 0);
}

// Runs on the render thread, which is what makes t_Frame here that thread's own copy.
void IncrementRenderThreadFrame(GfxDevice&, bool)
{
    ++t_Frame;
}

void ResetRenderThreadFrame(GfxDevice&, bool)
{
    t_Frame = 0;
}

// Only a render thread of its own has a frame number apart from the main thread's, which the early
// update moves: run on the main thread too, the step would count every frame twice there.
void OnRenderThread(GfxRenderThreadCallback callback)
{
    if (IsGfxDevice() && IsThreadedGfxMode(GetGfxThreadingMode()))
        GetGfxDevice().RunOnRenderThread(callback);
}

void OnEarlyUpdate(void*)
{
    ++t_Frame;
}

void OnFrameStarted(void*)
{
    OnRenderThread(&IncrementRenderThreadFrame);
}

void OnFrameComplete(void* userData)
{
    static_cast<XRStats*>(userData)->Drain();
}

void OnPlayerQuitting(void*)
{
    TeardownXRStats();
}

void Hook(XRStats* stats, bool install)
{
    XRPlayerLoopCallbacks& callbacks = GetXRPlayerLoopCallbacks();
    CallbackArray<>& quitting = GetGlobalCallbacks().playerQuitting;
    if (install)
    {
        callbacks.earlyUpdateA.Register(&OnEarlyUpdate, stats);
        callbacks.frameStarted.Register(&OnFrameStarted, stats);
        callbacks.frameComplete.Register(&OnFrameComplete, stats);
        quitting.Register(&OnPlayerQuitting, stats);
    }
    else
    {
        // Each removal repeats the function and user data pair used to register.
        callbacks.earlyUpdateA.Unregister(&OnEarlyUpdate, stats);
        callbacks.frameStarted.Unregister(&OnFrameStarted, stats);
        callbacks.frameComplete.Unregister(&OnFrameComplete, stats);
        quitting.Unregister(&OnPlayerQuitting, stats);
    }
}
} // namespace XRStatsCpp

XRStats::XRStats() = default;

XRStats::~XRStats()
{
    // The map holds raw pointers, so the name maps must be deleted by hand.
    for (auto& [handle, names] : m_Subsystems)
        QUARN_DELETE(names, kMemVR);
}

XRStatsResult XRStats::RegisterStatsForSubsystem(uint64_t handle)
{
    // Registering a handle again keeps its existing names and still reports success.
    if (m_Subsystems.find_value(handle) == nullptr)
        m_Subsystems.insert(handle, QUARN_NEW_ARGS(NameMap, kMemVR, kMemVR));
    return XRStatsResult::Success;
}

uint32_t XRStats::RegisterStatDefinition(uint64_t handle, const char* name, uint32_t flags)
{
    using namespace XRStatsCpp;
    if (name == nullptr || std::strlen(name) > kMaxNameLength)
    {
        Warn("XRStats::RegisterStatDefinition Failed. The name was invalid.");
        return kXRInvalidStatIndex;
    }
    NameMap* const* names = m_Subsystems.find_value(handle);
    if (names == nullptr)
    {
        Warn("XRStats::RegisterStatDefinition failed. Subsystem handle was invalid");
        return kXRInvalidStatIndex;
    }
    const core::string key(name, kMemVR);
    // A name already known to this subsystem returns its first index, and the flags of the
    // repeated call are ignored. The same name under another handle gets an index of its own.
    if (const uint32_t* index = (*names)->find_value(key))
        return *index;
    // fetch_add returns the value before the addition, so from -1 the first stat gets index 0.
    const uint32_t index = static_cast<uint32_t>(s_HighestIndex.fetch_add(1, std::memory_order_acq_rel) + 1);
    (*names)->insert(key, index);
    if ((flags & kResetEveryFrameFlag) != 0)
        m_ResetList.push_back(index);
    return index;
}

XRStatsResult XRStats::SetStatFloat(uint32_t index, float value)
{
    const int32_t highest = XRStatsCpp::s_HighestIndex.load(std::memory_order_acquire);
    // The sign is tested before the cast, because -1 would become 0xffffffff and let every index
    // through.
    if (index == kXRInvalidStatIndex || highest < 0 || index > static_cast<uint32_t>(highest))
        return XRStatsResult::InvalidArgument;
    if (!Push(XRStatRecord{index, value, XRStatsCpp::t_Frame}))
    {
        XRStatsCpp::Warn("XRStats::SetStatFloat failed. Stats queue full! Stats for this frame will be lost.");
        return XRStatsResult::QueueFull;
    }
    return XRStatsResult::Success;
}

bool XRStats::Push(const XRStatRecord& record)
{
    void* slot = m_Queue.ReserveSpace(sizeof(XRStatRecord));
    if (slot == nullptr)
        return false;
    m_Queue.CommitRecord(slot, &record, sizeof(record));
    return true;
}

XRStatsResult XRStats::UnregisterStatsForSubsystem(uint64_t handle)
{
    NameMap* const* names = m_Subsystems.find_value(handle);
    if (names == nullptr)
        return XRStatsResult::InvalidArgument;
    // The pointer found lies inside the map, so the delete has to read it before erase removes the
    // entry.
    QUARN_DELETE(*names, kMemVR);
    m_Subsystems.erase(handle);
    return XRStatsResult::Success;
}

void XRStats::Drain()
{
    const int32_t highest = XRStatsCpp::s_HighestIndex.load(std::memory_order_acquire);
    // Sized for every index issued so far; with none issued, -1 + 1 gives an empty table.
    m_Values.Resize(static_cast<uint32_t>(highest + 1));
    // Records for later frames are set aside until the ring is empty; pushed back inside the loop,
    // they would be read again without end.
    dynamic_array<XRStatRecord> later(kMemTempAlloc);
    XRStatRecord record;
    while (m_Queue.ReadRecord(&record))
    {
        // Frame numbers are compared as distances, so the counters may wrap.
        const int32_t distance = static_cast<int32_t>(record.m_Frame - m_FrameCounter);
        // With the collector at frame 5, a record tagged 5 is stored, one tagged 6 waits, and one
        // tagged 4 is dropped as too late. When several records share an index and frame, the last
        // one read wins.
        if (distance == 0)
            m_Values.Set(record.m_Index, record.m_Value);
        else if (distance > 0)
            later.push_back(record);
    }
    // The zeros for the next frame go in ahead of the waiting records, so a real value already set
    // for that frame is read after its zero and replaces it.
    for (uint32_t index : m_ResetList)
        Push(XRStatRecord{index, 0.0f, m_FrameCounter + 1});
    for (const XRStatRecord& waiting : later)
        Push(waiting);
    // Advanced last, because the comparisons and the zeros' tags above use the frame being
    // collected.
    ++m_FrameCounter;
}

XRStats& GetXRStats()
{
    using namespace XRStatsCpp;
    // The usual call ends here without a lock; the acquire pairs with the release store below, so
    // a thread that sees the pointer also sees the finished object.
    XRStats* stats = s_Stats.load(std::memory_order_acquire);
    if (stats != nullptr)
        return *stats;
    Mutex::AutoLock lock(s_CreateMutex);
    // Checked again under the lock, since another thread may have created the object while this
    // one waited.
    stats = s_Stats.load(std::memory_order_acquire);
    if (stats == nullptr)
    {
        stats = QUARN_NEW(XRStats, kMemVR);
        Hook(stats, true);
        s_Stats.store(stats, std::memory_order_release);
    }
    return *stats;
}

XRStats* GetXRStatsIfCreated()
{
    return XRStatsCpp::s_Stats.load(std::memory_order_acquire);
}

void TeardownXRStats()
{
    using namespace XRStatsCpp;
    Mutex::AutoLock lock(s_CreateMutex);
    // Taking the pointer out in one step makes a second teardown find null and return, for example
    // at player quit after the last subsystem has left.
    XRStats* stats = s_Stats.exchange(nullptr, std::memory_order_acq_rel);
    if (stats == nullptr)
        return;
    // The hooks carry the raw pointer, so they must go before the object is deleted.
    Hook(stats, false);
    s_HighestIndex.store(-1, std::memory_order_release);
    // A new collector counts from 0, so the calling thread and, through the callback below, a
    // separate render thread start there again too.
    t_Frame = 0;
    OnRenderThread(&ResetRenderThreadFrame);
    QUARN_DELETE(stats, kMemVR);
}

int32_t GetXRStatsHighestIndex()
{
    return XRStatsCpp::s_HighestIndex.load(std::memory_order_acquire);
}

uint32_t GetXRStatsThreadFrame()
{
    return XRStatsCpp::t_Frame;
}

void IncrementXRStatsThreadFrame()
{
    ++XRStatsCpp::t_Frame;
}
