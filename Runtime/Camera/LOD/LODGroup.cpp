/*
 * Keeps a component's detail levels and mirrors them into a record of the LOD group manager, named
 * by m_LODGroupIndex, where 0 means not registered. Loading and SetEnabled lead to
 * RegisterWithManager, which adds the record, asks for transform changes and claims the renderers;
 * UnregisterFromManager takes all of that back. The setters of levels, size, point and fading
 * store their value and call RefreshRecord, which rewrites the record and claims the renderers
 * anew. The manager calls back through two functions set in InitializeClass when a record takes
 * another index or a watched transform changes.
 */
#include "Runtime/Camera/LOD/LODGroup.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ObjectDefines.h"
#include "Runtime/BaseClasses/Serialize/ObjectTransferEntriesImpl.h"
#include "Runtime/BaseClasses/Serialize/Transfer/MathTransfer.h"
#include "Runtime/BaseClasses/Transform/Transform.h"
#include "Runtime/Camera/BaseRenderer.h"
#include "Runtime/LogSink/Format.h"
#include "Runtime/Logging/LogAssert.h"

#include <algorithm>
#include <cmath>

QUARN_IMPLEMENT_OBJECT(LODGroup, 205, "", TypeFlags::None)

namespace LODGroupCpp
{
// The warning names the component's source as the engine's layout gives it.
constexpr const char* kGroupFile = "./Runtime/Graphics/LOD/LODGroup.cpp";
// The member itself is a PPtr<Object>, so the stored type name is passed along explicitly.
constexpr const char* kRendererReferenceType = "PPtr<Renderer>";

Transform* TransformOf(const LODGroup& group)
{
    GameObject* gameObject = group.GetGameObjectPtr();
    return gameObject != nullptr ? gameObject->QueryTransform() : nullptr;
}

// A renderer without a game object gives an empty string, so the warning's %s still has something
// to print.
const char* RendererName(BaseRenderer& renderer)
{
    GameObject* gameObject = renderer.GetRendererGameObject();
    return gameObject != nullptr ? gameObject->GetName() : "";
}

// The manager keeps its owners as void*. RegisterWithManager passes an LODGroup's this, which is
// what makes the cast back valid.
void OnIndexChanged(void* owner, uint32_t index)
{
    if (owner != nullptr)
        static_cast<LODGroup*>(owner)->SetLODGroupIndex(index);
}

// Moves and turns change only the reference point; a scale changes every distance.
void OnTransformChanged(Transform& transform, bool scaled)
{
    GameObject* gameObject = transform.GetGameObjectPtr();
    LODGroup* group = gameObject != nullptr ? gameObject->QueryComponent<LODGroup>() : nullptr;
    // Index 0 means the group has no record, so there is nothing to bring up to date.
    if (group == nullptr || group->GetLODGroupIndex() == 0)
        return;
    if (scaled)
        group->UpdateManagerRecord();
    else
        group->RefreshReferencePoint();
}
} // namespace LODGroupCpp
using namespace LODGroupCpp;

template <class TransferFunction> void LODRenderer::Transfer(TransferFunction& transfer)
{
    transfer.TransferWithTypeString(renderer, "renderer", kRendererReferenceType);
}
QUARN_INSTANTIATE_TRANSFER(LODRenderer)

template <class TransferFunction> void LOD::Transfer(TransferFunction& transfer)
{
    // The order of these calls is the order of the stored fields; moving one changes the layout.
    transfer.Transfer(screenRelativeHeight, "screenRelativeHeight");
    transfer.Transfer(fadeTransitionWidth, "fadeTransitionWidth");
    transfer.Transfer(renderers, "renderers");
    transfer.Align();
}
QUARN_INSTANTIATE_TRANSFER(LOD)

