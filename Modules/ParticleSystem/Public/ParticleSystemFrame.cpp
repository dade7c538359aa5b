// The frame of the particle systems: BeginUpdateAll schedules one update job per live system, the
// jobs of sub-emitters after those of their parents; SyncJobs finishes one system's update on the
// main thread; EndUpdateAll stops the systems that died and runs their stop actions.
#include "Modules/ParticleSystem/ParticlePhysics2D.h"
#include "Modules/ParticleSystem/ParticleSystemManager.h"
#include "Modules/ParticleSystem/Public/ParticleSystem.h"

#include "Modules/ParticleSystem/Public/ParticleSystemRenderer.h"
#include "Runtime/Allocator/AllocationFunctions.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/MessageData.h"
#include "Runtime/BaseClasses/MessageIdentifiers.h"
#include "Runtime/BaseClasses/Transform/Transform.h"
#include "Runtime/BaseClasses/Transform/TransformChangeDispatch.h"
#include "Runtime/BaseClasses/Transform/TransformHierarchy.h"
#include "Runtime/GameCode/DelayedCallManager.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Jobs/JobBatchDispatcher.h"
#include "Runtime/Jobs/Jobs.h"
#include "Runtime/Logging/LogAssert.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <new>

namespace ParticleSystemFrameCpp
{
constexpr int kJobsPerBatch = 100;
// Delayed destruction at the next pass, whatever its time.
constexpr float kDestroyAtNextPass = -100.0f;

std::atomic<ParticleSystem::UpdateObserver> s_UpdateObserver{nullptr};

struct FrameTimes
{
    float delta = 0.0f;
    float unscaledDelta = 0.0f;
};

FrameTimes ReadFrameTimes()
{
    FrameTimes times;
    if (const TimeManager* time = GetTimeManagerIfExists())
    {
        times.delta = time->GetDeltaTime();
        times.unscaledDelta = time->GetUnscaledDeltaTime();
    }
    return times;
}

// One update of a chain: the system, its data (null once a deeper parent took the sub-emitter
// over), the parent whose job it waits for (null for the root), and its depth below the root.
struct ChainEntry
{
    ParticleSystem* system;
    ParticleSystemUpdateData* data;
    ParticleSystem* parent;
    int depth;
};

// A parent that emits into a sub-emitter: its job runs before the sub-emitter's.
struct WriterFirst
{
    ParticleSystem* writer;
    ParticleSystem* written;
};

// The chain's entries with data, each after every parent that emits into it, otherwise in the
// chain's order (the lowest index first among those ready). Where the parents' references form a
// loop, the lowest index left goes next.
dynamic_array<size_t> UpdateOrder(const dynamic_array<ChainEntry>& chain,
                                  const dynamic_array<WriterFirst>& writersFirst)
{
    dynamic_array<size_t> order(kMemTempAlloc);
    dynamic_array<uint8_t> placed(kMemTempAlloc);
    placed.resize_initialized(chain.size(), 0);
    size_t left = 0;
    for (const ChainEntry& entry : chain)
        left += entry.data != nullptr ? 1 : 0;
    auto waitsForAnother = [&](size_t index) {
        for (const WriterFirst& edge : writersFirst)
        {
            if (edge.written != chain[index].system || edge.writer == edge.written)
                continue;
            for (size_t other = 0; other < chain.size(); ++other)
                if (other != index && placed[other] == 0 && chain[other].data != nullptr &&
                    chain[other].system == edge.writer)
                    return true;
        }
        return false;
    };
    while (left > 0)
    {
        size_t next = chain.size();
        size_t firstLeft = chain.size();
        for (size_t index = 0; index < chain.size() && next == chain.size(); ++index)
        {
            if (placed[index] != 0 || chain[index].data == nullptr)
                continue;
            firstLeft = std::min(firstLeft, index);
            if (!waitsForAnother(index))
                next = index;
        }
        if (next == chain.size())
            next = firstLeft;
        placed[next] = 1;
        order.push_back(next);
        --left;
    }
    return order;
}

// A particle buffer an update writes: its system's own, and each sub-emitter's it names.
struct BufferWrite
{
    size_t entry;
    const ParticleSystem* system;
};

// Read from the update data before any job of the chain is scheduled: a job frees its data.
dynamic_array<BufferWrite> BufferWrites(const dynamic_array<ChainEntry>& chain)
{
    dynamic_array<BufferWrite> writes(kMemTempAlloc);
    for (size_t index = 0; index < chain.size(); ++index)
    {
        const ParticleSystemUpdateData* data = chain[index].data;
        if (data == nullptr)
            continue;
        writes.push_back(BufferWrite{index, chain[index].system});
        for (uint64_t i = 0; i < data->subEmitterCount; ++i)
            writes.push_back(BufferWrite{index, data->subEmitterEntries[i].system});
    }
    return writes;
}

bool WriteTheSameBuffer(const dynamic_array<BufferWrite>& writes, size_t a, size_t b)
{
    for (const BufferWrite& first : writes)
        if (first.entry == a)
            for (const BufferWrite& second : writes)
                if (second.entry == b && second.system == first.system)
                    return true;
    return false;
}

// Every sub-emitter the live systems name is driven by its parent this frame; those outside the
// live list pass the mark on to their own sub-emitters.
void MarkSubEmitters(ParticleSystem& parent)
{
    SubModule& subModule = parent.GetModules().subModule;
    if (!subModule.GetEnabled())
        return;
    dynamic_array<ParticleSystem*> children(kMemTempAlloc);
    children.resize_uninitialized(subModule.subEmitters.size());
    size_t typeCounts[SubModule::kTypeCount];
    const size_t count = subModule.GetSubEmitters(children.data(), nullptr, nullptr, typeCounts);
    for (size_t i = 0; i < count; ++i)
    {
        ParticleSystemState& state = children[i]->GetState();
        const bool alreadyMarked = state.isSubEmitter;
        state.stopEmitting = true;
        state.externallyModified = true;
        state.isSubEmitter = true;
        // A mark already made stops the walk, so a loop of sub-emitters cannot recurse forever.
        if (!alreadyMarked && children[i]->GetLiveIndex() < 0)
            MarkSubEmitters(*children[i]);
    }
}

void FillSubEmitterEntries(ParticleSystem& system, ParticleSystemUpdateData& data)
{
    SubModule& subModule = system.GetModules().subModule;
    const size_t capacity = subModule.subEmitters.size();
    if (capacity == 0)
        return;
    dynamic_array<ParticleSystem*> children(kMemTempAlloc);
    dynamic_array<int32_t> properties(kMemTempAlloc);
    dynamic_array<float> probabilities(kMemTempAlloc);
    children.resize_uninitialized(capacity);
    properties.resize_uninitialized(capacity);
    probabilities.resize_uninitialized(capacity);
    size_t typeCounts[SubModule::kTypeCount];
    const size_t count =
        subModule.GetSubEmitters(children.data(), properties.data(), probabilities.data(), typeCounts);
    if (count == 0)
        return;
    void* memory = QUARN_MALLOC_ALIGNED(kMemTempJobAlloc, sizeof(SubEmitterEntry) * count, alignof(SubEmitterEntry));
    SubEmitterEntry* entries = static_cast<SubEmitterEntry*>(memory);
    for (size_t i = 0; i < count; ++i)
        ParticleSystem::PrepareSubEmitterEntry(entries[i], *children[i], properties[i], probabilities[i]);
    data.subEmitterEntries = entries;
    data.subEmitterCount = count;
    // The first two birth children keep what each parent particle owes them between updates.
    system.GetParticles().SetEmitAccumulatorCount(static_cast<int>(std::min<size_t>(typeCounts[0], 2)));
    size_t first = 0;
    for (int type = 0; type < SubModule::kTypeCount; ++type)
    {
        data.entriesByType[type] = typeCounts[type] != 0 ? entries + first : nullptr;
        data.countByType[type] = typeCounts[type];
        first += typeCounts[type];
    }
}

ParticleSystemUpdateData* CreateUpdateData(ParticleSystem& system, float step, int32_t flags)
{
    return QUARN_NEW_ARGS(ParticleSystemUpdateData, kMemTempJobAlloc, &system, &system.GetSettings(),
                          &system.GetState(), step, flags);
}

// Trigger volumes and world collisions are physics queries: those jobs end before BeginUpdateAll
// returns, so none overlaps a world step, and their pushes on bodies are applied there.
bool QueriesPhysics(ParticleSystem& system)
{
    const ParticleSystemModules& modules = system.GetModules();
    return modules.triggerModule.GetEnabled() ||
           (modules.collisionModule.GetEnabled() && modules.collisionModule.CollidesInWorld());
}
} // namespace ParticleSystemFrameCpp

