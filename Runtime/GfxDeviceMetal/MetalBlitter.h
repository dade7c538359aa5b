#pragma once
// The Metal device's drawn copy: a texture drawn onto a render target with a full-screen quad
// ("Final Blit"), for copies between render-target colour formats and the presentation of the
// engine image. Its functions and quad buffers are made on first use; its pipeline follows the
// target's pixel format.
//
// Threads: the thread that drives the device.
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "StandIns/Metal/MetalObjects.h"

#include <cstdint>

class GfxDeviceMetal;
class MTLBuffer;
class MTLFunction;
class MTLRenderPipelineState;
class MTLTexture;

namespace metal
{
// The aspect-preserving rectangle of the source size centred in the target size (integer
// division, origins rounded toward zero); empty for a zero source width or height.
RectInt FitBlitRectangle(int32_t sourceWidth, int32_t sourceHeight, int32_t targetWidth, int32_t targetHeight);

class Blitter
{
public:
    Blitter() = default;
    ~Blitter();
    Blitter(const Blitter&) = delete;
    Blitter& operator=(const Blitter&) = delete;

    // Ready to draw into the target: the pipeline for its pixel format (blending on exactly when
    // the device preserves the framebuffer's alpha). False without the vertex function.
    bool Prepare(GfxDeviceMetal& device, MTLTexture* target);
    // The ID's resolve texture when it has one, else its main texture, whole into the target.
    void BlitTextureID(GfxDeviceMetal& device, TextureID source, bool fit);
    // One level and slice of a 2D, 2D-array or cube source into the target's level and slice, in
    // a pass of its own; other source types draw nothing. With fit, the source's aspect is kept
    // and the rest of the target cleared to opaque black.
    void Blit(GfxDeviceMetal& device, MTLTexture* source, uint32_t sourceSlice, uint32_t sourceLevel,
              uint32_t targetSlice, uint32_t targetLevel, bool fit);

    MTLRenderPipelineState* GetPipelineState() const { return m_Pipeline; }
    MTLTexture* GetTarget() const { return m_Target; }

private:
    bool CreateResources();

    MTLFunction* m_VertexFunction = nullptr;   // one reference each, from here on
    MTLFunction* m_FragmentFunction = nullptr;
    MTLBuffer* m_Vertices = nullptr;
    MTLBuffer* m_Indices = nullptr;
    MTLRenderPipelineState* m_Pipeline = nullptr;
    MTLTexture* m_Target = nullptr; // retained
    MTLVertexDescriptorFields m_VertexDescriptor;
    bool m_ResourcesTried = false;
};
} // namespace metal
