/*
 * Drives one particle system as a component: its play state, its place in the manager's live list,
 * its transform interests, and its loading and saving. The play methods work on m_State and the
 * particle buffer; needRestart carries the decision from a stop to the next Play, which then
 * reseeds and starts from time zero. The class-wide steps installed by InitializeClass call
 * BeginUpdateAll and EndUpdateAll. Jobs may still be using modules and particles, so the mesh
 * callbacks, Deactivate and AwakeFromLoad call SyncJobs before they change anything there.
 */
#include "Modules/ParticleSystem/Public/ParticleSystem.h"

#include "Modules/ParticleSystem/ParticleSystemGeometryJob.h"
#include "Modules/ParticleSystem/ParticleSystemManager.h"
#include "Modules/ParticleSystem/ParticleSystemModule.h"
#include "Modules/ParticleSystem/Public/ParticleSystemRenderer.h"
#include "Runtime/Allocator/AllocationFunctions.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/MessageData.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/MessageIdentifiers.h"
#include "Runtime/BaseClasses/ObjectDefines.h"
#include "Runtime/BaseClasses/PlayerLoopCallbacks.h"
#include "Runtime/BaseClasses/Serialize/ObjectTransferEntriesImpl.h"
#include "Runtime/BaseClasses/Serialize/TransferFunctions/TransferNameConversions.h"
#include "Runtime/BaseClasses/Transform/Transform.h"
#include "Runtime/BaseClasses/Transform/TransformChangeDispatch.h"
#include "Runtime/BaseClasses/Transform/TransformHierarchy.h"
#include "Runtime/BaseClasses/Transform/TransformHierarchyChangeDispatch.h"
#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Jobs/Jobs.h"
#include "Runtime/Logging/LogAssert.h"

QUARN_IMPLEMENT_OBJECT(ParticleSystem, 198, "", TypeFlags::None)

namespace ParticleSystemCpp
{
TransformChangeSystemHandle s_TRSInterest = -1;
TransformHierarchySystemHandle s_HierarchyInterest = -1;

// The awake of objects whose loading has not finished: nothing starts.
constexpr int32_t kAwakeModeLoadingIncomplete = 16;

// playOnAwake of the system on a changed transform's game object goes down to every system below it.
void PushPlayOnAwakeDown(Transform& transform, bool playOnAwake)
{
    for (size_t i = 0; i < transform.GetChildrenCount(); ++i)
    {
        Transform& child = transform.GetChild(i);
        // A child without a game object ends the walk for its whole subtree, while one that merely
        // has no particle system is still descended through.
        if (child.GetGameObjectPtr() == nullptr)
            continue;
        if (ParticleSystem* system = child.GetGameObject().QueryComponent<ParticleSystem>())
            system->EditSettings().playOnAwake = playOnAwake;
        PushPlayOnAwakeDown(child, playOnAwake);
    }
}

// Called by the dispatch for transforms whose children changed. Each system found passes its own
// playOnAwake on, so a child moved under it takes over the parent's setting.
void HierarchyChanged(const TransformAccess* transforms, size_t count)
{
    for (size_t i = 0; i < count; ++i)
    {
        const TransformAccess& access = transforms[i];
        Transform* transform = access.hierarchy->slotTransform[access.index];
        if (transform == nullptr || transform->GetGameObjectPtr() == nullptr)
            continue;
        if (ParticleSystem* system = transform->GetGameObject().QueryComponent<ParticleSystem>())
            PushPlayOnAwakeDown(*transform, system->GetSettings().playOnAwake);
    }
}

void BeginUpdateAllStep()
{
    ParticleSystem::BeginUpdateAll();
}

void EndUpdateAllStep()
{
    ParticleSystem::EndUpdateAll();
}

// The shape module's mesh tells its system of changes; the system's jobs are done before the caches
// they read change.
void ShapeMeshModified(Object* receiver, int32_t, MessageData*)
{
    auto* system = static_cast<ParticleSystem*>(receiver);
    system->SyncJobs(false);
    system->GetModules().shapeModule.BuildMeshCaches();
}

void ShapeMeshDeleted(Object* receiver, int32_t, MessageData*)
{
    auto* system = static_cast<ParticleSystem*>(receiver);
    system->SyncJobs(false);
    system->GetModules().shapeModule.ClearMeshSource();
}

// A scene's loaded objects were woken: their systems get a frame's update at once.
void SceneIntegrated(int32_t, AwakeFromLoadQueue&, int32_t)
{
    ParticleSystem::BeginUpdateAll();
    ParticleSystem::EndUpdateAll();
}
} // namespace ParticleSystemCpp