void ParticleSystem::SetUpdateObserver(UpdateObserver observer)
{
    ParticleSystemFrameCpp::s_UpdateObserver.store(observer, std::memory_order_release);
}

float ParticleSystem::FrameDelta(float delta, float unscaledDelta) const
{
    if (m_State.playState != ParticleSystemPlayState::Playing)
        return 0.0f;
    return m_Settings.useUnscaledTime ? unscaledDelta : delta;
}

void ParticleSystem::PrepareUpdate(ParticleSystemUpdateData& data)
{
    UpdateRigidbodyVelocity();
    if (m_Modules->externalForcesModule.GetEnabled())
        m_Modules->externalForcesModule.GatherSources(data.forceSources, data.forceTime);
    if (m_Modules->subModule.GetEnabled())
        ParticleSystemFrameCpp::FillSubEmitterEntries(*this, data);
    if (m_Modules->shapeModule.GetEnabled())
        m_Modules->shapeModule.PrepareSources(*this, m_State.worldToLocal);
    if (m_Modules->collisionModule.GetEnabled())
    {
        m_Modules->collisionModule.PreparePlanes(data);
        m_Modules->collisionModule.PlanesToSimulationSpace(data);
    }
    if (m_Modules->triggerModule.GetEnabled())
        m_Modules->triggerModule.PrepareShapes(data);
    if (m_Modules->lightsModule.GetEnabled())
        m_Modules->lightsModule.PrepareUpdate();
}

