/*
 * Keeps one counted entry per anchor ID, so that an anchor's position can be read without asking
 * its Transform again. An entry is either resolved or dirty: AddAnchorReference resolves it at
 * once if it can, otherwise its ID waits in m_Dirty for Update. Both dispatches watch a resolved
 * entry's Transform. Update pulls the moves out of the change dispatch, while hierarchy changes
 * arrive through the OnHierarchyChanged callback, which makes the entry dirty again. The Compute
 * functions read the entries and change nothing, so Update has to run before them for the
 * positions to be current.
 */
#include "Runtime/ReflectionProbes/ReflectionProbeAnchorManager.h"

#include "Runtime/Allocator/AllocationFunctions.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/BaseClasses/Transform/Transform.h"
#include "Runtime/BaseClasses/Transform/TransformHierarchy.h"
#include "Runtime/ReflectionProbes/ReflectionProbe.h"
#include "Runtime/Utilities/dynamic_array.h"

namespace ReflectionProbeAnchorManagerCpp
{
ReflectionProbeAnchorManager* s_Manager = nullptr;
// A hierarchy destroyed or cleared: the anchor must be found again.
constexpr uint32_t kHierarchyKinds =
    TransformHierarchyChangeKind::kHierarchyDestroyed | TransformHierarchyChangeKind::kHierarchyCleared;
} // namespace ReflectionProbeAnchorManagerCpp

ReflectionProbeAnchorManager* GetReflectionProbeAnchorManager()
{
    return ReflectionProbeAnchorManagerCpp::s_Manager;
}

void CreateReflectionProbeAnchorManager()
{
    if (ReflectionProbeAnchorManagerCpp::s_Manager == nullptr)
        ReflectionProbeAnchorManagerCpp::s_Manager = QUARN_NEW(ReflectionProbeAnchorManager, kMemRenderer);
}

void DestroyReflectionProbeAnchorManager()
{
    QUARN_DELETE(ReflectionProbeAnchorManagerCpp::s_Manager, kMemRenderer);
    // Null from here on, so the getter reports no manager and a later create call makes a new one.
    ReflectionProbeAnchorManagerCpp::s_Manager = nullptr;
}

ReflectionProbeAnchorManager::ReflectionProbeAnchorManager()
{
    RegisterSystems();
}

ReflectionProbeAnchorManager::~ReflectionProbeAnchorManager()
{
    if (TransformChangeDispatch* dispatch = GetTransformChangeDispatch())
        dispatch->UnregisterSystem(m_ChangeSystem);
    if (TransformHierarchyChangeDispatch* hierarchy = GetTransformHierarchyChangeDispatch())
        hierarchy->UnregisterSystem(m_HierarchySystem);
}

// The class may start before the dispatches exist; the first anchor registers then.
void ReflectionProbeAnchorManager::RegisterSystems()
{
    // A handle below zero means not registered yet. Repeated calls therefore leave a registered
    // system alone, and one system can register while the other still waits for its dispatch.
    if (m_ChangeSystem < 0)
        if (TransformChangeDispatch* dispatch = GetTransformChangeDispatch())
            m_ChangeSystem = dispatch->RegisterSystem("ReflectionProbeAnchorManager::kChangeSystem",
                                                      TransformChangeKind::kPositionChanged);
    if (m_HierarchySystem < 0)
        if (TransformHierarchyChangeDispatch* hierarchy = GetTransformHierarchyChangeDispatch())
            m_HierarchySystem =
                hierarchy->RegisterSystem("ReflectionProbeAnchorManager::kHierarchyChangeSystem",
                                          ReflectionProbeAnchorManagerCpp::kHierarchyKinds, &OnHierarchyChanged);
}

