#pragma once
// ParticleSystemManager: the one record of every live particle system (the systems that may change
// from frame to frame), the fence the particle geometry jobs left, the fences they deferred, and the
// generator the automatic random seeds come from. Made when the ParticleSystem class starts and
// destroyed when it is cleaned up. Main thread, except DeferFence (any thread).
#include "Runtime/Allocator/MemLabelId.h"
#include "Runtime/Core/Callbacks/CallbackArray.h"
#include "Runtime/Jobs/JobFence.h"
#include "Runtime/Math/Random/Rand.h"
#include "Runtime/Threads/AtomicStack.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstddef>

class ParticleSystem;
class ParticleSystemRenderer;

// Invoked before the particle geometry jobs of a frame start, with the renderers they draw.
using ParticleGeometryJobCallbacks = CallbackArray<ParticleSystemRenderer* const*, size_t>;
ParticleGeometryJobCallbacks& GetParticleGeometryJobCallbacks();

class ParticleSystemManager
{
public:
    static constexpr size_t kInitialLiveCapacity = 32;

    // Empty live list (room for 32), no fences, the generator seeded from the engine's random source;
    // registers the geometry jobs' preparation.
    explicit ParticleSystemManager(MemLabelId label);
    // Waits for and drops the deferred fences and unregisters the geometry jobs' preparation.
    ~ParticleSystemManager();
    ParticleSystemManager(const ParticleSystemManager&) = delete;
    ParticleSystemManager& operator=(const ParticleSystemManager&) = delete;

    // Each listed system keeps its index here in its own record (constant-time removal).
    dynamic_array<ParticleSystem*>& GetLiveSystems() { return m_LiveSystems; }
    Rand& GetRandom() { return m_Random; }
    // One step of the generator: the next automatic seed.
    uint32_t NextSeed() { return m_Random.Get(); }

    void SetGeometryFence(const JobFence& fence) { m_GeometryFence = fence; }
    const JobFence& GetGeometryFence() const { return m_GeometryFence; }
    // Keeps a fence of the geometry jobs until the next wait; any thread.
    void DeferFence(const JobFence& fence);
    // The geometry fence, then every deferred fence, waited for and cleared.
    void WaitForGeometryJobs();
    // Every deferred fence waited for and its node freed.
    void ForgetDeferredFences();
    bool HasDeferredFences() const { return !m_DeferredFences.IsEmpty(); }

private:
    MemLabelId m_Label;
    dynamic_array<ParticleSystem*> m_LiveSystems;
    JobFence m_GeometryFence;
    AtomicStack m_DeferredFences;
    Rand m_Random{0};
};

// Lists the live systems' particle lights with the light culling, once; the manager's teardown removes
// them. Main thread.
void RegisterParticleLightSource();
bool IsParticleLightSourceRegistered();

// Null before the ParticleSystem class starts and after it is cleaned up.
ParticleSystemManager* GetParticleSystemManager();
void CreateParticleSystemManager();
void DestroyParticleSystemManager();
