#pragma once
// Keeps a copy of one evaluation result and plays it back without evaluating its inputs: the
// controller's state-machine mixers continue from the pose an interrupted transition had reached, and
// a blend tree falls back to it when none of its leaves plays. The copy is taken at the first pose
// capture after a capture was asked for. Main thread, except the passes, which run in the animator's
// evaluation.
#include "Modules/Animation/Director/AnimationPlayable.h"

class AnimationPosePlayable final : public AnimationPlayable
{
public:
    explicit AnimationPosePlayable(PlayableGraph& graph);
    AnimationPosePlayable* AsPosePlayable() override { return this; }
    // Its motion is a captured result of the graph it sits in.
    bool MayMoveRoot() const override { return false; }

    // A new pose playable of the graph (the graph owns it).
    static AnimationPosePlayable* Create(PlayableGraph& graph);

    void ProcessRootMotion(const AnimationBindingContext& context, const AnimationPassInput& input,
                           AnimationPassOutput& output) override;
    void ProcessAnimation(const AnimationBindingContext& context, const AnimationPassInput& input,
                          AnimationPassOutput& output) override;
    void CapturePoses(const AnimationBindingContext& context, kinetra::AnimationPassResult* result) override;
    void AllocateBindings(const AnimationBindingContext& context) override;
    void DeallocateBindings() override;

    void SetCaptureNextPose(bool capture) { m_CaptureNextPose = capture; }
    bool GetCaptureNextPose() const { return m_CaptureNextPose; }
    void SetFootIK(bool footIK) { m_FootIK = footIK; }
    bool GetFootIK() const { return m_FootIK; }
    // Null while the bindings are not allocated.
    const kinetra::AnimationPassResult* GetPose() const { return m_Pose; }

private:
    kinetra::AnimationPassResult* m_Pose = nullptr;
    bool m_CaptureNextPose = false;
    bool m_FootIK = false;
};
