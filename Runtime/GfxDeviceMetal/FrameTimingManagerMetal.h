#pragma once
// The Metal device's frame timing: the buffered manager's ring of three records filled from the
// CPU tick counts taken around each frame's submission and the GPU times of the frame's main and
// compute command buffers. The device makes one and installs it only when the player setting
// enableFrameTimingStats is on; without it the plain manager reports no frames.
//
// Ticks are 100-nanosecond units since 1970-01-01. A record holds: firstTimestamp the present
// ticks, firstValue the CPU frame time in milliseconds, secondTimestamp the completion ticks,
// secondValue the GPU frame time in milliseconds (both values doubles in their 64 bits), then the
// scale record.
//
// Threads: captures on the thread that drives the device; the GPU time handlers run on the Metal
// completion thread and write one double each without a lock, so a record may carry an earlier
// frame's GPU time.
#include "Runtime/GfxDevice/FrameTimingManager.h"

#include <atomic>
#include <cstdint>

class MTLCommandBuffer;

class FrameTimingManagerMetal : public FrameTimingManagerBuffered
{
public:
    // The refresh rate of the main display; this platform's display records carry none, so 60.
    float GetRefreshRate() const override;

    // The end of a present: the ticks taken before and after the frame's submission become the
    // newest record; the completion ticks are the next frame's start.
    void CaptureFrame(uint64_t presentTicks, uint64_t completionTicks);
    // Completion handlers storing the command buffer's GPU time (0 on an OS older than 10.3).
    void AddMainGPUTimeHandler(MTLCommandBuffer& buffer, uint32_t osVersion);
    void AddComputeGPUTimeHandler(MTLCommandBuffer& buffer, uint32_t osVersion);

    double GetMainGPUTime() const { return m_MainGPUTime.load(std::memory_order_relaxed); }
    double GetComputeGPUTime() const { return m_ComputeGPUTime.load(std::memory_order_relaxed); }
    uint64_t GetPreviousCompletionTicks() const { return m_PreviousCompletion; }

    // The engine clock now, in ticks since 1970.
    static uint64_t NowTicks();
    // A record's CPU and GPU frame times in milliseconds.
    static double CpuFrameMilliseconds(const FrameTimingRecord& record);
    static double GpuFrameMilliseconds(const FrameTimingRecord& record);

protected:
    void FillFrameTimingRecord(FrameTimingRecord& record) override;

private:
    uint64_t m_PreviousCompletion = 0;
    uint64_t m_Present = 0;
    uint64_t m_Completion = 0;
    std::atomic<double> m_MainGPUTime{0.0};
    std::atomic<double> m_ComputeGPUTime{0.0};
};
