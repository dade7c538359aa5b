/*
 * Keeps a renderer's scene membership, materials, property sheets, sorting key, lightmap and probe
 * settings, and fills the part of a render node common to renderer types. State changes such as
 * enabling, loading or deactivating end in AddRendererToScene or RemoveRendererFromScene, which
 * tie together the renderer scene, the update manager, streaming, the probe anchors and the
 * interest in the transform's parent changes. World matrix and bounds come from the update
 * manager, or are computed in UpdateTransformInfo when it can't serve the renderer. Renderers on
 * one game object share one interest bit, so entering and leaving count the siblings before
 * touching it.
 */
#include "Runtime/Renderers/Renderer.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/MessageIdentifiers.h"
#include "Runtime/BaseClasses/ObjectDefines.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/BaseClasses/RendererBounds.h"
#include "Runtime/BaseClasses/Serialize/ObjectTransferEntriesImpl.h"
#include "Runtime/BaseClasses/Serialize/Transfer/MathTransfer.h"
#include "Runtime/BaseClasses/Transform/Transform.h"
#include "Runtime/BaseClasses/Transform/TransformHierarchy.h"
#include "Runtime/BaseClasses/Transform/TransformHierarchyChangeDispatch.h"
#include "Runtime/Camera/LOD/LODGroup.h"
#include "Runtime/Camera/RenderLoops/LightProbeProxyVolumes.h"
#include "Runtime/Camera/RenderNodeQueue.h"
#include "Runtime/Camera/RendererScene.h"
#include "Runtime/Camera/RendererUpdate/RendererUpdateManager.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Logging/ErrorMacros.h"
#include "Runtime/ReflectionProbes/ReflectionProbeAnchorManager.h"
#include "Runtime/Renderers/2D/Sorting/SortingGroupManager.h"
#include "Runtime/Renderers/RendererAnimationBindings.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/Shaders/ShaderScriptBindings.h"
#include "Runtime/Utilities/LookAheadLoop.h"

#include <cmath>

QUARN_IMPLEMENT_OBJECT(Renderer, 25, "", TypeFlags::Abstract)

namespace RendererCpp
{
constexpr const char* kParentHierarchySystemName = "Renderer::kSystemParentHierarchy";
// Null until SetStreamingHooks is called, so each use tests it first.
const RendererStreamingHooks* s_StreamingHooks = nullptr;

// Main thread: the streaming manager holds the renderer until it leaves.
void LeaveStreaming(Renderer& renderer)
{
    // A negative streaming index means the streaming manager does not list this renderer, so
    // leaving twice does not call the hook a second time once the index has been reset.
    if (renderer.GetStreamingIndex() >= 0 && s_StreamingHooks != nullptr)
        s_StreamingHooks->removeRenderer(renderer);
}
constexpr const char* kInvalidSortingLayer =
    "Invalid layer id. Please use the unique id of the layer (which is not the same as its index in the list).";
constexpr const char* kDefaultSortingLayerName = "Default";
constexpr uint32_t kLightmapIndexLimit = 0xFFFF;

// -1 stands for "not registered". SetHierarchyInterest does nothing in that state, so
// FollowTransform calls GetParentHierarchySystem before it sets an interest.
TransformHierarchySystemHandle s_ParentHierarchySystem = -1;

// A renderer whose parent changed leaves its sorting group and looks for one above its new place.
void OnParentHierarchyChanged(const TransformAccess* transforms, size_t count)
{
    for (size_t i = 0; i < count; ++i)
    {
        const TransformAccess& access = transforms[i];
        // The slot may no longer name a transform, and a transform may have no game object; both
        // end as a null game object and the entry is skipped.
        Transform* transform = access.hierarchy != nullptr ? access.hierarchy->slotTransform[access.index] : nullptr;
        GameObject* gameObject = transform != nullptr ? transform->GetGameObjectPtr() : nullptr;
        // Switched-off renderers keep the interest; the object follows its parent while one is in the scene.
        if (gameObject == nullptr || Renderer::GetRegisteredRendererCount(gameObject->GetInstanceID()) == 0)
            continue;
        for (size_t c = 0; c < gameObject->GetComponentCount(); ++c)
            if (Renderer* renderer = DynamicObjectCast<Renderer>(gameObject->GetComponentPtrAtIndex(c)))
            {
                // The old group is left before the manager is asked, so that membership is decided
                // afresh from the new parents and not from the old group. With no manager the
                // renderer simply stays ungrouped.
                ClearRendererSortingGroup(*renderer);
                if (SortingGroupManager* manager = GetSortingGroupManager())
                    manager->UpdateRendererSortingGroup(*renderer);
            }
    }
}

// Node preparation's list of one sheet per material slot lives on the stack up to this size.
constexpr int32_t kStackSheetListSize = 250;

// A null transform gives an access without a hierarchy, which SetHierarchyInterest then ignores,
// so callers need no test of their own.
TransformAccess AccessOf(Transform* transform)
{
    return transform != nullptr ? transform->GetTransformAccess() : TransformAccess();
}

void SetHierarchyInterest(TransformHierarchyChangeDispatch* dispatch, const TransformAccess& access, bool interested)
{
    if (dispatch != nullptr && access.hierarchy != nullptr && s_ParentHierarchySystem >= 0)
        dispatch->SetSystemInterested(*access.hierarchy, access.index, s_ParentHierarchySystem, interested);
}

// Callback of s_BoundsSource for code that knows the renderer only as a component.
// GetTransformInfo refreshes the data block first, so all three values belong to the same update.
// The component must be a Renderer, as the cast is not checked.
void ReadTransformInfo(Quarn::Component& component, Matrix4x4f& localToWorld, AABB& localBounds, AABB& worldBounds)
{
    Renderer& renderer = static_cast<Renderer&>(component);
    const RendererDataBlock& info = renderer.GetTransformInfo();
    localToWorld = info.localToWorld;
    localBounds = info.localAABB;
    worldBounds = info.worldAABB;
}

// Registered by address, so it has static lifetime; CleanupClass also uses the address to tell
// whether the registered source is still this one.
RendererBoundsSource s_BoundsSource;

// The cast goes through Renderer because BaseRenderer is its second base class: its part of the
// object may start at another address than the Object, and a direct reinterpretation of the
// pointer would be wrong. Gives null for an object that is not a renderer.
BaseRenderer* BaseRendererOfObject(Object* object)
{
    Renderer* renderer = DynamicObjectCast<Renderer>(object);
    return renderer != nullptr ? static_cast<BaseRenderer*>(renderer) : nullptr;
}

// Shifts a signed value into unsigned order so that plain integer comparison sorts it: -32768
// becomes 0, -1 becomes 0x7FFF, 0 becomes 0x8000 and 32767 becomes 0xFFFF.
uint32_t SortingHalf(int16_t value)
{
    return (static_cast<uint32_t>(static_cast<int32_t>(value) + 0x8000)) & 0xFFFFu;
}

// The renderer keeps its object's new layer; culling reads it from the scene entry of a registered
// renderer.
void OnLayersChanged(Object* receiver, int32_t, MessageData*)
{
    // The callback is registered for the Renderer type, which is what makes the unchecked cast
    // valid. The renderer's own copy is renewed first because the scene entry is then filled from
    // it.
    Renderer& renderer = *static_cast<Renderer*>(receiver);
    renderer.KeepObjectLayer();
    RendererScene* scene = GetRendererScenePtr();
    if (scene != nullptr && renderer.IsInScene())
        scene->GetNode(renderer.GetSceneHandle()).layer = renderer.GetLayer();
}

// Whether the object handles "OnWillRenderObject" is kept in the scene entry: a component added later
// (a script with the callback) has its say.
void OnDidAddComponent(Object* receiver, int32_t, MessageData*)
{
    static_cast<Renderer*>(receiver)->UpdateSceneNode();
}
} // namespace RendererCpp
using namespace RendererCpp;

