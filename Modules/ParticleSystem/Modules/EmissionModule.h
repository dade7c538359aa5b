#pragma once
// EmissionModule: how many particles are emitted over time, over distance and in bursts (the
// emission data). One instance in every system's module block; enabled for a new system. Read by the
// system's update job while no transfer or script writes it.
#include "Modules/ParticleSystem/Modules/ParticleSystemModule.h"
#include "Modules/ParticleSystem/ParticleSystemEmission.h"
#include "Runtime/Allocator/MemLabelId.h"

class EmissionModule final : public ParticleSystemModule
{
public:
    explicit EmissionModule(MemLabelId label);

    // Enabled, the emission data's defaults.
    void Reset() override;

    ParticleSystemEmissionData& GetData() { return m_Data; }
    const ParticleSystemEmissionData& GetData() const { return m_Data; }

    // Version 4: "enabled", then the emission data's fields.
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(4);
        TransferEnabled(transfer);
        m_Data.Transfer(transfer);
    }
    static const char* GetTypeString() { return "EmissionModule"; }

private:
    ParticleSystemEmissionData m_Data;
};
