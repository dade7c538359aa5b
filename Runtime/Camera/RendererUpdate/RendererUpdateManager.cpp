/*
 * Passes transform changes on to one update job per renderer type. RegisterType claims a change
 * system, and so one bit in a 64-bit mask, for a type; AddRenderer then makes that system follow
 * the renderer's transform and marks it changed, so that a new renderer gets a first update.
 * RunTypes handles the collected changes of a range of types, while UpdateSingle updates one
 * renderer at once through the same job. The change dispatch must exist before types are
 * registered, since RegisterType fails without it.
 */
#include "Runtime/Camera/RendererUpdate/RendererUpdateManager.h"

#include "Runtime/Allocator/AllocationFunctions.h"
#include "Runtime/BaseClasses/Transform/Transform.h"
#include "Runtime/BaseClasses/Transform/TransformChangeDispatch.h"
#include "Runtime/BaseClasses/Transform/TransformHierarchy.h"

namespace RendererUpdateManagerCpp
{
RendererUpdateManager* s_Manager = nullptr;

constexpr uint32_t kFollowedKinds = TransformChangeKind::kPositionChanged | TransformChangeKind::kRotationChanged |
                                    TransformChangeKind::kScaleChanged | TransformChangeKind::kRendererChanged;

// False means there is no transform or its access is null; callers then leave the renderer alone,
// so out counts only when this returns true.
bool GetAccess(Transform* transform, TransformAccess& out)
{
    if (transform == nullptr)
        return false;
    out = transform->GetTransformAccess();
    return !out.IsNull();
}

bool GetAccess(BaseRenderer& renderer, TransformAccess& out)
{
    return GetAccess(renderer.GetRendererTransform(), out);
}
} // namespace RendererUpdateManagerCpp

RendererUpdateManager::~RendererUpdateManager()
{
    TransformChangeDispatch* dispatch = GetTransformChangeDispatch();
    // Only systems this manager registered are given back, and none if the dispatch is already
    // gone.
    for (Entry& entry : m_Entries)
        if (entry.registered && dispatch != nullptr)
            dispatch->UnregisterSystem(entry.systemIndex);
}

bool RendererUpdateManager::RegisterType(RendererType type, uint64_t extraInterest, RendererUpdateJob updateJob,
                                         RendererCreateBatchData createBatchData,
                                         RendererCreateSingleData createSingleData,
                                         RendererFinishJobData finishJobData)
{
    TransformChangeDispatch* dispatch = GetTransformChangeDispatch();
    Entry& entry = m_Entries[Index(type)];
    // A type can be registered once; a second call returns false and leaves the first callbacks in
    // place.
    if (dispatch == nullptr || entry.registered)
        return false;
    const TransformChangeSystemHandle system =
        dispatch->RegisterSystem(GetRendererTypeName(type), RendererUpdateManagerCpp::kFollowedKinds);
    if (system < 0)
        return false;
    entry.registered = true;
    entry.systemIndex = system;
    // The type reacts to its own system's bit and to the extra ones. System 5 with an extra
    // interest of 4 gives 4 | 32 = 36.
    entry.interestMask = extraInterest | (uint64_t(1) << system);
    entry.updateJob = updateJob;
    entry.createBatchData = createBatchData;
    entry.createSingleData = createSingleData;
    entry.finishJobData = finishJobData;
    // Asked again after each registration, so that MarkChanged also reaches the system just added.
    m_AllSystemsMask = dispatch->GetSystemsInterestedIn(TransformChangeKind::kRendererChanged);
    return true;
}

void RendererUpdateManager::SetOncePerFrameCallback(RendererType type, RendererOncePerFrame callback)
{
    m_Entries[Index(type)].oncePerFrame = callback;
}

void RendererUpdateManager::OncePerFrameUpdate(RendererScene& scene)
{
    // The callback does not depend on registration: a type with only this callback set is still
    // called.
    for (const Entry& entry : m_Entries)
        if (entry.oncePerFrame != nullptr)
            entry.oncePerFrame(scene);
}

