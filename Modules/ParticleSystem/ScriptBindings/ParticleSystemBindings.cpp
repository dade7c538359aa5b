// The natives of the script class QuarnEngine.ParticleSystem that this module has: the reset of the
// pre-mapped geometry buffer pools, and the operations on one system. Each resolves its system (a
// null receiver or a destroyed system raises NullReferenceException) and finishes the system's running
// update job first: actions, emission and writes of particles wait for the geometry jobs too, reads
// and the state getters do not. Particle arrays cross as arrays of the script's 128-byte particle
// record. Main thread, from script code only (raising unwinds).
#include "Runtime/ScriptingTypes/Generated/ScriptBindingSignatures.h"
#include "Modules/ParticleSystem/Modules/InitialModule.h"
#include "Modules/ParticleSystem/PreMappedBufferPools.h"
#include "Modules/ParticleSystem/Public/ParticleSystem.h"
#include "Runtime/Scripting/Backend/ScriptingArray.h"
#include "Runtime/Scripting/Backend/ScriptingList.h"
#include "Runtime/Scripting/ScriptBindingObjects.h"
#include "Runtime/Scripting/ScriptingExceptions.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace ParticleSystemBindings
{
namespace
{
constexpr int32_t kRecordSize = static_cast<int32_t>(sizeof(ParticleExplicitRecord));
static_assert(kRecordSize == 128);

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

int32_t GetParticles(ScriptingObjectPtr self, ScriptingArrayPtr particles, int32_t size, int32_t offset)
{
    RequireParticles(particles);
    ParticleSystem& system = Synced(self, false);
    const int32_t length = ScriptingArrayLength(particles);
    std::vector<ParticleExplicitRecord> records(static_cast<size_t>(length));
    const size_t copied = system.GetParticles(records.data(), records.size(), size, offset);
    if (copied > 0)
        std::memcpy(ScriptingArrayGetElementAddress(particles, kRecordSize, 0), records.data(), copied * kRecordSize);
    return static_cast<int32_t>(copied);
}

void SetParticles(ScriptingObjectPtr self, ScriptingArrayPtr particles, int32_t size, int32_t offset)
{
    RequireParticles(particles);
    ParticleSystem& system = Synced(self, true);
    const int32_t length = ScriptingArrayLength(particles);
    const int32_t n = std::clamp(size < 0 ? length : size, 0, length);
    std::vector<ParticleExplicitRecord> records(static_cast<size_t>(n));
    if (n > 0)
        std::memcpy(records.data(), ScriptingArrayGetElementAddress(particles, kRecordSize, 0), n * kRecordSize);
    system.SetParticles(records.data(), n, offset);
}

void Emit_Injected(ScriptingObjectPtr self, const void* emitParams, int32_t count)
{
    ParticleEmitParams params;
    std::memcpy(&params, emitParams, sizeof(params));
    Synced(self, true).EmitWithParams(params, count);
}

void EmitOld_Internal(ScriptingObjectPtr self, void* particle)
{
    ParticleExplicitRecord record;
    std::memcpy(&record, particle, sizeof(record));
    Synced(self, true).EmitParticleExternal(record);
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

void TriggerSubEmitter(ScriptingObjectPtr self, int32_t subEmitterIndex, ScriptingObjectPtr particles)
{
    Synced(self, true).TriggerSubEmitter(subEmitterIndex);
}
} // namespace ParticleSystemBindings
