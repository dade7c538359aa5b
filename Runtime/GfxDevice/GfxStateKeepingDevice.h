#pragma once
// A threadable device that keeps the viewport, scissor, sRGB-write and wireframe state it is given
// and answers it back, for real devices that draw nothing with it themselves (the null device, and
// the Metal device until its render passes apply state). Never made by itself.
//
// Threads: the owner of the device.
#include "Runtime/GfxDevice/GfxThreadableDevice.h"

class GfxStateKeepingDevice : public GfxThreadableDevice
{
public:
    void SetSRGBWrite(bool enable) override { m_SRGBWrite = enable; }
    bool GetSRGBWrite() override { return m_SRGBWrite; }
    void SetWireframe(bool wire) override { m_Wireframe = wire; }
    bool GetWireframe() const override { return m_Wireframe; }
    void SetViewport(const RectInt& rect) override { m_Viewport = rect; }
    RectInt GetViewport() const override { return m_Viewport; }
    // Setting a rectangle enables the scissor.
    void SetScissorRect(const RectInt& rect) override
    {
        m_Scissor = rect;
        m_ScissorEnabled = true;
    }
    void DisableScissor() override { m_ScissorEnabled = false; }
    bool IsScissorEnabled() const override { return m_ScissorEnabled; }
    RectInt GetScissorRect() const override { return m_Scissor; }

protected:
    explicit GfxStateKeepingDevice(MemLabelId label) : GfxThreadableDevice(label) {}

private:
    RectInt m_Viewport;
    RectInt m_Scissor;
    bool m_ScissorEnabled = false;
    bool m_SRGBWrite = false;
    bool m_Wireframe = false;
};
