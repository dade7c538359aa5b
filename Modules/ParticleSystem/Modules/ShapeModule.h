#pragma once
// ShapeModule: where new particles start and in which direction they leave. One instance in every system's module
// block; its settings beyond the `enabled` flag belong to the module's own work and are read by the system's update job
// while no transfer or script writes them.
#include "Modules/ParticleSystem/Modules/ParticleSystemModule.h"
#include "Runtime/Allocator/MemLabelId.h"

class ShapeModule final : public ParticleSystemModule
{
public:
    explicit ShapeModule(MemLabelId label);

    // Enabled.
    void Reset() override;

    template <class TransferFunction> void Transfer(TransferFunction& transfer) { TransferEnabled(transfer); }
    static const char* GetTypeString() { return "ShapeModule"; }
};
