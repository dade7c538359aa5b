#include "Runtime/GfxDeviceMetal/MetalGlobals.h"

#include "Runtime/GfxDevice/PluginInterface.h"
#include "Runtime/GfxDevice/RenderSurface.h"
#include "StandIns/Metal/Metal.h"

const char* const kMetalClassNames[static_cast<int32_t>(MetalClass::Count)] = {
    "MTLDepthStencilDescriptor",
    "MTLStencilDescriptor",
    "MTLRenderPipelineDescriptor",
    "MTLComputePipelineDescriptor",
    "MTLRenderPipelineColorAttachmentDescriptor",
    "MTLRenderPassDescriptor",
    "MTLRenderPassAttachmentDescriptor",
    "MTLRenderPassColorAttachmentDescriptor",
    "MTLRenderPassDepthAttachmentDescriptor",
    "MTLRenderPassStencilAttachmentDescriptor",
    "MTLSamplerDescriptor",
    "MTLVertexDescriptor",
    "MTLVertexAttributeDescriptor",
    "MTLVertexBufferLayoutDescriptor",
    "MTLTextureDescriptor",
    "MTLCompileOptions",
    "MTLStageInputOutputDescriptor",
    "MTLHeapDescriptor",
    "MTLBufferLayoutDescriptor",
    "MTLAttributeDescriptor",
    "MTLCaptureManager",
};

namespace MetalGlobalsCpp
{
const MTLBundle* GetBundle()
{
    return &GetMetalFrameworkBundle();
}

MTLDevice* GetDevice()
{
    return GetMetalGlobals().device;
}

// The command context and the render surfaces' textures come with the device's command and
// surface code; until then there is no command buffer, encoder, pass or surface texture.
MTLCommandBuffer* NoCommandBuffer()
{
    return nullptr;
}

MTLCommandEncoder* NoEncoder()
{
    return nullptr;
}

void EndNoEncoder() {}

MTLRenderPassDescriptor* NoRenderPass()
{
    return nullptr;
}

RenderSurfaceBase* ResolveRenderBuffer(void* renderBuffer)
{
    return static_cast<RenderSurfaceBase*>(renderBuffer);
}

MTLTexture* NoSurfaceTexture(RenderSurfaceBase*)
{
    return nullptr;
}

MetalPluginInterface MakeInterface()
{
    return {&GetBundle,    &GetDevice,           &NoCommandBuffer,  &NoEncoder,        &EndNoEncoder,
            &NoRenderPass, &ResolveRenderBuffer, &NoSurfaceTexture, &NoSurfaceTexture, &NoSurfaceTexture};
}

MetalPluginInterface s_Interfaces[2] = {MakeInterface(), MakeInterface()};
} // namespace MetalGlobalsCpp

MetalGlobals& GetMetalGlobals()
{
    static MetalGlobals globals;
    return globals;
}

std::atomic<int32_t>& GetMetalFrameIndex()
{
    static std::atomic<int32_t> frameIndex{1};
    return frameIndex;
}

const MTLBundle& GetMetalFrameworkBundle()
{
    return MTLFrameworkBundle();
}

void LoadMetalClasses()
{
    MetalGlobals& globals = GetMetalGlobals();
    const MTLBundle& bundle = GetMetalFrameworkBundle();
    for (int32_t i = 0; i < static_cast<int32_t>(MetalClass::Count); ++i)
        globals.classes[i] = bundle.classNamed(kMetalClassNames[i]);
}

const MTLClass* GetMetalClass(MetalClass which)
{
    return GetMetalGlobals().classes[static_cast<int32_t>(which)];
}

void RegisterMetalPluginInterface()
{
    PluginInterfaceRegistry* registry = GetPluginInterfaceRegistry();
    for (int32_t i = 0; i < 2; ++i)
        registry->AddInterfaceByParts(kMetalPluginInterfaceGUIDs[i][0], kMetalPluginInterfaceGUIDs[i][1],
                                      &MetalGlobalsCpp::s_Interfaces[i]);
}
