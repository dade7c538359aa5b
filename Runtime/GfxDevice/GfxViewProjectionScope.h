#pragma once
// GfxViewProjectionScope: saves the device's view and projection on entry and puts both back on
// exit, for a pass that draws with matrices of its own. The projection goes back first: setting the
// view recomputes the view-projection from the device projection then held, so the opposite order
// would leave the pass's projection inside the restored view-projection. Setting the view also resets
// the world matrix to identity, as any view change does. Restore() puts them back early, for a pass
// whose later steps (command buffers of an after-event) see the caller's matrices. Main thread (the
// device's caller).
#include "Runtime/GfxDevice/GfxDevice.h"

// Puts a saved view and projection back in the one order that leaves the view-projection right.
inline void RestoreViewProjection(GfxDevice& device, const Matrix4x4f& view, const Matrix4x4f& projection)
{
    device.SetProjectionMatrix(projection);
    device.SetViewMatrix(view);
}

class GfxViewProjectionScope
{
public:
    explicit GfxViewProjectionScope(GfxDevice& device)
        : m_Device(device), m_View(device.GetViewMatrix()), m_Projection(device.GetProjectionMatrix())
    {
    }
    ~GfxViewProjectionScope() { Restore(); }
    void Restore()
    {
        if (m_Restored)
            return;
        m_Restored = true;
        RestoreViewProjection(m_Device, m_View, m_Projection);
    }
    GfxViewProjectionScope(const GfxViewProjectionScope&) = delete;
    GfxViewProjectionScope& operator=(const GfxViewProjectionScope&) = delete;

private:
    GfxDevice& m_Device;
    const Matrix4x4f m_View;
    const Matrix4x4f m_Projection;
    bool m_Restored = false;
};