ParticleSystem::ParticleSystem(MemLabelId label, ObjectCreationMode mode)
    : Component(label, mode), m_State(label), m_Settings(label),
      m_Modules(QUARN_NEW_ARGS(ParticleSystemModules, label, label)),
      m_Particles(QUARN_NEW_ARGS(ParticleSystemParticles, label, label))
{
}

ParticleSystem::~ParticleSystem()
{
    if (m_JobPending)
        SyncFence(m_JobFence);
    m_Modules->shapeModule.UnlinkMeshUser();
    RemoveFromLiveList();
    FreeScriptJob();
    // A job still reading the buffer holds a reference; the last holder frees buffer and modules.
    ParticleGeometrySnapshot{m_Particles, m_Modules, GetMemoryLabel()}.Release();
}

void ParticleSystem::InitializeClass()
{
    using namespace ParticleSystemCpp;
    GetMessageHandler().RegisterMessageCallback(GetTypeStatic(), kOnDidModifyMesh, &ShapeMeshModified,
                                                kOnDidModifyMesh.parameterType);
    GetMessageHandler().RegisterMessageCallback(GetTypeStatic(), kOnDidModifyMeshDelete, &ShapeMeshDeleted,
                                                kOnDidModifyMeshDelete.parameterType);
    TransferNameConversions::Register("ParticleSystem", "speed", "simulationSpeed");
    CreateParticleForceFieldList();
    CreateParticleSystemManager();
    // The dispatch handles and the scene callback are tested first, so a second call does not
    // register those again.
    if (TransformChangeDispatch* dispatch = GetTransformChangeDispatch(); dispatch != nullptr && s_TRSInterest < 0)
        s_TRSInterest = dispatch->RegisterSystem("gParticleSystemTRSInterest",
                                                 TransformChangeKind::kPositionChanged |
                                                     TransformChangeKind::kRotationChanged |
                                                     TransformChangeKind::kScaleChanged);
    if (TransformHierarchyChangeDispatch* hierarchy = GetTransformHierarchyChangeDispatch();
        hierarchy != nullptr && s_HierarchyInterest < 0)
        s_HierarchyInterest = hierarchy->RegisterSystem("gParticleSystemHierarchyInterest",
                                                        TransformHierarchyChangeKind::kHierarchyChildrenChanged,
                                                        &HierarchyChanged);
    PlayerLoopStepTable& table = GetPlayerLoopStepTable();
    table.callbacks[kPreLateUpdateParticleSystemBeginUpdateAll] = &BeginUpdateAllStep;
    table.callbacks[kPostLateUpdateParticleSystemEndUpdateAll] = &EndUpdateAllStep;
    GlobalCallbacks& callbacks = GetGlobalCallbacks();
    if (!callbacks.didIntegrateLoadedScene.IsRegistered(&SceneIntegrated))
        callbacks.didIntegrateLoadedScene.Register(&SceneIntegrated);
}

// The callbacks go before the manager and the force field list, which are destroyed in the reverse
// of the order they were created, so no step can run into a missing manager.
void ParticleSystem::CleanupClass()
{
    using namespace ParticleSystemCpp;
    GetGlobalCallbacks().didIntegrateLoadedScene.Unregister(&SceneIntegrated);
    PlayerLoopStepTable& table = GetPlayerLoopStepTable();
    table.callbacks[kPreLateUpdateParticleSystemBeginUpdateAll] = nullptr;
    table.callbacks[kPostLateUpdateParticleSystemEndUpdateAll] = nullptr;
    if (TransformChangeDispatch* dispatch = GetTransformChangeDispatch())
        dispatch->UnregisterSystem(s_TRSInterest);
    if (TransformHierarchyChangeDispatch* hierarchy = GetTransformHierarchyChangeDispatch())
        hierarchy->UnregisterSystem(s_HierarchyInterest);
    s_TRSInterest = -1;
    s_HierarchyInterest = -1;
    DestroyParticleSystemManager();
    DestroyParticleForceFieldList();
}

