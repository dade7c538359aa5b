#pragma once
// ParticleSystemModules: the 22 modules of one particle system in one block, built in member order
// (each disabled, then reset to its defaults) and torn down in reverse. Stored in another order (the
// trail module after the lights module). Owned by its system; read by the system's update job while
// no transfer or script writes it.
#include "Modules/ParticleSystem/Modules/ClampVelocityModule.h"
#include "Modules/ParticleSystem/Modules/CollisionModule.h"
#include "Modules/ParticleSystem/Modules/ColorBySpeedModule.h"
#include "Modules/ParticleSystem/Modules/ColorModule.h"
#include "Modules/ParticleSystem/Modules/CustomDataModule.h"
#include "Modules/ParticleSystem/Modules/EmissionModule.h"
#include "Modules/ParticleSystem/Modules/ExternalForcesModule.h"
#include "Modules/ParticleSystem/Modules/ForceModule.h"
#include "Modules/ParticleSystem/Modules/InheritVelocityModule.h"
#include "Modules/ParticleSystem/Modules/InitialModule.h"
#include "Modules/ParticleSystem/Modules/LightsModule.h"
#include "Modules/ParticleSystem/Modules/NoiseModule.h"
#include "Modules/ParticleSystem/Modules/RotationBySpeedModule.h"
#include "Modules/ParticleSystem/Modules/RotationModule.h"
#include "Modules/ParticleSystem/Modules/ShapeModule.h"
#include "Modules/ParticleSystem/Modules/SizeBySpeedModule.h"
#include "Modules/ParticleSystem/Modules/SizeModule.h"
#include "Modules/ParticleSystem/Modules/SubModule.h"
#include "Modules/ParticleSystem/Modules/TrailModule.h"
#include "Modules/ParticleSystem/Modules/TriggerModule.h"
#include "Modules/ParticleSystem/Modules/UVModule.h"
#include "Modules/ParticleSystem/Modules/VelocityModule.h"
#include "Runtime/Allocator/MemLabelId.h"

#include <cstddef>

struct ParticleSystemModules
{
    static constexpr size_t kModuleCount = 22;

    explicit ParticleSystemModules(MemLabelId label);
    ParticleSystemModules(const ParticleSystemModules&) = delete;
    ParticleSystemModules& operator=(const ParticleSystemModules&) = delete;

    // Every module's defaults, in member order.
    void Reset();
    // Each module in member order, through its shared face.
    ParticleSystemModule* Module(size_t index);

    // The colour pass: colors[i] holds particle i's own colour for every live particle; colour over
    // lifetime, then colour by speed, tint it, so the two tints multiply.
    void TintColors(const ParticleSystemParticles& particles, ColorRGBA32* colors) const;
    // One particle's visible colour through the same modules (the single-particle colour queries).
    void TintParticleColor(const ParticleExplicitRecord& record, ColorRGBA32& color) const;
    // One particle's visible size: size[0] (and size[1], size[2] with threeAxes) holds its start size
    // and is scaled in place by size over lifetime, then size by speed.
    void ScaleParticleSize(const ParticleExplicitRecord& record, bool threeAxes, float* size) const;

    // Each module as a sub-node named and typed by its class name, in the stored order.
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(initialModule, "InitialModule");
        transfer.Transfer(shapeModule, "ShapeModule");
        transfer.Transfer(emissionModule, "EmissionModule");
        transfer.Transfer(sizeModule, "SizeModule");
        transfer.Transfer(rotationModule, "RotationModule");
        transfer.Transfer(colorModule, "ColorModule");
        transfer.Transfer(uVModule, "UVModule");
        transfer.Transfer(velocityModule, "VelocityModule");
        transfer.Transfer(inheritVelocityModule, "InheritVelocityModule");
        transfer.Transfer(forceModule, "ForceModule");
        transfer.Transfer(externalForcesModule, "ExternalForcesModule");
        transfer.Transfer(clampVelocityModule, "ClampVelocityModule");
        transfer.Transfer(noiseModule, "NoiseModule");
        transfer.Transfer(sizeBySpeedModule, "SizeBySpeedModule");
        transfer.Transfer(rotationBySpeedModule, "RotationBySpeedModule");
        transfer.Transfer(colorBySpeedModule, "ColorBySpeedModule");
        transfer.Transfer(collisionModule, "CollisionModule");
        transfer.Transfer(triggerModule, "TriggerModule");
        transfer.Transfer(subModule, "SubModule");
        transfer.Transfer(lightsModule, "LightsModule");
        transfer.Transfer(trailModule, "TrailModule");
        transfer.Transfer(customDataModule, "CustomDataModule");
    }

    InitialModule initialModule;
    ShapeModule shapeModule;
    EmissionModule emissionModule;
    SizeModule sizeModule;
    RotationModule rotationModule;
    ColorModule colorModule;
    UVModule uVModule;
    VelocityModule velocityModule;
    InheritVelocityModule inheritVelocityModule;
    ForceModule forceModule;
    ExternalForcesModule externalForcesModule;
    ClampVelocityModule clampVelocityModule;
    NoiseModule noiseModule;
    SizeBySpeedModule sizeBySpeedModule;
    RotationBySpeedModule rotationBySpeedModule;
    ColorBySpeedModule colorBySpeedModule;
    CollisionModule collisionModule;
    TrailModule trailModule;
    TriggerModule triggerModule;
    SubModule subModule;
    LightsModule lightsModule;
    CustomDataModule customDataModule;
};
