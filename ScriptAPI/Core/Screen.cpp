/*
 * Implements the script-side screen, cursor and display calls as thin wrappers over engine
 * functions, converting script enums to and from the plain integers those functions use. Screen
 * and Cursor keep no state of their own here. Display does: an array of Display objects and a main
 * one, made with a single default entry on first access or replaced when RecreateDisplayList
 * receives handles. Each Display passes its stored handle along with its size queries.
 * FireDisplaysUpdated only notifies, so the list has to be rebuilt first for listeners to see the
 * new displays.
 */
#include "ScriptAPI/Core/Screen.h"

#include "Runtime/ScriptingTypes/Generated/ScriptBindingSignatures.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Math/FloatToInt.h"

namespace QuarnEngine
{
namespace ScreenNatives
{
using namespace ScriptBindingTypes;
using ScriptRuntime::InternalCall;

// Each entry pairs a C++ function type with the signature text used for the lookup, so a changed
// parameter list must be changed in both. At namespace scope one entry can serve several methods,
// as s_GetRenderingExt does for both rendering sizes.
InternalCall<QuarnEngine_Screen__get_width> s_GetWidth("QuarnEngine.Screen::get_width()");
InternalCall<QuarnEngine_Screen__get_height> s_GetHeight("QuarnEngine.Screen::get_height()");
InternalCall<QuarnEngine_Screen__get_dpi> s_GetDpi("QuarnEngine.Screen::get_dpi()");
InternalCall<QuarnEngine_Screen__RequestOrientation>
    s_RequestOrientation("QuarnEngine.Screen::RequestOrientation(QuarnEngine.ScreenOrientation)");
InternalCall<QuarnEngine_Screen__get_sleepTimeout> s_GetSleepTimeout("QuarnEngine.Screen::get_sleepTimeout()");
InternalCall<QuarnEngine_Screen__set_sleepTimeout>
    s_SetSleepTimeout("QuarnEngine.Screen::set_sleepTimeout(System.Int32)");
InternalCall<QuarnEngine_Screen__SetOrientationEnabled>
    s_SetOrientationEnabled("QuarnEngine.Screen::SetOrientationEnabled(QuarnEngine.EnabledOrientation,System.Boolean)");
InternalCall<QuarnEngine_Screen__get_currentResolution_Injected>
    s_GetCurrentResolution("QuarnEngine.Screen::get_currentResolution_Injected(QuarnEngine.Resolution&)");
InternalCall<QuarnEngine_Screen__get_fullScreen> s_GetFullScreen("QuarnEngine.Screen::get_fullScreen()");
InternalCall<QuarnEngine_Screen__set_fullScreen> s_SetFullScreen("QuarnEngine.Screen::set_fullScreen(System.Boolean)");
InternalCall<QuarnEngine_Screen__get_fullScreenMode> s_GetFullScreenMode("QuarnEngine.Screen::get_fullScreenMode()");
InternalCall<QuarnEngine_Screen__get_safeArea_Injected>
    s_GetSafeArea("QuarnEngine.Screen::get_safeArea_Injected(QuarnEngine.Rect&)");
InternalCall<QuarnEngine_Screen__SetResolution> s_SetResolution(
    "QuarnEngine.Screen::SetResolution(System.Int32,System.Int32,QuarnEngine.FullScreenMode,System.Int32)");
InternalCall<QuarnEngine_Screen__get_resolutions> s_GetResolutions("QuarnEngine.Screen::get_resolutions()");

InternalCall<QuarnEngine_Cursor__set_visible> s_SetCursorVisible("QuarnEngine.Cursor::set_visible(System.Boolean)");
InternalCall<QuarnEngine_Cursor__get_lockState> s_GetLockState("QuarnEngine.Cursor::get_lockState()");
InternalCall<QuarnEngine_Cursor__set_lockState>
    s_SetLockState("QuarnEngine.Cursor::set_lockState(QuarnEngine.CursorLockMode)");

InternalCall<QuarnEngine_Display__GetSystemExtImpl>
    s_GetSystemExt("QuarnEngine.Display::GetSystemExtImpl(System.IntPtr,System.Int32&,System.Int32&)");
InternalCall<QuarnEngine_Display__GetRenderingExtImpl>
    s_GetRenderingExt("QuarnEngine.Display::GetRenderingExtImpl(System.IntPtr,System.Int32&,System.Int32&)");
InternalCall<QuarnEngine_Display__RelativeMouseAtImpl> s_RelativeMouseAt(
    "QuarnEngine.Display::RelativeMouseAtImpl(System.Int32,System.Int32,System.Int32&,System.Int32&)");

// The orientation bits auto-rotation may use (EnabledOrientation).
constexpr int32_t kPortraitBit = 1;
// These are single bits, not ScreenOrientation values: LandscapeLeft is 3 in that enum but 4 here,
// and LandscapeRight is 4 there but 8 here. Passing the enum instead would select the wrong
// orientation.
constexpr int32_t kPortraitUpsideDownBit = 2;
constexpr int32_t kLandscapeLeftBit = 4;
constexpr int32_t kLandscapeRightBit = 8;

// Guards the pointer casts in get_currentResolution and get_safeArea; three 4-byte integers make
// the 12 bytes of Resolution. Size is all it checks, so reordering fields of equal size would
// still compile and swap values.
static_assert(sizeof(Resolution) == 12 && sizeof(Rect) == 16, "values cross to the screen natives as plain fields");
} // namespace ScreenNatives

int32_t Screen::get_width()
{
    return ScreenNatives::s_GetWidth.Get()();
}
int32_t Screen::get_height()
{
    return ScreenNatives::s_GetHeight.Get()();
}
float Screen::get_dpi()
{
    return ScreenNatives::s_GetDpi.Get()();
}
void Screen::set_orientation(ScreenOrientation value)
{
    // The replacement happens before the cast, so the engine is asked for 5 (AutoRotation) and
    // never receives 0 from here.
    if (value == ScreenOrientation::Unknown)
    {
        LogString("ScreenOrientation.Unknown is deprecated. Please use ScreenOrientation.AutoRotation");
        value = ScreenOrientation::AutoRotation;
    }
    ScreenNatives::s_RequestOrientation.Get()(static_cast<int32_t>(value));
}
int32_t Screen::get_sleepTimeout()
{
    return ScreenNatives::s_GetSleepTimeout.Get()();
}
void Screen::set_sleepTimeout(int32_t value)
{
    ScreenNatives::s_SetSleepTimeout.Get()(value);
}
void Screen::set_autorotateToPortrait(bool value)
{
    ScreenNatives::s_SetOrientationEnabled.Get()(ScreenNatives::kPortraitBit, value);
}
void Screen::set_autorotateToPortraitUpsideDown(bool value)
{
    ScreenNatives::s_SetOrientationEnabled.Get()(ScreenNatives::kPortraitUpsideDownBit, value);
}
void Screen::set_autorotateToLandscapeLeft(bool value)
{
    ScreenNatives::s_SetOrientationEnabled.Get()(ScreenNatives::kLandscapeLeftBit, value);
}
void Screen::set_autorotateToLandscapeRight(bool value)
{
    ScreenNatives::s_SetOrientationEnabled.Get()(ScreenNatives::kLandscapeRightBit, value);
}
Resolution Screen::get_currentResolution()
{
    // Zeroed first, so the fields have defined values even if the engine writes none of them.
    Resolution result{};
    ScreenNatives::s_GetCurrentResolution.Get()(reinterpret_cast<ScreenResolution*>(&result));
    return result;
}
bool Screen::get_fullScreen()
{
    return ScreenNatives::s_GetFullScreen.Get()();
}
void Screen::set_fullScreen(bool value)
{
    ScreenNatives::s_SetFullScreen.Get()(value);
}
FullScreenMode Screen::get_fullScreenMode()
{
    // The integer is cast without a range check, so a number outside the enumerators would reach
    // the caller unchanged.
    return static_cast<FullScreenMode>(ScreenNatives::s_GetFullScreenMode.Get()());
}
Rect Screen::get_safeArea()
{
    Rect result{};
    ScreenNatives::s_GetSafeArea.Get()(reinterpret_cast<Rectf*>(&result));
    return result;
}
void Screen::SetResolution(int32_t width, int32_t height, FullScreenMode fullscreenMode, int32_t preferredRefreshRate)
{
    ScreenNatives::s_SetResolution.Get()(width, height, static_cast<int32_t>(fullscreenMode), preferredRefreshRate);
}
void Screen::SetResolution(int32_t width, int32_t height, bool fullscreen, int32_t preferredRefreshRate)
{
    // The flag needs this mapping because the enum does not follow it: true gives FullScreenWindow
    // (1) and false gives Windowed (3), whereas casting false directly would give 0,
    // ExclusiveFullScreen.
    SetResolution(width, height, fullscreen ? FullScreenMode::FullScreenWindow : FullScreenMode::Windowed,
                  preferredRefreshRate);
}
void Screen::SetResolution(int32_t width, int32_t height, bool fullscreen)
{
    // A call with 1280, 720, true thus reaches the engine as 1280, 720, 1, 0, the last being the
    // refresh rate.
    SetResolution(width, height, fullscreen, 0);
}
ScriptRuntime::Ref<System::Array<Resolution>> Screen::get_resolutions()
{
    return ScriptRuntime::Ref<System::Array<Resolution>>::FromObject(ScreenNatives::s_GetResolutions.Get()());
}

void Cursor::set_visible(bool value)
{
    ScreenNatives::s_SetCursorVisible.Get()(value);
}
CursorLockMode Cursor::get_lockState()
{
    return static_cast<CursorLockMode>(ScreenNatives::s_GetLockState.Get()());
}
void Cursor::set_lockState(CursorLockMode value)
{
    ScreenNatives::s_SetLockState.Get()(static_cast<int32_t>(value));
}

void Display::Ctor()
{
    m_NativeDisplay = nullptr;
}
void Display::Ctor(void* nativeDisplay)
{
    m_NativeDisplay = nativeDisplay;
}
int32_t Display::get_renderingWidth()
{
    // The engine reports both extents in one call, so each getter asks for the pair and drops one.
    // Reading width and height takes two calls, and a size change between them can give values
    // from different moments.
    int32_t width = 0, height = 0;
    ScreenNatives::s_GetRenderingExt.Get()(m_NativeDisplay, &width, &height);
    return width;
}
int32_t Display::get_renderingHeight()
{
    int32_t width = 0, height = 0;
    ScreenNatives::s_GetRenderingExt.Get()(m_NativeDisplay, &width, &height);
    return height;
}
int32_t Display::get_systemWidth()
{
    int32_t width = 0, height = 0;
    ScreenNatives::s_GetSystemExt.Get()(m_NativeDisplay, &width, &height);
    return width;
}
int32_t Display::get_systemHeight()
{
    int32_t width = 0, height = 0;
    ScreenNatives::s_GetSystemExt.Get()(m_NativeDisplay, &width, &height);
    return height;
}
Vector3 Display::RelativeMouseAt(Vector3 inputMouseCoordinates)
{
    int32_t relativeX = 0, relativeY = 0;
    // Converting an out-of-range float to an integer with a plain cast is undefined in C++, hence
    // the saturating conversion. Input (150.7, 20.2) is passed as 150 and 20; the returned display
    // index travels back in z as a float.
    const int32_t display =
        ScreenNatives::s_RelativeMouseAt.Get()(SaturatingFloatToInt32(inputMouseCoordinates.x),
                                               SaturatingFloatToInt32(inputMouseCoordinates.y), &relativeX, &relativeY);
    return Vector3{static_cast<float>(relativeX), static_cast<float>(relativeY), static_cast<float>(display)};
}
void Display::EnsureDefaultDisplays()
{
    // Tests only the list, so a list already supplied by RecreateDisplayList is kept and the
    // default is made at most once.
    if (!displays.IsNull())
        return;
    displays = System::Array<Display>::New(1);
    (*displays)[0] = ScriptRuntime::New<Display>();
    // The main display is the same object as entry 0, not a second one with an equal handle, so
    // scripts can compare the references.
    _mainDisplay = (*displays)[0];
}
ScriptRuntime::Ref<Display> Display::get_main()
{
    EnsureDefaultDisplays();
    return _mainDisplay;
}
ScriptRuntime::Ref<System::Array<Display>> Display::get_displays()
{
    EnsureDefaultDisplays();
    return displays;
}
void Display::RecreateDisplayList(ScriptRuntime::Ref<System::Array<void*>> nativeDisplay)
{
    // Keeps the current list for empty input and guarantees that entry 0 exists when the main
    // display is taken from it below.
    if (nativeDisplay.IsNull() || nativeDisplay->Length() == 0)
        return;
    // The new list is filled completely before it replaces the old one. Display objects that
    // scripts still hold from the old list are not updated and keep their earlier handles.
    ScriptRuntime::Ref<System::Array<Display>> list = System::Array<Display>::New(nativeDisplay->Length());
    for (int32_t i = 0; i < nativeDisplay->Length(); ++i)
        (*list)[i] = ScriptRuntime::New<Display>((*nativeDisplay)[i]);
    displays = list;
    _mainDisplay = (*list)[0];
}
void Display::FireDisplaysUpdated()
{
    // The local reference keeps the callback alive if a listener clears the field while being
    // called; null means nobody listens.
    if (ScriptRuntime::Ref<System::Action<>> callback = onDisplaysUpdated)
        callback->Invoke();
}
} // namespace QuarnEngine
