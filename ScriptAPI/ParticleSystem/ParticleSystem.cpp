#include "ScriptAPI/ParticleSystem/ParticleSystem.h"

#include "Runtime/ScriptingTypes/Generated/ScriptBindingSignatures.h"

#include <cstddef>

namespace QuarnEngine
{
namespace ParticleSystemCpp
{
using namespace ScriptBindingTypes;
using ScriptRuntime::InternalCall;

constinit InternalCall<QuarnEngine_ParticleSystem_EmissionModule__get_enabled_Injected> s_get_enabled(
    "QuarnEngine.ParticleSystem/EmissionModule::get_enabled_Injected(QuarnEngine.ParticleSystem/EmissionModule&)");
constinit InternalCall<QuarnEngine_ParticleSystem_EmissionModule__set_enabled_Injected> s_set_enabled(
    "QuarnEngine.ParticleSystem/EmissionModule::set_enabled_Injected(QuarnEngine.ParticleSystem/EmissionModule&,System.Boolean)");
constinit InternalCall<QuarnEngine_ParticleSystem_EmissionModule__get_rateOverTime_Injected> s_get_rateOverTime(
    "QuarnEngine.ParticleSystem/EmissionModule::get_rateOverTime_Injected(QuarnEngine.ParticleSystem/EmissionModule&,QuarnEngine.ParticleSystem/MinMaxCurve&)");
constinit InternalCall<QuarnEngine_ParticleSystem_EmissionModule__set_rateOverTime_Injected> s_set_rateOverTime(
    "QuarnEngine.ParticleSystem/EmissionModule::set_rateOverTime_Injected(QuarnEngine.ParticleSystem/EmissionModule&,QuarnEngine.ParticleSystem/MinMaxCurve&)");
constinit InternalCall<QuarnEngine_ParticleSystem_EmissionModule__get_rateOverTimeMultiplier_Injected>
    s_get_rateOverTimeMultiplier(
        "QuarnEngine.ParticleSystem/EmissionModule::get_rateOverTimeMultiplier_Injected(QuarnEngine.ParticleSystem/EmissionModule&)");
constinit InternalCall<QuarnEngine_ParticleSystem_EmissionModule__set_rateOverDistance_Injected> s_set_rateOverDistance(
    "QuarnEngine.ParticleSystem/EmissionModule::set_rateOverDistance_Injected(QuarnEngine.ParticleSystem/EmissionModule&,QuarnEngine.ParticleSystem/MinMaxCurve&)");

// The main module's natives, by their script signatures.
#define QUARN_MAIN_MODULE_NATIVE(name, parameters)                                                                     \
    constinit InternalCall<QuarnEngine_ParticleSystem_MainModule__##name##_Injected> s_main_##name(                    \
        "QuarnEngine.ParticleSystem/MainModule::" #name "_Injected(QuarnEngine.ParticleSystem/MainModule&" parameters ")")
QUARN_MAIN_MODULE_NATIVE(get_duration, "");
QUARN_MAIN_MODULE_NATIVE(get_loop, "");
QUARN_MAIN_MODULE_NATIVE(set_loop, ",System.Boolean");
QUARN_MAIN_MODULE_NATIVE(get_simulationSpeed, "");
QUARN_MAIN_MODULE_NATIVE(set_simulationSpeed, ",System.Single");
QUARN_MAIN_MODULE_NATIVE(get_maxParticles, "");
QUARN_MAIN_MODULE_NATIVE(set_maxParticles, ",System.Int32");
QUARN_MAIN_MODULE_NATIVE(get_playOnAwake, "");
QUARN_MAIN_MODULE_NATIVE(set_playOnAwake, ",System.Boolean");
QUARN_MAIN_MODULE_NATIVE(get_startDelayMultiplier, "");
QUARN_MAIN_MODULE_NATIVE(set_startDelayMultiplier, ",System.Single");
QUARN_MAIN_MODULE_NATIVE(get_startLifetimeMultiplier, "");
QUARN_MAIN_MODULE_NATIVE(set_startLifetimeMultiplier, ",System.Single");
QUARN_MAIN_MODULE_NATIVE(get_startColor, ",QuarnEngine.ParticleSystem/MinMaxGradient&");
QUARN_MAIN_MODULE_NATIVE(set_startColor, ",QuarnEngine.ParticleSystem/MinMaxGradient&");
#undef QUARN_MAIN_MODULE_NATIVE

// The natives of the system itself, by their script signatures.
#define QUARN_PARTICLE_SYSTEM_NATIVE(name, parameters)                                                                 \
    constinit InternalCall<QuarnEngine_ParticleSystem__##name> s_##name("QuarnEngine.ParticleSystem::" #name parameters)
QUARN_PARTICLE_SYSTEM_NATIVE(Play, "(System.Boolean)");
QUARN_PARTICLE_SYSTEM_NATIVE(Pause, "(System.Boolean)");
QUARN_PARTICLE_SYSTEM_NATIVE(Stop, "(System.Boolean,QuarnEngine.ParticleSystemStopBehavior)");
QUARN_PARTICLE_SYSTEM_NATIVE(Clear, "(System.Boolean)");
QUARN_PARTICLE_SYSTEM_NATIVE(IsAlive, "(System.Boolean)");
QUARN_PARTICLE_SYSTEM_NATIVE(Simulate, "(System.Single,System.Boolean,System.Boolean,System.Boolean)");
QUARN_PARTICLE_SYSTEM_NATIVE(Emit_Internal, "(System.Int32)");
QUARN_PARTICLE_SYSTEM_NATIVE(Emit_Injected, "(QuarnEngine.ParticleSystem/EmitParams&,System.Int32)");
QUARN_PARTICLE_SYSTEM_NATIVE(EmitOld_Internal, "(QuarnEngine.ParticleSystem/Particle&)");
QUARN_PARTICLE_SYSTEM_NATIVE(GetParticles, "(QuarnEngine.ParticleSystem/Particle[],System.Int32,System.Int32)");
QUARN_PARTICLE_SYSTEM_NATIVE(SetParticles, "(QuarnEngine.ParticleSystem/Particle[],System.Int32,System.Int32)");
QUARN_PARTICLE_SYSTEM_NATIVE(TriggerSubEmitter, "(System.Int32,System.Collections.Generic.List`1<QuarnEngine.ParticleSystem/Particle>)");
QUARN_PARTICLE_SYSTEM_NATIVE(SetCustomParticleData,
                             "(System.Collections.Generic.List`1<QuarnEngine.Vector4>,QuarnEngine.ParticleSystemCustomData)");
QUARN_PARTICLE_SYSTEM_NATIVE(GetCustomParticleData,
                             "(System.Collections.Generic.List`1<QuarnEngine.Vector4>,QuarnEngine.ParticleSystemCustomData)");
QUARN_PARTICLE_SYSTEM_NATIVE(get_isPlaying, "()");
QUARN_PARTICLE_SYSTEM_NATIVE(get_isEmitting, "()");
QUARN_PARTICLE_SYSTEM_NATIVE(get_isStopped, "()");
QUARN_PARTICLE_SYSTEM_NATIVE(get_isPaused, "()");
QUARN_PARTICLE_SYSTEM_NATIVE(get_particleCount, "()");
QUARN_PARTICLE_SYSTEM_NATIVE(get_time, "()");
QUARN_PARTICLE_SYSTEM_NATIVE(set_time, "(System.Single)");
QUARN_PARTICLE_SYSTEM_NATIVE(get_randomSeed, "()");
QUARN_PARTICLE_SYSTEM_NATIVE(set_randomSeed, "(System.UInt32)");
QUARN_PARTICLE_SYSTEM_NATIVE(get_useAutoRandomSeed, "()");
QUARN_PARTICLE_SYSTEM_NATIVE(set_useAutoRandomSeed, "(System.Boolean)");
QUARN_PARTICLE_SYSTEM_NATIVE(get_proceduralSimulationSupported, "()");
#undef QUARN_PARTICLE_SYSTEM_NATIVE
} // namespace ParticleSystemCpp

using namespace ParticleSystemCpp;

static_assert(sizeof(ParticleSystem::Particle) == 128, "the engine's particle record");
static_assert(sizeof(ParticleSystem::EmitParams) == 140 && offsetof(ParticleSystem::EmitParams, m_PositionSet) == 128,
              "the engine's emit parameters: the record, then eleven flag bytes");

void ParticleSystem::Play(bool withChildren)
{
    s_Play(this, withChildren);
}

void ParticleSystem::Pause(bool withChildren)
{
    s_Pause(this, withChildren);
}

void ParticleSystem::Stop(bool withChildren, ParticleSystemStopBehavior stopBehavior)
{
    s_Stop(this, withChildren, static_cast<int32_t>(stopBehavior));
}

void ParticleSystem::Clear(bool withChildren)
{
    s_Clear(this, withChildren);
}

bool ParticleSystem::IsAlive(bool withChildren)
{
    return s_IsAlive(this, withChildren);
}

void ParticleSystem::Simulate(float t, bool withChildren, bool restart, bool fixedTimeStep)
{
    s_Simulate(this, t, withChildren, restart, fixedTimeStep);
}

void ParticleSystem::Emit(int32_t count)
{
    s_Emit_Internal(this, count);
}

void ParticleSystem::Emit(const EmitParams& emitParams, int32_t count)
{
    s_Emit_Injected(this, &emitParams, count);
}

void ParticleSystem::Emit(const Particle& particle)
{
    // The native reads the record in place; it changes nothing in it.
    s_EmitOld_Internal(this, const_cast<Particle*>(&particle));
}

int32_t ParticleSystem::GetParticles(ScriptRuntime::Ref<System::Array<Particle>> particles, int32_t size, int32_t offset)
{
    return s_GetParticles(this, reinterpret_cast<ScriptingArrayPtr>(particles.GetObject()), size, offset);
}

void ParticleSystem::SetParticles(ScriptRuntime::Ref<System::Array<Particle>> particles, int32_t size, int32_t offset)
{
    s_SetParticles(this, reinterpret_cast<ScriptingArrayPtr>(particles.GetObject()), size, offset);
}

void ParticleSystem::SetCustomParticleData(ScriptRuntime::Ref<System::Collections::Generic::List<Vector4>> customData,
                                           ParticleSystemCustomData streamIndex)
{
    s_SetCustomParticleData(this, customData.Get(), static_cast<int32_t>(streamIndex));
}

int32_t ParticleSystem::GetCustomParticleData(ScriptRuntime::Ref<System::Collections::Generic::List<Vector4>> customData,
                                              ParticleSystemCustomData streamIndex)
{
    return s_GetCustomParticleData(this, customData.Get(), static_cast<int32_t>(streamIndex));
}

void ParticleSystem::TriggerSubEmitter(int32_t subEmitterIndex)
{
    s_TriggerSubEmitter(this, subEmitterIndex, nullptr);
}

bool ParticleSystem::get_isPlaying()
{
    return s_get_isPlaying(this);
}

bool ParticleSystem::get_isEmitting()
{
    return s_get_isEmitting(this);
}

bool ParticleSystem::get_isStopped()
{
    return s_get_isStopped(this);
}

bool ParticleSystem::get_isPaused()
{
    return s_get_isPaused(this);
}

int32_t ParticleSystem::get_particleCount()
{
    return s_get_particleCount(this);
}

float ParticleSystem::get_time()
{
    return s_get_time(this);
}

void ParticleSystem::set_time(float value)
{
    s_set_time(this, value);
}

uint32_t ParticleSystem::get_randomSeed()
{
    return s_get_randomSeed(this);
}

void ParticleSystem::set_randomSeed(uint32_t value)
{
    s_set_randomSeed(this, value);
}

bool ParticleSystem::get_useAutoRandomSeed()
{
    return s_get_useAutoRandomSeed(this);
}

void ParticleSystem::set_useAutoRandomSeed(bool value)
{
    s_set_useAutoRandomSeed(this, value);
}

bool ParticleSystem::get_proceduralSimulationSupported()
{
    return s_get_proceduralSimulationSupported(this);
}

ParticleSystem::EmissionModule ParticleSystem::get_emission()
{
    EmissionModule emission{};
    emission.m_ParticleSystem = this;
    return emission;
}

ParticleSystem::MainModule ParticleSystem::get_main()
{
    MainModule main{};
    main.m_ParticleSystem = this;
    return main;
}

float ParticleSystem::MainModule::get_duration()
{
    return s_main_get_duration(m_ParticleSystem.Get());
}

bool ParticleSystem::MainModule::get_loop()
{
    return s_main_get_loop(m_ParticleSystem.Get());
}

void ParticleSystem::MainModule::set_loop(bool value)
{
    s_main_set_loop(m_ParticleSystem.Get(), value);
}

float ParticleSystem::MainModule::get_simulationSpeed()
{
    return s_main_get_simulationSpeed(m_ParticleSystem.Get());
}

void ParticleSystem::MainModule::set_simulationSpeed(float value)
{
    s_main_set_simulationSpeed(m_ParticleSystem.Get(), value);
}

int32_t ParticleSystem::MainModule::get_maxParticles()
{
    return s_main_get_maxParticles(m_ParticleSystem.Get());
}

void ParticleSystem::MainModule::set_maxParticles(int32_t value)
{
    s_main_set_maxParticles(m_ParticleSystem.Get(), value);
}

bool ParticleSystem::MainModule::get_playOnAwake()
{
    return s_main_get_playOnAwake(m_ParticleSystem.Get());
}

void ParticleSystem::MainModule::set_playOnAwake(bool value)
{
    s_main_set_playOnAwake(m_ParticleSystem.Get(), value);
}

float ParticleSystem::MainModule::get_startDelayMultiplier()
{
    return s_main_get_startDelayMultiplier(m_ParticleSystem.Get());
}

void ParticleSystem::MainModule::set_startDelayMultiplier(float value)
{
    s_main_set_startDelayMultiplier(m_ParticleSystem.Get(), value);
}

float ParticleSystem::MainModule::get_startLifetimeMultiplier()
{
    return s_main_get_startLifetimeMultiplier(m_ParticleSystem.Get());
}

void ParticleSystem::MainModule::set_startLifetimeMultiplier(float value)
{
    s_main_set_startLifetimeMultiplier(m_ParticleSystem.Get(), value);
}

ParticleSystem::MinMaxGradient ParticleSystem::MainModule::get_startColor()
{
    MinMaxGradient result{};
    s_main_get_startColor(m_ParticleSystem.Get(), &result);
    return result;
}

void ParticleSystem::MainModule::set_startColor(const MinMaxGradient& value)
{
    s_main_set_startColor(m_ParticleSystem.Get(), &value);
}

bool ParticleSystem::EmissionModule::get_enabled()
{
    return s_get_enabled(m_ParticleSystem.Get());
}

void ParticleSystem::EmissionModule::set_enabled(bool value)
{
    s_set_enabled(m_ParticleSystem.Get(), value);
}

ParticleSystem::MinMaxCurve ParticleSystem::EmissionModule::get_rateOverTime()
{
    MinMaxCurve result{};
    s_get_rateOverTime(m_ParticleSystem.Get(), &result);
    return result;
}

void ParticleSystem::EmissionModule::set_rateOverTime(const MinMaxCurve& value)
{
    s_set_rateOverTime(m_ParticleSystem.Get(), &value);
}

float ParticleSystem::EmissionModule::get_rateOverTimeMultiplier()
{
    return s_get_rateOverTimeMultiplier(m_ParticleSystem.Get());
}

void ParticleSystem::EmissionModule::set_rateOverDistance(const MinMaxCurve& value)
{
    s_set_rateOverDistance(m_ParticleSystem.Get(), &value);
}

void ParticleSystem::MinMaxCurve::Ctor(float constant)
{
    m_Mode = ParticleSystemCurveMode::Constant;
    m_CurveMultiplier = 0.0f;
    m_CurveMin = nullptr;
    m_CurveMax = nullptr;
    m_ConstantMin = 0.0f;
    m_ConstantMax = constant;
}

void ParticleSystem::MinMaxCurve::Ctor(float multiplier, ScriptRuntime::Ref<AnimationCurve> curve)
{
    m_Mode = ParticleSystemCurveMode::Curve;
    m_CurveMultiplier = multiplier;
    m_CurveMin = nullptr;
    m_CurveMax = curve;
    m_ConstantMin = 0.0f;
    m_ConstantMax = 0.0f;
}

void ParticleSystem::MinMaxGradient::Ctor(Color color)
{
    *this = MinMaxGradient{};
    m_Mode = ParticleSystemGradientMode::Color;
    m_ColorMax = color;
}

void ParticleSystem::MinMaxGradient::Ctor(ScriptRuntime::Ref<Gradient> gradient)
{
    *this = MinMaxGradient{};
    m_Mode = ParticleSystemGradientMode::Gradient;
    m_GradientMax = gradient;
}

void ParticleSystem::MinMaxGradient::Ctor(Color min, Color max)
{
    *this = MinMaxGradient{};
    m_Mode = ParticleSystemGradientMode::TwoColors;
    m_ColorMin = min;
    m_ColorMax = max;
}

void ParticleSystem::MinMaxGradient::Ctor(ScriptRuntime::Ref<Gradient> min, ScriptRuntime::Ref<Gradient> max)
{
    *this = MinMaxGradient{};
    m_Mode = ParticleSystemGradientMode::TwoGradients;
    m_GradientMin = min;
    m_GradientMax = max;
}
} // namespace QuarnEngine