void ParticleSystem::UpdateJob(void* userData)
{
    ParticleSystemUpdateData* data = static_cast<ParticleSystemUpdateData*>(userData);
    RunUpdate(*data);
    ObserveUpdate(*data);
    QUARN_DELETE(data, kMemTempJobAlloc);
}

void ParticleSystem::ObserveUpdate(const ParticleSystemUpdateData& data)
{
    if (UpdateObserver observer = ParticleSystemFrameCpp::s_UpdateObserver.load(std::memory_order_acquire))
        observer(data);
}

void ParticleSystem::ScheduleUpdateJobs(ParticleSystem& root, ParticleSystemUpdateData* rootData,
                                        JobBatchDispatcher& batch, dynamic_array<JobFence>& physicsFences,
                                        float delta, float unscaledDelta)
{
    using ParticleSystemFrameCpp::ChainEntry;
    using ParticleSystemFrameCpp::WriterFirst;
    auto schedule = [&batch, &physicsFences](ParticleSystem& system, ParticleSystemUpdateData* data,
                                             const JobFence& dependency) {
        system.m_JobPending = true;
        batch.ScheduleJobDepends(system.m_JobFence, &ParticleSystem::UpdateJob, data, dependency);
        if (ParticleSystemFrameCpp::QueriesPhysics(system))
            physicsFences.push_back(system.m_JobFence);
    };
    // A system without sub-emitters is a chain of one: no order to find, no buffer shared.
    if (rootData->subEmitterCount == 0)
    {
        schedule(root, rootData, JobFence());
        return;
    }
    dynamic_array<ChainEntry> chain(kMemTempAlloc);
    chain.push_back(ChainEntry{&root, rootData, nullptr, 0});
    dynamic_array<WriterFirst> writersFirst(kMemTempAlloc);

    // Every sub-emitter entry of the chain that still names `from` names `to` instead.
    auto redirect = [&chain](ParticleSystemUpdateData* from, ParticleSystemUpdateData* to) {
        for (ChainEntry& entry : chain)
            if (entry.data != nullptr)
                for (uint64_t i = 0; i < entry.data->subEmitterCount; ++i)
                    if (entry.data->subEmitterEntries[i].updateData == from)
                        entry.data->subEmitterEntries[i].updateData = to;
    };
    // Depth first: a sub-emitter met again deeper than before moves to the deeper place, so it runs
    // once, after its deepest parent. A system naming one of its own parents is skipped: a loop of
    // sub-emitters would never end.
    dynamic_array<ParticleSystem*> path(kMemTempAlloc);
    path.push_back(&root);
    auto expand = [&](auto& self, ParticleSystem& parent, ParticleSystemUpdateData& data, int depth) -> void {
        for (uint64_t i = 0; i < data.subEmitterCount; ++i)
        {
            ParticleSystem& child = *data.subEmitterEntries[i].system;
            if (std::find(path.begin(), path.end(), &child) != path.end())
                continue;
            // Every parent that emits into the child runs before the child's own update.
            writersFirst.push_back(WriterFirst{&parent, &child});
            ChainEntry* earlier = nullptr;
            for (ChainEntry& existing : chain)
                if (existing.system == &child && existing.data != nullptr)
                    earlier = &existing;
            if (earlier != nullptr && earlier->depth >= depth)
            {
                data.subEmitterEntries[i].updateData = earlier->data;
                continue;
            }
            ParticleSystemUpdateData* childData = ParticleSystemFrameCpp::CreateUpdateData(
                child, child.FrameDelta(delta, unscaledDelta), data.flags);
            child.PrepareUpdate(*childData);
            if (earlier != nullptr)
            {
                // The other parents' entries must not keep the freed data.
                ParticleSystemUpdateData* old = earlier->data;
                earlier->data = nullptr;
                redirect(old, childData);
                QUARN_DELETE(old, kMemTempJobAlloc);
            }
            chain.push_back(ChainEntry{&child, childData, &parent, depth});
            data.subEmitterEntries[i].updateData = childData;
            path.push_back(&child);
            self(self, child, *childData, depth + 1);
            path.pop_back();
        }
    };
    expand(expand, root, *rootData, 0);

    const dynamic_array<size_t> order = ParticleSystemFrameCpp::UpdateOrder(chain, writersFirst);
    const dynamic_array<ParticleSystemFrameCpp::BufferWrite> writes = ParticleSystemFrameCpp::BufferWrites(chain);
    dynamic_array<JobFence> dependencies(kMemTempAlloc);
    for (size_t position = 0; position < order.size(); ++position)
    {
        // A sub-emitter this chain scheduled already is ordered by the dependencies below.
        auto scheduledHere = [&](const ParticleSystem& system) {
            for (size_t before = 0; before < position; ++before)
                if (chain[order[before]].system == &system)
                    return true;
            return false;
        };
        ChainEntry& entry = chain[order[position]];
        ParticleSystem& system = *entry.system;
        if (entry.parent != nullptr)
        {
            system.StartAsSubEmitter();
            system.m_State.stopEmitting = true;
            system.m_State.stopTime = system.GameTime();
        }
        for (uint64_t i = 0; i < entry.data->subEmitterCount; ++i)
        {
            ParticleSystem& child = *entry.data->subEmitterEntries[i].system;
            if (!child.m_JobPending || scheduledHere(child))
                continue;
            ErrorStringObject("Sub-emitters must be children of the system that spawns them", system.GetInstanceID());
            child.m_JobPending = false;
            SyncFence(child.m_JobFence);
        }
        // Jobs that write one buffer (a system's own, or a sub-emitter's both emit into) run one at a
        // time in the chain's order, so the buffer gets the same particles whatever the workers.
        dependencies.clear();
        for (size_t before = 0; before < position; ++before)
            if (ParticleSystemFrameCpp::WriteTheSameBuffer(writes, order[before], order[position]))
                dependencies.push_back(chain[order[before]].system->m_JobFence);
        JobFence dependency;
        CombineDependencies(dependency, batch, dependencies.data(), static_cast<uint32_t>(dependencies.size()),
                            kMemTempJobAlloc);
        schedule(system, entry.data, dependency);
    }
}

