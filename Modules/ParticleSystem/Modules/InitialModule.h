#pragma once
// InitialModule: the start values of new particles (lifetime, speed, size, rotation, colour, gravity); always enabled.
// One instance in every system's module block; its settings beyond the `enabled` flag belong to the module's own work
// and are read by the system's update job while no transfer or script writes them.
#include "Modules/ParticleSystem/Modules/ParticleSystemModule.h"
#include "Runtime/Allocator/MemLabelId.h"

class InitialModule final : public ParticleSystemModule
{
public:
    explicit InitialModule(MemLabelId label);

    // Enabled.
    void Reset() override;

    // "enabled" is set before it is transferred: the start values always apply. Old data also carries
    // "inheritVelocity", which the converting reader keeps for the system to move into the inherit
    // velocity module.
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        SetEnabled(true);
        TransferEnabled(transfer);
        if constexpr (TransferFunction::IsSafeReading())
        {
            legacyInheritVelocity = 0.0f;
            transfer.Transfer(legacyInheritVelocity, "inheritVelocity");
        }
    }
    static const char* GetTypeString() { return "InitialModule"; }

    // The share of emitter velocity old data stored here; 0 when the last read had none.
    float legacyInheritVelocity = 0.0f;
};