namespace RendererCpp
{
// Hidden from the inspector, and hidden and shown only in the detailed view.
constexpr FieldMetaFlags kHiddenField = kMetaHidden;
constexpr FieldMetaFlags kDetailHiddenField = 0x800000 | kMetaHidden;

// The settings packed into the renderer flags, each stored as one byte, in stored order.
struct StoredFlagField
{
    const char* name;
    uint32_t mask;
    uint32_t shift;
    FieldMetaFlags metaFlags;
};
// The order of the rows is the order of the bytes in the stored data, so moving, adding or
// removing a row changes the layout.
constexpr StoredFlagField kStoredFlagFields[] = {
    {"m_CastShadows", 3u << RendererFlags::kShadowCastingShift, RendererFlags::kShadowCastingShift, kNoMetaFlags},
    {"m_ReceiveShadows", RendererFlags::kReceiveShadows, 8, kMetaToggleAppearance},
    {"m_DynamicOccludee", RendererFlags::kDynamicOccludee, 18, kMetaToggleAppearance},
    {"m_MotionVectors", 3u << RendererFlags::kMotionVectorShift, RendererFlags::kMotionVectorShift, kNoMetaFlags},
    {"m_LightProbeUsage", RendererFlags::kLightProbeUsageMask, RendererFlags::kLightProbeUsageShift, kNoMetaFlags},
    {"m_ReflectionProbeUsage", RendererFlags::kReflectionProbeUsageMask, RendererFlags::kReflectionProbeUsageShift,
     kNoMetaFlags},
};
} // namespace RendererCpp

template <class TransferFunction> void StaticBatchInfo::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(firstSubMesh, "firstSubMesh");
    transfer.Transfer(subMeshCount, "subMeshCount");
}
QUARN_INSTANTIATE_TRANSFER(StaticBatchInfo)

template <class TransferFunction> void Renderer::Transfer(TransferFunction& transfer)
{
    // The order of the calls from here to the end, the alignments included, is the stored layout,
    // and reading and writing share it. A field can't be moved without making differently ordered
    // data unreadable to formats that go by position.
    Super::Transfer(transfer);
    RendererDataBlock& data = GetDataBlock();
    transfer.Transfer(m_Enabled, CommonTypeName("m_Enabled"), kHiddenField);
    // Each byte starts from the current bits, so a field the stored data lacks keeps its value, and
    // only the listed bits are written back.
    for (const StoredFlagField& field : kStoredFlagFields)
    {
        // A byte wider than its field is cut on the way back: a stored 5 for a two-bit field sets
        // its bits to 5 & 3 = 1 and leaves the neighbouring flags alone.
        uint8_t value = static_cast<uint8_t>((data.rendererFlags & field.mask) >> field.shift);
        transfer.Transfer(value, field.name, field.metaFlags);
        if constexpr (TransferFunction::IsReadingAny())
            data.rendererFlags = (data.rendererFlags & ~field.mask) | ((uint32_t(value) << field.shift) & field.mask);
    }
    if constexpr (TransferFunction::IsReadingAny())
    {
        // The copies culling reads follow the bits read.
        SetShadowCastingMode(static_cast<ShadowCastingMode>((data.rendererFlags >> RendererFlags::kShadowCastingShift) & 3u));
        SetDynamicOccludee((data.rendererFlags & RendererFlags::kDynamicOccludee) != 0);
    }
    // Pads after the run of one-byte fields, so the layer mask that follows starts on an aligned
    // position. Reader and writer must both pad here.
    transfer.Align();
    transfer.Transfer(data.blockWord1, "m_RenderingLayerMask");
    transfer.Transfer(m_RendererPriority, "m_RendererPriority");
    transfer.Transfer(data.lightmapIndex, "m_LightmapIndex", kDetailHiddenField);
    transfer.Transfer(data.realtimeLightmapIndex, "m_LightmapIndexDynamic", kDetailHiddenField);
    transfer.Transfer(data.lightmapST, "m_LightmapTilingOffset", kDetailHiddenField);
    transfer.Transfer(data.realtimeLightmapST, "m_LightmapTilingOffsetDynamic", kDetailHiddenField);
    transfer.Transfer(m_Materials, "m_Materials");
    transfer.Align();
    // Goes through a local copy because the data block holds the first sub-mesh as a signed 16-bit
    // value while the stored form is unsigned. The casts keep the bits: 40000 is held as -25536
    // and is written as 40000 again.
    StaticBatchInfo batch{static_cast<uint16_t>(data.staticBatchFirstSubMesh), data.staticBatchSubMeshCount};
    transfer.Transfer(batch, "m_StaticBatchInfo", kHiddenField);
    if constexpr (TransferFunction::IsReadingAny())
    {
        data.staticBatchFirstSubMesh = static_cast<int16_t>(batch.firstSubMesh);
        data.staticBatchSubMeshCount = batch.subMeshCount;
    }
    transfer.Transfer(m_StaticBatchRoot, "m_StaticBatchRoot", kHiddenField);
    // Must come before the anchor is transferred, since the read overwrites it and the former
    // anchor's ID would be lost. AwakeFromLoad clears the kept ID once the renderer is in the
    // scene.
    if constexpr (TransferFunction::IsReadingAny())
        m_PreviousProbeAnchor = m_ProbeAnchor.GetInstanceID();
    transfer.Transfer(m_ProbeAnchor, "m_ProbeAnchor");
    transfer.Transfer(m_LightProbeVolumeOverride, "m_LightProbeVolumeOverride");
    transfer.Align();
    transfer.Transfer(m_SortingLayerID, "m_SortingLayerID", kDetailHiddenField);
    transfer.Transfer(m_SortingLayer, "m_SortingLayer", kHiddenField);
    transfer.Transfer(m_SortingOrder, "m_SortingOrder", kHiddenField);
    transfer.Align();
}

