/*
 * Evaluates an animator's outputs for one pass and layers their results by weight. The request is
 * filled first; then each root runs in list order, either straight into the caller's result or
 * through a scratch record into an accumulated one that is laid over the caller's result at the
 * end. The request changes along the way: from the second evaluated root on, its default values
 * point at the accumulated blend. The value masks tie the steps together, being cleared before a
 * root runs and completed from the defaults after it.
 */
#include "Modules/Animation/Director/AnimationOutputEvaluation.h"

#include "Modules/Animation/Director/AnimationPlayable.h"
#include "Modules/Animation/kinetra/Avatar.h"
#include "Modules/Animation/kinetra/SkeletonPose.h"

namespace AnimationOutputEvaluationCpp
{
using namespace kinetra;

template <class Visit> void ForEachMaskGroup(ValueArrayMask& mask, Visit visit)
{
    visit(mask.m_PositionValues.Get(), mask.m_PositionCount);
    visit(mask.m_QuaternionValues.Get(), mask.m_QuaternionCount);
    visit(mask.m_ScaleValues.Get(), mask.m_ScaleCount);
    visit(mask.m_FloatValues.Get(), mask.m_FloatCount);
    visit(mask.m_IntValues.Get(), mask.m_IntCount);
}

// Ignores an index outside the array, including the -1 a context holds for an unbound value, so
// callers need no test of their own.
void SetFlag(bool* flags, uint32_t count, int32_t index, bool value)
{
    if (index >= 0 && static_cast<uint32_t>(index) < count)
        flags[index] = value;
}

// Without root bindings or a wanted generic float the root pass yields motion only, and clearing
// and completing its value arrays is skipped.
bool RootPassTouchesValues(const AnimationBindingContext& context, const AnimationPassInput& input)
{
    return context.hasRootBindings || input.genericValuesWanted;
}

// Requested values the pass left unwritten take the context's defaults; the mask then marks what was
// written or not requested.
void Finish(const AnimationBindingContext& context, const AnimationPassInput& input, AnimationPassResult& result)
{
    FillUnwrittenValues(context.defaultValues, *input.requestedMask, *result.m_Values, *result.m_Mask);
}

float4 Lerp(const float4& a, const float4& b, float w)
{
    return float4{a.x + (b.x - a.x) * w, a.y + (b.y - a.y) * w, a.z + (b.z - a.z) * w, a.w + (b.w - a.w) * w};
}

// The motion of source laid over target at weight: translations and gravity weight interpolate,
// rotations interpolate along the shorter arc and are normalised.
void BlendMotion(const MotionRecord& source, MotionRecord& target, float w)
{
    target.m_DeltaX.t = Lerp(target.m_DeltaX.t, source.m_DeltaX.t, w);
    float4 q = source.m_DeltaX.q;
    const float4& p = target.m_DeltaX.q;
    // q and -q are the same rotation. With a negative dot product the plain interpolation would
    // take the long way round, and nearly opposite quaternions would almost cancel before they are
    // normalised, so the source's sign is flipped first.
    if (p.x * q.x + p.y * q.y + p.z * q.z + p.w * q.w < 0.0f)
        q = float4{-q.x, -q.y, -q.z, -q.w};
    target.m_DeltaX.q = Normalize(Lerp(p, q, w));
    target.m_GravityWeight += (source.m_GravityWeight - target.m_GravityWeight) * w;
    target.m_TargetX.t = Lerp(target.m_TargetX.t, source.m_TargetX.t, w);
    target.m_TargetX.q = Normalize(Lerp(target.m_TargetX.q, source.m_TargetX.q, w));
}

void BlendRootMotionPass(const AnimationBindingContext& context, const AnimationPassInput& input,
                         const AnimationPassOutput& source, AnimationPassOutput& target, float w)
{
    const AnimationPassResult& from = *source.result;
    AnimationPassResult& to = *target.result;
    const ValueArray& defaults = input.defaultValues != nullptr ? *input.defaultValues : *context.defaultValues;
    // An additive layer adds no motion here; its root values and floats can still be blended
    // below.
    if (input.rootMotionWanted && !input.additive && from.m_RootMotion)
        BlendMotion(*from.m_Motion, *to.m_Motion, w);
    to.m_RootMotion = to.m_RootMotion || from.m_RootMotion;
    // A missing body mask counts as one that includes the root.
    const bool rootBodyPart = input.bodyMask == nullptr || input.bodyMask->Get(kMaskRootBit);
    // The root transform is left out in just one case: motion goes into the values, the rig is
    // human and the body mask excludes the root.
    if (context.hasRootBindings && !(input.motionToValues && context.human && !rootBodyPart))
        ValueArrayTransformLayerBlend(RootIndices(context), defaults, *from.m_Values, *from.m_Mask, input.additive,
                                      *to.m_Values, *to.m_Mask, w);
    if (!input.genericValuesWanted)
        return;
    // Only the generic floats: base is the target's own value where it has one, else the default.
    dynamic_array<bool> had(kMemTempAlloc);
    // The flags are copied before they are cleared. The loop below marks only what this layer
    // supplies, yet it must still know which target floats already held a value to blend from.
    had.assign(to.m_Mask->m_FloatValues.Get(), to.m_Mask->m_FloatValues.Get() + to.m_Mask->m_FloatCount);
    for (uint32_t i = 0; i < to.m_Mask->m_FloatCount; ++i)
        to.m_Mask->m_FloatValues[i] = false;
    for (uint32_t i = 0; i < from.m_Mask->m_FloatCount && i < to.m_Mask->m_FloatCount; ++i)
    {
        if (!from.m_Mask->m_FloatValues[i])
            continue;
        const float v = from.m_Values->m_FloatValues[i];
        const float base = had[i] ? to.m_Values->m_FloatValues[i] : defaults.m_FloatValues[i];
        // With v 10, weight 0.25 and base 2, an additive layer gives 10 * 0.25 + 2 = 4.5 and an
        // overriding one 2.5 + 0.75 * 2 = 4. An overriding layer of weight 1 or more replaces the
        // base outright.
        to.m_Values->m_FloatValues[i] = input.additive ? v * w + base : w < 1.0f ? v * w + (1.0f - w) * base : v;
        to.m_Mask->m_FloatValues[i] = true;
    }
}

void BlendAnimationPass(const AnimationBindingContext& context, const AnimationPassInput& input,
                        const AnimationPassOutput& source, AnimationPassOutput& target, float w)
{
    const AnimationPassResult& from = *source.result;
    AnimationPassResult& to = *target.result;
    const ValueArray& defaults = input.defaultValues != nullptr ? *input.defaultValues : *context.defaultValues;
    if (context.human)
    {
        // The IK flags join whatever the weight is: a source of weight 0 that sets one still turns
        // it on for the target.
        target.footIK = target.footIK || source.footIK;
        target.playableIK = target.playableIK || source.playableIK;
        if (from.m_HumanPoseValid && from.m_HumanPose != nullptr && to.m_HumanPose != nullptr)
        {
            // The pose of the later output wins in proportion to its weight.
            HumanPose& pose = *to.m_HumanPose;
            const HumanPose& layer = *from.m_HumanPose;
            // The first valid pose is taken whole, even at weight 0.3, because the target has
            // nothing to mix it with. A later one at 0.3 leaves 0.7 of what is there.
            const float base = to.m_HumanPoseValid ? 1.0f - w : 0.0f;
            const float layerWeight = to.m_HumanPoseValid ? w : 1.0f;
            for (uint32_t i = 0; i < kBodyMuscleCount; ++i)
                pose.m_DoFArray[i] = pose.m_DoFArray[i] * base + layer.m_DoFArray[i] * layerWeight;
            pose.m_RootX.t = Lerp(pose.m_RootX.t, layer.m_RootX.t, layerWeight);
            pose.m_RootX.q = Normalize(Lerp(pose.m_RootX.q, layer.m_RootX.q, layerWeight));
            to.m_HumanPoseValid = true;
        }
    }
    ValueArrayLayerBlend(defaults, *from.m_Values, *from.m_Mask, input.additive, *to.m_Values, *to.m_Mask, w);
}

void Blend(AnimationPass pass, const AnimationBindingContext& context, const AnimationPassInput& input,
           const AnimationPassOutput& source, AnimationPassOutput& target, float w)
{
    if (pass == AnimationPass::kRootMotion)
        BlendRootMotionPass(context, input, source, target, w);
    else
        BlendAnimationPass(context, input, source, target, w);
}

// Clears the record so that its mask speaks for this pass alone. The root pass leaves the mask
// alone when no values are touched, and human poses are reset only for a human rig in the
// animation pass.
void Prepare(AnimationPass pass, const AnimationBindingContext& context, const AnimationPassInput& input,
             AnimationPassOutput& output)
{
    AnimationPassResult& result = *output.result;
    if (pass == AnimationPass::kRootMotion)
    {
        ResetAnimationPassMotion(result);
        if (RootPassTouchesValues(context, input))
            SetValueArrayMask(*result.m_Mask, false);
        return;
    }
    SetValueArrayMask(*result.m_Mask, false);
    if (context.human)
        ResetAnimationPassHumanPoses(result);
}
} // namespace AnimationOutputEvaluationCpp

