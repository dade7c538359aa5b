#pragma once
// QuarnEngine.Playables.PlayableDirector: the script face of the engine's director component: its
// playable asset, its generic bindings (a track's reference object to the scene object that plays it),
// its wrap mode, and the played, paused and stopped events, which the engine raises by calling
// "SendOnPlayableDirectorPlay", "SendOnPlayableDirectorPause" and "SendOnPlayableDirectorStop". A
// destroyed director raises NullReferenceException. Main thread.
#include "ScriptAPI/Core/Behaviour.h"
#include "ScriptAPI/Core/Playables/PlayableAsset.h"
#include "StandIns/ScriptRuntime/ScriptEvent.h"
#include "StandIns/ScriptRuntime/ScriptRuntime.h"

#include <cstdint>

namespace QuarnEngine::Playables
{
class PlayableDirector : public Behaviour
{
    SCRIPT_CLASS(PlayableDirector, Behaviour)

public:
    // (director)
    using DirectorEvent = System::Action<ScriptRuntime::Ref<PlayableDirector>>;

    DirectorWrapMode get_extrapolationMode() { return GetWrapMode(); }
    DirectorWrapMode get_wrapMode() { return GetWrapMode(); }
    // The asset when it is a playable asset, else none.
    ScriptRuntime::Ref<PlayableAsset> get_playableAsset();
    // The key's binding takes the value (none allowed); a playing graph's outputs of that key are bound again.
    void SetGenericBinding(ScriptRuntime::Ref<QuarnEngine::Object> key, ScriptRuntime::Ref<QuarnEngine::Object> value)
    {
        Internal_SetGenericBinding(key, value);
    }
    void SetReferenceValue(ScriptRuntime::Ref<QuarnEngine::Object> key, ScriptRuntime::Ref<QuarnEngine::Object> value)
    {
        Internal_SetGenericBinding(key, value);
    }
    // The key's bound object, or none.
    ScriptRuntime::Ref<QuarnEngine::Object> GetGenericBinding(ScriptRuntime::Ref<QuarnEngine::Object> key);
    // The stored asset object, whatever its class.
    ScriptRuntime::Ref<QuarnEngine::Object> Internal_GetPlayableAsset();

    SCRIPT_EVENT_ON(played, onPlayed, DirectorEvent)
    SCRIPT_EVENT_ON(paused, onPaused, DirectorEvent)
    SCRIPT_EVENT_ON(stopped, onStopped, DirectorEvent)

    ScriptRuntime::Ref<DirectorEvent> onPlayed;
    ScriptRuntime::Ref<DirectorEvent> onPaused;
    ScriptRuntime::Ref<DirectorEvent> onStopped;

private:
    DirectorWrapMode GetWrapMode();
    void Internal_SetGenericBinding(ScriptRuntime::Ref<QuarnEngine::Object> key, ScriptRuntime::Ref<QuarnEngine::Object> value);
    // Called by the engine by name; each invokes its event with this director when one is attached.
    void SendOnPlayableDirectorPlay();
    void SendOnPlayableDirectorPause();
    void SendOnPlayableDirectorStop();
};
} // namespace QuarnEngine::Playables
