#pragma once
// The process-wide pool of texture IDs and the map from an ID to the native texture a device
// registered under it. IDs count up from 1 under a lock; a freed ID is not handed out again, and the
// pool counts the IDs still out, so shutdown can tell that every owner gave its IDs back.
//
// Threads: any thread; every member takes the pool's lock.
#include "Runtime/GfxDevice/GfxDeviceTypes.h"

#include <cstdint>

namespace TextureIdMap
{
// Callable before the engine starts and after it stops (the pool lives for the whole process).
TextureID Allocate();
// Returns an ID to the pool and forgets its native texture; 0 is ignored.
void Free(TextureID id);
// IDs allocated and not freed.
uint32_t GetLiveCount();

// The native texture registered under the ID (null when none).
void* GetNativeTexture(TextureID id);
void SetNativeTexture(TextureID id, void* native);
// Forgets every native texture (the device's shutdown); the IDs stay allocated.
void ClearNativeTextures();
} // namespace TextureIdMap
