#pragma once
// What a device back end does for single-pass stereo rendering: viewport, scissor and constant
// buffer primitives and the pending draw, which the stereo support (StereoSupportExt.h) drives. A
// back end that renders stereo implements it and installs itself in its device's stereo support;
// until then the device uses the shared DefaultGfxDeviceImpl, which does nothing.
//
// Threads: the thread that owns the device.
#include "Runtime/GfxDevice/GfxDeviceTypes.h"

#include <cstddef>
#include <cstdint>

class ISinglePassStereoImpl
{
public:
    virtual ~ISinglePassStereoImpl() = default;

    // --- in this order (the slots the back ends override) ---
    virtual void ApplyViewport(const RectInt& rect) = 0;
    virtual void EnableScissor() = 0;
    virtual void ApplyScissorRect(const RectInt& rect) = 0;
    // Eye 0 or 1, or 2 for single-view rendering; with onlyIfChanged a bound eye is not bound again.
    virtual void BindEyeConstantBuffers(int32_t eye, bool onlyIfChanged) = 0;
    virtual void CreateConstantBuffer(int32_t index, const char* name, size_t size, const void* data) = 0;
    // The whole stereo constant block (1088 bytes).
    virtual void ReplaceConstantBuffer(int32_t index, const void* data) = 0;
    virtual void WriteConstantBuffer64(int32_t index, uint32_t offset, const void* data) = 0;
    virtual void WriteConstantBuffer16(int32_t index, uint32_t offset, const void* data) = 0;
    // Draws the draw call the device has prepared, for both eyes at once when doubleInstances is set.
    virtual void DrawPending(bool doubleInstances) = 0;
};

// The implementation of devices without single-pass stereo: every operation does nothing.
class DefaultGfxDeviceImpl : public ISinglePassStereoImpl
{
public:
    void ApplyViewport(const RectInt&) override {}
    void EnableScissor() override {}
    void ApplyScissorRect(const RectInt&) override {}
    void BindEyeConstantBuffers(int32_t, bool) override {}
    void CreateConstantBuffer(int32_t, const char*, size_t, const void*) override {}
    void ReplaceConstantBuffer(int32_t, const void*) override {}
    void WriteConstantBuffer64(int32_t, uint32_t, const void*) override {}
    void WriteConstantBuffer16(int32_t, uint32_t, const void*) override {}
    void DrawPending(bool) override {}
};

// The one instance every device without its own implementation shares (it holds no state).
DefaultGfxDeviceImpl& GetDefaultGfxDeviceImpl();
