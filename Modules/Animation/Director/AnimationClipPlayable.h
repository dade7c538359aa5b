#pragma once
// The leaf of every animation graph: plays one clip. Its playable time becomes a clip position
// (looping, reversing, cycle offset), the clip's curves are sampled into per-binding caches and mapped
// onto the animator's bound values, root motion and the human pose come from the samples, and the
// clip's events of the frame's span are reported. Bindings are made on the main thread when the
// animator rebinds; the passes run in that animator's evaluation, one thread at a time.
#include "Modules/Animation/Assets/AnimatorStateInfo.h"
#include "Modules/Animation/Assets/NotificationList.h"
#include "Modules/Animation/Director/AnimationPlayable.h"
#include "Modules/Animation/kinetra/Clips/ClipBindingMaps.h"
#include "Modules/Animation/kinetra/Clips/ClipCurveSampling.h"
#include "Modules/Animation/kinetra/Clips/ClipRootMotion.h"
#include "Modules/Animation/kinetra/SkeletonPose.h"
#include "Modules/Animation/kinetra/StateMachine.h"

#include <cstdint>

class AnimationClip;

// One contributing clip of an event collection: the clip-local span of the frame and how it played.
struct AnimationClipEventInfo
{
    AnimationClip* clip = nullptr;
    float time = 0.0f;         // clip-local time at the end of the frame
    float previousTime = 0.0f; // at its start
    AnimatorStateInfo stateInfo{};
    int32_t instanceID = 0;
    float weight = 0.0f;
    float speed = 1.0f;
    bool fire = true;
};

// The clip position of a normalized time; see kinetra::ComputeClipTime for the outputs.
struct ClipTimeResult
{
    float time = 0.0f;
    float normalizedTime = 0.0f;
    float cycles = 0.0f;
};

class AnimationClipPlayable final : public AnimationPlayable
{
public:
    AnimationClipPlayable* AsClipPlayable() override { return this; }
    // Known once bound: root curves, or a curve of the root's own transform.
    bool MayMoveRoot() const override { return m_HasRootCurves || m_AnimatesRootBinding; }
    // Everything allocated per binding.
    class Memory
    {
    public:
        virtual ~Memory() = default;
        const kinetra::ClipMuscleConstant* m_Constant = nullptr;
        const kinetra::ClipBindingMaps* m_Maps = nullptr;
        uint32_t m_CurveCount = 0;
        kinetra::ClipCurveCache* m_Cache = nullptr;
        kinetra::ClipCurveValues* m_Values = nullptr;
        kinetra::ClipMotionX* m_Motion = nullptr; // aligned to 16
        kinetra::ClipCurveCache* m_SecondaryCache = nullptr;
        kinetra::ClipCurveValues* m_SecondaryValues = nullptr;
        kinetra::SkeletonPose* m_RootMotionPoses[2] = {};
    };

    explicit AnimationClipPlayable(PlayableGraph& graph);
    ~AnimationClipPlayable() override;

    // A new clip playable of the graph playing clip (may be null), subscribed to it.
    static AnimationClipPlayable* Create(PlayableGraph& graph, AnimationClip* clip);

    void SetClip(AnimationClip* clip);
    AnimationClip* GetClip() const { return m_Clip; }
    // Any notification of the clip asks for a rebind; its destruction also forgets the clip.
    void SubscribeToClip(AnimationClip* clip);

    void SetTime(double time) override;
    void AdvanceTime(double deltaTime) override;
    Object* GetReferencedMotion() const override;

    void ProcessRootMotion(const AnimationBindingContext& context, const AnimationPassInput& input,
                           AnimationPassOutput& output) override;
    void ProcessAnimation(const AnimationBindingContext& context, const AnimationPassInput& input,
                          AnimationPassOutput& output) override;
    void CollectAnimationClips(dynamic_array<AnimationClip*>& clips) override;
    void CollectAnimationEvents(dynamic_array<AnimationClipEventInfo>& events, float weight) override;
    void CollectAnimationClipPlayables(dynamic_array<AnimationClipPlayable*>& playables) override;
    void AllocateBindings(const AnimationBindingContext& context) override;
    void DeallocateBindings() override;
    void SetLastEventWeight(float weight) override { m_LastEventWeight = weight; }

