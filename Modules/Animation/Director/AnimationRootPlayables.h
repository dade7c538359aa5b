#pragma once
// Playables that rework the root motion of their subtree: the offset playable moves and turns the
// root values by a fixed transform; the remove-scale playable takes the avatar's (and, for root
// values, the scene root's) scale out of the root motion; the motion-X-to-delta playable has its
// subtree write its root motion as absolute root values and turns them into a delta relative to the
// previous pass or to the scene root, or, without root motion, anchors them to the scene root. All
// of family 0; scripts create them (AnimationPlayableCreation). The passes run in the animator's
// evaluation job, everything else on the main thread.
#include "Modules/Animation/Director/AnimationPlayable.h"
#include "Modules/Animation/kinetra/Float4.h"

class AnimationOffsetPlayable final : public AnimationPlayable
{
public:
    explicit AnimationOffsetPlayable(PlayableGraph& graph);
    static AnimationOffsetPlayable* Create(PlayableGraph& graph);

    void ProcessRootMotion(const AnimationBindingContext& context, const AnimationPassInput& input,
                           AnimationPassOutput& output) override;

    void SetPosition(const kinetra::float4& position) { m_Position = {position.x, position.y, position.z, 0.0f}; }
    // Stored as given, not normalised.
    void SetRotation(const kinetra::float4& rotation) { m_Rotation = rotation; }
    const kinetra::float4& GetPosition() const { return m_Position; }
    const kinetra::float4& GetRotation() const { return m_Rotation; }

private:
    kinetra::float4 m_Position;
    kinetra::float4 m_Rotation = kinetra::QuaternionIdentity();
};

class AnimationRemoveScalePlayable final : public AnimationPlayable
{
public:
    explicit AnimationRemoveScalePlayable(PlayableGraph& graph);
    static AnimationRemoveScalePlayable* Create(PlayableGraph& graph);

    void ProcessRootMotion(const AnimationBindingContext& context, const AnimationPassInput& input,
                           AnimationPassOutput& output) override;
};

class AnimationMotionXToDeltaPlayable final : public AnimationPlayable
{
public:
    explicit AnimationMotionXToDeltaPlayable(PlayableGraph& graph);
    static AnimationMotionXToDeltaPlayable* Create(PlayableGraph& graph);

    void ProcessRootMotion(const AnimationBindingContext& context, const AnimationPassInput& input,
                           AnimationPassOutput& output) override;
    // The shared root-curve clip, then the inputs' clips.
    void CollectAnimationClips(dynamic_array<AnimationClip*>& clips) override;

    bool IsAbsoluteMotion() const { return m_AbsoluteMotion; }
    void SetAbsoluteMotion(bool absolute) { m_AbsoluteMotion = absolute; }
    bool IsReferenceValid() const { return m_ReferenceValid; }

    // The clip that binds the root position and rotation of every animator using one of these
    // playables: made on first use, kept for the process.
    static AnimationClip& GetSharedRootCurveClip();

private:
    kinetra::float4 m_ReferencePosition;
    kinetra::float4 m_ReferenceRotation = kinetra::QuaternionIdentity();
    kinetra::float4 m_ReferenceScale{1, 1, 1, 0};
    bool m_ReferenceValid = false;
    bool m_AbsoluteMotion = true;
};
