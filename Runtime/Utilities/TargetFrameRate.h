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

// Hears every new rate: onChange(context, rate). The context lets an object listen; whoever installs
// a listener keeps it alive while it is installed.
struct TargetFrameRateListener
{
    void (*onChange)(void* context, int32_t framesPerSecond) = nullptr;
    void* context = nullptr;
};
// Null removes the listener.
void SetTargetFrameRateListener(const TargetFrameRateListener* listener);
// Removes the listener only if it is this one (a listener installed since stays).
void RemoveTargetFrameRateListener(const TargetFrameRateListener* listener);
