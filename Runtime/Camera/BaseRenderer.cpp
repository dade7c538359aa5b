/*
 * Keeps a renderer's state in step with its node in the RendererScene and flattens that state into
 * RenderNodes for drawing. The LOD and shadow setters store their values and then rebuild the
 * scene node, which needs a handle from the scene. A RenderNode is filled in parts:
 * FillRenderNodeTransform has to come first because it overwrites the whole node, then custom
 * properties, materials and probes add to it, taking arrays and shared references through a
 * RenderNodeDataCursor. Materials have a main-thread path that can build snapshots and a job path
 * that gives up when one is not ready.
 */
#include "Runtime/Camera/BaseRenderer.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/MessageData.h"
#include "Runtime/BaseClasses/MessageIdentifiers.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CullResults.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Camera/RenderNodeQueue.h"
#include "Runtime/Camera/RendererScene.h"
#include "Runtime/LightProbes/LightProbes.h"
#include "Runtime/ReflectionProbes/ReflectionProbeAnchorManager.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/Shaders/ShaderScriptBindings.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <new>

namespace BaseRendererCpp
{
// Indexed by the numeric value of RendererType, so the order has to follow that enum. Entry 0 also
// answers for values at or past kRendererTypeCount.
const char* const kTypeNames[kRendererTypeCount] = {
    "Unknown",       "MeshRenderer",        "SkinnedMeshRenderer",  "SpriteRenderer",
    "TilemapRenderer", "TrailRenderer",     "LineRenderer",         "ParticleSystemRenderer",
    "BillboardRenderer", "SpriteMask",      "SpriteShapeRenderer",  "VFXRenderer",
    "IntermediateRenderer", "BatchRendererGroup", "QuadTreeBatchedNodeRenderer", "IntermediateInstancedBatched",
};

void SendToGameObject(GameObject* gameObject, const MessageIdentifier& message)
{
    if (gameObject == nullptr)
        return;
    MessageData data;
    gameObject->SendMessageAny(message, data);
}

// Null until GetDefaultSharedMaterialData is first called. FlattenSharedMaterialsJob reads the
// pointer directly, so that a worker never creates the object.
SharedMaterialData* s_DefaultMaterialData = nullptr;
BaseRendererOfObjectFunction s_BaseRendererOfObject = nullptr;

// Job workers read the instance-ID map only while the main thread waits for them, so no writer runs.
Material* FindMaterial(int32_t instanceID)
{
    return instanceID != 0 ? DynamicObjectCast<Material>(FindLiveObject(instanceID)) : nullptr;
}

// The shift leaves bit 0 clear for every sheet, so a hash of 5 is stored as 10, and no sheet gives
// 0. The result goes into customPropertiesFlags, the field that holds
// kRenderNodeSeveralCustomProperties when a node has an array of sheets instead.
uint32_t SheetHash(const ShaderPropertySheet* sheet)
{
    return sheet != nullptr ? sheet->GetFullHash() << 1 : 0u;
}

uint32_t SheetValue(const ShaderPropertySheet* sheet)
{
    return sheet != nullptr ? sheet->GetLayoutHash() : 0u;
}
} // namespace BaseRendererCpp

void SetBaseRendererOfObjectFunction(BaseRendererOfObjectFunction function)
{
    BaseRendererCpp::s_BaseRendererOfObject = function;
}

BaseRendererOfObjectFunction GetBaseRendererOfObjectFunction()
{
    return BaseRendererCpp::s_BaseRendererOfObject;
}

// Null means either no object or no registered function, so callers cannot tell the two apart.
BaseRenderer* GetBaseRendererOfObject(Object* object)
{
    if (object == nullptr || BaseRendererCpp::s_BaseRendererOfObject == nullptr)
        return nullptr;
    return BaseRendererCpp::s_BaseRendererOfObject(object);
}

const char* GetRendererTypeName(RendererType type)
{
    const int index = static_cast<int>(type);
    return index < kRendererTypeCount ? BaseRendererCpp::kTypeNames[index] : BaseRendererCpp::kTypeNames[0];
}

