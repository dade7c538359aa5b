/*
 * Supplies output bindings and the default answers of playable assets, and hands asset results to
 * the engine through raw memory. A script binding carries a shared delegate; CreateOutput later
 * invokes it with the graph and the stored stream name, which leads to CreateScriptOutput and a
 * general PlayableOutput. The two Internal_ functions call the asset's virtual methods and copy
 * the result to the given destination.
 */
#include "ScriptAPI/Core/Playables/PlayableAsset.h"

#include "ScriptAPI/Core/GameObject.h"

#include <cstring>

namespace QuarnEngine::Playables
{
ScriptRuntime::Ref<System::Array<PlayableBinding>> PlayableBinding::get_None()
{
    // Made on the first call and shared by all callers afterwards; with length 0 it has no
    // elements a caller could change.
    static ScriptRuntime::Ref<System::Array<PlayableBinding>> s_None = System::Array<PlayableBinding>::New(0);
    return s_None;
}

PlayableOutput PlayableBinding::CreateOutput(PlayableGraph graph) const
{
    if (m_CreateOutputMethod == nullptr)
        return PlayableOutput::get_Null();
    return m_CreateOutputMethod->Invoke(graph, m_StreamName);
}

PlayableBinding PlayableBinding::CreateInternal(ScriptRuntime::Ref<System::String> name,
                                                ScriptRuntime::Ref<QuarnEngine::Object> sourceObject,
                                                ScriptRuntime::Ref<System::Type> type,
                                                ScriptRuntime::Ref<PlayableBindingCreateOutputMethod> method)
{
    PlayableBinding binding{};
    binding.m_StreamName = name;
    binding.m_SourceObject = sourceObject;
    binding.m_SourceBindingType = type;
    binding.m_CreateOutputMethod = method;
    return binding;
}

PlayableBinding ScriptPlayableBinding::Create(ScriptRuntime::Ref<System::String> name,
                                              ScriptRuntime::Ref<QuarnEngine::Object> key,
                                              ScriptRuntime::Ref<System::Type> type)
{
    // The delegate is created by the first binding and reused by later ones, so bindings after
    // that allocate no new delegate.
    if (s_CreateScriptOutputDelegate == nullptr)
        s_CreateScriptOutputDelegate = PlayableBindingCreateOutputMethod::Static<&ScriptPlayableBinding::CreateScriptOutput>();
    return PlayableBinding::CreateInternal(name, key, type, s_CreateScriptOutputDelegate);
}

PlayableOutput ScriptPlayableBinding::CreateScriptOutput(PlayableGraph graph, ScriptRuntime::Ref<System::String> name)
{
    return ScriptPlayableOutput::op_Implicit(ScriptPlayableOutput::Create(graph, name));
}

double PlayableAsset::get_duration()
{
    // An infinite duration means an asset that doesn't override this has no finite end.
    return PlayableBinding::DefaultDuration;
}

ScriptRuntime::Ref<System::Array<PlayableBinding>> PlayableAsset::get_outputs()
{
    return PlayableBinding::get_None();
}

void PlayableAsset::Internal_CreatePlayable(ScriptRuntime::Ref<PlayableAsset> asset, PlayableGraph graph,
                                            ScriptRuntime::Ref<QuarnEngine::GameObject> owner, void* destination)
{
    // Starting from the null playable means the destination is written even when there is no
    // usable asset, so the engine doesn't read stale bytes.
    Playable result = Playable::get_Null();
    if (asset) // false for a destroyed asset too
        result = asset->CreatePlayable(graph, owner);
    std::memcpy(destination, &result, sizeof result);
}

void PlayableAsset::Internal_GetPlayableAssetDuration(ScriptRuntime::Ref<PlayableAsset> asset, void* destination)
{
    // Unlike playable creation, a missing asset raises here, and a destroyed one does too, since
    // it compares equal to nullptr. Nothing is written to destination in that case.
    if (asset == nullptr)
        ScriptRuntime::RaiseNew<System::NullReferenceException>("Object reference not set to an instance of an object");
    const double duration = asset->get_duration();
    std::memcpy(destination, &duration, sizeof duration);
}
} // namespace QuarnEngine::Playables
