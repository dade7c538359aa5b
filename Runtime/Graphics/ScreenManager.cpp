/*
 * Records what the game asks of the screen and owns the one global manager. Requests for a
 * resolution, an orientation or a full-screen mode are stored in members, from which platform code
 * or a later update picks them up. Virtual calls let the platform's manager replace the answers,
 * so the free functions at the end report its size and not a value kept here. CreateScreenManager
 * must run before GetScreenManager is used; the pointer and size helpers also work without a
 * manager.
 */
#include "Runtime/Graphics/ScreenManager.h"

#include "Runtime/Allocator/AllocationFunctions.h"
#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/Graphics/ScreenManagerIPhone.h"
#include "Runtime/Logging/ErrorMacros.h"
#include "Runtime/Logging/LogAssert.h"
#include "StandIns/UIKit/DeviceProfile.h"

namespace ScreenManagerCpp
{
ScreenManager* s_ScreenManager = nullptr;

// True for modes 0 to 2. Both -1, the value before a mode is set, and 3, windowed, fall outside.
bool IsFullscreenModeValue(int32_t mode)
{
    return mode >= kFullscreenModeExclusive && mode <= kFullscreenModeMaximizedWindow;
}
} // namespace ScreenManagerCpp

ScreenManager::ScreenManager() = default;
ScreenManager::~ScreenManager() = default;

void ScreenManager::RequestResolution(int32_t width, int32_t height, int32_t fullscreenMode, int32_t refreshRate)
{
    // All four values are stored before the callback runs, so a listener that reads the request
    // sees the new one.
    m_RequestedWidth = width;
    m_RequestedHeight = height;
    m_RequestedFullscreenMode = fullscreenMode;
    m_RequestedRefreshRate = refreshRate;
    // Here the request is the size (a platform that decides the size reports it later).
    GetGlobalCallbacks().screenSizeChanged.Invoke();
}

void ScreenManager::RequestCurrentResolution()
{
    // Goes through the virtual call, so a platform override also handles the repeat. Where nothing
    // was requested, the values passed on are -1.
    RequestResolution(m_RequestedWidth, m_RequestedHeight, m_RequestedFullscreenMode, m_RequestedRefreshRate);
    m_ResolutionRefreshPending = true;
}

ScreenResolution ScreenManager::GetResolution() const
{
    return ScreenResolution{GetWidth(), GetHeight(), m_RequestedRefreshRate};
}

ScreenResolution ScreenManager::GetCurrentResolution() const
{
    return ScreenResolution{GetWidth(), GetHeight(), m_RequestedRefreshRate};
}

ScreenRectInt ScreenManager::GetSafeArea() const
{
    return ScreenRectInt{0, 0, GetWidth(), GetHeight()};
}

int32_t ScreenManager::RequestOrientation(int32_t orientation)
{
    m_RequestedOrientation = orientation;
    return orientation;
}

// Takes one bit or several at once. Starting from 15, disabling landscape left (4) leaves 11.
void ScreenManager::SetIsOrientationEnabled(uint32_t orientationBits, bool enabled)
{
    if (enabled)
        m_EnabledOrientations |= orientationBits;
    else
        m_EnabledOrientations &= ~orientationBits;
}

void ScreenManager::GetResolutions(dynamic_array<ScreenResolution>& resolutions) const
{
    resolutions.clear();
    const DeviceProfile& profile = GetDeviceProfile();
    const int32_t count = profile.displayModeCount < DeviceProfile::kMaxDisplayModes ? profile.displayModeCount
                                                                                     : DeviceProfile::kMaxDisplayModes;
    for (int32_t i = 0; i < count; ++i)
        resolutions.push_back(ScreenResolution{profile.displayModes[i].width, profile.displayModes[i].height,
                                               profile.displayModes[i].refreshRate});
    if (resolutions.empty())
        resolutions.push_back(GetResolution());
}

void ScreenManager::RequestSetFullscreenFromScript(bool fullscreen)
{
    using namespace ScreenManagerCpp;
    // A change already asked for counts before the mode in force, so several calls in one frame
    // build on each other. From windowed (3) with default 1, "on" stores 1, and a following "off"
    // sees 1 and stores 3 again.
    const int32_t mode = m_HasPendingScriptFullscreenMode ? m_PendingScriptFullscreenMode : m_FullscreenMode;
    if (!IsFullscreenModeValue(mode) && fullscreen)
    {
        // A windowed or unknown default would turn "full screen on" into nothing.
        m_PendingScriptFullscreenMode =
            IsFullscreenModeValue(m_DefaultFullscreenMode) ? m_DefaultFullscreenMode : kFullscreenModeFullScreenWindow;
        m_HasPendingScriptFullscreenMode = true;
    }
    else if (IsFullscreenModeValue(mode) && !fullscreen)
    {
        m_PendingScriptFullscreenMode = kFullscreenModeWindowed;
        m_HasPendingScriptFullscreenMode = true;
    }
}

// Leaves the caller's value untouched when it returns false. Reading does not use the request up;
// it stays until ClearPendingFullscreenModeFromScript.
bool ScreenManager::GetPendingFullscreenModeFromScript(int32_t& mode) const
{
    if (!m_HasPendingScriptFullscreenMode)
        return false;
    mode = m_PendingScriptFullscreenMode;
    return true;
}

void ScreenManager::SetCursorLockMode(int32_t mode)
{
    m_CursorLockMode = m_BatchMode ? kCursorLockNone : mode;
}

void CreateScreenManager()
{
    using namespace ScreenManagerCpp;
    QUARN_FAIL_RETURN_VOID_IF(s_ScreenManager != nullptr, "CreateScreenManager: the screen manager exists already");
    // The label must match the one given to QUARN_DELETE in DestroyScreenManager.
    s_ScreenManager = QUARN_NEW(ScreenManagerIPhone, kMemRenderer);
}

void DestroyScreenManager()
{
    using namespace ScreenManagerCpp;
    if (s_ScreenManager == nullptr)
        return;
    QUARN_DELETE(s_ScreenManager, kMemRenderer);
    // Clearing the pointer makes the null checks below work after shutdown, makes a second destroy
    // harmless, and lets CreateScreenManager run again.
    s_ScreenManager = nullptr;
}

// Dereferences without a check, so it may be called just between create and destroy. Code that can
// run outside that span uses GetScreenManagerPtr.
ScreenManager& GetScreenManager()
{
    return *ScreenManagerCpp::s_ScreenManager;
}

ScreenManager* GetScreenManagerPtr()
{
    return ScreenManagerCpp::s_ScreenManager;
}

float GetScreenHeightForInputFromScreenManager()
{
    const ScreenManager* manager = ScreenManagerCpp::s_ScreenManager;
    return manager != nullptr ? static_cast<float>(manager->GetHeight()) : 0.0f;
}

Vector2f GetScreenSizeForCamerasFromScreenManager()
{
    const ScreenManager* manager = ScreenManagerCpp::s_ScreenManager;
    if (manager == nullptr)
        return Vector2f(0.0f, 0.0f);
    return Vector2f(static_cast<float>(manager->GetWidth()), static_cast<float>(manager->GetHeight()));
}