BaseRenderer::BaseRenderer(RendererType type) : m_Type(type)
{
    // The type sits unshifted in the flags word beside the default bits. Later changes to this
    // word must mask just their own bits, as SetShadowCastingMode does, or the type is lost.
    m_Data.rendererFlags = static_cast<uint32_t>(type) | RendererFlags::kNewRendererDefaults;
}

// The scene node holds a plain pointer to this renderer, so the destructor has to withdraw it,
// whether it is already placed or still waiting to be added. Unlike RemoveFromScene, it sends no
// invisibility message.
BaseRenderer::~BaseRenderer()
{
    RendererScene* scene = GetRendererScenePtr();
    if (scene == nullptr)
        return;
    if (m_SceneHandle >= 0)
        scene->RemoveRenderer(m_SceneHandle);
    else
        scene->CancelPendingAdd(*this);
    m_SceneHandle = -1;
}

void BaseRenderer::SetWorldBounds(const AABB& bounds)
{
    m_WorldBounds = bounds;
    // The bounds live in three places: the member, the data block that is copied into render
    // nodes, and the scene's own array once a handle exists. All have to change together.
    m_Data.worldAABB = bounds;
    if (m_SceneHandle >= 0)
        if (RendererScene* scene = GetRendererScenePtr())
            scene->GetBounds(m_SceneHandle) = bounds;
}

void BaseRenderer::SetLOD(uint32_t groupIndex, uint8_t mask, uint16_t dataIndex)
{
    // MakeSceneNode ORs the index into the flags word without a shift, so bits beyond the mask
    // would switch on unrelated flags.
    m_LODGroupIndex = groupIndex & SceneNodeFlags::kLODGroupIndexMask;
    m_LODMask = mask;
    m_LODDataIndex = dataIndex;
    UpdateSceneNode();
}

void BaseRenderer::SetShadowCastingMode(ShadowCastingMode mode)
{
    // MakeSceneNode reads this member for the scene node's flags, while render nodes get the mode
    // from m_Data, so both copies are written.
    m_ShadowCastingMode = mode;
    // The nodes carry the mode in their flags word (3: shadows only, never drawn by a camera).
    m_Data.rendererFlags = (m_Data.rendererFlags & ~(3u << RendererFlags::kShadowCastingShift)) |
                           (static_cast<uint32_t>(mode) << RendererFlags::kShadowCastingShift);
    UpdateSceneNode();
}

// The answer is stored as a flag when the scene node is built. If the game object's handlers
// change later, the node shows it only after its next rebuild.
bool BaseRenderer::WantsWillRenderObject() const
{
    GameObject* gameObject = GetRendererGameObject();
    return gameObject != nullptr && gameObject->WillHandleMessage(kOnWillRenderObject);
}

void BaseRenderer::AddToScene()
{
    if (RendererScene* scene = GetRendererScenePtr())
        AddToScene(*scene);
}

// A renderer that already has a handle is left alone, so a second call adds no second node. While
// the handle is negative, removal goes through CancelPendingAdd.
void BaseRenderer::AddToScene(RendererScene& scene)
{
    // The scene fills the node and its bounds from this renderer.
    if (m_SceneHandle < 0)
        m_SceneHandle = scene.AddRenderer(*this);
}

void BaseRenderer::RemoveFromScene()
{
    if (RendererScene* scene = GetRendererScenePtr())
        RemoveFromScene(*scene);
}

void BaseRenderer::RemoveFromScene(RendererScene& scene)
{
    if (m_SceneHandle < 0)
    {
        scene.CancelPendingAdd(*this);
        return;
    }
    // The message goes out while the handle is still valid and the node is still in the scene.
    if (m_IsVisibleInScene)
        RendererBecameInvisible();
    scene.RemoveRenderer(m_SceneHandle);
    // Resetting the handle makes later setters skip the scene and lets AddToScene register the
    // renderer again.
    m_SceneHandle = -1;
}

// Rebuilds the whole node from the members, so a setter needs no knowledge of which node fields
// depend on it. Without a scene or a handle there is nothing to refresh; the members keep the
// values for when the renderer is added.
void BaseRenderer::UpdateSceneNode()
{
    RendererScene* scene = GetRendererScenePtr();
    if (scene == nullptr || m_SceneHandle < 0)
        return;
    SceneNode& node = scene->GetNode(m_SceneHandle);
    // A pending removal keeps its disabled bit, and the node its place in the occlusion data.
    const int32_t staticIndex = node.staticIndex;
    node = MakeSceneNode(node.flags & SceneNodeFlags::kDisabled);
    node.staticIndex = staticIndex;
}

