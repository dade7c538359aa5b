/*
 * Passes the director's script calls to engine natives and turns the engine's play, pause and stop
 * notices into script events. Wrappers go in as raw pointers, and returned objects are wrapped
 * again before a caller sees them. The event methods share Raise, which reads the handler
 * reference once and invokes it with this director.
 */
#include "ScriptAPI/Director/PlayableDirector.h"

#include "Runtime/ScriptingTypes/Generated/ScriptBindingSignatures.h"

namespace QuarnEngine::Playables
{
namespace PlayableDirectorCpp
{
using ScriptRuntime::InternalCall;
namespace Types = ScriptBindingTypes;

// constinit has these objects ready before any dynamic initialiser runs, so start-up order cannot
// matter. The text must match the engine's signature, parameter types included.
constinit InternalCall<Types::QuarnEngine_Playables_PlayableDirector__GetWrapMode> s_GetWrapMode(
    "QuarnEngine.Playables.PlayableDirector::GetWrapMode()");
constinit InternalCall<Types::QuarnEngine_Playables_PlayableDirector__Internal_GetPlayableAsset> s_GetPlayableAsset(
    "QuarnEngine.Playables.PlayableDirector::Internal_GetPlayableAsset()");
constinit InternalCall<Types::QuarnEngine_Playables_PlayableDirector__Internal_SetGenericBinding> s_SetGenericBinding(
    "QuarnEngine.Playables.PlayableDirector::Internal_SetGenericBinding(QuarnEngine.Object,QuarnEngine.Object)");
constinit InternalCall<Types::QuarnEngine_Playables_PlayableDirector__GetGenericBinding> s_GetGenericBinding(
    "QuarnEngine.Playables.PlayableDirector::GetGenericBinding(QuarnEngine.Object)");

void Raise(const ScriptRuntime::Ref<PlayableDirector::DirectorEvent>& event, PlayableDirector* director)
{
    // The local reference keeps the handlers alive and unchanged if one of them unsubscribes
    // during the call.
    if (ScriptRuntime::Ref<PlayableDirector::DirectorEvent> handlers = event.LoadAtomic())
        handlers->Invoke(ScriptRuntime::Ref<PlayableDirector>(director));
}
} // namespace PlayableDirectorCpp

DirectorWrapMode PlayableDirector::GetWrapMode()
{
    // The native's number is cast unchecked, so the enum's values must stay equal to the engine's.
    return static_cast<DirectorWrapMode>(PlayableDirectorCpp::s_GetWrapMode.Get()(this));
}

ScriptRuntime::Ref<PlayableAsset> PlayableDirector::get_playableAsset()
{
    return ScriptRuntime::As<PlayableAsset>(Internal_GetPlayableAsset());
}

ScriptRuntime::Ref<QuarnEngine::Object> PlayableDirector::Internal_GetPlayableAsset()
{
    return ScriptRuntime::Ref<QuarnEngine::Object>::FromObject(PlayableDirectorCpp::s_GetPlayableAsset.Get()(this));
}

void PlayableDirector::Internal_SetGenericBinding(ScriptRuntime::Ref<QuarnEngine::Object> key,
                                                  ScriptRuntime::Ref<QuarnEngine::Object> value)
{
    PlayableDirectorCpp::s_SetGenericBinding.Get()(this, key.Get(), value.Get());
}

ScriptRuntime::Ref<QuarnEngine::Object> PlayableDirector::GetGenericBinding(ScriptRuntime::Ref<QuarnEngine::Object> key)
{
    return ScriptRuntime::Ref<QuarnEngine::Object>::FromObject(PlayableDirectorCpp::s_GetGenericBinding.Get()(this, key.Get()));
}

// The engine finds this method by name, so a rename would compile and yet silence the event.
void PlayableDirector::SendOnPlayableDirectorPlay()
{
    PlayableDirectorCpp::Raise(onPlayed, this);
}

void PlayableDirector::SendOnPlayableDirectorPause()
{
    PlayableDirectorCpp::Raise(onPaused, this);
}

void PlayableDirector::SendOnPlayableDirectorStop()
{
    PlayableDirectorCpp::Raise(onStopped, this);
}
} // namespace QuarnEngine::Playables
