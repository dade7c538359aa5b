// The Metal device's base: render state kept for the getters, and the operations the full device's
// resource, pass and frame code replaces, which do nothing here.
#include "Runtime/GfxDeviceMetal/GfxDeviceMetal.h"

#include "Runtime/Allocator/AllocationFunctions.h"
#include "Runtime/GfxDeviceMetal/GpuProgramsMetal.h"
#include "Runtime/Logging/LogAssert.h"

namespace GfxDeviceMetalBaseCpp
{
// The device's reports name its own source, as the engine's log readers group them by file.
constexpr const char* kSourceFile = "Runtime/GfxDeviceMetal/GfxDeviceMetal";
constexpr int32_t kDefaultDepthFormat = 2;
constexpr int32_t kBufferedFrames = 4;

// Logging is all this does: control comes back to the caller, so an operation that reports through
// it still has to produce its own result, as CreateBuffer does with null.
void ReportPlaceholder(const char* message)
{
    LogWithMode(kModeError, message, kSourceFile, 0);
}
} // namespace GfxDeviceMetalBaseCpp

// While this runs, only the base part of the object exists. Virtual calls reached from here
// resolve to this class or its bases, never to a derived device's overrides, so nothing in this
// body may rely on them.
GfxDeviceMetalBase::GfxDeviceMetalBase(MemLabelId label) : GfxStateKeepingDevice(label)
{
    using namespace GfxDeviceMetalBaseCpp;
    ClearRandomWriteTargets();
    InvalidateState();
    BeginStats();
    SetRenderer(kGfxRendererMetal);
    SetThreadable(true);
    SetUserBackfaceFlag(false);
    MarkStateChanged();
    SetMaxBufferedFrames(kBufferedFrames);
    m_DefaultDepthFormat = kDefaultDepthFormat;
    // The context receives the address of a device that is still being constructed, which is good
    // for keeping but not yet for calling into a derived class.
    m_Context.SetOwner(this);
}

GfxDeviceMetalBase::~GfxDeviceMetalBase() = default;

// Unlike the silent operations further down, the create, fill and release calls log an error, so a
// call that lands here shows up in the log. The caller gets null and owns nothing.
GfxBuffer* GfxDeviceMetalBase::CreateBuffer(const GfxBufferDesc&)
{
    GfxDeviceMetalBaseCpp::ReportPlaceholder("Can't allocate buffers from graphics jobs");
    return nullptr;
}

void GfxDeviceMetalBase::SetBufferData(GfxBuffer*, const void*, size_t)
{
    GfxDeviceMetalBaseCpp::ReportPlaceholder("Can't initialize buffers from graphics jobs");
}

// The buffer is neither deleted nor touched, so it still exists after this call.
void GfxDeviceMetalBase::ReleaseBuffer(GfxBuffer*)
{
    GfxDeviceMetalBaseCpp::ReportPlaceholder("Can't delete buffers from graphics jobs");
}

void GfxDeviceMetalBase::UpdateBuffer(GfxBuffer*, const void*) {}

// Null means there is nowhere to write. The full device gives the same answer for a range it
// refuses, so one null check in the caller covers both.
void* GfxDeviceMetalBase::BeginBufferWrite(GfxBuffer*, size_t, size_t)
{
    return nullptr;
}

void GfxDeviceMetalBase::EndBufferWrite(GfxBuffer*, size_t) {}

void GfxDeviceMetalBase::Clear(uint32_t, const ColorRGBAf&, float, uint32_t) {}
// This and the raster, depth and stencil setters keep the pointer they are given and make no copy
// of the state. The object behind it has to stay alive for as long as it is the current state.
void GfxDeviceMetalBase::SetBlendState(const DeviceBlendState* state)
{
    m_BlendState = state;
}

void GfxDeviceMetalBase::SetRasterState(const DeviceRasterState* state)
{
    m_RasterState = state;
}

void GfxDeviceMetalBase::SetDepthState(const DeviceDepthState* state)
{
    m_DepthState = state;
}

