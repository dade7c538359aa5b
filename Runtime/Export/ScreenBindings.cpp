// The natives of the script classes QuarnEngine.Screen and QuarnEngine.Cursor (over the screen
// manager) and QuarnEngine.Display (over the platform's display table). Main thread. Without a
// screen manager (before start-up or after shutdown) the readers answer zeros and the writers do
// nothing.
#include "Runtime/Scripting/Generated/CoreScriptingClasses.h"
#include "Runtime/ScriptingTypes/Generated/ScriptBindingSignatures.h"
#include "PlatformDependent/PlatformDisplay/DisplayTable.h"
#include "Runtime/Graphics/ScreenManager.h"
#include "Runtime/Math/FloatToInt.h"
#include "Runtime/Scripting/ScriptingExceptions.h"
#include "Runtime/Scripting/Backend/ScriptingArray.h"
#include "Runtime/Scripting/Backend/ScriptingObject.h"

#include <cstdint>

namespace ScreenBindings
{
// The manager is looked up again on each call rather than cached, so the answer follows start-up
// and shutdown and no stale pointer is kept.
int32_t get_width()
{
    ScreenManager* screen = GetScreenManagerPtr();
    return screen != nullptr ? screen->GetWidth() : 0;
}

int32_t get_height()
{
    ScreenManager* screen = GetScreenManagerPtr();
    return screen != nullptr ? screen->GetHeight() : 0;
}

float get_dpi()
{
    ScreenManager* screen = GetScreenManagerPtr();
    return screen != nullptr ? screen->GetDPI() : 0.0f;
}

void RequestOrientation(int32_t orientation)
{
    if (ScreenManager* screen = GetScreenManagerPtr())
        screen->RequestOrientation(orientation);
}

// Without a screen manager the answer is -1 rather than zero, so a caller can't treat 0 as the
// sign that the screen is missing.
int32_t get_sleepTimeout()
{
    ScreenManager* screen = GetScreenManagerPtr();
    return screen != nullptr ? screen->GetSleepTimeout() : -1;
}

void set_sleepTimeout(int32_t value)
{
    if (ScreenManager* screen = GetScreenManagerPtr())
        screen->SetSleepTimeout(value);
}

void SetOrientationEnabled(int32_t orientation, bool enabled)
{
    // The cast wraps a negative orientation to a large unsigned number, -1 to 4294967295, before
    // the screen manager sees it.
    if (ScreenManager* screen = GetScreenManagerPtr())
        screen->SetIsOrientationEnabled(static_cast<uint32_t>(orientation), enabled);
}

// The struct comes back through the pointer, which is written on both paths, so the caller needs
// no initial value but must pass a valid address.
void get_currentResolution_Injected(ScreenResolution* result)
{
    ScreenManager* screen = GetScreenManagerPtr();
    *result = screen != nullptr ? screen->GetCurrentResolution() : ScreenResolution{};
}

bool get_fullScreen()
{
    ScreenManager* screen = GetScreenManagerPtr();
    return screen != nullptr && screen->IsFullscreen();
}

void set_fullScreen(bool value)
{
    if (ScreenManager* screen = GetScreenManagerPtr())
        screen->RequestSetFullscreenFromScript(value);
}

int32_t get_fullScreenMode()
{
    ScreenManager* screen = GetScreenManagerPtr();
    // The fallback is a named mode, so scripts read a usable enum value even before the screen
    // manager exists.
    return screen != nullptr ? screen->GetFullscreenMode() : kFullscreenModeFullScreenWindow;
}

void get_safeArea_Injected(Rectf* result)
{
    ScreenManager* screen = GetScreenManagerPtr();
    // The area is copied once, so the four floats come from the same reading. The conversion to
    // float is exact for whole numbers up to 16777216.
    const ScreenRectInt area = screen != nullptr ? screen->GetSafeArea() : ScreenRectInt{};
    *result = Rectf(static_cast<float>(area.x), static_cast<float>(area.y), static_cast<float>(area.width),
                    static_cast<float>(area.height));
}

void SetResolution(int32_t width, int32_t height, int32_t fullscreenMode, int32_t preferredRefreshRate)
{
    if (ScreenManager* screen = GetScreenManagerPtr())
        screen->RequestResolution(width, height, fullscreenMode, preferredRefreshRate);
}

// A new array of QuarnEngine.Resolution values (width, height, refresh rate: 12 bytes each).
ScriptingArrayPtr get_resolutions()
{
    // Elements are copied whole into the script array, so a field added to the engine struct would
    // shift each element after the first; this stops the build instead.
    static_assert(sizeof(ScreenResolution) == 12, "a resolution crosses as three ints");
    const CoreScriptingClasses* classes = GetCoreScriptingClasses();
    ScriptingClassPtr resolutionClass = classes != nullptr ? classes->resolution : nullptr;
    // The class is checked before the array is made, because an array can't be created without an
    // element class.
    if (resolutionClass == nullptr)
        ScriptingRaiseException(
            ScriptingCreateArgumentException("Cannot unmarshal. No scripting class type for element!"));
    // Without a screen manager this list stays empty, and the script receives an array of length 0
    // rather than null.
    dynamic_array<ScreenResolution> resolutions(kMemTempAlloc);
    if (ScreenManager* screen = GetScreenManagerPtr())
        screen->GetResolutions(resolutions);
    const int32_t count = static_cast<int32_t>(resolutions.size());
    ScriptingArrayPtr array = ScriptingArrayNew(resolutionClass, sizeof(ScreenResolution), count);
    // Each address is computed from the element size, so element 2 starts 24 bytes after element
    // 0. The values are copied, so the array doesn't depend on the temporary list.
    for (int32_t i = 0; i < count; ++i)
        *static_cast<ScreenResolution*>(ScriptingArrayGetElementAddress(array, sizeof(ScreenResolution), i)) =
            resolutions[i];
    return array;
}
} // namespace ScreenBindings

