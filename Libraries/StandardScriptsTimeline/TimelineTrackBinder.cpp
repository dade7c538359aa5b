#include "Libraries/StandardScriptsTimeline/TimelineTrackBinder.h"

#include "Libraries/StandardScripts/Routines/Routine.h"
#include "ScriptAPI/Core/Application.h"
#include "ScriptAPI/Core/Debug.h"
#include "ScriptAPI/Core/GameObject.h"
#include "StandIns/ScriptRuntime/ScriptEvent.h"

#include <vector>

namespace Ostrevan
{
using ScriptRuntime::Ref;

namespace TimelineTrackBinderCpp
{
constexpr int32_t kInitializationCompleted = 2;

bool Alive(const Ref<QuarnEngine::Object>& object)
{
    return static_cast<bool>(object); // a destroyed object tests false
}

bool SameObject(const Ref<QuarnEngine::Object>& a, const Ref<QuarnEngine::Object>& b)
{
    return QuarnEngine::Object::op_Equality(a, b);
}

bool Equal(const Ref<System::String>& a, const Ref<System::String>& b)
{
    return System::String::Equals(a.Get(), b.Get());
}

Ref<System::String> Format(const char* before, const Ref<System::String>& name, const char* after)
{
    return System::String::FromUtf8(std::string(before) + (name ? name->ToUtf8() : std::string()) + after);
}
} // namespace TimelineTrackBinderCpp

void TimelineTrackBinder::Ctor()
{
    autoBind = AutoBindMode::Once;
    trackName = System::String::FromUtf8("");
    ExtendedBehaviour::Ctor();
}

Ref<System::Object> TimelineTrackBinder::OnInitialize()
{
    return Ref<System::Object>(Initialize());
}

Ref<System::Collections::IEnumerator> TimelineTrackBinder::Initialize()
{
    co_yield Ref<System::Object>(Routine::get_Completed());
    CompleteInitialization();
}

void TimelineTrackBinder::CompleteInitialization()
{
    if (targetSource == TargetSource::Provider)
        add_ProviderRegistered(NameCallback::Bind<&TimelineTrackBinder::OnProviderRegistered>(this));
    if (bindingMode != BindingMode::Provider)
    {
        director = GetComponentInParent<QuarnEngine::Playables::PlayableDirector>();
        return;
    }
    get_Providers()->Add(Ref<TimelineTrackBinder>(this));
    if (Ref<NameCallback> handlers = providerRegistered.LoadAtomic())
        handlers->Invoke(trackName);
}

void TimelineTrackBinder::OnRefresh()
{
    ExtendedBehaviour::OnRefresh();
    if (autoBind != AutoBindMode::Manual)
        Bind();
}

void TimelineTrackBinder::OnUninitialize()
{
    ExtendedBehaviour::OnUninitialize();
    get_Providers()->Remove(Ref<TimelineTrackBinder>(this));
    remove_ProviderRegistered(NameCallback::Bind<&TimelineTrackBinder::OnProviderRegistered>(this));
}

void TimelineTrackBinder::Update()
{
    if (QuarnEngine::Application::get_isPlaying() && get_Status() != TimelineTrackBinderCpp::kInitializationCompleted)
        return;
    if (bindingMode == BindingMode::Provider || !TimelineTrackBinderCpp::Alive(director) ||
        autoBind != AutoBindMode::Watch)
        return;
    const Ref<SequenceAsset> current = assetSource == AssetSource::Explicit ? explicitAsset : DirectorAsset();
    if (!TimelineTrackBinderCpp::SameObject(resolvedAsset, current))
        Bind();
}

void TimelineTrackBinder::OnProviderRegistered(Ref<System::String> name)
{
    if (TimelineTrackBinderCpp::Equal(name, trackName))
        Bind();
}

Ref<System::Collections::Generic::List<TimelineTrackBinder>> TimelineTrackBinder::get_Providers()
{
    if (!providers)
        providers = ScriptRuntime::New<System::Collections::Generic::List<TimelineTrackBinder>>();
    return providers;
}

void TimelineTrackBinder::add_ProviderRegistered(Ref<NameCallback> callback)
{
    ScriptRuntime::SubscribeEvent(providerRegistered, callback);
}

void TimelineTrackBinder::remove_ProviderRegistered(Ref<NameCallback> callback)
{
    ScriptRuntime::UnsubscribeEvent(providerRegistered, callback);
}

void TimelineTrackBinder::Bind()
{
    if (bindingMode == BindingMode::Provider || System::String::IsNullOrEmpty(trackName.Get()))
        return;
    if (!TimelineTrackBinderCpp::Alive(director))
        return;
    ResolveAsset();
    if (!TimelineTrackBinderCpp::Alive(resolvedAsset))
        return;
    if (targetSource == TargetSource::Provider && !GetTargetGameObject())
        return;
    PlayableBinding bound{};
    Ref<QuarnEngine::Object> boundTarget;
    if (FindBoundBinding(resolvedAsset, ScriptRuntime::Out(bound), ScriptRuntime::Out(boundTarget)))
        return;
    const PlayableBinding binding = FindBinding();
    if (System::String::IsNullOrEmpty(binding.get_streamName().Get()))
    {
        if (assetSource == AssetSource::Explicit)
            QuarnEngine::Debug::LogError(MissingTrackMessage(), Ref<QuarnEngine::Object>(this));
        return;
    }
    const Ref<QuarnEngine::Object> target = ResolveTarget(binding);
    const Ref<QuarnEngine::Object> current = GetCurrentBinding(binding);
    if (TimelineTrackBinderCpp::Alive(current) && current.Get() != target.Get())
        QuarnEngine::Debug::LogWarning(
            TimelineTrackBinderCpp::Format("TimelineTrackBinder: track \"", trackName,
                                           "\" was bound to another object; the binding is replaced"),
            Ref<QuarnEngine::Object>(this));
    director->SetGenericBinding(binding.get_sourceObject(), target);
}

Ref<TimelineTrackBinder::SequenceAsset> TimelineTrackBinder::DirectorAsset()
{
    if (!TimelineTrackBinderCpp::Alive(director))
        return {};
    return ScriptRuntime::As<SequenceAsset>(director->Internal_GetPlayableAsset());
}

void TimelineTrackBinder::ResolveAsset()
{
    switch (assetSource)
    {
    case AssetSource::Explicit:
        resolvedAsset = explicitAsset;
        break;
    case AssetSource::Director:
        if (autoBind == AutoBindMode::Watch)
            resolvedAsset = DirectorAsset();
        else if (autoBind == AutoBindMode::Once)
        {
            if (!assetResolved)
                resolvedAsset = DirectorAsset();
            if (!TimelineTrackBinderCpp::Alive(resolvedAsset) && QuarnEngine::Application::get_isPlaying())
                QuarnEngine::Debug::LogError(
                    System::String::FromUtf8(TimelineTrackBinderCpp::Alive(director)
                                                 ? "TimelineTrackBinder: the director plays no timeline asset"
                                                 : "TimelineTrackBinder: no director to bind through"),
                    Ref<QuarnEngine::Object>(this));
        }
        break;
    }
    assetResolved = true;
}

Ref<QuarnEngine::GameObject> TimelineTrackBinder::GetTargetGameObject()
{
    Ref<TimelineTrackBinder> current(this);
    std::vector<const TimelineTrackBinder*> followed;
    while (current->targetSource == TargetSource::Provider)
    {
        // Providers that take their target from a provider again could go round for ever.
        if (std::find(followed.begin(), followed.end(), current.Get()) != followed.end())
        {
            QuarnEngine::Debug::LogError(
                TimelineTrackBinderCpp::Format("TimelineTrackBinder: the providers of track \"", trackName,
                                               "\" take their targets in a ring"),
                Ref<QuarnEngine::Object>(this));
            return {};
        }
        followed.push_back(current.Get());
        current = FindProvider(current, current->trackName);
        if (!current)
            return {};
    }
    if (current->targetSource == TargetSource::ExplicitObject && TimelineTrackBinderCpp::Alive(current->targetObject))
        return current->targetObject;
    if (current->targetSource == TargetSource::ExplicitObject || current->targetSource == TargetSource::OwnGameObject)
        return current->get_gameObject();
    return {};
}

Ref<TimelineTrackBinder> TimelineTrackBinder::FindProvider(Ref<TimelineTrackBinder> requester, Ref<System::String> name)
{
    Ref<System::Collections::Generic::List<TimelineTrackBinder>> all = get_Providers();
    for (int32_t i = 0; i < all->Count(); ++i)
    {
        Ref<TimelineTrackBinder> provider = (*all)[i];
        if (provider.Get() != requester.Get() && TimelineTrackBinderCpp::Equal(provider->trackName, name))
            return provider;
    }
    return {};
}

Ref<QuarnEngine::Object> TimelineTrackBinder::ResolveTarget(PlayableBinding binding)
{
    const Ref<QuarnEngine::GameObject> target = GetTargetGameObject();
    if (!TimelineTrackBinderCpp::Alive(target))
        return {};
    const Ref<System::Type> type = binding.get_outputTargetType();
    if (!type)
        return {};
    if (type.Get() == ScriptRuntime::TypeOf<QuarnEngine::GameObject>().Get())
        return target;
    if (!ScriptRuntime::TypeOf<QuarnEngine::Component>()->IsAssignableFrom(type) && !type->get_IsInterface())
        return {};
    return target->GetComponent(type);
}

Ref<QuarnEngine::Object> TimelineTrackBinder::GetCurrentBinding(PlayableBinding binding)
{
    if (!TimelineTrackBinderCpp::Alive(director) || !TimelineTrackBinderCpp::Alive(binding.get_sourceObject()))
        return {};
    return director->GetGenericBinding(binding.get_sourceObject());
}

bool TimelineTrackBinder::IsTrack(const PlayableBinding& binding) const
{
    return TimelineTrackBinderCpp::Equal(binding.get_streamName(), trackName);
}

bool TimelineTrackBinder::FindBoundBinding(Ref<SequenceAsset> asset, ScriptRuntime::Out<PlayableBinding> binding,
                                           ScriptRuntime::Out<Ref<QuarnEngine::Object>> target)
{
    Ref<System::Array<PlayableBinding>> outputs = asset->get_outputs();
    for (int32_t i = 0; i < outputs->Length(); ++i)
    {
        const PlayableBinding& candidate = (*outputs)[i];
        if (!TimelineTrackBinderCpp::Alive(candidate.get_sourceObject()) || !IsTrack(candidate))
            continue;
        const Ref<QuarnEngine::Object> resolved = ResolveTarget(candidate);
        if (resolved && GetCurrentBinding(candidate).Get() == resolved.Get())
        {
            binding = candidate;
            target = resolved;
            return true;
        }
    }
    binding = PlayableBinding{};
    target = Ref<QuarnEngine::Object>();
    return false;
}

TimelineTrackBinder::PlayableBinding TimelineTrackBinder::FindBinding()
{
    Ref<System::Array<PlayableBinding>> outputs = resolvedAsset->get_outputs();
    const auto first = [&](bool unboundOnly) -> PlayableBinding
    {
        for (int32_t i = 0; i < outputs->Length(); ++i)
        {
            const PlayableBinding& candidate = (*outputs)[i];
            if (IsTrack(candidate) && (!unboundOnly || !GetCurrentBinding(candidate)))
                return candidate;
        }
        return PlayableBinding{};
    };
    switch (bindingMode)
    {
    case BindingMode::FirstByName:
        return first(false);
    case BindingMode::PreferUnbound:
        if (PlayableBinding unbound = first(true); !System::String::IsNullOrEmpty(unbound.get_streamName().Get()))
            return unbound;
        return first(false);
    case BindingMode::UnboundOnly:
        return first(true);
    default:
        return PlayableBinding{};
    }
}

Ref<System::String> TimelineTrackBinder::MissingTrackMessage()
{
    switch (bindingMode)
    {
    case BindingMode::FirstByName:
    case BindingMode::PreferUnbound:
        return TimelineTrackBinderCpp::Format("TimelineTrackBinder: the timeline has no track named \"", trackName,
                                              "\"");
    case BindingMode::UnboundOnly:
        return TimelineTrackBinderCpp::Format("TimelineTrackBinder: the timeline has no unbound track named \"",
                                              trackName, "\"");
    default:
        return System::String::FromUtf8("");
    }
}
} // namespace Ostrevan
