/*
 * Plays one clip: turns the playable's time into a position in the clip, samples the curves there
 * and writes them to the pass's values, motion record and human pose. AllocateBindings looks the
 * clip up in the bound set and prepares the buffers that the passes share. ProcessRootMotion fills
 * them with the frame's sample, and ProcessAnimation reuses that sample, running the root pass
 * first if it has not run; m_RootMotionProcessed carries this between the two. Events are worked
 * out separately, from the current and previous times and the last event weight.
 */
#include "Modules/Animation/Director/AnimationClipPlayable.h"

#include "Modules/Animation/Assets/AnimationClip.h"
#include "Modules/Animation/Bindings/AnimationSetBinding.h"
#include "Modules/Animation/Bindings/AnimationSetBindingConstant.h"
#include "Modules/Animation/kinetra/Clips/ClipHumanPose.h"
#include "Modules/Animation/kinetra/Clips/ClipMuscle.h"
#include "Modules/Animation/kinetra/Clips/ClipValues.h"
#include "Modules/Animation/kinetra/memory/RecordAllocation.h"
#include "Runtime/Allocator/AllocationFunctions.h"
#include "Runtime/Allocator/PagedBlocks.h"
#include "Runtime/Director/Core/PlayableGraph.h"

#include <cmath>

using namespace kinetra;

namespace
{
// Nudges an event span's start below a start-time event when the playable becomes active.
constexpr float kEventStartEpsilon = 1e-6f;

// Can be 0 for a clip that starts and stops at the same time, so callers that divide by it check
// first.
float ClipLength(const ClipMuscleConstant& constant)
{
    return constant.m_StopTime - constant.m_StartTime;
}

// values += weight x (start - stop) for one transform given as xforms.
void AddWeightedTransformDelta(const ValueTransformIndices& indices, const xform& start, const xform& stop,
                               float weight, ValueArray& values)
{
    // A negative index means that this part of the transform is not bound, and it is left alone.
    if (indices.position >= 0)
    {
        float4& position = values.m_PositionValues.Get()[indices.position];
        // Bends a loop closed. With start 0 and stop 2, weight 0.25 adds -0.5, and at weight 1 a
        // value that has reached 2 comes back to 0, where the next cycle begins.
        position = position + weight * (start.t - stop.t);
    }
    if (indices.rotation >= 0)
    {
        float4& rotation = values.m_QuaternionValues.Get()[indices.rotation];
        // The turn that leads from stop to start. It is scaled by the weight and applied in front
        // of the current rotation, then normalized to keep a unit quaternion.
        const float4 delta = QuaternionMultiply(start.q, Conjugate(stop.q));
        rotation = Normalize(QuaternionMultiply(WeightedQuaternion(delta, weight), rotation));
    }
    if (indices.scale >= 0)
    {
        float4& scale = values.m_ScaleValues.Get()[indices.scale];
        scale = scale + weight * (start.s - stop.s);
    }
}

// x expressed in reference's space; an axis whose reference scale is nearly 0 gives 0.
xform RelativeToReference(const xform& reference, const xform& x)
{
    // The conjugate is the inverse only for a unit quaternion, so the reference rotation has to be
    // normalized. The steps undo the reference in turn: its position, its rotation, then its
    // scale. With no rotation, a reference at 1 with scale 2 puts a point at 5 at (5 - 1) / 2 = 2.
    const float4 inverse = Conjugate(reference.q);
    const float4 local = QuaternionRotate(inverse, x.t - reference.t);
    auto divide = [](const float4& value, const float4& by) {
        auto lane = [](float v, float b) { return std::fabs(b) < 1e-9f ? 0.0f : v / b; };
        return float4{lane(value.x, by.x), lane(value.y, by.y), lane(value.z, by.z), lane(value.w, by.w)};
    };
    xform result;
    result.t = divide(local, reference.s);
    result.q = QuaternionMultiply(inverse, x.q);
    result.s = divide(x.s, reference.s);
    return result;
}
} // namespace

ClipTimeResult ComputeClipPosition(bool loop, float normalizedTime, bool reverse, float startTime, float stopTime,
                                   float cycleOffset, float speed, float sampleRate)
{
    ClipTimeResult result;
    result.time = kinetra::ComputeClipTime(loop, &result.normalizedTime, &result.cycles, reverse, normalizedTime,
                                           startTime, stopTime, cycleOffset, speed, sampleRate);
    return result;
}

AnimationClipPlayable::AnimationClipPlayable(PlayableGraph& graph) : AnimationPlayable(graph) {}

AnimationClipPlayable::~AnimationClipPlayable()
{
    // The order matters: DeallocateBindings does not free the curve buffers but moves them to the
    // spare slot, and the last call then frees that slot. Swapped, the buffers would be left
    // behind.
    Unregister(m_ClipListener);
    DeallocateBindings();
    ReleaseSpareBuffers();
}

