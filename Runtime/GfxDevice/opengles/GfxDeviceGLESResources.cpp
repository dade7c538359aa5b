// The GLES device's render state, buffers, declarations and the operations whose GL work belongs to
// the device's surface, texture, program and draw code: until that code is present they keep their
// records, draw nothing and say so once per operation.
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"

#include "Runtime/Allocator/AllocationFunctions.h"
#include "Runtime/GfxDevice/DeviceStateObjectList.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/opengles/BufferGLES.h"
#include "Runtime/GfxDevice/opengles/GlslGpuProgramGLES.h"
#include "Runtime/GfxDevice/opengles/GraphicsCapsGLES.h"
#include "Runtime/Logging/ErrorMacros.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Logging/Sink/Format.h"
#include "Runtime/Math/ColorRGBAf.h"

#include <GLES3/gl32.h>

#include <algorithm>

namespace GfxDeviceGLESResourcesCpp
{
// Operations reported once each when they are asked for work the device does not do.
enum UnsupportedOperation : int32_t
{
    // The values are bit positions in m_ReportedUnsupported, so they must be distinct and stay
    // below 64.
    kUnsupportedTextures = 0,
    kUnsupportedRenderSurfaces,
    kUnsupportedReadback,
    kUnsupportedDraws,
    kUnsupportedPrograms,
};
} // namespace GfxDeviceGLESResourcesCpp

// Warns on the first call for an operation and stays silent after that, for the life of the
// device. For kUnsupportedReadback, which is 2, the mask is 4; a second call finds that bit set
// and returns. The name is the plural subject of the message.
void GfxDeviceGLES::ReportUnsupportedOnce(int32_t operation, const char* name)
{
    const uint64_t bit = 1ull << operation;
    if ((m_ReportedUnsupported & bit) != 0)
        return;
    m_ReportedUnsupported |= bit;
    WarningString(Format("OpenGL ES device: %s are not drawn by this device; the call does nothing", name).c_str());
}

// --- render state ---

DeviceBlendState* GfxDeviceGLES::CreateBlendState(const BlendStateDesc& desc)
{
    // The state belongs to m_BlendStates and is freed by the device's destructor, so callers do
    // not delete it. The other three create methods work the same way with their own lists.
    return FindOrMakeDeviceState(m_BlendStates, desc, GetMemoryLabel());
}

DeviceDepthState* GfxDeviceGLES::CreateDepthState(const DepthStateDesc& desc)
{
    return FindOrMakeDeviceState(m_DepthStates, desc, GetMemoryLabel());
}

DeviceStencilState* GfxDeviceGLES::CreateStencilState(const StencilStateDesc& desc)
{
    return FindOrMakeDeviceState(m_StencilStates, desc, GetMemoryLabel());
}

DeviceRasterState* GfxDeviceGLES::CreateRasterState(const RasterStateDesc& desc)
{
    return FindOrMakeDeviceState(m_RasterStates, desc, GetMemoryLabel());
}

// Only records the pointer, as the raster, depth and stencil setters do; no GL call is made here.
// The state is not owned by m_State and must outlive its use there.
void GfxDeviceGLES::SetBlendState(const DeviceBlendState* state)
{
    m_State.blendState = state;
}

void GfxDeviceGLES::SetRasterState(const DeviceRasterState* state)
{
    m_State.rasterState = state;
}

void GfxDeviceGLES::SetDepthState(const DeviceDepthState* state)
{
    m_State.depthState = state;
}

void GfxDeviceGLES::SetStencilState(const DeviceStencilState* state, int32_t stencilRef)
{
    m_State.stencilState = state;
    // A negative reference wraps: -1 is stored as 0xFFFFFFFF.
    m_State.stencilReference = static_cast<uint32_t>(stencilRef);
}

void GfxDeviceGLES::SetSRGBWrite(bool enable)
{
    // The wanted value is kept apart from the tracked one in m_State, and stored before the early
    // return, so SetActiveContext and InvalidateState can ask for it again after the tracked state
    // is reset.
    m_SRGBWrite = enable;
    const uint32_t value = enable ? 1u : 0u;
    if (m_State.sRGBWrite[0] == value)
        return;
    m_State.sRGBWrite[0] = value;
    // Without write control in the caps, or before Init completes, the tracked value still changes
    // but GL is not called.
    if (m_Initialized && m_Api.GetCaps().hasSRGBWriteControl)
    {
        if (enable)
            m_Api.Enable(CapabilityGLES::FramebufferSRGB);
        else
            m_Api.Disable(CapabilityGLES::FramebufferSRGB);
    }
}

bool GfxDeviceGLES::GetSRGBWrite()
{
    return m_SRGBWrite;
}

void GfxDeviceGLES::SetUserBackfaceMode(bool enable)
{
    // An unchanged flag leaves the winding as it is, so the GL call is saved.
    if (GetUserBackfaceFlag() == enable)
        return;
    SetUserBackfaceFlag(enable);
    ApplyFrontFace();
}

void GfxDeviceGLES::SetForceCullMode(CullMode) {}

void GfxDeviceGLES::SetWireframe(bool) {}

bool GfxDeviceGLES::GetWireframe() const
{
    return false;
}

void GfxDeviceGLES::SetNegativeScaleFlip(bool enable)
{
    // Combined with the user backface flag in ApplyFrontFace: turning this on while that flag is
    // on brings the winding back to GL_CW.
    m_State.frontFaceFlip = enable ? 1 : 0;
    ApplyFrontFace();
}

