#pragma once
// A graphics device for tests: buffers are plain heap memory (so the sanitizer sees writes past a
// mapped buffer), and every misuse a real API would reject is counted: mapping a mapped buffer,
// unmapping an unmapped one, releasing a mapped one, touching a released one.
#include "Runtime/GfxDevice/GfxDevice.h"

#include <memory>
#include <set>
#include <vector>

class RecordingGfxDevice : public GfxDevice
{
public:
    struct Buffer : GfxBuffer
    {
        explicit Buffer(const GfxBufferDesc& desc) : GfxBuffer(desc), bytes(desc.size) {}
        std::vector<unsigned char> bytes;
        bool mapped = false;
        bool initialised = false;
    };

    RecordingGfxDevice() { SetSupportsPreMappedBuffers(true); }
    ~RecordingGfxDevice() override
    {
        NotifyShutdown();
        for (GfxBuffer* buffer : m_Live)
            delete buffer;
    }

    GfxBuffer* CreateBuffer(const GfxBufferDesc& desc) override
    {
        ++created;
        Buffer* buffer = new Buffer(desc);
        m_Live.insert(buffer);
        return buffer;
    }
    void UpdateBuffer(GfxBuffer* buffer, const void* data) override
    {
        if (Buffer* b = Find(buffer))
            b->initialised = true;
    }
    void* MapBufferForWriting(GfxBuffer* buffer) override
    {
        Buffer* b = Find(buffer);
        if (b == nullptr)
            return nullptr;
        ++maps;
        if (b->mapped)
            ++misuses; // a real API refuses to map a mapped buffer
        b->mapped = true;
        return b->bytes.data();
    }
    void UnmapBuffer(GfxBuffer* buffer) override
    {
        Buffer* b = Find(buffer);
        if (b == nullptr)
            return;
        ++unmaps;
        if (!b->mapped)
            ++misuses;
        b->mapped = false;
    }
    void ReleaseBuffer(GfxBuffer* buffer) override
    {
        Buffer* b = Find(buffer);
        if (b == nullptr)
            return;
        ++released;
        if (b->mapped)
            ++misuses;
        m_Live.erase(b);
        delete b;
    }

    // The shutdown callbacks, as the device's destruction runs them.
    void NotifyShutdownForTest() { NotifyShutdown(); }

    size_t LiveCount() const { return m_Live.size(); }
    bool IsLive(const GfxBuffer* buffer) const { return m_Live.count(const_cast<GfxBuffer*>(buffer)) != 0; }
    bool IsMapped(const GfxBuffer* buffer) const
    {
        return IsLive(buffer) && static_cast<const Buffer*>(buffer)->mapped;
    }

    int created = 0;
    int released = 0;
    int maps = 0;
    int unmaps = 0;
    int misuses = 0;

private:
    Buffer* Find(GfxBuffer* buffer)
    {
        auto it = m_Live.find(buffer);
        if (it == m_Live.end())
        {
            ++misuses; // a released or foreign buffer
            return nullptr;
        }
        return static_cast<Buffer*>(*it);
    }

    std::set<GfxBuffer*> m_Live;
};