template <class TransferFunction> void LODStruct50::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(screenRelativeHeight, "screenRelativeHeight");
    // The level's own fade mode sits between the height and the width, so the older levels cannot
    // be read through LOD.
    transfer.Transfer(fadeMode, "fadeMode");
    transfer.Transfer(fadeTransitionWidth, "fadeTransitionWidth");
    transfer.Transfer(renderers, "renderers");
    transfer.Align();
}
QUARN_INSTANTIATE_TRANSFER(LODStruct50)

template <class TransferFunction> void LODGroup::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(kStoredVersion);
    transfer.Transfer(m_LocalReferencePoint, "m_LocalReferencePoint", kMetaCompactValue);
    transfer.Transfer(m_Size, "m_Size");
    transfer.Transfer(m_FadeMode, "m_FadeMode");
    transfer.Transfer(m_AnimateCrossFading, "m_AnimateCrossFading");
    transfer.Transfer(m_LastLODIsBillboard, "m_LastLODIsBillboard");
    transfer.Align();
    // Set only by a safe-reading transfer; the other transfers go straight to the current layout
    // below.
    bool older = false;
    if constexpr (TransferFunction::IsSafeReading())
        older = transfer.IsVersionAtMost(1);
    if (older)
    {
        // Levels absent from the data keep theirs; a first level's fade mode of 0 changes nothing.
        dynamic_array<LODStruct50> levels(kMemTempAlloc);
        levels.resize(m_LODs.size());
        for (size_t i = 0; i < m_LODs.size(); ++i)
        {
            levels[i].screenRelativeHeight = m_LODs[i].screenRelativeHeight;
            levels[i].fadeTransitionWidth = m_LODs[i].fadeTransitionWidth;
            levels[i].renderers = m_LODs[i].renderers;
        }
        // The older levels are stored under the same field name; only the element type differs.
        transfer.Transfer(levels, "m_LODs");
        // The count read from the data wins, so m_LODs grows or shrinks to it before the fields
        // are copied back by index.
        m_LODs.resize(levels.size());
        for (size_t i = 0; i < levels.size(); ++i)
        {
            m_LODs[i].screenRelativeHeight = levels[i].screenRelativeHeight;
            m_LODs[i].fadeTransitionWidth = levels[i].fadeTransitionWidth;
            m_LODs[i].renderers = std::move(levels[i].renderers);
        }
        // The older fade modes numbered interpolation 1 and cross-fading 2.
        if (!levels.empty() && levels[0].fadeMode == 1)
            m_FadeMode = static_cast<int32_t>(LODFadeMode::Interpolate);
        else if (!levels.empty() && levels[0].fadeMode == 2)
            m_FadeMode = static_cast<int32_t>(LODFadeMode::CrossFade);
    }
    else
        transfer.Transfer(m_LODs, "m_LODs");
    transfer.Align();
    transfer.Transfer(m_Enabled, "m_Enabled", kMetaHidden);
    transfer.Align();
}

QUARN_IMPLEMENT_TRANSFER_ENTRIES(LODGroup)

LODGroup::LODGroup(MemLabelId label, ObjectCreationMode mode)
    : Component(label, mode), m_LODs(label), m_CachedRenderers(label)
{
}

// Both callbacks are plain functions on the one manager, so they are set once for the class and
// find their group from the arguments.
void LODGroup::InitializeClass()
{
    LODGroupManager& manager = GetLODGroupManager();
    manager.SetIndexChangedCallback(&OnIndexChanged);
    manager.SetTransformChangedCallback(&OnTransformChanged);
    manager.RegisterTransformSystems();
}

void LODGroup::CleanupClass()
{
    LODGroupManager& manager = GetLODGroupManager();
    manager.UnregisterTransformSystems();
    manager.SetIndexChangedCallback(nullptr);
    manager.SetTransformChangedCallback(nullptr);
    manager.Release();
}

// With no levels left, a registered group keeps its record but gives its renderers back. The
// record then has a level count of 0, for which SelectLOD yields mask 0.
void LODGroup::Reset()
{
    Super::Reset();
    m_LocalReferencePoint = Vector3f(0.0f, 0.0f, 0.0f);
    m_Size = 1.0f;
    m_LODs.clear();
    RefreshRecord();
}

