#pragma once
// Sprite (class ID 213): a rectangle cut out of a 2D texture and made drawable: its rectangle, pivot,
// border and pixels-per-unit, its render data (SpriteRenderData, stored as "m_RD"), an optional
// physics shape and bones, and its atlas link (the tags of the atlases it may be packed into, and the
// atlas it is bound to, whose entry replaces its render data). Users (sprite renderers) link into the
// sprite's circular user list: they hear when the sprite changes and when it goes. Each awake sprite
// holds a 24-bit sprite ID from the process's generator (0: none).
//
// Threads: main thread.
#include "Runtime/Renderers/2D/Common/SpriteRenderData.h"
#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/Math/AABB.h"
#include "Runtime/Math/Quaternionf.h"
#include "Runtime/Math/Vector3f.h"
#include "Runtime/Utilities/GUID.h"

#include <cstdint>
#include <utility>

class Sprite;
class SpriteAtlas;
struct SpriteAtlasData;

// What a sprite tells the objects that use it.
class SpriteUser
{
public:
    // The sprite is being destroyed; the user is already unlinked.
    virtual void ForgetSprite() = 0;
    // The sprite's drawing data changed.
    virtual void OnSpriteChanged() = 0;

protected:
    ~SpriteUser() = default;
};

// A user's link in a sprite's circular user list.
struct SpriteUserNode
{
    SpriteUserNode* prev = nullptr;
    SpriteUserNode* next = nullptr;
    SpriteUser* user = nullptr;
    bool IsLinked() const { return next != nullptr; }
    void Unlink();
};

struct SpriteBone
{
    core::string name{kMemSprites};
    Vector3f position;
    Quaternionf rotation;
    float length = 0.0f;
    int32_t parentId = 0;

    static const char* GetTypeString() { return "SpriteBone"; }
    static constexpr bool kMayHoldReferences = false;
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(name, "name");
        transfer.Align();
        transfer.Transfer(position, "position");
        transfer.Transfer(rotation, "rotation");
        transfer.Transfer(length, "length");
        transfer.Transfer(parentId, "parentId");
    }
};

// What Sprite::GetBounds is asked for.
enum SpriteBoundsFlags : uint32_t
{
    kSpriteBoundsFlipX = 1u << 0,
    kSpriteBoundsFlipY = 1u << 1,
    kSpriteBoundsSymmetric = 1u << 2, // symmetric about the pivot: holds the sprite whichever way it flips
};

// The mesh a sprite is created with.
enum class SpriteMeshType : int32_t
{
    FullRect = 0,
    Tight = 1,
};

// What Sprite::Initialize is given beyond the rectangle, pivot, scale, extrude, mesh type and border.
struct SpriteCreationOptions
{
    // The mesh always comes from an outline (traced, or the custom one) with its points kept where they
    // fall; its boundary is the fallback physics shape.
    bool isPolygon = false;
    float tessellationDetail = -1.0f; // 1 keeps every outline point, 0 the fewest; negative: automatic
    // Paths in pixels about the rectangle's centre; null or empty: none.
    const dynamic_array<dynamic_array<Vector2f>>* customOutline = nullptr;
    const dynamic_array<dynamic_array<Vector2f>>* customPhysicsShape = nullptr;
    // Without a custom physics shape: trace one from the texture (or the polygon mesh).
    bool generateFallbackPhysicsShape = false;
    const dynamic_array<SecondarySpriteTexture>* secondaryTextures = nullptr; // null keeps the current ones
};

class Sprite final : public NamedObject
{
    QUARN_DECLARE_OBJECT(Sprite, NamedObject)
    // NamedObject's fields, "m_Rect", "m_Offset", "m_Border", "m_PixelsToUnits", "m_Pivot",
    // "m_Extrude", "m_IsPolygon", "m_RenderDataKey", "m_AtlasTags", "m_SpriteAtlas", "m_RD",
    // "m_PhysicsShape", "m_Bones".
    QUARN_DECLARE_TRANSFER_ENTRIES
public:
    Sprite(MemLabelId label, ObjectCreationMode mode);

    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void PreDestroyCleanup() override;

    // Fills the sprite from a texture: rectangle (pixels), normalised pivot, pixels-per-unit (0 or less
    // keeps the current value), extrude, mesh type and border (pixels). A tight mesh type on a readable
    // texture (and, without a custom outline, a rectangle of at least 32 x 32 pixels), or a polygon
    // sprite, gets the mesh of its outline, with the texture rectangle shrunk to what the outline
    // covers; any other gets the full-rectangle quad, the mesh type still recorded in the settings
    // word. A rectangle reaching outside the texture is cut to it, logged with the sprite's instance ID.
    void Initialize(Texture2D* texture, const Rectf& rect, const Vector2f& pivot, float pixelsPerUnit, uint32_t extrude,
                    SpriteMeshType meshType, const Vector4f& border, const SpriteCreationOptions& options = {});
    // The outline of the sprite's opaque area in units about the pivot (alpha above the tolerance; a
    // negative extrude takes the sprite's own); a polygon sprite answers its mesh's boundary.
    void GenerateFallbackPhysicsShape(uint8_t alphaTolerance, bool holeDetection,
                                      dynamic_array<dynamic_array<Vector2f>>& shape, int32_t extrude, float detail);

