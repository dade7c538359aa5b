#pragma once
// Script logic attached to playables. The engine calls the callbacks of IPlayableBehaviour (and the
// optional "PrepareData", "OnBehaviourDelay") by name on a playable's script instance; a subclass
// of PlayableBehaviour overrides those it needs, and only overridden ones are ever called (the
// empty defaults here never count). ScriptPlayable<T> makes a playable with a new T as its
// instance. Main thread.
#include "ScriptAPI/Core/Playables/Playable.h"
#include "ScriptAPI/Core/Playables/PlayableRecords.h"
#include "StandIns/ScriptRuntime/ScriptRuntime.h"

namespace QuarnEngine::Playables
{
class IPlayableBehaviour
{
    SCRIPT_INTERFACE(IPlayableBehaviour)

public:
    virtual void OnGraphStart(Playable playable) = 0;
    virtual void OnGraphStop(Playable playable) = 0;
    virtual void OnPlayableCreate(Playable playable) = 0;
    virtual void OnPlayableDestroy(Playable playable) = 0;
    virtual void OnBehaviourPlay(Playable playable, PlayableFrameData info) = 0;
    virtual void OnBehaviourPause(Playable playable, PlayableFrameData info) = 0;
    virtual void PrepareFrame(Playable playable, PlayableFrameData info) = 0;
    virtual void ProcessFrame(Playable playable, PlayableFrameData info, ScriptRuntime::Ref<System::Object> playerData) = 0;
};

class PlayableBehaviour : public System::Object, public IPlayableBehaviour
{
    SCRIPT_CLASS(PlayableBehaviour, System::Object)

public:
    void Ctor() { Object::Ctor(); }
    void OnGraphStart(Playable) override {}
    void OnGraphStop(Playable) override {}
    void OnPlayableCreate(Playable) override {}
    void OnPlayableDestroy(Playable) override {}
    void OnBehaviourPlay(Playable, PlayableFrameData) override {}
    void OnBehaviourPause(Playable, PlayableFrameData) override {}
    void PrepareFrame(Playable, PlayableFrameData) override {}
    void ProcessFrame(Playable, PlayableFrameData, ScriptRuntime::Ref<System::Object>) override {}
    // A shallow member-wise copy: the same class, its fields holding the same values and references.
    virtual ScriptRuntime::Ref<System::Object> Clone() { return MemberwiseClone(); }
};

// A playable whose script instance is a new T (a PlayableBehaviour), made in the graph with the given
// number of empty inputs; T's "OnPlayableCreate" runs as the instance is set. A C++ helper over the
// playable handle: the value converts to Playable and hands out the behaviour.
template <class T> struct ScriptPlayable
{
    PlayableHandle m_Handle;

    static ScriptPlayable Create(PlayableGraph graph, int32_t inputCount)
    {
        ScriptPlayable playable{PlayableHandleRef::Create(graph, inputCount)};
        if (playable.m_Handle.IsValid())
            playable.m_Handle.SetScriptInstance(ScriptRuntime::New<T>());
        return playable;
    }
    PlayableHandle GetHandle() const { return m_Handle; }
    // The instance, or null once the playable is gone.
    ScriptRuntime::Ref<T> GetBehaviour() const
    {
        if (!m_Handle.IsValid())
            return nullptr;
        return ScriptRuntime::Cast<T>(m_Handle.GetScriptInstance().Get());
    }
    operator Playable() const
    {
        Playable playable{};
        playable.Ctor(m_Handle);
        return playable;
    }
};
} // namespace QuarnEngine::Playables
