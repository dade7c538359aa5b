#pragma once
// The application's target frame rate: what script code asked the display to run at. Stored as given
// (0 and negative values mean "none", which the display link reads as its fallback rate) and handed at
// once to the display link's listener, which the shell installs, so the frame interval changes before
// the next frame.
//
// Threads: any thread; the listener runs on the thread that sets the rate (script code: the main one).
#include <cstdint>

// -1 until set: no target.
int32_t GetTargetFrameRate();
void SetTargetFrameRate(int32_t framesPerSecond);

// Called with every new rate; null removes it.
using TargetFrameRateListener = void (*)(int32_t framesPerSecond);
void SetTargetFrameRateListener(TargetFrameRateListener listener);