// One bit for the registered handle: handle 3 gives 8. An unregistered handle is negative and
// gives 0, because shifting by a negative amount is undefined.
uint64_t ParticleSystem::TRSInterestMask()
{
    const TransformChangeSystemHandle handle = ParticleSystemCpp::s_TRSInterest;
    return handle < 0 ? 0 : uint64_t{1} << handle;
}

// --- play state ---

bool ParticleSystem::IsInActiveHierarchy() const
{
    return GetGameObjectPtr() != nullptr && GetGameObject().IsActive();
}

double ParticleSystem::GameTime() const
{
    const TimeManager* time = GetTimeManagerIfExists();
    return time != nullptr ? time->GetCurTime() : 0.0;
}

// Starts or resumes the system. After Stop or Deactivate needRestart is set and the run begins
// again at time zero; after Pause it is clear, so the restart block is skipped and the time goes
// on from where it stood.
void ParticleSystem::Play(bool allowPrewarm)
{
    if (!IsInActiveHierarchy())
        return;
    ParticleSystemState& state = m_State;
    // A sub-emitter is only marked and listed: no seeding, delay or prewarm happens here, and
    // needRestart is left set.
    if (state.isSubEmitter)
    {
        if (state.playState == ParticleSystemPlayState::Playing)
            return;
        state.playState = ParticleSystemPlayState::Playing;
        state.needRestart = true;
        state.forceTransformUpdate = true;
        AddToLiveList();
        return;
    }
    if (state.needRestart)
    {
        state.playState = ParticleSystemPlayState::Playing;
        state.time = 0.0f;
        state.loopCount = 0;
        state.externallyModified = false;
        state.keep3DRotation = false;
        state.keep3DSize = false;
        state.proceduralSupported = IsProceduralSupported();
        state.accumulatedTime = 0.0f;
        // Draws the seed the start delay is computed from, so it has to come before
        // EvaluateStartDelay.
        Restart();
        // A prewarmed loop starts at once (the consistency rule), so only an unwarmed one waits.
        if (!m_Settings.prewarm)
            EvaluateStartDelay();
        else if (allowPrewarm)
            Prewarm();
    }
    if (!IsInActiveHierarchy())
        return;
    state.playState = ParticleSystemPlayState::Playing;
    state.stopEmitting = false;
    state.firstUpdate = true;
    UpdateTransform();
    SetInterests(true);
    // A culled system is not listed; the moment is noted instead, and IsPlaying, IsStopped and
    // IsAlive ask CanBeAliveAt whether it could still be going.
    if (state.culled)
    {
        state.cullTime = GameTime();
        return;
    }
    AddToLiveList();
}

// Ends emission but lets living particles finish. With none left and no emissions pending there is
// nothing to wait for, so the system is cleared at once.
void ParticleSystem::Stop(ParticleSystemStopBehavior behavior)
{
    m_State.needRestart = true;
    // Set before Clear, which moves the system to Stopped only when emission has ended.
    m_State.stopEmitting = true;
    m_State.stopTime = GameTime();
    if (behavior == ParticleSystemStopBehavior::StopEmittingAndClear ||
        (m_Particles->Count() == 0 && m_State.pendingEmissions.empty()))
        Clear();
}

// The system leaves the live list with its particles, time and seed untouched. Clearing
// needRestart is what makes the next Play resume rather than restart.
void ParticleSystem::Pause()
{
    m_State.playState = ParticleSystemPlayState::Paused;
    m_State.needRestart = false;
    RemoveFromLiveList();
}

// Empties the buffer and the pending emissions and resets the recorded times. On a system that is
// still emitting it leaves the play state alone, so the run goes on with new particles.
void ParticleSystem::Clear()
{
    m_Particles->Clear();
    if (m_Particles->triggerInside.IsAllocated())
        m_Particles->triggerInside.ClearAll();
    m_State.pendingEmissions.clear();
    m_State.cullTime = 0.0;
    m_State.stopTime = 0.0;
    m_State.ringBufferIndex = 0;
    if (m_State.stopEmitting)
        m_State.playState = ParticleSystemPlayState::Stopped;
    m_State.proceduralSupported = IsProceduralSupported();
}

