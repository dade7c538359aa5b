#pragma once
// Test support: a graphics device set for the scope with the caps dynamic fonts upload their glyph
// textures under (textures up to 16384 a side, any size, every format usage, updates through
// images); at its end the caps are reset and the device before is set again. Main thread.
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"

#include <cstdint>

class GlyphUploadDeviceScope
{
public:
    explicit GlyphUploadDeviceScope(GfxDevice& device) : m_Previous(GetUncheckedGfxDevice())
    {
        SetGfxDevice(&device);
        GraphicsCaps& caps = GetGraphicsCaps();
        caps.m_MaxTextureSize = 16384;
        caps.m_NPOTSupport = 2;
        caps.m_UpdatesTexturesThroughImage = true;
        for (uint32_t& usages : caps.m_FormatUsages)
            usages = ~0u;
    }
    ~GlyphUploadDeviceScope()
    {
        GetGraphicsCaps().Reset();
        SetGfxDevice(m_Previous);
    }
    GlyphUploadDeviceScope(const GlyphUploadDeviceScope&) = delete;
    GlyphUploadDeviceScope& operator=(const GlyphUploadDeviceScope&) = delete;

private:
    GfxDevice* m_Previous;
};