SceneNode BaseRenderer::MakeSceneNode(uint32_t disabledBit) const
{
    SceneNode node;
    node.renderer = const_cast<BaseRenderer*>(this);
    node.layer = GetLayer();
    node.lodDataIndex = m_LODDataIndex;
    node.lodMask = m_LODMask;
    node.dynamicOccludee = m_DynamicOccludee ? 1 : 0;
    uint32_t flags = disabledBit | m_LODGroupIndex;
    if (WantsWillRenderObject())
        flags |= SceneNodeFlags::kWillRenderObject;
    flags |= static_cast<uint32_t>(m_ShadowCastingMode) << SceneNodeFlags::kShadowCastingShift;
    node.flags = flags;
    return node;
}

void BaseRenderer::RendererBecameVisible()
{
    // The state changes before the message is sent, so a handler already sees the new value. There
    // is no check for a repeat: calling this twice sends the message twice.
    m_IsVisibleInScene = true;
    BaseRendererCpp::SendToGameObject(GetRendererGameObject(), kOnBecameVisible);
}

void BaseRenderer::RendererBecameInvisible()
{
    m_IsVisibleInScene = false;
    BaseRendererCpp::SendToGameObject(GetRendererGameObject(), kOnBecameInvisible);
}

void BaseRenderer::SendWillRenderObject()
{
    BaseRendererCpp::SendToGameObject(GetRendererGameObject(), kOnWillRenderObject);
}

void BaseRenderer::InvokeVisibilityCallbacksForCurrentCamera()
{
    RenderManager* manager = GetRenderManagerPtr();
    Camera* camera = manager != nullptr ? manager->GetCurrentCamera() : nullptr;
    if (camera == nullptr)
        return;
    RendererTypeVisibilityView view;
    view.cameraType = camera->GetCameraType();
    view.worldToCameraMatrix = camera->GetWorldToCameraMatrix();
    view.viewMatrix = view.worldToCameraMatrix;
    // The culling matrix starts as the projection and is then multiplied by the world-to-camera
    // matrix, which gives one combined matrix for the callbacks.
    view.cullingMatrix = camera->GetProjectionMatrix();
    view.cullingMatrix *= view.worldToCameraMatrix;
    view.velocity = camera->GetVelocity();
    view.nearClip = camera->GetNear();
    view.farClip = camera->GetFar();
    view.orthographic = camera->GetOrthographic() ? 1 : 0;
    // The callbacks take an array of renderers, so a local pointer serves as an array of one,
    // valid just for the duration of the call.
    BaseRenderer* self = this;
    GetRendererTypeVisibilityCallbacks(m_Type).Invoke(&self, 1, view);
}

int32_t BaseRenderer::AddAsRenderNode(RenderNodeQueue&, const RenderNodeRequest&)
{
    return -1;
}

// ID 0 stands for an empty slot, which the flattening functions draw with the default material
// snapshot.
int32_t BaseRenderer::GetMaterialInstanceID(int32_t) const
{
    return 0;
}

void BaseRenderer::SetSortingHighBits(uint32_t bits)
{
    // The top 20 bits of the 64-bit sorting word, 44 to 63, belong to this setter and bits 32 to
    // 43 to SetSortingLowBits; neither touches the lower 32. Input that is too wide is cut: 0x1001
    // passed as low bits is stored as 1.
    constexpr uint64_t mask = uint64_t(0xFFFFFu) << 44;
    m_Data.sortingData = (m_Data.sortingData & ~mask) | ((uint64_t(bits) << 44) & mask);
}

void BaseRenderer::SetSortingLowBits(uint32_t bits)
{
    constexpr uint64_t mask = uint64_t(0xFFFu) << 32;
    m_Data.sortingData = (m_Data.sortingData & ~mask) | ((uint64_t(bits) << 32) & mask);
}