namespace CursorBindings
{
// No pointer to show on a touch screen.
void set_visible(bool value)
{
    if (ScreenManager* screen = GetScreenManagerPtr())
        screen->SetShowCursor(value);
}

int32_t get_lockState()
{
    ScreenManager* screen = GetScreenManagerPtr();
    return screen != nullptr ? screen->GetCursorLockMode() : kCursorLockNone;
}

void set_lockState(int32_t value)
{
    if (ScreenManager* screen = GetScreenManagerPtr())
        screen->SetCursorLockMode(value);
}
} // namespace CursorBindings

namespace DisplayBindingsCpp
{
// The record showing that platform screen; null for handle 0 or a screen no record shows.
const DisplayRecord* FindDisplay(void* nativeDisplay)
{
    // The handle is only compared with the records' screens and isn't dereferenced here, so a
    // stale one simply finds no match.
    const PlatformScreen screen = reinterpret_cast<PlatformScreen>(nativeDisplay);
    if (screen == 0)
        return nullptr;
    const int32_t count = static_cast<int32_t>(GetDisplayCount());
    for (int32_t i = 0; i < count; ++i)
    {
        // Entries without a record are skipped, and the first match wins if two records show the
        // same screen.
        const DisplayRecord* record = GetDisplayInfo(i);
        if (record != nullptr && record->m_Screen == screen)
            return record;
    }
    return nullptr;
}
} // namespace DisplayBindingsCpp

namespace DisplayBindings
{
// The surface renders at the screen's own size here, so the system and rendering sizes agree.
void GetSystemExtImpl(void* nativeDisplay, int32_t* width, int32_t* height)
{
    // With no matching record both outputs keep what the caller put in them, so the caller must
    // set them beforehand.
    if (const DisplayRecord* record = DisplayBindingsCpp::FindDisplay(nativeDisplay))
    {
        *width = record->m_RenderingWidth;
        *height = record->m_RenderingHeight;
    }
}

void GetRenderingExtImpl(void* nativeDisplay, int32_t* width, int32_t* height)
{
    // This reads the same two fields as GetSystemExtImpl; if the surface size ever differs from
    // the screen's, that method has to change, not this one.
    if (const DisplayRecord* record = DisplayBindingsCpp::FindDisplay(nativeDisplay))
    {
        *width = record->m_RenderingWidth;
        *height = record->m_RenderingHeight;
    }
}

int32_t RelativeMouseAtImpl(int32_t x, int32_t y, int32_t* relativeX, int32_t* relativeY)
{
    // Floats hold whole numbers exactly only up to 16777216, so 16777217 becomes 16777216. At the
    // top of the range 2147483647 becomes 2147483648.0f, which a plain cast back to int32_t could
    // not represent; hence the saturating conversion below.
    float relative[2] = {static_cast<float>(x), static_cast<float>(y)};
    const int32_t display = GetRelativeMouseDisplay(relative[0], relative[1]);
    *relativeX = SaturatingFloatToInt32(relative[0]);
    *relativeY = SaturatingFloatToInt32(relative[1]);
    return display;
}
} // namespace DisplayBindings