// The three levels are appended, so the result is exactly these three only when the list was
// empty. CheckConsistency then cuts whatever exceeds the limit.
void LODGroup::ResetToDefaults()
{
    for (float height : {0.6f, 0.3f, 0.1f})
    {
        LOD level;
        level.screenRelativeHeight = height;
        m_LODs.push_back(std::move(level));
    }
    CheckConsistency();
    RefreshRecord();
}

void LODGroup::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    // The loaded data may have replaced the levels. Leaving first still frees the right renderers,
    // because ClearRenderers walks m_CachedRenderers and not m_LODs.
    UnregisterFromManager();
    if (GetGameObjectPtr() != nullptr && IsActive())
        RegisterWithManager();
    RefreshRecord();
}

void LODGroup::CheckConsistency()
{
    Super::CheckConsistency();
    // Each level owns one bit of a uint8_t mask and one slot of arrays sized kMaximumLODLevels, so
    // more levels could not be represented.
    if (m_LODs.size() > static_cast<size_t>(kMaximumLODLevels))
        m_LODs.resize(kMaximumLODLevels);
}

void LODGroup::Deactivate(DeactivateOperation operation)
{
    // Unregistering looks up the game object's transform to withdraw the interest in it, so it
    // comes before the base class's own deactivation.
    UnregisterFromManager();
    Super::Deactivate(operation);
}

void LODGroup::PreDestroyCleanup()
{
    UnregisterFromManager();
    Super::PreDestroyCleanup();
}

void LODGroup::SetEnabled(bool enabled)
{
    // Without this return, setting the same value would remove and add the record, and each camera
    // would lose the group's running fade.
    if (enabled == m_Enabled)
        return;
    // Stored before the calls below because RegisterWithManager reads it: when disabling, the
    // group is unregistered and the registration then returns without a record.
    m_Enabled = enabled;
    UnregisterFromManager();
    if (IsActive())
        RegisterWithManager();
}

void LODGroup::SetLocalReferencePoint(const Vector3f& point)
{
    m_LocalReferencePoint = point;
    RefreshRecord();
}

void LODGroup::SetSize(float size)
{
    m_Size = size;
    RefreshRecord();
}

void LODGroup::SetFadeMode(LODFadeMode mode)
{
    m_FadeMode = static_cast<int32_t>(mode);
    RefreshRecord();
}

void LODGroup::SetAnimateCrossFading(bool animate)
{
    m_AnimateCrossFading = animate;
    RefreshRecord();
}

void LODGroup::SetLastLODIsBillboard(bool billboard)
{
    m_LastLODIsBillboard = billboard;
    RefreshRecord();
}

void LODGroup::SetLODs(const LOD* levels, size_t count)
{
    // With a count of 10, levels[0] to levels[7] are copied and the last two are ignored.
    m_LODs.assign(levels, levels + std::min(count, static_cast<size_t>(kMaximumLODLevels)));
    RefreshRecord();
}

float LODGroup::GetWorldSpaceScale() const
{
    Transform* transform = TransformOf(*this);
    if (transform == nullptr)
        return 1.0f;
    const Vector3f scale = transform->GetWorldScaleLossy();
    // A mirrored axis counts by its size: a world scale of (-2, 1, 1) gives 2, and with m_Size 3
    // the manager gets a world size of 6.
    return std::max({std::fabs(scale.x), std::fabs(scale.y), std::fabs(scale.z)});
}

Vector3f LODGroup::GetWorldReferencePoint() const
{
    Transform* transform = TransformOf(*this);
    return transform != nullptr ? transform->TransformPoint(m_LocalReferencePoint) : m_LocalReferencePoint;
}

