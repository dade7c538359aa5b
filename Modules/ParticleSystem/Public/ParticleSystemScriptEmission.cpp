// Emission of particles whose values script code gives: one whole particle record, or a count of
// copies of a parameter record whose unset values the initial module draws; and the copies of the two
// custom data streams. Both emissions mark the system as changed from outside, which keeps it off the
// closed-form path until its next restart.
#include "Modules/ParticleSystem/Public/ParticleSystem.h"

#include "Modules/ParticleSystem/Modules/InitialModule.h"
#include "Runtime/Allocator/AllocationFunctions.h"

#include <algorithm>
#include <cmath>

namespace ParticleSystemScriptEmissionCpp
{
// The record's words these operations read (the script's particle structure).
constexpr int kInitialVelocityWord = 9;
// The velocity, axis, angular velocity and size words here are each the first of three consecutive
// floats, x then y and z, so start size covers words 21 to 23.
constexpr int kAxisOfRotationWord = 12;
constexpr int kAngularVelocityWord = 18;
constexpr int kStartSizeWord = 21;
constexpr int kRemainingLifetimeWord = 26;
constexpr int kStartLifetimeWord = 27;
constexpr int kFlagsWord = 31;
constexpr uint32_t kFlagSize3D = 1u << 0;
constexpr uint32_t kFlagRotation3D = 1u << 1;
constexpr uint32_t kFlagMeshIndex = 1u << 2;

// A NaN component compares unequal to zero and so counts as non-zero, while negative zero counts
// as zero.
bool AnyNonZero(const ParticleExplicitRecord& record, int word)
{
    return record.GetFloat(word) != 0.0f || record.GetFloat(word + 1) != 0.0f || record.GetFloat(word + 2) != 0.0f;
}

// The remaining lifetime never exceeds the start lifetime; the largest size is kept for the bounds.
void ClampRecord(ParticleExplicitRecord& record, ParticleSystemState& state)
{
    // A remaining lifetime of 8 with a start lifetime of 5 becomes 5. A NaN remaining lifetime
    // passes through std::min unchanged, because it is the first argument, and is left for the
    // caller's test.
    record.SetFloat(kRemainingLifetimeWord,
                    std::min(record.GetFloat(kRemainingLifetimeWord), record.GetFloat(kStartLifetimeWord)));
    for (int c = 0; c < 3; ++c)
    {
        const float size = record.GetFloat(kStartSizeWord + c);
        // maxExternalSize only grows here, so a single infinite size would stay in it; such sizes
        // are left out.
        if (std::isfinite(size))
            state.maxExternalSize = std::max(state.maxExternalSize, size);
    }
}

// The emitter velocity a new particle keeps in world space; nothing in local space.
void SetInitialVelocity(ParticleExplicitRecord& record, const ParticleSystemReadOnlyState& settings,
                        const ParticleSystemState& state)
{
    // The velocity words are overwritten in either case, so whatever the record held there is
    // lost. Any simulation space other than World gets zeros.
    const bool world = settings.moveWithTransform == static_cast<int32_t>(ParticleSystemSimulationSpace::World);
    for (int c = 0; c < 3; ++c)
        record.SetFloat(kInitialVelocityWord + c, world ? state.emitterVelocity[c] : 0.0f);
}

// The parameter flags the initial module reads, as its supplied-value bits (bytes 0 to 9).
uint32_t SuppliedValues(const ParticleEmitParams& params)
{
    namespace Values = ParticleExplicitValues;
    using Flag = ParticleEmitParams::Flag;
    // Each row pairs an index into params.flags with the bit or bits it turns on. The start
    // lifetime flag supplies both lifetimes, as the parameters have no separate flag for the
    // remaining one.
    const uint32_t bits[][2] = {
        {Flag::kPositionSet, Values::kPosition},
        {Flag::kVelocitySet, Values::kVelocity},
        {Flag::kAxisOfRotationSet, Values::kAxisOfRotation},
        {Flag::kRotationSet, Values::kRotation},
        {Flag::kAngularVelocitySet, Values::kAngularVelocity},
        {Flag::kStartSizeSet, Values::kStartSize},
        {Flag::kStartColorSet, Values::kColor},
        {Flag::kRandomSeedSet, Values::kRandomSeed},
        {Flag::kStartLifetimeSet, Values::kStartLifetime | Values::kRemainingLifetime},
        {Flag::kMeshIndexSet, Values::kMeshIndex},
    };
    uint32_t supplied = 0;
    for (const auto& bit : bits)
        if (params.flags[bit[0]] != 0)
            supplied |= bit[1];
    return supplied;
}
} // namespace ParticleSystemScriptEmissionCpp