AnimationClipPlayable* AnimationClipPlayable::Create(PlayableGraph& graph, AnimationClip* clip)
{
    AnimationClipPlayable* playable = NewPagedObject<AnimationClipPlayable>(kMemDirector, graph);
    graph.AddPlayable(playable);
    playable->SetClip(clip);
    playable->SubscribeToClip(clip);
    return playable;
}

void AnimationClipPlayable::SetClip(AnimationClip* clip)
{
    // Setting the same clip again costs nothing. A blend tree does this whenever a state is bound
    // anew with the clips it had, and the bindings then stay as they are.
    if (clip == m_Clip)
        return;
    m_Clip = clip;
    RequestRebind();
}

void AnimationClipPlayable::SubscribeToClip(AnimationClip* clip)
{
    // Leaves the earlier clip first, so the one listener is never on two clips.
    Unregister(m_ClipListener);
    if (clip != nullptr)
        Register(m_ClipListener, clip->GetNotificationList(), this, &AnimationClipPlayable::OnClipNotification);
}

void AnimationClipPlayable::OnClipNotification(void* userData, NotificationReason reason)
{
    AnimationClipPlayable& playable = *static_cast<AnimationClipPlayable*>(userData);
    // Every reason asks for a rebind, since the bindings hold pointers into the clip's runtime
    // data. On destruction the clip pointer goes as well, so that the next binding finds no clip
    // instead of a dead one.
    playable.RequestRebind();
    if (reason == NotificationReason::kDestroyed)
        playable.m_Clip = nullptr;
}

void AnimationClipPlayable::SetTime(double time)
{
    // The replaced time becomes the previous one, so the span for events and root motion runs from
    // the old time to the new.
    m_PreviousTime = static_cast<float>(GetTime());
    AnimationPlayable::SetTime(time);
}

void AnimationClipPlayable::AdvanceTime(double deltaTime)
{
    // After a SetTime the previous time is already right. Going from 1 to 3 with SetTime leaves 1
    // there; storing GetTime() again would make it 3 and lose the span between.
    if (!HasFlag(kPlayableTimeWasSet))
        m_PreviousTime = static_cast<float>(GetTime());
    AnimationPlayable::AdvanceTime(deltaTime);
}

Object* AnimationClipPlayable::GetReferencedMotion() const
{
    return m_Clip;
}

void AnimationClipPlayable::CollectAnimationClips(dynamic_array<AnimationClip*>& clips)
{
    if (m_Clip != nullptr)
        clips.push_back(m_Clip);
    AnimationPlayable::CollectAnimationClips(clips);
}

void AnimationClipPlayable::CollectAnimationClipPlayables(dynamic_array<AnimationClipPlayable*>& playables)
{
    // Added even without a clip, whereas CollectAnimationClips lists only clips that are set.
    playables.push_back(this);
    AnimationPlayable::CollectAnimationClipPlayables(playables);
}

