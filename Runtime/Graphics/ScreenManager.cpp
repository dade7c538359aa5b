#include "Runtime/Graphics/ScreenManager.h"

#include "Runtime/Allocator/AllocationFunctions.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/Graphics/LowerResBlitTexture.h"
#include "Runtime/Graphics/ScreenManagerIPhone.h"
#include "Runtime/Logging/ErrorMacros.h"
#include "Runtime/Logging/LogAssert.h"

namespace ScreenManagerCpp
{
ScreenManager* s_ScreenManager = nullptr;
OtherDisplaySizeQuery s_OtherDisplaySizeQuery = nullptr;

bool IsFullscreenModeValue(int32_t mode)
{
    return mode >= kFullscreenModeExclusive && mode <= kFullscreenModeMaximizedWindow;
}
} // namespace ScreenManagerCpp

ScreenManager::ScreenManager() = default;
ScreenManager::~ScreenManager() = default;

void ScreenManager::RequestResolution(int32_t width, int32_t height, int32_t fullscreenMode, int32_t refreshRate)
{
    m_RequestedWidth = width;
    m_RequestedHeight = height;
    m_RequestedFullscreenMode = fullscreenMode;
    m_RequestedRefreshRate = refreshRate;
}

bool ScreenManager::ApplyPendingResolution()
{
    if (!IsResolutionChangeAllowed())
        return false;
    if (m_RequestedWidth == -1 && m_RequestedHeight == -1 && m_RequestedFullscreenMode == -1 &&
        m_RequestedRefreshRate == -1)
        return false;
    const int32_t width = m_RequestedWidth != -1 ? m_RequestedWidth : GetWidth();
    const int32_t height = m_RequestedHeight != -1 ? m_RequestedHeight : GetHeight();
    const int32_t mode = m_RequestedFullscreenMode != -1 ? m_RequestedFullscreenMode : GetFullscreenMode();
    const int32_t rate = m_RequestedRefreshRate != -1 ? m_RequestedRefreshRate : 0;
    SetResolutionImmediate(width, height, mode, rate);
    m_RequestedWidth = m_RequestedHeight = m_RequestedFullscreenMode = m_RequestedRefreshRate = -1;
    return true;
}

void ScreenManager::RequestCurrentResolution()
{
    RequestResolution(m_RequestedWidth != -1 ? m_RequestedWidth : GetWidth(),
                      m_RequestedHeight != -1 ? m_RequestedHeight : GetHeight(),
                      m_RequestedFullscreenMode != -1 ? m_RequestedFullscreenMode : GetFullscreenMode(),
                      m_RequestedRefreshRate != -1 ? m_RequestedRefreshRate : 0);
    m_ResolutionRefreshPending = true;
}

ScreenResolution ScreenManager::GetCurrentResolution() const
{
    return ScreenResolution{GetWidth(), GetHeight(), 0};
}

void ScreenManager::SetCursorInsideWindow(bool inside)
{
    m_CursorInsideWindow = inside;
    const bool saved = m_CursorVisibilityFlag;
    SetShowCursor(GetShowCursor() && m_CursorLockMode != kCursorLockLocked);
    m_CursorVisibilityFlag = saved;
}

ScreenRectInt ScreenManager::GetSafeArea() const
{
    return ScreenRectInt{0, 0, GetWidth(), GetHeight()};
}

bool ScreenManager::IsFullscreen() const
{
    const int32_t mode = GetFullscreenMode();
    return mode >= -1 && mode <= kFullscreenModeMaximizedWindow;
}

int32_t ScreenManager::RequestOrientation(int32_t orientation)
{
    m_RequestedOrientation = orientation;
    return orientation;
}

void ScreenManager::SetIsOrientationEnabled(uint32_t orientationBits, bool enabled)
{
    if (enabled)
        m_EnabledOrientations |= orientationBits;
    else
        m_EnabledOrientations &= ~orientationBits;
}

void ScreenManager::ApplyAutorotationSettings(bool portrait, bool portraitUpsideDown, bool landscapeRight,
                                              bool landscapeLeft)
{
    SetIsOrientationEnabled(kEnabledOrientationPortrait, portrait);
    SetIsOrientationEnabled(kEnabledOrientationPortraitUpsideDown, portraitUpsideDown);
    SetIsOrientationEnabled(kEnabledOrientationLandscapeRight, landscapeRight);
    SetIsOrientationEnabled(kEnabledOrientationLandscapeLeft, landscapeLeft);
}

void ScreenManager::RequestPlatformOrientation(int32_t platformCode)
{
    static constexpr int32_t kOrientations[] = {kScreenOrientationPortrait, kScreenOrientationPortraitUpsideDown,
                                                kScreenOrientationLandscapeRight, kScreenOrientationLandscapeLeft};
    if (platformCode < 0 || platformCode > 3)
        return;
    RequestOrientation(kOrientations[platformCode]);
}

