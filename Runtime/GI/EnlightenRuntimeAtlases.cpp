// The runtime manager's output atlases: one record per atlas of the scene mapping, the rectangle of a
// system handed to the kit, readiness, upload of what changed and release.
#include "Runtime/GI/EnlightenRuntimeManager.h"

#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/GI/GIRuntimeTextures.h"
#include "Runtime/Graphics/EnlightenSceneMapping.h"
#include "Runtime/Graphics/LightmapSettings.h"
#include "Runtime/Graphics/Image/TextureFormat.h"
#include "Runtime/Graphics/SharedTextureData.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Logging/ErrorMacros.h"
#include "Runtime/Utilities/SpookyHash.h"

#include <algorithm>
#include <cstring>

namespace
{
// Serves both as the kind asked for by the kit and as the index of that texture in an atlas
// record.
constexpr int32_t kDirectionalityKind = 1;

// Records keep instance IDs, with 0 for no texture, so callers must be ready for null.
Texture2D* TextureOf(int32_t instanceID)
{
    return instanceID == 0 ? nullptr : DynamicObjectCast<Texture2D>(InstanceIDToObject(instanceID));
}

int32_t KindFormat(int32_t kind)
{
    return kind == 0 ? GetGITextureFormat() : kTexFormatRGBA32;
}

// Creates the record's texture i when it has none.
void EnsureAtlasTexture(AtlasRecord& record, int32_t index, int32_t size)
{
    // An existing texture is kept whatever size is asked for; the size counts only at creation.
    if (record.textures[index] != 0)
        return;
    // Index 0 is the irradiance texture; any other index, the RGBX copy included, is built as a
    // directionality texture.
    const int32_t kind = index == 0 ? static_cast<int32_t>(GITextureKind::Irradiance)
                                    : static_cast<int32_t>(GITextureKind::Directionality);
    Texture2D* texture = BuildSystemTexture(size, size, kind, nullptr);
    // A failed build leaves 0 here, so the next call tries again.
    record.textures[index] = texture == nullptr ? 0 : texture->GetInstanceID();
    // Dirty makes the next UploadChangedAtlases pick the texture up. Until then
    // AreOutputTexturesReady does not count it as ready.
    record.dirty[index].store(true);
    record.valid[index] = false;
}

// Copies the system's RGBX texture into the atlas copy at its offset, clipped to the atlas.
bool CopyRGBXTexture(Texture2D& target, const Geo::GeoRGBXTexture* source, int32_t offsetX, int32_t offsetY)
{
    SharedTextureData* data = target.GetTextureDataForWrite();
    if (data == nullptr)
        return false;
    // A system without RGBX texels is no failure: the atlas keeps what it had. False means only
    // that the target has no writable data.
    if (source == nullptr || source->GetTexels() == nullptr)
        return true;
    const int32_t size = data->GetWidth();
    const int32_t bytes = GetTextureFormatBytesPerPixel(data->GetFormat());
    for (int32_t y = 0; y < source->GetHeight(); ++y)
        for (int32_t x = 0; x < source->GetWidth(); ++x)
        {
            const int32_t tx = offsetX + x;
            const int32_t ty = offsetY + y;
            // With offset 6, a source 4 wide and an atlas 8 wide, columns 0 and 1 land on 6 and 7,
            // and columns 2 and 3 are skipped.
            if (tx < 0 || ty < 0 || tx >= size || ty >= data->GetHeight())
                continue;
            const uint32_t texel = source->GetTexels()[static_cast<size_t>(y) * source->GetWidth() + x];
            // Writes at most the four bytes of a texel; a narrower format gets only the first of
            // them.
            std::memcpy(data->GetData() + (static_cast<size_t>(ty) * size + tx) * bytes, &texel,
                        std::min<size_t>(sizeof(texel), static_cast<size_t>(bytes)));
        }
    return true;
}
} // namespace

// The pitch spans the whole atlas, not the system's rectangle: an atlas 512 wide at 4 bytes per
// pixel gives 2048. Zero means the system has no atlas.
int32_t EnlightenRuntimeManager::GetAtlasRowPitch(const Hash128& guid, int32_t kind,
                                                  const EnlightenSceneMapping& mapping) const
{
    const EnlightenSystemAtlasInformation* atlas = mapping.FindSystemAtlasByInputHash(guid);
    return atlas == nullptr ? 0 : atlas->atlasSize * GetTextureFormatBytesPerPixel(KindFormat(kind));
}