void ParticleSystem::BeginUpdateAll()
{
    using namespace ParticleSystemFrameCpp;
    ParticleSystemManager* manager = GetParticleSystemManager();
    if (manager == nullptr)
        return;
    dynamic_array<ParticleSystem*>& live = manager->GetLiveSystems();

    // Moved transforms give their systems a new cached emitter transform.
    if (TransformChangeDispatch* dispatch = GetTransformChangeDispatch(); dispatch != nullptr && TRSInterestMask() != 0)
    {
        dynamic_array<TransformAccess> changed(kMemTempAlloc);
        dispatch->GetAndClearChangedTransforms(static_cast<TransformChangeSystemHandle>(std::countr_zero(TRSInterestMask())),
                                               changed);
        for (const TransformAccess& access : changed)
        {
            Transform* transform = access.hierarchy->slotTransform[access.index];
            if (transform == nullptr || transform->GetGameObjectPtr() == nullptr)
                continue;
            if (ParticleSystem* system = transform->GetGameObject().QueryComponent<ParticleSystem>())
                system->UpdateTransform();
        }
    }
    for (ParticleSystem* system : live)
    {
        ParticleSystemState& state = system->m_State;
        const bool customSpace =
            system->m_Settings.moveWithTransform == static_cast<int32_t>(ParticleSystemSimulationSpace::Custom) &&
            system->m_Settings.moveWithCustomTransform.GetInstanceID() != 0;
        if (customSpace || state.firstUpdate || state.forceTransformUpdate)
        {
            system->UpdateTransform();
            state.forceTransformUpdate = false;
        }
    }

    const FrameTimes times = ReadFrameTimes();
    for (ParticleSystem* system : live)
    {
        system->SyncJobs(false);
        system->m_State.isSubEmitter = false;
    }
    for (size_t i = 0; i < live.size(); ++i)
        MarkSubEmitters(*live[i]);
    dynamic_array<ParticleSystem*> roots(kMemTempAlloc);
    for (ParticleSystem* system : live)
        if (!system->m_State.isSubEmitter)
            roots.push_back(system);

    manager->WaitForGeometryJobs();
    UpdateCollisionBudget(live);

    JobBatchDispatcher batch(0, kJobsPerBatch);
    dynamic_array<JobFence> physicsFences(kMemTempAlloc);
    const int32_t flags = ::IsPlaying() ? 0 : ParticleSystemUpdateFlags::kFixedStep;
    for (ParticleSystem* root : roots)
    {
        ParticleSystemUpdateData* data = CreateUpdateData(*root, root->FrameDelta(times.delta, times.unscaledDelta), flags);
        root->PrepareUpdate(*data);
        ScheduleUpdateJobs(*root, data, batch, physicsFences, times.delta, times.unscaledDelta);
    }
    batch.KickJobs();
    for (size_t i = physicsFences.size(); i-- > 0;)
        SyncFence(physicsFences[i]);
    if (!physicsFences.empty())
        for (ParticleSystem* system : live)
            if (QueriesPhysics(*system))
                system->ApplyPendingColliderForces();
}

