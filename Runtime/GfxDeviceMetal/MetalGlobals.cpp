/*
 * Holds the state the Metal code shares and the function table through which native plugins reach
 * the engine. LoadMetalClasses fills the class table that GetMetalClass reads, so it has to run
 * first. The plugin functions look up the device and its command context on each call and keep
 * nothing between calls, so they give null, or do nothing, while there is no device.
 */
#include "Runtime/GfxDeviceMetal/MetalGlobals.h"

#include "Runtime/GfxDevice/PluginInterface.h"
#include "Runtime/GfxDevice/RenderSurface.h"
#include "Runtime/GfxDeviceMetal/GfxDeviceMetal.h"
#include "StandIns/Metal/Metal.h"

// The position is the link to MetalClass: a name added or moved here needs the same change in the
// enum, or GetMetalClass returns another class.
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

// The command context of the device while it exists; null without one.
MetalCommandContext* Context()
{
    GfxDeviceMetal* device = GetCurrentMetalDevice();
    return device != nullptr ? &device->GetCommandContext() : nullptr;
}

MTLCommandBuffer* CurrentCommandBuffer()
{
    MetalCommandContext* context = Context();
    return context != nullptr ? context->GetCommandBuffer(true) : nullptr;
}

MTLCommandEncoder* CurrentEncoder()
{
    MetalCommandContext* context = Context();
    return context != nullptr ? context->GetCurrentEncoder() : nullptr;
}

// The plugin encodes its own work next: the engine's open pass ends, keeping its targets.
void EndCurrentEncoder()
{
    GfxDeviceMetal* device = GetCurrentMetalDevice();
    if (device == nullptr)
        return;
    device->EndCurrentRenderPass(true);
    // A Metal command buffer allows one open encoder at a time, so compute and blit encoders have
    // to end as well before the plugin can open its own.
    device->GetCommandContext().EndComputeEncoder();
    device->GetCommandContext().EndBlitEncoder();
}

// A copy (one reference, the plugin's to release) of the open pass's descriptor, or null.
MTLRenderPassDescriptor* CopyCurrentRenderPassDescriptor()
{
    MetalCommandContext* context = Context();
    MTLRenderPassDescriptor* pass = context != nullptr ? context->GetRenderPassDescriptor() : nullptr;
    return pass != nullptr ? static_cast<MTLRenderPassDescriptor*>(pass->copy()) : nullptr;
}

RenderSurfaceBase* ResolveRenderBuffer(void* renderBuffer)
{
    // A plain cast without a check: the plugin must pass a pointer that really is a
    // RenderSurfaceBase.
    return static_cast<RenderSurfaceBase*>(renderBuffer);
}

MTLTexture* NoSurfaceTexture(RenderSurfaceBase*)
{
    return nullptr;
}

MetalPluginInterface MakeInterface()
{
    // Filled by position, so the order must follow the fields of MetalPluginInterface.
    return {&GetBundle,           &GetDevice,         &CurrentCommandBuffer,
            &CurrentEncoder,      &EndCurrentEncoder, &CopyCurrentRenderPassDescriptor,
            &ResolveRenderBuffer, &NoSurfaceTexture,  &NoSurfaceTexture,
            &NoSurfaceTexture};
}

// One table for each identifier pair. They have static storage because the registry is given their
// addresses.
MetalPluginInterface s_Interfaces[2] = {MakeInterface(), MakeInterface()};
} // namespace MetalGlobalsCpp

MetalGlobals& GetMetalGlobals()
{
    // Built on the first call, so code running during static initialisation can use it too.
    static MetalGlobals globals;
    return globals;
}

std::atomic<int32_t>& GetMetalFrameIndex()
{
    // Starts one above completedFrameIndex, so the first frame does not count as completed before
    // a completion handler has run.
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
    // Null until LoadMetalClasses has run. MetalClass::Count is not a valid argument, as it lies
    // one past the table.
    return GetMetalGlobals().classes[static_cast<int32_t>(which)];
}

void RegisterMetalPluginInterface()
{
    PluginInterfaceRegistry* registry = GetPluginInterfaceRegistry();
    for (int32_t i = 0; i < 2; ++i)
        registry->AddInterfaceByParts(kMetalPluginInterfaceGUIDs[i][0], kMetalPluginInterfaceGUIDs[i][1],
                                      &MetalGlobalsCpp::s_Interfaces[i]);
}
