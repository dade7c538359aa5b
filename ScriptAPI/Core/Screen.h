#pragma once
// QuarnEngine.Screen (size, density, orientation and auto-rotation, sleep timeout, full screen, safe
// area, resolutions), QuarnEngine.Cursor (visibility and lock mode) and QuarnEngine.Display (one object
// per display; the engine rebuilds the list). Main thread.
#include "ScriptAPI/Core/Rect.h"
#include "ScriptAPI/Core/Vector3.h"
#include "StandIns/ScriptRuntime/ScriptRuntime.h"

#include <cstdint>

namespace QuarnEngine
{
enum class ScreenOrientation : int32_t
{
    Unknown = 0,
    Portrait = 1,
    PortraitUpsideDown = 2,
    LandscapeLeft = 3,
    Landscape = 3,
    LandscapeRight = 4,
    AutoRotation = 5,
};

enum class FullScreenMode : int32_t
{
    ExclusiveFullScreen = 0,
    FullScreenWindow = 1,
    MaximizedWindow = 2,
    Windowed = 3,
};

enum class CursorLockMode : int32_t
{
    None = 0,
    Locked = 1,
    Confined = 2,
};

// Width, height and refresh rate: 12 bytes, as the screen natives write them.
struct Resolution
{
    SCRIPT_STRUCT(Resolution)
    int32_t m_Width;
    int32_t m_Height;
    int32_t m_RefreshRate;

    int32_t get_width() const { return m_Width; }
    void set_width(int32_t value) { m_Width = value; }
    int32_t get_height() const { return m_Height; }
    void set_height(int32_t value) { m_Height = value; }
    int32_t get_refreshRate() const { return m_RefreshRate; }
    void set_refreshRate(int32_t value) { m_RefreshRate = value; }
};

class Screen : public System::Object
{
    SCRIPT_CLASS(Screen, System::Object)

public:
    static int32_t get_width();
    static int32_t get_height();
    static float get_dpi();
    // Unknown (0) is deprecated: it is logged and becomes automatic rotation.
    static void set_orientation(ScreenOrientation value);
    static int32_t get_sleepTimeout();
    static void set_sleepTimeout(int32_t value);
    static void set_autorotateToPortrait(bool value);
    static void set_autorotateToPortraitUpsideDown(bool value);
    static void set_autorotateToLandscapeLeft(bool value);
    static void set_autorotateToLandscapeRight(bool value);
    static Resolution get_currentResolution();
    static bool get_fullScreen();
    static void set_fullScreen(bool value);
    static FullScreenMode get_fullScreenMode();
    static Rect get_safeArea();
    static void SetResolution(int32_t width, int32_t height, FullScreenMode fullscreenMode,
                              int32_t preferredRefreshRate);
    static void SetResolution(int32_t width, int32_t height, bool fullscreen, int32_t preferredRefreshRate);
    static void SetResolution(int32_t width, int32_t height, bool fullscreen);
    static ScriptRuntime::Ref<System::Array<Resolution>> get_resolutions();
};

class Cursor : public System::Object
{
    SCRIPT_CLASS(Cursor, System::Object)

public:
    // Nothing to show or hide on a touch screen.
    static void set_visible(bool value);
    static CursorLockMode get_lockState();
    static void set_lockState(CursorLockMode value);
};

class Display : public System::Object
{
    SCRIPT_CLASS(Display, System::Object)

public:
    void Ctor();
    void Ctor(void* nativeDisplay);

    int32_t get_renderingWidth();
    int32_t get_renderingHeight();
    int32_t get_systemWidth();
    int32_t get_systemHeight();
    // (relative x, relative y, display index); x and y are truncated to whole pixels.
    static Vector3 RelativeMouseAt(Vector3 inputMouseCoordinates);
    static ScriptRuntime::Ref<Display> get_main();
    // The displays list: one default display (handle 0) until the engine reports any.
    static ScriptRuntime::Ref<System::Array<Display>> get_displays();

    // Called by the engine by name: new Display objects over the handles (an empty list changes nothing).
    static void RecreateDisplayList(ScriptRuntime::Ref<System::Array<void*>> nativeDisplay);
    // Called by the engine by name after the list changed.
    static void FireDisplaysUpdated();

    // The runtime has no static constructors: the default list is made on the first use of the
    // accessors above, and these fields stay null until then.
    static inline ScriptRuntime::Ref<System::Array<Display>> displays;
    static inline ScriptRuntime::Ref<Display> _mainDisplay;
    static inline ScriptRuntime::Ref<System::Action<>> onDisplaysUpdated;

    void* m_NativeDisplay = nullptr;

private:
    static void EnsureDefaultDisplays();
};
} // namespace QuarnEngine

SCRIPT_ENUM(QuarnEngine::ScreenOrientation)
SCRIPT_ENUM(QuarnEngine::FullScreenMode)
SCRIPT_ENUM(QuarnEngine::CursorLockMode)
