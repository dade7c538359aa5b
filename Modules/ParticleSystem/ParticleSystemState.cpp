#include "Modules/ParticleSystem/ParticleSystemState.h"

#include "Runtime/Allocator/AllocationFunctions.h"

#include <algorithm>

ParticleSystemState::ParticleSystemState(MemLabelId label) : pendingEmissions(label), collisionQueryData(label)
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
    while (time >= settings.lengthInSec)
    {
        time -= settings.lengthInSec;
        ++loopCount;
    }
}

ParticleForceFieldParameters* ParticleForceFieldParameters::Create(MemLabelId label)
{
    ParticleForceFieldParameters* parameters = QUARN_NEW(ParticleForceFieldParameters, label);
    parameters->label = label;
    return parameters;
}

void ParticleForceFieldParameters::Release(ParticleForceFieldParameters* parameters)
{
    if (parameters == nullptr)
        return;
    if (--parameters->refCount == 0)
        QUARN_DELETE(parameters, parameters->label);
}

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
    for (const ParticleForceFieldEntry& entry : forceFieldEntries)
    {
        if (entry.id != ParticleForceFieldEntry::kUnusedId)
            ParticleForceFieldParameters::Release(entry.parameters);
    }
}