void RendererUpdateManager::RunTypes(RendererScene& scene, int first, int last)
{
    TransformChangeDispatch* dispatch = GetTransformChangeDispatch();
    if (dispatch == nullptr)
        return;
    // A pass over unchanged transforms (a frame runs several per camera) makes no job data: the types'
    // job data serves only the changes collected.
    uint64_t systems = 0;
    // The union of the masks lets one query decide whether any type in the range, both ends
    // included, has work.
    for (int type = first; type <= last; ++type)
        if (m_Entries[type].registered)
            systems |= m_Entries[type].interestMask;
    if (!dispatch->HasPendingChanges(systems))
        return;
    RendererUpdateJobData* data[kRendererTypeCount] = {};
    for (int type = first; type <= last; ++type)
    {
        const Entry& entry = m_Entries[type];
        if (!entry.registered)
            continue;
        // The job data of the whole range is made before the first collection and finished after
        // the last. The batch callback is called without a null check, so a registered type must
        // supply one, whereas UpdateSingle allows the single one to be null.
        data[type] = entry.createBatchData(scene, kMemTempJobAlloc);
        // The shared creators leave status at -1 and systemBit at 0; both are filled in here,
        // before the job sees the data.
        data[type]->status = 0;
        data[type]->systemBit = uint64_t(1) << entry.systemIndex;
    }
    for (int type = first; type <= last; ++type)
        if (m_Entries[type].registered)
            dispatch->CollectChanges(m_Entries[type].interestMask, m_Entries[type].updateJob, data[type]);
    // Finishing ends the data's life: the shared version deletes it, so nothing may use it
    // afterwards.
    for (int type = first; type <= last; ++type)
        if (m_Entries[type].registered)
            m_Entries[type].finishJobData(data[type], kMemTempJobAlloc);
}

void RendererUpdateManager::UpdateAll(RendererScene& scene)
{
    RunTypes(scene, 0, kRendererTypeCount - 1);
}

void RendererUpdateManager::UpdateType(RendererScene& scene, RendererType type)
{
    RunTypes(scene, Index(type), Index(type));
}

bool RendererUpdateManager::UpdateSingle(BaseRenderer& renderer, RendererScene& scene)
{
    const Entry& entry = m_Entries[Index(renderer.GetRendererType())];
    // IsUpToDate also returns false when it cannot tell, so registration and transform access are
    // still checked here.
    if (IsUpToDate(renderer) || !entry.registered || entry.createSingleData == nullptr)
        return false;
    TransformAccess access;
    if (!RendererUpdateManagerCpp::GetAccess(renderer, access))
        return false;
    RendererUpdateJobData* data = entry.createSingleData(scene, renderer, kMemTempJobAlloc);
    data->status = 0;
    data->systemBit = uint64_t(1) << entry.systemIndex;
    // A renderer without a scene node has no slot to write to, so the job gets a null scene and
    // must accept that.
    if (!renderer.IsInScene())
        data->scene = nullptr;
    TransformHierarchy& hierarchy = *access.hierarchy;
    // The bits are read before they are cleared, or the job would not learn what changed. With an
    // interest mask of 36 and changed bits 38, the job receives 36 and bit value 2 stays for
    // another system.
    const uint64_t taken = hierarchy.changedBits[access.index];
    SetTransformChanged(hierarchy, static_cast<int32_t>(access.index), entry.interestMask, false);
    const uint64_t mask = taken & (entry.interestMask | data->systemBit);
    // One access and one mask form a batch of one. The mask can be 0, for example when the type's
    // system does not follow this transform; the job still runs.
    entry.updateJob(data, 0, &access, &mask, 1);
    entry.finishJobData(data, kMemTempJobAlloc);
    return true;
}

bool RendererUpdateManager::IsUpToDate(BaseRenderer& renderer) const
{
    const Entry& entry = m_Entries[Index(renderer.GetRendererType())];
    TransformChangeDispatch* dispatch = GetTransformChangeDispatch();
    TransformAccess access;
    if (!entry.registered || dispatch == nullptr || !RendererUpdateManagerCpp::GetAccess(renderer, access))
        return false;
    // Without interest, clear bits prove nothing, as changes are not recorded for this system. The
    // answer is then false, not true.
    if (!dispatch->IsSystemInterested(*access.hierarchy, access.index, entry.systemIndex))
        return false;
    return (access.hierarchy->changedBits[access.index] & entry.interestMask) == 0;
}

void RendererUpdateManager::MarkChanged(BaseRenderer& renderer)
{
    TransformChangeDispatch* dispatch = GetTransformChangeDispatch();
    TransformAccess access;
    if (dispatch != nullptr && RendererUpdateManagerCpp::GetAccess(renderer, access))
        MarkChanged(*dispatch, access);
}

void RendererUpdateManager::MarkChanged(const TransformAccess& access)
{
    TransformChangeDispatch* dispatch = GetTransformChangeDispatch();
    if (dispatch != nullptr && !access.IsNull())
        MarkChanged(*dispatch, access);
}

