#pragma once
// SpriteRenderer (class ID 212, renderer type 3): draws one Sprite with a tint, optional mirroring,
// a mask interaction and one of three draw modes: simple (the sprite's own mesh), sliced and tiled (its
// own render data, whose mesh a tiling job fills from the sprite's border and the renderer's m_Size).
// It is a user of its sprite: the sprite tells it when it changes or goes. It answers the sprite-renderer
// source of Runtime/BaseClasses/SpriteRendererSource.h.
// Threads: main thread; tiling and preparation jobs run on job workers and are waited for before drawing.
#include "Runtime/Renderers/2D/Common/Sprite.h"
#include "Runtime/Renderers/2D/SpriteTiling/SpriteTiling.h"
#include "Runtime/Geometry/SpriteTilingProperty.h"
#include "Runtime/Renderers/Renderer.h"
#include "Runtime/Math/ColorRGBAf.h"

#include <cstdint>

class ShaderPropertySheet;
class SpriteDeformedVertices;

// Where a sprite renderer's node sorts from (m_SpriteSortPoint).
enum class SpriteSortPoint : int32_t
{
    Center = 0, // the centre of its bounds
    Pivot = 1,  // the sprite's pivot
};

class SpriteRenderer final : public Renderer, public SpriteUser
{
    QUARN_DECLARE_OBJECT(SpriteRenderer, Renderer)
    // Renderer's fields, then "m_Sprite", "m_Color", "m_FlipX", "m_FlipY", "m_DrawMode", "m_Size",
    // "m_AdaptiveModeThreshold", "m_SpriteTileMode", "m_WasSpriteAssigned", "m_MaskInteraction",
    // "m_SpriteSortPoint".
    QUARN_DECLARE_TRANSFER_ENTRIES
public:
    SpriteRenderer(MemLabelId label, ObjectCreationMode mode);

    static void InitializeClass();
    static void CleanupClass();
    static void RegisterUpdateCallbacks();

    void Reset() override;
    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void CheckConsistency() override;
    void PreDestroyCleanup() override;

    // A first sprite on a renderer without one sets m_Size to its size in units; a later one keeps it.
    void SetSprite(PPtr<Sprite> sprite);
    PPtr<Sprite> GetSprite() const { return m_Sprite; }
    Sprite* GetCachedSprite() const { return m_CachedSprite; }
    void SetDrawMode(SpriteDrawMode mode);
    SpriteDrawMode GetDrawMode() const { return m_DrawMode; }
    void SetSize(const Vector2f& size);
    const Vector2f& GetSize() const { return m_Size; }
    void SetColor(const ColorRGBAf& color) { m_Color = color; }
    const ColorRGBAf& GetColor() const { return m_Color; }
    void SetFlipX(bool flip);
    void SetFlipY(bool flip);
    bool GetFlipX() const { return m_FlipX; }
    bool GetFlipY() const { return m_FlipY; }
    // Stored and handed to its nodes, where it only splits batches: no sprite mask exists.
    void SetMaskInteraction(int32_t interaction);
    int32_t GetMaskInteraction() const { return m_MaskInteraction; }
    void SetAdaptiveModeThreshold(float threshold);
    float GetAdaptiveModeThreshold() const { return m_AdaptiveModeThreshold; }
    void SetSpriteTileMode(SpriteTileMode mode);
    SpriteTileMode GetSpriteTileMode() const { return m_SpriteTileMode; }
    int32_t GetSpriteSortPoint() const { return m_SpriteSortPoint; }
    void SetSpriteSortPoint(int32_t point) { m_SpriteSortPoint = point; }
    // The local box a node sorts from with the pivot sort point: centred on the pivot (mirrored by the
    // flips) and large enough to hold the drawn box about it.
    AABB GetPivotSortBounds() const;

    // Positions (one per vertex of the mesh the renderer draws, in its units) that replace the mesh's
    // own when drawn; the renderer's bounds stay its sprite's (SetLocalBoundsOverride for more). False,
    // logged with the instance ID, without a sprite, for another count or for a position that is not
    // finite; nothing changes then. Nodes made before keep the positions they were made with.
    bool SetDeformedVertices(const Vector3f* positions, uint32_t count);
    void ClearDeformedVertices();
    const SpriteDeformedVertices* GetDeformedVertices() const { return m_DeformedVertices; }
    // The sheet of the sprite's secondary textures (null until the sprite has had some).
    const ShaderPropertySheet* GetSecondaryTextureSheet() const { return m_SecondaryTextureSheet; }
    bool GetWasSpriteAssigned() const { return m_WasSpriteAssigned; }
    bool HasTiledGeometry() const { return m_HasTiledGeometry; }

    // The local box of the draw mode (the override when one is set).
    AABB GetLocalBounds(SpriteDrawMode mode) const;
    void SetLocalBoundsOverride(const AABB& bounds);
    void ClearLocalBoundsOverride();