    // The script setters; loop settings take effect at the next binding, the others at the next pass.
    void SetApplyFootIK(bool apply) { m_ApplyFootIK = apply; }
    void SetRemoveStartOffset(bool remove) { m_RemoveStartOffset = remove; }
    void SetOverrideLoopTime(bool override) { m_OverrideLoopTime = override; }
    void SetLoopTime(bool loop) { m_OverrideLoopTimeValue = loop; }

    // Written directly by the owning state or blend tree.
    float m_ClipSpeed = 1.0f;
    void SetPreviousTime(float time) { m_PreviousTime = time; }
    bool m_PlaybackMirror = false;
    float m_ExtraCycleOffset = 0.0f;
    bool m_WriteDefaultValues = true;
    float m_PreviousNormalizedTimeOverride = -1.0f;
    float m_NormalizedTimeOverride = -1.0f;
    // The state machine playing the clip's state: its running transition cuts the clip's events.
    const kinetra::StateMachineMemory* m_StateTransition = nullptr;
    AnimatorStateInfo m_StateInfo{};

    bool HasClipData() const { return m_Memory.m_Constant != nullptr; }
    bool GetLoopEnabled() const { return m_LoopEnabled; }
    float GetNormalizedTime() const { return m_NormalizedTime; }
    bool GetApplyFootIK() const { return m_ApplyFootIK; }
    bool GetRemoveStartOffset() const { return m_RemoveStartOffset; }
    bool GetOverrideLoopTime() const { return m_OverrideLoopTime; }
    bool GetLoopTimeValue() const { return m_OverrideLoopTimeValue; }

private:
    static void OnClipNotification(void* userData, NotificationReason reason);
    kinetra::ClipEvaluationInput MakeTimeInput(bool motionToValues) const;
    // Samples the clip at the input's current (or previous) time into values; the normalized position.
    float SampleClipCurves(const kinetra::ClipEvaluationInput& input, bool previous, kinetra::ClipCurveCache& cache,
                           kinetra::ClipCurveValues& values) const;
    bool LoopBlends() const;
    const kinetra::ValueArray* PassDefaults(const AnimationBindingContext& context, const AnimationPassInput& input) const;
    void ProcessRootMotionWithoutData(const AnimationBindingContext& context, const AnimationPassInput& input,
                                      AnimationPassOutput& output);
    void ProcessHumanPass(const AnimationBindingContext& context, const AnimationPassInput& input,
                          AnimationPassOutput& output);

    // The sampling buffers the last unbinding left: a state machine unbinds the clip of the tree a
    // transition leaves and binds it again at the next transition, and a binding of a clip of the
    // same sizes takes them back, started again, instead of new blocks.
    struct SpareBuffers
    {
        uint32_t curveCount = 0;
        kinetra::ClipCurveCache* cache = nullptr;
        kinetra::ClipCurveValues* values = nullptr;
        kinetra::ClipCurveCache* secondaryCache = nullptr;
        kinetra::ClipCurveValues* secondaryValues = nullptr;
        kinetra::ClipMotionX* motion = nullptr;
    };
    // Whether the spare buffers became the binding's (for the clip's curveCount curves).
    bool TakeSpareBuffers(const kinetra::Clip& clip, uint32_t curveCount);
    void ReleaseSpareBuffers();

    Memory m_Memory;
    SpareBuffers m_Spare;
    float m_NormalizedTime = 0.0f;
    bool m_RootMotionProcessed = false;
    float m_PreviousTime = 0.0f;
    float m_LastEventWeight = 0.0f;
    bool m_LoopEnabled = false;
    AnimationClip* m_Clip = nullptr;
    NotificationRegistration m_ClipListener;
    bool m_ApplyFootIK = true;
    bool m_RemoveStartOffset = false;
    bool m_HasHumanCurves = false;
    bool m_HasRootCurves = false;
    bool m_AnimatesRootBinding = false;
    bool m_ApplyPlayableIK = false;
    bool m_OverrideLoopTime = false;
    bool m_OverrideLoopTimeValue = false;
    float m_SampleRate = -1.0f;
};

// kinetra::ComputeClipTime's clip position for one clip's times.
ClipTimeResult ComputeClipPosition(bool loop, float normalizedTime, bool reverse, float startTime, float stopTime,
                                   float cycleOffset, float speed, float sampleRate);