    SpriteRenderData& GetRenderData() { return m_RD; }
    const SpriteRenderData& GetRenderData() const { return m_RD; }
    // The render data's mesh with one added reference.
    SharedMeshData* AcquireSharedRenderData() const { return m_RD.AcquireSharedData(); }
    // False when the texture does not resolve (unless the render data draws without one); otherwise
    // texture coordinates are brought up to date and, with upload, the device buffers.
    bool PrepareRenderData(bool upload);
    bool IsRenderDataUpToDate() const { return !m_RD.AreUVsDirty() && !m_RD.AreBuffersDirty(); }

    // Local box, flipped and made symmetric as the SpriteBoundsFlags say.
    AABB GetBounds(uint32_t flags) const;
    Vector4f GetOuterUVs() const;
    Vector4f GetInnerUVs() const;
    Vector4f GetPadding() const;

    const Rectf& GetRect() const { return m_Rect; }
    const Vector2f& GetOffset() const { return m_Offset; }
    const Vector4f& GetBorder() const { return m_Border; }
    void SetBorder(const Vector4f& border) { m_Border = border; }
    float GetPixelsToUnits() const { return m_PixelsToUnits; }
    const Vector2f& GetPivot() const { return m_Pivot; }
    uint32_t GetExtrude() const { return m_Extrude; }
    bool IsPolygon() const { return m_IsPolygon; }
    const dynamic_array<dynamic_array<Vector2f>>& GetPhysicsShape() const { return m_PhysicsShape; }
    void SetPhysicsShape(const dynamic_array<dynamic_array<Vector2f>>& shape) { m_PhysicsShape = shape; }
    uint32_t GetSpriteID() const { return m_SpriteID; }

    // The rectangle's size in units.
    Vector2f GetSizeInUnits() const;

    // With late binding allowed, a sprite whose atlas does not resolve but that has atlas tags asks the
    // atlas manager for one (which queues a request when none is registered). Then, when the atlas
    // resolves and holds an entry for the render-data key, the entry's textures, rectangles, offsets,
    // UV transform, downscale and settings replace the render data's and both its dirty flags are set.
    // Answers the entry, or null.
    const SpriteAtlasData* ResolveAtlasRenderData(bool allowLateBinding);
    // Binds the sprite to the atlas (its instance ID), resolves the render data with late binding
    // allowed and tells every user.
    void BindToAtlas(int32_t atlasInstanceID);
    const std::pair<GUID, int64_t>& GetRenderDataKey() const { return m_RenderDataKey; }
    void SetRenderDataKey(const std::pair<GUID, int64_t>& key) { m_RenderDataKey = key; }
    const dynamic_array<core::string>& GetAtlasTags() const { return m_AtlasTags; }
    void SetAtlasTags(const dynamic_array<core::string>& tags) { m_AtlasTags = tags; }
    const PPtr<SpriteAtlas>& GetSpriteAtlas() const { return m_SpriteAtlas; }

    // Tells every user the sprite changed (after an edit of its fields or render data).
    void NotifyUsersChanged();
    // Links the node into the user list, after unlinking it from any list it is in.
    void AddUser(SpriteUserNode& node);
    int32_t GetUserCount() const;

protected:
    ~Sprite() override;

private:
    void ReleaseSpriteID();

    Rectf m_Rect;
    Vector2f m_Offset{0.0f, 0.0f};
    Vector4f m_Border{0.0f, 0.0f, 0.0f, 0.0f};
    float m_PixelsToUnits = 100.0f;
    Vector2f m_Pivot{0.0f, 0.0f};
    uint32_t m_Extrude = 0;
    bool m_IsPolygon = false;
    std::pair<GUID, int64_t> m_RenderDataKey{};
    dynamic_array<core::string> m_AtlasTags{kMemSprites};
    PPtr<SpriteAtlas> m_SpriteAtlas;
    SpriteRenderData m_RD;
    dynamic_array<dynamic_array<Vector2f>> m_PhysicsShape{kMemSprites};
    dynamic_array<SpriteBone> m_Bones{kMemSprites};
    SpriteUserNode m_Users; // the list's head
    uint32_t m_SpriteID = 0;
};

// Sprite IDs held by sprites (tests).
uint32_t GetSpriteIDsInUse();