// Turns on the optional particle channels that one record needs and never turns any off, so a
// plain record leaves the existing channels alone. Both emissions call it after ApplyChannels and
// before WriteExternalRecords, so that the channels are in place when the values arrive.
void ParticleSystem::ApplyExternalChannels(const ParticleExplicitRecord& record)
{
    using namespace ParticleSystemScriptEmissionCpp;
    ParticleSystemParticles& particles = *m_Particles;
    const uint32_t flags = record.words[kFlagsWord];
    if (AnyNonZero(record, kAngularVelocityWord))
        particles.EnableAngularVelocity();
    if ((flags & kFlagRotation3D) != 0)
    {
        particles.EnableRotation3D();
        // 3D rotation and 3D size are also noted in the system's state, beyond this emission; the
        // other channels are only enabled on the particles.
        m_State.keep3DRotation = true;
    }
    if ((flags & kFlagSize3D) != 0)
    {
        particles.EnableSize3D();
        m_State.keep3DSize = true;
    }
    if ((flags & kFlagMeshIndex) != 0)
        particles.EnableMeshIndex();
    if (AnyNonZero(record, kAxisOfRotationWord))
        particles.EnableAxisOfRotation();
}

// Writes count records to consecutive slots from the block's first index. At least one record is
// required, since records[0] also fills the padding, and the arrays must reach the rounded end.
// With first index 5 and count 2 the end is 8: slots 5 and 6 take records 0 and 1, and slot 7
// takes record 0 again.
void ParticleSystem::WriteExternalRecords(const ParticleExplicitRecord* records, size_t count,
                                          const ParticleEmissionBlock& block)
{
    ParticleSystemParticles& particles = *m_Particles;
    const size_t end = RoundUpParticles(block.firstIndex + count, ParticleSystemParticles::kBlockGranule);
    // The slots up to the end of the block of four take copies of the first record: every lane stays valid.
    for (size_t i = block.firstIndex; i < end; ++i)
        RecordToParticle(i - block.firstIndex < count ? records[i - block.firstIndex] : records[0], particles, i);
}

// Emits one complete record without drawing values from the initial module or the shape. It works
// on a copy, since clamping and the initial velocity change the record. The state is marked and
// the largest size updated even when the record is then turned away for its lifetime.
void ParticleSystem::EmitParticleExternal(const ParticleExplicitRecord& source)
{
    using namespace ParticleSystemScriptEmissionCpp;
    m_State.externallyModified = true;
    ParticleExplicitRecord record = source;
    ClampRecord(record, m_State);
    // A particle without life left (or with no number for it) is never emitted.
    if (!(record.GetFloat(kRemainingLifetimeWord) > 0.0f))
        return;
    StartAsSubEmitter();
    ApplyChannels(*this, *m_Particles);
    ApplyExternalChannels(record);
    const auto ringBuffer = static_cast<ParticleSystemRingBufferMode>(m_Settings.ringBufferMode);
    // A negative maximum is raised to 0 first, as the conversion to size_t would turn it into a
    // huge count.
    const size_t maxParticles = static_cast<size_t>(std::max(m_Modules->initialModule.maxNumParticles, 0));
    const ParticleEmissionBlock block = ReserveForEmission(*m_Particles, 1, maxParticles, ringBuffer);
    if (block.count == 0)
        return;
    SetInitialVelocity(record, m_Settings, m_State);
    WriteExternalRecords(&record, 1, block);
    SizeModules(*this, *m_Particles, block.firstIndex, m_Particles->Count());
    // This data serves only the callback below, through which PlaceEmittedParticles has death
    // sub-emitters spawned for the particle indices it passes.
    ParticleSystemUpdateData data(this, &m_Settings, &m_State, 0.0f, 0);
    PlaceEmittedParticles(*m_Particles, block, 1, maxParticles, ringBuffer, m_State.ringBufferIndex,
                          [&data, this](size_t index) { SpawnDeathSubEmitters(data, *m_Particles, index); });
    // While the system is playing this step is skipped; in any other state the bounds are
    // refreshed at once, after the new particle has its final place.
    if (m_State.playState != ParticleSystemPlayState::Playing)
        UpdateBounds(*this, *m_Particles, m_State, m_Settings);
}

