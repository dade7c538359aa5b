#pragma once
// The Metal device's frame timing, installed only with the player setting enableFrameTimingStats
// (else the plain manager reports no frames): the buffered manager's three records filled from the CPU
// ticks (100 ns units since 1970) around each frame's submission and the GPU times of its main and
// compute command buffers: firstTimestamp the present ticks, firstValue the CPU frame time in ms,
// secondTimestamp the completion ticks, secondValue the GPU time in ms. Threads: captures on the
// device's thread; the GPU-time handlers run on the completion thread and write one double each
// without a lock, so a record may carry an earlier frame's GPU time.
#include "Runtime/GfxDevice/FrameTimingManager.h"

#include <atomic>
#include <cstdint>

class MTLCommandBuffer;

class FrameTimingManagerMetal : public FrameTimingManagerBuffered
{
public:
    // The main display's refresh rate from the display table (the device service hook); 60 when the
    // table has no record for it. Main thread.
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
