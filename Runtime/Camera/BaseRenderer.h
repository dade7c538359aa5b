#pragma once
// The base of every renderer kind as the renderer scene and culling see it: its renderer type, its
// layer, its handle in the renderer scene, the node fields it fills when it enters the scene and the
// transform whose moves the renderer update manager follows. The base also keeps the transform and drawing
// data block that every render node starts with (RenderNode.h), the renderer's own property sheet, and the
// fill operations with which each kind turns itself into render nodes (RenderNodeQueuePrepare.h).
// Threads: main thread; culling jobs read only the scene's copies of these values, preparation jobs
// read the data block and the material slots while the main thread waits for them.
#include "Runtime/Camera/RenderNode.h"
#include "Runtime/Math/AABB.h"

#include <cstdint>
#include <type_traits>

class GameObject;
class LODGroup;
class Object;
class RenderNodeDataCursor;
class RendererScene;
class Transform;
struct SceneNode;

// Renderer kinds, 0 to 15: the index of the kind's row in the renderer update manager and in the
// per-type visibility callbacks.
enum class RendererType : uint8_t
{
    Unknown = 0,
    MeshRenderer = 1,
    SkinnedMeshRenderer = 2,
    SpriteRenderer = 3,
    TilemapRenderer = 4,
    TrailRenderer = 5,
    LineRenderer = 6,
    ParticleSystemRenderer = 7,
    BillboardRenderer = 8,
    SpriteMask = 9,
    SpriteShapeRenderer = 10,
    VFXRenderer = 11,
    IntermediateRenderer = 12,
    BatchRendererGroup = 13,
    QuadTreeBatchedNodeRenderer = 14,
    IntermediateInstancedBatched = 15,
};
constexpr int kRendererTypeCount = 16;

// The name of a kind (also the name of its transform change system); "Unknown" out of range.
const char* GetRendererTypeName(RendererType type);

// Shadow-casting modes as stored in bits 30..31 of a scene node's flags.
enum class ShadowCastingMode : uint32_t
{
    Off = 0,
    On = 1,
    TwoSided = 2,
    ShadowsOnly = 3,
};

// The renderer's transform and drawing data block: the layout of a render node's first 248 bytes.
struct RendererDataBlock
{
    Matrix4x4f localToWorld;
    Matrix4x4f secondMatrix;
    AABB worldAABB;
    AABB localAABB;
    int32_t transformType = 0;
    uint32_t blockWord0 = 0;
    int16_t staticBatchFirstSubMesh = 0;
    uint16_t staticBatchSubMeshCount = 0;
    uint32_t blockPadding = 0;
    uint64_t sortingData = kDefaultSortingData;
    Vector4f lightmapST{1.0f, 1.0f, 0.0f, 0.0f};
    Vector4f realtimeLightmapST{1.0f, 1.0f, 0.0f, 0.0f};
    uint16_t lightmapIndex = kNoLightmapIndex;
    uint16_t realtimeLightmapIndex = kNoLightmapIndex;
    uint32_t rendererFlags = 0;
    uint32_t blockWord1 = 1;
    uint32_t blockWord2 = 0;
};
static_assert(sizeof(RendererDataBlock) == kRendererDataBlockSize, "the block is copied into nodes in one piece");
static_assert(offsetof(RendererDataBlock, sortingData) == offsetof(RenderNode, sortingData));
static_assert(offsetof(RendererDataBlock, rendererFlags) == offsetof(RenderNode, rendererFlags));
static_assert(offsetof(RendererDataBlock, blockWord2) == offsetof(RenderNode, blockWord2));
static_assert(std::is_trivially_copyable_v<RendererDataBlock> && std::is_trivially_copyable_v<RenderNode>,
              "the block is copied into nodes byte by byte");

// What the main-thread preparation asks a renderer's AddAsRenderNode for.
struct RenderNodeRequest
{
    uint32_t lodFade = 0;     // the packed LOD fade value (ComputeLODFadeValue)
    uint32_t outputIndex = 0; // the node to write
};

class BaseRenderer
{
public:
    // Sets the data block's defaults: sorting data halves 0x8000, lightmap scale-offsets (1, 1, 0, 0),
    // lightmap indices 0xFFFF, flags type | 0x40540.
    explicit BaseRenderer(RendererType type);
    // Leaves the renderer scene without any message, so no node keeps the address of a destroyed renderer.
    virtual ~BaseRenderer();
    BaseRenderer(const BaseRenderer&) = delete;
    BaseRenderer& operator=(const BaseRenderer&) = delete;

