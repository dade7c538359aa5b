/*
 * Lists the usable child systems and runs birth emission from the parent's particles. Update does
 * not call GetSubEmitters: it walks the birth entries already held in the update data, and for
 * each child and parent particle builds a short-lived emission state, hands it to SpawnSubEmitter
 * and keeps only the carried fraction, when there is an accumulator for it. Start delay and random
 * seed are derived from the particle's own seed, so nothing else has to be remembered between
 * steps.
 */
#include "Modules/ParticleSystem/Modules/SubModule.h"

#include "Modules/ParticleSystem/Public/ParticleSystem.h"
#include "Runtime/BaseClasses/GameObject.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace SubModuleCpp
{
constexpr uint32_t kStartDelayRandom = 0x34BFA39Au;

bool IsUsable(ParticleSystem* system)
{
    return system != nullptr && system->GetGameObjectPtr() != nullptr && system->GetGameObject().IsSelfActive();
}
} // namespace SubModuleCpp

SubModule::SubModule(MemLabelId label) : subEmitters(label)
{
    Reset();
}

void SubModule::Reset()
{
    SetEnabled(false);
    subEmitters.clear();
}

size_t SubModule::GetSubEmittersCount() const
{
    // Reading version 1 data with no child set leaves one empty entry, which must not be reported
    // as a child. Two entries with dead emitters still count as two.
    if (subEmitters.size() == 1 && static_cast<ParticleSystem*>(subEmitters[0].emitter) == nullptr)
        return 0;
    return subEmitters.size();
}

size_t SubModule::GetSubEmitters(ParticleSystem** systems, int32_t* properties, float* probabilities,
                                 size_t typeCounts[kTypeCount]) const
{
    // Zeroed before the enabled test, so a disabled module still leaves valid counts.
    std::fill(typeCounts, typeCounts + kTypeCount, size_t{0});
    if (!GetEnabled())
        return 0;
    dynamic_array<const SubEmitterData*> usable(kMemTempAlloc);
    usable.reserve(subEmitters.size());
    for (const SubEmitterData& entry : subEmitters)
        if (SubModuleCpp::IsUsable(entry.emitter))
            usable.push_back(&entry);
    // Sorting by type lets a caller slice the result with typeCounts: counts of 2, 0, 1 put type 0
    // at slots 0 and 1 and type 2 at slot 2. It also makes duplicates adjacent, which the
    // comparison with the previous entry below relies on.
    std::sort(usable.begin(), usable.end(), [](const SubEmitterData* a, const SubEmitterData* b) {
        if (a->type != b->type)
            return a->type < b->type;
        return a->emitter.GetInstanceID() < b->emitter.GetInstanceID();
    });
    size_t count = 0;
    for (size_t i = 0; i < usable.size(); ++i)
    {
        const SubEmitterData& entry = *usable[i];
        if (i > 0 && usable[i - 1]->type == entry.type && usable[i - 1]->emitter == entry.emitter)
            continue;
        if (properties != nullptr)
            properties[count] = entry.properties;
        if (probabilities != nullptr)
            probabilities[count] = entry.emitProbability;
        systems[count] = entry.emitter;
        ++typeCounts[entry.type];
        ++count;
    }
    return count;
}

void SubModule::Update(ParticleSystemUpdateData& data, ParticleSystemParticles& particles, size_t fromIndex,
                       size_t toIndex, const float* deltaTimes) const
{
    using namespace SubModuleCpp;
    const int birth = static_cast<int>(ParticleSubEmitterType::Birth);
    toIndex = std::min(toIndex, particles.Count());
    for (uint64_t entry = 0; entry < data.countByType[birth]; ++entry)
    {
        ParticleSystem* child = data.entriesByType[birth][entry].system;
        if (child == nullptr)
            continue;
        const ParticleSystemReadOnlyState& childSettings = child->GetSettings();
        const float duration = childSettings.looping ? std::numeric_limits<float>::max() : childSettings.lengthInSec;
        const bool stored = entry < static_cast<uint64_t>(particles.emitAccumulatorCount);
        const ParticleSystemEmissionData& emission = child->GetEmission();
        const float rate = emission.rateOverTime.GetScalar();
        const float perDistance = emission.rateOverDistance.GetScalar();
        for (size_t i = fromIndex; i < toIndex; ++i)
        {
            const float delay =
                childSettings.startDelay.Evaluate(0.0f, ParticleRandom01(particles.randomSeed[i], kStartDelayRandom));
            const float inv = particles.invStartLifetime[i];
            // Age is in percent and inv is one over the lifetime in seconds. With a 4 s lifetime,
            // age 50 and a 1 s delay, n is 0.5 - 0.25 = 0.25 and s is 1 s.
            const float n = particles.age[i] * 0.01f - inv * delay;
            const float s = n / inv;
            // Written as a negated test so that a NaN s is skipped too.
            if (!(n >= 0.0f && n < 1.0f && s < duration))
                continue;
            const float nPrev = (particles.age[i] - deltaTimes[i - fromIndex] * 100.0f * inv) * 0.01f - inv * delay;
            const float sPrev = nPrev / inv;
            ParticleSystemEmissionState state;
            if (stored)
            {
                state.carry = particles.emitAccumulator[entry][i];
            }
            else
            {
                // Rebuilds the fraction as if the current rate had held since the delay: 1.3 s at
                // 5 per second owes 6.5, so 0.5 is carried.
                const float owed = s * (rate + ParticleSpeed(particles, i) * perDistance);
                state.carry = owed - std::floor(owed);
            }
            state.random.SetSeed(static_cast<int32_t>(particles.randomSeed[i] + data.settings->randomSeed));
            ParticleSystem::SpawnSubEmitter(state, data, particles, ParticleSubEmitterType::Birth, entry, i,
                                            SubEmitterWindow{sPrev, s, nPrev, n, duration});
            if (stored)
                particles.emitAccumulator[entry][i] = state.carry;
        }
    }
}
