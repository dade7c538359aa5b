/*
 * Mixes the inputs of positive weight side by side into one result, as a weighted sum in which
 * input order gives no precedence. Both passes go through Blend, which gathers the active
 * children, runs each into one shared scratch result, adds that to the output by its weight, and
 * finally completes the sum with defaults. The scratch result, the per-value weights and a saved
 * mask exist only while bound. A lone input of weight 1 needs none of them and writes straight to
 * the output.
 */
#include "Modules/Animation/Director/AnimationMixerPlayable.h"

#include "Modules/Animation/kinetra/Human/HumanPose.h"
#include "Runtime/Allocator/AllocationFunctions.h"
#include "Runtime/Allocator/PagedBlocks.h"
#include "Runtime/Director/Core/PlayableGraph.h"

#include <algorithm>

using namespace kinetra;

namespace AnimationMixerPlayableDetail
{
// Gives the values EndBlend fills up with where the inputs' weights fall short. An additive pass
// gets null, because its values are offsets and a default pose must not be mixed into them.
// Otherwise the defaults of the pass win over those of the binding.
const ValueArray* CompletionDefaults(const AnimationBindingContext& context, const AnimationPassInput& input)
{
    if (input.additive)
        return nullptr;
    return input.defaultValues != nullptr ? input.defaultValues : context.defaultValues;
}
} // namespace AnimationMixerPlayableDetail

using namespace AnimationMixerPlayableDetail;

AnimationMixerPlayable::AnimationMixerPlayable(PlayableGraph& graph)
    : AnimationPlayable(graph), m_ActiveWeights(kMemAnimation), m_ActiveInputs(kMemAnimation)
{
}

AnimationMixerPlayable::~AnimationMixerPlayable()
{
    // The three binding objects go back through m_Allocator; the paged block behind the two lists
    // is separate and is released on its own.
    DeallocateBindings();
    PagedBlocks::Deallocate(m_ContributionBlock, kMemDirector);
}

AnimationMixerPlayable* AnimationMixerPlayable::Create(PlayableGraph& graph)
{
    AnimationMixerPlayable* playable = NewPagedObject<AnimationMixerPlayable>(kMemDirector, graph);
    graph.AddPlayable(playable);
    return playable;
}

// Makes room for one entry per input ahead of time, so the push_backs in Blend stay within
// capacity. A count that already fits returns at once, so the room never shrinks here.
void AnimationMixerPlayable::ReserveContributions()
{
    const size_t count = static_cast<size_t>(GetInputCount());
    if (count <= m_ActiveInputs.capacity() && count <= m_ActiveWeights.capacity())
        return;
    // Both lists in one paged block beside the playables: lists of their own, made when an animator
    // binds again after others freed theirs all over the heap, land in those holes, and every blend
    // reads them.
    void* block = PagedBlocks::Allocate(count * (sizeof(AnimationPlayable*) + sizeof(float)),
                                        alignof(AnimationPlayable*), kMemDirector);
    if (block == nullptr)
    {
        // With no paged block the lists simply grow in their own memory; only their placement
        // differs.
        m_ActiveWeights.reserve(count, true);
        m_ActiveInputs.reserve(count, true);
        return;
    }
    AnimationPlayable** inputs = static_cast<AnimationPlayable**>(block);
    // The pointers come first and the floats behind them, which keeps both aligned. For 3 inputs
    // and 8-byte pointers the block is 36 bytes, with the weights at 24.
    float* weights = reinterpret_cast<float*>(inputs + count);
    const size_t used = m_ActiveInputs.size();
    // The entries are copied out before the lists are wrapped anew, and the previous block is
    // released last, since the lists may still be reading from it until then.
    std::copy(m_ActiveInputs.begin(), m_ActiveInputs.end(), inputs);
    std::copy(m_ActiveWeights.begin(), m_ActiveWeights.end(), weights);
    m_ActiveInputs.wrap_external(inputs, inputs + count);
    m_ActiveInputs.resize_uninitialized(used);
    m_ActiveWeights.wrap_external(weights, weights + count);
    m_ActiveWeights.resize_uninitialized(used);
    PagedBlocks::Deallocate(m_ContributionBlock, kMemDirector);
    m_ContributionBlock = block;
}

void AnimationMixerPlayable::SetInputCount(int32_t count)
{
    AnimationPlayable::SetInputCount(count);
    ReserveContributions();
}

bool AnimationMixerPlayable::ConnectInput(Playable* source, int32_t index, int32_t sourcePort)
{
    const bool connected = AnimationPlayable::ConnectInput(source, index, sourcePort);
    if (connected)
        ReserveContributions();
    return connected;
}

// Makes a single scratch result however many inputs there are, as each input is added to the
// output before the next one runs. Does nothing when already bound.
void AnimationMixerPlayable::AllocateBindings(const AnimationBindingContext& context)
{
    if (GetBindingsAllocated())
        return;
    m_Weights = CreateValueArrayWeight(context.valueConstant, m_Allocator);
    m_RootMotionMask = CreateValueArrayMask(context.valueConstant, m_Allocator);
    m_InputState = CreateAnimationPassResult(context.valueConstant, context.human, context.singleHumanPose, m_Allocator);
    AnimationPlayable::AllocateBindings(context);
}

