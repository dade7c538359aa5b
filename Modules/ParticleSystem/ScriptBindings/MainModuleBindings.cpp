// The natives of the script struct QuarnEngine.ParticleSystem/MainModule: the main settings and the start
// values of the particle system the module belongs to. Getters read without waiting; setters first finish
// the system's running jobs. Curves and colours cross by address as the script structures
// QuarnEngine.ParticleSystem/MinMaxCurve and MinMaxGradient. Main thread.
#include "Runtime/ScriptingTypes/Generated/ScriptBindingSignatures.h"
#include "Modules/ParticleSystem/ScriptBindings/ModuleValueBindings.h"

namespace MainModuleBindings
{
namespace
{
using ScriptCurve = QuarnEngine::ParticleSystem::MinMaxCurve;
using ScriptGradient = QuarnEngine::ParticleSystem::MinMaxGradient;

// The way to the system for the setters that write or call it directly. The jobs have to be
// finished before the first write, because a running update works on the same settings and
// modules.
ParticleSystem& SyncedModuleSystem(ScriptingObjectPtr particleSystem)
{
    ParticleSystem& system = ModuleValueBindings::GetModuleSystem(particleSystem);
    system.SyncJobs(true);
    return system;
}

InitialModule& Initial(ParticleSystem& system)
{
    // A mutable reference into the live module: a write through it takes effect at once, so the
    // jobs must be finished by then.
    return system.GetModules().initialModule;
}

// Reads the scalar of the curve that get selects, without finishing the jobs. The selector returns
// a mutable reference, but here it is only read.
template <class Get> float GetScalar(ScriptingObjectPtr particleSystem, Get get)
{
    // A null object answers with the shared default curve's scalar, as the emission rate's
    // multiplier does.
    if (particleSystem == nullptr)
        return MinMaxCurve::SharedDefault().GetScalar();
    return get(ModuleValueBindings::GetModuleSystem(particleSystem)).GetScalar();
}

template <class Get> void SetScalar(ScriptingObjectPtr particleSystem, float value, Get get)
{
    // The jobs are finished before get picks the curve, so both the selection and the write happen
    // while no update is running.
    ParticleSystem& system = SyncedModuleSystem(particleSystem);
    // The change goes through the system instead of straight into the curve, so SetCurveMultiplier
    // decides how the value is applied to the curve's mode.
    system.SetCurveMultiplier(get(system), value);
}

MinMaxCurve& StartLifetime(ParticleSystem& system)
{
    return Initial(system).startLifetime;
}
MinMaxCurve& StartSpeed(ParticleSystem& system)
{
    return Initial(system).startSpeed;
}
MinMaxCurve& StartSize(ParticleSystem& system)
{
    return Initial(system).startSize;
}
// The rotation about z; the x and y curves are separate members. The multiplier list at the end
// relies on this.
MinMaxCurve& StartRotation(ParticleSystem& system)
{
    return Initial(system).startRotation;
}
MinMaxCurve& StartRotationX(ParticleSystem& system)
{
    return Initial(system).startRotationX;
}
MinMaxCurve& StartRotationY(ParticleSystem& system)
{
    return Initial(system).startRotationY;
}
MinMaxCurve& GravityModifier(ParticleSystem& system)
{
    return Initial(system).gravityModifier;
}
MinMaxCurve& StartDelay(ParticleSystem& system)
{
    // The delay lives in the system's settings, not in the initial module like the other start
    // values, hence the different path.
    return system.EditSettings().startDelay;
}
MinMaxGradient& StartColor(ParticleSystem& system)
{
    return Initial(system).startColor;
}
} // namespace

float get_duration_Injected(ScriptingObjectPtr particleSystem)
{
    // Reads the length in seconds of one cycle, the same value that the warm-up uses to place its
    // start.
    return ModuleValueBindings::GetPlain(particleSystem,
                                         [](const ParticleSystem& system) { return system.GetSettings().lengthInSec; });
}

bool get_loop_Injected(ScriptingObjectPtr particleSystem)
{
    return ModuleValueBindings::GetPlain(particleSystem,
                                         [](const ParticleSystem& system) { return system.GetSettings().looping; });
}

void set_loop_Injected(ScriptingObjectPtr particleSystem, bool value)
{
    // Written straight into the settings, unlike most setters here, which go through a method of
    // the system.
    SyncedModuleSystem(particleSystem).EditSettings().looping = value;
}

float get_startDelayMultiplier_Injected(ScriptingObjectPtr particleSystem)
{
    // Only the getter shares the common path; the setter below has a method of its own on the
    // system.
    return GetScalar(particleSystem, StartDelay);
}

void set_startDelayMultiplier_Injected(ScriptingObjectPtr particleSystem, float value)
{
    // Does not use SetScalar: the delay has its own method, so a change to SetCurveMultiplier
    // alone does not cover it.
    SyncedModuleSystem(particleSystem).SetStartDelayMultiplier(value);
}

float get_simulationSpeed_Injected(ScriptingObjectPtr particleSystem)
{
    return ModuleValueBindings::GetPlain(
        particleSystem, [](const ParticleSystem& system) { return system.GetSettings().simulationSpeed; });
}

void set_simulationSpeed_Injected(ScriptingObjectPtr particleSystem, float value)
{
    // The speed also divides the warm-up time: at speed 2, a warm-up of 3 seconds is run as 1.5.
    SyncedModuleSystem(particleSystem).SetSimulationSpeed(value);
}

int32_t get_simulationSpace_Injected(ScriptingObjectPtr particleSystem)
{
    // The simulation space is stored under the name moveWithTransform and crosses to script as a
    // plain integer.
    return ModuleValueBindings::GetPlain(
        particleSystem, [](const ParticleSystem& system) { return system.GetSettings().moveWithTransform; });
}

void set_simulationSpace_Injected(ScriptingObjectPtr particleSystem, int32_t value)
{
    // The integer from script is passed on as it is; no range is checked at this point.
    SyncedModuleSystem(particleSystem).SetSimulationSpace(value);
}

int32_t get_scalingMode_Injected(ScriptingObjectPtr particleSystem)
{
    return ModuleValueBindings::GetPlain(particleSystem,
                                         [](const ParticleSystem& system) { return system.GetSettings().scalingMode; });
}

void set_scalingMode_Injected(ScriptingObjectPtr particleSystem, int32_t value)
{
    // Like the simulation space, the mode arrives as a plain integer and is handed on unchanged.
    SyncedModuleSystem(particleSystem).SetScalingMode(value);
}

bool get_playOnAwake_Injected(ScriptingObjectPtr particleSystem)
{
    return ModuleValueBindings::GetPlain(particleSystem,
                                         [](const ParticleSystem& system) { return system.GetSettings().playOnAwake; });
}

void set_playOnAwake_Injected(ScriptingObjectPtr particleSystem, bool value)
{
    // Calls the tree version, so the setting is not limited to this one system, whereas the getter
    // reads this system alone.
    SyncedModuleSystem(particleSystem).SetPlayOnAwakeTree(value);
}

int32_t get_maxParticles_Injected(ScriptingObjectPtr particleSystem)
{
    return ModuleValueBindings::GetPlain(particleSystem, [](const ParticleSystem& system) {
        // The limit is kept in the initial module, not in the settings where most of the plain
        // values here are found.
        return system.GetModules().initialModule.maxNumParticles;
    });
}

void set_maxParticles_Injected(ScriptingObjectPtr particleSystem, int32_t value)
{
    // Goes through the system instead of writing maxNumParticles, so the system can act on a
    // changed limit.
    SyncedModuleSystem(particleSystem).SetMaxParticles(value);
}

void get_startLifetime_Injected(ScriptingObjectPtr particleSystem, void* result)
{
    *static_cast<ScriptCurve*>(result) = ModuleValueBindings::GetValue<MinMaxCurve>(particleSystem, StartLifetime);
}

void get_startSpeed_Injected(ScriptingObjectPtr particleSystem, void* result)
{
    *static_cast<ScriptCurve*>(result) = ModuleValueBindings::GetValue<MinMaxCurve>(particleSystem, StartSpeed);
}

void get_startColor_Injected(ScriptingObjectPtr particleSystem, void* result)
{
    *static_cast<ScriptGradient*>(result) = ModuleValueBindings::GetValue<MinMaxGradient>(particleSystem, StartColor);
}

void set_startColor_Injected(ScriptingObjectPtr particleSystem, const void* value)
{
    // A color needs no limits, so the adjusting step that the emission rates use for clamping is
    // an empty function here.
    ModuleValueBindings::SetValue(particleSystem, *static_cast<const ScriptGradient*>(value), StartColor,
                                  [](MinMaxGradient&) {});
}

// The multipliers of the start values and the gravity modifier.
#define QUARN_MAIN_MODULE_MULTIPLIER(Name, Select)                                                                     \
    float get_##Name##Multiplier_Injected(ScriptingObjectPtr particleSystem)                                          \
    {                                                                                                                  \
        return GetScalar(particleSystem, Select);                                                                      \
    }                                                                                                                  \
    void set_##Name##Multiplier_Injected(ScriptingObjectPtr particleSystem, float value)                              \
    {                                                                                                                  \
        SetScalar(particleSystem, value, Select);                                                                      \
    }
// Each line makes a getter and a setter that share one selector, so the two cannot drift apart.
// startRotation and startRotationZ both select StartRotation: they are two names for one curve,
// and setting either changes what the other returns.
QUARN_MAIN_MODULE_MULTIPLIER(startLifetime, StartLifetime)
QUARN_MAIN_MODULE_MULTIPLIER(startSpeed, StartSpeed)
QUARN_MAIN_MODULE_MULTIPLIER(startSize, StartSize)
QUARN_MAIN_MODULE_MULTIPLIER(startRotation, StartRotation)
QUARN_MAIN_MODULE_MULTIPLIER(startRotationX, StartRotationX)
QUARN_MAIN_MODULE_MULTIPLIER(startRotationY, StartRotationY)
QUARN_MAIN_MODULE_MULTIPLIER(startRotationZ, StartRotation)
QUARN_MAIN_MODULE_MULTIPLIER(gravityModifier, GravityModifier)
#undef QUARN_MAIN_MODULE_MULTIPLIER
} // namespace MainModuleBindings