QUARN_IMPLEMENT_TRANSFER_ENTRIES(Renderer)

Renderer::Renderer(MemLabelId label, ObjectCreationMode mode, RendererType type)
    : Component(label, mode), BaseRenderer(type)
{
}

// Runs while the game object and its other components can still be reached, which the cleanup of a
// kept interest needs.
void Renderer::PreDestroyCleanup()
{
    // An interest kept while off is dropped while the game object still lists the renderer.
    if (m_InterestKeptWhileOff)
        RemoveRendererFromScene(SceneLeave::Quiet, ResolveSceneServices());
    RendererCpp::LeaveStreaming(*this);
    // The group's cached list is cleaned before the link to the group is cut, because GetLODGroup
    // is the way to find that list.
    if (LODGroup* group = GetLODGroup())
        group->RemoveFromCachedRenderers(*this);
    SetLODGroup(nullptr);
    Super::PreDestroyCleanup();
}

Renderer::~Renderer()
{
    // Returns at once when the renderer neither follows a transform nor is in the scene, so a
    // renderer that left earlier pays nothing here.
    RemoveRendererFromScene(SceneLeave::Quiet, ResolveSceneServices());
    ReleaseCustomProperties();
    ReleasePerMaterialCustomProperties();
}

// The renderer holds one reference to its sheet. The pointer is cleared as well, so a second call,
// such as the destructor's after an explicit release, finds nothing to release.
void Renderer::ReleaseCustomProperties()
{
    if (ShaderPropertySheet* sheet = GetCustomProperties())
        sheet->Release();
    SetCustomProperties(nullptr);
}

// Copy on write: a sheet with reference count 1 belongs to this renderer alone and is edited in
// place. With another holder, for instance a render node still using it, the renderer gets a copy
// of its own and the other holder keeps seeing the old values.
ShaderPropertySheet& Renderer::GetWritableCustomProperties()
{
    ShaderPropertySheet* current = GetCustomProperties();
    if (current != nullptr && current->GetRefCount() == 1)
        return *current;
    ShaderPropertySheet* own = ShaderScriptBindings::CreatePropertyBlock();
    if (current != nullptr)
        own->CopyFrom(*current);
    // Released only after the copy above has been made, since this may drop the last reference to
    // the old sheet.
    ReleaseCustomProperties();
    SetCustomProperties(own);
    return *own;
}

void Renderer::SetPropertyBlock(ShaderPropertySheet* block)
{
    if (block == nullptr)
    {
        ReleaseCustomProperties();
        return;
    }
    // The function may hand back another sheet than the one passed in, so its result has to be
    // stored.
    SetCustomProperties(CopyPropertyBlockIntoSheet(GetCustomProperties(), *block));
}

// Returns false only for an index outside the material slots. A null block for a slot that has no
// sheet counts as success, as there is nothing to remove.
bool Renderer::SetPropertyBlock(ShaderPropertySheet* block, int32_t materialIndex)
{
    if (materialIndex < 0 || materialIndex >= GetMaterialCount())
        return false;
    if (block == nullptr)
    {
        // The per-slot list may be empty or shorter than the material list, so a valid slot can
        // lie beyond its end.
        if (static_cast<size_t>(materialIndex) >= m_PerMaterialCustomProperties.size())
            return true;
        ShaderPropertySheet*& slot = m_PerMaterialCustomProperties[materialIndex];
        if (slot != nullptr)
            slot->Release();
        slot = nullptr;
        // Without any per-slot sheet the nodes take the renderer-wide one alone.
        for (ShaderPropertySheet* sheet : m_PerMaterialCustomProperties)
            if (sheet != nullptr)
                return true;
        m_PerMaterialCustomProperties.clear();
        return true;
    }
    // Brings the list to the material count, which makes the index checked above valid for it as
    // well.
    FitPerMaterialCustomProperties();
    ShaderPropertySheet*& slot = m_PerMaterialCustomProperties[materialIndex];
    slot = CopyPropertyBlockIntoSheet(slot, *block);
    return true;
}

// Makes the per-slot list as long as the material list. Sheets beyond the new end are released
// before the resize drops their pointers, and added entries start as null. With four entries and
// two materials, entries 2 and 3 are released.
void Renderer::FitPerMaterialCustomProperties()
{
    const size_t size = m_Materials.size();
    for (size_t i = size; i < m_PerMaterialCustomProperties.size(); ++i)
        if (m_PerMaterialCustomProperties[i] != nullptr)
            m_PerMaterialCustomProperties[i]->Release();
    m_PerMaterialCustomProperties.resize_initialized(size, nullptr);
}

// Gives only the slot's own sheet; it does not fall back to the renderer-wide one, which
// FillNodeCustomProperties does when it builds a node.
ShaderPropertySheet* Renderer::GetPerMaterialCustomProperties(int32_t materialIndex) const
{
    if (materialIndex < 0 || static_cast<size_t>(materialIndex) >= m_PerMaterialCustomProperties.size())
        return nullptr;
    return m_PerMaterialCustomProperties[materialIndex];
}

bool Renderer::HasPropertyBlock() const
{
    if (GetCustomProperties() != nullptr)
        return true;
    for (ShaderPropertySheet* sheet : m_PerMaterialCustomProperties)
        if (sheet != nullptr)
            return true;
    return false;
}

void Renderer::ReleasePerMaterialCustomProperties()
{
    for (ShaderPropertySheet* sheet : m_PerMaterialCustomProperties)
        if (sheet != nullptr)
            sheet->Release();
    m_PerMaterialCustomProperties.clear();
}

