// The natives of the script struct QuarnEngine.ParticleSystem/ForceOverLifetimeModule: the three force
// curves and whether their random values are drawn again every frame, read from the particle system the
// module belongs to. Curves cross by address as the script structure
// QuarnEngine.ParticleSystem/MinMaxCurve. Main thread.
#include "Runtime/ScriptingTypes/Generated/ScriptBindingSignatures.h"
#include "Modules/ParticleSystem/ScriptBindings/ModuleValueBindings.h"

namespace ForceOverLifetimeModuleBindings
{
namespace
{
using ScriptCurve = QuarnEngine::ParticleSystem::MinMaxCurve;

template <int Axis> MinMaxCurve& Force(ParticleSystem& system)
{
    ForceModule& force = system.GetModules().forceModule;
    return Axis == 0 ? force.x : Axis == 1 ? force.y : force.z;
}
} // namespace

void get_x_Injected(ScriptingObjectPtr particleSystem, void* result)
{
    *static_cast<ScriptCurve*>(result) = ModuleValueBindings::GetValue<MinMaxCurve>(particleSystem, Force<0>);
}

void get_y_Injected(ScriptingObjectPtr particleSystem, void* result)
{
    *static_cast<ScriptCurve*>(result) = ModuleValueBindings::GetValue<MinMaxCurve>(particleSystem, Force<1>);
}

void get_z_Injected(ScriptingObjectPtr particleSystem, void* result)
{
    *static_cast<ScriptCurve*>(result) = ModuleValueBindings::GetValue<MinMaxCurve>(particleSystem, Force<2>);
}

bool get_randomized_Injected(ScriptingObjectPtr particleSystem)
{
    return ModuleValueBindings::GetPlain(particleSystem, [](const ParticleSystem& system) {
        return system.GetModules().forceModule.randomizePerFrame;
    });
}
} // namespace ForceOverLifetimeModuleBindings