void AnimationClipPlayable::AllocateBindings(const AnimationBindingContext& context)
{
    // Cleared even when the bindings already stand, so a root pass that was not followed by its
    // animation pass is not taken for this frame's.
    m_RootMotionProcessed = false;
    if (GetBindingsAllocated())
        return;
    const AnimationSet* set = context.setBindings != nullptr ? context.setBindings->m_AnimationSet : nullptr;
    const AnimationSetClip* entry = nullptr;
    // Takes the first entry for this clip. If the set does not hold it, entry stays null, no
    // buffers are made, and the passes take their paths for missing clip data.
    if (m_Clip != nullptr && set != nullptr)
        for (uint32_t i = 0; i < set->m_ClipCount && entry == nullptr; ++i)
            if (set->m_Clips[i].m_Clip == m_Clip)
                entry = &set->m_Clips[i];
    const ClipMuscleConstant* constant = entry != nullptr ? m_Clip->GetRuntimeClip() : nullptr;
    // Read before the flags below can change. They are only ever added to here, and the end of the
    // method reports the playable once if binding turned it into one that may move the root.
    const bool movedRoot = MayMoveRoot();
    if (constant != nullptr)
    {
        const Clip& clip = *constant->m_Clip.Get();
        const ClipBindingMaps& maps = entry->m_Maps;
        // The constant belongs to the clip and the maps to the set. Both are borrowed, so
        // DeallocateBindings only clears these pointers and never frees them.
        m_Memory.m_Constant = constant;
        m_Memory.m_Maps = &maps;
        // A new binding counts as silent so far: the next positive weight makes the clip active
        // again for events.
        m_LastEventWeight = 0.0f;
        bool rootCurves = false;
        // Entries below kFirstGoalCurve decide the root flag, those from there up to
        // kHumanoidCurveCount the human one. An entry of -1 means that the clip has no such curve,
        // and one used entry is enough.
        for (int32_t i = 0; i < kFirstGoalCurve && !rootCurves; ++i)
            rootCurves = constant->m_IndexArray[i] != -1;
        m_HasRootCurves |= rootCurves;
        auto mapped = [](const int16_t* map, int32_t index) { return map != nullptr && index >= 0 && map[index] != -1; };
        // The rotation may come from quaternion or Euler curves, so both maps are asked. A missing
        // map, an unbound root index or an entry of -1 counts as not animated.
        m_AnimatesRootBinding |= mapped(maps.m_PositionMap, context.rootPositionIndex) ||
                                 mapped(maps.m_QuaternionMap, context.rootRotationIndex) ||
                                 mapped(maps.m_EulerMap, context.rootRotationIndex);
        bool humanCurves = false;
        for (uint32_t i = static_cast<uint32_t>(kFirstGoalCurve); i < kHumanoidCurveCount && !humanCurves; ++i)
            humanCurves = constant->m_IndexArray[i] != -1;
        m_HasHumanCurves |= humanCurves;

        m_Memory.m_CurveCount = GetClipCurveCount(clip);
        // Rebinding often meets a clip of the same shape, and then the old buffers serve again. If
        // they do not fit, they are freed before new ones are made.
        if (!TakeSpareBuffers(clip, m_Memory.m_CurveCount))
        {
            ReleaseSpareBuffers();
            m_Memory.m_Cache = CreateClipCurveCache(clip, m_Memory.m_CurveCount, m_Allocator);
            m_Memory.m_Values = CreateClipCurveValues(m_Memory.m_CurveCount, m_Allocator);
            // The second pair holds the previous frame's sample and later in the same pass the
            // target-match sample, so the current sample stays intact for ProcessAnimation.
            m_Memory.m_SecondaryCache = CreateClipCurveCache(clip, m_Memory.m_CurveCount, m_Allocator);
            m_Memory.m_SecondaryValues = CreateClipCurveValues(m_Memory.m_CurveCount, m_Allocator);
            m_Memory.m_Motion = memory::NewRecord<ClipMotionX>(m_Allocator);
        }
        const AvatarConstant* avatar = context.avatar;
        // Needed only to bake a root-motion bone. The poses follow the avatar and not the clip, so
        // they are not kept with the spare buffers but rebuilt at each binding.
        if (avatar != nullptr && avatar->m_RootMotionBoneIndex != -1 && !avatar->m_RootMotionSkeleton.IsNull())
            for (SkeletonPose*& pose : m_Memory.m_RootMotionPoses)
                pose = BuildSkeletonPose(*avatar->m_RootMotionSkeleton.Get(), m_Allocator);
        // The playable's own loop setting, when there is one, wins over the clip's.
        m_LoopEnabled = m_OverrideLoopTime ? m_OverrideLoopTimeValue : constant->m_LoopTime;
    }
    if (MayMoveRoot() && !movedRoot)
        NoteRootMoverJoined();
    AnimationPlayable::AllocateBindings(context);
}

void AnimationClipPlayable::DeallocateBindings()
{
    if (!GetBindingsAllocated())
        return;
    Memory& memory = m_Memory;
    // Without a cache this binding had no clip data, and an older spare set stays for the next
    // one. Otherwise the slot is emptied first, because it holds a single set and overwriting it
    // would lose the old buffers.
    if (memory.m_Cache != nullptr)
    {
        ReleaseSpareBuffers();
        m_Spare = SpareBuffers{memory.m_CurveCount,     memory.m_Cache,           memory.m_Values,
                               memory.m_SecondaryCache, memory.m_SecondaryValues, memory.m_Motion};
    }
    for (SkeletonPose*& pose : memory.m_RootMotionPoses)
    {
        ReleaseSkeletonPose(pose, m_Allocator);
        pose = nullptr;
    }
    // The spare slot owns the buffers now. Clearing the pointers keeps a second call or a later
    // binding from using them twice.
    memory.m_Cache = memory.m_SecondaryCache = nullptr;
    memory.m_Values = memory.m_SecondaryValues = nullptr;
    memory.m_Motion = nullptr;
    memory.m_Constant = nullptr;
    memory.m_Maps = nullptr;
    memory.m_CurveCount = 0;
    AnimationPlayable::DeallocateBindings();
}

bool AnimationClipPlayable::TakeSpareBuffers(const Clip& clip, uint32_t curveCount)
{
    SpareBuffers& spare = m_Spare;
    // The curve count is compared first, then both caches must accept the clip. If the second
    // refuses after the first has restarted, the caller frees the whole set, so a half restarted
    // one is never played.
    if (spare.cache == nullptr || spare.curveCount != curveCount ||
        !RestartClipCurveCache(clip, curveCount, *spare.cache) ||
        !RestartClipCurveCache(clip, curveCount, *spare.secondaryCache))
        return false;
    // Values of the earlier clip must not show through where the new one has not been sampled.
    ClearClipCurveValues(*spare.values, curveCount);
    ClearClipCurveValues(*spare.secondaryValues, curveCount);
    *spare.motion = ClipMotionX();
    m_Memory.m_Cache = spare.cache;
    m_Memory.m_Values = spare.values;
    m_Memory.m_SecondaryCache = spare.secondaryCache;
    m_Memory.m_SecondaryValues = spare.secondaryValues;
    m_Memory.m_Motion = spare.motion;
    // Empties the slot without freeing anything, as m_Memory owns the buffers from here on.
    spare = SpareBuffers();
    return true;
}

