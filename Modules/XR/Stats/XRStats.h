#pragma once
// Named float statistics that XR plug-ins register per subsystem and set from any thread. Values go
// through a lock-free ring tagged with the setting thread's frame number, and the frame-complete
// drain moves the ones of the collector's frame into the per-frame table; later frames' values wait
// in the ring. The object exists from the first interface call until the last subsystem leaves (or
// the player quits), and can be made again afterwards. Registration and the drain: main thread;
// SetStatFloat and IncrementStatFrame: any thread.
#include "Modules/XR/Stats/XRStatsValues.h"
#include "Runtime/Core/Containers/String.h"
#include "Runtime/Core/Containers/hash_map.h"
#include "Runtime/Threads/MultiWriterSingleReaderAtomicCircularBuffer.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>

constexpr uint32_t kXRInvalidStatIndex = 0xffffffffu;

enum class XRStatsResult : int32_t
{
    Success = 0,
    QueueFull = 1,
    InvalidArgument = 2,
};

struct XRStatRecord
{
    uint32_t m_Index;
    float m_Value;
    uint32_t m_Frame;
};
static_assert(sizeof(XRStatRecord) == 12);

class XRStats
{
public:
    static constexpr uint32_t kQueueBytes = 32768;
    static constexpr size_t kMaxNameLength = 127;
    // A stat registered with this flag reads 0 in every frame it was not set in.
    static constexpr uint32_t kResetEveryFrameFlag = 1;

    XRStats();
    ~XRStats();
    XRStats(const XRStats&) = delete;
    XRStats& operator=(const XRStats&) = delete;

    XRStatsResult RegisterStatsForSubsystem(uint64_t handle);
    uint32_t RegisterStatDefinition(uint64_t handle, const char* name, uint32_t flags);
    XRStatsResult SetStatFloat(uint32_t index, float value);
    XRStatsResult UnregisterStatsForSubsystem(uint64_t handle);
    // True when no subsystem handle is left.
    bool IsEmpty() const { return m_Subsystems.empty(); }

    // The frame-complete work: the collector's frame's values into the table, then the next frame.
    void Drain();
    const XRStatsValues& GetValues() const { return m_Values; }
    uint32_t GetFrameCounter() const { return m_FrameCounter; }

private:
    using NameMap = core::hash_map<core::string, uint32_t>;
    bool Push(const XRStatRecord& record);

    core::hash_map<uint64_t, NameMap*> m_Subsystems{kMemVR};
    MultiWriterSingleReaderAtomicCircularBuffer m_Queue{kQueueBytes};
    XRStatsValues m_Values;
    dynamic_array<uint32_t> m_ResetList{kMemVR};
    uint32_t m_FrameCounter = 0;
};

// The object, made (with its frame bookkeeping) when missing.
XRStats& GetXRStats();
XRStats* GetXRStatsIfCreated();
// Unhooks the bookkeeping, sets the index counter and the frame numbers back, destroys the object.
void TeardownXRStats();
// The highest index issued since the last teardown; -1 when none.
int32_t GetXRStatsHighestIndex();
// The calling thread's frame number.
uint32_t GetXRStatsThreadFrame();
void IncrementXRStatsThreadFrame();
