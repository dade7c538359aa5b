#pragma once
// Test support: the OpenGL ES device made as the player makes it (OpenGL ES 3 chosen on a fresh main
// display), or a test's own subclass of it, set as the graphics device while a test runs; Stop puts
// the device before it back and leaves no context, main display rendering or API choice behind.
// Main thread.
#include "Runtime/Allocator/AllocationFunctions.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDeviceGLES/GLContextLevel.h"
#include "Runtime/GfxDeviceGLES/GfxDeviceGLES.h"
#include "Runtime/GfxDeviceGLES/Tests/GLESProbeSupport.h"

#include <cstdint>

class PlayerGLESDevice
{
public:
    PlayerGLESDevice() = default;
    PlayerGLESDevice(const PlayerGLESDevice&) = delete;
    PlayerGLESDevice& operator=(const PlayerGLESDevice&) = delete;
    ~PlayerGLESDevice() { Stop(); }

    // False when the choice did not hold or no device was made: the test asserts on it, and Stop
    // then undoes what was made and forgets the choice.
    // selectedAPI: the shell's choice the device starts from (a code past OpenGL ES 3's gives the
    // highest level the context offers).
    bool Start(int32_t selectedAPI = kSelectedGraphicsAPIOpenGLES3)
    {
        m_Chose = true;
        if (!ChooseGLES3AsThePlayerDoes())
            return false;
        SetSelectedGraphicsAPI(selectedAPI);
        return Use(static_cast<GfxDeviceGLES*>(CreateGfxDeviceGLES(kGfxRendererOpenGLES3)));
    }
    // The same with a device of the test's class (counting or refusing some of the device's calls),
    // initialised at the level (none: the level the choice gives); null when no device was made.
    template <class Device> Device* StartAs(GLContextLevel level = kGfxLevelNone)
    {
        m_Chose = true;
        if (!ChooseGLES3AsThePlayerDoes())
            return nullptr;
        Device* device = QUARN_NEW(Device, kMemGfxDevice);
        if (!device->Init(level != kGfxLevelNone ? level
                                                 : GetGLContextLevelForRenderer(kGfxRendererOpenGLES3,
                                                                                GetSelectedGraphicsAPI())))
        {
            QUARN_DELETE(device, kMemGfxDevice);
            return nullptr;
        }
        Use(device);
        return device;
    }
    // Puts the device before back and keeps this one until Stop, for a fixture whose own tear-down
    // wants its device current again before the device goes.
    void PutPreviousBack()
    {
        if (m_Set)
            SetGfxDevice(m_Previous);
        m_Set = false;
    }
    void Stop()
    {
        PutPreviousBack();
        if (m_Device != nullptr)
        {
            QUARN_DELETE(m_Device, kMemGfxDevice);
            m_Device = nullptr;
        }
        if (m_Chose)
            ForgetGLES3Choice();
        m_Chose = false;
    }
    GfxDeviceGLES* Get() const { return m_Device; }
    // The device goes to an owner that deletes it (a graphics client in front of it, with itself);
    // Stop then puts the device before back and forgets the choice, deleting nothing.
    GfxDeviceGLES* HandOver()
    {
        GfxDeviceGLES* device = m_Device;
        m_Device = nullptr;
        return device;
    }

private:
    bool Use(GfxDeviceGLES* device)
    {
        if (device == nullptr)
            return false;
        m_Previous = GetUncheckedGfxDevice();
        m_Device = device;
        SetGfxDevice(m_Device);
        m_Set = true;
        return true;
    }

    GfxDeviceGLES* m_Device = nullptr;
    GfxDevice* m_Previous = nullptr;
    bool m_Chose = false;
    bool m_Set = false;
};
