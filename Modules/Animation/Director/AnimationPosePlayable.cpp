/*
 * Stores one evaluation result and writes it back in later passes in place of evaluating inputs.
 * AllocateBindings creates the stored pose from the playable's allocator, CapturePoses fills it
 * once for each request, and the two passes copy it out: root and motion in the first, the
 * remaining values and human poses in the second. Without a stored pose both passes leave the
 * output untouched.
 */
#include "Modules/Animation/Director/AnimationPosePlayable.h"

#include "Runtime/Allocator/AllocationFunctions.h"
#include "Runtime/Allocator/PagedBlocks.h"
#include "Runtime/Director/Core/PlayableGraph.h"

namespace AnimationPosePlayableDetail
{
kinetra::HumanPoseMask FullHumanPoseMask()
{
    // Sets all bits of the three words, so no part of the human pose is left out.
    kinetra::HumanPoseMask mask;
    mask.word0 = mask.word1 = mask.word2 = ~0u;
    return mask;
}

const kinetra::HumanPoseMask& BodyMaskOf(const AnimationPassInput& input)
{
    // Built at the first call and kept for good, so the returned reference stays valid. A pass
    // without a body mask gets the full one.
    static const kinetra::HumanPoseMask s_Full = FullHumanPoseMask();
    return input.bodyMask != nullptr ? *input.bodyMask : s_Full;
}
} // namespace AnimationPosePlayableDetail

using namespace AnimationPosePlayableDetail;

AnimationPosePlayable::AnimationPosePlayable(PlayableGraph& graph) : AnimationPlayable(graph) {}

AnimationPosePlayable* AnimationPosePlayable::Create(PlayableGraph& graph)
{
    AnimationPosePlayable* playable = NewPagedObject<AnimationPosePlayable>(kMemDirector, graph);
    graph.AddPlayable(playable);
    return playable;
}

void AnimationPosePlayable::AllocateBindings(const AnimationBindingContext& context)
{
    // The allocated flag is read before the base class call. A repeated call while it is set keeps
    // the captured pose.
    if (!GetBindingsAllocated() && context.valueConstant != nullptr)
        m_Pose = kinetra::CreateAnimationPassResult(context.valueConstant, context.human, context.singleHumanPose,
                                                    m_Allocator);
    AnimationPlayable::AllocateBindings(context);
}

void AnimationPosePlayable::DeallocateBindings()
{
    // The pose goes back to the allocator it came from before the base class does its own release.
    if (m_Pose != nullptr)
        kinetra::DestroyAnimationPassResult(m_Pose, m_Allocator);
    m_Pose = nullptr;
    AnimationPlayable::DeallocateBindings();
}

void AnimationPosePlayable::CapturePoses(const AnimationBindingContext& context, kinetra::AnimationPassResult* result)
{
    // The request is cleared only when a copy was made. Asked for while there is no result or no
    // stored pose, it waits for a later capture.
    if (m_CaptureNextPose && result != nullptr && m_Pose != nullptr)
    {
        kinetra::CopyAnimationPassResult(*result, *m_Pose, context.human,
                                         AnimationPosePlayableDetail::FullHumanPoseMask());
        // Marks the root as written in the stored pose even if the captured result had not written
        // it, so playback hands the root on as written.
        if (context.hasRootBindings && m_Pose->m_Mask != nullptr)
            kinetra::SetValueArrayTransformMask(RootIndices(context), *m_Pose->m_Mask, true);
        m_CaptureNextPose = false;
    }
    AnimationPlayable::CapturePoses(context, result);
}

void AnimationPosePlayable::ProcessRootMotion(const AnimationBindingContext& context, const AnimationPassInput& input,
                                              AnimationPassOutput& output)
{
    kinetra::AnimationPassResult* result = output.result;
    if (m_Pose == nullptr || result == nullptr || m_Pose->m_Values == nullptr || result->m_Values == nullptr)
        return;
    if (input.rootMotionWanted && m_Pose->m_Motion != nullptr && result->m_Motion != nullptr)
        kinetra::CopyAnimationPassMotion(*m_Pose, *result, context.human, BodyMaskOf(input));
    if (context.hasRootBindings)
    {
        // The root's mask and values are copied here because ProcessAnimation leaves the root out.
        kinetra::CopyValueArrayTransformMask(RootIndices(context), *m_Pose->m_Mask, *result->m_Mask);
        kinetra::ValueArrayTransformCopy(RootIndices(context), *m_Pose->m_Values, *result->m_Values);
    }
    if (input.genericValuesWanted)
    {
        // Masks are merged, so floats the result already holds stay marked; only those the pose
        // has written are overwritten.
        kinetra::OrFloatValueArrayMask(*m_Pose->m_Mask, *result->m_Mask);
        kinetra::FloatValueArrayMaskedCopy(*m_Pose->m_Values, *result->m_Values, *m_Pose->m_Mask);
    }
    result->m_RootMotion = input.rootMotionWanted;
}

void AnimationPosePlayable::ProcessAnimation(const AnimationBindingContext& context, const AnimationPassInput& input,
                                             AnimationPassOutput& output)
{
    kinetra::AnimationPassResult* result = output.result;
    if (m_Pose == nullptr || result == nullptr || m_Pose->m_Values == nullptr || result->m_Values == nullptr)
        return;
    kinetra::OrValueArrayMask(*m_Pose->m_Mask, *result->m_Mask);
    // Clearing the root bits before the copy keeps the pose's root out of this pass. After the
    // copy the order would no longer protect the root values already in the result.
    if (context.hasRootBindings)
        kinetra::ClearValueArrayTransformMask(RootIndices(context), *result->m_Mask);
    kinetra::ValueArrayMaskedCopy(*m_Pose->m_Values, *result->m_Values, *result->m_Mask);
    if (context.human)
    {
        // The body mask limits which parts of the human pose are taken over, while the valid flag
        // is set for the whole result.
        kinetra::CopyAnimationPassHumanPoses(*m_Pose, *result, BodyMaskOf(input));
        result->m_HumanPoseValid = true;
        output.footIK = m_FootIK;
    }
}
