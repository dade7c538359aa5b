#pragma once
// One layer of a playing animator: its current state and normalised time, the state it blends into
// and for how long, and a pending Play. Step advances the layer by one frame and lists what happened
// (state enters, updates and exits, animation events come due) for the animator to send after every
// layer has stepped, so script code never runs in the middle of a step. Main thread, owned by its
// animator.
#include "Modules/Animation/Public/AnimatorStateInfo.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>

class AnimatorController;
class AnimatorParameterStore;
struct AnimatorState;

enum class AnimatorNoticeKind : uint8_t
{
    StateEnter,
    StateUpdate,
    StateExit,
    Event,
};

struct AnimatorNotice
{
    AnimatorNoticeKind kind;
    int32_t layer;
    int32_t state;
    int32_t eventIndex;     // into the state's clip events (Event only)
    AnimatorStateInfo info; // the state as it was when the notice was made
};

class AnimatorLayerPlayback
{
public:
    // Nothing playing: the next step enters the default state.
    void Reset();
    // Applied at the start of the next step; a later request replaces it.
    void RequestPlay(int32_t state, float normalizedTime);
    // In order: a pending Play (exits of the states playing, then the enter of the one asked for) or,
    // the first time, the enter of the default state; the times advance (speed x multiplier / length
    // per second; events of the time passed come due, each occurrence once, at [before, after)); a
    // running blend ends after its duration (exit of the state left), or else the first transition
    // whose exit time and conditions hold is taken (its triggers consumed, the destination entered; a
    // blend of 0 s exits the source at once); then the update of each state playing. A transition from
    // any state never leads to the state already playing. Exit times count over all the loops of the
    // source state.
    void Step(int32_t layerIndex, const AnimatorController& controller, AnimatorParameterStore& parameters,
              float deltaTime, dynamic_array<AnimatorNotice>& notices);

    bool IsInTransition() const { return m_InTransition; }
    // False (info untouched) before the first step, and for Next outside a blend.
    bool FillStateInfo(int32_t layerIndex, const AnimatorController& controller, const AnimatorParameterStore& parameters,
                       AnimatorStateInfoIndex which, AnimatorStateInfo& info) const;

private:
    struct Playing
    {
        int32_t state = -1;
        float time = 0.0f;
    };
    static float SpeedMultiplier(const AnimatorState& state, const AnimatorParameterStore& parameters);
    static AnimatorStateInfo Describe(const AnimatorState& state, const Playing& playing,
                                      const AnimatorParameterStore& parameters);
    static void Advance(int32_t layerIndex, const AnimatorState& state, Playing& playing,
                        const AnimatorParameterStore& parameters, float deltaTime, dynamic_array<AnimatorNotice>& events);
    static bool ConditionsHold(const AnimatorController& controller, const dynamic_array<struct AnimatorCondition>& conditions,
                               const AnimatorParameterStore& parameters);
    void Notify(AnimatorNoticeKind kind, int32_t layerIndex, const AnimatorController& controller, const Playing& playing,
                const AnimatorParameterStore& parameters, dynamic_array<AnimatorNotice>& notices) const;
    void TakeTransitions(int32_t layerIndex, const AnimatorController& controller, AnimatorParameterStore& parameters,
                         dynamic_array<AnimatorNotice>& notices);

    Playing m_Current;
    Playing m_Next;
    float m_BlendElapsed = 0.0f;
    float m_BlendDuration = 0.0f;
    bool m_InTransition = false;
    bool m_Entered = false;
    bool m_PlayPending = false;
    Playing m_Play;
};