void Renderer::InitializeClass()
{
    GetMessageHandler().RegisterMessageCallback(GetTypeStatic(), kOnLayersChanged, &RendererCpp::OnLayersChanged,
                                                kOnLayersChanged.parameterType);
    GetMessageHandler().RegisterMessageCallback(GetTypeStatic(), kOnDidAddComponent, &RendererCpp::OnDidAddComponent,
                                                Component::GetTypeStatic());
    s_BoundsSource.rendererType = GetTypeStatic();
    s_BoundsSource.getTransformInfo = &ReadTransformInfo;
    SetRendererBoundsSource(&s_BoundsSource);
    SetBaseRendererOfObjectFunction(&BaseRendererOfObject);
    RendererAnimationBindings::Create();
    // The dispatch may not exist yet, in which case the handle stays -1 and
    // GetParentHierarchySystem tries again later. The test of the handle keeps a repeated call
    // from registering a second system.
    if (TransformHierarchyChangeDispatch* dispatch = GetTransformHierarchyChangeDispatch())
        if (s_ParentHierarchySystem < 0)
            s_ParentHierarchySystem = dispatch->RegisterSystem(
                kParentHierarchySystemName, TransformHierarchyChangeKind::kHierarchyParentChanged, &OnParentHierarchyChanged);
}

void Renderer::CleanupClass()
{
    RendererAnimationBindings::Destroy();
    // Another source or function may have been set since InitializeClass, so each is cleared only
    // while it is still the one set there.
    if (GetRendererBoundsSource() == &s_BoundsSource)
        SetRendererBoundsSource(nullptr);
    if (GetBaseRendererOfObjectFunction() == &BaseRendererOfObject)
        SetBaseRendererOfObjectFunction(nullptr);
    if (TransformHierarchyChangeDispatch* dispatch = GetTransformHierarchyChangeDispatch())
        if (s_ParentHierarchySystem >= 0)
            dispatch->UnregisterSystem(s_ParentHierarchySystem);
    // Lets a later InitializeClass register the system again instead of taking the old handle for
    // a live one.
    s_ParentHierarchySystem = -1;
}

// Only the pointer is kept, so the hooks must outlive their use. Null switches the calls off.
void Renderer::SetStreamingHooks(const RendererStreamingHooks* hooks)
{
    RendererCpp::s_StreamingHooks = hooks;
}

int32_t Renderer::GetParentHierarchySystem()
{
    // The dispatch may be made after the classes are initialised.
    if (s_ParentHierarchySystem < 0)
        InitializeClass();
    return s_ParentHierarchySystem;
}

// Takes an ID so that it can be asked about an object that may be gone; the count is then 0.
// Renderers that are switched off and merely keep their transform interest are not counted.
int32_t Renderer::GetRegisteredRendererCount(int32_t gameObjectInstanceID)
{
    const GameObject* gameObject = DynamicObjectCast<GameObject>(FindLiveObject(gameObjectInstanceID));
    return gameObject != nullptr ? CountRegisteredRenderers(*gameObject, nullptr, CountedRenderers::Registered) : 0;
}

// Remembers what one walk of the component list found: the transform, and whether another renderer
// sits on the same object. The copy holds as long as the component list change count is unchanged.
// The flag covers every other renderer component, in the scene or not, so false proves that no
// sibling has to be counted.
const Renderer::KeptComponents& Renderer::KeepComponents(const GameObject& gameObject)
{
    const uint64_t listChanges = GameObject::GetComponentListChangeCount();
    if (m_KeptComponents.listChanges == listChanges)
        return m_KeptComponents;
    m_KeptComponents = KeptComponents{listChanges, gameObject.QueryTransform(), false};
    for (size_t i = 0; i < gameObject.GetComponentCount(); ++i)
        m_KeptComponents.otherRenderers |= gameObject.GetComponentPtrAtIndex(i) != this &&
                                           TypeRecord::IsTypeIndexDerivedFrom(
                                               static_cast<uint32_t>(gameObject.GetComponentTypeIndexAtIndex(i)), GetTypeStatic());
    return m_KeptComponents;
}

Transform* Renderer::GetKeptRenderTransform(const GameObject& gameObject)
{
    return IsPartOfStaticBatch() ? GetRenderTransform() : KeepComponents(gameObject).transform;
}

// Null means that the remembered transform can't be relied on: the component list changed since it
// was read, the renderer is statically batched and follows the batch root, or there was no
// transform. Callers then take the full way through the component list.
Transform* Renderer::GetKeptTransform() const
{
    const bool current = m_KeptComponents.listChanges == GameObject::GetComponentListChangeCount();
    return current && !IsPartOfStaticBatch() ? m_KeptComponents.transform : nullptr;
}

// Counts the object's renderers that recorded this object when they began to follow its transform.
// FollowingTransform includes those switched off with their interest kept, Registered leaves them
// out. The exception lets a renderer ask about its siblings while its own record is still set.
int32_t Renderer::CountRegisteredRenderers(const GameObject& gameObject, const Renderer* except, CountedRenderers which)
{
    // A game object holds a handful of components, so walking them costs less than any map.
    const TypeRecord* rendererType = GetTypeStatic();
    const int32_t id = gameObject.GetInstanceID();
    int32_t count = 0;
    for (size_t i = 0; i < gameObject.GetComponentCount(); ++i)
    {
        // The type index is tested before the pointer is cast, so components of other types are
        // never treated as renderers.
        if (!TypeRecord::IsTypeIndexDerivedFrom(static_cast<uint32_t>(gameObject.GetComponentTypeIndexAtIndex(i)),
                                                rendererType))
            continue;
        const Renderer* renderer = static_cast<const Renderer*>(gameObject.GetComponentPtrAtIndex(i));
        if (renderer != nullptr && renderer != except && renderer->m_CountedGameObject == id &&
            (which == CountedRenderers::FollowingTransform || !renderer->m_InterestKeptWhileOff))
            ++count;
    }
    return count;
}

// Leaves one material slot and layer and order 0, for which the low half of the sorting key is
// 0x80008000.
void Renderer::Reset()
{
    Super::Reset();
    SetMaterialCount(1);
    m_SortingLayerID = 0;
    m_SortingOrder = 0;
    m_SortingLayer = 0;
    UpdateSortingKey(0);
}

void Renderer::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    // The layer is taken from the game object before the registration below, so the renderer
    // enters the scene with its current layer.
    KeepObjectLayer();
    // A material may live in a file nothing else loads (a bundle's prefab naming the game's shared
    // resources), and rendering only looks live materials up: the renderer makes its materials live.
    for (int32_t slot = 0; slot < GetMaterialCount(); ++slot)
        GetMaterial(slot).Resolve();
    UpdateSceneRegistration();
    UpdateSortingKey(0);
    UpdateSceneNode();
    // The anchor read last replaces the one held before the read.
    if (IsInScene())
        m_PreviousProbeAnchor = 0;
    // A renderer that was registered before the load still holds a reference on its former anchor;
    // the swap releases that one and takes the one just read.
    if (IsRegistered())
        SwapAnchorReference(m_ProbeAnchor.GetInstanceID());
}

