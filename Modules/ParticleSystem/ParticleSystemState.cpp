/*
 * Advances a particle system's cycle clock, stores its pending emissions as packed bytes, and
 * manages the shared force-field parameter blocks and the per-update data that refers to them. A
 * parameter block starts with one reference, is copied before writing when others hold it, and is
 * freed by whichever release comes last. The update data's destructor gives back its scratch
 * memory, external force sources and force-field references, so the blocks must stay referenced
 * until then.
 */
#include "Modules/ParticleSystem/ParticleSystemState.h"

#include "Runtime/Allocator/AllocationFunctions.h"

#include <algorithm>
#include <cstring>

ParticleSystemState::ParticleSystemState(MemLabelId label) : pendingEmissions(label), collisionQueryData(label), pendingColliderForces(label)
{
}

void ParticleSystemState::AdvanceTime(const ParticleSystemReadOnlyState& settings, float dt)
{
    time += dt;
    if (!settings.looping)
    {
        time = std::min(time, settings.lengthInSec);
        return;
    }
    // lengthInSec is at least 0.05 after every transfer; a non-positive length would never wrap.
    if (settings.lengthInSec <= 0.0f)
        return;
    // Subtracting keeps the overshoot: at length 5, time 4.5 plus a step of 11 gives 15.5, which
    // wraps to 0.5 with three loops counted. A time equal to the length wraps to 0.
    while (time >= settings.lengthInSec)
    {
        time -= settings.lengthInSec;
        ++loopCount;
    }
}

// The records are kept as bytes (the state's stored layout), so they are copied in and out.
ParticlePendingEmission ParticleSystemState::GetPendingEmission(size_t index) const
{
    ParticlePendingEmission record;
    // The index counts records, so index 2 reads from byte 64; it must be below
    // PendingEmissionCount(). Copying avoids relying on the byte array's alignment.
    std::memcpy(&record, pendingEmissions.data() + index * sizeof(record), sizeof(record));
    return record;
}

void ParticleSystemState::AppendPendingEmission(const ParticlePendingEmission& record)
{
    const size_t at = pendingEmissions.size();
    // The new bytes can stay uninitialised because the copy below overwrites all of them.
    pendingEmissions.resize_uninitialized(at + sizeof(record));
    std::memcpy(pendingEmissions.data() + at, &record, sizeof(record));
}

int64_t ParticleSystemState::PendingParticleCount() const
{
    // Summed in 64 bits, as the 32-bit counts of many records could overflow together.
    int64_t total = 0;
    for (size_t i = 0; i < PendingEmissionCount(); ++i)
        total += GetPendingEmission(i).count;
    return total;
}

ParticleForceFieldParameters::ParticleForceFieldParameters()
{
    for (MinMaxCurve* curve : {&directionX, &directionY, &directionZ, &gravityStrength, &orbitSpeed, &orbitPull, &drag,
                               &vectorFieldSpeed, &vectorFieldPull})
        curve->Reset(MinMaxCurveState::Constant, 0.0f);
}

ParticleForceFieldParameters* ParticleForceFieldParameters::Create(MemLabelId label)
{
    ParticleForceFieldParameters* parameters = QUARN_NEW(ParticleForceFieldParameters, label);
    // Release frees the block with this label, so it has to match the one used to allocate it.
    parameters->label = label;
    return parameters;
}

void ParticleForceFieldParameters::Release(ParticleForceFieldParameters* parameters)
{
    if (parameters == nullptr)
        return;
    // fetch_sub returns the count before the drop, so 1 means this was the last reference. The
    // acquire-release order makes other threads' earlier use of the block finish before it is
    // deleted.
    if (parameters->refCount.fetch_sub(1, std::memory_order_acq_rel) == 1)
        QUARN_DELETE(parameters, parameters->label);
}

// Copies member by member because the atomic count makes the struct non-copyable. A new setting
// must be added here too, or MakeUnique silently resets it to its default.
void ParticleForceFieldParameters::CopySettingsFrom(const ParticleForceFieldParameters& other)
{
    shape = other.shape;
    rangeStart = other.rangeStart;
    rangeEnd = other.rangeEnd;
    cylinderLength = other.cylinderLength;
    gravityPivot = other.gravityPivot;
    randomTilt[0] = other.randomTilt[0];
    randomTilt[1] = other.randomTilt[1];
    directionX = other.directionX;
    directionY = other.directionY;
    directionZ = other.directionZ;
    gravityStrength = other.gravityStrength;
    orbitSpeed = other.orbitSpeed;
    orbitPull = other.orbitPull;
    drag = other.drag;
    multiplyDragByParticleSize = other.multiplyDragByParticleSize;
    multiplyDragByParticleVelocity = other.multiplyDragByParticleVelocity;
    vectorField = other.vectorField;
    vectorFieldSpeed = other.vectorFieldSpeed;
    vectorFieldPull = other.vectorFieldPull;
    // The cached id travels with the samples and dimensions it describes; they must stay in step.
    cachedVectorFieldId = other.cachedVectorFieldId;
    vectorFieldSamples.assign(other.vectorFieldSamples.begin(), other.vectorFieldSamples.end());
    vectorFieldWidth = other.vectorFieldWidth;
    vectorFieldHeight = other.vectorFieldHeight;
    vectorFieldDepth = other.vectorFieldDepth;
}

ParticleForceFieldParameters* ParticleForceFieldParameters::MakeUnique(ParticleForceFieldParameters* parameters)
{
    // A count of 1 can only be the caller's own reference, so no other holder can be reading the
    // block.
    if (parameters == nullptr || parameters->refCount.load(std::memory_order_acquire) == 1)
        return parameters;
    ParticleForceFieldParameters* copy = Create(parameters->label);
    copy->CopySettingsFrom(*parameters);
    // Dropped only after the copy: other holders may have released meanwhile, and this call could
    // then free the source. The caller must go on with the returned pointer.
    Release(parameters);
    return copy;
}

// Keeps the pointers without taking ownership, so system, settings and state must outlive the job.
ParticleSystemUpdateData::ParticleSystemUpdateData(ParticleSystem* system, const ParticleSystemReadOnlyState* settings,
                                                   ParticleSystemState* state, float step, int32_t flags)
    : system(system), settings(settings), state(state), step(step), flags(flags)
{
}

ParticleSystemUpdateData::~ParticleSystemUpdateData()
{
    if (subEmitterEntries != nullptr)
        QUARN_FREE(kMemTempJobAlloc, subEmitterEntries);
    if (collisionScratch != nullptr)
        QUARN_FREE(kMemTempJobAlloc, collisionScratch);
    collisionScratch = nullptr;
    collisionScratchCount = 0;
    ExternalForcesModule::ReleaseSources(forceSources);
    for (const ParticleForceFieldEntry& entry : forceFieldEntries)
    {
        // The id, not the pointer, tells whether an entry holds a reference, so an entry given a
        // block must also get an id.
        if (entry.id != ParticleForceFieldEntry::kUnusedId)
            ParticleForceFieldParameters::Release(entry.parameters);
    }
}
