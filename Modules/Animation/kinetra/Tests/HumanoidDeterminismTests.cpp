// The humanoid routines give the same bits whatever the number of job workers running them.
#include "Modules/Animation/kinetra/Human/Human.h"
#include "Modules/Animation/kinetra/Human/HumanIK.h"
#include "Modules/Animation/kinetra/Human/HumanMath.h"
#include "Modules/Animation/kinetra/Human/HumanPose.h"
#include "Modules/Animation/kinetra/Human/HumanRetarget.h"
#include "Modules/Animation/kinetra/SkeletonPose.h"
#include "Modules/Animation/kinetra/Tests/HumanoidTestBuilder.h"
#include "Runtime/Jobs/BackgroundJobQueue.h"
#include "Runtime/Jobs/Jobs.h"
#include "Runtime/Jobs/ParallelFor.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

using namespace kinetra;

namespace HumanoidDeterminismTestsDetail
{
// The direct call and the scheduled one both cover indices 0 to 63, and the vectors in Work are
// filled to this length first.
constexpr uint32_t kPoseCount = 64;

// Seeding with the index makes pose i identical in each RunWithWorkers call, so a hash difference
// cannot come from the inputs. Braced initialisers evaluate left to right, which fixes the order
// of the draws; drawing in another order gives different poses.
HumanPose InputPose(uint32_t index)
{
    std::mt19937 random(index);
    std::uniform_real_distribution<float> value(-0.5f, 0.5f);
    HumanPose pose;
    pose.m_RootX.t = {value(random), 1 + value(random), value(random), 0};
    for (float& muscle : pose.m_DoFArray)
        muscle = value(random);
    for (float& finger : pose.m_LeftHandPose.m_DoFArray)
        finger = value(random);
    for (float4& translation : pose.m_TDoFArray)
        translation = {0.1f * value(random), 0.1f * value(random), 0.1f * value(random), 0};
    for (HumanGoal& goal : pose.m_GoalArray)
    {
        goal.m_X.t = {value(random), 0.5f + value(random), value(random), 0};
        // With w fixed at 1 the length before normalising is at least 1, so random parts near zero
        // cannot lead to a division by zero.
        goal.m_X.q = NormalizeQuaternion({value(random), value(random), value(random), 1});
        // Shifting the range [-0.5, 0.5) by 0.5 puts the weights between 0 and 1.
        goal.m_WeightT = 0.5f + value(random);
        goal.m_WeightR = 0.5f + value(random);
        goal.m_HintT = {value(random), 1, 1, 0};
        goal.m_HintWeightT = 0.5f + value(random);
    }
    pose.m_LookAtPosition = {value(random), 1.6f, 2, 0};
    pose.m_LookAtWeight = {0.5f, 0.5f + value(random), 0.5f + value(random), 0.5f + value(random)};
    return pose;
}

// One pose's whole humanoid pass; every job owns its poses, the human is shared read-only.
struct Work
{
    Human* human = nullptr;
    std::vector<HumanPose> inputs;
    std::vector<HumanPose> outputs;
    std::vector<SkeletonPose*> locals, globals, scratches;

