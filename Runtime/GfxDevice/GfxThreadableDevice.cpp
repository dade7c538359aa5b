/*
 * Owns the blend, depth, stencil and raster state objects of a real device in four lists, and
 * supplies defaults for the operations of the threaded client. The create methods look a
 * description up in its list and add an object only when none matches, so callers share pointers
 * that the device keeps owning and must not delete them. The worker-side defaults do nothing or
 * return null.
 */
#include "Runtime/GfxDevice/GfxThreadableDevice.h"

#include "Runtime/GfxDevice/DeviceStateObjectList.h"
#include "Runtime/Logging/LogAssert.h"

GfxThreadableDevice::GfxThreadableDevice(MemLabelId label)
    : GfxDevice(label), m_BlendStates(label), m_DepthStates(label), m_StencilStates(label), m_RasterStates(label)
{
}

GfxThreadableDevice::~GfxThreadableDevice()
{
    // Uses the same label the create methods pass. Pointers handed out by them are invalid from
    // here on.
    DeleteDeviceStates(m_BlendStates, GetMemoryLabel());
    DeleteDeviceStates(m_DepthStates, GetMemoryLabel());
    DeleteDeviceStates(m_StencilStates, GetMemoryLabel());
    DeleteDeviceStates(m_RasterStates, GetMemoryLabel());
}

DeviceBlendState* GfxThreadableDevice::CreateBlendState(const BlendStateDesc& desc)
{
    return FindOrMakeDeviceState(m_BlendStates, desc, GetMemoryLabel());
}

DeviceDepthState* GfxThreadableDevice::CreateDepthState(const DepthStateDesc& desc)
{
    return FindOrMakeDeviceState(m_DepthStates, desc, GetMemoryLabel());
}

DeviceStencilState* GfxThreadableDevice::CreateStencilState(const StencilStateDesc& desc)
{
    return FindOrMakeDeviceState(m_StencilStates, desc, GetMemoryLabel());
}

DeviceRasterState* GfxThreadableDevice::CreateRasterState(const RasterStateDesc& desc)
{
    return FindOrMakeDeviceState(m_RasterStates, desc, GetMemoryLabel());
}

size_t GfxThreadableDevice::GetStateObjectCount() const
{
    // Counts distinct descriptions, not create calls: asking twice for the same blend state adds
    // one.
    return m_BlendStates.size() + m_DepthStates.size() + m_StencilStates.size() + m_RasterStates.size();
}

void GfxThreadableDevice::DestroyRenderTarget(void*& renderTarget)
{
    // The handle is passed by reference, so the caller's own variable becomes null.
    renderTarget = nullptr;
}

void GfxThreadableDevice::SetShadersMainThread(GpuProgram* const[kShaderStageCount],
                                               const GpuProgramParameters* const[kShaderStageCount],
                                               const ShaderPropertyLookup*, const ShaderPropertyLookup*)
{
    ErrorString("Don't call SetShadersMainThread on threadable device! Use GraphicsHelper instead");
}

void GfxThreadableDevice::OnRenderThreadChanged(bool) {}

// A device that does not override this binds no program and reports nothing.
void GfxThreadableDevice::SetShadersWorker(GpuProgram* const[kShaderStageCount],
                                           const GpuProgramParameters* const[kShaderStageCount],
                                           const uint8_t* const[kShaderStageCount])
{
}

void* GfxThreadableDevice::MapBufferRangeDirect(GfxBuffer*, size_t, size_t)
{
    return nullptr;
}

// Can be empty because the default MapBufferRangeDirect hands out no pointer; a device that
// overrides that one needs its own version of this too.
void GfxThreadableDevice::UnmapBufferDirect(GfxBuffer*, size_t) {}