// Copies the parameter record once per particle, lets the initial module fill what script did not
// supply, then writes the records into reserved slots. The shape, lights, trails, trigger flags,
// custom data, start speed and size steps all address those slots as the range first to end, so
// they must run before PlaceEmittedParticles gives the particles their final places.
void ParticleSystem::EmitWithParams(const ParticleEmitParams& params, int32_t requested)
{
    using namespace ParticleSystemScriptEmissionCpp;
    using Flag = ParticleEmitParams::Flag;
    m_State.externallyModified = true;
    // This test has to precede the cast to size_t below, where a negative request would become a
    // huge count.
    if (requested <= 0)
        return;
    StartAsSubEmitter();
    ParticleSystemParticles& particles = *m_Particles;
    ApplyChannels(*this, particles);
    // Comes before the simulation matrix and emitter velocity are read from the state below.
    UpdateTransform();
    ApplyExternalChannels(params.particle);
    const auto ringBuffer = static_cast<ParticleSystemRingBufferMode>(m_Settings.ringBufferMode);
    const size_t maxParticles = static_cast<size_t>(std::max(m_Modules->initialModule.maxNumParticles, 0));
    // Never more than the buffer could take at once: a huge count from script costs no huge scratch array.
    const size_t limit = ringBuffer == ParticleSystemRingBufferMode::Disabled
                             ? maxParticles - std::min(maxParticles, particles.Count())
                             : std::max<size_t>(maxParticles, 1);
    // Without a ring buffer only the free room counts: a maximum of 1000 with 990 alive cuts a
    // request for 50 to 10, and with 1200 alive the inner min yields 0 instead of wrapping around.
    // With a ring buffer the whole maximum may be requested, and at least 1.
    const size_t count = std::min(static_cast<size_t>(requested), limit);
    if (count == 0)
        return;

    dynamic_array<ParticleExplicitRecord> records(kMemTempAlloc);
    // The array is rounded up to whole blocks, so 5 particles get 8 records, the last three being
    // padding.
    records.resize_initialized(RoundUpParticles(count, ParticleSystemParticles::kBlockGranule), params.particle);
    for (ParticleExplicitRecord& record : records)
        SetInitialVelocity(record, m_Settings, m_State);
    // This tests for Local, whereas SetInitialVelocity tests for World: a space that is neither
    // emits through the simulation matrix but gets no initial velocity.
    const bool local = m_Settings.moveWithTransform == static_cast<int32_t>(ParticleSystemSimulationSpace::Local);
    const Matrix4x4f& emission = local ? Matrix4x4f::Identity : m_State.simulationMatrix;
    m_Modules->initialModule.StartExplicit(m_Settings, m_State, particles, emission, SuppliedValues(params),
                                           records.data(), count);
    // Clamping waits until the initial module has run, because lifetimes and sizes may only be
    // drawn there. The padding records are left out, so they cannot raise the largest size.
    for (size_t i = 0; i < count; ++i)
        ClampRecord(records[i], m_State);

    const ParticleEmissionBlock block = ReserveForEmission(particles, count, maxParticles, ringBuffer);
    // The reservation may grant fewer slots than asked for; from here on block.count rules and the
    // surplus records are dropped.
    if (block.count == 0)
        return;
    WriteExternalRecords(records.data(), block.count, block);
    const size_t first = block.firstIndex;
    const size_t end = first + block.count;
    // The particle count stops at the last real particle; padding copies written past it are not
    // counted.
    particles.Resize(end);
    const bool positionSet = params.flags[Flag::kPositionSet] != 0;
    const bool velocitySet = params.flags[Flag::kVelocitySet] != 0;
    ShapeModule& shape = m_Modules->shapeModule;
    // The shape runs when script gave no position, or gave one and asked for the shape to be
    // applied to it as well.
    if ((!positionSet || params.flags[Flag::kApplyShapeToPosition] != 0) && shape.GetEnabled())
    {
        // The shape draws from a generator of the system's seed, so that its own sequence is not advanced.
        const RandLanes saved = shape.GetRandom();
        shape.EditRandom().SetSeed(static_cast<int32_t>(m_Settings.randomSeed));
        ShapeEmitterMatrix emitter;
        // Only the three axis columns of the matrix are taken; its translation is not part of
        // them.
        for (int k = 0; k < 3; ++k)
            emitter.columns[k] = Vector3f(emission.Get(0, k), emission.Get(1, k), emission.Get(2, k));
        shape.Emit(m_State, particles, ShapeEmissionTiming{}, emitter, first,
                   params.flags[Flag::kAxisOfRotationSet] == 0, static_cast<uint32_t>(block.count));
        // Undoes both the seeding and the draws made by Emit. Without it the shape's regular
        // emission would carry on from this call's sequence.
        shape.EditRandom() = saved;
        // The records were written before the shape ran, so a velocity given by script (words 3 to
        // 5) is written again to take precedence over the shape's result.
        if (velocitySet)
            for (size_t i = first; i < end; ++i)
                for (int c = 0; c < 3; ++c)
                    particles.velocity[c][i] = params.particle.GetFloat(3 + c);
    }
    if (m_Modules->lightsModule.GetEnabled())
        m_Modules->lightsModule.AssignToNewParticles(particles, first, block.count);
    // The slots may hold the history of particles that died there.
    if (m_Modules->trailModule.RecordsParticleTrails())
        TrailModule::ClearTrails(particles, first, end);
    if (m_Modules->triggerModule.GetEnabled())
    {
        if (!particles.triggerInside.IsAllocated())
            particles.SetTriggerInside(true);
        // Reused slots may still hold the flag of an earlier particle, so each new one starts as
        // outside.
        for (size_t i = first; i < end; ++i)
            particles.triggerInside.Set(i, false);
    }
    // Streams in use start at zero for new particles, in place of values left in the slots.
    for (int stream = 0; stream < 2; ++stream)
        if (particles.usesCustomData[stream])
            for (int c = 0; c < 4; ++c)
                std::fill(particles.customData[stream][c].begin() + first, particles.customData[stream][c].begin() + end,
                          0.0f);
    dynamic_array<float> times(kMemTempAlloc);
    // All particles of the call share one emission time, as a fraction of the system's length: 2.5
    // seconds into a length of 5 gives 0.5.
    times.resize_initialized(RoundUpParticles(block.count, 4), m_State.time / m_Settings.lengthInSec);
    ApplyStartSpeed(*this, particles, first, end, m_State.emitterVelocity, times.data(), !velocitySet,
                    m_Settings.moveWithTransform == static_cast<int32_t>(ParticleSystemSimulationSpace::World));
    SizeModules(*this, particles, first, end);
    ParticleSystemUpdateData data(this, &m_Settings, &m_State, 0.0f, 0);
    PlaceEmittedParticles(particles, block, block.count, maxParticles, ringBuffer, m_State.ringBufferIndex,
                          [&data, &particles](size_t index) { SpawnDeathSubEmitters(data, particles, index); });
    if (m_State.playState != ParticleSystemPlayState::Playing)
        UpdateBounds(*this, particles, m_State, m_Settings);
}