void Renderer::SetProbeAnchor(PPtr<Transform> anchor)
{
    m_ProbeAnchor = anchor;
    if (IsRegistered())
        SwapAnchorReference(anchor.GetInstanceID());
}

// m_AnchorReference records which anchor this renderer has a reference on, separately from
// m_ProbeAnchor, which a load may overwrite. The pair of calls stays balanced that way: entering
// the scene with anchor 42 swaps 0 for 42, leaving swaps 42 for 0, and a repeated call with the
// same ID does nothing.
void Renderer::SwapAnchorReference(int32_t anchorInstanceID)
{
    if (anchorInstanceID == m_AnchorReference)
        return;
    if (ReflectionProbeAnchorManager* anchors = GetReflectionProbeAnchorManager())
    {
        anchors->RemoveAnchorReference(m_AnchorReference);
        anchors->AddAnchorReference(anchorInstanceID);
    }
    m_AnchorReference = anchorInstanceID;
}

void Renderer::CheckConsistency()
{
    Super::CheckConsistency();
    const uint16_t count = static_cast<uint16_t>(GetMaterialCount());
    // A batched renderer draws one sub-mesh per material, so its range may not be longer than the
    // material list. SetMaterialCount keeps the same rule.
    if (GetStaticBatchSubMeshCount() > count)
        GetDataBlock().staticBatchSubMeshCount = count;
}

void Renderer::Deactivate(DeactivateOperation operation)
{
    Super::Deactivate(operation);
    RemoveRendererFromScene(SceneLeave::Notify, ResolveSceneServices());
    ClearRendererSortingGroup(*this);
}

void Renderer::SetEnabled(bool enabled)
{
    SwitchEnabled(enabled, ResolveSceneServices());
}

// Switching off can take the short way, which leaves the scene but keeps the update manager's
// entry and the interest bit. AddRendererToScene picks them up again when the renderer is switched
// on. If the remembered component list is stale, or the type does not want this, the renderer
// leaves completely.
void Renderer::SwitchEnabled(bool enabled, const SceneServices& services)
{
    if (enabled == m_Enabled)
        return;
    m_Enabled = enabled;
    // Switched off while what it read of the component list holds, a renderer keeps following its
    // transform, so that neither switch reaches the transform's interest bits or the component list.
    if (!enabled && IsRegistered() && GetKeptTransform() != nullptr && KeepsTransformInterestWhileOff())
        RemoveRendererFromScene(SceneLeave::KeepInterest, services);
    else
        UpdateSceneRegistration(services);
}

// Asks for the memory that node preparation reads soon. The calls are hints that do not fault on a
// bad address, so an empty material list needs no test.
void Renderer::PrefetchNodeRecords() const
{
    KeepPrefetchingCall();
    if (const GameObject* gameObject = GetGameObjectPtr())
        __builtin_prefetch(gameObject);
    __builtin_prefetch(m_Materials.data());
}

void Renderer::SetCanRender(bool canRender)
{
    if (canRender == m_CanRender)
        return;
    m_CanRender = canRender;
    UpdateSceneRegistration(ResolveSceneServices());
}

// All four conditions must hold: the component is enabled, rendering is allowed, and there is a
// game object that is active. A change to one of them takes effect through
// UpdateSceneRegistration.
bool Renderer::ShouldBeInScene() const
{
    const GameObject* gameObject = GetGameObjectPtr();
    return m_Enabled && m_CanRender && gameObject != nullptr && gameObject->IsActive();
}

// Each of the three may be null, and the methods that take them test for that. Looking them up
// once and passing them on lets a caller that switches many renderers save the repeated lookups.
Renderer::SceneServices Renderer::ResolveSceneServices()
{
    return SceneServices{GetRendererScenePtr(), GetRendererUpdateManagerPtr(), GetTransformHierarchyChangeDispatch()};
}

void Renderer::UpdateSceneRegistration()
{
    UpdateSceneRegistration(ResolveSceneServices());
}

// Compares the wanted with the present state, so it can be called after any change and does
// nothing when both agree.
void Renderer::UpdateSceneRegistration(const SceneServices& services)
{
    const bool registered = IsRegistered();
    const bool wanted = ShouldBeInScene();
    if (wanted && !registered)
        AddRendererToScene(services);
    else if (!wanted && registered)
        RemoveRendererFromScene(SceneLeave::Notify, services);
}

void Renderer::AddRendererToScene(const SceneServices& services)
{
    if (services.scene == nullptr)
        return;
    // The interest kept since the switch off serves while it is on the transform the renderer follows.
    Transform* const keptTransform = GetKeptTransform();
    // The kept interest is out of date, for example because the component list changed while the
    // renderer was off. It is dropped here, which clears m_InterestKeptWhileOff, and the renderer
    // then follows its transform anew in the last branch.
    if (m_InterestKeptWhileOff && keptTransform == nullptr)
        RemoveRendererFromScene(SceneLeave::Quiet, services);
    AddToScene(*services.scene);
    if (RendererCpp::s_StreamingHooks != nullptr)
        RendererCpp::s_StreamingHooks->addRenderer(*this);
    // Marks that no matrix has been applied since entering, so ApplyWorldMatrix does not take a
    // matrix from before the absence as the previous frame's.
    m_LastTransformUpdateFrame = -1;
    if (m_InterestKeptWhileOff)
    {
        // Its moves while off reached it already; switched on, it starts again from its next update.
        m_InterestKeptWhileOff = false;
        // keptTransform can't be null here, since the flag would have been cleared above. Marking
        // it changed also picks up bounds set while the renderer was off, when MarkTransformDirty
        // does nothing.
        if (services.manager != nullptr)
            services.manager->MarkChanged(keptTransform->GetTransformAccess());
    }
    else
        FollowTransform(services);
    SwapAnchorReference(m_ProbeAnchor.GetInstanceID());
    OnAddedToScene();
}

