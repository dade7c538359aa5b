#pragma once
// Assets that build playables, and the outputs they ask for: a PlayableBinding names one output
// (stream name, source object, target type) with the factory that creates it; ScriptPlayableBinding
// makes bindings of script outputs, all sharing one factory. The engine calls PlayableAsset's two
// statics by name to build an asset's playable and read its duration. Main thread.
#include "ScriptAPI/Core/Playables/Playable.h"
#include "ScriptAPI/Core/ScriptableObject.h"
#include "StandIns/ScriptRuntime/ScriptRuntime.h"

#include <limits>

namespace QuarnEngine
{
class GameObject;
}

namespace QuarnEngine::Playables
{
using PlayableBindingCreateOutputMethod = System::Func<PlayableOutput(PlayableGraph, ScriptRuntime::Ref<System::String>)>;

struct PlayableBinding
{
    SCRIPT_STRUCT(PlayableBinding)
    ScriptRuntime::Ref<System::String> m_StreamName;
    ScriptRuntime::Ref<QuarnEngine::Object> m_SourceObject;
    ScriptRuntime::Ref<System::Type> m_SourceBindingType;
    ScriptRuntime::Ref<PlayableBindingCreateOutputMethod> m_CreateOutputMethod;

    static constexpr double DefaultDuration = std::numeric_limits<double>::infinity();
    // No bindings: what an asset without outputs reports.
    static ScriptRuntime::Ref<System::Array<PlayableBinding>> get_None();

    ScriptRuntime::Ref<System::String> get_streamName() const { return m_StreamName; }
    ScriptRuntime::Ref<QuarnEngine::Object> get_sourceObject() const { return m_SourceObject; }
    ScriptRuntime::Ref<System::Type> get_outputTargetType() const { return m_SourceBindingType; }
    // The factory's output for (graph, stream name); the null output without a factory.
    PlayableOutput CreateOutput(PlayableGraph graph) const;
    static PlayableBinding CreateInternal(ScriptRuntime::Ref<System::String> name,
                                          ScriptRuntime::Ref<QuarnEngine::Object> sourceObject,
                                          ScriptRuntime::Ref<System::Type> type,
                                          ScriptRuntime::Ref<PlayableBindingCreateOutputMethod> method);
};

class ScriptPlayableBinding : public System::Object
{
    SCRIPT_CLASS(ScriptPlayableBinding, System::Object)

public:
    static PlayableBinding Create(ScriptRuntime::Ref<System::String> name, ScriptRuntime::Ref<QuarnEngine::Object> key,
                                  ScriptRuntime::Ref<System::Type> type);
    static PlayableOutput CreateScriptOutput(PlayableGraph graph, ScriptRuntime::Ref<System::String> name);

private:
    static inline ScriptRuntime::Ref<PlayableBindingCreateOutputMethod> s_CreateScriptOutputDelegate;
};

class PlayableAsset : public ScriptableObject
{
    SCRIPT_CLASS(PlayableAsset, ScriptableObject)

public:
    virtual Playable CreatePlayable(PlayableGraph graph, ScriptRuntime::Ref<QuarnEngine::GameObject> owner) = 0;
    // +infinity unless the asset knows better.
    virtual double get_duration();
    virtual ScriptRuntime::Ref<System::Array<PlayableBinding>> get_outputs();

    // Called by the engine: the asset's playable (the null playable for a null or destroyed asset)
    // written to the 16 bytes at destination.
    static void Internal_CreatePlayable(ScriptRuntime::Ref<PlayableAsset> asset, PlayableGraph graph,
                                        ScriptRuntime::Ref<QuarnEngine::GameObject> owner, void* destination);
    // Called by the engine: the duration written as a double at destination; a null asset raises
    // NullReferenceException.
    static void Internal_GetPlayableAssetDuration(ScriptRuntime::Ref<PlayableAsset> asset, void* destination);
};
} // namespace QuarnEngine::Playables
