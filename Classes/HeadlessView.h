#pragma once
// The headless host's main view: it fills the device profile's main screen, in pixels (points times
// the screen's scale), with no safe-area insets. After the launch made the view, its layout reports
// that size, the orientation its shape implies (or the one auto-rotation turned it to) and the safe
// area to the screen manager, as the device's view does on every layout; Screen.width and height and
// the cameras' aspect follow. Threads: main thread.
#include <cstdint>

// The view's size in pixels.
void GetHeadlessViewPixelSize(int32_t& width, int32_t& height);
// The view's layout report; the screen manager must exist (the player started without graphics).
void LayOutHeadlessView();
// The device turned (a touch script's orient line): the view follows when the game rotates
// automatically and the orientation (1 to 4) is enabled, and lays itself out again.
void RotateHeadlessView(int32_t deviceOrientation);
// Back to the profile's own shape (the run's end, tests).
void ResetHeadlessView();
