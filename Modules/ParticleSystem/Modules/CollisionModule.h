#pragma once
// CollisionModule: collision with planes or the physics world. One instance in every system's module block; its
// settings beyond the `enabled` flag belong to the module's own work and are read by the system's update job while no
// transfer or script writes them.
#include "Modules/ParticleSystem/Modules/ParticleSystemModule.h"
#include "Runtime/Allocator/MemLabelId.h"

class CollisionModule final : public ParticleSystemModule
{
public:
    explicit CollisionModule(MemLabelId label);

    // Disabled.
    void Reset() override;

    template <class TransferFunction> void Transfer(TransferFunction& transfer) { TransferEnabled(transfer); }
    static const char* GetTypeString() { return "CollisionModule"; }
};