void RendererUpdateManager::MarkChanged(TransformChangeDispatch& dispatch, const TransformAccess& access)
{
    TransformHierarchy& hierarchy = *access.hierarchy;
    // Only systems that handle renderer changes and also follow this transform are marked: 6 & 12
    // leaves 4.
    const uint64_t systems = m_AllSystemsMask & hierarchy.interestBits[access.index];
    SetTransformChanged(hierarchy, static_cast<int32_t>(access.index), systems, true);
    // The hierarchy is queued even when the mask above came out as 0.
    dispatch.QueueHierarchy(hierarchy);
}

void RendererUpdateManager::AddRenderer(BaseRenderer& renderer)
{
    AddRenderer(renderer, renderer.GetRendererTransform());
}

void RendererUpdateManager::RemoveRenderer(BaseRenderer& renderer)
{
    RemoveRenderer(renderer, renderer.GetRendererTransform());
}

void RendererUpdateManager::AddRenderer(BaseRenderer& renderer, Transform* transform)
{
    TransformAccess access;
    // A null transform is quietly ignored. The renderer supplies only its type; the transform
    // passed in decides where the interest is set.
    if (RendererUpdateManagerCpp::GetAccess(transform, access))
        AddRenderer(renderer, access);
}

void RendererUpdateManager::RemoveRenderer(BaseRenderer& renderer, Transform* transform)
{
    TransformAccess access;
    if (RendererUpdateManagerCpp::GetAccess(transform, access))
        RemoveRenderer(renderer, access);
}

void RendererUpdateManager::AddRenderer(BaseRenderer& renderer, const TransformAccess& access)
{
    const Entry& entry = m_Entries[Index(renderer.GetRendererType())];
    TransformChangeDispatch* dispatch = GetTransformChangeDispatch();
    // A negative system index means there is no bit to set for this type, so the call ends here.
    if (entry.systemIndex < 0 || dispatch == nullptr || access.IsNull())
        return;
    // Interest comes first because MarkChanged keeps only the systems that follow the transform;
    // in the other order this system's first update would be lost.
    dispatch->SetSystemInterested(*access.hierarchy, access.index, entry.systemIndex, true);
    MarkChanged(*dispatch, access);
}

void RendererUpdateManager::RemoveRenderer(BaseRenderer& renderer, const TransformAccess& access)
{
    const Entry& entry = m_Entries[Index(renderer.GetRendererType())];
    TransformChangeDispatch* dispatch = GetTransformChangeDispatch();
    if (entry.systemIndex < 0 || dispatch == nullptr || access.IsNull())
        return;
    // Interest belongs to the transform and the type, not to a single renderer. Changed bits
    // already set are not cleared here.
    dispatch->SetSystemInterested(*access.hierarchy, access.index, entry.systemIndex, false);
}

RendererUpdateJobData* CreateSharedRendererUpdateJobData(RendererScene& scene, MemLabelId label)
{
    RendererUpdateJobData* data = QUARN_NEW(RendererUpdateJobData, label);
    data->scene = &scene;
    data->status = -1;
    data->systemBit = 0;
    return data;
}

RendererUpdateJobData* CreateSharedSingleRendererUpdateJobData(RendererScene& scene, BaseRenderer&, MemLabelId label)
{
    // The shared data holds nothing specific to a renderer, so single and batch updates start from
    // the same block.
    return CreateSharedRendererUpdateJobData(scene, label);
}

void FinishSharedRendererUpdateJobData(RendererUpdateJobData* data, MemLabelId label)
{
    // The label must be the one the data was created with; RunTypes and UpdateSingle pass the same
    // one to both steps.
    QUARN_DELETE(data, label);
}

void InitRendererUpdateJobData(RendererUpdateJobData& data, RendererScene* scene)
{
    // Gives existing data the same starting values as the shared creator, without allocating; here
    // the scene may be null.
    data.scene = scene;
    data.status = -1;
    data.systemBit = 0;
}

RendererUpdateManager* GetRendererUpdateManagerPtr()
{
    return RendererUpdateManagerCpp::s_Manager;
}

void CreateRendererUpdateManager()
{
    // A repeated call keeps the existing manager and its registrations.
    if (RendererUpdateManagerCpp::s_Manager == nullptr)
        RendererUpdateManagerCpp::s_Manager = QUARN_NEW(RendererUpdateManager, kMemRenderer);
}

void DestroyRendererUpdateManager()
{
    if (RendererUpdateManagerCpp::s_Manager != nullptr)
        QUARN_DELETE(RendererUpdateManagerCpp::s_Manager, kMemRenderer);
    // Cleared after the delete, so the getter returns null from here on and a later create call
    // makes a new manager with no types registered.
    RendererUpdateManagerCpp::s_Manager = nullptr;
}
