#pragma once
// Test support: the OpenGL ES device made as the player makes it (OpenGL ES 3 chosen on a fresh main
// display) and set as the graphics device while a test runs; Stop puts the device before it back and
// leaves no context, main display rendering or API choice behind. Main thread.
#include "Runtime/Allocator/AllocationFunctions.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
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
        m_Previous = GetUncheckedGfxDevice();
        m_Device = static_cast<GfxDeviceGLES*>(CreateGfxDeviceGLES(kGfxRendererOpenGLES3));
        if (m_Device == nullptr)
            return false;
        SetGfxDevice(m_Device);
        m_Set = true;
        return true;
    }
    void Stop()
    {
        if (m_Set)
            SetGfxDevice(m_Previous);
        m_Set = false;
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
    GfxDeviceGLES* m_Device = nullptr;
    GfxDevice* m_Previous = nullptr;
    bool m_Chose = false;
    bool m_Set = false;
};
