/*
 * Raises the two static events. Each method loads the handler reference once, atomically, then
 * tests and invokes that same copy, so unsubscribing on another thread cannot make it null between
 * the test and the call.
 */
#include "ScriptAPI/Core/ReflectionProbe.h"

namespace QuarnEngine
{
void ReflectionProbe::CallReflectionProbeEvent(ScriptRuntime::Ref<ReflectionProbe> probe, ReflectionProbeEvent probeEvent)
{
    if (ScriptRuntime::Ref<ReflectionProbeChangedHandler> handlers = reflectionProbeChanged.LoadAtomic())
        handlers->Invoke(probe, probeEvent);
}

void ReflectionProbe::CallSetDefaultReflection(ScriptRuntime::Ref<Texture> defaultReflection)
{
    if (ScriptRuntime::Ref<DefaultReflectionSetHandler> handlers = defaultReflectionSet.LoadAtomic())
        handlers->Invoke(defaultReflection);
}
} // namespace QuarnEngine