    RendererType GetRendererType() const { return m_Type; }
    virtual uint32_t GetLayer() const { return m_Layer; }
    void SetLayer(uint32_t layer) { m_Layer = layer; }

    // The node index in the renderer scene; -1 while outside it (or while its addition is queued).
    int32_t GetSceneHandle() const { return m_SceneHandle; }
    void SetSceneHandle(int32_t handle) { m_SceneHandle = handle; }
    bool IsInScene() const { return m_SceneHandle >= 0; }

    // The world bounds; written into the scene's bounds array too while in the scene.
    const AABB& GetWorldBounds() const { return m_WorldBounds; }
    void SetWorldBounds(const AABB& bounds);

    // Null for kinds without one; the renderer update manager then leaves the renderer alone.
    virtual Transform* GetRendererTransform() const { return nullptr; }
    virtual GameObject* GetRendererGameObject() const { return nullptr; }

    // Node fields the renderer fills after entering the scene (LOD membership, "OnWillRenderObject" wish,
    // shadow-casting mode, dynamic occludee).
    uint32_t GetLODGroupIndex() const { return m_LODGroupIndex; }
    uint8_t GetLODMask() const { return m_LODMask; }
    uint16_t GetLODDataIndex() const { return m_LODDataIndex; }
    void SetLOD(uint32_t groupIndex, uint8_t mask, uint16_t dataIndex);
    // The LOD group that claimed the renderer (null: none); the node fields above follow it.
    LODGroup* GetLODGroup() const { return m_LODGroup; }
    void SetLODGroup(LODGroup* group) { m_LODGroup = group; }
    ShadowCastingMode GetShadowCastingMode() const { return m_ShadowCastingMode; }
    void SetShadowCastingMode(ShadowCastingMode mode);
    bool GetDynamicOccludee() const { return m_DynamicOccludee; }
    void SetDynamicOccludee(bool occludee)
    {
        m_DynamicOccludee = occludee;
        m_Data.rendererFlags = occludee ? m_Data.rendererFlags | RendererFlags::kDynamicOccludee
                                        : m_Data.rendererFlags & ~RendererFlags::kDynamicOccludee;
    }
    // Whether the renderer's game object handles "OnWillRenderObject" (asked when it enters the scene).
    virtual bool WantsWillRenderObject() const;

    // Enters the renderer scene (queued while the scene is locked) and fills its node.
    void AddToScene();
    void AddToScene(RendererScene& scene);
    // Leaves the scene (or cancels a queued addition); a visible renderer gets its became-invisible call.
    void RemoveFromScene();
    void RemoveFromScene(RendererScene& scene);
    // Writes the renderer's layer, LOD, shadow and message fields into its scene node.
    void UpdateSceneNode();
    // The scene node those fields make, with the given pending-removal bit.
    SceneNode MakeSceneNode(uint32_t disabledBit) const;

    bool IsVisibleInScene() const { return m_IsVisibleInScene; }
    // Mark the renderer and send "OnBecameVisible" / "OnBecameInvisible" to its game object; kinds without
    // a game object override them.
    virtual void RendererBecameVisible();
    virtual void RendererBecameInvisible();
    // Sends "OnWillRenderObject" to the game object.
    virtual void SendWillRenderObject();

    // Runs this renderer type's visibility callbacks with this renderer alone and a view of the render
    // manager's current camera; nothing without a current camera.
    virtual void InvokeVisibilityCallbacksForCurrentCamera();

    // --- render nodes ---
    // Writes this renderer's node at request.outputIndex of the queue's nodes and returns that index,
    // or -1 when the renderer makes no node (the base makes none). Main thread.
    virtual int32_t AddAsRenderNode(RenderNodeQueue& queue, const RenderNodeRequest& request);
    virtual int32_t GetMaterialCount() const { return 0; }
    // The material of a slot (instance ID; 0 for an empty slot).
    virtual int32_t GetMaterialInstanceID(int32_t slot) const;

