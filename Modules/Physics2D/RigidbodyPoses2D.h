#pragma once
// The pose-smoothing state of one rigid body and the jobs that compute it. Each Rigidbody2D carries one
// record; a physics scene lists the records of its interpolated bodies. Just before each world step a
// job copies every listed record's current pose into its previous pose; each frame a job blends the
// previous and current poses (or extrapolates the current one) into the output pose that the manager
// writes to the transform. The jobs read and write the records alone: what they need of Box2D (the
// velocities, whether the body is awake) is copied into the record on the main thread first, since
// Box2D runs on the main thread only. Records are changed on the main thread outside the jobs.
#include "Runtime/Jobs/BlockRange.h"
#include "Runtime/Jobs/JobFence.h"
#include "Runtime/Math/Quaternionf.h"
#include "Runtime/Math/Vector2f.h"
#include "Runtime/Math/Vector3f.h"

#include <cstddef>
#include <cstdint>

class Rigidbody2D;

enum class RigidbodyInterpolation2D : int32_t
{
    None = 0,
    Interpolate = 1,
    Extrapolate = 2,
};

struct PhysicsPose2D
{
    Vector3f position;
    Quaternionf rotation = Quaternionf::Identity();
};

struct RigidbodyPoseRecord2D
{
    Rigidbody2D* body = nullptr; // the component carrying the record (read on the main thread only)
    PhysicsPose2D previous;
    PhysicsPose2D current; // written by the step after each simulation step
    PhysicsPose2D output;  // the pose last handed to the transform
    Vector2f velocity;     // the body's script-facing velocity, copied before a blend
    float angularVelocity = 0.0f; // radians per second, copied with it
    int32_t poseIndex = -1;       // index in the scene's pose list; -1 when not listed
    RigidbodyInterpolation2D interpolation = RigidbodyInterpolation2D::None;
    bool simulated = true;
    bool awake = false; // copied with the velocities
    bool primed = false; // previous and current are both poses of steps, so a blend may use them
};

// Before a step: a simulated record keeps its current pose as the previous one and is primed when it
// interpolates or extrapolates (unprimed otherwise).
void StorePreviousPose(RigidbodyPoseRecord2D& record);
// A frame after a step: the output pose of a simulated, primed, awake, smoothed record, elapsed seconds
// after the step, which covered fraction (0 to 1) of the step's duration; the output keeps the previous
// pose's z. Other records are left as they are.
void BlendPose(RigidbodyPoseRecord2D& record, float elapsed, float fraction);

// How far a frame elapsed seconds after a step of the given duration lies into the next step: 0 before
// the step's end, at most 1 once a whole step has passed.
float InterpolationFraction(double elapsed, float step);

// Runs one of the two computations over a pose list in ranges of posesPerJob records (at most 16 jobs;
// null entries skipped). The list must stay unchanged until the jobs are waited for. Main thread.
class PoseJobs2D
{
public:
    PoseJobs2D() = default;
    PoseJobs2D(const PoseJobs2D&) = delete;
    PoseJobs2D& operator=(const PoseJobs2D&) = delete;
    ~PoseJobs2D() { Wait(); }

    // StorePreviousPose over the list, left running (Wait before touching the records).
    void SchedulePreviousPoses(RigidbodyPoseRecord2D* const* records, size_t count, int32_t posesPerJob);
    // BlendPose over the list, waited for.
    void RunBlend(RigidbodyPoseRecord2D* const* records, size_t count, int32_t posesPerJob, float elapsed,
                  float fraction);
    void Wait();

private:
    enum class Work
    {
        PreviousPoses,
        Blend,
    };
    static void RunRange(void* userData, uint32_t range);
    void Schedule(Work work, RigidbodyPoseRecord2D* const* records, size_t count, int32_t posesPerJob, float elapsed,
                  float fraction);

    JobFence m_Fence;
    BlockRange m_Ranges[kMaxBlockRanges];
    RigidbodyPoseRecord2D* const* m_Records = nullptr;
    Work m_Work = Work::PreviousPoses;
    float m_Elapsed = 0.0f;
    float m_Fraction = 0.0f;
};