void Renderer::FollowTransform(const SceneServices& services)
{
    GameObject& gameObject = GetGameObject();
    // Nothing on the way here changes the component list, so one read serves both transforms.
    const KeptComponents& kept = KeepComponents(gameObject);
    const TransformAccess own = AccessOf(kept.transform);
    // The manager follows the transform that places the renderer, which is the batch root for a
    // batched one, while the parent interest below is always on the object's own transform,
    // because sorting groups are found through the object's parents.
    if (services.manager != nullptr)
        services.manager->AddRenderer(*this, IsPartOfStaticBatch() ? AccessOf(GetRenderTransform()) : own);
    // The interest bit is shared by the renderers of one object, and the first to follow sets it.
    // With renderers A and B, A finds a count of 0 and sets the bit, B finds 1 and leaves it. On
    // the way out A finds 1 and keeps it, and B finds 0 and clears it.
    if (!kept.otherRenderers || CountRegisteredRenderers(gameObject, this, CountedRenderers::FollowingTransform) == 0)
    {
        GetParentHierarchySystem();
        SetHierarchyInterest(services.hierarchies, own, true);
    }
    // Set after the count above. A value other than 0 means that this renderer takes part in the
    // shared interest of that object, and RemoveRendererFromScene relies on it to undo this.
    m_CountedGameObject = gameObject.GetInstanceID();
    OnFollowTransform(IsPartOfStaticBatch() ? nullptr : kept.transform, !kept.otherRenderers);
}

// Undoes AddRendererToScene, wholly or in part. Notify leaves everything, KeepInterest leaves the
// scene but keeps following the transform, and Quiet drops the interest without calling
// RemoveFromScene here. A renderer that is off with its interest kept has only the interest left
// to drop, so the scene steps are skipped for it.
void Renderer::RemoveRendererFromScene(SceneLeave leave, const SceneServices& services)
{
    if (m_CountedGameObject == 0 && !IsInScene())
        return;
    // A renderer switched off with its interest kept left the scene then: only the interest is left.
    const bool inScene = !m_InterestKeptWhileOff;
    const bool dropInterest = leave != SceneLeave::KeepInterest;
    if (inScene)
        RendererCpp::LeaveStreaming(*this);
    if (dropInterest)
        OnStopFollowingTransform();
    if (dropInterest && services.manager != nullptr)
    {
        // A renderer kept its interest only on its own transform.
        GameObject* gameObject = GetGameObjectPtr();
        Transform* followed = gameObject == nullptr ? nullptr
                              : inScene             ? GetKeptRenderTransform(*gameObject)
                                                    : KeepComponents(*gameObject).transform;
        services.manager->RemoveRenderer(*this, followed);
    }
    if (inScene && leave != SceneLeave::Quiet && services.scene != nullptr)
        RemoveFromScene(*services.scene);
    if (dropInterest && m_CountedGameObject != 0)
    {
        // Read after the scene's removal: its became-invisible message may have changed the component list.
        GameObject* gameObject = GetGameObjectPtr();
        // The interest is undone only on the object it was counted for; if the renderer now has
        // another object or none, just the record is cleared.
        if (gameObject != nullptr && gameObject->GetInstanceID() == m_CountedGameObject)
        {
            const KeptComponents& kept = KeepComponents(*gameObject);
            // This renderer is still recorded as following at this point, so it passes itself as
            // the exception. Without that it would count itself and the bit would stay set.
            if (!kept.otherRenderers ||
                CountRegisteredRenderers(*gameObject, this, CountedRenderers::FollowingTransform) == 0)
                SetHierarchyInterest(services.hierarchies, AccessOf(kept.transform), false);
        }
        m_CountedGameObject = 0;
    }
    // Has to follow the steps above and the component message they may send, and precede
    // OnRemovedFromScene, which then sees the final state.
    m_InterestKeptWhileOff = !dropInterest;
    if (inScene)
    {
        // Done on leaving the scene even when the interest is kept. The later drop of that
        // interest skips this block, so the reference is given back once.
        SwapAnchorReference(0);
        OnRemovedFromScene();
    }
}

PPtr<Material> Renderer::GetMaterial(int32_t index) const
{
    if (index < 0 || index >= GetMaterialCount())
        return PPtr<Material>();
    return m_Materials[index];
}

// Grows the list when the index lies beyond its end: index 3 on a renderer with one slot gives
// four slots. A negative index is ignored.
void Renderer::SetMaterial(PPtr<Material> material, int32_t index)
{
    if (index < 0)
        return;
    if (index >= GetMaterialCount())
        SetMaterialCount(index + 1);
    m_Materials[index] = material;
}

void Renderer::SetMaterialCount(int32_t count)
{
    // A negative count is treated as 0, which empties the list.
    const size_t size = count > 0 ? static_cast<size_t>(count) : 0;
    if (size == m_Materials.size())
        return;
    m_Materials.resize(size);
    // An empty per-slot list means that no slot has a sheet of its own, and it is left empty so
    // that nodes keep taking the short way with one record.
    if (!m_PerMaterialCustomProperties.empty())
        FitPerMaterialCustomProperties();
    const uint16_t low = static_cast<uint16_t>(size & 0xFFFFu);
    if (GetStaticBatchSubMeshCount() > low)
        GetDataBlock().staticBatchSubMeshCount = low;
    MarkTransformDirty();
}

void Renderer::SetMaterialArray(const PPtr<Material>* materials, int32_t count)
{
    SetMaterialCount(count);
    // Runs over the count actually set, so a zero or negative count reads nothing from the array.
    // Otherwise the array must hold at least count entries.
    for (int32_t i = 0; i < GetMaterialCount(); ++i)
        m_Materials[i] = materials[i];
}

void Renderer::SetStaticBatchInfo(uint16_t firstSubMesh, uint16_t subMeshCount)
{
    GetDataBlock().staticBatchFirstSubMesh = static_cast<int16_t>(firstSubMesh);
    GetDataBlock().staticBatchSubMeshCount = subMeshCount;
}

void Renderer::ClearStaticBatchInfo()
{
    SetStaticBatchInfo(0, 0);
    // Batch membership decides which transform places the renderer, the batch root or its own, so
    // the world matrix has to be worked out again.
    MarkTransformDirty();
}

Transform* Renderer::GetRenderTransform() const
{
    GameObject* gameObject = GetGameObjectPtr();
    if (!IsPartOfStaticBatch())
        return gameObject != nullptr ? gameObject->QueryTransform() : nullptr;
    // Null stands for the identity transform.
    return m_StaticBatchRoot.Resolve();
}

void Renderer::SetSortingLayerID(int32_t id)
{
    QUARN_FAIL_RETURN_VOID_IF(id != 0, kInvalidSortingLayer, GetInstanceID());
    SetSortingLayerValue(0);
}

// Layer 0 is the one with a name here; another value gives an empty string, not null.
const char* Renderer::GetSortingLayerName() const
{
    return m_SortingLayer == 0 ? kDefaultSortingLayerName : "";
}