void InitializePassInput(AnimationPass pass, const AnimationBindingContext& context, kinetra::AvatarInput* avatarInput,
                         bool rootMotionWanted, AnimationPassInput& input)
{
    using namespace AnimationOutputEvaluationCpp;
    const bool rootPass = pass == AnimationPass::kRootMotion;
    kinetra::ValueArrayMask& mask = *input.requestedMask;
    // The two passes start from opposite masks and flip the same entries. With a root position
    // index of 3, the root pass requests position 3 and no other, and the animation pass requests
    // every position but 3.
    kinetra::SetValueArrayMask(mask, !rootPass);
    SetFlag(mask.m_PositionValues.Get(), mask.m_PositionCount, context.rootPositionIndex, rootPass);
    SetFlag(mask.m_QuaternionValues.Get(), mask.m_QuaternionCount, context.rootRotationIndex, rootPass);
    SetFlag(mask.m_ScaleValues.Get(), mask.m_ScaleCount, context.rootScaleIndex, rootPass);
    input.genericValuesWanted = false;
    if (context.gravityWeightIndex >= 0)
    {
        SetFlag(mask.m_FloatValues.Get(), mask.m_FloatCount, context.gravityWeightIndex, rootPass);
        // Only the root pass with a bound gravity weight asks for generic floats; the animation
        // pass gets its floats through the mask.
        input.genericValuesWanted = rootPass;
    }
    input.avatarInput = avatarInput;
    input.additive = false;
    if (input.bodyMask != nullptr)
        *input.bodyMask = kinetra::FullHumanPoseMask();
    input.currentValues = nullptr;
    input.defaultValues = nullptr;
    input.rootMotionWanted = rootMotionWanted;
    input.motionToValues = false;
}

