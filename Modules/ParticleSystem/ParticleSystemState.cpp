#include "Modules/ParticleSystem/ParticleSystemState.h"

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
