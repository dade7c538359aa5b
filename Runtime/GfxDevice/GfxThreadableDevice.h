#pragma once
// The base of the real devices: a device that can be driven either directly from the main thread
// or from the threaded device's worker. It adds the operations the threaded client needs, after
// every operation of GfxDevice, and refuses SetShadersMainThread: a threadable device binds programs
// through SetShadersThreadable, with parameter values the caller prepared. Never made by itself.
#include "Runtime/GfxDevice/GfxDevice.h"

class GfxThreadableDevice : public GfxDevice
{
public:
    // Reports that this is the wrong entry and binds nothing.
    void SetShadersMainThread(GpuProgram* const programs[kShaderStageCount],
                              const GpuProgramParameters* const parameters[kShaderStageCount],
                              const ShaderPropertySheet* localProperties,
                              const ShaderPropertySheet* globalProperties) override;

    // --- additions, in this order after GfxDevice's operations ---
    // True when the worker takes the device (on its thread); false right after the client was made
    // for it, on the main thread.
    virtual void SetRunningOnRenderThread(bool onRenderThread);
    // One program, its parameters and its prepared values per stage (null for an unused stage).
    virtual void SetShadersThreadable(GpuProgram* const programs[kShaderStageCount],
                                      const GpuProgramParameters* const parameters[kShaderStageCount],
                                      const uint8_t* const parameterValues[kShaderStageCount]);
    // A pointer the main thread may write while the worker owns the device, or null: then the
    // client stages the write and replays it on the worker.
    virtual void* BeginBufferWriteThreadable(GfxBuffer* buffer, size_t offset, size_t size);
    virtual void EndBufferWriteThreadable(GfxBuffer* buffer, size_t bytesWritten);

protected:
    explicit GfxThreadableDevice(MemLabelId label = kMemGfxDevice);
};