// The system plays without emitting on its own: stopEmitting is set, so IsPlaying can be true
// while IsEmitting is false. On a system already playing, the call does no more than list it if it
// was missing from the live list.
void ParticleSystem::StartAsSubEmitter()
{
    if (!IsInActiveHierarchy())
        return;
    if (m_State.playState != ParticleSystemPlayState::Playing)
    {
        m_State.playState = ParticleSystemPlayState::Playing;
        m_State.stopEmitting = true;
        m_State.firstUpdate = true;
        // Systems marked as sub-emitters are left out: the Restart of the system that lists them
        // reseeds them.
        if (!m_State.isSubEmitter && m_State.needRestart)
            Restart();
        SetInterests(true);
        m_State.proceduralSupported = IsProceduralSupported();
    }
    AddToLiveList();
}

// While culled the stored play state may be out of date, so it counts only if the system could
// still be alive at the current game time.
bool ParticleSystem::IsPlaying() const
{
    if (m_State.culled && !CanBeAliveAt(GameTime()))
        return false;
    return m_State.playState == ParticleSystemPlayState::Playing;
}

bool ParticleSystem::IsEmitting() const
{
    return !m_State.stopEmitting && IsPlaying();
}

bool ParticleSystem::IsStopped() const
{
    if (m_State.culled && !CanBeAliveAt(GameTime()))
        return true;
    return m_State.playState == ParticleSystemPlayState::Stopped;
}

bool ParticleSystem::IsPaused() const
{
    return m_State.playState == ParticleSystemPlayState::Paused;
}

bool ParticleSystem::IsAlive() const
{
    if (m_State.culled && !CanBeAliveAt(GameTime()))
        return false;
    return m_State.playState != ParticleSystemPlayState::Stopped || m_Particles->Count() != 0;
}

// m_LiveIndex is the system's slot in the list, negative when it is not listed, so a second call
// adds nothing.
void ParticleSystem::AddToLiveList()
{
    ParticleSystemManager* manager = GetParticleSystemManager();
    if (m_LiveIndex >= 0 || manager == nullptr)
        return;
    dynamic_array<ParticleSystem*>& live = manager->GetLiveSystems();
    m_LiveIndex = static_cast<int32_t>(live.size());
    live.push_back(this);
}

// Removes in constant time by moving the last system into the freed slot: taking out slot 1 of
// four puts the system from slot 3 there and leaves three. The list's order is not kept, which
// matters to code that walks it while systems leave.
void ParticleSystem::RemoveFromLiveList()
{
    ParticleSystemManager* manager = GetParticleSystemManager();
    if (m_LiveIndex < 0 || manager == nullptr)
        return;
    dynamic_array<ParticleSystem*>& live = manager->GetLiveSystems();
    const size_t index = static_cast<size_t>(m_LiveIndex);
    m_LiveIndex = -1;
    ParticleSystem* last = live.back();
    live.pop_back();
    // If this system was the last one, its slot is already gone after pop_back and must not be
    // written.
    if (last != this)
    {
        live[index] = last;
        last->m_LiveIndex = static_cast<int32_t>(index);
    }
}

// Turns both subscriptions of the system's transform on or off: its own changes, and changes of
// its children. Without a transform, a hierarchy or registered handles it does nothing.
void ParticleSystem::SetInterests(bool on)
{
    using namespace ParticleSystemCpp;
    if (GetGameObjectPtr() == nullptr)
        return;
    Transform* transform = GetGameObject().QueryTransform();
    TransformChangeDispatch* dispatch = GetTransformChangeDispatch();
    TransformHierarchyChangeDispatch* hierarchy = GetTransformHierarchyChangeDispatch();
    if (transform == nullptr || !transform->HasHierarchy() || dispatch == nullptr || hierarchy == nullptr ||
        s_TRSInterest < 0 || s_HierarchyInterest < 0)
        return;
    const TransformAccess access = transform->GetTransformAccess();
    // The two are changed together, so the state of one answers for both.
    if (hierarchy->IsSystemInterested(*access.hierarchy, access.index, s_HierarchyInterest) == on)
        return;
    dispatch->SetSystemInterested(*access.hierarchy, access.index, s_TRSInterest, on);
    hierarchy->SetSystemInterested(*access.hierarchy, access.index, s_HierarchyInterest, on);
}

