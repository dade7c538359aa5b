/*
 * Reuses released buffers by linear search and asks the device for a new one only on a miss.
 */
#include "Runtime/GfxDevice/GfxBufferCache.h"

#include "Runtime/GfxDevice/GfxDevice.h"

GfxBuffer* GfxBufferCache::Acquire(const GfxBufferDesc& desc)
{
    for (size_t i = 0; i < m_Free.size(); ++i)
    {
        // All description fields must match, so a free 256-byte buffer does not serve a 200-byte
        // request.
        if (m_Free[i]->GetDesc() == desc)
        {
            GfxBuffer* buffer = m_Free[i];
            m_Free.erase(m_Free.begin() + i);
            return buffer;
        }
    }
    GfxBuffer* buffer = m_Device.CreateBuffer(desc);
    if (buffer != nullptr)
        m_Device.UpdateBuffer(buffer, nullptr);
    return buffer;
}

void GfxBufferCache::Release(GfxBuffer* buffer)
{
    if (buffer != nullptr)
        m_Free.push_back(buffer);
}

void GfxBufferCache::Clear()
{
    for (GfxBuffer* buffer : m_Free)
        m_Device.ReleaseBuffer(buffer);
    m_Free.clear();
}
