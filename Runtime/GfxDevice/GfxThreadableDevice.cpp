#include "Runtime/GfxDevice/GfxThreadableDevice.h"

#include "Runtime/Logging/LogAssert.h"

GfxThreadableDevice::GfxThreadableDevice(MemLabelId label) : GfxDevice(label) {}

void GfxThreadableDevice::SetShadersMainThread(GpuProgram* const[kShaderStageCount],
                                               const GpuProgramParameters* const[kShaderStageCount],
                                               const ShaderPropertyLookup*, const ShaderPropertyLookup*)
{
    ErrorString("Don't call SetShadersMainThread on threadable device! Use GraphicsHelper instead");
}

void GfxThreadableDevice::OnRenderThreadChanged(bool) {}

void GfxThreadableDevice::SetShadersWorker(GpuProgram* const[kShaderStageCount],
                                           const GpuProgramParameters* const[kShaderStageCount],
                                           const uint8_t* const[kShaderStageCount])
{
}

void* GfxThreadableDevice::MapBufferRangeDirect(GfxBuffer*, size_t, size_t)
{
    return nullptr;
}

void GfxThreadableDevice::UnmapBufferDirect(GfxBuffer*, size_t) {}