int32_t BaseRenderer::GetLightmapIndex(int32_t which) const
{
    const uint16_t index = which == 0 ? m_Data.lightmapIndex : m_Data.realtimeLightmapIndex;
    // The 16-bit marker for "no lightmap" becomes -1; other indices widen to non-negative numbers.
    return index == kNoLightmapIndex ? -1 : index;
}

void BaseRenderer::SetLightmapST(const Vector4f& scaleOffset, int32_t which)
{
    (which == 0 ? m_Data.lightmapST : m_Data.realtimeLightmapST) = scaleOffset;
}

void BaseRenderer::FillRenderNodeTransform(const BaseRenderer& renderer, uint32_t lodFade, RenderNode& node)
{
    // Every byte after the block is written, so nodes compare equal byte for byte. The node's first bytes
    // are laid out as the renderer's block (BaseRenderer.h checks it), and both are trivially copyable.
    std::memset(reinterpret_cast<char*>(&node) + kRendererDataBlockSize, 0, sizeof(RenderNode) - kRendererDataBlockSize);
    std::memcpy(static_cast<void*>(&node), &renderer.m_Data, kRendererDataBlockSize);
    // Zero from the clearing above would read as index 0, so the absence of a volume or an anchor
    // has to be written as -1.
    node.lightProbeProxyVolumeIndex = -1;
    node.probeAnchorIndex = -1;
    node.probeAnchorImportance = -1;
    node.lightProbeSample = LightProbeSample();
    // Undoes the packing of ComputeLODFadeValue: 0x27FBD splits into a fade of 0x7FBD and a mode
    // of 2.
    node.lodFade = static_cast<uint16_t>(lodFade & 0xFFFFu);
    node.lodFadeMode = static_cast<uint8_t>((lodFade >> 16) & 0xFFu);
    node.layer = renderer.GetLayer();
    node.renderer = const_cast<BaseRenderer*>(&renderer);
}

void BaseRenderer::FillRenderNodeCustomProperties(ShaderPropertySheet* const* sheets, int32_t count,
                                                  RenderNodeDataCursor& cursor, RenderNode& node)
{
    using namespace BaseRendererCpp;
    // With several sheets, customProperties points to an array in cursor memory instead of to a
    // sheet, and the flags value tells readers which it is. The sheets array must not be null
    // here, though single entries may be, and those get zero hashes.
    if (count > 1)
    {
        RenderNodeCustomProperties* entries =
            static_cast<RenderNodeCustomProperties*>(cursor.Allocate(sizeof(RenderNodeCustomProperties) * count));
        for (int32_t i = 0; i < count; ++i)
        {
            ShaderPropertySheet* sheet = sheets[i];
            cursor.TakeSharedReference(sheet);
            entries[i] = RenderNodeCustomProperties{sheet, SheetHash(sheet), SheetValue(sheet)};
        }
        node.customProperties = entries;
        node.customPropertiesFlags = kRenderNodeSeveralCustomProperties;
        node.customPropertiesValue = 0;
        return;
    }
    // A count of zero or a null array ends up as a null sheet with both hash fields 0.
    ShaderPropertySheet* sheet = count == 1 && sheets != nullptr ? sheets[0] : nullptr;
    cursor.TakeSharedReference(sheet);
    node.customProperties = sheet;
    node.customPropertiesFlags = SheetHash(sheet);
    node.customPropertiesValue = SheetValue(sheet);
}

void BaseRenderer::FlattenSharedMaterials(const BaseRenderer& renderer, RenderNodeDataCursor& cursor, RenderNode& node)
{
    const int32_t count = renderer.GetMaterialCount();
    node.materialCount = count > 0 ? count : 0;
    node.materials = nullptr;
    if (count < 1)
        return;
    RenderNodeMaterial* materials = static_cast<RenderNodeMaterial*>(cursor.Allocate(sizeof(RenderNodeMaterial) * count));
    for (int32_t slot = 0; slot < count; ++slot)
    {
        Material* material = BaseRendererCpp::FindMaterial(renderer.GetMaterialInstanceID(slot));
        // An empty slot and an ID whose material is no longer found both get the default snapshot
        // with queue -1, so each slot of the array is filled.
        SharedMaterialData* data = material != nullptr ? material->GetBuiltSharedMaterialData() : GetDefaultSharedMaterialData();
        cursor.TakeSharedReference(data);
        materials[slot] = RenderNodeMaterial{data, material != nullptr ? material->GetCustomRenderQueue() : -1};
    }
    node.materials = materials;
}