// Returns the address of the system's first pixel inside the shared atlas, creating the record and
// its textures on first use. The record is attached to the system before the later checks, so a
// null result does not mean that the system has none.
void* EnlightenRuntimeManager::GetAtlasPixelPointer(const Hash128& guid, AtlasedSystem& system, int32_t kind,
                                                    const EnlightenSceneMapping& mapping)
{
    const EnlightenSystemInformation* info = mapping.FindSystemByInputHash(guid);
    const EnlightenSystemAtlasInformation* atlas = mapping.GetSystemAtlas(info);
    // The uses of info further down rely on a non-null atlas implying that the system was found.
    if (atlas == nullptr)
    {
        system.SetAtlasRecord(nullptr);
        return nullptr;
    }
    auto found = m_Atlases.find(atlas->atlasHash);
    if (found == m_Atlases.end())
        found = m_Atlases.emplace(atlas->atlasHash, std::make_unique<AtlasRecord>()).first;
    else
        found->second->refCount.fetch_add(1);
    AtlasRecord& record = *found->second;
    system.SetAtlasRecord(&record);
    EnsureAtlasTexture(record, kind, atlas->atlasSize);
    const RadiosityData* data = m_DataManager.FindSystemData(info->radiositySystemHash);
    // Directionality also needs the RGBX copy, which is filled from the loaded system data and not
    // by the solver. It is marked valid right here, since UploadChangedAtlases takes validity from
    // the status of the first two textures only.
    if (kind == kDirectionalityKind)
    {
        EnsureAtlasTexture(record, static_cast<int32_t>(AtlasTexture::RGBXCopy), atlas->atlasSize);
        Texture2D* copy = TextureOf(record.textures[static_cast<int32_t>(AtlasTexture::RGBXCopy)]);
        if (copy == nullptr ||
            !CopyRGBXTexture(*copy, data == nullptr ? nullptr : data->rgbxTexture, info->atlasOffsetX, info->atlasOffsetY))
            return nullptr;
        record.dirty[static_cast<int32_t>(AtlasTexture::RGBXCopy)].store(true);
        record.valid[static_cast<int32_t>(AtlasTexture::RGBXCopy)] = true;
    }
    Texture2D* texture = TextureOf(record.textures[kind]);
    SharedTextureData* pixels = texture == nullptr ? nullptr : texture->GetTextureDataForWrite();
    if (pixels == nullptr)
        return nullptr;
    const int32_t format = pixels->GetFormat() > 0 ? pixels->GetFormat() : kTexFormatARGB32;
    const int32_t bytes = GetTextureFormatBytesPerPixel(format);
    // The kit writes the system's whole output from the pointer on: it must lie inside the atlas.
    int32_t width = 0;
    int32_t height = 0;
    // The sums are widened to 64 bits so that a large offset cannot overflow. In an atlas 128
    // wide, a 32-wide output fits at offset 96 and is refused at 97.
    if (data == nullptr || !Enlighten::GetOutputSize(data->radiosityCore, 0, width, height) ||
        info->atlasOffsetX < 0 || info->atlasOffsetY < 0 ||
        static_cast<int64_t>(info->atlasOffsetX) + width > pixels->GetWidth() ||
        static_cast<int64_t>(info->atlasOffsetY) + height > pixels->GetHeight())
        return nullptr;
    // For an atlas of 128 at 4 bytes per pixel a row is 512 bytes, so offset (16, 2) lies 2 * 512
    // + 16 * 4 = 1088 bytes in.
    const size_t rowBytes = static_cast<size_t>(atlas->atlasSize) * static_cast<size_t>(bytes);
    return pixels->GetData() + static_cast<size_t>(info->atlasOffsetY) * rowBytes +
           static_cast<size_t>(info->atlasOffsetX) * static_cast<size_t>(bytes);
}

// Goes from the hash to the kit's item, from its GUID to the live system and from there to the
// attached record. A gap anywhere on that path, or an index out of range, gives null.
Texture2D* EnlightenRuntimeManager::GetSystemAtlasTexture(const Hash128& hash, int32_t index)
{
    const KitItem* item = m_KitSystems.Find(hash);
    if (item == m_KitSystems.end() || index < 0 || index >= kAtlasTextureCount)
        return nullptr;
    const auto system = m_SystemByGuid.find(item->guid);
    if (system == m_SystemByGuid.end() || system->second->GetAtlasRecord() == nullptr)
        return nullptr;
    return TextureOf(system->second->GetAtlasRecord()->textures[index]);
}

