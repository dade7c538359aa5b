/*
 * Keeps shadow maps in an ordered map keyed by light, where find, store and release accept a null
 * cache and then do nothing.
 */
#include "Runtime/Shadows/PersistentShadowMaps.h"

#include "Runtime/Allocator/AllocationFunctions.h"
#include "Runtime/Graphics/RenderBufferManager.h"

PersistentShadowMaps* CreatePersistentShadowMaps()
{
    return QUARN_NEW(PersistentShadowMaps, kMemShadow);
}

void DestroyPersistentShadowMaps(PersistentShadowMaps* cache)
{
    if (cache != nullptr)
        QUARN_DELETE(cache, kMemShadow);
}

void ReleasePersistentShadowMaps(PersistentShadowMaps* cache)
{
    if (cache == nullptr)
        return;
    RenderBufferManager* manager = GetRenderBufferManager();
    for (auto& [id, entry] : cache->entries)
        if (entry.texture != nullptr && manager != nullptr)
            manager->ReleaseTempBuffer(entry.texture);
    // The entries hold plain pointers, so they go together with the textures; otherwise a later
    // find could return a texture already given back.
    cache->entries.clear();
}

PersistentShadowMapEntry* FindPersistentShadowMap(PersistentShadowMaps* cache, int32_t lightInstanceID)
{
    if (cache == nullptr)
        return nullptr;
    // The search stops at the first key not below the ID: with keys 3 and 7, looking for 5 lands
    // on 7, hence the key comparison.
    auto at = cache->entries.lower_bound(lightInstanceID);
    return at != cache->entries.end() && at->first == lightInstanceID ? &at->second : nullptr;
}

void StorePersistentShadowMap(PersistentShadowMaps* cache, const PersistentShadowMapEntry& entry, int32_t lightInstanceID)
{
    if (cache != nullptr)
        cache->entries.emplace(lightInstanceID, entry);
}
