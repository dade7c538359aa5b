// The natives of the script struct QuarnEngine.ParticleSystem/EmissionModule: its enabled flag and
// its two rates, kept by the particle system the module belongs to. Values cross by address as the
// script structure QuarnEngine.ParticleSystem/MinMaxCurve. Main thread.
#include "Runtime/ScriptingTypes/Generated/ScriptBindingSignatures.h"
#include "Modules/ParticleSystem/ScriptBindings/ModuleValueBindings.h"

namespace EmissionModuleBindings
{
namespace
{
using ScriptCurve = QuarnEngine::ParticleSystem::MinMaxCurve;

// Gives a reference to the system's own curve, not a copy, because the getter and the setter both
// use it to select their target.
MinMaxCurve& RateOverTime(ParticleSystem& system)
{
    return system.GetEmission().rateOverTime;
}

MinMaxCurve& RateOverDistance(ParticleSystem& system)
{
    return system.GetEmission().rateOverDistance;
}
} // namespace

bool get_enabled_Injected(ScriptingObjectPtr particleSystem)
{
    // The lambda takes a const system, so reading the flag cannot change it.
    return ModuleValueBindings::GetPlain(particleSystem,
                                         [](const ParticleSystem& system) { return system.GetEmissionEnabled(); });
}

void set_enabled_Injected(ScriptingObjectPtr particleSystem, bool value)
{
    // Goes through the system's own setter instead of writing the flag directly.
    ModuleValueBindings::SetPlain(particleSystem, [value](ParticleSystem& system) { system.SetEmissionEnabled(value); });
}

void get_rateOverTime_Injected(ScriptingObjectPtr particleSystem, void* result)
{
    *static_cast<ScriptCurve*>(result) = ModuleValueBindings::GetValue<MinMaxCurve>(particleSystem, RateOverTime);
}

float get_rateOverTimeMultiplier_Injected(ScriptingObjectPtr particleSystem)
{
    // A null object gets the scalar of the shared default curve and never reaches the lambda
    // below.
    if (particleSystem == nullptr)
        return MinMaxCurve::SharedDefault().GetScalar();
    // Reads only the scalar, without copying the whole curve to script.
    return ModuleValueBindings::GetPlain(
        particleSystem, [](const ParticleSystem& system) { return system.GetEmission().rateOverTime.GetScalar(); });
}

void set_rateOverTime_Injected(ScriptingObjectPtr particleSystem, const void* value)
{
    // ClampEmissionRateCurve is handed over together with the selector, so the limits on a rate
    // are applied as part of the assignment and not left to the script.
    ModuleValueBindings::SetValue(particleSystem, *static_cast<const ScriptCurve*>(value), RateOverTime,
                                  ClampEmissionRateCurve);
}

void set_rateOverDistance_Injected(ScriptingObjectPtr particleSystem, const void* value)
{
    // Uses the same clamp as the rate over time, so both rates obey the same limits.
    ModuleValueBindings::SetValue(particleSystem, *static_cast<const ScriptCurve*>(value), RateOverDistance,
                                  ClampEmissionRateCurve);
}
} // namespace EmissionModuleBindings