// Prepares a new run by seeding this system and the sub-emitters it lists. It touches neither the
// play state nor the particles.
void ParticleSystem::Restart()
{
    auto reseed = [](ParticleSystem& system) {
        ParticleSystemReadOnlyState& settings = system.m_Settings;
        // With autoRandomSeed each run gets a fresh seed; otherwise, or without a manager, the
        // stored seed is used again and the random sequences seeded from it repeat.
        if (settings.autoRandomSeed)
            if (ParticleSystemManager* manager = GetParticleSystemManager())
                settings.randomSeed = manager->NextSeed();
        ParticleSystemEmissionState& emission = system.m_State.emissionState;
        emission.inverseAmount = 0.0f;
        emission.carry = 0.0f;
        emission.random.SetSeed(static_cast<int32_t>(settings.randomSeed));
        system.m_Modules->initialModule.SeedEmissionRandom(settings.randomSeed);
        system.m_Modules->forceModule.SeedFrameRandom(settings);
        system.m_Modules->noiseModule.ResetScrollOffset();
        system.m_Modules->shapeModule.Reseed(settings);
        system.m_Modules->collisionModule.ReseedRandom(settings.randomSeed);
        system.m_Modules->lightsModule.Seed(settings);
    };
    reseed(*this);
    // Up to 64 entries fit on the stack; a longer list, say 65, is collected in temporary memory
    // sized for it.
    ParticleSystem* children[64];
    size_t typeCounts[SubModule::kTypeCount];
    dynamic_array<ParticleSystem*> many(kMemTempAlloc);
    ParticleSystem** systems = children;
    const size_t entries = m_Modules->subModule.subEmitters.size();
    if (entries > std::size(children))
    {
        many.resize_uninitialized(entries);
        systems = many.data();
    }
    const size_t count = m_Modules->subModule.GetSubEmitters(systems, nullptr, nullptr, typeCounts);
    // A system listed among its own sub-emitters is skipped, since a second reseed would draw
    // another seed when autoRandomSeed is on.
    for (size_t i = 0; i < count; ++i)
        if (systems[i] != this)
            reseed(*systems[i]);
}

// Uses a generator of its own, so the emission random is not advanced, and the same seed gives the
// same delay. Call it after Restart, which may have changed the seed.
void ParticleSystem::EvaluateStartDelay()
{
    Rand random(static_cast<int32_t>(m_Settings.randomSeed));
    m_State.delayRemaining = m_Settings.startDelay.Evaluate(0.0f, random.GetFloat());
}

// --- overrides ---

void ParticleSystem::Deactivate(DeactivateOperation operation)
{
    Super::Deactivate(operation);
    // Jobs are finished before the particles they may be using are cleared.
    SyncJobs(true);
    m_State.needRestart = true;
    m_State.stopEmitting = true;
    m_State.stopTime = GameTime();
    Clear();
    RemoveFromLiveList();
    SetInterests(false);
}

// Goes further or less far by mode: unfinished loading does nothing beyond the base class, the
// default mode only sets up the shape module, and the other modes also ready an active system and
// may start it.
void ParticleSystem::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    const int32_t modeValue = static_cast<int32_t>(mode);
    if (modeValue != ParticleSystemCpp::kAwakeModeLoadingIncomplete)
    {
        SyncJobs(false);
        m_Modules->shapeModule.Initialize(*this);
    }
    if (modeValue == ParticleSystemCpp::kAwakeModeLoadingIncomplete ||
        modeValue == static_cast<int32_t>(AwakeFromLoadMode::Default) || !IsInActiveHierarchy())
        return;
    m_State.maxExternalSize = 0.0f;
    m_State.externallyModified = false;
    m_State.keep3DRotation = false;
    m_State.keep3DSize = false;
    m_Modules->noiseModule.ResetScrollOffset();
    m_Modules->lightsModule.Seed(m_Settings);
    // The leading colons pick the global IsPlaying. Without them the member would be called, which
    // asks about this system only.
    if (::IsPlaying() && m_Settings.playOnAwake)
        Play(true);
    if (m_Particles->Count() != 0 || IsPlaying())
        AddToLiveList();
}

