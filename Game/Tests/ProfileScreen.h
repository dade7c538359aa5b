#pragma once
// A screen for the tests that size views by it: made by `Open` when no earlier test left one (and
// destroyed again by `Close`), the device profile reset on close, sizes reported as the shell reports a
// resize of its view.
#include "Runtime/Graphics/ScreenManager.h"
#include "Runtime/Graphics/ScreenManagerIPhone.h"
#include "StandIns/UIKit/DeviceProfile.h"

#include <cstdint>

namespace GameTests
{
class ProfileScreen
{
public:
    void Open()
    {
        if (GetScreenManagerPtr() != nullptr)
            return;
        CreateScreenManager();
        m_Made = true;
    }
    void Close()
    {
        ResetDeviceProfile();
        DestroyIfMade();
    }
    // Whether there was a screen of ours to destroy (one made by another test stays).
    bool DestroyIfMade()
    {
        if (!m_Made)
            return false;
        DestroyScreenManager();
        m_Made = false;
        return true;
    }
    static void Use(int32_t width, int32_t height)
    {
        ReportResizeView(static_cast<uint32_t>(width), static_cast<uint32_t>(height), 3);
        SetCurrentResolution(width, height);
    }

private:
    bool m_Made = false;
};
} // namespace GameTests