bool OutputsMayMoveRoot(const AnimationBindingContext& context, const dynamic_array<AnimationOutputEntry>& entries)
{
    // These rigs are answered without looking at the entries, so no bindings are rebuilt on this
    // path.
    if (context.human || (context.avatar != nullptr && context.avatar->m_RootMotionBoneIndex != -1))
        return true;
    for (const AnimationOutputEntry& entry : entries)
    {
        AnimationPlayable* root = entry.root;
        if (root == nullptr)
            continue;
        // Read before the rebuild, which clears these very flags. A rebuilt subtree is walked
        // afresh below instead of trusting its cached answer.
        const bool rebuilt =
            root->GetRebindRequested() || root->GetDescendantRebindRequested() || !root->GetBindingsAllocated();
        if (rebuilt)
            root->ReallocateSubtree(context);
        // The first mover ends the search and later entries may keep outdated bindings;
        // EvaluateAnimationOutputs makes the same check before it runs a root.
        if (rebuilt ? root->RefreshSubtreeMayMoveRoot() : root->SubtreeMayMoveRoot())
            return true;
    }
    return false;
}

void EvaluateAnimationOutputs(AnimationPass pass, const AnimationBindingContext& context, AnimationPassInput& input,
                              AnimationPassOutput& output, const dynamic_array<AnimationOutputEntry>& entries)
{
    using namespace AnimationOutputEvaluationCpp;
    // The weight must be exactly 1: a lone output at 0.99 takes the blending path, so that the
    // defaults can show through.
    const bool single = entries.size() == 1 && entries[0].weight == 1.0f;
    kinetra::memory::HeapAllocator allocator(kMemTempJobAlloc);
    AnimationPassOutput current;
    AnimationPassOutput accumulated;
    if (!single)
    {
        current.result = CreateAnimationPassResult(context.valueConstant, context.human, context.singleHumanPose,
                                                   allocator);
        accumulated.result = CreateAnimationPassResult(context.valueConstant, context.human, context.singleHumanPose,
                                                       allocator);
        // The accumulated record starts with the default values but an empty mask: it can serve as
        // a fallback for everything while still counting as unwritten.
        SetValueArrayMask(*accumulated.result->m_Mask, false);
        if (context.defaultValues != nullptr)
            ValueArrayCopy(*context.defaultValues, *accumulated.result->m_Values);
    }
    bool first = true;
    for (const AnimationOutputEntry& entry : entries)
    {
        AnimationPlayable* root = entry.root;
        if (root == nullptr)
            continue;
        input.streamMode = entry.streamMode;
        if (root->GetRebindRequested() || root->GetDescendantRebindRequested() || !root->GetBindingsAllocated())
            root->ReallocateSubtree(context);
        // A capture is answered in the root pass only, once the bindings exist and before the root
        // is evaluated.
        if (pass == AnimationPass::kRootMotion && root->GetCaptureRequested())
            root->CapturePoses(context, nullptr);
        // Null selects the context's defaults. Entries without a root do not count as the first.
        if (!single)
            input.defaultValues = first ? nullptr : accumulated.result->m_Values;
        first = false;
        AnimationPassOutput& target = single ? output : current;
        // Any other stream mode hands the root the record as it stands, flags included.
        if (input.streamMode == 0)
            Prepare(pass, context, input, target);
        if (pass == AnimationPass::kRootMotion)
            root->ProcessRootMotion(context, input, target);
        else
            root->ProcessAnimation(context, input, target);
        // Must come before the blend, which reads the mask to see what this output supplies.
        if (pass == AnimationPass::kAnimation || RootPassTouchesValues(context, input))
            Finish(context, input, *target.result);
        // Weights layer, they are not averaged. For a generic float with default 0, outputs giving
        // 10 and 20 at weight 0.5 each lead to 5 and then 20 * 0.5 + 0.5 * 5 = 12.5, so the order
        // of the list matters.
        if (!single)
            Blend(pass, context, input, current, accumulated, entry.weight);
    }
    if (single)
        return;
    // The pointer would otherwise outlive the accumulated record destroyed below, and the last
    // blend would use that record as its own fallback.
    input.defaultValues = nullptr;
    Prepare(pass, context, input, output);
    Blend(pass, context, input, accumulated, output, 1.0f);
    // What no output wrote takes the defaults, as in single mode.
    if (pass == AnimationPass::kAnimation || RootPassTouchesValues(context, input))
        Finish(context, input, *output.result);
    // Both records go back to the allocator that made them; single mode returned earlier because
    // it made none.
    DestroyAnimationPassResult(current.result, allocator);
    DestroyAnimationPassResult(accumulated.result, allocator);
}