void GfxDeviceMetalBase::SetStencilState(const DeviceStencilState* state, int32_t stencilRef)
{
    m_StencilState = state;
    // The cast wraps modulo 2^32, so a reference of -1 is kept as 4294967295.
    m_StencilReference = static_cast<uint32_t>(stencilRef);
}

void GfxDeviceMetalBase::SetUserBackfaceMode(bool enable)
{
    SetUserBackfaceFlag(enable);
}

void GfxDeviceMetalBase::SetForceCullMode(CullMode mode)
{
    SetForcedCullModeValue(mode);
}

void GfxDeviceMetalBase::SetNegativeScaleFlip(bool enable)
{
    m_NegativeScaleFlip = enable;
}

void GfxDeviceMetalBase::SetTextures(ShaderStage, int32_t, const GfxTextureBinding*) {}
void GfxDeviceMetalBase::SetTextureParams(TextureID, const GfxTextureParams&) {}
void GfxDeviceMetalBase::ApplyPropertySheet(const ShaderPropertySheet&) {}

bool GfxDeviceMetalBase::HasActiveProgramStage(ShaderStage)
{
    return false;
}

// Null is accepted and ignored. The static_cast makes no runtime check, so the rule below is what
// keeps the delete valid, and the caller's pointer dangles afterwards.
void GfxDeviceMetalBase::DestroyGpuProgram(GpuProgram* program)
{
    // Every program this device is handed was made by the Metal family's creator.
    if (program != nullptr)
        QUARN_DELETE(static_cast<GpuProgramMetal*>(program), kMemGfxDevice);
}

void GfxDeviceMetalBase::DrawBuffers(GfxBuffer*, GfxPrimitiveType, GfxBuffer* const*, const uint32_t*, int32_t,
                                     const DrawBuffersRange*, int32_t, VertexDeclaration*)
{
}

void GfxDeviceMetalBase::DrawBuffersIndirect(GfxBuffer*, GfxPrimitiveType, GfxBuffer* const*, const uint32_t*, int32_t,
                                             GfxBuffer*, uint32_t, VertexDeclaration*)
{
}

void GfxDeviceMetalBase::ResolveColorSurface(RenderSurfaceHandle, RenderSurfaceHandle) {}

void GfxDeviceMetalBase::UploadTexture2D(TextureID, int32_t, const void*, uint32_t, int32_t, int32_t, int32_t, int32_t,
                                         uint64_t, int32_t)
{
}
void GfxDeviceMetalBase::UploadTextureSubData2D(TextureID, const void*, uint32_t, int32_t, int32_t, int32_t, int32_t,
                                                int32_t, uint64_t, int32_t)
{
}
void GfxDeviceMetalBase::UploadTextureCube(TextureID, const void*, uint32_t, uint32_t, int32_t, int32_t, int32_t,
                                           uint32_t)
{
}
void GfxDeviceMetalBase::UploadTexture3D(TextureID, const void*, uint32_t, int32_t, int32_t, int32_t, int32_t, uint64_t)
{
}
void GfxDeviceMetalBase::DeleteTexture(TextureID) {}

bool GfxDeviceMetalBase::SupportsTextureStreaming() const
{
    return false;
}

// Only the inside-frame flag changes here, and EndFrame clears it again, so the two calls have to
// be paired.
void GfxDeviceMetalBase::BeginFrame()
{
    SetInsideFrame(true);
}

void GfxDeviceMetalBase::EndFrame()
{
    SetInsideFrame(false);
}

void GfxDeviceMetalBase::PresentFrame() {}
void GfxDeviceMetalBase::FinishRendering() {}

// False tells the caller that the image was not filled; like ReadPixels, this leaves it untouched.
bool GfxDeviceMetalBase::ReadbackImage(int32_t, int32_t, int32_t, int32_t, ImageReference&)
{
    return false;
}

bool GfxDeviceMetalBase::ReadPixels(ImageReference&, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t)
{
    return false;
}

void GfxDeviceMetalBase::GrabIntoRenderTexture(RenderSurfaceHandle, RenderSurfaceHandle, int32_t, int32_t, int32_t,
                                               int32_t)
{
}