void Renderer::SetSortingLayerName(const char* name)
{
    if (name != nullptr && std::string_view(name) == kDefaultSortingLayerName)
        SetSortingLayerID(0);
}

void Renderer::SetSortingOrder(int16_t order)
{
    if (order == m_SortingOrder)
        return;
    m_SortingOrder = order;
    UpdateSortingKey(0);
}

void Renderer::SetSortingLayerValue(int16_t value)
{
    m_SortingLayer = value;
    UpdateSortingKey(0);
}

// Builds the low 32 bits of the sorting data, with the layer in the upper half so that it
// outweighs the order. Layer 0 with order 5 gives 0x80008005, and order -1 gives 0x80007FFF, which
// sorts before it. The high 32 bits belong to the sorting group and are kept.
void Renderer::UpdateSortingKey(uint32_t)
{
    const uint32_t key = (SortingHalf(m_SortingLayer) << 16) | SortingHalf(m_SortingOrder);
    SetSortingData((GetSortingData() & 0xFFFFFFFF00000000ull) | key);
    // A grouped renderer's group sorts its members again.
    if (GetSortingHighBits() != kNoSortingGroupIndex)
        if (SortingGroupManager* manager = GetSortingGroupManager())
            manager->UpdateRendererSortingGroup(*this);
}

void Renderer::SetLightmapIndex(int32_t index, LightmapType type)
{
    uint16_t stored = kNoLightmapIndex;
    if (index != -1)
    {
        // The unsigned cast makes negative values large, so one comparison rejects both ends. An
        // index of 70000 or -2 is reported and stored as "no lightmap", while -1 asks for that and
        // is not reported.
        if (static_cast<uint32_t>(index) <= kLightmapIndexLimit)
            stored = static_cast<uint16_t>(index);
        else
            LogWithMode(kModeError, "Lightmap index must be less than 65535", "./Runtime/Graphics/LightmapTypes.h", 104,
                        GetInstanceID());
    }
    if (type == LightmapType::Static)
        GetDataBlock().lightmapIndex = stored;
    else
        GetDataBlock().realtimeLightmapIndex = stored;
}

void Renderer::SetLightmapST(const Vector4f& scaleOffset, LightmapType type)
{
    BaseRenderer::SetLightmapST(scaleOffset, static_cast<int32_t>(type));
}

Vector4f Renderer::GetLightmapST(LightmapType type) const
{
    return type == LightmapType::Static ? GetDataBlock().lightmapST : GetDataBlock().realtimeLightmapST;
}

// Replaces one field of the packed flags and leaves the rest. Bits of the value that do not fit
// are cut off: 6 written to a two-bit field leaves 2.
void Renderer::SetFlagBits(uint32_t mask, uint32_t shift, uint32_t value)
{
    uint32_t& flags = GetDataBlock().rendererFlags;
    flags = (flags & ~mask) | ((value << shift) & mask);
}

bool Renderer::GetReceiveShadows() const
{
    return (GetDataBlock().rendererFlags & RendererFlags::kReceiveShadows) != 0;
}

void Renderer::SetReceiveShadows(bool receive)
{
    SetFlagBits(RendererFlags::kReceiveShadows, 8, receive ? 1u : 0u);
}

int32_t Renderer::GetLightProbeUsage() const
{
    return static_cast<int32_t>((GetDataBlock().rendererFlags & RendererFlags::kLightProbeUsageMask) >>
                                RendererFlags::kLightProbeUsageShift);
}

void Renderer::SetLightProbeUsage(int32_t usage)
{
    SetFlagBits(RendererFlags::kLightProbeUsageMask, RendererFlags::kLightProbeUsageShift, static_cast<uint32_t>(usage));
}

int32_t Renderer::GetReflectionProbeUsage() const
{
    return static_cast<int32_t>((GetDataBlock().rendererFlags & RendererFlags::kReflectionProbeUsageMask) >>
                                RendererFlags::kReflectionProbeUsageShift);
}

int32_t Renderer::GetMotionVectors() const
{
    return static_cast<int32_t>((GetDataBlock().rendererFlags >> RendererFlags::kMotionVectorShift) & 3u);
}

void Renderer::SetMotionVectors(int32_t mode)
{
    SetFlagBits(3u << RendererFlags::kMotionVectorShift, RendererFlags::kMotionVectorShift, static_cast<uint32_t>(mode));
}

void Renderer::SetReflectionProbeUsage(int32_t usage)
{
    SetFlagBits(RendererFlags::kReflectionProbeUsageMask, RendererFlags::kReflectionProbeUsageShift,
                static_cast<uint32_t>(usage));
}

// The visibility state alone is not enough, because a renderer that has left the scene must not be
// reported as visible.
bool Renderer::IsVisible() const
{
    return IsVisibleInScene() && IsInScene();
}

void Renderer::RendererBecameVisible()
{
    // The flag and the base state change before the event is sent, so a handler that asks the
    // renderer finds it visible already.
    GetDataBlock().rendererFlags |= RendererFlags::kCurrentlyVisible;
    BaseRenderer::RendererBecameVisible();
    InvokeEvent(ObjectEventKind::BecameVisible);
}

void Renderer::RendererBecameInvisible()
{
    GetDataBlock().rendererFlags &= ~RendererFlags::kCurrentlyVisible;
    BaseRenderer::RendererBecameInvisible();
    InvokeEvent(ObjectEventKind::BecameInvisible);
}

void Renderer::KeepObjectLayer()
{
    const GameObject* gameObject = GetGameObjectPtr();
    // Without a game object the layer is 0.
    SetLayer(gameObject != nullptr ? gameObject->GetLayer() : 0);
}

// Does nothing outside the scene. A renderer entering the scene is added to the manager or marked
// changed there, so changes made in between are not lost.
void Renderer::MarkTransformDirty()
{
    if (IsInScene())
        if (RendererUpdateManager* manager = GetRendererUpdateManagerPtr())
            manager->MarkChanged(*this);
}

// Brings the world matrix and bounds up to date for an immediate read. The update manager is tried
// first, and the local computation runs only if it could not update the renderer and does not
// already hold current data.
void Renderer::UpdateTransformInfo()
{
    RendererUpdateManager* manager = GetRendererUpdateManagerPtr();
    RendererScene* scene = GetRendererScenePtr();
    if (manager != nullptr && scene != nullptr && manager->UpdateSingle(*this, *scene))
        return;
    // Outside the manager's reach (not registered, or no transform to follow): computed here.
    if (manager == nullptr || !manager->IsUpToDate(*this))
    {
        Transform* transform = GetRenderTransform();
        Matrix4x4f matrix;
        // Stays the identity when there is no transform to follow, as for a batched renderer
        // without a root.
        matrix.SetIdentity();
        if (transform != nullptr)
            matrix = transform->GetLocalToWorldMatrix();
        TimeManager* time = GetTimeManagerIfExists();
        ApplyWorldMatrix(matrix, time != nullptr ? time->GetFrameCount() : 0);
    }
}

