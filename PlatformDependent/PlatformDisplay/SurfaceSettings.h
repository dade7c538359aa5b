#pragma once
// The shell's questions before it builds a display's rendering surface (anti-aliasing, colour
// space, gamut, depth, transparency, content scale) and its frame rate, answered from the player
// settings, the quality settings and the device. On this host the surfaces are null surfaces; the
// answers are still the ones a device build would act on.
//
// Threads: main thread.
#include <cstdint>

// The anti-aliasing sample count of the current quality level (the fallback while quality settings
// have no level), clamped: above 4 is 4, below 2 is 1.
int32_t SurfaceMsaaSampleCount(int32_t fallback);
int32_t ClampMsaaSampleCount(int32_t samples);
// The active colour space is linear.
bool SurfaceWantsLinear();
// sRGB (0) always; Display P3 (3) only with a P3 main screen, a system of version 10 or later and a
// graphics device that reports wide colour (none does on this host).
bool IsColorGamutSupported(int32_t gamut);
// Lets the graphics runtime's active gamut read the player settings' list and this support test.
void InstallColorGamutSource();
// The first supported gamut of the player settings' list is Display P3.
bool SurfaceWantsWideColor();
bool SurfaceFramebufferOnly();
bool SurfaceDepthDisabled();
bool SurfacePreservesAlpha();
// With resolution scaling mode 1 and a target pixel density: the screen's scale times the target
// over the screen's density when that density is higher; otherwise -1 (no change).
float SurfaceContentScale(float screenScale, float screenDpi);
// The scripts' target frame rate; below 1 (none set, and no XR device drives frames here) it is 30.
int32_t GetTargetFrameRate(int32_t scriptTargetFrameRate);