// Systems without a record and textures never created are passed over, so with nothing to wait for
// the answer is true.
bool EnlightenRuntimeManager::AreOutputTexturesReady()
{
    for (const auto& [guid, system] : m_SystemByGuid)
    {
        const AtlasRecord* record = system->GetAtlasRecord();
        if (record == nullptr)
            continue;
        for (int32_t i = 0; i < kAtlasTextureCount; ++i)
        {
            // In lightmaps mode 0 the directionality texture is not waited for.
            if (record->textures[i] == 0 || (i == kDirectionalityKind && m_LightmapsMode == 0))
                continue;
            // Dirty means changed but not yet uploaded; not valid means that the last upload found
            // a status of zero, or that none has happened yet.
            if (record->dirty[i].load() || !record->valid[i])
                return false;
        }
    }
    return true;
}

void EnlightenRuntimeManager::ReleaseAtlasTextures(AtlasRecord& record)
{
    // With references left, the error is raised and the textures and their IDs stay untouched.
    QUARN_FAIL_RETURN_VOID_IF(record.refCount.load() > 0,
                              "Attempting to release atlas texture that is in use. Cannot release texture.");
    for (int32_t& id : record.textures)
    {
        if (Texture2D* texture = TextureOf(id))
            DestroySingleObject(texture);
        // Zero lets EnsureAtlasTexture build a new texture if the record is used again.
        id = 0;
    }
}

bool EnlightenRuntimeManager::UploadChangedAtlases()
{
    bool any = false;
    for (auto& [hash, record] : m_Atlases)
        for (int32_t i = 0; i < kAtlasTextureCount; ++i)
        {
            // Reads and clears the flag in one atomic step ahead of the upload, so a change
            // flagged during the upload is kept for the next call.
            if (!record->dirty[i].exchange(false))
                continue;
            any = true;
            if (i < 2)
                record->valid[i] = record->status[i].load() != 0;
            if (Texture2D* texture = TextureOf(record->textures[i]))
                texture->Apply(false, false);
        }
    if (any)
        ++m_OutputVersion;
    return any;
}

void EnlightenRuntimeManager::ReleaseUnusedAtlases()
{
    for (auto it = m_Atlases.begin(); it != m_Atlases.end();)
    {
        // Both counts must be zero: a pending use keeps the atlas even when no reference is left.
        if (it->second->refCount.load() == 0 && it->second->pendingUses.load() == 0)
        {
            // Comes before the erase because the texture IDs are lost with the record.
            ReleaseAtlasTextures(*it->second);
            it = m_Atlases.erase(it);
        }
        else
            ++it;
    }
}

Hash128 EnlightenRuntimeManager::GetRuntimeTextureKey(const Hash128& hash, int32_t kind) const
{
    uint64_t seeds[2] = {hash.halves[0], hash.halves[1]};
    const uint32_t kindWord = static_cast<uint32_t>(kind);
    // The seeds are both input and result, so each call mixes its data into the hash so far.
    ComputeSpookyHash128(&kindWord, sizeof(kindWord), seeds[0], seeds[1]);
    // Kinds 1 and 2 get a new key when the albedo version moves, kinds 3, 4 and 7 when the output
    // version does. For other kinds the key depends on hash and kind alone.
    if (kind == 1 || kind == 2)
        ComputeSpookyHash128(&m_AlbedoVersion, sizeof(m_AlbedoVersion), seeds[0], seeds[1]);
    else if (kind == 3 || kind == 4 || kind == 7)
        ComputeSpookyHash128(&m_OutputVersion, sizeof(m_OutputVersion), seeds[0], seeds[1]);
    Hash128 key;
    key.halves[0] = seeds[0];
    key.halves[1] = seeds[1];
    return key;
}

// The key comes from the caller's hash, while the job names the system by the GUID of the kit's
// item. An unknown hash or absent lightmap settings give null before any job is run.
Texture2D* EnlightenRuntimeManager::CreateRuntimeTexture(const Hash128& hash, int32_t kind)
{
    const KitItem* item = m_KitSystems.Find(hash);
    LightmapSettings* settings = GetLightmapSettingsPtr();
    if (item == m_KitSystems.end() || settings == nullptr)
        return nullptr;
    RuntimeTextureJob job;
    job.kind = kind;
    job.key = GetRuntimeTextureKey(hash, kind);
    job.systemGuid = item->guid;
    return RunRuntimeTextureJob(job, *this, settings->GetEnlightenSceneMapping());
}
