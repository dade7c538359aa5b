/*
 * Runs a blend tree state as a row of clip inputs in leaf order with the pose input at the last
 * index. Binding gives the leaves their clips and counts them; each update then evaluates the tree
 * into input weights and moves the weighted leaves in time. The time step skips inputs of weight
 * 0, so it relies on weights that are already set. Loops over the leaves stop one short of the
 * input count to leave the pose input out.
 */
#include "Modules/Animation/Director/AnimationBlendTreePlayable.h"

#include "Modules/Animation/Assets/AnimationClip.h"
#include "Modules/Animation/Director/AnimationClipPlayable.h"
#include "Modules/Animation/Director/AnimationPosePlayable.h"
#include "Runtime/Allocator/AllocationFunctions.h"
#include "Runtime/Allocator/PagedBlocks.h"
#include "Runtime/Director/Core/PlayableGraph.h"

using namespace kinetra;

namespace AnimationBlendTreePlayableDetail
{
// The state's half of a leaf's cycle offset: a mirrored state plays its leaves half a cycle on.
constexpr float kMirroredCycleOffset = 0.5f;
} // namespace AnimationBlendTreePlayableDetail

using namespace AnimationBlendTreePlayableDetail;

AnimationBlendTreePlayable::AnimationBlendTreePlayable(PlayableGraph& graph) : AnimationMixerPlayable(graph) {}

AnimationBlendTreePlayable* AnimationBlendTreePlayable::Create(PlayableGraph& graph)
{
    AnimationBlendTreePlayable* playable = NewPagedObject<AnimationBlendTreePlayable>(kMemDirector, graph);
    graph.AddPlayable(playable);
    return playable;
}

void AnimationBlendTreePlayable::CreateBlendTreeInputs(int32_t count)
{
    // Makes room for the clip inputs only. Until the pose input is connected behind them, the last
    // clip input sits where the leaf loops stop and is left out by them.
    SetInputCount(count);
    for (int32_t i = 0; i < count; ++i)
    {
        AnimationClipPlayable* clip = AnimationClipPlayable::Create(GetGraph(), nullptr);
        ConnectInternal(clip, this, 0, i);
        SetInputWeight(i, 0.0f);
    }
}

AnimationClipPlayable* AnimationBlendTreePlayable::GetClipInput(int32_t index) const
{
    AnimationPlayable* input = GetAnimationInput(index);
    return input != nullptr ? input->AsClipPlayable() : nullptr;
}

void AnimationBlendTreePlayable::CollectLeafEvents(dynamic_array<AnimationClipEventInfo>& events, float w,
                                                   int32_t messages, bool noEvents)
{
    for (int32_t j = 0; j + 1 < GetInputCount(); ++j)
    {
        const float v = GetInputWeight(j);
        // With noEvents there is nothing to collect, so only the inputs whose last event weight
        // must be kept up go further.
        if (noEvents && !(v == 0.0f && w > 0.0f))
            continue;
        AnimationClipPlayable* clip = GetClipInput(j);
        if (clip == nullptr)
            continue;
        // A silent leaf of a playing tree remembers w, so a later rise of its own weight is not
        // taken for a start: with w 0.8 and a leaf going from 0 to 0.5, the last weight is 0.8 and
        // becameActive stays false. On a state exit the leaf gets weight 0 instead, which marks it
        // as becoming inactive.
        if (v == 0.0f && w > 0.0f)
            clip->SetLastEventWeight(w);
        else if (v != 0.0f && (w * v != 0.0f || (messages & (kMessageStateEnter | kMessageStateExit)) != 0))
            clip->CollectAnimationEvents(events, (messages & kMessageStateExit) != 0 ? 0.0f : w * v);
    }
}

