#pragma once
// Stands in for the platform's display connection as far as its Metal surface goes: InitRendering
// makes the main display's surface once over a Metal device, with its display layer and two command
// queues (the frame's work and the drawables' presents); each frame hands out one drawable, whose
// texture is a layer texture of the display's size. Left out: other displays, resizing, vsync.
//
// Threads: main thread, or the thread that owns the graphics device once it runs.
#include "StandIns/Metal/MetalDevice.h"

struct QuarnDisplaySurfaceMTL
{
    MTLDisplayLayer* layer = nullptr;
    MTLCommandQueue* commandQueue = nullptr;         // the frame's command buffers
    MTLCommandQueue* drawableCommandQueue = nullptr; // the drawables' presents
    MTLDrawable* drawable = nullptr;                 // the frame's, once acquired (the layer holds it)
    uint32_t width = 0;
    uint32_t height = 0;
};

class MetalDisplay
{
public:
    MetalDisplay(uint32_t width, uint32_t height) : m_Width(width), m_Height(height) {}
    ~MetalDisplay() { DestroyRendering(); }
    MetalDisplay(const MetalDisplay&) = delete;
    MetalDisplay& operator=(const MetalDisplay&) = delete;

    // Nothing when the surface exists; otherwise makes it over the device (retained by the layer).
    void InitRendering(MTLDevice& device);
    // Null before InitRendering.
    QuarnDisplaySurfaceMTL* GetSurfaceMTL() { return m_Surface.layer != nullptr ? &m_Surface : nullptr; }
    // The frame's drawable texture: the same one until EndFrame; null without a surface.
    MTLTexture* AcquireDrawableTexture();
    // The frame's drawable is given back; the next frame acquires a new one.
    void EndFrame();
    void DestroyRendering();

private:
    uint32_t m_Width;
    uint32_t m_Height;
    QuarnDisplaySurfaceMTL m_Surface;
};

// The main screen's Metal display (1280 x 720 on this host): made on first use, kept for the process.
MetalDisplay& GetMainMetalDisplay();
