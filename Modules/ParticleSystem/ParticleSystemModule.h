#pragma once
// The particle system module: the collision result cache, the pre-mapped geometry buffer pools, the
// twist angle the renderer uses, and the module object through which other areas reach the
// particle systems. Loading publishes the module object and, with an animation module, the particle
// systems' animation binding; unloading withdraws both. Main thread.
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>

namespace Quarn
{
class Component;
}
using Quarn::Component;

// What other areas call on the particle systems while the module is loaded.
class ParticlesModule
{
public:
    virtual ~ParticlesModule() = default;
    // Finishes every live system's update job: the camera calls it before it reads renderers.
    virtual void SyncAllJobs();
};

// Null while the module is not loaded.
ParticlesModule* GetParticlesModule();

// Adds the module to the module registry; called by the generated module list.
void RegisterModule_ParticleSystem();
// Set by the module's initialise, cleared by its clean-up.
bool IsModuleLoaded_ParticleSystem();

// The force fields in the scene, which the external-forces module reads. Made and destroyed with the
// ParticleSystem class; null outside.
dynamic_array<Component*>* GetForceFieldManager();
void CreateParticleForceFieldList();
void DestroyParticleForceFieldList();