bool AnimationBlendTreePlayable::PlaysClipWithEvents() const
{
    // Weights play no part here, so the answer holds while the blend changes and only depends on
    // the bound clips.
    for (int32_t j = 0; j + 1 < GetInputCount(); ++j)
    {
        const AnimationClipPlayable* clip = GetClipInput(j);
        if (clip != nullptr && clip->GetClip() != nullptr && !clip->GetClip()->GetEvents().empty())
            return true;
    }
    return false;
}

void AnimationBlendTreePlayable::ClearLeafWeights()
{
    for (int32_t i = 0; i < GetInputCount(); ++i)
        SetInputWeight(i, 0.0f);
}

void AnimationBlendTreePlayable::BindBlendTreeLeaves(const BlendTreeConstant* tree, const StateConstant* state,
                                                     const StateMachineClipList* clips)
{
    // Without a tree or a state the earlier binding stays whole, and the revision does not move.
    if (tree == nullptr || state == nullptr)
        return;
    const int32_t leafInputs = GetInputCount() - 1;
    uint32_t bound = 0;
    for (uint32_t n = 0; n < tree->m_NodeCount; ++n)
    {
        const BlendTreeNodeConstant* node = tree->m_NodeArray[n].Get();
        // Inner nodes take no input. For a root with two leaf children, the root is skipped, the
        // children get inputs 0 and 1, and bound ends at 2.
        if (node == nullptr || node->m_ChildCount != 0 || !node->IsLeaf())
            continue;
        AnimationClipPlayable* input = GetClipInput(static_cast<int32_t>(bound));
        if (input != nullptr)
        {
            input->SetClip(clips != nullptr ? clips->ClipAt(static_cast<int32_t>(node->m_ClipID)) : nullptr);
            input->m_StateInfo.nameHash = static_cast<int32_t>(state->m_NameID);
            input->m_StateInfo.pathHash = static_cast<int32_t>(state->m_PathID);
            input->m_StateInfo.fullPathHash = static_cast<int32_t>(state->m_FullPathID);
            input->m_StateInfo.tagHash = static_cast<int32_t>(state->m_TagID);
            input->m_StateInfo.loop = state->m_Loop ? 1 : 0;
        }
        // Counts the leaf even when its input is no clip playable, so that input index and leaf
        // order stay in step.
        ++bound;
    }
    m_LeafCount = bound;
    // Inputs beyond this tree's leaves would otherwise keep the clips of an earlier binding. With
    // 5 leaf inputs and 2 leaves, inputs 2 to 4 are emptied.
    for (int32_t i = static_cast<int32_t>(bound); i < leafInputs; ++i)
        if (AnimationClipPlayable* surplus = GetClipInput(i))
            surplus->SetClip(nullptr);
    m_IKOnFeet = state->m_IKOnFeet;
    m_WriteDefaultValues = state->m_WriteDefaultValues;
    m_Speed = state->m_Speed;
    // Part of GetInputsRevision, so a new binding shows there even when no input changed.
    ++m_LeafBindings;
}

bool AnimationBlendTreePlayable::UpdateBlendTreeTimes(float length, float speedMultiplier, bool timeFromParameter,
                                                      float time, float stateNormalizedTime,
                                                      float previousStateNormalizedTime)
{
    bool weighted = false;
    for (int32_t i = 0; i + 1 < GetInputCount(); ++i)
    {
        const float weight = GetInputWeight(i);
        AnimationClipPlayable* child = weight != 0.0f ? GetClipInput(i) : nullptr;
        if (child == nullptr || child->GetClip() == nullptr)
            continue;
        child->SetApplyFootIK(m_IKOnFeet);
        if (timeFromParameter)
        {
            // Shifts the last parameter time into the previous one. Going from 0.2 to 0.3 gives
            // the span 0.2 to 0.3; if the parameter then rests at 0.3, the next update makes both
            // 0.3 and the span is empty.
            if (child->m_PreviousNormalizedTimeOverride != time)
            {
                child->m_PreviousNormalizedTimeOverride = child->m_NormalizedTimeOverride;
                child->m_NormalizedTimeOverride = time;
            }
        }
        else
            child->m_PreviousNormalizedTimeOverride = -1.0f;
        const auto [start, stop] = child->GetClip()->GetRange();
        const float clipLength = stop - start;
        // SetTime stores the time it replaces as the previous time, so the state's own previous
        // time must be set after it. A clip of 2 seconds at time 0.25 is set to 0.5 seconds.
        child->SetTime(static_cast<double>(clipLength * time));
        child->SetPreviousTime(clipLength * previousStateNormalizedTime);
        child->m_StateTransition = m_StateTransition;
        child->m_WriteDefaultValues = m_WriteDefaultValues;
        child->m_StateInfo.normalizedTime = stateNormalizedTime;
        child->m_StateInfo.length = length;
        child->m_StateInfo.speed = m_Speed;
        child->m_StateInfo.speedMultiplier = speedMultiplier;
        weighted |= weight > 0.0f;
    }
    return weighted;
}

