/*
 * Keeps one display surface and passes it through its frames: InitRendering builds the layer and
 * queues, AcquireDrawableTexture borrows the layer's drawable, and EndFrame forgets it and
 * advances the layer.
 */
#include "StandIns/Metal/MetalDisplay.h"

namespace MetalDisplayCpp
{
constexpr uint32_t kMainWidth = 1280, kMainHeight = 720;
} // namespace MetalDisplayCpp

void MetalDisplay::InitRendering(MTLDevice& device)
{
    // The layer marks the surface as made, so a second call changes nothing, even with another
    // device.
    if (m_Surface.layer != nullptr)
        return;
    m_Surface.layer = new MTLDisplayLayer(device, m_Width, m_Height, MTLPixelFormatBGRA8Unorm);
    m_Surface.commandQueue = device.newCommandQueue();
    m_Surface.drawableCommandQueue = device.newCommandQueue();
    m_Surface.width = m_Width;
    m_Surface.height = m_Height;
}

MTLTexture* MetalDisplay::AcquireDrawableTexture()
{
    if (m_Surface.layer == nullptr)
        return nullptr;
    m_Surface.drawable = m_Surface.layer->nextDrawable();
    return m_Surface.drawable->texture();
}

void MetalDisplay::EndFrame()
{
    if (m_Surface.layer == nullptr)
        return;
    // Cleared without a release because the reference is the layer's, which NextFrame drops.
    m_Surface.drawable = nullptr;
    m_Surface.layer->NextFrame();
}

void MetalDisplay::DestroyRendering()
{
    m_Surface.drawable = nullptr;
    MTLRelease(m_Surface.drawableCommandQueue);
    MTLRelease(m_Surface.commandQueue);
    MTLRelease(m_Surface.layer);
}

MetalDisplay& GetMainMetalDisplay()
{
    static MetalDisplay display(MetalDisplayCpp::kMainWidth, MetalDisplayCpp::kMainHeight);
    return display;
}
