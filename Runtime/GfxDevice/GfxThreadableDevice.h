#pragma once
// The base of the real devices: a device that can be driven either directly from the main thread
// or from the threaded device's worker. It adds the operations the threaded client needs, after
// every operation of GfxDevice, and refuses SetShadersMainThread: a threadable device binds programs
// through SetShadersWorker, with parameter values the caller prepared. Never made by itself.
//
// Threads: the owner of the device, except MapBufferRangeDirect and UnmapBufferDirect, which the
// main thread calls while the worker owns the device.
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Utilities/dynamic_array.h"

class GfxThreadableDevice : public GfxDevice
{
public:
    ~GfxThreadableDevice() override;

    // The state objects the real devices keep alike: one per distinct description, deleted with the
    // device.
    DeviceBlendState* CreateBlendState(const BlendStateDesc& desc) override;
    DeviceDepthState* CreateDepthState(const DepthStateDesc& desc) override;
    DeviceStencilState* CreateStencilState(const StencilStateDesc& desc) override;
    DeviceRasterState* CreateRasterState(const RasterStateDesc& desc) override;
    // How many state objects the device holds (tests and diagnostics).
    virtual size_t GetStateObjectCount() const;
    // These devices' render targets are surfaces: only the handle is cleared.
    void DestroyRenderTarget(void*& renderTarget) override;
    // Reports that this is the wrong entry and binds nothing.
    void SetShadersMainThread(GpuProgram* const programs[kShaderStageCount],
                              const GpuProgramParameters* const parameters[kShaderStageCount],
                              const ShaderPropertyLookup* localProperties,
                              const ShaderPropertyLookup* globalProperties) override;

    // --- additions, in this order after GfxDevice's operations ---
    // True on the worker thread once it owns the device; false on the main thread right after the
    // client was made for it.
    virtual void OnRenderThreadChanged(bool onRenderThread);
    // One program, its parameters and its prepared values per stage (null for an unused stage).
    virtual void SetShadersWorker(GpuProgram* const programs[kShaderStageCount],
                                  const GpuProgramParameters* const parameters[kShaderStageCount],
                                  const uint8_t* const parameterValues[kShaderStageCount]);
    // A pointer the main thread may write while the worker owns the device, or null: then the
    // client stages the write and replays it on the worker (null is not a failure).
    virtual void* MapBufferRangeDirect(GfxBuffer* buffer, size_t offset, size_t size);
    // Ends a write MapBufferRangeDirect began.
    virtual void UnmapBufferDirect(GfxBuffer* buffer, size_t bytesWritten);

protected:
    explicit GfxThreadableDevice(MemLabelId label = kMemGfxDevice);

private:
    dynamic_array<DeviceBlendState*> m_BlendStates;
    dynamic_array<DeviceDepthState*> m_DepthStates;
    dynamic_array<DeviceStencilState*> m_StencilStates;
    dynamic_array<DeviceRasterState*> m_RasterStates;
};