// The last level must list exactly one renderer. A billboard renderer counts by itself, a mesh
// renderer only when m_LastLODIsBillboard is set. An unresolved reference gives false.
bool LODGroup::LastLevelIsBillboard() const
{
    const size_t count = std::min(m_LODs.size(), static_cast<size_t>(kMaximumLODLevels));
    if (count == 0 || m_LODs[count - 1].renderers.size() != 1)
        return false;
    BaseRenderer* renderer = GetBaseRendererOfObject(m_LODs[count - 1].renderers[0].renderer.Resolve());
    if (renderer == nullptr)
        return false;
    const RendererType type = renderer->GetRendererType();
    return type == RendererType::BillboardRenderer || (m_LastLODIsBillboard && type == RendererType::MeshRenderer);
}

// The result points into the caller's array, so that array must outlive the use of the
// description. The count is capped to the array's room even if m_LODs is longer.
LODGroupDescription LODGroup::Describe(LODLevelDescription* levels) const
{
    const size_t count = std::min(m_LODs.size(), static_cast<size_t>(kMaximumLODLevels));
    for (size_t i = 0; i < count; ++i)
    {
        levels[i].screenRelativeHeight = m_LODs[i].screenRelativeHeight;
        levels[i].fadeTransitionWidth = m_LODs[i].fadeTransitionWidth;
        levels[i].rendererCount = static_cast<int32_t>(m_LODs[i].renderers.size());
    }
    LODGroupDescription description;
    description.fadeMode = GetFadeMode();
    description.animateCrossFading = m_AnimateCrossFading;
    description.lastLevelIsBillboard = LastLevelIsBillboard();
    description.levels = levels;
    description.levelCount = static_cast<int32_t>(count);
    description.instanceID = GetInstanceID();
    return description;
}

// Does nothing while disabled or already registered, so a group holds at most one record. Callers
// check for themselves that the group is active.
void LODGroup::RegisterWithManager()
{
    if (!m_Enabled || m_LODGroupIndex != 0)
        return;
    LODGroupManager& manager = GetLODGroupManager();
    // Registering in InitializeClass has no effect while there is no transform dispatch, so it is
    // tried again here; systems that already have an ID are left alone.
    manager.RegisterTransformSystems();
    LODLevelDescription levels[kMaximumLODLevels];
    m_LODGroupIndex = manager.AddLODGroup(this, Describe(levels), GetWorldReferencePoint(), GetWorldSpaceScale() * m_Size);
    // The manager is full. The group stays unregistered and claims no renderers, so they are not
    // tied to a record that does not exist.
    if (m_LODGroupIndex == 0)
        return;
    if (Transform* transform = TransformOf(*this))
        manager.SetTransformInterest(*transform, true);
    // Comes after AddLODGroup because the new index is written into each claimed renderer.
    RegisterRenderers();
}

// Renderers are released first, while the index still names this group's record. RemoveLODGroup
// may then give that index to another group, so m_LODGroupIndex is cleared at once and must not be
// used again.
void LODGroup::UnregisterFromManager()
{
    if (m_LODGroupIndex == 0)
        return;
    ClearRenderers();
    LODGroupManager& manager = GetLODGroupManager();
    if (Transform* transform = TransformOf(*this); transform != nullptr && manager.IsTransformInterested(*transform))
        manager.SetTransformInterest(*transform, false);
    manager.RemoveLODGroup(m_LODGroupIndex);
    m_LODGroupIndex = 0;
}

void LODGroup::RefreshRecord()
{
    if (m_LODGroupIndex == 0)
        return;
    UpdateManagerRecord();
    // RegisterRenderers adds bits to the mask of a renderer this group already owns, so without
    // clearing first, bits of levels that no longer list it would remain.
    ClearRenderers();
    RegisterRenderers();
}

void LODGroup::UpdateManagerRecord()
{
    if (m_LODGroupIndex == 0)
        return;
    LODLevelDescription levels[kMaximumLODLevels];
    GetLODGroupManager().UpdateRecord(m_LODGroupIndex, Describe(levels), GetWorldReferencePoint(),
                                      GetWorldSpaceScale() * m_Size);
}

