#pragma once
// The shadow maps one camera drew during its current render, keyed by the light's owner instance ID, so
// that a later pass of the same render (another eye, the transparent run) reuses a light's map instead
// of drawing it again. The camera makes the cache with itself, empties it (returning the textures to
// the render-buffer manager) in its clean-up after rendering, and destroys it with itself.
// Threads: main thread only.
#include "Runtime/Allocator/LabelAllocator.h"
#include "Runtime/Math/Matrix4x4f.h"
#include "Runtime/Math/Vector4f.h"

#include <cstdint>
#include <functional>
#include <map>

class RenderTexture;

struct PersistentShadowMapEntry
{
    RenderTexture* texture = nullptr; // the map, or the screen-space mask kept for the light
    Matrix4x4f worldToShadow[4];
    float splitDistances[5] = {};
    Vector4f splitSpheres[4]; // centre xyz, squared radius w
    int32_t cascadeCount = 0;
    bool screenSpace = false; // texture is the light's screen-space mask
};

class PersistentShadowMaps
{
public:
    using Map = std::map<int32_t, PersistentShadowMapEntry, std::less<int32_t>,
                         LabelAllocator<std::pair<const int32_t, PersistentShadowMapEntry>>>;
    Map entries{std::less<int32_t>(), Map::allocator_type(kMemShadow)};
};

PersistentShadowMaps* CreatePersistentShadowMaps();
// Null is allowed. The textures are not released here: the clean-up before did.
void DestroyPersistentShadowMaps(PersistentShadowMaps* cache);
// Every set texture back to the render-buffer manager, in key order, then empty.
void ReleasePersistentShadowMaps(PersistentShadowMaps* cache);
PersistentShadowMapEntry* FindPersistentShadowMap(PersistentShadowMaps* cache, int32_t lightInstanceID);
// A copy under the ID; an ID already present keeps its first entry.
void StorePersistentShadowMap(PersistentShadowMaps* cache, const PersistentShadowMapEntry& entry, int32_t lightInstanceID);
