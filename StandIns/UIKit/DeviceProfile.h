#pragma once
// Stands in for the device facts UIKit answers (the device's model and name, the system's name
// and version, the main screen's size, scale and gamut) on this headless host: a profile of plain
// values, the defaults below until the shell or a test sets another. Left out: traits, the idle
// timer's effect, and notifications when the screen changes (the notification centre carries the
// shell's own).
//
// Threads: set at start-up on the main thread; read from any thread after.
#include "Runtime/Core/Containers/String.h"

#include <cstdint>

// One mode the main screen can show.
struct DisplayMode
{
    int32_t width = 0;
    int32_t height = 0;
    int32_t refreshRate = 0; // Hz; 0 when not reported
};

struct DeviceProfile
{
    static constexpr int32_t kMaxDisplayModes = 16;

    // Owning copies of what the caller assigns (a caller's buffer may go away). The defaults refer
    // to their literals, which outlive every use, so the static profile allocates nothing at start.
    core::string model = core::string::create_from_external("QuarnHeadless1,1", kMemUtility);
    core::string name = core::string::create_from_external("Headless", kMemUtility);
    core::string systemName = core::string::create_from_external("Linux", kMemUtility);
    core::string systemVersion = core::string::create_from_external("1.0", kMemUtility);
    // The user's preferred languages, most preferred first, as language tags separated by commas.
    core::string preferredLanguages = core::string::create_from_external("en", kMemUtility);
    int32_t screenWidthPoints = 1280;
    int32_t screenHeightPoints = 720;
    float screenScale = 1.0f;     // pixels per point
    float screenDpi = 96.0f;
    bool screenHasP3Gamut = false; // the main screen shows the Display P3 gamut
    int32_t systemMajorVersion = 1;
    // The interface idiom: 0 phone, 1 pad.
    int32_t userInterfaceIdiom = 0;
    // Off, as on the device: touches are the only input. On (development, tests): a mouse is present
    // and a touch script's mouse, key and pad lines reach the engine.
    bool desktop = false;
    // The screen's display modes, the first displayModeCount of them (none: the screen reports only its
    // current size).
    DisplayMode displayModes[kMaxDisplayModes] = {};
    int32_t displayModeCount = 0;
    // How the game fills the screen, in the screen manager's numbering (0 exclusive, 1 full-screen
    // window, 2 maximized window, 3 windowed); a game on the device always covers the whole screen.
    int32_t fullScreenMode = 1;
    // The way the device is held (0 unknown: not turned since the start, 1 portrait, 2 upside down, 3
    // and 4 landscape with the home side right and left, 5 face up, 6 face down), numbered as the
    // interface orientations it turns the interface to; a touch script's orient line changes it.
    int32_t deviceOrientation = 0;
    // The main screen's safe-area insets in points (top, left, bottom, right); none by default.
    double safeAreaTop = 0.0;
    double safeAreaLeft = 0.0;
    double safeAreaBottom = 0.0;
    double safeAreaRight = 0.0;
    // The screen's cut-outs, portrait pixels from the bottom left: the first cutoutCount of them.
    static constexpr int32_t kMaxCutouts = 4;
    struct Cutout
    {
        float x = 0.0f;
        float y = 0.0f;
        float width = 0.0f;
        float height = 0.0f;
    };
    Cutout cutouts[kMaxCutouts] = {};
    int32_t cutoutCount = 0;
};

// The profile in effect; its texts stay valid until the profile is set or reset again.
const DeviceProfile& GetDeviceProfile();
// Replaces the profile; a size or scale that is not positive keeps the previous one.
void SetDeviceProfile(const DeviceProfile& profile);
void ResetDeviceProfile();
// The device turned: only the held orientation changes (1 to 6 are the device's numbers).
void SetProfileDeviceOrientation(int32_t orientation);
