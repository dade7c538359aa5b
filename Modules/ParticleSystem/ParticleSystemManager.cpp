/*
 * Creates and destroys the single particle manager and connects it to the geometry-job callbacks
 * and the light culling. The constructor registers the geometry hooks, the light source is added
 * separately by RegisterParticleLightSource, and the destructor removes them all. Jobs hand over
 * fences through DeferFence, which pushes them on a lock-free stack; WaitForGeometryJobs waits for
 * the main geometry fence and then drains that stack.
 */
#include "Modules/ParticleSystem/ParticleSystemManager.h"

#include "Modules/ParticleSystem/ParticleSystemGeometryJob.h"

#include "Modules/ParticleSystem/Public/ParticleSystem.h"
#include "Runtime/Allocator/AllocationFunctions.h"
#include "Runtime/Jobs/Jobs.h"
#include "Runtime/LightData/LightCulling.h"
#include "Runtime/Math/Random/Random.h"

#include <new>

namespace ParticleSystemManagerCpp
{
ParticleSystemManager* s_Manager = nullptr;
ParticleGeometryJobCallbacks s_GeometryJobCallbacks;

// One deferred fence on the lock-free stack: the node first, so a popped node is the record.
struct DeferredFenceNode
{
    AtomicNode node;
    JobFence fence;
};
static_assert(sizeof(DeferredFenceNode) == 48, "deferred fences are 48-byte nodes");

// A named function gives the constructor and destructor the same address to register and
// unregister.
void PrepareGeometryJobs(ParticleSystemRenderer* const* renderers, size_t count)
{
    ParticleSystem::PrepareGeometryJobs(renderers, count);
}

// Each live system's lights, its update job waited for first (the module's lists are not locked).
void GatherParticleLights(const LightCulling::CullView& view, dynamic_array<const SharedLightData*>& out)
{
    // The light source is registered apart from the manager's creation, so this can be called with
    // no manager present.
    if (s_Manager == nullptr)
        return;
    for (ParticleSystem* system : s_Manager->GetLiveSystems())
    {
        LightsModule& lights = system->GetModules().lightsModule;
        if (!lights.GetEnabled())
            continue;
        // Waiting after the enabled check spares systems without lights a stall; it must still
        // precede the gathering, which reads lists the update job may be writing.
        system->SyncJobs(false);
        lights.GatherVisibleLights(view.cullingMask, out);
    }
}
} // namespace ParticleSystemManagerCpp

void RegisterParticleLightSource()
{
    if (!IsParticleLightSourceRegistered())
        LightCulling::AddExtraLightSource(&ParticleSystemManagerCpp::GatherParticleLights);
}

bool IsParticleLightSourceRegistered()
{
    return LightCulling::HasExtraLightSource(&ParticleSystemManagerCpp::GatherParticleLights);
}

ParticleGeometryJobCallbacks& GetParticleGeometryJobCallbacks()
{
    return ParticleSystemManagerCpp::s_GeometryJobCallbacks;
}

ParticleSystemManager::ParticleSystemManager(MemLabelId label) : m_Label(label), m_LiveSystems(label)
{
    if (m_LiveSystems.capacity() < kInitialLiveCapacity)
        m_LiveSystems.reserve(kInitialLiveCapacity);
    GetParticleGeometryJobCallbacks().Register(&ParticleSystemManagerCpp::PrepareGeometryJobs);
    ParticleSystemGeometryJob::RegisterCallbacks();
    m_Random.SetSeed(static_cast<int32_t>(GetGlobalRand()->Get()));
}

ParticleSystemManager::~ParticleSystemManager()
{
    // Drained while the stack and the label its nodes were allocated with still exist.
    ForgetDeferredFences();
    GetParticleGeometryJobCallbacks().Unregister(&ParticleSystemManagerCpp::PrepareGeometryJobs);
    ParticleSystemGeometryJob::UnregisterCallbacks();
    LightCulling::RemoveExtraLightSource(&ParticleSystemManagerCpp::GatherParticleLights);
}

void ParticleSystemManager::DeferFence(const JobFence& fence)
{
    using ParticleSystemManagerCpp::DeferredFenceNode;
    void* memory = QUARN_MALLOC_ALIGNED(m_Label, sizeof(DeferredFenceNode), alignof(DeferredFenceNode));
    DeferredFenceNode* record = new (memory) DeferredFenceNode();
    // The fence has to be stored before the push: once the node is on the stack another thread may
    // pop and free it, so the record is not touched afterwards.
    record->fence = fence;
    m_DeferredFences.Push(&record->node);
}

void ParticleSystemManager::ForgetDeferredFences()
{
    using ParticleSystemManagerCpp::DeferredFenceNode;
    // Takes the whole chain in one go. A fence pushed during the loop stays on the stack for the
    // next drain.
    AtomicNode* node = m_DeferredFences.PopAll();
    while (node != nullptr)
    {
        // Read before the node's memory is freed below.
        AtomicNode* next = node->Next();
        DeferredFenceNode* record = reinterpret_cast<DeferredFenceNode*>(node);
        SyncFence(record->fence);
        record->~DeferredFenceNode();
        QUARN_FREE(m_Label, record);
        node = next;
    }
}

// The order matters: running geometry jobs may still defer fences, so draining the stack before
// their own fence completes could miss some.
void ParticleSystemManager::WaitForGeometryJobs()
{
    // The geometry jobs are job-queue work: their fence is waited for like any other.
    SyncFence(m_GeometryFence);
    ForgetDeferredFences();
}

ParticleSystemManager* GetParticleSystemManager()
{
    return ParticleSystemManagerCpp::s_Manager;
}

void CreateParticleSystemManager()
{
    using namespace ParticleSystemManagerCpp;
    if (s_Manager == nullptr)
        s_Manager = QUARN_NEW_ARGS(ParticleSystemManager, kMemParticles, kMemParticles);
}

// Clearing the pointer makes a second call do nothing and lets CreateParticleSystemManager build a
// new manager later.
void DestroyParticleSystemManager()
{
    using namespace ParticleSystemManagerCpp;
    if (s_Manager != nullptr)
        QUARN_DELETE(s_Manager, kMemParticles);
    s_Manager = nullptr;
}
