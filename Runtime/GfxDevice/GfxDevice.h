#pragma once
// The abstract graphics device: the surface the engine's rendering code calls, whatever API runs
// underneath. So far it holds what the particle renderer's buffer pools use: buffer creation,
// mapping and release, the frame-event callbacks and the checks that allow pre-mapped buffers.
// Owned by the player's graphics start-up; called on the main thread unless a member says so.
#include "Runtime/Core/Callbacks/CallbackArray.h"
#include "Runtime/GfxDevice/GfxBuffer.h"

#include <cstddef>
#include <cstdint>

// Frame events the device sends to its frame callbacks.
enum GfxDeviceFrameEvent : int32_t
{
    kGfxFrameEventBeginFrame = 0,
    kGfxFrameEventEndFrame = 1,
    kGfxFrameEventShutdown = 2,
};

class GfxDevice
{
public:
    using FrameCallbackArray = CallbackArray<GfxDevice&, int32_t>;

    virtual ~GfxDevice();

    // Null when the device cannot make the buffer.
    virtual GfxBuffer* CreateBuffer(const GfxBufferDesc& desc) = 0;
    // Gives the buffer its storage; null data leaves the contents undefined.
    virtual void UpdateBuffer(GfxBuffer* buffer, const void* data) = 0;
    // The whole buffer mapped for writing (null on failure), until UnmapBuffer.
    virtual void* MapBufferForWriting(GfxBuffer* buffer) = 0;
    virtual void UnmapBuffer(GfxBuffer* buffer) = 0;
    virtual void ReleaseBuffer(GfxBuffer* buffer) = 0;

    // Whether buffers may stay mapped across a frame: the device supports it, is not lost, and
    // nothing (a capture, a threaded client waiting on its worker) holds it back.
    bool AllowsPreMappedBuffers() const
    {
        return m_SupportsPreMappedBuffers && !m_IsLost && !m_PreMappedBuffersBlocked;
    }
    void SetSupportsPreMappedBuffers(bool supports) { m_SupportsPreMappedBuffers = supports; }
    void SetLost(bool lost) { m_IsLost = lost; }
    void SetPreMappedBuffersBlocked(bool blocked) { m_PreMappedBuffersBlocked = blocked; }

    // Called with the device and the frame event on the device's thread.
    FrameCallbackArray& GetFrameCallbacks() { return m_FrameCallbacks; }
    void SendFrameEvent(int32_t event) { m_FrameCallbacks.Invoke(*this, event); }
    // Runs callback on the device's thread and waits for it; this device has no thread of its own.
    virtual void RunOnDeviceThread(void (*callback)(GfxDevice& device, int32_t event, void* userData), int32_t event,
                                   void* userData)
    {
        callback(*this, event, userData);
    }

    // Called just before the device goes away, while buffers can still be released.
    CallbackArray<GfxDevice&>& GetShutdownCallbacks() { return m_ShutdownCallbacks; }

protected:
    GfxDevice() = default;
    // Runs the shutdown callbacks; a concrete device calls it first in its destructor.
    void NotifyShutdown() { m_ShutdownCallbacks.Invoke(*this); }

private:
    FrameCallbackArray m_FrameCallbacks;
    CallbackArray<GfxDevice&> m_ShutdownCallbacks;
    bool m_SupportsPreMappedBuffers = false;
    bool m_IsLost = false;
    bool m_PreMappedBuffersBlocked = false;
};
