/*
 * Stores and looks up the render data an atlas holds for its sprites. Loading fills the map from
 * stored pairs, while AddRenderData fills it from code, and both use the key that the sprite
 * itself supplies. The hash and the key's equality decide which entry a sprite gets, so a sprite
 * whose key changes no longer finds its old entry.
 */
#include "Runtime/Renderers/2D/SpriteAtlas/SpriteAtlas.h"

#include "Runtime/Renderers/2D/Common/Sprite.h"

#include "Runtime/BaseClasses/ObjectDefines.h"
#include "Runtime/BaseClasses/Serialize/ObjectTransferEntriesImpl.h"
#include "Runtime/BaseClasses/Serialize/Transfer/IdentifierTransfer.h"
#include "Runtime/BaseClasses/Serialize/Transfer/MathTransfer.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Utilities/SpookyHash.h"

#include <algorithm>
#include <cstring>

// The render-data map is stored as a map: an array of {first, second} pairs. Reading empties it and
// inserts in stored order, so of two entries with one key the first stays.
template <> struct TransferValueTraits<SpriteAtlasRenderDataMap> : DefaultTransferTraits<SpriteAtlasRenderDataMap>
{
    // The mapped SpriteAtlasData holds texture references, so the map has to report that it may
    // hold some.
    static constexpr bool kMayHoldReferences = true;
    static constexpr size_t kMinimumStoredSize = 4;
    static const char* GetTypeString() { return CommonTypeName("map"); }
    template <class TransferFunction> static void Transfer(SpriteAtlasRenderDataMap& value, TransferFunction& transfer)
    {
        transfer.TransferMapField(value);
    }
};

QUARN_IMPLEMENT_OBJECT(SpriteAtlas, 687078895, "", TypeFlags::None)

uint32_t SpriteRenderDataKeyHash::operator()(const SpriteRenderDataKey& key) const noexcept
{
    // Both key parts are copied into one packed buffer, 16 GUID bytes and 8 identifier bytes, so
    // padding in the pair never reaches the hash and equal keys hash alike.
    uint8_t bytes[sizeof(key.first.data) + sizeof(key.second)];
    static_assert(sizeof(bytes) == 24);
    std::memcpy(bytes, key.first.data, sizeof(key.first.data));
    std::memcpy(bytes + sizeof(key.first.data), &key.second, sizeof(key.second));
    uint64_t hash1 = 0;
    uint64_t hash2 = 0;
    ComputeSpookyHash128(bytes, sizeof(bytes), hash1, hash2);
    // For example, the words 2, 1, 8 and 4 fold to 15.
    return static_cast<uint32_t>(hash1) ^ static_cast<uint32_t>(hash1 >> 32) ^ static_cast<uint32_t>(hash2) ^
           static_cast<uint32_t>(hash2 >> 32);
}

template <class TransferFunction> void SpriteAtlasData::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(texture, "texture");
    transfer.Transfer(alphaTexture, "alphaTexture");
    transfer.Transfer(textureRect, "textureRect");
    transfer.Transfer(textureRectOffset, "textureRectOffset");
    transfer.Transfer(atlasRectOffset, "atlasRectOffset");
    transfer.Transfer(uvTransform, "uvTransform");
    transfer.Transfer(downscaleMultiplier, "downscaleMultiplier");
    transfer.Transfer(settingsRaw, "settingsRaw");
}

QUARN_INSTANTIATE_TRANSFER(SpriteAtlasData)

template <class TransferFunction> void SpriteAtlas::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_PackedSprites, "m_PackedSprites");
    transfer.Transfer(m_PackedSpriteNamesToIndex, "m_PackedSpriteNamesToIndex");
    transfer.Align();
    transfer.Transfer(m_RenderDataMap, "m_RenderDataMap");
    transfer.Transfer(m_Tag, "m_Tag");
    transfer.Transfer(m_IsVariant, "m_IsVariant");
    // The single flag byte before this leaves the stream unaligned.
    transfer.Align();
}

QUARN_IMPLEMENT_TRANSFER_ENTRIES(SpriteAtlas)

SpriteAtlas::SpriteAtlas(MemLabelId label, ObjectCreationMode mode)
    : NamedObject(label, mode), m_RenderDataMap(label), m_Tag(label)
{
}

// The result points at the map's own value, so a later AddRenderData for the same key changes what
// the caller sees.
const SpriteAtlasData* SpriteAtlas::FindRenderData(const Sprite& sprite) const
{
    return m_RenderDataMap.find_value(sprite.GetRenderDataKey());
}

void SpriteAtlas::AddRenderData(const Sprite& sprite, const SpriteAtlasData& data)
{
    // The insert leaves an existing entry as it was, so replacing it takes the assignment below.
    auto [entry, added] = m_RenderDataMap.insert(sprite.GetRenderDataKey(), data);
    if (!added)
        entry->second = data;
    // The search is by sprite, not by key: two sprites sharing one key are both listed but share
    // the entry added last. Sprites and names grow together, so equal positions belong together; a
    // name is the one the sprite had when first added.
    const PPtr<Sprite> packed(&sprite);
    if (std::find(m_PackedSprites.begin(), m_PackedSprites.end(), packed) == m_PackedSprites.end())
    {
        m_PackedSprites.push_back(packed);
        m_PackedSpriteNamesToIndex.emplace_back(sprite.GetName(), kMemDynamicArray);
    }
}