void ScreenManager::RequestSetFullscreenFromScript(bool fullscreen)
{
    using namespace ScreenManagerCpp;
    const int32_t mode = m_HasPendingScriptFullscreenMode ? m_PendingScriptFullscreenMode : GetFullscreenMode();
    const bool fullscreenMode = mode == -1 || IsFullscreenModeValue(mode);
    if (!fullscreenMode && fullscreen)
    {
        // A windowed or unknown default would turn "full screen on" into nothing.
        m_PendingScriptFullscreenMode =
            IsFullscreenModeValue(m_DefaultFullscreenMode) ? m_DefaultFullscreenMode : kFullscreenModeFullScreenWindow;
        m_HasPendingScriptFullscreenMode = true;
    }
    else if (fullscreenMode && !fullscreen)
    {
        m_PendingScriptFullscreenMode = kFullscreenModeWindowed;
        m_HasPendingScriptFullscreenMode = true;
    }
}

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
    UpdateCursorLock();
}

void ScreenManager::SetCursorLockBlocked(bool allow, uint32_t reasonBit)
{
    if (allow)
        m_CursorLockBlockers &= ~reasonBit;
    else
        m_CursorLockBlockers |= reasonBit;
    UpdateCursorLock();
}

void ScreenManager::UpdateCursorLock()
{
    const int32_t lock = m_CursorLockBlockers != 0 ? kCursorLockNone : m_CursorLockMode;
    if (KeepsCursorLock() && m_CursorLockBlockers == 0 && m_CursorLockMode != kCursorLockNone)
        return;
    if (lock == m_AppliedCursorLockMode)
        return;
    m_AppliedCursorLockMode = lock;
    ApplyCursorLock(lock);
}

void ScreenManager::UpdateCursorInsideWindow(float mouseX, float mouseY)
{
    const bool inside = mouseX >= 0.0f && mouseY >= 0.0f && mouseX < static_cast<float>(GetWidth()) &&
                        mouseY < static_cast<float>(GetHeight());
    SetCursorInsideWindow(inside);
}

Rectf ScreenManager::GetDisplayRect(int32_t displayIndex) const
{
    if (displayIndex == 0)
        return Rectf(0.0f, 0.0f, static_cast<float>(GetWidth()), static_cast<float>(GetHeight()));
    int32_t width = 0;
    int32_t height = 0;
    const OtherDisplaySizeQuery query = ScreenManagerCpp::s_OtherDisplaySizeQuery;
    if (query == nullptr || !query(displayIndex, width, height))
        return Rectf(0.0f, 0.0f, 0.0f, 0.0f);
    return Rectf(0.0f, 0.0f, static_cast<float>(width), static_cast<float>(height));
}

LowerResBlitTexture* ScreenManager::FindLowerResBlitTexture() const
{
    // Never loads: the texture is made by code, and the engine's clean-up may have destroyed it
    // with every other object before the screen manager goes.
    if (m_LowerResBlitTexture == 0 || ObjectRegistryDetail::g_InstanceIDMap == nullptr)
        return nullptr;
    return DynamicObjectCast<LowerResBlitTexture>(FindLiveObject(m_LowerResBlitTexture));
}

LowerResBlitTexture* ScreenManager::GetLowerResBlitTexture()
{
    if (LowerResBlitTexture* texture = FindLowerResBlitTexture())
        return texture;
    LowerResBlitTexture* texture = Object::Produce<LowerResBlitTexture>(0, kMemBaseObject);
    if (texture == nullptr)
        return nullptr;
    texture->Reset();
    texture->AwakeFromLoad(AwakeFromLoadMode::InstantiateOrCreateFromCode);
    texture->SetHideFlags(kHideFlagsHideAndDontSave);
    m_LowerResBlitTexture = texture->GetInstanceID();
    return texture;
}

void ScreenManager::ReleaseLowerResBlitTexture()
{
    if (LowerResBlitTexture* texture = FindLowerResBlitTexture())
        DestroySingleObject(texture);
    m_LowerResBlitTexture = 0;
}

void ScreenManager::UpdateLowerResBlitTexture()
{
    const ScreenResolution display = GetDisplayResolution();
    const int32_t width = GetWidth();
    const int32_t height = GetHeight();
    const bool lower = width > 0 && height > 0 && (width < display.width || height < display.height);
    if (!lower)
    {
        ReleaseLowerResBlitTexture();
        return;
    }
    if (LowerResBlitTexture* texture = GetLowerResBlitTexture())
        texture->SetSize(width, height);
}

void SetOtherDisplaySizeQuery(OtherDisplaySizeQuery query)
{
    ScreenManagerCpp::s_OtherDisplaySizeQuery = query;
}

void CreateScreenManager()
{
    using namespace ScreenManagerCpp;
    QUARN_FAIL_RETURN_VOID_IF(s_ScreenManager != nullptr, "CreateScreenManager: the screen manager exists already");
    s_ScreenManager = QUARN_NEW(ScreenManagerIPhone, kMemRenderer);
}

void DestroyScreenManager()
{
    using namespace ScreenManagerCpp;
    if (s_ScreenManager == nullptr)
        return;
    s_ScreenManager->ReleaseLowerResBlitTexture();
    QUARN_DELETE(s_ScreenManager, kMemRenderer);
    s_ScreenManager = nullptr;
}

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
