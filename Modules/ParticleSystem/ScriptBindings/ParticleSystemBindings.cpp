// The natives of the script class QuarnEngine.ParticleSystem that this module has: the reset of the
// pre-mapped geometry buffer pools, and the operations on one system. Each resolves its system (a
// null receiver or a destroyed system raises NullReferenceException) and finishes the system's running
// update job first: actions, emission and writes of particles wait for the geometry jobs too, reads
// and the state getters do not (the per-particle queries and the sub-emitter triggers wait for both).
// Particle arrays and lists cross as the script's 128-byte particle record, one particle by reference as
// one record. Main thread, from script code only (raising unwinds).
#include "Runtime/ScriptingTypes/Generated/ScriptBindingSignatures.h"
#include "Modules/ParticleSystem/Modules/InitialModule.h"
#include "Modules/ParticleSystem/PreMappedBufferPools.h"
#include "Modules/ParticleSystem/Public/ParticleSystem.h"
#include "Modules/ParticleSystem/Public/ParticleSystemRenderer.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Scripting/Backend/ScriptingArray.h"
#include "Runtime/Scripting/Backend/ScriptingList.h"
#include "Runtime/Scripting/ScriptBindingObjects.h"
#include "Runtime/Scripting/ScriptingExceptions.h"
#include "ScriptAPI/ParticleSystem/ParticleSystem.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <vector>

