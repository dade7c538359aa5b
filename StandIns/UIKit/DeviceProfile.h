#pragma once
// Stands in for the device facts UIKit answers (the device's model and name, the system's name
// and version, the main screen's size, scale and gamut) on this headless host: a profile of plain
// values, the defaults below until the shell or a test sets another. Left out: traits, the idle
// timer's effect, and notifications when the screen changes.
//
// Threads: set at start-up on the main thread; read from any thread after.
#include <cstdint>

struct DeviceProfile
{
    const char* model = "QuarnHeadless1,1";
    const char* name = "Headless";
    const char* systemName = "Linux";
    const char* systemVersion = "1.0";
    int32_t screenWidthPoints = 1280;
    int32_t screenHeightPoints = 720;
    float screenScale = 1.0f;     // pixels per point
    float screenDpi = 96.0f;
    bool screenHasP3Gamut = false; // the main screen shows the Display P3 gamut
    int32_t systemMajorVersion = 1;
};

// The profile in effect. The texts are not copied: they must outlive their use (literals).
const DeviceProfile& GetDeviceProfile();
// Replaces the profile; a size or scale that is not positive keeps the previous one.
void SetDeviceProfile(const DeviceProfile& profile);
void ResetDeviceProfile();
