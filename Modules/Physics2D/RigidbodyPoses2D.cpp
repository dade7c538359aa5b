/*
 * Smooths the drawn motion of rigid bodies between fixed physics steps. Before a step, one run of
 * jobs keeps each simulated record's current pose as its previous one; on a frame, another run
 * blends the two, or carries the current one onward, into the output pose. Both runs share one
 * path: Schedule stores the inputs in members, cuts the list into ranges and starts RunRange,
 * which reads those members through the object pointer. The members must therefore stay unchanged
 * until Wait returns.
 */
#include "Modules/Physics2D/RigidbodyPoses2D.h"

#include "Runtime/Jobs/Jobs.h"
#include "Runtime/Math/QuaternionRotation.h"

#include <algorithm>
#include <cmath>

namespace RigidbodyPoses2DCpp
{
// Slower turns leave the rotation as it is (rounding would only add noise).
constexpr float kMinimumExtrapolatedTurn = 0.000001f;
} // namespace RigidbodyPoses2DCpp

void StorePreviousPose(RigidbodyPoseRecord2D& record)
{
    if (!record.simulated)
        return;
    record.previous = record.current;
    record.primed = record.interpolation != RigidbodyInterpolation2D::None;
}

void BlendPose(RigidbodyPoseRecord2D& record, float elapsed, float fraction)
{
    if (!record.simulated || !record.primed || !record.awake)
        return;
    const PhysicsPose2D& previous = record.previous;
    const PhysicsPose2D& current = record.current;
    PhysicsPose2D& output = record.output;
    switch (record.interpolation)
    {
    case RigidbodyInterpolation2D::Interpolate:
        // The drawn pose trails the simulation by up to a step: from x 2 to x 4 at fraction 0.25
        // it is 2.5.
        output.position = previous.position + (current.position - previous.position) * fraction;
        output.rotation = Slerp(previous.rotation, current.rotation, fraction);
        break;
    case RigidbodyInterpolation2D::Extrapolate:
    {
        output.position = current.position + Vector3f(record.velocity.x, record.velocity.y, 0.0f) * elapsed;
        output.rotation = current.rotation;
        if (std::fabs(record.angularVelocity) > RigidbodyPoses2DCpp::kMinimumExtrapolatedTurn)
        {
            // A quaternion holds half the turn: 2 radians per second for 0.01 seconds is a turn of
            // 0.02, so half is 0.01.
            const float half = record.angularVelocity * elapsed * 0.5f;
            output.rotation = Quaternionf(0.0f, 0.0f, std::sin(half), std::cos(half)) * current.rotation;
        }
        break;
    }
    case RigidbodyInterpolation2D::None:
        return;
    }
    // The smoothing works in the 2D plane, so z is not blended.
    output.position.z = previous.position.z;
}

float InterpolationFraction(double elapsed, float step)
{
    // A frame 0.01 seconds into a 0.02-second step gives 0.5; a step of zero or less gives 0
    // instead of dividing.
    const double fraction = step > 0.0f ? elapsed / step : 0.0;
    // A NaN fails the test too.
    if (!(fraction > 0.0))
        return 0.0f;
    return static_cast<float>(std::min(fraction, 1.0));
}

void PoseJobs2D::RunRange(void* userData, uint32_t range)
{
    const PoseJobs2D& jobs = *static_cast<const PoseJobs2D*>(userData);
    const BlockRange& block = jobs.m_Ranges[range];
    for (size_t i = block.m_StartIndex, end = block.m_StartIndex + block.m_RangeSize; i < end; ++i)
    {
        RigidbodyPoseRecord2D* record = jobs.m_Records[i];
        if (record == nullptr)
            continue;
        if (jobs.m_Work == Work::PreviousPoses)
            StorePreviousPose(*record);
        else
            BlendPose(*record, jobs.m_Elapsed, jobs.m_Fraction);
    }
}

void PoseJobs2D::Schedule(Work work, RigidbodyPoseRecord2D* const* records, size_t count, int32_t posesPerJob,
                          float elapsed, float fraction)
{
    // A run still going reads m_Ranges and the other members, so it has to finish before they are
    // overwritten.
    Wait();
    if (count == 0)
        return;
    m_Work = work;
    m_Records = records;
    m_Elapsed = elapsed;
    m_Fraction = fraction;
    const size_t perJob = posesPerJob > 0 ? static_cast<size_t>(posesPerJob) : 1;
    const size_t ranges = SplitIntoBlockRangesForWorkers(m_Ranges, count, perJob);
    // Without a job queue the ranges run here at once.
    ScheduleJobForEach(m_Fence, &RunRange, this, static_cast<uint32_t>(ranges));
}

void PoseJobs2D::SchedulePreviousPoses(RigidbodyPoseRecord2D* const* records, size_t count, int32_t posesPerJob)
{
    Schedule(Work::PreviousPoses, records, count, posesPerJob, 0.0f, 0.0f);
}

void PoseJobs2D::RunBlend(RigidbodyPoseRecord2D* const* records, size_t count, int32_t posesPerJob, float elapsed,
                          float fraction)
{
    Schedule(Work::Blend, records, count, posesPerJob, elapsed, fraction);
    Wait();
}

void PoseJobs2D::Wait()
{
    if (m_Fence.HasJob())
        SyncFence(m_Fence);
}