    // Handles the half-open range [begin, end) and writes its results to slot i of the vectors, so
    // separate ranges can run at once without locks. It does not resize the vectors;
    // RunWithWorkers has to fill them beforehand.
    static void Run(void* data, unsigned, size_t begin, size_t end)
    {
        Work& work = *static_cast<Work*>(data);
        for (size_t i = begin; i < end; ++i)
        {
            const Human& human = *work.human;
            // A copy, because MirrorHumanPose works in place and the unmirrored input is needed
            // again below.
            HumanPose mirrored = work.inputs[i];
            MirrorHumanPose(mirrored);
            HumanPose blend;
            ClearHumanPoseForBlend(blend);
            // The two accumulated weights, 0.6 and 0.3, add up to the 0.9 that
            // FinishHumanPoseBlend receives.
            AccumulateHumanPose(blend, work.inputs[i], 0.6f);
            AccumulateHumanPose(blend, mirrored, 0.3f);
            FinishHumanPoseBlend(blend, 0.9f);
            LerpHumanPoseMasked(blend, work.inputs[i], FullHumanPoseMask(), 0.25f);
            HumanPose layered;
            HumanPoseMask upper = FullHumanPoseMask();
            upper.Set(kMaskFirstGoalBit, false);
            // The masked copy leaves out the first goal, and the reset then settles what lies
            // outside the same mask.
            CopyHumanPoseMasked(layered, blend, upper);
            ResetHumanPoseOutsideMask(layered, upper);
            HumanPose delta;
            SubtractHumanPose(delta, mirrored, work.inputs[i]);
            // Source and destination are the same object here, so ScaleHumanPose must cope with
            // aliasing; AddHumanPose below is called that way too.
            ScaleHumanPose(delta, delta, 0.5f);
            AddHumanPoseMasked(blend, delta, upper, 0.3f);
            AddHumanPose(layered, layered, delta);
            LerpHumanPoseMasked(blend, layered, upper, 0.5f);
            HumanPose& out = work.outputs[i];
            HumanPoseToSkeleton(human, blend, nullptr, xform{}, out, *work.locals[i], *work.globals[i]);
            DistributeLimbTwists(human, *work.locals[i], *work.scratches[i]);
            // Globals are rebuilt from the locals after the twist step, because the hint positions
            // are read from them next.
            PoseLocalToGlobal(*human.m_Skeleton, *work.locals[i], *work.globals[i]);
            // Replaces the blended hints with positions taken from the posed skeleton, so the
            // random m_HintT values do not reach SolveHumanIK.
            for (uint32_t g = 0; g < kGoalCount; ++g)
                blend.m_GoalArray[g].m_HintT = GoalHintPosition(human, *work.globals[i], g);
            SolveHumanIK(human, blend, *work.locals[i], *work.globals[i], *work.scratches[i]);
            // The look-at field serves as a carrier: the hash covers m_LookAtPosition but not the
            // goal hints, so this brings the first goal's hint into the comparison.
            work.outputs[i].m_LookAtPosition = blend.m_GoalArray[0].m_HintT;
        }
    }
};

// Mixes in one byte at a time by xor and multiply, with unsigned wrap-around, so both values and
// their order count. Passing the previous result back in chains several blocks into one hash. Raw
// bytes are used, which makes 0.0 and -0.0 differ.
uint64_t PoseHash(uint64_t hash, const void* data, size_t size)
{
    const auto* bytes = static_cast<const unsigned char*>(data);
    for (size_t i = 0; i < size; ++i)
        hash = (hash ^ bytes[i]) * 1099511628211ull;
    return hash;
}

// Builds everything afresh, runs the same work either directly (0 workers) or through a job queue,
// and returns one hash of the results.
uint64_t RunWithWorkers(int workers)
{
    test::TestHumanoid humanoid({.fingers = true});
    Human& human = humanoid.GetHuman();
    // The builder does not set this flag, so it is set here before a pose is processed.
    human.m_HasTDoF = true;
    memory::HeapAllocator allocator(kMemTest);
    Work work;
    work.human = &human;
    for (uint32_t i = 0; i < kPoseCount; ++i)
    {
        work.inputs.push_back(InputPose(i));
        work.outputs.emplace_back();
        work.locals.push_back(BuildSkeletonPose(humanoid.GetSkeleton(), allocator));
        work.globals.push_back(BuildSkeletonPose(humanoid.GetSkeleton(), allocator));
        work.scratches.push_back(BuildSkeletonPose(humanoid.GetSkeleton(), allocator));
    }
    if (workers == 0)
        Work::Run(&work, 0, 0, kPoseCount);
    else
    {
        BackgroundJobQueue queue(workers);
        ParallelForJobData data;
        // The jobs work through pointers to data and work, both on this stack, so the fence must
        // be synced before the block ends and before the hashing reads the outputs.
        JobFence fence = ScheduleParallelFor(queue.GetJobQueue(), data, &Work::Run, &work, kPoseCount, 1, JobFence(), 0);
        SyncFence(fence);
    }
    uint64_t hash = 1469598103934665603ull;
    for (uint32_t i = 0; i < kPoseCount; ++i)
    {
        const HumanPose& out = work.outputs[i];
        // Hashing goes in pose order after the jobs are done, so the order in which they finished
        // has no effect. Scratch poses and goal weights are left out.
        hash = PoseHash(hash, out.m_DoFArray, sizeof(out.m_DoFArray));
        hash = PoseHash(hash, out.m_TDoFArray, sizeof(out.m_TDoFArray));
        hash = PoseHash(hash, &out.m_RootX, sizeof(out.m_RootX));
        hash = PoseHash(hash, &out.m_LookAtPosition, sizeof(out.m_LookAtPosition));
        for (const HumanGoal& goal : out.m_GoalArray)
            hash = PoseHash(hash, &goal.m_X, sizeof(goal.m_X));
        hash = PoseHash(hash, work.locals[i]->m_X.Get(), sizeof(xform) * work.locals[i]->m_Count);
        hash = PoseHash(hash, work.globals[i]->m_X.Get(), sizeof(xform) * work.globals[i]->m_Count);
        ReleaseSkeletonPose(work.locals[i], allocator);
        ReleaseSkeletonPose(work.globals[i], allocator);
        ReleaseSkeletonPose(work.scratches[i], allocator);
    }
    return hash;
}
} // namespace HumanoidDeterminismTestsDetail

using namespace HumanoidDeterminismTestsDetail;

TEST(HumanoidDeterminism, HashesTheSamePosesWhenRunOnOneAndOnSevenWorkers)
{
    // The direct call is the baseline, so the one-worker run also checks the scheduling path
    // itself. A mismatch tells that some bit differs, not in which pose.
    const uint64_t serial = RunWithWorkers(0);
    EXPECT_EQ(RunWithWorkers(1), serial);
    EXPECT_EQ(RunWithWorkers(7), serial);
}
