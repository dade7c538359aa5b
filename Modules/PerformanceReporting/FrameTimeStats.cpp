/*
 * Folds frames one at a time into running statistics and writes them as event parameters on
 * request. AddFrame keeps no list of frames: it smooths the draw counts, updates mean and squared
 * deviations in place, and files a frame count in the histogram whenever a second closes. Write
 * leaves the statistics as they are, so a caller that wants a new window calls Reset after it.
 * Reset keeps the two totals, the thresholds and the length of a second.
 */
#include "Modules/PerformanceReporting/FrameTimeStats.h"

#include "Modules/JSONSerialize/Public/JSONWrite.h"
#include "Runtime/LogSink/Format.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

namespace QuarnEngine::Analytics
{
namespace FrameTimeStatsCpp
{
// The weights add up to about 1. From 0, a steady 100 draw calls reads 10 after one frame and 19
// after two.
constexpr float kSmoothingKeep = 0.9f;
constexpr float kSmoothingTake = 0.100000024f;
// The smallest positive normal float: a maximum that any frame beats.
constexpr float kMaxAfterReset = FLT_MIN;

// Cuts off the fraction, so 0.0167 s gives 16. Negative values and NaN fail the comparison and
// give 0, as converting them to unsigned would be undefined.
uint64_t Milliseconds(float seconds)
{
    const float ms = seconds * 1000.0f;
    return ms > 0.0f ? static_cast<uint64_t>(ms) : 0;
}
} // namespace FrameTimeStatsCpp

FrameTimeStats::FrameTimeStats()
{
    for (int32_t bound = 0; bound <= 60; bound += 5)
        m_FrameCountThresholds.push_back(bound);
    for (int32_t bound = 70; bound <= 170; bound += 10)
        m_FrameCountThresholds.push_back(bound);
    // Takes the counts from 170 up. With 13 bounds up to 60 and 11 up to 170 it is the 25th, the
    // last one that has a bucket.
    m_FrameCountThresholds.push_back(2147483647);
    // Never reached: the bound before it takes every count.
    m_FrameCountThresholds.push_back(0);
    m_FrameCountBuckets.resize_initialized(kBucketCount, 0);
    Reset();
}

void FrameTimeStats::AddFrame(float dt, int32_t drawCalls, int32_t batches, int32_t targetFrameRate)
{
    using namespace FrameTimeStatsCpp;
    m_TimeSinceReset += dt;
    m_DrawCalls = m_DrawCalls * kSmoothingKeep + static_cast<float>(drawCalls) * kSmoothingTake;
    m_Batches = m_Batches * kSmoothingKeep + static_cast<float>(batches) * kSmoothingTake;
    ++m_TotalFrames;
    ++m_FramesSinceReset;
    // At a target of 60 a frame over about 0.0167 s is long. Testing for at least 1 first keeps a
    // target of 0 out of the division and counts no long frames without a target.
    if (targetFrameRate >= 1 && 1.0f / static_cast<float>(targetFrameRate) < dt)
    {
        ++m_TotalLongFrames;
        ++m_LongFramesSinceReset;
    }
    m_MinFrameTime = std::min(m_MinFrameTime, dt);
    m_MaxFrameTime = std::max(m_MaxFrameTime, dt);
    // Welford's update needs the mean from before and after the frame. Frames of 0.01 and 0.03
    // move the mean from 0.01 to 0.02 and add 0.02 * 0.01 = 0.0002. The frame counter is raised
    // earlier, so the divisor is at least 1.
    const float oldMean = m_MeanFrameTime;
    m_MeanFrameTime = oldMean + (dt - oldMean) / static_cast<float>(m_FramesSinceReset);
    m_FrameTimeM2 += (dt - oldMean) * (dt - m_MeanFrameTime);
    // The count of the frames before the one that closes the second.
    const int32_t before = m_FramesThisSecond;
    ++m_FramesThisSecond;
    m_SecondElapsed += dt;
    if (m_SecondElapsed >= m_SecondLength)
    {
        for (int32_t i = 0; i < kBucketCount; ++i)
        {
            // The bound is exclusive: 59 earlier frames land under 60, 60 land under 70.
            if (before < m_FrameCountThresholds[i])
            {
                ++m_FrameCountBuckets[i];
                break;
            }
        }
        // Carries the remainder into the next second: 1.02 leaves 0.02. A frame of 3.5 s closes
        // one second, not three, and leaves 0.5.
        m_SecondElapsed = std::fmod(m_SecondElapsed, m_SecondLength);
        m_FramesThisSecond = 0;
    }
}

void FrameTimeStats::Reset()
{
    m_DrawCalls = 0.0f;
    m_Batches = 0.0f;
    m_TimeSinceReset = 0.0f;
    m_MeanFrameTime = 0.0f;
    m_FrameTimeM2 = 0.0f;
    m_SecondElapsed = 0.0f;
    // Any ordinary frame time is lower, so the first frame sets the minimum.
    m_MinFrameTime = FLT_MAX;
    m_MaxFrameTime = FrameTimeStatsCpp::kMaxAfterReset;
    m_FramesSinceReset = 0;
    m_LongFramesSinceReset = 0;
    m_FramesThisSecond = 0;
    std::fill(m_FrameCountBuckets.begin(), m_FrameCountBuckets.end(), 0);
}

void FrameTimeStats::Write(JSONWrite& params, int32_t targetFrameRate) const
{
    using FrameTimeStatsCpp::Milliseconds;
    const int32_t n = m_FramesSinceReset;
    params.TransferUInt64(targetFrameRate > 0 ? static_cast<uint64_t>(targetFrameRate) : 0, "target_frame_rate");
    params.TransferSInt32(m_TotalFrames, "total_frames");
    params.TransferSInt32(m_TotalLongFrames, "total_long_frames");
    params.TransferSInt32(m_FramesSinceReset, "frames_since_reset");
    params.TransferSInt32(m_LongFramesSinceReset, "long_frames_since_reset");
    params.TransferUInt64(Milliseconds(m_TimeSinceReset), "time_since_reset_dtms");
    params.TransferUInt64(Milliseconds(m_MeanFrameTime), "mean_dtms");
    // Before the first frame the minimum still holds FLT_MAX, which does not fit a uint64_t once
    // scaled, so 0 is written.
    params.TransferUInt64(n > 0 ? Milliseconds(m_MinFrameTime) : 0, "min_dtms");
    params.TransferUInt64(n > 0 ? Milliseconds(m_MaxFrameTime) : 0, "max_dtms");
    // Seconds squared times 1000, as the reports have always carried it.
    const float variance = n >= 3 ? m_FrameTimeM2 * 1000.0f / static_cast<float>(n - 1) : m_FrameTimeM2 * 1000.0f;
    // Leaving out the division below three frames changes nothing: for two the divisor would be 1,
    // for fewer the sum is 0.
    params.TransferUInt64(variance > 0.0f ? static_cast<uint64_t>(variance) : 0, "variance_dtms");
    params.TransferUInt64(m_DrawCalls > 0.0f ? static_cast<uint64_t>(m_DrawCalls) : 0, "draw_calls");
    params.TransferUInt64(m_Batches > 0.0f ? static_cast<uint64_t>(m_Batches) : 0, "batches");
    std::vector<std::pair<std::string, int32_t>> members;
    for (int32_t i = 0; i < kBucketCount; ++i)
    {
        if (m_FrameCountBuckets[i] != 0)
            members.emplace_back(Format("%d", m_FrameCountThresholds[i]).c_str(), m_FrameCountBuckets[i]);
    }
    // The names sort as text, so "10" and "100" come before "5".
    std::sort(members.begin(), members.end());
    params.BeginNode("frame_count_by_second");
    for (const auto& member : members)
        params.TransferSInt32(member.second, member.first.c_str());
    params.EndNode();
}
} // namespace QuarnEngine::Analytics
