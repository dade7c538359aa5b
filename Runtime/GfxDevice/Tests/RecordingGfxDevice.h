#pragma once
// A graphics device for tests: the null device with its buffers in plain heap memory (so the
// sanitizer sees writes past a written range), and every misuse a real API would reject is counted:
// beginning a write on a buffer being written, ending a write that did not begin, releasing a
// buffer being written, touching a released one.
#include "Runtime/GfxDevice/null/GfxDeviceNull.h"

#include <cstring>
#include <memory>
#include <set>
#include <vector>

class RecordingGfxDevice : public GfxDeviceNull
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
    void SetBufferData(GfxBuffer* buffer, const void* data, size_t size) override
    {
        if (Buffer* b = Find(buffer))
        {
            if (data != nullptr)
                memcpy(b->bytes.data(), data, size < b->bytes.size() ? size : b->bytes.size());
            b->initialised = true;
        }
    }
    void UpdateBuffer(GfxBuffer* buffer, const void* data) override
    {
        if (Buffer* b = Find(buffer))
            b->initialised = true;
    }
    void* BeginBufferWrite(GfxBuffer* buffer, size_t offset, size_t size) override
    {
        Buffer* b = Find(buffer);
        if (b == nullptr)
            return nullptr;
        ++maps;
        if (b->mapped)
            ++misuses; // a real API refuses to map a mapped buffer
        b->mapped = true;
        if (offset > b->bytes.size() || size > b->bytes.size() - offset)
            ++misuses;
        return b->bytes.data() + offset;
    }
    void EndBufferWrite(GfxBuffer* buffer, size_t) override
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