// First collects every snapshot on the stack and only then writes to the node or takes memory and
// references from the cursor. A false result therefore leaves both untouched, and the entry can go
// through FlattenSharedMaterials instead. With 65 slots, for example, it returns before looking at
// any material.
bool BaseRenderer::FlattenSharedMaterialsJob(const BaseRenderer& renderer, RenderNodeDataCursor& cursor, RenderNode& node)
{
    const int32_t count = renderer.GetMaterialCount();
    // A material snapshot has at most 64 slots checked on the stack; more go to the main thread.
    constexpr int32_t kMaxJobSlots = 64;
    if (count > kMaxJobSlots)
        return false;
    SharedMaterialData* snapshots[kMaxJobSlots];
    int32_t queues[kMaxJobSlots];
    for (int32_t slot = 0; slot < count; ++slot)
    {
        const int32_t instanceID = renderer.GetMaterialInstanceID(slot);
        if (instanceID == 0)
        {
            // An empty slot draws with the default snapshot, as on the main thread; only the main
            // thread makes that snapshot, so the entry waits for it until it exists.
            snapshots[slot] = BaseRendererCpp::s_DefaultMaterialData;
            if (snapshots[slot] == nullptr)
                return false;
            queues[slot] = -1;
            continue;
        }
        const Material* material = BaseRendererCpp::FindMaterial(instanceID);
        // Workers accept a snapshot only if it is current and never build one. A non-zero ID
        // without a live material also returns false here, whereas the main-thread path
        // substitutes the default.
        snapshots[slot] = material != nullptr ? material->GetSharedMaterialDataIfCurrent() : nullptr;
        if (snapshots[slot] == nullptr)
            return false;
        queues[slot] = material->GetCustomRenderQueue();
    }
    node.materialCount = count > 0 ? count : 0;
    node.materials = nullptr;
    if (count < 1)
        return true;
    RenderNodeMaterial* materials = static_cast<RenderNodeMaterial*>(cursor.Allocate(sizeof(RenderNodeMaterial) * count));
    for (int32_t slot = 0; slot < count; ++slot)
    {
        cursor.TakeSharedReference(snapshots[slot]);
        materials[slot] = RenderNodeMaterial{snapshots[slot], queues[slot]};
    }
    node.materials = materials;
    return true;
}

// Reads the bounds and flags already in the node, so FillRenderNodeTransform must have run before.
// cachedProbeIndex is both input and output: it supplies the starting hint for the search and
// receives the cell found, or -1 when there are no light probes.
void BaseRenderer::FillRenderNodeProbes(int32_t anchorInstanceID, int32_t& cachedProbeIndex, int32_t proxyVolumeIndex,
                                        RenderNode& node)
{
    const NodeProbeFields probes = ComputeRenderNodeProbeFields(anchorInstanceID, node.worldAABB);
    node.probeAnchorBounds = probes.samplingBox;
    node.probeAnchorIndex = probes.anchorProbeIndex;
    node.probeAnchorImportance = probes.anchorImportance;
    node.lightProbeProxyVolumeIndex = static_cast<int16_t>(proxyVolumeIndex);
    uint32_t usage = (node.rendererFlags & RendererFlags::kLightProbeUsageMask) >> RendererFlags::kLightProbeUsageShift;
    if (usage == 0 || usage >= 5)
        return;
    // Usage 2 needs a proxy volume; without one it drops to 1. The change is made in the node's
    // flags alone, so the renderer keeps its setting and gets usage 2 again once a volume is
    // passed.
    if (usage == 2 && proxyVolumeIndex == -1)
    {
        usage = 1;
        node.rendererFlags = (node.rendererFlags & ~RendererFlags::kLightProbeUsageMask) |
                             (usage << RendererFlags::kLightProbeUsageShift);
    }
    node.lightProbeSample = LightProbeSample();
    // Usage 3 takes the caller's index as it stands, with no search and no change to it.
    if (usage == 3)
    {
        node.lightProbeSample.tetrahedronIndex = cachedProbeIndex;
        return;
    }
    // Without light probes the search finds nothing.
    const LightProbeSceneData* lightProbes = GetPreparationLightProbes();
    if (lightProbes == nullptr)
    {
        // Forgetting the old index keeps a cell of probe data that is gone from serving as a later
        // hint.
        cachedProbeIndex = -1;
        return;
    }
    // The node samples at its bounds' centre, where the forward loop evaluates the cell again; the hint is the
    // caller's own.
    float weights[4];
    int32_t index = cachedProbeIndex;
    GetLightProbeInterpolationWeights(*lightProbes, node.worldAABB.m_Center, index, weights);
    cachedProbeIndex = index;
    node.lightProbeSample.tetrahedronIndex = index;
    node.lightProbeSample.valid = 1;
}