void AnimationMixerPlayable::DeallocateBindings()
{
    if (!GetBindingsAllocated())
        return;
    DestroyValueArrayWeight(m_Weights, m_Allocator);
    DestroyValueArrayMask(m_RootMotionMask, m_Allocator);
    DestroyAnimationPassResult(m_InputState, m_Allocator);
    // Set to null so that no pointer to a destroyed object remains until the next binding makes
    // new ones.
    m_Weights = nullptr;
    m_RootMotionMask = nullptr;
    m_InputState = nullptr;
    AnimationPlayable::DeallocateBindings();
}

void AnimationMixerPlayable::ProcessRootMotion(const AnimationBindingContext& context, const AnimationPassInput& input,
                                               AnimationPassOutput& output)
{
    Blend(Pass::kRootMotion, context, input, output);
}

void AnimationMixerPlayable::ProcessAnimation(const AnimationBindingContext& context, const AnimationPassInput& input,
                                              AnimationPassOutput& output)
{
    Blend(Pass::kAnimation, context, input, output);
}

// The active lists are rebuilt on each call, so changed weights, connections and delays take
// effect at the next pass without a rebind.
void AnimationMixerPlayable::Blend(Pass pass, const AnimationBindingContext& context, const AnimationPassInput& input,
                                   AnimationPassOutput& output)
{
    m_ActiveInputs.clear();
    m_ActiveWeights.clear();
    for (int32_t i = 0; i < GetInputCount(); ++i)
    {
        const float weight = GetInputWeight(i);
        // The negated test also drops a NaN weight, which would otherwise spoil the weight sum and
        // all values blended with it.
        if (!(weight > 0.0f))
            continue;
        AnimationPlayable* child = GetAnimationInput(i);
        if (child == nullptr || child->GetDelay() > 0.0)
            continue;
        m_ActiveInputs.push_back(child);
        m_ActiveWeights.push_back(weight);
    }
    if (m_ActiveInputs.empty())
    {
        ProcessEmpty(pass, context, input, output);
        return;
    }
    auto run = [pass, &context, &input](AnimationPlayable& child, AnimationPassOutput& into) {
        if (pass == Pass::kRootMotion)
            child.ProcessRootMotion(context, input, into);
        else
            child.ProcessAnimation(context, input, into);
    };
    // Only a weight of exactly 1 may skip the blend. A lone input at 0.5 has to go through it, so
    // that EndBlend can make up for the missing weight.
    if (m_ActiveInputs.size() == 1 && m_ActiveWeights[0] == 1.0f)
    {
        run(*m_ActiveInputs[0], output);
        return;
    }
    // Blending needs the records of a binding; before one the mixer animates nothing.
    if (!GetBindingsAllocated())
    {
        ProcessEmpty(pass, context, input, output);
        return;
    }
    BeginBlend(pass, context, input, output);
    // The per-value weights add up across the inputs of one run, so they must start from zero each
    // time.
    ClearValueArrayWeight(*m_Weights);
    SetValueArrayMask(*m_InputState->m_Mask, false);
    float weightSum = 0.0f;
    for (size_t i = 0; i < m_ActiveInputs.size(); ++i)
    {
        // A new output for each input, so IK flags set by one child are not taken for those of the
        // next. The result behind it is shared, so it has to be accumulated before the loop goes
        // on.
        AnimationPassOutput scratch;
        scratch.result = m_InputState;
        run(*m_ActiveInputs[i], scratch);
        AccumulateInput(pass, context, input, scratch, output, m_ActiveWeights[i]);
        // One total for the motion and human poses, which are finished as a whole; the values have
        // their own weights in m_Weights, since not all inputs write the same ones. Inputs of 0.25
        // and 0.5 give 0.75.
        weightSum += m_ActiveWeights[i];
    }
    EndBlend(pass, context, input, output, weightSum);
}

// Marks the output as holding nothing for this pass. The root motion pass clears only the flags it
// is responsible for, the root transform's and, if wanted, the floats', while the animation pass
// clears the whole mask and resets the human poses.
void AnimationMixerPlayable::ProcessEmpty(Pass pass, const AnimationBindingContext& context,
                                          const AnimationPassInput& input, AnimationPassOutput& output)
{
    AnimationPassResult& result = *output.result;
    if (pass == Pass::kRootMotion)
    {
        if (context.hasRootBindings)
            ClearValueArrayTransformMask(RootIndices(context), *result.m_Mask);
        if (input.genericValuesWanted)
            SetFloatValueArrayMask(*result.m_Mask, false);
        ResetAnimationPassMotion(result);
        return;
    }
    SetValueArrayMask(*result.m_Mask, false);
    ResetAnimationPassHumanPoses(result);
}

