#pragma once
// The playable of one controller state whose motion is a blend tree: one clip input per leaf of the
// tree, then the pose input the controller connects last (it holds the pose captured when nothing
// else plays). The state-machine evaluation binds the leaves' clips when the state becomes current
// or next and sets, every update, the leaves' weights from the tree's evaluation and their times,
// speeds, mirror flags and cycle offsets from the state. Blends as a mixer. Main thread, except the
// passes, which run in the animator's evaluation.
#include "Modules/Animation/Director/AnimationMixerPlayable.h"
#include "Modules/Animation/kinetra/StateMachineEvaluation.h"

#include <cstdint>

class AnimationClipPlayable;

class AnimationBlendTreePlayable final : public AnimationMixerPlayable, public kinetra::StateBlendTreeInput
{
public:
    explicit AnimationBlendTreePlayable(PlayableGraph& graph);
    AnimationBlendTreePlayable* AsBlendTreePlayable() override { return this; }

    // A new blend tree of the graph (the graph owns it).
    static AnimationBlendTreePlayable* Create(PlayableGraph& graph);

    // count clip inputs of weight 0, made in the blend tree's graph.
    void CreateBlendTreeInputs(int32_t count);

    void ClearLeafWeights() override;
    void BindBlendTreeLeaves(const kinetra::BlendTreeConstant* tree, const kinetra::StateConstant* state,
                             const kinetra::StateMachineClipList* clips) override;
    bool UpdateBlendTreeTimes(float length, float speedMultiplier, bool timeFromParameter, float time,
                              float stateNormalizedTime, float previousStateNormalizedTime) override;
    void SetPoseInputActive(bool active) override;
    void ApplyBlendTreeWeights(const kinetra::BlendTreeConstant& tree, const kinetra::BlendTreeInput& parameters,
                               kinetra::BlendTreeOutput& output, kinetra::BlendTreeWorkspace& workspace,
                               const kinetra::BlendTreeClipLengths& clips, bool mirror, float cycleOffset) override;
    uint32_t CountWeightedInputs() const override;
    void SetStateTransition(const kinetra::StateMachineMemory* memory) override { m_StateTransition = memory; }
    uint32_t GetInputsRevision() const override { return GetInputChanges() + m_LeafBindings; }

    uint32_t GetLeafCount() const { return m_LeafCount; }
    // The clip playable at input index; null when that input is something else.
    AnimationClipPlayable* GetClipInput(int32_t index) const;
    // Each clip input's events at the tree's weight w times its own (messages: the state's this update);
    // a clip at weight 0 of a weighted tree keeps w as its last event weight. With noEvents no clip
    // input plays a clip with events, and only those at weight 0 are reached.
    void CollectLeafEvents(dynamic_array<AnimationClipEventInfo>& events, float w, int32_t messages, bool noEvents);
    // Whether a clip input plays a clip with events.
    bool PlaysClipWithEvents() const;

private:
    bool m_IKOnFeet = false;
    bool m_WriteDefaultValues = false;
    float m_Speed = 1.0f;
    uint32_t m_LeafCount = 0;
    uint32_t m_LeafBindings = 0;
    const kinetra::StateMachineMemory* m_StateTransition = nullptr;
};