// Turns the reports of both systems on or off for the hierarchy slot the Transform occupies now. A
// system without a dispatch or a handle is passed over, and a Transform with null access changes
// nothing.
void ReflectionProbeAnchorManager::SetInterest(Transform& transform, bool interested)
{
    const TransformAccess access = transform.GetTransformAccess();
    if (access.IsNull())
        return;
    if (TransformChangeDispatch* dispatch = GetTransformChangeDispatch(); dispatch != nullptr && m_ChangeSystem >= 0)
        dispatch->SetSystemInterested(*access.hierarchy, access.index, m_ChangeSystem, interested);
    if (TransformHierarchyChangeDispatch* hierarchy = GetTransformHierarchyChangeDispatch();
        hierarchy != nullptr && m_HierarchySystem >= 0)
        hierarchy->SetSystemInterested(*access.hierarchy, access.index, m_HierarchySystem, interested);
}

// Makes the entry usable. Interest is set before the position is read, so that a move after the
// read is reported and Update can correct the cached value. The caller takes the ID out of
// m_Dirty.
void ReflectionProbeAnchorManager::Resolve(Transform& transform, Entry& entry)
{
    SetInterest(transform, true);
    entry.position = transform.GetPosition();
    entry.transform = &transform;
    entry.dirty = 0;
}

void ReflectionProbeAnchorManager::AddAnchorReference(int32_t anchorInstanceID)
{
    if (anchorInstanceID == 0)
        return;
    // Has to come before Resolve: SetInterest skips a system whose handle is still negative, and
    // the anchor's moves would then go unreported.
    RegisterSystems();
    // Finds the entry or makes one with a count of 0. Only that first reference resolves the
    // anchor: when two renderers name the same ID, the first call resolves and counts 1, the
    // second just counts 2.
    Entry& entry = m_Entries.try_emplace(anchorInstanceID).first->second;
    if (entry.referenceCount == 0)
    {
        if (Transform* transform = PPtr<Transform>(anchorInstanceID).Resolve())
            Resolve(*transform, entry);
        else
        {
            // No Transform answers to this ID yet. The entry still counts its references, and each
            // Update tries the ID again.
            entry.dirty = 1;
            m_Dirty.insert(anchorInstanceID);
        }
    }
    ++entry.referenceCount;
}

void ReflectionProbeAnchorManager::RemoveAnchorReference(int32_t anchorInstanceID)
{
    if (anchorInstanceID == 0)
        return;
    Entry* entry = m_Entries.find_value(anchorInstanceID);
    if (entry == nullptr)
        return;
    // Earlier references keep the entry alive: a count of 2 drops to 1 and returns, and the next
    // call reaches 0 and goes on to remove it.
    if (--entry->referenceCount > 0)
        return;
    // A dirty entry has no interest to withdraw, since it was never resolved or OnHierarchyChanged
    // withdrew it. Its ID must leave m_Dirty, though, or Update would go on looking for an entry
    // that is gone.
    if (entry->dirty != 0)
        m_Dirty.erase(anchorInstanceID);
    else if (Transform* transform = PPtr<Transform>(anchorInstanceID).Resolve())
        SetInterest(*transform, false);
    m_Entries.erase(anchorInstanceID);
}

void ReflectionProbeAnchorManager::Update()
{
    // Resolved IDs are collected first and erased after the loop, because m_Dirty must not change
    // while it is being iterated.
    dynamic_array<int32_t> resolved(kMemTempAlloc);
    for (int32_t id : m_Dirty)
    {
        Transform* transform = PPtr<Transform>(id).Resolve();
        Entry* entry = m_Entries.find_value(id);
        // The ID stays in m_Dirty and is tried again at the next Update.
        if (transform == nullptr || entry == nullptr)
            continue;
        Resolve(*transform, *entry);
        resolved.push_back(id);
    }
    for (int32_t id : resolved)
        m_Dirty.erase(id);

    TransformChangeDispatch* dispatch = GetTransformChangeDispatch();
    if (dispatch == nullptr || m_ChangeSystem < 0)
        return;
    dynamic_array<TransformAccess> changed(kMemTempAlloc);
    // Takes the moves gathered since the last call and clears them, so each batch has to be
    // applied here in full.
    dispatch->GetAndClearChangedTransforms(m_ChangeSystem, changed);
    for (const TransformAccess& access : changed)
    {
        Transform* transform = access.hierarchy->slotTransform[access.index];
        if (transform == nullptr)
            continue;
        // Only the position is refreshed. If the entry is dirty it stays so, and readers go on
        // ignoring the cached value until Resolve runs.
        if (Entry* entry = m_Entries.find_value(transform->GetInstanceID()))
            entry->position = transform->GetPosition();
    }
}