// Enables the stream, then overwrites the leading particles. With 100 particles and 60 values, the
// first 60 change and the other 40 keep what they hold. A stream index out of range is ignored.
void ParticleSystem::SetCustomParticleData(const ParticleCustomValue* values, size_t length, int32_t stream)
{
    if (stream < 0 || stream >= kCustomDataStreamCount)
        return;
    ParticleSystemParticles& particles = *m_Particles;
    particles.EnableCustomData(stream);
    const size_t n = std::min(particles.Count(), length);
    for (size_t i = 0; i < n; ++i)
        for (int c = 0; c < 4; ++c)
            particles.customData[stream][c][i] = values[i].v[c];
}

// Returns how many values were written, the smaller of the particle count and length. Unlike the
// setter it enables nothing: a stream that is unused or out of range reads as zeros, with the same
// count returned.
size_t ParticleSystem::GetCustomParticleData(ParticleCustomValue* values, size_t length, int32_t stream) const
{
    const ParticleSystemParticles& particles = *m_Particles;
    const size_t n = std::min(particles.Count(), length);
    // The range tests come first so that usesCustomData is not indexed with an invalid stream.
    const bool on = stream >= 0 && stream < kCustomDataStreamCount && particles.usesCustomData[stream];
    for (size_t i = 0; i < n; ++i)
        for (int c = 0; c < 4; ++c)
            values[i].v[c] = on ? particles.customData[stream][c][i] : 0.0f;
    return n;
}

// A disabled sheet module reports a single tile, 1 by 1, whatever tile counts it stores.
void ParticleSystem::GetUVTiles(int32_t& tilesX, int32_t& tilesY) const
{
    const UVModule& sheet = m_Modules->uVModule;
    tilesX = sheet.GetEnabled() ? sheet.tilesX : 1;
    tilesY = sheet.GetEnabled() ? sheet.tilesY : 1;
}
