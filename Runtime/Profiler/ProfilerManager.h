#pragma once
// The profiler manager: the registry of markers by name, their identifiers, the callbacks that
// plugins, analytics and the script glue attach (category created, marker created, marker events,
// frames), and recorders that time one marker. Nothing is sampled or sent anywhere; no code raises
// a frame event, so frame callbacks are kept but never called. Every allocation is labelled
// kMemProfiler; its life and its locks: at the class.
#include "Runtime/Allocator/MemLabelId.h"
#include "Runtime/Core/Containers/String.h"
#include "Runtime/Core/Containers/hash_map.h"
#include "Runtime/Profiler/ProfilerCategory.h"
#include "Runtime/Profiler/ProfilerMarker.h"
#include "Runtime/ThreadPrimitives/CurrentThread.h"
#include "Runtime/ThreadPrimitives/Mutex.h"
#include "Runtime/ThreadPrimitives/ReadWriteLock.h"
#include "Runtime/ThreadPrimitives/SpinLock.h"
#include "Runtime/Utilities/dynamic_array.h"
#include "Runtime/Utilities/dynamic_block_array.h"

#include <atomic>
#include <cstdint>

class ProfilerManager;

// Times one marker: begin and end events of an enabled recorder add up the time between them.
// Times are in nanoseconds of the monotonic clock. Created and released through the manager.
class alignas(64) MarkerRecorder
{
public:
    // Turning it off takes a snapshot (the last elapsed time and count) and clears the counters.
    void SetEnabled(bool enabled);
    bool IsEnabled() const { return m_Enabled.load(std::memory_order_acquire); }
    // Only events of this thread count from now on.
    void SetThreadFilter(ThreadId thread);
    // Stores the time and count accumulated in this period as the last values; open samples end now and
    // go on counting in the next period.
    void TakeSnapshot();
    int64_t GetLastElapsedNanoseconds() const;
    int64_t GetLastSampleCount() const;
    int32_t GetOpenDepth() const { return m_Depth; }

private:
    friend class ProfilerManager;
    explicit MarkerRecorder(ProfilerMarker* marker);
    static void OnMarkerEvent(const ProfilerMarker* marker, uint16_t eventType, uint16_t metadataCount,
                              const void* metadata, void* userData);
    void SnapshotAt(int64_t now);

    ProfilerMarkerCallbackRecord m_Record;
    std::atomic<bool> m_Enabled{false};
    bool m_HasThreadFilter = false;
    ThreadId m_ThreadFilter{};
    int32_t m_Depth = 0;                // open begins; under m_CountLock
    mutable SpinLock m_CountLock;       // guards m_Accumulated, m_Count and m_Depth
    int64_t m_Accumulated = 0;
    int64_t m_Count = 0;
    mutable SpinLock m_LastLock;        // guards the two last values
    int64_t m_LastElapsed = 0;
    int64_t m_LastCount = 0;
    ProfilerMarker* m_Marker;
    std::atomic<int32_t> m_RefCount{1};
};

// One instance, created by the start-up registry at order -200 (before the ordinary records, so
// it exists when they make markers) and destroyed by its clean-up.
//
// Threads: any. The name index and the marker table are guarded by m_MarkerLock (shared holds for
// look-ups); each callback list by its own mutex; every marker's event chain by m_ChainLock.
class alignas(64) ProfilerManager
{
public:
    using CategoryCreatedCallback = void (*)(uint16_t category, void* userData);
    using MarkerCreatedCallback = void (*)(const ProfilerMarker* marker, void* userData);
    using FrameCallback = void (*)(void* userData);

    // Registers every marker of the global list (newest first): names seen before share the
    // identifier of the first marker indexed under them.
    explicit ProfilerManager(MemLabelId label = kMemProfiler);
    ~ProfilerManager();
    ProfilerManager(const ProfilerManager&) = delete;
    ProfilerManager& operator=(const ProfilerManager&) = delete;

    // A marker created after the manager. With reuse, a name already indexed with the same category
    // gives that marker (whose identifier the new one takes) and nothing else happens. Otherwise the
    // marker gets a new identifier, joins the table and the marker-created callbacks run.
    ProfilerMarker* RegisterMarker(ProfilerMarker* marker, bool ownedByCode, bool reuse);
    // A marker the manager owns (plugins): allocated here, freed when the manager goes.
    ProfilerMarker* CreateMarker(uint16_t category, const char* name, uint16_t flags);
    ProfilerMarker* FindMarker(const core::string& name);
    ProfilerMarker* FindMarker(const char* name);
    size_t GetMarkerCount();

    // Registering calls every registered category callback (the new one too) for categories 0..30.
    void RegisterCategoryCreatedCallback(CategoryCreatedCallback function, void* userData);
    void UnregisterCategoryCreatedCallback(CategoryCreatedCallback function, void* userData);
    // Registering calls every registered marker callback for every marker of the table.
    void RegisterMarkerCreatedCallback(MarkerCreatedCallback function, void* userData);
    void UnregisterMarkerCreatedCallback(MarkerCreatedCallback function, void* userData);
    // The record must stay valid after it is unregistered: a walk may still be reading it.
    void RegisterMarkerEventCallback(ProfilerMarker* marker, ProfilerMarkerCallbackRecord* record);
    void UnregisterMarkerEventCallback(ProfilerMarker* marker, ProfilerMarkerCallbackRecord* record);
    void RegisterFrameCallback(FrameCallback function, void* userData);
    void UnregisterFrameCallback(FrameCallback function, void* userData);

    MarkerRecorder* CreateRecorder(ProfilerMarker* marker);
    // Drops one reference; the last disables it and parks it until the manager is destroyed.
    void ReleaseRecorder(MarkerRecorder* recorder);

private:
    template <class Function> struct CallbackEntry
    {
        Function function;
        void* userData;
    };
    template <class Function> struct CallbackList
    {
        explicit CallbackList(MemLabelId label) : entries(label) {}
        Mutex mutex;
        dynamic_array<CallbackEntry<Function>> entries; // under mutex
    };
    template <class Function> static void RemoveEntry(CallbackList<Function>& list, Function function, void* userData);

    // Under the exclusive hold: index the name and append the marker to the table.
    ProfilerMarker* AddMarkerLocked(ProfilerMarker* marker, bool ownedByCode, bool reuse, bool* reused);
    void FreeOwnedMarker(ProfilerMarker* marker);

    MemLabelId m_Label;
    int32_t m_NextID = -1; // under m_MarkerLock
    ReadWriteLock m_MarkerLock;
    core::hash_map<core::string, ProfilerMarker*> m_NameIndex;   // under m_MarkerLock
    dynamic_block_array<uintptr_t, 1024> m_MarkerTable;          // bit 0: owned by its code
    CallbackList<CategoryCreatedCallback> m_CategoryCallbacks;
    CallbackList<MarkerCreatedCallback> m_MarkerCallbacks;
    CallbackList<FrameCallback> m_FrameCallbacks;
    SpinLock m_ChainLock; // every marker's event chain
    Mutex m_RecorderMutex;
    dynamic_array<MarkerRecorder*> m_Recorders; // under m_RecorderMutex
    Mutex m_DeferredMutex;
    dynamic_array<MarkerRecorder*> m_Deferred[2]; // released recorders; under m_DeferredMutex
    int32_t m_CurrentDeferred = 0;
};

// The manager, or null before start-up and after shutdown.
ProfilerManager* GetProfilerManager();
// Enters the manager and the start-time clock into the start-up registry (order -200).
void RegisterProfilerManagerStatics();
