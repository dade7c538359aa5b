#pragma once
// ClampVelocityModule: speed limit and drag over lifetime. One instance in every system's module block; its settings
// beyond the `enabled` flag belong to the module's own work and are read by the system's update job while no transfer
// or script writes them.
#include "Modules/ParticleSystem/Modules/ParticleSystemModule.h"
#include "Runtime/Allocator/MemLabelId.h"

class ClampVelocityModule final : public ParticleSystemModule
{
public:
    explicit ClampVelocityModule(MemLabelId label);

    // Disabled.
    void Reset() override;

    template <class TransferFunction> void Transfer(TransferFunction& transfer) { TransferEnabled(transfer); }
    static const char* GetTypeString() { return "ClampVelocityModule"; }
};
