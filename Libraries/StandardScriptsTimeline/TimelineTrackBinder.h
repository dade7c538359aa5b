#pragma once
// TimelineTrackBinder: binds one named track (output stream) of the timeline a director plays to a
// target object at run time, through the director's generic binding for that track. A binder in provider
// mode binds nothing itself: it publishes its own target under its track name, and binders that take
// their target from a provider bind as soon as one with their track name registers. Errors and warnings
// go to the engine's log with the binder as context; nothing is thrown. Main thread (the provider event's
// handler list alone is swapped atomically).
#include "Libraries/StandardScripts/Behaviours/ExtendedBehaviour.h"
#include "Packages/Timeline/SequenceAsset.h"
#include "ScriptAPI/Director/PlayableDirector.h"
#include "StandIns/ScriptRuntime/List.h"

namespace Ostrevan
{
class TimelineTrackBinder : public ExtendedBehaviour
{
    SCRIPT_CLASS(TimelineTrackBinder, ExtendedBehaviour)

public:
    enum class TargetSource : int32_t
    {
        OwnGameObject = 0,
        ExplicitObject = 1, // targetObject, or the own game object without one
        Provider = 2,       // the target of the registered provider of the same track name
    };
    enum class BindingMode : int32_t
    {
        FirstByName = 0,
        PreferUnbound = 1,
        UnboundOnly = 2,
        Provider = 3,
    };
    enum class AssetSource : int32_t
    {
        Director = 0,
        Explicit = 1,
    };
    enum class AutoBindMode : int32_t
    {
        Manual = 0,
        Once = 1,  // the director's asset is resolved once
        Watch = 2, // resolved at every binding and watched every frame
    };
    using SequenceAsset = QuarnEngine::Timeline::SequenceAsset;
    using PlayableBinding = QuarnEngine::Playables::PlayableBinding;
    using NameCallback = System::Action<ScriptRuntime::Ref<System::String>>;

    TargetSource targetSource = TargetSource::OwnGameObject;
    ScriptRuntime::Ref<QuarnEngine::GameObject> targetObject;
    BindingMode bindingMode = BindingMode::FirstByName;
    ScriptRuntime::Ref<QuarnEngine::Playables::PlayableDirector> director;
    AssetSource assetSource = AssetSource::Director;
    AutoBindMode autoBind = AutoBindMode::Once;
    ScriptRuntime::Ref<SequenceAsset> explicitAsset;
    ScriptRuntime::Ref<SequenceAsset> resolvedAsset;
    ScriptRuntime::Ref<System::String> trackName;
    bool assetResolved = false;

    void Ctor();
    Ref<System::Object> OnInitialize() override;
    void OnRefresh() override;
    void OnUninitialize() override;
    void Update();

    // Binds the track now (a Manual binder binds only through this and OnProviderRegistered).
    void Bind();
    // Binds when the name is this binder's track name, whatever autoBind says.
    void OnProviderRegistered(ScriptRuntime::Ref<System::String> name);

    // The steps of the initialisation routine after its first yield: the provider subscription, then
    // the director of this object or a parent, or the registration as a provider.
    void CompleteInitialization();

    static ScriptRuntime::Ref<System::Collections::Generic::List<TimelineTrackBinder>> get_Providers();
    SCRIPT_EVENT_ACCESSOR static void add_ProviderRegistered(ScriptRuntime::Ref<NameCallback> callback);
    SCRIPT_EVENT_ACCESSOR static void remove_ProviderRegistered(ScriptRuntime::Ref<NameCallback> callback);

    void ResolveAsset();
    // The target's game object; null when a provider is missing or a ring of providers was met.
    ScriptRuntime::Ref<QuarnEngine::GameObject> GetTargetGameObject();
    static ScriptRuntime::Ref<TimelineTrackBinder> FindProvider(ScriptRuntime::Ref<TimelineTrackBinder> requester,
                                                                ScriptRuntime::Ref<System::String> name);
    ScriptRuntime::Ref<QuarnEngine::Object> ResolveTarget(PlayableBinding binding);
    ScriptRuntime::Ref<QuarnEngine::Object> GetCurrentBinding(PlayableBinding binding);
    bool FindBoundBinding(ScriptRuntime::Ref<SequenceAsset> asset, ScriptRuntime::Out<PlayableBinding> binding,
                          ScriptRuntime::Out<ScriptRuntime::Ref<QuarnEngine::Object>> target);
    PlayableBinding FindBinding();
    ScriptRuntime::Ref<System::String> MissingTrackMessage();

private:
    SCRIPT_HIDDEN ScriptRuntime::Ref<System::Collections::IEnumerator> Initialize();
    SCRIPT_HIDDEN ScriptRuntime::Ref<SequenceAsset> DirectorAsset();
    SCRIPT_HIDDEN bool IsTrack(const PlayableBinding& binding) const;

    static inline ScriptRuntime::Ref<System::Collections::Generic::List<TimelineTrackBinder>> providers;
    static inline ScriptRuntime::Ref<NameCallback> providerRegistered;
};
} // namespace Ostrevan

SCRIPT_ENUM(Ostrevan::TimelineTrackBinder::TargetSource)
SCRIPT_ENUM(Ostrevan::TimelineTrackBinder::BindingMode)
SCRIPT_ENUM(Ostrevan::TimelineTrackBinder::AssetSource)
SCRIPT_ENUM(Ostrevan::TimelineTrackBinder::AutoBindMode)