void AnimationClipPlayable::ReleaseSpareBuffers()
{
    SpareBuffers& spare = m_Spare;
    DestroyClipCurveCache(spare.cache, m_Allocator);
    DestroyClipCurveValues(spare.values, m_Allocator);
    DestroyClipCurveCache(spare.secondaryCache, m_Allocator);
    DestroyClipCurveValues(spare.secondaryValues, m_Allocator);
    if (spare.motion != nullptr)
        m_Allocator.Deallocate(spare.motion);
    spare = SpareBuffers();
}

ClipEvaluationInput AnimationClipPlayable::MakeTimeInput(bool motionToValues) const
{
    ClipEvaluationInput input;
    const float length = ClipLength(*m_Memory.m_Constant);
    // Time in clip lengths, not yet wrapped: 3 seconds of a 2 second clip give 1.5, halfway
    // through the second cycle. A clip of length 0 stays at 0 instead of dividing by it.
    input.time = length != 0.0f ? static_cast<float>(GetTime() / static_cast<double>(length)) : 0.0f;
    input.prevTime = length != 0.0f ? static_cast<float>(static_cast<double>(m_PreviousTime) / length) : 0.0f;
    input.speed = m_ClipSpeed;
    input.mirror = m_PlaybackMirror;
    input.cycleOffset = m_ExtraCycleOffset;
    input.absoluteMotion = motionToValues;
    input.removeStartOffset = m_RemoveStartOffset;
    input.sampleRate = m_SampleRate;
    return input;
}

float AnimationClipPlayable::SampleClipCurves(const ClipEvaluationInput& input, bool previous, ClipCurveCache& cache,
                                              ClipCurveValues& values) const
{
    const ClipMuscleConstant& constant = *m_Memory.m_Constant;
    // The direction is taken from the current time for the previous sample too, so both samples of
    // a frame are placed by the same rule.
    const ClipTimeResult position =
        ComputeClipPosition(m_LoopEnabled, previous ? input.prevTime : input.time, input.time < 0.0f,
                            constant.m_StartTime, constant.m_StopTime, constant.m_CycleOffset + m_ExtraCycleOffset,
                            m_ClipSpeed, m_SampleRate);
    EvaluateClipCurves(*constant.m_Clip.Get(), position.time, cache, values);
    return position.normalizedTime;
}

bool AnimationClipPlayable::LoopBlends() const
{
    // Needs clip data when looping is on, because the constant is then read without a check.
    return m_LoopEnabled && m_Memory.m_Constant->m_LoopBlend;
}

const ValueArray* AnimationClipPlayable::PassDefaults(const AnimationBindingContext& context,
                                                      const AnimationPassInput& input) const
{
    // The pass's defaults come before the context's. A pass that is not additive and does not
    // write defaults takes the current values over both, so what the clip does not animate keeps
    // its value. Callers dereference the result, so at least one source must be set.
    const ValueArray* defaults = input.defaultValues != nullptr ? input.defaultValues : context.defaultValues;
    if (!input.additive && !m_WriteDefaultValues && input.currentValues != nullptr)
        defaults = input.currentValues;
    return defaults;
}

void AnimationClipPlayable::ProcessRootMotionWithoutData(const AnimationBindingContext& context,
                                                         const AnimationPassInput& input, AnimationPassOutput& output)
{
    AnimationPassResult& result = *output.result;
    // Done before the early return, so a playable without clip data reports no motion even when no
    // root is bound.
    ResetAnimationPassMotion(result);
    if (!context.hasRootBindings && !input.genericValuesWanted)
        return;
    SetValueArrayMask(*result.m_Mask, false);
    const ValueTransformIndices root = RootIndices(context);
    // When defaults are written the root stays unmarked and the method ends below. Otherwise the
    // root is marked and holds its current transform.
    SetValueArrayTransformMask(root, *result.m_Mask, !m_WriteDefaultValues);
    if (m_WriteDefaultValues || input.currentValues == nullptr)
        return;
    ValueArrayTransformCopy(root, *input.currentValues, *result.m_Values);
    if (input.genericValuesWanted && input.requestedMask != nullptr)
    {
        CopyFloatValueArrayMask(*input.requestedMask, *result.m_Mask);
        FloatValueArrayMaskedCopy(*input.currentValues, *result.m_Values, *result.m_Mask);
    }
}

