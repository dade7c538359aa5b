#include "Runtime/Scripting/Backend/ScriptingGC.h"

#include "StandIns/ScriptRuntime/GarbageCollector.h"
#include "StandIns/ScriptRuntime/Heap.h"

#include <atomic>
#include <chrono>

namespace ScriptingGCCpp
{
// The runtime's collector is not incremental; the slice is kept so that get returns what set stored.
std::atomic<int64_t> s_MaxTimeSlice{0};

double SecondsSinceStartup()
{
    using Clock = std::chrono::steady_clock;
    static const Clock::time_point s_Start = Clock::now();
    return std::chrono::duration<double>(Clock::now() - s_Start).count();
}
} // namespace ScriptingGCCpp

void ScriptingGCCollect()
{
    ScriptRuntime::CollectGarbage();
}

int32_t ScriptingGCMaxGeneration()
{
    return 0;
}

int64_t ScriptingGCGetHeapSize()
{
    return ScriptRuntime::GetHeapStatistics().liveBytes;
}

int64_t ScriptingGCGetUsedHeapSize()
{
    // Objects are freed back to the engine's allocators at once: the heap keeps no free bytes.
    return ScriptRuntime::GetHeapStatistics().liveBytes;
}

bool ScriptingGCIsIncremental()
{
    return false;
}

int64_t ScriptingGCGetMaxTimeSlice()
{
    return ScriptingGCCpp::s_MaxTimeSlice.load(std::memory_order_relaxed);
}

void ScriptingGCSetMaxTimeSlice(int64_t nanoseconds)
{
    ScriptingGCCpp::s_MaxTimeSlice.store(nanoseconds, std::memory_order_relaxed);
}

bool ScriptingGCCollectALittle()
{
    return false; // no incremental collection is ever in progress
}

bool ScriptingGCCollectIncremental(int64_t nanoseconds)
{
    if (!ScriptingGCIsIncremental())
        return false;
    const int64_t previousSlice = ScriptingGCGetMaxTimeSlice();
    int64_t remaining = nanoseconds;
    while (remaining > 0)
    {
        const double start = ScriptingGCCpp::SecondsSinceStartup();
        ScriptingGCSetMaxTimeSlice(remaining);
        if (!ScriptingGCCollectALittle())
        {
            ScriptingGCSetMaxTimeSlice(previousSlice);
            return false;
        }
        remaining -= static_cast<int64_t>((ScriptingGCCpp::SecondsSinceStartup() - start) * 1000000000.0);
    }
    ScriptingGCSetMaxTimeSlice(previousSlice);
    return true;
}

int64_t ScriptingReachSafePoint()
{
    return static_cast<int64_t>(ScriptRuntime::DrainDeferredReleases());
}

ScriptRuntime::LivenessState* ScriptingLivenessCalculationBegin(ScriptingClassPtr filterClass, int32_t capacity,
                                                                ScriptingLivenessCallback callback, void* userData,
                                                                ScriptingLivenessWorldCallback stopWorld,
                                                                ScriptingLivenessWorldCallback startWorld)
{
    // The walk never runs concurrently with script code here, so the world callbacks have nothing to stop.
    return ScriptRuntime::BeginLiveness(filterClass, capacity, callback, userData);
}

void ScriptingLivenessCalculationFromRoot(ScriptingObjectPtr root, ScriptRuntime::LivenessState* state)
{
    ScriptRuntime::LivenessFromRoot(root, state);
}

void ScriptingLivenessCalculationFromStatics(ScriptRuntime::LivenessState* state)
{
    ScriptRuntime::LivenessFromStatics(state);
}

void ScriptingLivenessCalculationEnd(ScriptRuntime::LivenessState* state)
{
    ScriptRuntime::EndLiveness(state);
}

void ScriptingProfilerInstall(void* profilerState, void* shutdownCallback) {}

void ScriptingProfilerInstallGC(void* gcEventCallback, void* heapResizeCallback) {}

void ScriptingLivenessCalculationFromExternallyHeld(ScriptRuntime::LivenessState* state,
                                                    int32_t (*ownCounts)(ScriptingObjectPtr object, void* userData),
                                                    void* userData)
{
    ScriptRuntime::LivenessFromExternallyHeld(state, ownCounts, userData);
}
