/*
 * Carries the particle system's script API over to the engine: each operation ends in an internal
 * call that is bound by its script signature. Short overloads fill in default arguments and call
 * the full overload, which makes the native call. Module views such as the main and emission
 * modules hold a reference to their system and pass that system to the natives, so they read and
 * write the system's own settings. The older properties on the system build such a view for each
 * call and forward to it. The curve and gradient constructors put a value into one of several
 * modes, and the job data constructor lays array views over the engine's particle buffers.
 */
#include "ScriptAPI/ParticleSystem/ParticleSystem.h"

#include "Runtime/ScriptingTypes/Generated/ScriptBindingSignatures.h"

#include <cstddef>

namespace QuarnEngine
{
namespace ParticleSystemCpp
{
using namespace ScriptBindingTypes;
using ScriptRuntime::InternalCall;

// constinit makes the compiler prove that the binding is initialised before any code runs, so its
// use does not depend on the order of static initialisers. The signature type and the text
// describe the same function, so a change to one needs the same change in the other.
constinit InternalCall<QuarnEngine_ParticleSystem_EmissionModule__get_enabled_Injected> s_get_enabled(
    "QuarnEngine.ParticleSystem/EmissionModule::get_enabled_Injected(QuarnEngine.ParticleSystem/EmissionModule&)");
constinit InternalCall<QuarnEngine_ParticleSystem_EmissionModule__set_enabled_Injected> s_set_enabled(
    "QuarnEngine.ParticleSystem/EmissionModule::set_enabled_Injected(QuarnEngine.ParticleSystem/EmissionModule&,System.Boolean)");
// The script signature returns the curve through a second reference parameter, which is why the
// getter below passes the address of a result instead of using a return value.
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
// The macro already writes the module reference, so further parameters start with a comma. This
// line defines s_main_set_loop with the text
// "QuarnEngine.ParticleSystem/MainModule::set_loop_Injected(QuarnEngine.ParticleSystem/MainModule&,System.Boolean)".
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
// Curves and gradients come back through a reference parameter, unlike the plain numbers and flags
// around them.
QUARN_MAIN_MODULE_NATIVE(get_startLifetime, ",QuarnEngine.ParticleSystem/MinMaxCurve&");
QUARN_MAIN_MODULE_NATIVE(get_startSpeed, ",QuarnEngine.ParticleSystem/MinMaxCurve&");
QUARN_MAIN_MODULE_NATIVE(get_startSpeedMultiplier, "");
QUARN_MAIN_MODULE_NATIVE(set_startSpeedMultiplier, ",System.Single");
QUARN_MAIN_MODULE_NATIVE(get_startSizeMultiplier, "");
QUARN_MAIN_MODULE_NATIVE(set_startSizeMultiplier, ",System.Single");
QUARN_MAIN_MODULE_NATIVE(get_startRotationMultiplier, "");
QUARN_MAIN_MODULE_NATIVE(set_startRotationMultiplier, ",System.Single");
QUARN_MAIN_MODULE_NATIVE(get_startRotationXMultiplier, "");
QUARN_MAIN_MODULE_NATIVE(set_startRotationXMultiplier, ",System.Single");
QUARN_MAIN_MODULE_NATIVE(get_startRotationYMultiplier, "");
QUARN_MAIN_MODULE_NATIVE(set_startRotationYMultiplier, ",System.Single");
QUARN_MAIN_MODULE_NATIVE(get_startRotationZMultiplier, "");
QUARN_MAIN_MODULE_NATIVE(set_startRotationZMultiplier, ",System.Single");
QUARN_MAIN_MODULE_NATIVE(get_gravityModifierMultiplier, "");
QUARN_MAIN_MODULE_NATIVE(set_gravityModifierMultiplier, ",System.Single");
QUARN_MAIN_MODULE_NATIVE(get_simulationSpace, "");
// The text names the enum type as scripts know it, although the C++ call passes the value as a
// 32-bit integer.
QUARN_MAIN_MODULE_NATIVE(set_simulationSpace, ",QuarnEngine.ParticleSystemSimulationSpace");
QUARN_MAIN_MODULE_NATIVE(get_scalingMode, "");
QUARN_MAIN_MODULE_NATIVE(set_scalingMode, ",QuarnEngine.ParticleSystemScalingMode");
QUARN_MAIN_MODULE_NATIVE(get_startColor, ",QuarnEngine.ParticleSystem/MinMaxGradient&");
QUARN_MAIN_MODULE_NATIVE(set_startColor, ",QuarnEngine.ParticleSystem/MinMaxGradient&");
#undef QUARN_MAIN_MODULE_NATIVE

// The force over lifetime module's natives.
#define QUARN_FORCE_MODULE_NATIVE(name, parameters)                                                                    \
    constinit InternalCall<QuarnEngine_ParticleSystem_ForceOverLifetimeModule__##name##_Injected> s_force_##name(      \
        "QuarnEngine.ParticleSystem/ForceOverLifetimeModule::" #name                                                   \
        "_Injected(QuarnEngine.ParticleSystem/ForceOverLifetimeModule&" parameters ")")
// The three axes have separate natives that write a curve through the reference; the randomized
// flag below is returned directly.
QUARN_FORCE_MODULE_NATIVE(get_x, ",QuarnEngine.ParticleSystem/MinMaxCurve&");
QUARN_FORCE_MODULE_NATIVE(get_y, ",QuarnEngine.ParticleSystem/MinMaxCurve&");
QUARN_FORCE_MODULE_NATIVE(get_z, ",QuarnEngine.ParticleSystem/MinMaxCurve&");
QUARN_FORCE_MODULE_NATIVE(get_randomized, "");
#undef QUARN_FORCE_MODULE_NATIVE

// The natives of the system itself, by their script signatures.
#define QUARN_PARTICLE_SYSTEM_NATIVE(name, parameters)                                                                 \
    constinit InternalCall<QuarnEngine_ParticleSystem__##name> s_##name("QuarnEngine.ParticleSystem::" #name parameters)
// Unlike the two module macros, this one adds neither parentheses nor the _Injected suffix, so
// each entry writes its whole parameter list and, where the native has the suffix, the full name.
// Emit_Injected, for example, becomes s_Emit_Injected.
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
// The `1 is the .NET mark for a generic type with one type argument and belongs to the signature
// text.
QUARN_PARTICLE_SYSTEM_NATIVE(TriggerSubEmitter, "(System.Int32,System.Collections.Generic.List`1<QuarnEngine.ParticleSystem/Particle>)");
QUARN_PARTICLE_SYSTEM_NATIVE(SetCustomParticleData,
                             "(System.Collections.Generic.List`1<QuarnEngine.Vector4>,QuarnEngine.ParticleSystemCustomData)");
QUARN_PARTICLE_SYSTEM_NATIVE(GetCustomParticleData,
                             "(System.Collections.Generic.List`1<QuarnEngine.Vector4>,QuarnEngine.ParticleSystemCustomData)");
QUARN_PARTICLE_SYSTEM_NATIVE(TriggerSubEmitterForParticle_Injected, "(System.Int32,QuarnEngine.ParticleSystem/Particle&)");
QUARN_PARTICLE_SYSTEM_NATIVE(GetParticleCurrentSize, "(QuarnEngine.ParticleSystem/Particle&)");
QUARN_PARTICLE_SYSTEM_NATIVE(GetParticleCurrentSize3D_Injected, "(QuarnEngine.ParticleSystem/Particle&,QuarnEngine.Vector3&)");
QUARN_PARTICLE_SYSTEM_NATIVE(GetParticleCurrentColor_Injected, "(QuarnEngine.ParticleSystem/Particle&,QuarnEngine.Color32&)");
QUARN_PARTICLE_SYSTEM_NATIVE(GetParticleMeshIndex, "(QuarnEngine.ParticleSystem/Particle&)");
QUARN_PARTICLE_SYSTEM_NATIVE(ResetPreMappedBufferMemory, "()");
QUARN_PARTICLE_SYSTEM_NATIVE(ClearJob, "()");
QUARN_PARTICLE_SYSTEM_NATIVE(GetJobSystemPtr, "(System.IntPtr)");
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

// The record's size; the bindings hold each field to the engine's record word by word.
static_assert(sizeof(ParticleSystem::Particle) == 128, "the engine's particle record");
// The native side reads these structures through plain pointers, so a changed field must stop the
// build. The eleven flags take bytes 128 to 138, which makes 139 bytes, and one byte of padding
// rounds the size up to 140, a multiple of the 4-byte alignment.
static_assert(sizeof(ParticleSystem::EmitParams) == 140 && offsetof(ParticleSystem::EmitParams, m_PositionSet) == 128,
              "the engine's emit parameters: the record, then eleven flag bytes");

// Without arguments the call includes the children. Pause, Stop, Clear and IsAlive below choose
// the same default.
void ParticleSystem::Play()
{
    Play(true);
}

void ParticleSystem::Pause()
{
    Pause(true);
}

// Both short forms of Stop choose StopEmitting; a script that wants another behaviour has to use
// the two-argument form.
void ParticleSystem::Stop()
{
    Stop(true, ParticleSystemStopBehavior::StopEmitting);
}

void ParticleSystem::Stop(bool withChildren)
{
    Stop(withChildren, ParticleSystemStopBehavior::StopEmitting);
}

void ParticleSystem::Clear()
{
    Clear(true);
}

bool ParticleSystem::IsAlive()
{
    return IsAlive(true);
}

// Simulate(2.0f) reaches the native as (2.0f, true, true, true). The named constants keep the
// three flags from being mixed up, since the compiler would accept them in any order.
void ParticleSystem::Simulate(float t)
{
    constexpr bool kWithChildren = true;
    constexpr bool kRestart = true;
    constexpr bool kFixedTimeStep = true;
    Simulate(t, kWithChildren, kRestart, kFixedTimeStep);
}

void ParticleSystem::Simulate(float t, bool withChildren)
{
    Simulate(t, withChildren, true, true);
}

// Restart is true unless the caller says otherwise, so a script that wants to advance without
// restarting has to pass false here or in the four-argument form.
void ParticleSystem::Simulate(float t, bool withChildren, bool restart)
{
    Simulate(t, withChildren, restart, true);
}

// The -1 goes to the native unchanged as the size; the array's length is not looked up here.
int32_t ParticleSystem::GetParticles(ScriptRuntime::Ref<System::Array<Particle>> particles)
{
    return GetParticles(particles, -1, 0);
}

int32_t ParticleSystem::GetParticles(ScriptRuntime::Ref<System::Array<Particle>> particles, int32_t size)
{
    return GetParticles(particles, size, 0);
}

// Uses the same defaults as GetParticles, size -1 and offset 0, so that a plain read followed by a
// plain write addresses the array in the same way.
void ParticleSystem::SetParticles(ScriptRuntime::Ref<System::Array<Particle>> particles)
{
    SetParticles(particles, -1, 0);
}

void ParticleSystem::SetParticles(ScriptRuntime::Ref<System::Array<Particle>> particles, int32_t size)
{
    SetParticles(particles, size, 0);
}

// Builds a whole particle record from the loose values and emits it through the same native as the
// overload that takes a finished Particle.
void ParticleSystem::Emit(Vector3 position, Vector3 velocity, float size, float lifetime, Color32 color)
{
    // Value initialisation gives the fields that are not assigned below a defined value; the
    // native receives the whole record, not just the fields set here.
    Particle particle{};
    particle.m_Position = position;
    particle.m_Velocity = velocity;
    particle.m_Lifetime = lifetime;
    // The current and the starting lifetime must agree for a new particle: a lifetime of 3 is
    // stored as 3 in both.
    particle.m_StartLifetime = lifetime;
    // The record keeps a size per axis, so the single size is repeated: 2 becomes (2, 2, 2).
    particle.m_StartSize = Vector3{size, size, size};
    particle.set_rotation3D(Vector3{0.0f, 0.0f, 0.0f});
    particle.set_angularVelocity3D(Vector3{0.0f, 0.0f, 0.0f});
    particle.m_StartColor = color;
    // The seed is a constant, so particles emitted through this overload all carry the same one.
    particle.m_RandomSeed = 5;
    // The record is a local variable, so the pointer is valid only until this method returns.
    s_EmitOld_Internal(this, &particle);
}

// Uses the same native as the overload without a list, which passes a null list in this place.
void ParticleSystem::TriggerSubEmitter(int32_t subEmitterIndex,
                                       ScriptRuntime::Ref<System::Collections::Generic::List<Particle>> particles)
{
    s_TriggerSubEmitter(this, subEmitterIndex, particles.Get());
}

void ParticleSystem::TriggerSubEmitter(int32_t subEmitterIndex, Particle& particle)
{
    // The native gets the address of a local copy, so nothing it does through that pointer can
    // reach the caller's record. The current-size, colour and mesh-index queries below pass the
    // caller's record directly instead.
    const Particle copy = particle;
    s_TriggerSubEmitterForParticle_Injected(this, subEmitterIndex, &copy);
}

float ParticleSystem::GetParticleCurrentSize(Particle& particle)
{
    return s_GetParticleCurrentSize(this, &particle);
}

Vector3 ParticleSystem::GetParticleCurrentSize3D(Particle& particle)
{
    // The result starts at its default value and is filled through the pointer. The cast to the
    // engine's vector type holds only while both types are three consecutive floats, so a change
    // to the layout of either one breaks this call.
    Vector3 result{};
    s_GetParticleCurrentSize3D_Injected(this, &particle, reinterpret_cast<Vector3f*>(&result));
    return result;
}

Color32 ParticleSystem::GetParticleCurrentColor(Particle& particle)
{
    // Color32 is handed over as the engine's colour type, which relies on both having the same
    // four one-byte components in the order r, g, b, a.
    Color32 result{};
    s_GetParticleCurrentColor_Injected(this, &particle, reinterpret_cast<ColorRGBA32*>(&result));
    return result;
}

int32_t ParticleSystem::GetParticleMeshIndex(Particle& particle)
{
    return s_GetParticleMeshIndex(this, &particle);
}

// No system is passed to this native, so the call is not tied to the object it is made on, unlike
// ClearJob below.
void ParticleSystem::ResetPreMappedBufferMemory()
{
    s_ResetPreMappedBufferMemory();
}

void ParticleSystem::ClearJob()
{
    s_ClearJob(this);
}

// The pointer stands for the System.IntPtr of the script signature and is passed on without being
// read here.
void ParticleSystem::GetJobSystemPtr(void* jobData)
{
    s_GetJobSystemPtr(this, jobData);
}

// The full overloads from here on make the native call; the shorter ones above end in them.
void ParticleSystem::Play(bool withChildren)
{
    s_Play(this, withChildren);
}

void ParticleSystem::Pause(bool withChildren)
{
    s_Pause(this, withChildren);
}

// The stop behaviour crosses to the native as its 32-bit number, so the enumerators' values have
// to stay equal to the engine's.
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

// Passes the address of the caller's parameters without copying them. The native therefore depends
// on the exact layout that the static_assert above holds fixed.
void ParticleSystem::Emit(const EmitParams& emitParams, int32_t count)
{
    s_Emit_Injected(this, &emitParams, count);
}

void ParticleSystem::Emit(const Particle& particle)
{
    // The native reads the record in place; it changes nothing in it.
    s_EmitOld_Internal(this, const_cast<Particle*>(&particle));
}

// The array goes over as the script object itself, cast to the engine's array handle, so the
// native fills the caller's array rather than a temporary one. Size and offset are forwarded as
// given, and the returned number comes straight from the native.
int32_t ParticleSystem::GetParticles(ScriptRuntime::Ref<System::Array<Particle>> particles, int32_t size, int32_t offset)
{
    return s_GetParticles(this, reinterpret_cast<ScriptingArrayPtr>(particles.GetObject()), size, offset);
}

// Mirrors GetParticles: the same array handle, size and offset, but with no count returned.
void ParticleSystem::SetParticles(ScriptRuntime::Ref<System::Array<Particle>> particles, int32_t size, int32_t offset)
{
    s_SetParticles(this, reinterpret_cast<ScriptingArrayPtr>(particles.GetObject()), size, offset);
}

// The list object is passed whole and the stream is chosen by the enum's number;
// GetCustomParticleData below uses the same pair of arguments in the other direction.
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

// A null list tells the native that no particular particles were named.
void ParticleSystem::TriggerSubEmitter(int32_t subEmitterIndex)
{
    s_TriggerSubEmitter(this, subEmitterIndex, nullptr);
}

// The state queries ask the native on every call; the wrapper keeps no copy that could go stale.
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

// Only the seed is passed on here; the automatic-seed setting has a native of its own.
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

// Each view's constructor and its accessor on the system.
#define QUARN_MODULE_VIEW(View, accessor)                                                                             \
    void ParticleSystem::View::Ctor(ScriptRuntime::Ref<ParticleSystem> particleSystem)                               \
    {                                                                                                                  \
        m_ParticleSystem = particleSystem;                                                                             \
    }                                                                                                                  \
    ParticleSystem::View ParticleSystem::get_##accessor()                                                              \
    {                                                                                                                  \
        View view{};                                                                                                   \
        view.m_ParticleSystem = this;                                                                                  \
        return view;                                                                                                   \
    }
// This line defines MainModule::Ctor and ParticleSystem::get_main(). A view records which system
// it belongs to and copies no settings, so two views of one system work on the same values, and a
// change made through a temporary view still takes effect. A view must have been given its system,
// by the accessor or by Ctor, before its properties are used.
QUARN_MODULE_VIEW(MainModule, main)
QUARN_MODULE_VIEW(EmissionModule, emission)
QUARN_MODULE_VIEW(ShapeModule, shape)
QUARN_MODULE_VIEW(VelocityOverLifetimeModule, velocityOverLifetime)
QUARN_MODULE_VIEW(LimitVelocityOverLifetimeModule, limitVelocityOverLifetime)
QUARN_MODULE_VIEW(InheritVelocityModule, inheritVelocity)
QUARN_MODULE_VIEW(ForceOverLifetimeModule, forceOverLifetime)
QUARN_MODULE_VIEW(ColorOverLifetimeModule, colorOverLifetime)
QUARN_MODULE_VIEW(ColorBySpeedModule, colorBySpeed)
QUARN_MODULE_VIEW(SizeOverLifetimeModule, sizeOverLifetime)
QUARN_MODULE_VIEW(SizeBySpeedModule, sizeBySpeed)
QUARN_MODULE_VIEW(RotationOverLifetimeModule, rotationOverLifetime)
QUARN_MODULE_VIEW(RotationBySpeedModule, rotationBySpeed)
QUARN_MODULE_VIEW(ExternalForcesModule, externalForces)
QUARN_MODULE_VIEW(NoiseModule, noise)
QUARN_MODULE_VIEW(CollisionModule, collision)
QUARN_MODULE_VIEW(TriggerModule, trigger)
QUARN_MODULE_VIEW(SubEmittersModule, subEmitters)
QUARN_MODULE_VIEW(TextureSheetAnimationModule, textureSheetAnimation)
QUARN_MODULE_VIEW(LightsModule, lights)
QUARN_MODULE_VIEW(TrailModule, trail)
QUARN_MODULE_VIEW(CustomDataModule, customData)
#undef QUARN_MODULE_VIEW

// The main module's multipliers and plain settings: one native each way.
#define QUARN_MAIN_MODULE_PROPERTY(Type, name)                                                                        \
    Type ParticleSystem::MainModule::get_##name()                                                                      \
    {                                                                                                                  \
        return s_main_get_##name(m_ParticleSystem.Get());                                                              \
    }                                                                                                                  \
    void ParticleSystem::MainModule::set_##name(Type value)                                                            \
    {                                                                                                                  \
        s_main_set_##name(m_ParticleSystem.Get(), value);                                                              \
    }
QUARN_MAIN_MODULE_PROPERTY(float, startSpeedMultiplier)
QUARN_MAIN_MODULE_PROPERTY(float, startSizeMultiplier)
QUARN_MAIN_MODULE_PROPERTY(float, startRotationMultiplier)
QUARN_MAIN_MODULE_PROPERTY(float, startRotationXMultiplier)
QUARN_MAIN_MODULE_PROPERTY(float, startRotationYMultiplier)
QUARN_MAIN_MODULE_PROPERTY(float, startRotationZMultiplier)
QUARN_MAIN_MODULE_PROPERTY(float, gravityModifierMultiplier)
#undef QUARN_MAIN_MODULE_PROPERTY

ParticleSystem::MinMaxCurve ParticleSystem::MainModule::get_startLifetime()
{
    // The curve is a structure, so the native writes it into this local and the caller gets a
    // copy. Changing that copy does not change the system.
    MinMaxCurve result{};
    s_main_get_startLifetime(m_ParticleSystem.Get(), &result);
    return result;
}

ParticleSystem::MinMaxCurve ParticleSystem::MainModule::get_startSpeed()
{
    MinMaxCurve result{};
    s_main_get_startSpeed(m_ParticleSystem.Get(), &result);
    return result;
}

ParticleSystemSimulationSpace ParticleSystem::MainModule::get_simulationSpace()
{
    // The native returns a plain number, which is cast without a range check, so the enum has to
    // cover the values the engine uses.
    return static_cast<ParticleSystemSimulationSpace>(s_main_get_simulationSpace(m_ParticleSystem.Get()));
}

void ParticleSystem::MainModule::set_simulationSpace(ParticleSystemSimulationSpace value)
{
    s_main_set_simulationSpace(m_ParticleSystem.Get(), static_cast<int32_t>(value));
}

ParticleSystemScalingMode ParticleSystem::MainModule::get_scalingMode()
{
    return static_cast<ParticleSystemScalingMode>(s_main_get_scalingMode(m_ParticleSystem.Get()));
}

void ParticleSystem::MainModule::set_scalingMode(ParticleSystemScalingMode value)
{
    s_main_set_scalingMode(m_ParticleSystem.Get(), static_cast<int32_t>(value));
}

// Each axis is fetched by its own native, so reading the whole force takes three calls.
ParticleSystem::MinMaxCurve ParticleSystem::ForceOverLifetimeModule::get_x()
{
    MinMaxCurve result{};
    s_force_get_x(m_ParticleSystem.Get(), &result);
    return result;
}

ParticleSystem::MinMaxCurve ParticleSystem::ForceOverLifetimeModule::get_y()
{
    MinMaxCurve result{};
    s_force_get_y(m_ParticleSystem.Get(), &result);
    return result;
}

ParticleSystem::MinMaxCurve ParticleSystem::ForceOverLifetimeModule::get_z()
{
    MinMaxCurve result{};
    s_force_get_z(m_ParticleSystem.Get(), &result);
    return result;
}

bool ParticleSystem::ForceOverLifetimeModule::get_randomized()
{
    return s_force_get_randomized(m_ParticleSystem.Get());
}

// The forms kept for older scripts.
float ParticleSystem::get_startDelay()
{
    // Builds a temporary view of the main module and reads through it, as the other older
    // properties below do with the main or emission module. The older name without "Multiplier"
    // maps to the module's multiplier here, and likewise for start speed, size, rotation, lifetime
    // and gravity.
    return get_main().get_startDelayMultiplier();
}
void ParticleSystem::set_startDelay(float value)
{
    get_main().set_startDelayMultiplier(value);
}
bool ParticleSystem::get_loop()
{
    return get_main().get_loop();
}
void ParticleSystem::set_loop(bool value)
{
    get_main().set_loop(value);
}
bool ParticleSystem::get_playOnAwake()
{
    return get_main().get_playOnAwake();
}
void ParticleSystem::set_playOnAwake(bool value)
{
    get_main().set_playOnAwake(value);
}
float ParticleSystem::get_duration()
{
    return get_main().get_duration();
}
// The older playback speed is the main module's simulation speed under another name, so a change
// to one shows in the other.
float ParticleSystem::get_playbackSpeed()
{
    return get_main().get_simulationSpeed();
}
void ParticleSystem::set_playbackSpeed(float value)
{
    get_main().set_simulationSpeed(value);
}
// Reads the emission module's own enabled flag, not a setting of the main module.
bool ParticleSystem::get_enableEmission()
{
    return get_emission().get_enabled();
}
void ParticleSystem::set_enableEmission(bool value)
{
    get_emission().set_enabled(value);
}
float ParticleSystem::get_emissionRate()
{
    return get_emission().get_rateOverTimeMultiplier();
}
// Writing sends a complete constant curve, whereas reading above asks for the multiplier only.
// Setting 10 sends a curve in Constant mode with a minimum of 0 and a maximum of 10, so the rate
// is given as a constant and not as a scale on an existing curve.
void ParticleSystem::set_emissionRate(float value)
{
    MinMaxCurve rate{};
    rate.Ctor(value);
    get_emission().set_rateOverTime(rate);
}
float ParticleSystem::get_startSpeed()
{
    return get_main().get_startSpeedMultiplier();
}
void ParticleSystem::set_startSpeed(float value)
{
    get_main().set_startSpeedMultiplier(value);
}
float ParticleSystem::get_startSize()
{
    return get_main().get_startSizeMultiplier();
}
void ParticleSystem::set_startSize(float value)
{
    get_main().set_startSizeMultiplier(value);
}
Color ParticleSystem::get_startColor()
{
    // Returns only the maximum colour, which is where the single-colour constructor stores its
    // value. For a gradient made from two colours the minimum is left out of the answer.
    return get_main().get_startColor().m_ColorMax;
}
// Wraps the colour in a single-colour gradient, because the module's setter accepts gradients
// only. The colour ends up in m_ColorMax, the field that the getter above reads.
void ParticleSystem::set_startColor(Color value)
{
    MinMaxGradient color{};
    color.Ctor(value);
    get_main().set_startColor(color);
}
float ParticleSystem::get_startRotation()
{
    return get_main().get_startRotationMultiplier();
}
void ParticleSystem::set_startRotation(float value)
{
    get_main().set_startRotationMultiplier(value);
}
Vector3 ParticleSystem::get_startRotation3D()
{
    // One view serves all three reads, but each axis is still a separate native call.
    MainModule main = get_main();
    const float x = main.get_startRotationXMultiplier();
    const float y = main.get_startRotationYMultiplier();
    const float z = main.get_startRotationZMultiplier();
    return Vector3{x, y, z};
}
void ParticleSystem::set_startRotation3D(Vector3 value)
{
    // The axes are written one after another: (10, 20, 30) sets X to 10, then Y to 20, then Z to
    // 30.
    MainModule main = get_main();
    main.set_startRotationXMultiplier(value.x);
    main.set_startRotationYMultiplier(value.y);
    main.set_startRotationZMultiplier(value.z);
}
float ParticleSystem::get_startLifetime()
{
    return get_main().get_startLifetimeMultiplier();
}
void ParticleSystem::set_startLifetime(float value)
{
    get_main().set_startLifetimeMultiplier(value);
}
float ParticleSystem::get_gravityModifier()
{
    return get_main().get_gravityModifierMultiplier();
}
void ParticleSystem::set_gravityModifier(float value)
{
    get_main().set_gravityModifierMultiplier(value);
}
int32_t ParticleSystem::get_maxParticles()
{
    return get_main().get_maxParticles();
}
void ParticleSystem::set_maxParticles(int32_t value)
{
    get_main().set_maxParticles(value);
}
ParticleSystemSimulationSpace ParticleSystem::get_simulationSpace()
{
    return get_main().get_simulationSpace();
}
void ParticleSystem::set_simulationSpace(ParticleSystemSimulationSpace value)
{
    get_main().set_simulationSpace(value);
}
ParticleSystemScalingMode ParticleSystem::get_scalingMode()
{
    return get_main().get_scalingMode();
}
void ParticleSystem::set_scalingMode(ParticleSystemScalingMode value)
{
    get_main().set_scalingMode(value);
}
// Reports whether procedural simulation is supported; there is no separate culling native behind
// this property.
bool ParticleSystem::get_automaticCullingEnabled()
{
    return get_proceduralSimulationSupported();
}

// The script signature names a module reference, but the C++ call passes the system that the view
// belongs to. The other module methods here do the same.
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

// The native gets the address of the caller's gradient, which need not outlive the call as far as
// this method's caller is concerned.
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

// Returns the whole curve with its mode, whereas get_rateOverTimeMultiplier below returns a single
// number from a native of its own.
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

// Sets all six values listed here, because Ctor is an ordinary method and can run on a curve that
// already holds something. The constant goes into the maximum: Ctor(5) leaves a minimum of 0 and a
// maximum of 5.
void ParticleSystem::MinMaxCurve::Ctor(float constant)
{
    m_Mode = ParticleSystemCurveMode::Constant;
    m_CurveMultiplier = 0.0f;
    // Clearing both curves keeps a constant value from still referring to animation curves of an
    // earlier mode.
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
    // A single curve is stored as the maximum, just as a single constant is, and the minimum stays
    // null.
    m_CurveMax = curve;
    m_ConstantMin = 0.0f;
    m_ConstantMax = 0.0f;
}

// Resets the whole value first, so that gradients left from an earlier mode do not survive beside
// the new colour.
void ParticleSystem::MinMaxGradient::Ctor(Color color)
{
    *this = MinMaxGradient{};
    m_Mode = ParticleSystemGradientMode::Color;
    // The minimum is set to opaque black in this mode; the colour the caller asked for is in the
    // maximum.
    m_ColorMin = Color{0.0f, 0.0f, 0.0f, 1.0f};
    m_ColorMax = color;
}

void ParticleSystem::MinMaxGradient::Ctor(ScriptRuntime::Ref<Gradient> gradient)
{
    *this = MinMaxGradient{};
    m_Mode = ParticleSystemGradientMode::Gradient;
    // Only the maximum gradient is set, and the minimum keeps its reset value, in line with the
    // single-curve form of MinMaxCurve.
    m_GradientMax = gradient;
}

// Stores the two colours in the order given, without comparing or sorting them.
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
    // The mode must match the fields that are filled: TwoGradients goes with the two gradient
    // references, TwoColors with the two colours.
    m_Mode = ParticleSystemGradientMode::TwoGradients;
    m_GradientMin = min;
    m_GradientMax = max;
}
} // namespace QuarnEngine