void ParticleSystem::ApplyPendingColliderForces()
{
    ParticlePhysics::ApplyForces(m_Modules->collisionModule.CollidesIn2D(), m_State.pendingColliderForces);
}

void ParticleSystem::SyncJobs(bool waitForGeometryJobs)
{
    if (m_JobPending)
    {
        m_JobPending = false;
        if (m_JobFence.HasJob())
            SyncFence(m_JobFence);
        const ParticleSystemFrameCpp::FrameTimes times = ParticleSystemFrameCpp::ReadFrameTimes();
        const float delta = m_Settings.useUnscaledTime ? times.unscaledDelta : times.delta;
        if (delta != 0.0f)
            FinishUpdate();
    }
    if (waitForGeometryJobs)
        if (ParticleSystemManager* manager = GetParticleSystemManager())
            manager->WaitForGeometryJobs();
}

void ParticleSystem::SyncAllJobs()
{
    ParticleSystemManager* manager = GetParticleSystemManager();
    if (manager == nullptr)
        return;
    for (ParticleSystem* system : manager->GetLiveSystems())
        system->SyncJobs(false);
}

void ParticleSystem::FinishUpdate()
{
    ProcessCollisionAndTriggerMessages();
    if (m_Modules->lightsModule.GetEnabled())
        RegisterParticleLightSource();
    if (IsStopped())
    {
        m_Modules->lightsModule.RecycleLights();
        SetInterests(false);
    }
    m_State.previousEmitterPosition = m_State.simulationMatrix.GetPosition();
    CullIfInvisible();
}

