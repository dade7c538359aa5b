#pragma once
// Keeps an animation track's mixer weights consistent each frame and gives the track's animation output
// the weight its active clips add up to, so that where no clip plays the animator's own controller
// shows through. It finds the mixers under the output once, when it is made, and the timeline's root
// playable runs it after every active clip was evaluated. Evaluate allocates nothing. Main thread.
#include "Packages/Timeline/SequencePlayable.h"
#include "ScriptAPI/Animation/AnimationPlayableOutput.h"
#include "ScriptAPI/Animation/AnimationPlayables.h"

#include <cstdint>

namespace QuarnEngine::Timeline
{
// A mixer and the parent input it feeds; `multiply`: the mixer's sum scales the parent input's own
// weight (a layer mixer) instead of replacing it.
struct MixerWeightLink
{
    SCRIPT_STRUCT(MixerWeightLink)

    Playables::Playable mixer;
    Playables::Playable parent;
    int32_t port = 0;
    bool multiply = false;
};

class AnimationWeightPropagator final : public System::Object, public SequenceEvaluateCallback
{
    SCRIPT_CLASS(AnimationWeightPropagator, System::Object)

public:
    // The output's weight starts at 0; the mixers are found at once.
    void Ctor(Animations::AnimationPlayableOutput output);
    void Evaluate() override;

    // The playable itself when invalid; else the first playable down the inputs 0 that is an animation
    // mixer, layer mixer or motion-X-to-delta playable, or where that path ends.
    static Playables::Playable FindFirstAnimationNode(Playables::Playable playable);

    SCRIPT_HIDDEN int32_t LinkCount() { return m_Links->Count(); }
    SCRIPT_HIDDEN Animations::AnimationLayerMixerPlayable LayerMixer() const { return m_LayerMixer; }
    SCRIPT_HIDDEN Animations::AnimationMotionXToDeltaPlayable DeltaPlayable() const { return m_DeltaPlayable; }

private:
    void FindMixers();
    void CollectLinks(Playables::Playable parent, int32_t port, Playables::Playable node);

    Animations::AnimationPlayableOutput m_Output{};
    Animations::AnimationMotionXToDeltaPlayable m_DeltaPlayable{};
    Animations::AnimationMixerPlayable m_PoseMixer{};
    Animations::AnimationLayerMixerPlayable m_LayerMixer{};
    ScriptRuntime::Ref<System::Collections::Generic::List<MixerWeightLink>> m_Links;
};
} // namespace QuarnEngine::Timeline
