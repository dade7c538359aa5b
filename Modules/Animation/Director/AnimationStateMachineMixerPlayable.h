#pragma once
// The mixer behind one layer of a controller playable: input 0 plays the current state, input 1 the
// next, and the pose slot (input 2, or input 0 while a transition is interrupted) holds the pose the
// interrupted transition had reached. The state-machine evaluation sets the slot weights, finishes a
// transition (the next state's tree becomes the current one and the old one's clips are let go) and
// interrupts one (the captured pose takes the current slot). Blends as a mixer. Main thread, except
// the passes, which run in the animator's evaluation.
#include "Modules/Animation/Director/AnimationMixerPlayable.h"
#include "Modules/Animation/kinetra/StateMachineEvaluation.h"

#include <cstdint>

class AnimationBlendTreePlayable;
class AnimationPosePlayable;

class AnimationStateMachineMixerPlayable final : public AnimationMixerPlayable, public kinetra::StateMachineMixer
{
public:
    static constexpr int32_t kCurrentInput = 0;
    static constexpr int32_t kNextInput = 1;
    static constexpr int32_t kPoseInput = 2;
    static constexpr int32_t kInputCount = 3;

    explicit AnimationStateMachineMixerPlayable(PlayableGraph& graph);

    // A new state-machine mixer of the graph (the graph owns it).
    static AnimationStateMachineMixerPlayable* Create(PlayableGraph& graph);

    kinetra::StateBlendTreeInput* GetStateInput(bool current) override;
    void SetSlotWeight(bool current, float weight) override;
    void Finish() override;
    void Interrupt(bool holdFootIK, bool withoutMotion) override;
    bool IsInterruptedWithoutMotion() const override { return m_InterruptedWithoutMotion; }
    void RequestPoseCapture() override;

    // Finishes or interrupts so the input order matches a recorded interruption flag.
    void SyncInterruption(bool interrupted, bool holdFootIK);
    AnimationBlendTreePlayable* GetStateTree(bool current) const;
    AnimationPosePlayable* GetPoseSlotInput() const;
    int32_t GetPoseSlot() const { return m_PoseSlot; }
    void SetPoseSlot(int32_t slot) { m_PoseSlot = slot % kInputCount; }
    // The current and next state's clip events at weight (the layer's), as their trees collect them.
    void CollectStateEvents(dynamic_array<AnimationClipEventInfo>& events, float weight,
                            const kinetra::StateMachineOutput& output, bool noEvents);
    // Whether a tree at any input plays a clip with events.
    bool PlaysClipWithEvents() const;

private:
    // Puts each source at the input of the same index, without telling the animators to rebind.
    void Reconnect(Playable* first, Playable* second, Playable* third);

    int32_t m_PoseSlot = kPoseInput;
    bool m_InterruptedWithoutMotion = false;
};