const RendererDataBlock& Renderer::GetTransformInfo()
{
    UpdateTransformInfo();
    return GetDataBlock();
}

AABB Renderer::GetWorldAABB()
{
    UpdateTransformInfo();
    return GetDataBlock().worldAABB;
}

// Only the local bounds change at once; the world bounds follow with the next update, or earlier
// when GetWorldAABB or GetTransformInfo asks for them.
void Renderer::SetLocalBounds(const AABB& bounds)
{
    GetDataBlock().localAABB = bounds;
    MarkTransformDirty();
}

// Sets the current matrix and keeps the previous frame's in secondMatrix. After entering the
// scene, the first call puts the same matrix in both. Further calls in frame 10 change only the
// current one, so secondMatrix still holds frame 9's, and the first call in frame 11 moves the
// last matrix of frame 10 there.
void Renderer::ApplyWorldMatrix(const Matrix4x4f& localToWorld, int32_t frame)
{
    RendererDataBlock& data = GetDataBlock();
    if (frame != m_LastTransformUpdateFrame)
    {
        data.secondMatrix = m_LastTransformUpdateFrame == -1 ? localToWorld : data.localToWorld;
        m_LastTransformUpdateFrame = frame;
    }
    data.localToWorld = localToWorld;
    // Uses the local bounds of this moment, so they must be current before the matrix is applied.
    SetWorldBounds(TransformAABB(data.localAABB, localToWorld));
}

int32_t Renderer::FillCommonRenderNode(RenderNodeQueue& queue, const RenderNodeRequest& request)
{
    // The result can be ignored because only the job path can fail, and onJob is false here.
    FillCommonRenderNode(queue.GetNode(request.outputIndex), queue.GetDataCursor(), request.lodFade, true, false);
    return static_cast<int32_t>(request.outputIndex);
}

// Returns false only on a job, when the materials can't be flattened there; the node is then
// partly filled and must not be drawn as it is.
bool Renderer::FillCommonRenderNode(RenderNode& node, RenderNodeDataCursor& cursor, uint32_t lodFade,
                                    bool computeProbes, bool onJob)
{
    FillRenderNodeTransform(*this, lodFade, node);
    node.lodMask = GetLODMask();
    node.instanceID = static_cast<uint32_t>(GetInstanceID());
    // Materials first, so a job that gives the entry up holds no reference.
    if (onJob)
    {
        if (!FlattenSharedMaterialsJob(*this, cursor, node))
            return false;
    }
    else
        FlattenSharedMaterials(*this, cursor, node);
    FillNodeCustomProperties(node, cursor);
    if (computeProbes)
        FillRenderNodeProbes(m_ProbeAnchor.GetInstanceID(), m_LightProbeLookupHint, GetProxyVolumeIndex(), node);
    else
        ClearRenderNodeProbes(node);
    return true;
}

// recordBytes is the size of the renderer's whole object, which may be larger than this class. One
// hint is given per 64-byte line: 200 bytes give offsets 0, 64, 128 and 192.
void Renderer::FetchNodeInputs(const RenderNode& node, size_t recordBytes) const
{
    constexpr size_t kLine = 64;
    const char* record = reinterpret_cast<const char*>(this);
    for (size_t offset = 0; offset < recordBytes; offset += kLine)
        __builtin_prefetch(record + offset);
    FetchNodeReferences(node);
}

void Renderer::FetchNodeReferences(const RenderNode& node) const
{
    KeepPrefetchingCall();
    constexpr size_t kLine = 64;
    const char* written = reinterpret_cast<const char*>(&node);
    // The second argument asks for the lines for writing, as the node is about to be filled.
    for (size_t offset = 0; offset < sizeof(RenderNode); offset += kLine)
        __builtin_prefetch(written + offset, 1);
    // The slots' pointer arrives with the record's lines (the layer is the renderer's own: the game
    // object is not read).
    if (const PPtr<Material>* slots = m_Materials.data())
        __builtin_prefetch(slots);
}

int32_t Renderer::GetProxyVolumeIndex() const
{
    // The camera's render makes the manager before any preparation; a job never makes it.
    const LightProbeProxyVolumeManager* manager = GetLightProbeProxyVolumeManagerPtr();
    // -1 means that no proxy volume is used.
    if (manager == nullptr)
        return -1;
    const GameObject* gameObject = GetGameObjectPtr();
    return manager->GetRendererProbeVolumeIndex(GetDataBlock().rendererFlags,
                                                gameObject != nullptr ? gameObject->GetInstanceID() : 0,
                                                m_LightProbeVolumeOverride.GetInstanceID());
}

// Chooses the property sheets for the node: one record with the renderer-wide sheet when no slot
// has its own, otherwise one per material slot, where a slot without a sheet takes the
// renderer-wide one. With three slots and a per-slot list of A and null, the records are A,
// shared, shared.
void Renderer::FillNodeCustomProperties(RenderNode& node, RenderNodeDataCursor& cursor) const
{
    ShaderPropertySheet* shared = GetCustomProperties();
    if (m_PerMaterialCustomProperties.empty() || GetMaterialCount() == 0)
    {
        FillRenderNodeCustomProperties(&shared, 1, cursor, node);
        return;
    }
    // One record per material slot, as the node's release walks them, even where a read of the
    // stored material list changed the count behind the per-slot list.
    const int32_t count = GetMaterialCount();
    const int32_t own = static_cast<int32_t>(m_PerMaterialCustomProperties.size());
    // This list ends with the method, so the call at the bottom may not keep a pointer to it. From
    // 250 slots on, the list is taken from the cursor's memory instead.
    ShaderPropertySheet* onStack[RendererCpp::kStackSheetListSize];
    ShaderPropertySheet** sheets =
        count < RendererCpp::kStackSheetListSize
            ? onStack
            : static_cast<ShaderPropertySheet**>(cursor.Allocate(sizeof(ShaderPropertySheet*) * count));
    for (int32_t i = 0; i < count; ++i)
        sheets[i] = i < own && m_PerMaterialCustomProperties[i] != nullptr ? m_PerMaterialCustomProperties[i] : shared;
    FillRenderNodeCustomProperties(sheets, count, cursor, node);
}
