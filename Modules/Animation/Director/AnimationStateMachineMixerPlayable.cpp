#include "Modules/Animation/Director/AnimationStateMachineMixerPlayable.h"

#include "Modules/Animation/Director/AnimationBlendTreePlayable.h"
#include "Modules/Animation/Director/AnimationClipPlayable.h"
#include "Modules/Animation/Director/AnimationPosePlayable.h"
#include "Runtime/Allocator/AllocationFunctions.h"
#include "Runtime/Allocator/PagedBlocks.h"
#include "Runtime/Director/Core/PlayableGraph.h"

AnimationStateMachineMixerPlayable::AnimationStateMachineMixerPlayable(PlayableGraph& graph)
    : AnimationMixerPlayable(graph)
{
}

AnimationStateMachineMixerPlayable* AnimationStateMachineMixerPlayable::Create(PlayableGraph& graph)
{
    AnimationStateMachineMixerPlayable* playable = NewPagedObject<AnimationStateMachineMixerPlayable>(kMemDirector, graph);
    graph.AddPlayable(playable);
    return playable;
}

AnimationBlendTreePlayable* AnimationStateMachineMixerPlayable::GetStateTree(bool current) const
{
    AnimationPlayable* input = GetAnimationInput(current ? kCurrentInput : kNextInput);
    return input != nullptr ? input->AsBlendTreePlayable() : nullptr;
}

kinetra::StateBlendTreeInput* AnimationStateMachineMixerPlayable::GetStateInput(bool current)
{
    return GetStateTree(current);
}

AnimationPosePlayable* AnimationStateMachineMixerPlayable::GetPoseSlotInput() const
{
    AnimationPlayable* input = GetAnimationInput(m_PoseSlot);
    return input != nullptr ? input->AsPosePlayable() : nullptr;
}

void AnimationStateMachineMixerPlayable::SetSlotWeight(bool current, float weight)
{
    SetInputWeight(current ? kCurrentInput : kNextInput, weight);
}

void AnimationStateMachineMixerPlayable::RequestPoseCapture()
{
    if (AnimationPosePlayable* pose = GetPoseSlotInput())
        pose->SetCaptureNextPose(true);
}

void AnimationStateMachineMixerPlayable::Reconnect(Playable* first, Playable* second, Playable* third)
{
    Playable* const sources[kInputCount] = {first, second, third};
    for (int32_t i = 0; i < kInputCount && i < GetInputCount(); ++i)
        if (sources[i] != nullptr && GetInput(i).m_Source != nullptr)
            DisconnectInput(i);
    for (int32_t i = 0; i < kInputCount && i < GetInputCount(); ++i)
        if (sources[i] != nullptr)
            ConnectInternal(sources[i], this, 0, i);
}

void AnimationStateMachineMixerPlayable::Finish()
{
    if (GetInputCount() < kInputCount)
        return;
    Playable* const first = GetInput(kCurrentInput).m_Source;
    Playable* const next = GetInput(kNextInput).m_Source;
    Playable* const third = GetInput(kPoseInput).m_Source;
    if (m_PoseSlot == kCurrentInput)
    {
        // Interrupted: pose, next tree, old tree become next tree, old tree, pose.
        Reconnect(next, third, first);
        m_PoseSlot = kPoseInput;
        if (AnimationPosePlayable* pose = GetPoseSlotInput())
            pose->SetFootIK(false);
    }
    else
    {
        Reconnect(next, first, nullptr);
        if (AnimationBlendTreePlayable* old = GetStateTree(false))
            for (int32_t i = 0; i + 1 < old->GetInputCount(); ++i)
            {
                old->SetInputWeight(i, 0.0f);
                if (AnimationClipPlayable* clip = old->GetClipInput(i))
                    clip->SetClip(nullptr);
            }
    }
    SetInputWeight(kNextInput, 0.0f);
    SetInputWeight(kPoseInput, 0.0f);
}

void AnimationStateMachineMixerPlayable::Interrupt(bool holdFootIK, bool withoutMotion)
{
    if (GetInputCount() < kInputCount)
        return;
    m_InterruptedWithoutMotion = withoutMotion;
    Playable* const pose = GetInput(m_PoseSlot).m_Source;
    Playable* const current = GetInput(kCurrentInput).m_Source;
    if (AnimationPosePlayable* posePlayable = GetPoseSlotInput())
        posePlayable->SetFootIK(holdFootIK);
    if (m_PoseSlot != kCurrentInput)
    {
        const int32_t slot = m_PoseSlot;
        DisconnectInput(kCurrentInput);
        DisconnectInput(slot);
        ConnectInternal(pose, this, 0, kCurrentInput);
        ConnectInternal(current, this, 0, kPoseInput);
    }
    SetInputWeight(kPoseInput, 0.0f);
    m_PoseSlot = kCurrentInput;
}

void AnimationStateMachineMixerPlayable::SyncInterruption(bool interrupted, bool holdFootIK)
{
    if (m_PoseSlot == kCurrentInput && !interrupted)
        Finish();
    else if (m_PoseSlot != kCurrentInput && interrupted)
        Interrupt(holdFootIK, false);
}

void AnimationStateMachineMixerPlayable::CollectStateEvents(dynamic_array<AnimationClipEventInfo>& events, float weight,
                                                            const kinetra::StateMachineOutput& output, bool noEvents)
{
    for (const bool current : {true, false})
    {
        if (current && m_PoseSlot == kCurrentInput)
            continue;
        const float slotWeight = weight * GetInputWeight(current ? kCurrentInput : kNextInput);
        // Without events a tree only records the weight of a leaf at weight 0 under a weighted slot:
        // a slot without weight (the next slot outside a hand-over) has nothing to record.
        if (noEvents && !(slotWeight > 0.0f))
            continue;
        if (AnimationBlendTreePlayable* tree = GetStateTree(current))
            tree->CollectLeafEvents(events, slotWeight,
                                    current ? output.m_CurrentStateMessages : output.m_NextStateMessages, noEvents);
    }
}

bool AnimationStateMachineMixerPlayable::PlaysClipWithEvents() const
{
    for (int32_t i = 0; i < GetInputCount(); ++i)
    {
        AnimationPlayable* input = GetAnimationInput(i);
        AnimationBlendTreePlayable* tree = input != nullptr ? input->AsBlendTreePlayable() : nullptr;
        if (tree != nullptr && tree->PlaysClipWithEvents())
            return true;
    }
    return false;
}
