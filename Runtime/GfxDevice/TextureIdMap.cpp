#include "Runtime/GfxDevice/TextureIdMap.h"

#include "Runtime/Allocator/AllocationFunctions.h"

TextureIdPool::TextureIdPool()
{
    m_Handles.SetReuseDelay(kReuseDelay);
}

TextureID TextureIdPool::Allocate()
{
    GfxResourceLock::AutoLock lock(m_Lock);
    return TextureID(m_Handles.Allocate() + kFirstTextureID);
}

void TextureIdPool::Free(TextureID id)
{
    if (!id.IsValid())
        return;
    GfxResourceLock::AutoLock lock(m_Lock);
    // An ID below the first wraps to a handle never issued, which the handle manager refuses.
    m_Handles.Free(id.m_ID - kFirstTextureID);
}

uint32_t TextureIdPool::GetLiveCount()
{
    GfxResourceLock::AutoLock lock(m_Lock);
    return m_Handles.GetHandleCount() - m_Handles.GetFreeCount();
}

namespace TextureIdMap
{
TextureIdPool& GetPool()
{
    // Never destroyed: textures may give IDs back during static destruction.
    static TextureIdPool* pool = QUARN_NEW(TextureIdPool, kMemGfxDevice);
    return *pool;
}

TextureID Allocate()
{
    return GetPool().Allocate();
}

void Free(TextureID id)
{
    GetPool().Free(id);
}

uint32_t GetLiveCount()
{
    return GetPool().GetLiveCount();
}
} // namespace TextureIdMap