void AnimationBlendTreePlayable::SetPoseInputActive(bool active)
{
    const int32_t pose = GetInputCount() - 1;
    // Without inputs the index would be -1.
    if (pose < 0)
        return;
    SetInputWeight(pose, active ? 1.0f : 0.0f);
    if (active)
        if (AnimationPlayable* input = GetAnimationInput(pose))
        {
            input->SetCaptureRequested(true);
            if (AnimationPosePlayable* posePlayable = input->AsPosePlayable())
                posePlayable->SetCaptureNextPose(true);
        }
}

void AnimationBlendTreePlayable::ApplyBlendTreeWeights(const BlendTreeConstant& tree, const BlendTreeInput& parameters,
                                                       BlendTreeOutput& output, BlendTreeWorkspace& workspace,
                                                       const BlendTreeClipLengths& clips, bool mirror,
                                                       float cycleOffset)
{
    EvaluateBlendTree(tree, parameters, output, workspace, clips);
    // The leaves come in input order; every input between them, and the pose input, ends at 0. A weight
    // is written only where it changes: from one update to the next most stay as they were.
    const int32_t inputs = GetInputCount();
    // The first input not yet written. With 5 inputs and leaves at 1 and 3, the loop zeroes 0,
    // weights 1, zeroes 2 and weights 3, and the last loop zeroes 4.
    int32_t input = 0;
    const auto keep = [this](int32_t index, float weight)
    {
        if (GetInputWeight(index) != weight)
            SetInputWeight(index, weight);
    };
    for (uint32_t e = 0; e < output.m_LeafCount && e < m_LeafCount; ++e)
    {
        const BlendTreeLeaf& leaf = output.m_Leaves[e];
        if (leaf.m_ClipIndex == -1)
            break;
        for (; input < leaf.m_LeafIndex && input < inputs; ++input)
            keep(input, 0.0f);
        keep(leaf.m_LeafIndex, leaf.m_Weight);
        input = leaf.m_LeafIndex + 1;
        if (AnimationClipPlayable* child = GetClipInput(leaf.m_LeafIndex))
        {
            child->m_ClipSpeed = m_Speed * leaf.m_RateFactor;
            // Two mirrors cancel out: a mirrored leaf in a mirrored state plays unmirrored.
            child->m_PlaybackMirror = leaf.m_Mirror != mirror;
            // A leaf offset of 0.1 in a mirrored state with offset 0.2 gives 0.1 + 0.2 + 0.5 =
            // 0.8.
            child->m_ExtraCycleOffset = leaf.m_CycleOffset + cycleOffset + (mirror ? kMirroredCycleOffset : 0.0f);
        }
    }
    for (; input < inputs; ++input)
        keep(input, 0.0f);
}

uint32_t AnimationBlendTreePlayable::CountWeightedInputs() const
{
    // Counts the pose input too, unlike the leaf loops.
    uint32_t count = 0;
    for (int32_t i = 0; i < GetInputCount(); ++i)
        if (GetInputWeight(i) != 0.0f)
            ++count;
    return count;
}
