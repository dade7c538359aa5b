#include "Runtime/GfxDevice/TextureIdMap.h"

#include "Runtime/Threads/Primitives/Mutex.h"

#include <unordered_map>

namespace TextureIdMapCpp
{
// Built on first use and never destroyed: textures may give IDs back during static destruction.
struct Pool
{
    Mutex lock;
    uint32_t next = 1;
    uint32_t live = 0;
    std::unordered_map<uint32_t, void*> natives; // guarded by lock
};

Pool& GetPool()
{
    static Pool* pool = new Pool();
    return *pool;
}
} // namespace TextureIdMapCpp

namespace TextureIdMap
{
TextureID Allocate()
{
    TextureIdMapCpp::Pool& pool = TextureIdMapCpp::GetPool();
    Mutex::AutoLock lock(pool.lock);
    ++pool.live;
    return TextureID(pool.next++);
}

void Free(TextureID id)
{
    if (!id.IsValid())
        return;
    TextureIdMapCpp::Pool& pool = TextureIdMapCpp::GetPool();
    Mutex::AutoLock lock(pool.lock);
    pool.natives.erase(id.m_ID);
    if (pool.live > 0)
        --pool.live;
}

uint32_t GetLiveCount()
{
    TextureIdMapCpp::Pool& pool = TextureIdMapCpp::GetPool();
    Mutex::AutoLock lock(pool.lock);
    return pool.live;
}

void* GetNativeTexture(TextureID id)
{
    TextureIdMapCpp::Pool& pool = TextureIdMapCpp::GetPool();
    Mutex::AutoLock lock(pool.lock);
    const auto it = pool.natives.find(id.m_ID);
    return it != pool.natives.end() ? it->second : nullptr;
}

void SetNativeTexture(TextureID id, void* native)
{
    if (!id.IsValid())
        return;
    TextureIdMapCpp::Pool& pool = TextureIdMapCpp::GetPool();
    Mutex::AutoLock lock(pool.lock);
    if (native == nullptr)
        pool.natives.erase(id.m_ID);
    else
        pool.natives[id.m_ID] = native;
}

void ClearNativeTextures()
{
    TextureIdMapCpp::Pool& pool = TextureIdMapCpp::GetPool();
    Mutex::AutoLock lock(pool.lock);
    pool.natives.clear();
}
} // namespace TextureIdMap