void ParticleSystem::RunStopAction()
{
    switch (static_cast<ParticleSystemStopAction>(m_Settings.stopAction))
    {
    case ParticleSystemStopAction::None:
        return;
    case ParticleSystemStopAction::Callback:
    {
        MessageData data;
        GetGameObject().SendMessageAny(kOnParticleSystemStopped, data);
        return;
    }
    case ParticleSystemStopAction::Destroy:
        DestroyObjectAfterDelay(GetGameObjectPtr(), ParticleSystemFrameCpp::kDestroyAtNextPass);
        return;
    case ParticleSystemStopAction::Disable:
        GetGameObject().Deactivate(DeactivateOperation::Normal);
        return;
    }
    ErrorStringObject("Unexpected ParticleSystemStopAction", GetInstanceID());
}

void ParticleSystem::EndUpdateAll()
{
    ParticleSystemManager* manager = GetParticleSystemManager();
    if (manager == nullptr)
        return;
    dynamic_array<ParticleSystem*>& live = manager->GetLiveSystems();
    size_t index = 0;
    while (index < live.size())
    {
        ParticleSystem& system = *live[index];
        system.SyncJobs(false);
        // Culled by its update: it left the list, and the system now at this index is visited next.
        if (system.m_LiveIndex < 0)
            continue;
        if (system.m_Particles->Count() != 0 || !system.m_State.stopEmitting)
        {
            ++index;
            continue;
        }
        // Died: the last listed system moves into this index, which is visited next.
        system.m_State.playState = ParticleSystemPlayState::Stopped;
        system.RemoveFromLiveList();
        if (system.GetGameObjectPtr() != nullptr && !system.m_State.isSubEmitter && ::IsPlaying())
            system.RunStopAction();
    }
}

void ParticleSystem::PrepareGeometryJobs(ParticleSystemRenderer* const* renderers, size_t count)
{
    for (size_t i = 0; i < count; ++i)
    {
        if (renderers[i] == nullptr || renderers[i]->GetGameObjectPtr() == nullptr)
            continue;
        ParticleSystem* system = renderers[i]->GetGameObject().QueryComponent<ParticleSystem>();
        if (system == nullptr)
            continue;
        ParticleSystemState& state = system->m_State;
        if (state.firstUpdate || state.forceTransformUpdate)
            system->UpdateTransform();
    }
}
