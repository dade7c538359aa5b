#pragma once
// A graphics buffer as the device hands it out: the description it was made from; each device
// keeps its own data behind it. Made and released only through its device.
#include <cstdint>

enum GfxBufferTarget : uint32_t
{
    kGfxBufferTargetVertex = 1,
    kGfxBufferTargetIndex = 2,
};

enum GfxBufferMode : uint32_t
{
    kGfxBufferModeImmutable = 0,
    kGfxBufferModeDynamic = 1, // rewritten by the CPU often, mapped for writing
};

struct GfxBufferDesc
{
    uint32_t size = 0; // bytes
    uint32_t target = 0;
    uint32_t mode = 0;
    uint32_t stride = 0;
    friend bool operator==(const GfxBufferDesc&, const GfxBufferDesc&) = default;
};

class GfxBuffer
{
public:
    explicit GfxBuffer(const GfxBufferDesc& desc) : m_Desc(desc) {}
    virtual ~GfxBuffer() = default;
    const GfxBufferDesc& GetDesc() const { return m_Desc; }
    uint32_t GetSize() const { return m_Desc.size; }

private:
    GfxBufferDesc m_Desc;
};