void AnimationClipPlayable::ProcessRootMotion(const AnimationBindingContext& context, const AnimationPassInput& input,
                                              AnimationPassOutput& output)
{
    AnimationPassResult& result = *output.result;
    const bool rootMotion = m_HasRootCurves || (input.rootMotionWanted && m_AnimatesRootBinding);
    // Added to what is already there, so a result once marked as having root motion keeps the
    // mark.
    result.m_RootMotion |= rootMotion;
    if (!HasClipData())
    {
        ProcessRootMotionWithoutData(context, input, output);
        m_RootMotionProcessed = true;
        return;
    }

    const ClipMuscleConstant& constant = *m_Memory.m_Constant;
    const ClipBindingMaps& maps = *m_Memory.m_Maps;
    const ClipEvaluationInput time = MakeTimeInput(input.motionToValues);
    // The motion reads the previous frame's root, motion and goal values; a generic clip that animates none
    // of them (and bakes no root-motion bone) has the same values at both times, so the current sample
    // serves as the previous one.
    const AvatarConstant* motionAvatar = context.avatar;
    const bool previousSampled =
        input.rootMotionWanted &&
        (rootMotion || context.human || (motionAvatar != nullptr && motionAvatar->m_RootMotionBoneIndex != -1));
    if (previousSampled)
    {
        // The buffer may still hold the target-match sample or the previous sample of an earlier
        // frame.
        ClearClipCurveValues(*m_Memory.m_SecondaryValues, m_Memory.m_CurveCount);
        SampleClipCurves(time, true, *m_Memory.m_SecondaryCache, *m_Memory.m_SecondaryValues);
    }
    // Kept in the member because both passes use it as the weight of their loop correction.
    m_NormalizedTime = SampleClipCurves(time, false, *m_Memory.m_Cache, *m_Memory.m_Values);
    const float* current = m_Memory.m_Values->m_Values;
    const float* previous = previousSampled ? m_Memory.m_SecondaryValues->m_Values : current;
    const ValueTransformIndices root = RootIndices(context);

    if (context.hasRootBindings || input.genericValuesWanted)
    {
        const ValueArray& defaults = *PassDefaults(context, input);
        // Starts from an empty mask, so what ends up marked comes from the steps below.
        SetValueArrayMask(*result.m_Mask, false);
        ClipCurvesToTransformValues(root.position, root.rotation, root.scale, defaults, current, maps, *result.m_Values,
                                    *result.m_Mask, !m_WriteDefaultValues);
        if (input.genericValuesWanted)
            ClipCurvesToFloatValues(defaults, current, maps, *result.m_Values, *result.m_Mask, !m_WriteDefaultValues,
                                    input.requestedMask);
        // An additive pass wants the difference from the clip's reference pose, and a blended loop
        // wants its seam closed. A clip can need both: the reference is taken off first, then the
        // loop correction is added.
        if (context.hasRootBindings && (input.additive || LoopBlends()))
        {
            xform start, stop, reference;
            ClipStartStopReferenceTransform(root.position, root.rotation, root.scale, constant, maps, nullptr, start,
                                            stop, reference);
            if (input.additive)
                ValueArrayTransformSubtract(root, reference, *result.m_Values);
            if (LoopBlends())
                AddWeightedTransformDelta(root, start, stop, m_NormalizedTime, *result.m_Values);
        }
    }

    ClipMotionX& motion = *m_Memory.m_Motion;
    const bool human = context.human;
    uint32_t flags = m_LoopEnabled ? kClipMotionLoop : 0u;
    if (input.rootMotionWanted || human || input.motionToValues)
    {
        GenericRootMotionSample generic;
        InitGenericRootMotionSample(generic);
        ClipRootTransforms transforms;
        const bool both = input.rootMotionWanted;
        SampleClipRootTransforms(root.position, root.rotation, constant, both ? previous : current, current, maps,
                                 transforms);
        generic.prevX = transforms.m_First;
        generic.curX = transforms.m_Second;
        generic.stopX = transforms.m_Stop;
        generic.startX = transforms.m_Start;
        generic.hasPosition = transforms.m_PositionAnimated;
        generic.hasRotation = transforms.m_RotationAnimated;
        RootMotionOutput motionOutput;
        InitRootMotionOutput(motionOutput);
        ClipEvaluationInput sampled = time;
        // Without root motion the current sample was handed over as the previous one too, so the
        // two times are made equal to match it.
        if (!both)
            sampled.prevTime = sampled.time;
        EvaluateClipRootMotion(constant, sampled, both ? previous : current, current, &generic, motionOutput, motion,
                               human, flags);
        if (both && result.m_Motion != nullptr)
        {
            MotionRecord& record = *result.m_Motion;
            record.m_DeltaX = GetDeltaX(motionOutput);
            record.m_LeftFootX = motionOutput.leftFootX;
            record.m_RightFootX = motionOutput.rightFootX;
            record.m_LeftFootDeltaX = motionOutput.leftFootDeltaX;
            record.m_RightFootDeltaX = motionOutput.rightFootDeltaX;
            record.m_LeftFootSpeedT = motionOutput.leftFootSpeedT;
            record.m_LeftFootSpeedQ = motionOutput.leftFootSpeedQ;
            record.m_RightFootSpeedT = motionOutput.rightFootSpeedT;
            record.m_RightFootSpeedQ = motionOutput.rightFootSpeedQ;
            const AvatarConstant* avatar = context.avatar;
            const bool gravityValue = context.gravityWeightIndex != -1 && input.genericValuesWanted &&
                                      result.m_Mask->m_FloatValues.Get()[context.gravityWeightIndex];
            const float loopY = constant.m_LoopBlendPositionY ? 1.0f : 0.0f;
            // A gravity weight that was marked in this pass wins. Next, human playback takes 1 or
            // 0 from m_LoopBlendPositionY. Other playback uses 1 when there is no avatar, a human
            // avatar or no root-motion bone; with such a bone it takes the clip's setting as well.
            if (gravityValue)
                record.m_GravityWeight = result.m_Values->m_FloatValues.Get()[context.gravityWeightIndex];
            else if (human)
                record.m_GravityWeight = loopY;
            else if (avatar == nullptr || !avatar->m_Human.IsNull() || avatar->m_RootMotionBoneIndex == -1)
                record.m_GravityWeight = 1.0f;
            else
                record.m_GravityWeight = loopY;
            // An additive pass contributes no motion of its own, so everything written above is
            // taken back, the gravity weight included.
            if (input.additive)
                ResetMotionRecord(record);
        }
    }

    if (input.motionToValues)
    {
        if (motion.hasPosition && root.position >= 0)
        {
            float4 scale{1, 1, 1, 1};
            if (input.rootMotionWanted)
            {
                // The root's scale counts only if it was marked in this pass; otherwise 1 stands
                // in. With a root scale of 2 and a human scale of 0.5, the motion is written at
                // its own size.
                if (root.scale >= 0 && result.m_Mask->m_ScaleValues.Get()[root.scale])
                    scale = result.m_Values->m_ScaleValues.Get()[root.scale];
                const float humanScale =
                    human && context.avatar != nullptr ? context.avatar->m_Human.Get()->m_Scale : 1.0f;
                scale = humanScale * scale;
            }
            result.m_Values->m_PositionValues.Get()[root.position] = ComponentMultiply(motion.motionX.t, scale);
            result.m_Mask->m_PositionValues.Get()[root.position] = true;
        }
        if (motion.hasRotation && root.rotation >= 0)
        {
            result.m_Values->m_QuaternionValues.Get()[root.rotation] = motion.motionX.q;
            result.m_Mask->m_QuaternionValues.Get()[root.rotation] = true;
        }
    }

    // The float values get the same two corrections as the root transform, limited to the marked
    // entries. The three arrays live only for this block and go back to m_Allocator at its end.
    if (input.genericValuesWanted && (input.additive || LoopBlends()) && result.m_Mask != nullptr)
    {
        ValueArray* start = CreateFloatValueArray(context.valueConstant, m_Allocator);
        ValueArray* stop = CreateFloatValueArray(context.valueConstant, m_Allocator);
        ValueArray* reference = CreateFloatValueArray(context.valueConstant, m_Allocator);
        ClipStartStopReferenceFloatValues(constant, maps, *result.m_Mask, *start, *stop, *reference);
        if (input.additive)
            FloatValueArraySubtractReference(*reference, *result.m_Mask, *result.m_Values);
        if (LoopBlends())
            FloatValueArrayAddWeightedDelta(*start, *stop, *result.m_Mask, *result.m_Values, m_NormalizedTime);
        DestroyValueArray(reference, m_Allocator);
        DestroyValueArray(stop, m_Allocator);
        DestroyValueArray(start, m_Allocator);
    }

    if (input.rootMotionWanted && input.avatarInput != nullptr &&
        input.avatarInput->m_TargetMatchKind != kNoTargetMatch && result.m_Motion != nullptr)
    {
        ClipEvaluationInput target = time;
        target.time = input.avatarInput->m_TargetMatchTime;
        target.prevTime = target.time;
        // Overwrites the buffer that previous may point to, so this has to come after the last use
        // of the previous sample.
        SampleClipCurves(target, false, *m_Memory.m_SecondaryCache, *m_Memory.m_SecondaryValues);
        RootMotionOutput targetOutput;
        InitRootMotionOutput(targetOutput);
        // A separate record keeps the target's motion out of m_Memory.m_Motion, which
        // ProcessAnimation and the human pass still read for the current time.
        ClipMotionX targetX;
        EvaluateClipRootMotion(constant, target, m_Memory.m_SecondaryValues->m_Values,
                               m_Memory.m_SecondaryValues->m_Values, nullptr, targetOutput, targetX, human, flags);
        // The target is given relative to where the motion stands now, not in the clip's own
        // space.
        result.m_Motion->m_TargetX = RelativeToReference(motion.motionX, targetX.rootX);
    }
    m_RootMotionProcessed = true;
}

