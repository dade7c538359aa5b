#pragma once
// SubModule: the sub-emitters started by birth, collision, death and other events: the list of child
// systems with what each inherits and how likely it emits. One instance in every system's module
// block; read by the system's update job while no transfer or script writes it.
#include "Modules/ParticleSystem/Modules/ParticleSystemModule.h"
#include "Modules/ParticleSystem/ParticleSystemState.h"
#include "Runtime/Allocator/MemLabelId.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <iterator>

class ParticleSystem;
struct ParticleSystemParticles;
struct ParticleSystemUpdateData;

// One child: the system, what starts its emission (a ParticleSubEmitterType, kept in 0..4), the bits of
// what its particles take over from the parent particle, and the chance a parent's event emits.
struct SubEmitterData
{
    static constexpr int32_t kMaxType = 4;

    PPtr<ParticleSystem> emitter;
    int32_t type = 0;
    int32_t properties = 0;
    float emitProbability = 1.0f;

    // The properties bits older versions did not have.
    static constexpr int32_t kInheritLifetime = 8;  // since version 2
    static constexpr int32_t kInheritDuration = 16; // since version 3

    // Version 3; the type and probability are clamped after every transfer.
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(3);
        transfer.Transfer(emitter, "emitter");
        transfer.Transfer(type, "type");
        transfer.Transfer(properties, "properties");
        transfer.Transfer(emitProbability, "emitProbability");
        type = std::clamp(type, 0, kMaxType);
        emitProbability = std::clamp(emitProbability, 0.0f, 1.0f);
        if constexpr (TransferFunction::IsSafeReading())
        {
            if (transfer.IsVersionAtMost(1))
                properties &= ~kInheritLifetime;
            if (transfer.IsVersionAtMost(2))
                properties &= ~kInheritDuration;
        }
    }
    static const char* GetTypeString() { return "SubEmitterData"; }
};

class SubModule final : public ParticleSystemModule
{
public:
    static constexpr int kTypeCount = SubEmitterData::kMaxType + 1;

    explicit SubModule(MemLabelId label);

    // Disabled, the list emptied.
    void Reset() override;

    // Version 2: "enabled", then the list. Version 1 kept up to two children each of birth, collision
    // and death in six fields; they become the list (one empty entry when none was set).
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(2);
        TransferEnabled(transfer);
        transfer.Transfer(subEmitters, "subEmitters");
        transfer.Align();
        if constexpr (TransferFunction::IsSafeReading())
            if (transfer.IsVersionAtMost(1))
                ReadOldFields(transfer);
    }
    static const char* GetTypeString() { return "SubModule"; }

    // The entries, except that one entry naming no live system counts as none.
    size_t GetSubEmittersCount() const;
    // The usable children (their system live and its game object active by its own flag), ordered by
    // type and then instance ID, each child once per type; properties and probabilities may be null.
    // typeCounts receives the count of each type. Nothing while the module is off.
    size_t GetSubEmitters(ParticleSystem** systems, int32_t* properties, float* probabilities,
                          size_t typeCounts[kTypeCount]) const;

    // Birth emission over the parent particles [fromIndex, toIndex) (deltaTimes[k] is particle
    // fromIndex + k's step): each birth child of the update data emits at every parent particle from
    // the end of its start delay (drawn per parent particle) for its cycle, or for the particle's whole
    // life when it loops. The first two children carry the owed fraction in the particles' emit
    // accumulators; later ones work it out again from the time since the delay.
    void Update(ParticleSystemUpdateData& data, ParticleSystemParticles& particles, size_t fromIndex, size_t toIndex,
                const float* deltaTimes) const;

    dynamic_array<SubEmitterData> subEmitters;

private:
    template <class TransferFunction> void ReadOldFields(TransferFunction& transfer)
    {
        static constexpr const char* kOldFields[] = {"subEmitterBirth",     "subEmitterBirth1", "subEmitterCollision",
                                                     "subEmitterCollision1", "subEmitterDeath",  "subEmitterDeath1"};
        using Type = ParticleSubEmitterType;
        static constexpr Type kOldTypes[] = {Type::Birth, Type::Birth, Type::Collision, Type::Collision, Type::Death,
                                             Type::Death};
        subEmitters.clear();
        for (size_t i = 0; i < std::size(kOldFields); ++i)
        {
            PPtr<ParticleSystem> emitter;
            transfer.Transfer(emitter, kOldFields[i]);
            if (emitter.GetInstanceID() == 0)
                continue;
            SubEmitterData entry;
            entry.emitter = emitter;
            entry.type = static_cast<int32_t>(kOldTypes[i]);
            subEmitters.push_back(entry);
        }
        if (subEmitters.empty())
            subEmitters.push_back(SubEmitterData());
    }
};