const ParticleSystemRenderer* ParticleSystem::FindRenderer() const
{
    return GetGameObjectPtr() != nullptr ? GetGameObject().QueryComponent<ParticleSystemRenderer>() : nullptr;
}

void ParticleSystem::Reset()
{
    Super::Reset();
    // A renderer is added if the object has none. A failure is logged and the reset goes on.
    if (GetGameObjectPtr() != nullptr && FindRenderer() == nullptr)
    {
        core::string error;
        if (AddComponent(GetGameObject(), ParticleSystemRenderer::GetTypeStatic(), nullptr, &error) == nullptr)
            ErrorStringObject(error.c_str(), GetInstanceID());
    }
    m_Settings.Reset();
    // Drawn after the settings are reset, so the reset cannot replace it.
    if (ParticleSystemManager* manager = GetParticleSystemManager())
        m_Settings.randomSeed = manager->NextSeed();
    m_Modules->Reset();
}

void ParticleSystem::CheckConsistency()
{
    Super::CheckConsistency();
    m_Modules->shapeModule.ClampMeshMaterialIndex();
    m_Settings.CheckConsistency();
    // Comes after the settings check so that it works with the checked length.
    m_Modules->emissionModule.GetData().CheckConsistency(m_Settings.lengthInSec);
}

// Brings older data up to the present form once all parts are read. Data of version 1 passes both
// steps, as it is also at most version 5.
void ParticleSystem::ConvertOldVersion(bool versionAtMost1, bool versionAtMost5)
{
    m_State.proceduralSupported = IsProceduralSupported();
    const float inheritVelocity = m_Modules->initialModule.legacyInheritVelocity;
    // The old single value becomes a constant curve: 0.5 in old data enables the module with a
    // constant 0.5. Zero or less leaves the module as it was read.
    if (versionAtMost1 && inheritVelocity > 0.0f)
    {
        m_Modules->inheritVelocityModule.SetEnabled(true);
        m_Modules->inheritVelocityModule.curve.Reset(MinMaxCurveState::Constant, inheritVelocity);
    }
    // Culling modes came later: systems that could be rebuilt in closed form catch up, others always simulate.
    if (versionAtMost5)
        m_Settings.cullingMode = static_cast<int32_t>(m_State.proceduralSupported
                                                          ? ParticleSystemCullingMode::PauseAndCatchup
                                                          : ParticleSystemCullingMode::AlwaysSimulate);
}

// Compares the settings from before the read with the ones now in place. A changed space or
// scaling mode forces a transform update, and a change to AlwaysSimulate ends any culling, since
// such a system is not meant to stay culled.
void ParticleSystem::AfterRead(int32_t cullingBefore, int32_t spaceBefore, int32_t scalingBefore)
{
    m_State.externallyModified = true;
    if (m_Settings.moveWithTransform != spaceBefore || m_Settings.scalingMode != scalingBefore)
        m_State.forceTransformUpdate = true;
    const int32_t alwaysSimulate = static_cast<int32_t>(ParticleSystemCullingMode::AlwaysSimulate);
    if (cullingBefore != alwaysSimulate && m_Settings.cullingMode == alwaysSimulate)
        Uncull();
}

template <class TransferFunction> void ParticleSystem::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(6);
    // Kept before the settings are overwritten, for the comparison in AfterRead; when writing they
    // go unused.
    const int32_t cullingBefore = m_Settings.cullingMode;
    const int32_t spaceBefore = m_Settings.moveWithTransform;
    const int32_t scalingBefore = m_Settings.scalingMode;
    m_Settings.Transfer(transfer);
    m_State.Transfer(transfer);
    m_Modules->Transfer(transfer);
    // Conversion comes before AfterRead because it can itself set the culling mode. Version 4 data
    // without procedural support becomes AlwaysSimulate, and AfterRead then unculls the system if
    // it had another mode before.
    if constexpr (TransferFunction::IsSafeReading())
        ConvertOldVersion(transfer.IsVersionAtMost(1), transfer.IsVersionAtMost(5));
    if constexpr (TransferFunction::IsReadingAny())
        AfterRead(cullingBefore, spaceBefore, scalingBefore);
}

QUARN_IMPLEMENT_TRANSFER_ENTRIES(ParticleSystem)
