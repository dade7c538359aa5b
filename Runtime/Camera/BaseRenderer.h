#pragma once
// The base of every renderer kind as the renderer scene and culling see it: its renderer type, its
// layer, its handle in the renderer scene (the node index, -1 outside), the node fields it fills when
// it enters the scene (LOD membership, "OnWillRenderObject" wish, shadow-casting mode, dynamic
// occludee) and the transform whose moves the renderer update manager follows. The became-visible
// and became-invisible operations mark the renderer and send "OnBecameVisible" / "OnBecameInvisible"
// to its game object; kinds without a game object override them.
//
// Threads: main thread; culling jobs read only the scene's copies of these values.
#include "Runtime/Math/AABB.h"

#include <cstdint>

class GameObject;
class Transform;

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

class BaseRenderer
{
public:
    explicit BaseRenderer(RendererType type) : m_Type(type) {}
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

    // Node fields the renderer fills after entering the scene.
    uint32_t GetLODGroupIndex() const { return m_LODGroupIndex; }
    uint8_t GetLODMask() const { return m_LODMask; }
    uint16_t GetLODDataIndex() const { return m_LODDataIndex; }
    void SetLOD(uint32_t groupIndex, uint8_t mask, uint16_t dataIndex);
    ShadowCastingMode GetShadowCastingMode() const { return m_ShadowCastingMode; }
    void SetShadowCastingMode(ShadowCastingMode mode);
    bool GetDynamicOccludee() const { return m_DynamicOccludee; }
    void SetDynamicOccludee(bool occludee) { m_DynamicOccludee = occludee; }
    // Whether the renderer's game object handles "OnWillRenderObject" (asked when it enters the scene).
    virtual bool WantsWillRenderObject() const;

    // Enters the renderer scene (queued while the scene is locked) and fills its node.
    void AddToScene();
    // Leaves the scene (or cancels a queued addition); a visible renderer gets its became-invisible call.
    void RemoveFromScene();
    // Writes the renderer's layer, LOD, shadow and message fields into its scene node.
    void UpdateSceneNode();

    bool IsVisibleInScene() const { return m_IsVisibleInScene; }
    virtual void RendererBecameVisible();
    virtual void RendererBecameInvisible();
    // Sends "OnWillRenderObject" to the game object.
    virtual void SendWillRenderObject();

private:
    RendererType m_Type;
    uint32_t m_Layer = 0;
    int32_t m_SceneHandle = -1;
    AABB m_WorldBounds;
    uint32_t m_LODGroupIndex = 0;
    uint8_t m_LODMask = 0;
    uint16_t m_LODDataIndex = 0;
    ShadowCastingMode m_ShadowCastingMode = ShadowCastingMode::On;
    bool m_DynamicOccludee = true;
    bool m_IsVisibleInScene = false;
};
