#pragma once
// QuarnEngine.ReflectionProbe: the script face of the engine's reflection probe component and its two
// process-wide notices. The engine calls CallReflectionProbeEvent by name when a probe is enabled
// (added) or disabled (removed), which raises reflectionProbeChanged with the probe and the event, and
// CallSetDefaultReflection when the scene's default reflection changes, which raises
// defaultReflectionSet with the new texture (null for none). Main thread; subscribing is safe from any
// thread.
#include "ScriptAPI/Core/Behaviour.h"
#include "ScriptAPI/Core/Texture.h"
#include "StandIns/ScriptRuntime/ScriptEvent.h"

#include <cstdint>

namespace QuarnEngine
{
enum class ReflectionProbeEvent : int32_t
{
    ReflectionProbeAdded = 0,
    ReflectionProbeRemoved = 1,
};

class ReflectionProbe final : public Behaviour
{
    SCRIPT_CLASS(ReflectionProbe, Behaviour)

public:
    // (probe, what happened to it)
    using ReflectionProbeChangedHandler = System::Action<ScriptRuntime::Ref<ReflectionProbe>, ReflectionProbeEvent>;
    // (the default reflection texture)
    using DefaultReflectionSetHandler = System::Action<ScriptRuntime::Ref<Texture>>;

    SCRIPT_STATIC_EVENT_ON(reflectionProbeChanged, reflectionProbeChanged, ReflectionProbeChangedHandler)
    SCRIPT_STATIC_EVENT_ON(defaultReflectionSet, defaultReflectionSet, DefaultReflectionSetHandler)

    static inline ScriptRuntime::Ref<ReflectionProbeChangedHandler> reflectionProbeChanged;
    static inline ScriptRuntime::Ref<DefaultReflectionSetHandler> defaultReflectionSet;

private:
    // Called by the engine by name.
    static void CallReflectionProbeEvent(ScriptRuntime::Ref<ReflectionProbe> probe, ReflectionProbeEvent probeEvent);
    static void CallSetDefaultReflection(ScriptRuntime::Ref<Texture> defaultReflection);
};
} // namespace QuarnEngine

SCRIPT_ENUM(QuarnEngine::ReflectionProbeEvent)