void AnimationClipPlayable::ProcessAnimation(const AnimationBindingContext& context, const AnimationPassInput& input,
                                             AnimationPassOutput& output)
{
    // The code below reads the curve sample and the motion that the root pass leaves in m_Memory,
    // so it must have run for this frame.
    if (!m_RootMotionProcessed)
        ProcessRootMotion(context, input, output);
    AnimationPassResult& result = *output.result;
    if (!HasClipData())
    {
        // Without clip data and with defaults written, nothing is marked. Otherwise the current
        // values are held: everything is marked except the root transform, so the copy leaves what
        // the root pass put there, and the floats follow the requested mask when there is one.
        if (m_WriteDefaultValues)
            SetValueArrayMask(*result.m_Mask, false);
        else
        {
            SetValueArrayMask(*result.m_Mask, true);
            ClearValueArrayTransformMask(RootIndices(context), *result.m_Mask);
            if (input.requestedMask != nullptr)
                CopyFloatValueArrayMask(*input.requestedMask, *result.m_Mask);
            if (input.currentValues != nullptr)
                ValueArrayMaskedCopy(*input.currentValues, *result.m_Values, *result.m_Mask);
        }
    }
    else
    {
        const ClipMuscleConstant& constant = *m_Memory.m_Constant;
        const ClipBindingMaps& maps = *m_Memory.m_Maps;
        const ValueArray& defaults = *PassDefaults(context, input);
        const AnimationSet* set = context.setBindings != nullptr ? context.setBindings->m_AnimationSet : nullptr;
        const int32_t stride = set != nullptr ? set->m_ReferenceStride : 4;
        // Uses the sample taken in the root pass; the curves are not evaluated a second time.
        ClipCurvesToValues(defaults, m_Memory.m_Values->m_Values, maps, stride, *result.m_Values, *result.m_Mask,
                           !m_WriteDefaultValues, input.requestedMask);
        const AvatarConstant* avatar = context.avatar;
        // The bone is baked only for an avatar that is not human and names a root-motion bone, in
        // a pass that wants root motion and is not additive. The poses and node indices it works
        // with must exist too.
        const bool bakeBone = input.rootMotionWanted && !input.additive && avatar != nullptr &&
                              avatar->m_Human.IsNull() && avatar->m_RootMotionBoneIndex != -1 &&
                              m_Memory.m_RootMotionPoses[0] != nullptr && context.boundValues != nullptr &&
                              context.boundValues->bindingValues != nullptr;
        // The full arrays are made only when a correction needs them. If baking the bone is the
        // only reason, start, stop and reference are neither filled nor read.
        if (input.additive || LoopBlends() || bakeBone)
        {
            ValueArray* start = CreateValueArray(context.valueConstant, m_Allocator);
            ValueArray* stop = CreateValueArray(context.valueConstant, m_Allocator);
            ValueArray* reference = CreateValueArray(context.valueConstant, m_Allocator);
            if (input.additive || LoopBlends())
                ClipStartStopReferenceValues(constant, maps, *result.m_Mask, *start, *stop, *reference);
            if (bakeBone)
            {
                const ValueTransformIndices* indices = context.boundValues->bindingValues->nodeIndices;
                BakeRootMotionBone(*avatar, indices, m_Memory.m_Motion->rootX, *result.m_Values,
                                   *m_Memory.m_RootMotionPoses[0], *m_Memory.m_RootMotionPoses[1]);
                // The loop correction adds start minus stop to the baked values, so both ends must
                // be baked with their own motion first. Otherwise the correction would bring back
                // the movement that baking took out of the bone.
                if (LoopBlends())
                {
                    BakeRootMotionBone(*avatar, indices, m_Memory.m_Motion->startMotionX, *start,
                                       *m_Memory.m_RootMotionPoses[0], *m_Memory.m_RootMotionPoses[1]);
                    BakeRootMotionBone(*avatar, indices, m_Memory.m_Motion->stopMotionX, *stop,
                                       *m_Memory.m_RootMotionPoses[0], *m_Memory.m_RootMotionPoses[1]);
                }
            }
            if (input.additive)
                ValueArraySubtractReference(*reference, *result.m_Mask, *result.m_Values);
            if (LoopBlends())
                ValueArrayAddWeightedDelta(*start, *stop, *result.m_Mask, *result.m_Values, m_NormalizedTime);
            DestroyValueArray(reference, m_Allocator);
            DestroyValueArray(stop, m_Allocator);
            DestroyValueArray(start, m_Allocator);
        }
    }
    if (context.human)
        ProcessHumanPass(context, input, output);
    // The sample is used up, so the next frame has to run the root pass again.
    m_RootMotionProcessed = false;
}