namespace ParticleSystemBindings
{
namespace
{
constexpr int32_t kRecordSize = static_cast<int32_t>(sizeof(ParticleExplicitRecord));
static_assert(kRecordSize == 128);

// The script's particle, emit parameters and job hand-over cross by address: each field sits where the
// engine's record keeps it.
using ScriptParticle = QuarnEngine::ParticleSystem::Particle;
using ScriptEmitParams = QuarnEngine::ParticleSystem::EmitParams;
using ScriptJobArrays = QuarnEngine::ParticleSystemJobData::NativeParticleData;
constexpr size_t WordOffset(int word)
{
    return static_cast<size_t>(word) * sizeof(uint32_t);
}
static_assert(sizeof(ScriptParticle) == sizeof(ParticleExplicitRecord));
static_assert(offsetof(ScriptParticle, m_Position) == WordOffset(ParticleRecordWord::kPosition));
static_assert(offsetof(ScriptParticle, m_Velocity) == WordOffset(ParticleRecordWord::kVelocity));
static_assert(offsetof(ScriptParticle, m_AuxVelocity0) == WordOffset(ParticleRecordWord::kAnimatedVelocity));
static_assert(offsetof(ScriptParticle, m_AuxVelocity1) == WordOffset(ParticleRecordWord::kInitialVelocity));
static_assert(offsetof(ScriptParticle, m_AxisOfRotation) == WordOffset(ParticleRecordWord::kAxisOfRotation));
static_assert(offsetof(ScriptParticle, m_Rotation) == WordOffset(ParticleRecordWord::kRotation));
static_assert(offsetof(ScriptParticle, m_AngularVelocity) == WordOffset(ParticleRecordWord::kAngularVelocity));
static_assert(offsetof(ScriptParticle, m_StartSize) == WordOffset(ParticleRecordWord::kStartSize));
static_assert(offsetof(ScriptParticle, m_StartColor) == WordOffset(ParticleRecordWord::kColor));
static_assert(offsetof(ScriptParticle, m_RandomSeed) == WordOffset(ParticleRecordWord::kRandomSeed));
static_assert(offsetof(ScriptParticle, m_Lifetime) == WordOffset(ParticleRecordWord::kRemainingLifetime));
static_assert(offsetof(ScriptParticle, m_StartLifetime) == WordOffset(ParticleRecordWord::kStartLifetime));
static_assert(offsetof(ScriptParticle, m_MeshIndex) == WordOffset(ParticleRecordWord::kMeshIndex));
static_assert(offsetof(ScriptParticle, m_EmitAccumulator0) == WordOffset(ParticleRecordWord::kEmitAccumulator));
static_assert(offsetof(ScriptParticle, m_EmitAccumulator1) == WordOffset(ParticleRecordWord::kEmitAccumulator + 1));
static_assert(offsetof(ScriptParticle, m_Flags) == WordOffset(ParticleRecordWord::kFlags));
static_assert(QuarnEngine::ParticleFlagBits::kSize3D == ParticleRecordFlags::kSize3D &&
              QuarnEngine::ParticleFlagBits::kRotation3D == ParticleRecordFlags::kRotation3D &&
              QuarnEngine::ParticleFlagBits::kMeshIndex == ParticleRecordFlags::kMeshIndex);
static_assert(offsetof(ScriptEmitParams, m_Particle) == offsetof(ParticleEmitParams, particle));
static_assert(offsetof(ScriptEmitParams, m_PositionSet) ==
              offsetof(ParticleEmitParams, flags) + ParticleEmitParams::kPositionSet);
static_assert(offsetof(ScriptEmitParams, m_RotationalSpeedSet) ==
              offsetof(ParticleEmitParams, flags) + ParticleEmitParams::kAngularVelocitySet);
static_assert(offsetof(ScriptEmitParams, m_ApplyShapeToPosition) ==
              offsetof(ParticleEmitParams, flags) + ParticleEmitParams::kApplyShapeToPosition);
static_assert(sizeof(ScriptJobArrays) == sizeof(ParticleScriptJobArrays));
static_assert(offsetof(ScriptJobArrays, positions) == offsetof(ParticleScriptJobArrays, position));
static_assert(offsetof(ScriptJobArrays, rotationalSpeeds) == offsetof(ParticleScriptJobArrays, angularVelocity));
static_assert(offsetof(ScriptJobArrays, sizes) == offsetof(ParticleScriptJobArrays, size));
static_assert(offsetof(ScriptJobArrays, startColors) == offsetof(ParticleScriptJobArrays, color));
static_assert(offsetof(ScriptJobArrays, aliveTimePercent) == offsetof(ParticleScriptJobArrays, age));
static_assert(offsetof(ScriptJobArrays, randomSeeds) == offsetof(ParticleScriptJobArrays, randomSeed));
static_assert(offsetof(ScriptJobArrays, customData) == offsetof(ParticleScriptJobArrays, customData));

// The system, its update job finished (and the geometry jobs too when asked).
ParticleSystem& Synced(ScriptingObjectPtr self, bool waitForGeometryJobs)
{
    ParticleSystem& system = GetNativeOfScriptObject<ParticleSystem>(self);
    system.SyncJobs(waitForGeometryJobs);
    return system;
}

void RequireParticles(ScriptingArrayPtr particles)
{
    if (particles == nullptr)
        ScriptingRaiseException(ScriptingCreateArgumentNullException("particles"));
}

constexpr int32_t kCustomValueSize = static_cast<int32_t>(sizeof(ParticleCustomValue));
static_assert(kCustomValueSize == 16);
static_assert(sizeof(ParticleEmitParams) >= sizeof(ParticleExplicitRecord) + ParticleEmitParams::kFlagCount);

// The script's particle passed by reference, read once before the system changes anything.
ParticleExplicitRecord CopyRecord(const void* particle)
{
    ParticleExplicitRecord record;
    std::memcpy(&record, particle, sizeof(record));
    return record;
}

void RequireCustomData(ScriptingObjectPtr customData)
{
    if (customData == nullptr)
        ScriptingRaiseException(ScriptingCreateArgumentNullException("customData"));
}
} // namespace

// Main thread: the pools belong to the graphics device's frame.
void ResetPreMappedBufferMemory()
{
    ::ResetPreMappedBufferMemory();
}

void Play(ScriptingObjectPtr self, bool withChildren)
{
    Synced(self, true).PlayTree(withChildren);
}

void Pause(ScriptingObjectPtr self, bool withChildren)
{
    Synced(self, true).PauseTree(withChildren);
}

void Stop(ScriptingObjectPtr self, bool withChildren, int32_t stopBehavior)
{
    const auto behavior = stopBehavior == static_cast<int32_t>(ParticleSystemStopBehavior::StopEmitting)
                              ? ParticleSystemStopBehavior::StopEmitting
                              : ParticleSystemStopBehavior::StopEmittingAndClear;
    Synced(self, true).StopTree(withChildren, behavior);
}

void Clear(ScriptingObjectPtr self, bool withChildren)
{
    Synced(self, true).ClearTree(withChildren);
}

bool IsAlive(ScriptingObjectPtr self, bool withChildren)
{
    return Synced(self, true).IsAliveTree(withChildren);
}

void Simulate(ScriptingObjectPtr self, float t, bool withChildren, bool restart, bool fixedTimeStep)
{
    Synced(self, true).SimulateTree(t, withChildren, restart, fixedTimeStep);
}

bool get_isPlaying(ScriptingObjectPtr self)
{
    return Synced(self, false).IsPlaying();
}

bool get_isEmitting(ScriptingObjectPtr self)
{
    return Synced(self, false).IsEmitting();
}

bool get_isStopped(ScriptingObjectPtr self)
{
    return Synced(self, false).IsStopped();
}

bool get_isPaused(ScriptingObjectPtr self)
{
    return Synced(self, false).IsPaused();
}

int32_t get_particleCount(ScriptingObjectPtr self)
{
    return static_cast<int32_t>(Synced(self, false).GetParticleCount());
}

float get_time(ScriptingObjectPtr self)
{
    return Synced(self, false).GetState().time;
}

void set_time(ScriptingObjectPtr self, float value)
{
    Synced(self, true).SetTime(value);
}

uint32_t get_randomSeed(ScriptingObjectPtr self)
{
    return Synced(self, false).GetSettings().randomSeed;
}

void set_randomSeed(ScriptingObjectPtr self, uint32_t value)
{
    Synced(self, true).SetRandomSeed(value);
}

bool get_useAutoRandomSeed(ScriptingObjectPtr self)
{
    return Synced(self, false).GetSettings().autoRandomSeed;
}

void set_useAutoRandomSeed(ScriptingObjectPtr self, bool value)
{
    Synced(self, true).EditSettings().autoRandomSeed = value;
}

bool get_proceduralSimulationSupported(ScriptingObjectPtr self)
{
    return Synced(self, false).UsesProceduralPath();
}

void Emit_Internal(ScriptingObjectPtr self, int32_t count)
{
    Synced(self, true).EmitParticlesExternal(count);
}

// The script array's elements are the engine's records (the layout is asserted above): the copies go
// straight between them and the particle channels; no script code runs meanwhile.
ParticleExplicitRecord* Records(ScriptingArrayPtr particles)
{
    return static_cast<ParticleExplicitRecord*>(ScriptingArrayGetElementAddress(particles, kRecordSize, 0));
}

int32_t GetParticles(ScriptingObjectPtr self, ScriptingArrayPtr particles, int32_t size, int32_t offset)
{
    RequireParticles(particles);
    ParticleSystem& system = Synced(self, false);
    const int32_t length = ScriptingArrayLength(particles);
    return static_cast<int32_t>(system.GetParticles(Records(particles), static_cast<size_t>(length), size, offset));
}

void SetParticles(ScriptingObjectPtr self, ScriptingArrayPtr particles, int32_t size, int32_t offset)
{
    RequireParticles(particles);
    ParticleSystem& system = Synced(self, true);
    const int32_t length = ScriptingArrayLength(particles);
    const int32_t n = std::clamp(size < 0 ? length : size, 0, length);
    system.SetParticles(Records(particles), n, offset);
}

void Emit_Injected(ScriptingObjectPtr self, const void* emitParams, int32_t count)
{
    ParticleEmitParams params;
    std::memcpy(&params, emitParams, sizeof(params));
    Synced(self, true).EmitWithParams(params, count);
}

void EmitOld_Internal(ScriptingObjectPtr self, void* particle)
{
    Synced(self, true).EmitParticleExternal(CopyRecord(particle));
}

void SetCustomParticleData(ScriptingObjectPtr self, ScriptingObjectPtr customData, int32_t streamIndex)
{
    RequireCustomData(customData);
    ParticleSystem& system = Synced(self, true);
    const void* values = nullptr;
    int32_t count = 0;
    if (!ScriptingListGetValues(customData, kCustomValueSize, &values, &count) || count <= 0)
        return;
    // The list's items may move once script code runs again: the values are copied first.
    std::vector<ParticleCustomValue> copy(static_cast<size_t>(count));
    std::memcpy(copy.data(), values, copy.size() * sizeof(ParticleCustomValue));
    system.SetCustomParticleData(copy.data(), copy.size(), streamIndex);
}

int32_t GetCustomParticleData(ScriptingObjectPtr self, ScriptingObjectPtr customData, int32_t streamIndex)
{
    RequireCustomData(customData);
    ParticleSystem& system = Synced(self, true);
    const void* values = nullptr;
    int32_t size = 0;
    if (!ScriptingListGetValues(customData, kCustomValueSize, &values, &size))
        return 0;
    std::vector<ParticleCustomValue> copy(static_cast<size_t>(std::max(size, 0)));
    const size_t n = system.GetCustomParticleData(copy.data(), copy.size(), streamIndex);
    ScriptingListFillValues(customData, ScriptingListGetElementClass(customData), kCustomValueSize, copy.data(),
                            static_cast<int32_t>(n));
    return static_cast<int32_t>(n);
}

// The user particle job's hand-over: the system copies the job struct, so the script's block need not outlive
// the call.
void GetJobSystemPtr(ScriptingObjectPtr self, const void* jobData)
{
    ParticleSystem& system = Synced(self, true);
    if (jobData == nullptr)
        return system.ClearScriptJob();
    ParticleScriptJobData job;
    std::memcpy(&job, jobData, sizeof(job));
    system.SetScriptJob(job);
}

void ClearJob(ScriptingObjectPtr self)
{
    Synced(self, true).ClearScriptJob();
}

// A null list triggers for every live particle; a list triggers for its particles only.
void TriggerSubEmitter(ScriptingObjectPtr self, int32_t subEmitterIndex, ScriptingObjectPtr particles)
{
    ParticleSystem& system = Synced(self, true);
    if (particles == nullptr)
        return system.TriggerSubEmitter(subEmitterIndex);
    const void* values = nullptr;
    int32_t count = 0;
    if (!ScriptingListGetValues(particles, kRecordSize, &values, &count) || count <= 0)
        return;
    // Spawning may run script code that changes the list: the records are copied first.
    std::vector<ParticleExplicitRecord> records(static_cast<size_t>(count));
    std::memcpy(records.data(), values, records.size() * sizeof(ParticleExplicitRecord));
    system.TriggerSubEmitter(subEmitterIndex, records.data(), records.size());
}

void TriggerSubEmitterForParticle_Injected(ScriptingObjectPtr self, int32_t subEmitterIndex, const void* particle)
{
    const ParticleExplicitRecord record = CopyRecord(particle);
    Synced(self, true).TriggerSubEmitter(subEmitterIndex, &record, 1);
}

float GetParticleCurrentSize(ScriptingObjectPtr self, const void* particle)
{
    return Synced(self, true).GetParticleCurrentSize3D(CopyRecord(particle)).x;
}

void GetParticleCurrentSize3D_Injected(ScriptingObjectPtr self, const void* particle, Vector3f* result)
{
    *result = Synced(self, true).GetParticleCurrentSize3D(CopyRecord(particle));
}

void GetParticleCurrentColor_Injected(ScriptingObjectPtr self, const void* particle, ColorRGBA32* result)
{
    *result = Synced(self, true).GetParticleCurrentColor(CopyRecord(particle));
}

// The renderer's meshes count (none without a renderer); a particle of its own index takes it, clamped.
int32_t GetParticleMeshIndex(ScriptingObjectPtr self, const void* particle)
{
    ParticleSystem& system = Synced(self, true);
    const ParticleSystemRenderer* renderer = system.FindRenderer();
    return ParticleSystem::GetParticleMeshIndex(CopyRecord(particle), renderer != nullptr ? renderer->GetMeshCount() : 0);
}
} // namespace ParticleSystemBindings