    // The current tiling property (zeros for the sprite's part without a sprite).
    SpriteTilingProperty GetTilingProperty() const;
    // The render data a node draws: the renderer's own in sliced and tiled modes when its mesh has one
    // sub-mesh with indices, else the sprite's; null without a sprite.
    const SpriteRenderData* GetDrawnRenderData();
    // Waits for a running tiling job (tests and drawing).
    void CompleteTilingJob();

    int32_t AddAsRenderNode(RenderNodeQueue& queue, const RenderNodeRequest& request) override;
    // The node of either preparation variant; the main thread's is AddAsRenderNode's. Made on a job when
    // everything it needs is ready (sprite resolved, geometry uploaded, no tiling job running, material
    // snapshots current); anything else, including every case that warns, goes to the main thread. The
    // sprite's secondary textures go to the node as its property block, under their names; deformed
    // vertices, when set, replace the drawn mesh's positions.
    RenderNodePrepareResult PrepareRenderNode(RenderNode& node, RenderNodeDataCursor& cursor, uint32_t lodFade,
                                              bool computeProbes, bool onJob);

    // SpriteUser.
    void ForgetSprite() override;
    void OnSpriteChanged() override;

protected:
    ~SpriteRenderer() override;

private:
    // Resolves m_Sprite; a change moves the user link and, with updateBounds, the bounds.
    void RefreshSprite(bool updateBounds);
    void UpdateRenderData();
    // Whenever its tiling changes: "OnSpriteTilingPropertyChange" with its SpriteTilingProperty to its game
    // object.
    void SendTilingPropertyChange();
    void KeepVisibleSize(SpriteDrawMode previous);
    // A fresh renderer-wide sheet: "_MainTex" (the sprite's texture), "_MainTex_TexelSize" and
    // "_MaskInteractionEnabled"; and the secondary-texture sheet refilled from the sprite (emptied
    // without secondary textures). Nodes made before keep the sheets they hold.
    void SetupMaterialProperties();
    void SetupSecondaryTextures();
    void ReleaseMaterialProperties();
    // The node's translation snapped to the process's sprite snapping step, its bounds by the sort point:
    // with the pivot sort point a box centred on the sprite's pivot, so it sorts by where the pivot is.
    void FinishRenderNode(RenderNode& node) const;
    // The deformed positions a node of this mesh draws with: null without, and null with mismatch set
    // when their count is not the mesh's.
    const SpriteDeformedVertices* MatchingDeformedVertices(const SharedMeshData& mesh, bool& mismatch) const;
    void UpdateLocalBoundsFromMode();
    // Job side: the render data a node draws when it can be drawn as it is, else null.
    const SpriteRenderData* GetReadyRenderData() const;
    // The record's bytes up to the end of the fields a node's preparation reads.
    size_t NodeRecordBytes() const;
    // The wake order (main thread): joined when the renderer first wakes, left when it goes.
    void JoinWakeOrder();
    void LeaveWakeOrder();
    // Asks for what the preparation of the renderers a few places on in the wake order reads, and for
    // the nodes they would write after the one at outputIndex.
    void FetchRenderersAhead(const RenderNodeQueue& queue, uint32_t outputIndex) const;

    // What a node's preparation reads, together after the renderer's own fields (NodeRecordBytes).
    Sprite* m_CachedSprite = nullptr;
    SpriteUserNode m_UserNode;
    PPtr<Sprite> m_Sprite;
    ColorRGBAf m_Color{1.0f, 1.0f, 1.0f, 1.0f};
    bool m_FlipX = false;
    bool m_FlipY = false;
    int32_t m_MaskInteraction = 0;
    int32_t m_SpriteSortPoint = 0;
    SpriteRenderData* m_NineSliceData = nullptr;
    ShaderPropertySheet* m_SecondaryTextureSheet = nullptr; // one reference
    SpriteDeformedVertices* m_DeformedVertices = nullptr;   // one reference
    JobFence m_TilingFence;
    SpriteDrawMode m_DrawMode = SpriteDrawMode::Simple;
    bool m_ReportedMissingTexture = false;
    bool m_ReportedDeformedMismatch = false;
    static constexpr uint32_t kNoWakeSlot = 0xFFFFFFFFu;
    uint32_t m_WakeSlot = kNoWakeSlot; // the renderer's place in the wake order (SpriteRendererCpp)
    // The rest, read when the renderer changes.
    AABB m_LocalBoundsOverride;
    bool m_HasLocalBoundsOverride = false;
    SpriteTilingData m_TilingData;
    Vector2f m_Size{1.0f, 1.0f};
    float m_AdaptiveModeThreshold = 0.5f;
    SpriteTileMode m_SpriteTileMode = SpriteTileMode::Continuous;
    SpriteDrawMode m_PreviousDrawMode = SpriteDrawMode::Simple;
    bool m_WasSpriteAssigned = false;
    bool m_HasTiledGeometry = false;
};
