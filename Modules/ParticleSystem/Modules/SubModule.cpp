#include "Modules/ParticleSystem/Modules/SubModule.h"

#include "Modules/ParticleSystem/Public/ParticleSystem.h"
#include "Runtime/BaseClasses/GameObject.h"

#include <algorithm>

namespace SubModuleCpp
{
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
    if (subEmitters.size() == 1 && static_cast<ParticleSystem*>(subEmitters[0].emitter) == nullptr)
        return 0;
    return subEmitters.size();
}

size_t SubModule::GetSubEmitters(ParticleSystem** systems, int32_t* properties, float* probabilities,
                                 size_t typeCounts[kTypeCount]) const
{
    std::fill(typeCounts, typeCounts + kTypeCount, size_t{0});
    if (!GetEnabled())
        return 0;
    dynamic_array<const SubEmitterData*> usable(kMemTempAlloc);
    usable.reserve(subEmitters.size());
    for (const SubEmitterData& entry : subEmitters)
        if (SubModuleCpp::IsUsable(entry.emitter))
            usable.push_back(&entry);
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
