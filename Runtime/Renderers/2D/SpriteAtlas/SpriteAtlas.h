#pragma once
// SpriteAtlas (class ID 687078895): a texture that many sprites were packed into, and for each of them,
// under the sprite's render-data key, the render data that replaces the sprite's own (the atlas
// texture, the sprite's rectangle in it, its offsets, UV transform, downscale and settings word). Its
// tag is what sprites list in their atlas tags; the atlas manager binds sprites to registered atlases by
// it. Loading an atlas does not register it.
//
// Threads: main thread.
#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Core/Containers/String.h"
#include "Runtime/Core/Containers/hash_map.h"
#include "Runtime/Math/Rectf.h"
#include "Runtime/Math/Vector2f.h"
#include "Runtime/Math/Vector4f.h"
#include "Runtime/Utilities/GUID.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>
#include <utility>

class Sprite;
class Texture2D;

// What a sprite's render data takes from the atlas (the fields of SpriteRenderData of the same names).
struct SpriteAtlasData
{
    PPtr<Texture2D> texture;
    PPtr<Texture2D> alphaTexture;
    Rectf textureRect;
    Vector2f textureRectOffset{0.0f, 0.0f};
    Vector2f atlasRectOffset{0.0f, 0.0f};
    Vector4f uvTransform{0.0f, 0.0f, 0.0f, 0.0f};
    float downscaleMultiplier = 1.0f;
    uint32_t settingsRaw = 0;

    static const char* GetTypeString() { return "SpriteAtlasData"; }
    static constexpr bool kMayHoldReferences = true;
    template <class TransferFunction> void Transfer(TransferFunction& transfer);
};

// A sprite's render-data key: its packing GUID and a 64-bit local identifier.
using SpriteRenderDataKey = std::pair<GUID, int64_t>;

// The 24 key bytes' 128-bit SpookyHash (seeds 0), its four 32-bit words folded by XOR.
struct SpriteRenderDataKeyHash
{
    uint32_t operator()(const SpriteRenderDataKey& key) const noexcept;
};

using SpriteAtlasRenderDataMap = core::hash_map<SpriteRenderDataKey, SpriteAtlasData, SpriteRenderDataKeyHash>;

class SpriteAtlas final : public NamedObject
{
    QUARN_DECLARE_OBJECT(SpriteAtlas, NamedObject)
    // NamedObject's fields, "m_PackedSprites", "m_PackedSpriteNamesToIndex", "m_RenderDataMap", "m_Tag",
    // "m_IsVariant".
    QUARN_DECLARE_TRANSFER_ENTRIES
public:
    SpriteAtlas(MemLabelId label, ObjectCreationMode mode);

    void AwakeFromLoad(AwakeFromLoadMode mode) override {}
    void CheckConsistency() override {}
    void Reset() override {}

    // The entry stored under the sprite's render-data key, or null.
    const SpriteAtlasData* FindRenderData(const Sprite& sprite) const;
    bool CanBindTo(const Sprite& sprite) const { return FindRenderData(sprite) != nullptr; }

    const core::string& GetTag() const { return m_Tag; }
    void SetTag(const char* tag) { m_Tag = tag; }
    bool IsVariant() const { return m_IsVariant; }
    // Adds or replaces the entry of a key, and lists the sprite among the packed ones when it is new.
    void AddRenderData(const Sprite& sprite, const SpriteAtlasData& data);
    const SpriteAtlasRenderDataMap& GetRenderDataMap() const { return m_RenderDataMap; }
    const dynamic_array<PPtr<Sprite>>& GetPackedSprites() const { return m_PackedSprites; }
    const dynamic_array<core::string>& GetPackedSpriteNames() const { return m_PackedSpriteNamesToIndex; }

protected:
    ~SpriteAtlas() override = default;

private:
    SpriteAtlasRenderDataMap m_RenderDataMap;
    dynamic_array<PPtr<Sprite>> m_PackedSprites{kMemDynamicArray};
    dynamic_array<core::string> m_PackedSpriteNamesToIndex{kMemDynamicArray};
    core::string m_Tag;
    bool m_IsVariant = false;
};
