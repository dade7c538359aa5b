#pragma once
// The one road every module value native takes. A module structure crosses as the particle system
// it was taken from: a structure script code made itself has none and raises "Do not create your own
// module instances, get them from a ParticleSystem instance" (NullReferenceException), a destroyed
// system raises NullReferenceException. Setters first finish the system's running jobs (which read the
// module values), then copy the script value into the module's value, run the module's own refresh and
// mark the system's settings as changed; getters of a module with no system answer the shared default
// value, plain getters the zero value. Main thread, from script code only (raising unwinds).
#include "Modules/ParticleSystem/Public/ParticleSystem.h"
#include "Runtime/ScriptingTypes/ScriptingTypes.h"

#include <type_traits>

namespace ModuleValueBindings
{
ParticleSystem& GetModuleSystem(ScriptingObjectPtr particleSystem);

// Select picks the value out of the system (Value& (ParticleSystem&)); Refresh runs on the value
// after it is set (void (Value&)).
template <class ScriptValue, class Select, class Refresh>
void SetValue(ScriptingObjectPtr particleSystem, const ScriptValue& scriptValue, Select select, Refresh refresh)
{
    const ScriptValue copy = scriptValue;
    ParticleSystem& system = GetModuleSystem(particleSystem);
    system.SyncJobs(true);
    auto& value = select(system);
    value.SetFromScript(copy);
    refresh(value);
    system.MarkSettingsChanged();
}

// Select picks the value out of the system (const Value& (ParticleSystem&)).
template <class Value, class Select> auto GetValue(ScriptingObjectPtr particleSystem, Select select)
{
    if (particleSystem == nullptr)
        return Value::SharedDefault().ToScript();
    return static_cast<const Value&>(select(GetModuleSystem(particleSystem))).ToScript();
}

// A plain module flag or number read straight from the system (Get: T (const ParticleSystem&)); a
// module of no system reads T's zero value.
template <class Get> auto GetPlain(ScriptingObjectPtr particleSystem, Get get)
{
    using Result = std::invoke_result_t<Get, const ParticleSystem&>;
    if (particleSystem == nullptr)
        return Result{};
    return get(static_cast<const ParticleSystem&>(GetModuleSystem(particleSystem)));
}

// A plain module flag or number set on the system (Set: void (ParticleSystem&)).
template <class Set> void SetPlain(ScriptingObjectPtr particleSystem, Set set)
{
    ParticleSystem& system = GetModuleSystem(particleSystem);
    system.SyncJobs(true);
    set(system);
    system.MarkSettingsChanged();
}
} // namespace ModuleValueBindings