void AnimationMixerPlayable::BeginBlend(Pass pass, const AnimationBindingContext& context,
                                        const AnimationPassInput& input, AnimationPassOutput& output)
{
    AnimationPassResult& result = *output.result;
    if (pass == Pass::kRootMotion)
    {
        if (input.rootMotionWanted && result.m_Motion != nullptr)
            ClearMotionRecordForBlend(*result.m_Motion, context.human);
        if (context.hasRootBindings)
            ClearValueArrayTransformMask(RootIndices(context), *result.m_Mask);
        if (input.genericValuesWanted)
            SetFloatValueArrayMask(*result.m_Mask, false);
        return;
    }
    // Keeps the float flags already in the output, which the root motion pass may have set, before
    // the next step clears the whole mask. EndBlend puts them back.
    if (input.genericValuesWanted)
        CopyFloatValueArrayMask(*result.m_Mask, *m_RootMotionMask);
    SetValueArrayMask(*result.m_Mask, false);
    if (context.human)
    {
        // Accumulation adds onto what is there, so the poses have to be cleared for a blend first.
        // Either pose may be absent.
        if (result.m_HumanPose != nullptr)
            ClearHumanPoseForBlend(*result.m_HumanPose);
        if (result.m_SecondHumanPose != nullptr)
            ClearHumanPoseForBlend(*result.m_SecondHumanPose);
    }
}

// Adds one input's scratch result to the output and to m_Weights. It relies on BeginBlend having
// cleared the sums, and the output is not complete until EndBlend has run.
void AnimationMixerPlayable::AccumulateInput(Pass pass, const AnimationBindingContext& context,
                                             const AnimationPassInput& input, const AnimationPassOutput& scratch,
                                             AnimationPassOutput& output, float weight)
{
    AnimationPassResult& result = *output.result;
    const AnimationPassResult& from = *scratch.result;
    if (pass == Pass::kRootMotion)
    {
        result.m_RootMotion |= from.m_RootMotion;
        if (input.rootMotionWanted && result.m_Motion != nullptr && from.m_Motion != nullptr)
            AccumulateMotionRecord(*result.m_Motion, *from.m_Motion, weight, context.human, input.bodyMask);
        if (context.hasRootBindings)
            ValueArrayTransformAccumulate(RootIndices(context), *from.m_Values, *from.m_Mask, *result.m_Values,
                                          *result.m_Mask, *m_Weights, weight);
        if (input.genericValuesWanted)
            FloatValueArrayAccumulate(*from.m_Values, *from.m_Mask, *result.m_Values, *result.m_Mask, *m_Weights,
                                      weight);
        return;
    }
    ValueArrayAccumulate(*from.m_Values, *from.m_Mask, *result.m_Values, *result.m_Mask, *m_Weights, weight);
    if (context.human)
    {
        // One input asking for IK is enough, whatever its weight; flags are joined, not weighted.
        output.footIK |= scratch.footIK;
        output.playableIK |= scratch.playableIK;
        result.m_HumanPoseValid |= from.m_HumanPoseValid;
        if (result.m_HumanPose != nullptr && from.m_HumanPose != nullptr)
            AccumulateHumanPose(*result.m_HumanPose, *from.m_HumanPose, weight);
        if (result.m_SecondHumanPose != nullptr && from.m_SecondHumanPose != nullptr)
            AccumulateHumanPose(*result.m_SecondHumanPose, *from.m_SecondHumanPose, weight);
    }
}

// Turns the sums into final values, once all inputs are in. The null that CompletionDefaults
// returns for an additive pass is handed on as it is.
void AnimationMixerPlayable::EndBlend(Pass pass, const AnimationBindingContext& context,
                                      const AnimationPassInput& input, AnimationPassOutput& output, float weightSum)
{
    AnimationPassResult& result = *output.result;
    const ValueArray* defaults = CompletionDefaults(context, input);
    if (pass == Pass::kRootMotion)
    {
        if (context.hasRootBindings)
            ValueArrayTransformCompleteWithDefaults(RootIndices(context), defaults, *result.m_Mask, *m_Weights,
                                                    *result.m_Values);
        if (input.genericValuesWanted)
            FloatValueArrayCompleteWithDefaults(defaults, *result.m_Mask, *m_Weights, *result.m_Values);
        if (input.rootMotionWanted && result.m_Motion != nullptr)
            FinishMotionRecordBlend(*result.m_Motion, weightSum, context.human);
        return;
    }
    ValueArrayCompleteWithDefaults(defaults, *result.m_Mask, *m_Weights, *result.m_Values);
    if (input.genericValuesWanted)
    {
        // Joined only after the completion, so that it works with the flags of this pass alone. A
        // float flagged in the root motion pass but written by no input here, say saved[2] true
        // and flags[2] false, still leaves the mixer flagged.
        bool* flags = result.m_Mask->m_FloatValues.Get();
        const bool* saved = m_RootMotionMask->m_FloatValues.Get();
        for (uint32_t i = 0; i < result.m_Mask->m_FloatCount; ++i)
            flags[i] = flags[i] || saved[i];
    }
    if (context.human)
    {
        // The poses carry no weight for each value, so the total over all active inputs is used
        // for both.
        if (result.m_HumanPose != nullptr)
            FinishHumanPoseBlend(*result.m_HumanPose, weightSum);
        if (result.m_SecondHumanPose != nullptr)
            FinishHumanPoseBlend(*result.m_SecondHumanPose, weightSum);
    }
}