// Clears the usage bits in this node only, not in the renderer. Usage 0 is also the value for
// which FillRenderNodeProbes takes no light probe sample.
void BaseRenderer::ClearRenderNodeProbes(RenderNode& node)
{
    node.rendererFlags &= ~(RendererFlags::kReflectionProbeUsageMask | RendererFlags::kLightProbeUsageMask);
    node.lightProbeProxyVolumeIndex = -1;
    node.probeAnchorIndex = -1;
}

// Packs the fade into the low 16 bits and a mode above them. For group mask 3 and fade 0.5, node
// mask 1 gives 0x27FBD and node mask 2 gives 0x37FBD. A node in both levels does not fade and gets
// 0. With a single group bit, fade 0.25 gives 0x13FFF and fade 0 gives 0.
uint32_t ComputeLODFadeValue(uint8_t nodeMask, uint8_t groupMask, float fade)
{
    const int bits = std::popcount(static_cast<unsigned>(groupMask));
    if (bits == 2 && (groupMask & ~nodeMask) != 0)
    {
        // The clamp keeps the fade off 0, 0.5 and 1, so it stays clearly in one half; exactly 0.5
        // counts as the lower half and becomes 0.499.
        fade = fade <= 0.5f ? std::clamp(fade, 0.001f, 0.499f) : std::clamp(fade, 0.501f, 0.999f);
        const uint32_t mode = ((nodeMask >> 1) & groupMask) != 0 ? 0x30000u : 0x20000u;
        return mode | static_cast<uint16_t>(fade * 65535.0f);
    }
    if (bits == 1)
        return (fade != 0.0f ? 0x10000u : 0u) | static_cast<uint16_t>(fade * 65535.0f);
    return 0;
}

SharedMaterialData* GetDefaultSharedMaterialData()
{
    using namespace BaseRendererCpp;
    // Made once and kept for the process: nodes of every frame may point at it.
    if (s_DefaultMaterialData == nullptr)
    {
        void* memory = AllocateWithLabel(sizeof(SharedMaterialData), kMemMaterial, alignof(SharedMaterialData),
                                         __FILE__, __LINE__);
        s_DefaultMaterialData = new (memory) SharedMaterialData(kMemMaterial);
    }
    return s_DefaultMaterialData;
}

// Takes over the caller's reference to the current sheet and returns the one to hold from now on,
// so the caller must store the result. Passing null for the current sheet creates one.
ShaderPropertySheet* BaseRenderer::CopyPropertyBlockIntoSheet(ShaderPropertySheet* current, ShaderPropertySheet& block)
{
    block.ComputeHash();
    // Equal hashes count as equal content: the sheet is kept and nothing is copied.
    if (current != nullptr && current->GetFullHash() == block.GetFullHash())
        return current;
    // A count other than 1 means someone else, such as a render node, still shares the sheet, and
    // writing to it would change what they draw. With a count of 3, this reference is dropped, the
    // others keep the old content, and the copy goes into a new sheet.
    if (current != nullptr && current->GetRefCount() != 1)
    {
        current->Release();
        current = nullptr;
    }
    if (current == nullptr)
        current = ShaderScriptBindings::CreatePropertyBlock();
    current->CopyFrom(block);
    // The stored hash has to match the new content, because the next call compares against it and
    // render nodes record it.
    current->ComputeHash();
    return current;
}