namespace QuarnEngine
{
void ParticleSystem::MinMaxCurve::Ctor(float multiplier, ScriptRuntime::Ref<AnimationCurve> min,
                                       ScriptRuntime::Ref<AnimationCurve> max)
{
    m_Mode = ParticleSystemCurveMode::TwoCurves;
    // One multiplier belongs to both curves; there is no separate scale for the minimum and the
    // maximum.
    m_CurveMultiplier = multiplier;
    m_CurveMin = min;
    m_CurveMax = max;
    m_ConstantMin = 0.0f;
    m_ConstantMax = 0.0f;
}

// Two floats mean a minimum and a maximum, not a multiplier and a constant; the type of the second
// argument picks between this overload and the one taking a curve. Ctor(1, 3) stores 1 and 3, and
// a minimum above the maximum is stored as given.
void ParticleSystem::MinMaxCurve::Ctor(float min, float max)
{
    m_Mode = ParticleSystemCurveMode::TwoConstants;
    m_CurveMultiplier = 0.0f;
    m_CurveMin = nullptr;
    m_CurveMax = nullptr;
    m_ConstantMin = min;
    m_ConstantMax = max;
}

namespace ParticleSystemCpp
{
using Quarn::Collections::NativeArray;

// Wraps an engine buffer as an array without copying the elements. Allocator::None marks memory
// that the array did not allocate and must not free. A null buffer gives a default array whatever
// the count is, so no array claims elements behind a null pointer.
template <class T> NativeArray<T> View(T* buffer, int32_t count)
{
    return buffer != nullptr ? NativeArray<T>::ConvertExistingDataToNativeArray(buffer, count, Quarn::Collections::Allocator::None)
                             : NativeArray<T>{};
}

// Taking the pointers as a reference to an array of exactly three makes the compiler reject a
// group of any other size. Each buffer is tested on its own, so one null axis leaves the other two
// usable.
ParticleSystemNativeArray3 View3(float* const (&buffers)[3], int32_t count)
{
    return ParticleSystemNativeArray3{View(buffers[0], count), View(buffers[1], count), View(buffers[2], count)};
}

ParticleSystemNativeArray4 View4(float* const (&buffers)[4], int32_t count)
{
    return ParticleSystemNativeArray4{View(buffers[0], count), View(buffers[1], count), View(buffers[2], count),
                                      View(buffers[3], count)};
}
} // namespace ParticleSystemCpp

// Turns the engine's particle data into array views for script jobs. The pointer must lead to a
// NativeParticleData, since the cast from void* cannot check it. The views point into the engine's
// buffers, so they may be used only while those buffers stay in place, and a write through them
// changes the engine's data.
void ParticleSystemJobData::Ctor(void* nativeData)
{
    using namespace ParticleSystemCpp;
    const NativeParticleData& data = *static_cast<const NativeParticleData*>(nativeData);
    // The one count gives the length of every view made from a non-null buffer. With a count of
    // 100, each position, velocity and size axis has 100 elements, and a single index from 0 to 99
    // fits them all.
    const int32_t count = data.count;
    m_Count = count;
    m_Positions = View3(data.positions, count);
    m_Velocities = View3(data.velocities, count);
    m_Rotations = View3(data.rotations, count);
    m_RotationalSpeeds = View3(data.rotationalSpeeds, count);
    m_Sizes = View3(data.sizes, count);
    m_StartColors = View(data.startColors, count);
    m_AliveTimePercent = View(data.aliveTimePercent, count);
    m_InverseStartLifetimes = View(data.inverseStartLifetimes, count);
    m_RandomSeeds = View(data.randomSeeds, count);
    // The streams are numbered from 0 in the engine's data and from 1 in the fields, and each
    // holds four separate component buffers.
    m_CustomData1 = View4(data.customData[0], count);
    m_CustomData2 = View4(data.customData[1], count);
}
} // namespace QuarnEngine
