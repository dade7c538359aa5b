#pragma once
// The pool of texture IDs. The first ID handed out is 11 (lower IDs are never handed out); a freed ID
// waits in a queue and is handed out again only while more than 1024 freed IDs wait, so an ID freed
// now is not reused before 1024 other IDs were freed after it (whoever still held the old ID has
// long let it go). What an ID stands for lives in the resource-ID map (GfxResourceIDMap.h). The
// process has one pool (the TextureIdMap functions); tests make their own.
//
// Threads: any thread; every member takes the pool's lock.
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/GfxDevice/GfxResourceIDMap.h"
#include "Runtime/Utilities/HandleManager.h"

#include <cstdint>

class TextureIdPool
{
public:
    static constexpr uint32_t kFirstTextureID = 11;
    static constexpr uint32_t kReuseDelay = 1024;

    TextureIdPool();
    TextureIdPool(const TextureIdPool&) = delete;
    TextureIdPool& operator=(const TextureIdPool&) = delete;

    TextureID Allocate();
    // 0 is ignored.
    void Free(TextureID id);
    // IDs allocated and not freed.
    uint32_t GetLiveCount();

private:
    GfxResourceLock m_Lock;
    HandleManager m_Handles; // guarded by m_Lock
};

namespace TextureIdMap
{
// The process's pool: callable before the engine starts and after it stops (it is never destroyed).
TextureIdPool& GetPool();
TextureID Allocate();
void Free(TextureID id);
uint32_t GetLiveCount();
} // namespace TextureIdMap