    RendererDataBlock& GetDataBlock() { return m_Data; }
    const RendererDataBlock& GetDataBlock() const { return m_Data; }
    // Bits 12..31 and 0..11 of the high word of the sorting data, and the whole of it.
    uint32_t GetSortingHighBits() const { return static_cast<uint32_t>(m_Data.sortingData >> 44); }
    void SetSortingHighBits(uint32_t bits);
    uint32_t GetSortingLowBits() const { return static_cast<uint32_t>(m_Data.sortingData >> 32) & 0xFFFu; }
    void SetSortingLowBits(uint32_t bits);
    uint64_t GetSortingData() const { return m_Data.sortingData; }
    void SetSortingData(uint64_t data) { m_Data.sortingData = data; }
    // which: 0 baked, 1 realtime. An index of 0xFFFF reads as -1.
    int32_t GetLightmapIndex(int32_t which) const;
    void SetLightmapST(const Vector4f& scaleOffset, int32_t which);
    // The renderer's own per-renderer shader properties (no reference taken); null for none.
    ShaderPropertySheet* GetCustomProperties() const { return m_CustomProperties; }
    void SetCustomProperties(ShaderPropertySheet* sheet) { m_CustomProperties = sheet; }

    // Zeroes the node's preparation fields, copies the data block, stores the LOD fade value (low 16
    // bits and bits 16..23), the layer and the renderer. Any thread that may read the renderer.
    static void FillRenderNodeTransform(const BaseRenderer& renderer, uint32_t lodFade, RenderNode& node);
    // count > 1: one entry per sheet from the cursor (the "several" form); otherwise the one sheet or
    // null. Adds a reference to every sheet stored.
    static void FillRenderNodeCustomProperties(ShaderPropertySheet* const* sheets, int32_t count,
                                               RenderNodeDataCursor& cursor, RenderNode& node);
    // Main thread: the material slots' current snapshots (made when stale), each with a reference; an
    // empty or missing slot takes the default snapshot and queue -1. A renderer without materials
    // gets a null array.
    static void FlattenSharedMaterials(const BaseRenderer& renderer, RenderNodeDataCursor& cursor, RenderNode& node);
    // Job side of the same: false, writing nothing, when a slot names a material that is missing or
    // whose snapshot is not current, or when an empty slot finds the default snapshot not made, so the
    // entry goes to the main thread.
    static bool FlattenSharedMaterialsJob(const BaseRenderer& renderer, RenderNodeDataCursor& cursor, RenderNode& node);
    // Without a reflection-probe anchor manager on this host the anchor bounds are the node's world
    // bounds with index and importance -1. A light-probe usage of 1, 2 or 4 (2 without a proxy volume
    // is stored as 1) walks the preparation's light probes from the cached tetrahedron to the node's
    // bounds centre and writes the cell found into the sample and the cache; without probes the
    // sample is invalid with index -1.
    static void FillRenderNodeProbes(int32_t anchorInstanceID, int32_t& cachedProbeIndex, int32_t proxyVolumeIndex,
                                     RenderNode& node);
    // Clears flag bits 13..17; proxy-volume and anchor indices -1.
    static void ClearRenderNodeProbes(RenderNode& node);
    // The sheet that holds the block's values from now on: `current` when it already has them or no
    // render node holds it, else a new sheet (the old one keeps its node's values and loses the
    // renderer's reference). The block's hash is brought up to date.
    static ShaderPropertySheet* CopyPropertyBlockIntoSheet(ShaderPropertySheet* current, ShaderPropertySheet& block);

private:
    RendererType m_Type;
    uint32_t m_Layer = 0;
    int32_t m_SceneHandle = -1;
    AABB m_WorldBounds;
    uint32_t m_LODGroupIndex = 0;
    uint8_t m_LODMask = 0;
    uint16_t m_LODDataIndex = 0;
    LODGroup* m_LODGroup = nullptr;
    ShadowCastingMode m_ShadowCastingMode = ShadowCastingMode::On;
    bool m_DynamicOccludee = true;
    bool m_IsVisibleInScene = false;
    RendererDataBlock m_Data;
    ShaderPropertySheet* m_CustomProperties = nullptr;
};

// The packed LOD fade value from the node's LOD mask, its group's current mask and its fade; 0 when
// the node has no LOD membership.
uint32_t ComputeLODFadeValue(uint8_t nodeMask, uint8_t groupMask, float fade);
// The renderer half of an engine object, for code below the renderer classes that holds renderers by
// reference: the renderer classes install the look-up; null for an object that is no renderer, or
// before the look-up is installed.
using BaseRendererOfObjectFunction = BaseRenderer* (*)(Object* object);
void SetBaseRendererOfObjectFunction(BaseRendererOfObjectFunction function);
BaseRendererOfObjectFunction GetBaseRendererOfObjectFunction();
BaseRenderer* GetBaseRendererOfObject(Object* object);
// The process-wide snapshot for material slots without a material. Main thread.
SharedMaterialData* GetDefaultSharedMaterialData();
