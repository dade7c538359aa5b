#pragma once
// ExternalForcesModule: the force fields and wind zones acting on the particles. One instance in every system's module
// block; its settings beyond the `enabled` flag belong to the module's own work and are read by the system's update job
// while no transfer or script writes them.
#include "Modules/ParticleSystem/Modules/ParticleSystemModule.h"
#include "Runtime/Allocator/MemLabelId.h"

class ExternalForcesModule final : public ParticleSystemModule
{
public:
    explicit ExternalForcesModule(MemLabelId label);

    // Disabled.
    void Reset() override;

    template <class TransferFunction> void Transfer(TransferFunction& transfer) { TransferEnabled(transfer); }
    static const char* GetTypeString() { return "ExternalForcesModule"; }
};