void GfxDeviceGLES::SetViewport(const RectInt& rect)
{
    // Kept as requested, so GetViewport answers from this copy without asking GL. The current
    // framebuffer state gets the same four numbers in x, y, width, height order.
    m_State.viewport = rect;
    const int32_t requested[4] = {rect.x, rect.y, rect.width, rect.height};
    m_Framebuffers.GetCurrentState().SetViewport(requested);
}

RectInt GfxDeviceGLES::GetViewport() const
{
    return m_State.viewport;
}

void GfxDeviceGLES::SetScissorRect(const RectInt& rect)
{
    m_State.scissor = rect;
    // Setting a rectangle also turns the scissor test on; there is no need to call EnableScissor
    // as well.
    m_State.scissorEnabled = 1;
    m_Api.Enable(CapabilityGLES::ScissorTest);
    const int32_t requested[4] = {rect.x, rect.y, rect.width, rect.height};
    m_Framebuffers.GetCurrentState().SetScissor(requested);
}

void GfxDeviceGLES::DisableScissor()
{
    // The rectangle is left in m_State, so GetScissorRect still returns the last one set while the
    // test is off.
    m_State.scissorEnabled = 0;
    m_Api.Disable(CapabilityGLES::ScissorTest);
}

bool GfxDeviceGLES::IsScissorEnabled() const
{
    return m_State.scissorEnabled != 0;
}

RectInt GfxDeviceGLES::GetScissorRect() const
{
    return m_State.scissor;
}

// --- programs, textures and surfaces ---


void GfxDeviceGLES::DestroyRenderTarget(void*& renderTarget)
{
    // Clears the caller's pointer and frees nothing.
    renderTarget = nullptr;
}

size_t GfxDeviceGLES::GetRenderSurfaceSize(bool, RenderSurfaceBase*) const
{
    // Colour and depth surfaces share one type, so both arguments can be ignored.
    return sizeof(RenderSurfaceGLES);
}

// --- single-pass stereo ---

void GfxDeviceGLES::ApplyViewport(const RectInt& rect)
{
    // Goes through the ordinary setter, so GetViewport reports the rectangle set for stereo too.
    SetViewport(rect);
}

void GfxDeviceGLES::EnableScissor()
{
    // Turns the test on with the rectangle set earlier; none is sent here.
    m_State.scissorEnabled = 1;
    m_Api.Enable(CapabilityGLES::ScissorTest);
}

void GfxDeviceGLES::ApplyScissorRect(const RectInt& rect)
{
    SetScissorRect(rect);
}

void GfxDeviceGLES::BindEyeConstantBuffers(int32_t eye, bool onlyIfChanged)
{
    // The number is cast straight to Eye, so callers must pass one of that enum's values.
    m_State.GetConstantBuffers().UploadAndBind(m_Api, static_cast<ConstantBufferSetGLES::Eye>(eye), onlyIfChanged);
}

void GfxDeviceGLES::CreateConstantBuffer(int32_t index, const char*, size_t size, const void* data)
{
    // Only slots 0 and 1 exist; other indices are ignored. The name argument is not used.
    if (index < 0 || index > 1)
        return;
    // The two blocks are told apart by their slot; no shader property shares these IDs.
    const uint32_t nameID = 0xFFFFFF00u + static_cast<uint32_t>(index);
    // The key joins size and ID, so equal-sized blocks stay separate: slot 0 uses 0xFFFFFF00 and
    // slot 1 uses 0xFFFFFF01. Null data is passed with a length of 0, whatever the block's size.
    m_StereoConstantSlots[index] = m_State.GetConstantBuffers().FindOrCreate(
        ConstantBufferSetGLES::MakeKey(static_cast<uint32_t>(size), nameID), data, data != nullptr ? size : 0);
}

void GfxDeviceGLES::ReplaceConstantBuffer(int32_t index, const void* data)
{
    if (index < 0 || index > 1 || m_StereoConstantSlots[index] == ConstantBufferSetGLES::kNotFound)
        return;
    const int32_t slot = static_cast<int32_t>(m_StereoConstantSlots[index]);
    // The length is taken from the stored block, not from the caller, so data must supply that
    // many bytes.
    m_State.GetConstantBuffers().Update(slot, 0, data, m_State.GetConstantBuffers().Get(slot).data.size());
}

void GfxDeviceGLES::WriteConstantBuffer64(int32_t index, uint32_t offset, const void* data)
{
    if (index < 0 || index > 1 || m_StereoConstantSlots[index] == ConstantBufferSetGLES::kNotFound)
        return;
    // Reads exactly 64 bytes from data. In a 1088-byte block, as Init creates, the last offset
    // where they fit is 1024.
    m_State.GetConstantBuffers().Update(static_cast<int32_t>(m_StereoConstantSlots[index]), offset, data, 64);
}

void GfxDeviceGLES::WriteConstantBuffer16(int32_t index, uint32_t offset, const void* data)
{
    if (index < 0 || index > 1 || m_StereoConstantSlots[index] == ConstantBufferSetGLES::kNotFound)
        return;
    // Same as above for 16 bytes, where the last fitting offset in a 1088-byte block is 1072.
    m_State.GetConstantBuffers().Update(static_cast<int32_t>(m_StereoConstantSlots[index]), offset, data, 16);
}