void AnimationClipPlayable::ProcessHumanPass(const AnimationBindingContext& context, const AnimationPassInput& input,
                                             AnimationPassOutput& output)
{
    static_cast<void>(context);
    AnimationPassResult& result = *output.result;
    // One playable that asks for IK is enough for the output, and the request counts even if this
    // one has no clip data.
    output.footIK |= m_ApplyFootIK;
    output.playableIK |= m_ApplyPlayableIK;
    if (!HasClipData() || result.m_HumanPose == nullptr)
    {
        ResetAnimationPassMotion(result);
        ResetAnimationPassHumanPoses(result);
        return;
    }
    const ClipEvaluationInput time = MakeTimeInput(input.motionToValues);
    // Reads the curve values and the motion of the root pass, which computes the motion whenever
    // the context is human.
    EvaluateClipHumanPose(*m_Memory.m_Constant, time, m_Memory.m_Values->m_Values, *m_Memory.m_Motion,
                          *result.m_HumanPose, m_LoopEnabled);
    result.m_HumanPoseValid = true;
    if (result.m_SecondHumanPose != nullptr)
        *result.m_SecondHumanPose = *result.m_HumanPose;
}

void AnimationClipPlayable::CollectAnimationEvents(dynamic_array<AnimationClipEventInfo>& events, float weight)
{
    if (m_Clip == nullptr || !HasClipData() || m_Clip->GetEvents().empty())
        return;
    // Compares with the weight of the last collection. Going from 0.6 to 0 makes the clip inactive
    // and still adds one last entry of weight 0; staying at 0 adds nothing.
    const bool becameActive = weight > 0.0f && m_LastEventWeight == 0.0f;
    const bool becameInactive = weight == 0.0f && m_LastEventWeight > 0.0f;
    m_LastEventWeight = weight;
    if (weight > 0.0f || becameActive || becameInactive)
    {
        const ClipMuscleConstant& constant = *m_Memory.m_Constant;
        const float length = ClipLength(constant);
        // A clip of length 0 divides by 1, which keeps the times finite.
        const float divisor = length != 0.0f ? length : 1.0f;
        AnimationClipEventInfo info;
        info.clip = m_Clip;
        info.stateInfo = m_StateInfo;
        info.instanceID = m_Clip->GetInstanceID();
        info.weight = weight;
        // The state's multiplier counts only under a state machine. The sign of the product is the
        // direction of play, and the steps below depend on it.
        info.speed = (m_StateTransition != nullptr ? m_StateInfo.speedMultiplier : 1.0f) * m_ClipSpeed;
        float end = static_cast<float>(GetTime() / divisor);
        float start = m_PreviousTime / divisor;
        // A state timed by a parameter gives its span directly, already in clip lengths. The -1
        // that the blend tree sets otherwise fails this test.
        if (m_PreviousNormalizedTimeOverride >= 0.0f)
        {
            end = m_NormalizedTimeOverride;
            start = m_PreviousNormalizedTimeOverride;
        }
        const bool reverse = GetTime() < 0.0;
        const float cycleOffset = constant.m_CycleOffset + m_ExtraCycleOffset;
        auto position = [&](float normalized, bool negative) {
            return ComputeClipPosition(m_LoopEnabled, normalized, negative, constant.m_StartTime, constant.m_StopTime,
                                       cycleOffset, m_ClipSpeed, -1.0f);
        };
        const ClipTimeResult endTime = position(end, reverse);
        const ClipTimeResult startTime = position(start, reverse);
        info.time = endTime.time;
        info.previousTime = startTime.time;
        const float loops = endTime.cycles - startTime.cycles;
        // Unwraps the end so that the span crosses the loop in one piece. For a clip from 0 to 2
        // seconds going from 0.9 to 1.1, the positions are 1.8 and 0.2 with one cycle between
        // them, and the end becomes 2.2. Backwards, the loop count is negative and the end moves
        // below the start.
        if ((loops > 0.0f && info.speed > 0.0f) || (loops < 0.0f && info.speed < 0.0f))
            info.time += length * loops;
        // Moves the start against the direction of play, down when playing forwards and up when
        // playing backwards.
        if (becameActive)
            info.previousTime -= std::copysign(kEventStartEpsilon, info.speed);
        // A looping state that was left by a transition may have run past the transition's end in
        // this update, so its last span is cut there.
        if (becameInactive && m_LoopEnabled && m_StateTransition != nullptr)
        {
            const StateMachineMemory& transition = *m_StateTransition;
            const ClipTimeResult exit =
                position(transition.m_TransitionStartTime, transition.m_TransitionStartTime < 0.0f);
            // An exit at 0 after whole cycles is the end of a cycle and counts as the full length.
            // In a clip of 2 seconds, a transition that starts at 0.75 and lasts 0.25 of the
            // length ends at 1.5 + 0.5 = 2. A fixed duration is added in seconds.
            float exitEnd = exit.time + (exit.time == 0.0f && exit.cycles != 0.0f ? length : 0.0f) +
                            (transition.m_FixedDuration ? transition.m_TransitionDuration
                                                        : transition.m_TransitionDuration * length);
            // Rounding can leave the sum just beside the stop time; snapping it lets the exact
            // test for a whole number of cycles below succeed.
            if (std::fabs(exitEnd - constant.m_StopTime) < kEventStartEpsilon)
                exitEnd = constant.m_StopTime;
            if (info.time >= exitEnd)
            {
                info.time = exitEnd;
                float whole = 0.0f;
                // When the cut falls exactly on the end of a cycle, as 2 / 2 = 1 does, the entry
                // is still added but with fire off.
                if (length != 0.0f && std::modf(exitEnd / length, &whole) == 0.0f)
                    info.fire = false;
                // Cutting the end may put it before the start, and the span is then made empty
                // instead of running backwards.
                if (info.previousTime > info.time)
                    info.previousTime = info.time;
            }
        }
        events.push_back(info);
    }
    AnimationPlayable::CollectAnimationEvents(events, weight);
}
