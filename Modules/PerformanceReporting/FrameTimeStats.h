#pragma once
// The frame statistics of performance reporting: frame-time minimum, maximum, mean and running sum
// of squared deviations, long frames against the target frame rate, smoothed draw calls and
// batches, and a histogram of how many frames each second held. Every rendering-info event writes
// them and resets them, but for the two totals. Main thread; no allocation per frame.
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>

class JSONWrite;

namespace QuarnEngine::Analytics
{
struct FrameTimeStats
{
    static constexpr int32_t kThresholdCount = 26;
    static constexpr int32_t kBucketCount = 25;

    FrameTimeStats();
    // dt in seconds; the counts of the device's last frame and the current target frame rate.
    void AddFrame(float dt, int32_t drawCalls, int32_t batches, int32_t targetFrameRate);
    void Reset();
    // The statistics as parameters of a rendering-info event.
    void Write(JSONWrite& params, int32_t targetFrameRate) const;

    float m_DrawCalls = 0.0f;
    float m_Batches = 0.0f;
    int32_t m_TotalFrames = 0;
    int32_t m_FramesSinceReset = 0;
    int32_t m_TotalLongFrames = 0;
    int32_t m_LongFramesSinceReset = 0;
    float m_TimeSinceReset = 0.0f;
    float m_MeanFrameTime = 0.0f;
    float m_MinFrameTime = 0.0f;
    float m_MaxFrameTime = 0.0f;
    float m_FrameTimeM2 = 0.0f;
    float m_SecondElapsed = 0.0f;
    float m_SecondLength = 1.0f;
    int32_t m_FramesThisSecond = 0;
    dynamic_array<int32_t> m_FrameCountThresholds;
    dynamic_array<int32_t> m_FrameCountBuckets;
};
} // namespace QuarnEngine::Analytics