// Called by the hierarchy dispatch, without an object, so it goes through s_Manager. The reference
// count is left alone: the renderers still name the anchor, and Update resolves it again.
void ReflectionProbeAnchorManager::OnHierarchyChanged(const TransformAccess* transforms, size_t count)
{
    ReflectionProbeAnchorManager* manager = ReflectionProbeAnchorManagerCpp::s_Manager;
    if (manager == nullptr)
        return;
    for (size_t i = 0; i < count; ++i)
    {
        Transform* transform = transforms[i].hierarchy->slotTransform[transforms[i].index];
        if (transform == nullptr)
            continue;
        manager->SetInterest(*transform, false);
        const int32_t id = transform->GetInstanceID();
        if (Entry* entry = manager->m_Entries.find_value(id))
        {
            entry->dirty = 1;
            // The pointer must not outlast the resolved state, as ComputeNodeProbesForAnchor hands
            // it on to be dereferenced.
            entry->transform = nullptr;
            manager->m_Dirty.insert(id);
        }
    }
}

// A cube probe with a data index on the anchor's own GameObject wins, and the box then stays at
// the renderer. Otherwise the box keeps its extent and takes the anchor's position as centre:
// bounds centred at (1, 0, 0) with an anchor at (5, 0, 0) give a box centred at (5, 0, 0). Without
// an anchor both probe fields stay -1.
NodeProbeFields ReflectionProbeAnchorManager::ComputeNodeProbes(Transform* anchor, const AABB& rendererBounds) const
{
    NodeProbeFields fields;
    fields.samplingBox = rendererBounds;
    if (anchor == nullptr)
        return fields;
    if (GameObject* gameObject = anchor->GetGameObjectPtr())
    {
        const ReflectionProbe* probe = gameObject->QueryComponent<ReflectionProbe>();
        if (probe != nullptr && probe->GetProbeType() == ReflectionProbeType::kCube &&
            probe->GetDataIndex() != kNoProbeDataIndex)
        {
            fields.anchorProbeIndex = static_cast<int16_t>(probe->GetDataIndex());
            fields.anchorImportance = probe->GetImportance();
            return fields;
        }
    }
    // No module serves the optional anchor-bounds interface here: the box moves to the anchor.
    fields.samplingBox.m_Center = GetAnchorPosition(*anchor);
    return fields;
}

NodeProbeFields ReflectionProbeAnchorManager::ComputeNodeProbesForAnchor(int32_t anchorInstanceID,
                                                                        const AABB& rendererBounds) const
{
    // ID 0 means no anchor and skips the lookup.
    const Entry* entry = anchorInstanceID != 0 ? m_Entries.find_value(anchorInstanceID) : nullptr;
    return ComputeNodeProbes(entry != nullptr && entry->dirty == 0 ? entry->transform : nullptr, rendererBounds);
}

NodeProbeFields ComputeRenderNodeProbeFields(int32_t anchorInstanceID, const AABB& rendererBounds)
{
    if (const ReflectionProbeAnchorManager* manager = ReflectionProbeAnchorManagerCpp::s_Manager)
        return manager->ComputeNodeProbesForAnchor(anchorInstanceID, rendererBounds);
    NodeProbeFields fields;
    fields.samplingBox = rendererBounds;
    return fields;
}

Vector3f ReflectionProbeAnchorManager::GetAnchorPosition(Transform& anchor) const
{
    // A dirty entry's position may be out of date, so the Transform is asked instead; the result
    // is not written back to the entry.
    const Entry* entry = m_Entries.find_value(anchor.GetInstanceID());
    return entry != nullptr && entry->dirty == 0 ? entry->position : anchor.GetPosition();
}

bool ReflectionProbeAnchorManager::IsAnchor(const Transform& anchor) const
{
    return m_Entries.find_value(anchor.GetInstanceID()) != nullptr;
}
