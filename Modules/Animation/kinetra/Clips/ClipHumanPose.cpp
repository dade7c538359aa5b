/*
 * Samples the pose, corrects it for looping and mirrors it, then places it in the motion frame
 * that the root-motion evaluation has already worked out.
 */
#include "Modules/Animation/kinetra/Clips/ClipHumanPose.h"

#include "Modules/Animation/kinetra/Clips/ClipMuscle.h"
#include "Modules/Animation/kinetra/Human/HumanPose.h"
#include "Modules/Animation/kinetra/SkeletonPose.h"

namespace kinetra
{
void EvaluateClipHumanPose(const ClipMuscleConstant& constant, const ClipEvaluationInput& input, const float* values,
                           const ClipMotionX& clipX, HumanPose& pose, bool loop)
{
    float normalizedTime = 0, cycles = 0;
    ComputeClipTime(loop, &normalizedTime, &cycles, SignBitSet(input.time), input.time, constant.m_StartTime,
                    constant.m_StopTime, constant.m_CycleOffset + input.cycleOffset, input.speed, input.sampleRate);
    GetHumanPoseFromValues(constant, values, pose);
    if (loop && constant.m_LoopBlend)
    {
        // The correction comes before mirroring because m_DeltaPose is in the clip's unmirrored
        // space.
        HumanPose correction;
        InitHumanPose(correction);
        ScaleHumanPose(correction, constant.m_DeltaPose, normalizedTime);
        AddHumanPose(pose, pose, correction);
    }
    // Two mirror requests cancel.
    if (constant.m_Mirror != input.mirror)
        MirrorHumanPose(pose);
    // rootX already carries its own loop correction and mirroring, so it replaces the sampled root
    // outright.
    pose.m_RootX = clipX.rootX;
    for (HumanGoal& goal : pose.m_GoalArray)
        goal.m_X = XformCompose(clipX.rootX, goal.m_X);
}
} // namespace kinetra
