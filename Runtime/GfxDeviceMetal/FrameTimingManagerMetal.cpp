/*
 * Turns the tick stamps taken around a frame's submission, and GPU times delivered by completion
 * handlers, into frame timing records. The handlers leave seconds in two atomics on their own
 * schedule; CaptureFrame stores the stamps, and FillFrameTimingRecord combines both without
 * waiting for the GPU. Milliseconds are kept as the raw bits of a double in the record's integer
 * fields, which the two static readers turn back.
 */
#include "Runtime/GfxDeviceMetal/FrameTimingManagerMetal.h"

#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Utilities/DateTimeTicks.h"
#include "StandIns/Metal/Metal.h"

#include <cstring>

namespace FrameTimingManagerMetalCpp
{
constexpr float kDefaultRefreshRate = 60.0f;
// GPUStartTime and GPUEndTime exist from this OS version on.
constexpr uint32_t kGPUTimesOSVersion = 100300;
constexpr double kTicksPerMillisecond = 10000.0;
constexpr double kMillisecondsPerSecond = 1000.0;

// Copies the bit pattern; a numeric cast would cut 16.6 down to 16.
uint64_t DoubleBits(double value)
{
    uint64_t bits = 0;
    std::memcpy(&bits, &value, sizeof(bits));
    return bits;
}

double BitsDouble(uint64_t bits)
{
    double value = 0.0;
    std::memcpy(&value, &bits, sizeof(value));
    return value;
}

void AddGPUTimeHandler(MTLCommandBuffer& buffer, uint32_t osVersion, std::atomic<double>& slot)
{
    const bool hasTimes = osVersion >= kGPUTimesOSVersion;
    // The handler holds slot by reference, so the manager must outlive the buffer's completion.
    buffer.addCompletedHandler(
        [hasTimes, &slot](MTLCommandBuffer& completed)
        {
            const double seconds = hasTimes ? completed.GPUEndTime() - completed.GPUStartTime() : 0.0;
            slot.store(seconds, std::memory_order_relaxed);
        });
}
} // namespace FrameTimingManagerMetalCpp

float FrameTimingManagerMetal::GetRefreshRate() const
{
    const GfxDeviceServiceHooks& hooks = GetGfxDeviceServiceHooks();
    float rate = 0.0f;
    if (hooks.getMainDisplayRefreshRate != nullptr && hooks.getMainDisplayRefreshRate(rate))
        return rate;
    return FrameTimingManagerMetalCpp::kDefaultRefreshRate;
}

void FrameTimingManagerMetal::CaptureFrame(uint64_t presentTicks, uint64_t completionTicks)
{
    // Both stamps are stored before OnFrameCompleted, and m_PreviousCompletion moves on only after
    // it; moved earlier, the CPU time would come out as 0.
    m_Present = presentTicks;
    m_Completion = completionTicks;
    OnFrameCompleted();
    m_PreviousCompletion = completionTicks;
}

void FrameTimingManagerMetal::AddMainGPUTimeHandler(MTLCommandBuffer& buffer, uint32_t osVersion)
{
    FrameTimingManagerMetalCpp::AddGPUTimeHandler(buffer, osVersion, m_MainGPUTime);
}

void FrameTimingManagerMetal::AddComputeGPUTimeHandler(MTLCommandBuffer& buffer, uint32_t osVersion)
{
    FrameTimingManagerMetalCpp::AddGPUTimeHandler(buffer, osVersion, m_ComputeGPUTime);
}

uint64_t FrameTimingManagerMetal::NowTicks()
{
    return static_cast<uint64_t>(GetCurrentTicks() - kPosixEpochTicks);
}

double FrameTimingManagerMetal::CpuFrameMilliseconds(const FrameTimingRecord& record)
{
    return FrameTimingManagerMetalCpp::BitsDouble(record.firstValue);
}

double FrameTimingManagerMetal::GpuFrameMilliseconds(const FrameTimingRecord& record)
{
    return FrameTimingManagerMetalCpp::BitsDouble(record.secondValue);
}

// Under the base's mutex. The first frame measures from its own present.
void FrameTimingManagerMetal::FillFrameTimingRecord(FrameTimingRecord& record)
{
    using namespace FrameTimingManagerMetalCpp;
    if (m_PreviousCompletion == 0)
        m_PreviousCompletion = m_Present;
    record.firstTimestamp = m_Present;
    // Completion to completion: 1,166,000 after 1,000,000 gives 166,000 ticks, 16.6 ms. The signed
    // cast keeps a clock that stepped back a small negative time instead of a huge one.
    record.firstValue = DoubleBits(
        static_cast<double>(static_cast<int64_t>(m_Completion - m_PreviousCompletion)) / kTicksPerMillisecond);
    record.secondTimestamp = m_Completion;
    // Main and compute times add up even where they overlapped: 0.004 s and 0.002 s give 6 ms.
    record.secondValue = DoubleBits((GetMainGPUTime() + GetComputeGPUTime()) * kMillisecondsPerSecond);
    FillScale(record);
}
