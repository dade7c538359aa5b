/*
 * Builds, resets and numbers the modules, and runs the passes that join an over-lifetime module
 * with its by-speed partner. Each pass checks the modules' enabled switches itself and hands both
 * the same output, so the second works on what the first left there. With both disabled the
 * caller's values stay as they came in.
 */
#include "Modules/ParticleSystem/ParticleSystemModules.h"

// Members are built in the order the header declares them, whatever order this list has.
ParticleSystemModules::ParticleSystemModules(MemLabelId label)
    : initialModule(label), shapeModule(label), emissionModule(label), sizeModule(label), rotationModule(label),
      colorModule(label), uVModule(label), velocityModule(label), inheritVelocityModule(label), forceModule(label),
      externalForcesModule(label), clampVelocityModule(label), noiseModule(label), sizeBySpeedModule(label),
      rotationBySpeedModule(label), colorBySpeedModule(label), collisionModule(label), trailModule(label),
      triggerModule(label), subModule(label), lightsModule(label), customDataModule(label)
{
}

// Names the modules by hand, so a module added to the struct also needs a line here, in Module and
// in Transfer, and a higher kModuleCount.
void ParticleSystemModules::Reset()
{
    initialModule.Reset();
    shapeModule.Reset();
    emissionModule.Reset();
    sizeModule.Reset();
    rotationModule.Reset();
    colorModule.Reset();
    uVModule.Reset();
    velocityModule.Reset();
    inheritVelocityModule.Reset();
    forceModule.Reset();
    externalForcesModule.Reset();
    clampVelocityModule.Reset();
    noiseModule.Reset();
    sizeBySpeedModule.Reset();
    rotationBySpeedModule.Reset();
    colorBySpeedModule.Reset();
    collisionModule.Reset();
    trailModule.Reset();
    triggerModule.Reset();
    subModule.Reset();
    lightsModule.Reset();
    customDataModule.Reset();
}

void ParticleSystemModules::TintColors(const ParticleSystemParticles& particles, ColorRGBA32* colors) const
{
    if (colorModule.GetEnabled())
        colorModule.ApplyToColors(particles, colors);
    if (colorBySpeedModule.GetEnabled())
        colorBySpeedModule.Update(particles, colors);
}

// Keeps the module order of TintColors, so a single query and the array pass combine the same two
// tints.
void ParticleSystemModules::TintParticleColor(const ParticleExplicitRecord& record, ColorRGBA32& color) const
{
    if (colorModule.GetEnabled())
        colorModule.ApplyToParticle(record, color);
    if (colorBySpeedModule.GetEnabled())
        colorBySpeedModule.ApplyToParticle(record, color);
}

void ParticleSystemModules::ScaleParticleSize(const ParticleExplicitRecord& record, bool threeAxes, float* size) const
{
    if (sizeModule.GetEnabled())
        sizeModule.EvaluateForParticle(record, threeAxes, size);
    if (sizeBySpeedModule.GetEnabled())
        sizeBySpeedModule.EvaluateForParticle(record, threeAxes, size);
}

// Index 17 is the trail module although Transfer writes it after the lights module (index 20), so
// an index is not a stored position. The pointer leads into this block and lasts no longer than
// it.
ParticleSystemModule* ParticleSystemModules::Module(size_t index)
{
    switch (index)
    {
    case 0:
        return &initialModule;
    case 1:
        return &shapeModule;
    case 2:
        return &emissionModule;
    case 3:
        return &sizeModule;
    case 4:
        return &rotationModule;
    case 5:
        return &colorModule;
    case 6:
        return &uVModule;
    case 7:
        return &velocityModule;
    case 8:
        return &inheritVelocityModule;
    case 9:
        return &forceModule;
    case 10:
        return &externalForcesModule;
    case 11:
        return &clampVelocityModule;
    case 12:
        return &noiseModule;
    case 13:
        return &sizeBySpeedModule;
    case 14:
        return &rotationBySpeedModule;
    case 15:
        return &colorBySpeedModule;
    case 16:
        return &collisionModule;
    case 17:
        return &trailModule;
    case 18:
        return &triggerModule;
    case 19:
        return &subModule;
    case 20:
        return &lightsModule;
    case 21:
        return &customDataModule;
    // The first index to land here is 22, kModuleCount, so a loop that stops below it gets no
    // null.
    default:
        return nullptr;
    }
}
