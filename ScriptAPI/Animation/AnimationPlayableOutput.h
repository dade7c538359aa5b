#pragma once
// The animation output of QuarnEngine.Animations: AnimationPlayableOutput wraps one output handle and
// names the animator the output writes to; AnimationPlayableGraphExtensions creates one in a graph;
// AnimationBinding makes the playable bindings whose outputs are animation outputs (the Animator as
// their target type), all sharing one factory. A failed creation gives the null output. Main thread.
#include "ScriptAPI/Core/Playables/Playable.h"
#include "ScriptAPI/Core/Playables/PlayableAsset.h"
#include "StandIns/ScriptRuntime/ScriptRuntime.h"

namespace QuarnEngine
{
class Animator;
}

namespace QuarnEngine::Animations
{
using Playables::PlayableGraph;
using Playables::PlayableOutput;
using Playables::PlayableOutputHandle;

struct AnimationPlayableOutput
{
    SCRIPT_STRUCT(AnimationPlayableOutput)
    PlayableOutputHandle m_Handle;

    // The graph's new animation output writing to the target (which may be null).
    static AnimationPlayableOutput Create(PlayableGraph graph, ScriptRuntime::Ref<System::String> name,
                                          ScriptRuntime::Ref<Animator> target);
    // Raises InvalidCastException for a live handle of another output kind; a dead or null handle is
    // kept without a check.
    void Ctor(PlayableOutputHandle handle);
    static AnimationPlayableOutput get_Null();
    PlayableOutputHandle GetHandle() const { return m_Handle; }
    // A dead output, or one that is not an animation output, raises InvalidOperationException.
    ScriptRuntime::Ref<Animator> GetTarget() const;
    void SetTarget(ScriptRuntime::Ref<Animator> value) const;
    static PlayableOutput op_Implicit(AnimationPlayableOutput output);
    static AnimationPlayableOutput op_Explicit(PlayableOutput output);
};

class AnimationPlayableGraphExtensions : public System::Object
{
    SCRIPT_CLASS(AnimationPlayableGraphExtensions, System::Object)

public:
    // False, leaving handle untouched, when the graph makes no output.
    static bool InternalCreateAnimationOutput(PlayableGraph graph, ScriptRuntime::Ref<System::String> name,
                                              ScriptRuntime::Out<PlayableOutputHandle> handle);
};

class AnimationBinding : public System::Object
{
    SCRIPT_CLASS(AnimationBinding, System::Object)

public:
    static Playables::PlayableBinding Create(ScriptRuntime::Ref<System::String> name,
                                             ScriptRuntime::Ref<QuarnEngine::Object> key);
    // An animation output without a target, as a plain output.
    static PlayableOutput CreateAnimationOutput(PlayableGraph graph, ScriptRuntime::Ref<System::String> name);

private:
    static inline ScriptRuntime::Ref<Playables::PlayableBindingCreateOutputMethod> s_CreateAnimationOutputDelegate;
};
} // namespace QuarnEngine::Animations