// Leaves switch distances and fades untouched, as they depend on the world size and not on the
// position.
void LODGroup::RefreshReferencePoint()
{
    if (m_LODGroupIndex != 0)
        GetLODGroupManager().UpdateReferencePoint(m_LODGroupIndex, GetWorldReferencePoint());
}

void LODGroup::RegisterRenderers()
{
    const size_t count = std::min(m_LODs.size(), static_cast<size_t>(kMaximumLODLevels));
    for (size_t i = 0; i < count; ++i)
    {
        // Level 0 has bit 1, level 1 bit 2, level 2 bit 4. A renderer listed in levels 0 and 1 is
        // claimed with mask 1 and ends with mask 3.
        const uint8_t bit = static_cast<uint8_t>(1u << i);
        for (const LODRenderer& entry : m_LODs[i].renderers)
        {
            BaseRenderer* renderer = GetBaseRendererOfObject(entry.renderer.Resolve());
            // The reference resolves to no renderer; the level simply draws without it.
            if (renderer == nullptr)
                continue;
            // The first group to claim a renderer keeps it. A second group only logs a warning and
            // leaves the index and mask alone, while a repeat within this group adds its level's
            // bit without caching the renderer twice.
            LODGroup* owner = renderer->GetLODGroup();
            if (owner == nullptr)
            {
                renderer->SetLODGroup(this);
                renderer->SetLOD(m_LODGroupIndex, bit, 0);
                m_CachedRenderers.push_back(renderer);
            }
            else if (owner != this)
                LogWithMode(kModeWarning,
                            Format("Renderer '%s' is registered with more than one LODGroup ('%s' and '%s').",
                                   RendererName(*renderer), GetName(), owner->GetName())
                                .c_str(),
                            kGroupFile, 0, entry.renderer.GetInstanceID());
            else
                renderer->SetLOD(m_LODGroupIndex, static_cast<uint8_t>(renderer->GetLODMask() | bit), 0);
        }
    }
}

// Walks raw pointers, so a renderer being destroyed must have been taken out through
// RemoveFromCachedRenderers before this runs.
void LODGroup::ClearRenderers()
{
    for (BaseRenderer* renderer : m_CachedRenderers)
    {
        renderer->SetLODGroup(nullptr);
        renderer->SetLOD(0, 0, 0);
    }
    m_CachedRenderers.clear();
}

// Called by the manager while it removes another group's record. The masks stay as they are, since
// the levels have not changed.
void LODGroup::SetLODGroupIndex(uint32_t index)
{
    m_LODGroupIndex = index;
    for (BaseRenderer* renderer : m_CachedRenderers)
        renderer->SetLOD(index, renderer->GetLODMask(), 0);
}

// A renderer that is not cached is ignored. The renderer's own group pointer, index and mask are
// not reset here.
void LODGroup::RemoveFromCachedRenderers(BaseRenderer& renderer)
{
    auto at = std::find(m_CachedRenderers.begin(), m_CachedRenderers.end(), &renderer);
    if (at != m_CachedRenderers.end())
        m_CachedRenderers.erase_swap_back(at);
}

// Works from the stored references without resolving them or asking who claimed the renderer. A
// renderer listed in levels 0 and 2 gives mask 1 | 4 = 5; an unlisted one gives 0.
void LODGroup::GetLODGroupIndexAndMask(int32_t rendererInstanceID, uint32_t& index, uint8_t& mask) const
{
    index = m_LODGroupIndex;
    mask = 0;
    const size_t count = std::min(m_LODs.size(), static_cast<size_t>(kMaximumLODLevels));
    for (size_t i = 0; i < count; ++i)
        for (const LODRenderer& entry : m_LODs[i].renderers)
            if (entry.renderer.GetInstanceID() == rendererInstanceID)
                mask = static_cast<uint8_t>(mask | (1u << i));
}
