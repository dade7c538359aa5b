#pragma once
// The XR display as the render targets see it: whether a clear covers the whole target, and each
// eye's rectangle of a camera's normalized viewport in single-pass stereo. This host has no XR
// device, so GetXRDisplay answers null unless a display was installed.
//
// Threads: main thread.
#include "Runtime/Math/Rectf.h"

#include <cstdint>

class XRDisplay
{
public:
    virtual ~XRDisplay() = default;
    // False when the display leaves the decision to the viewport; otherwise fullTarget is its answer.
    virtual bool DecideFullTargetClear(bool& fullTarget) const = 0;
    // The eye's (0 or 1) normalized rectangle for the camera's normalized viewport; false when the
    // display has none for that eye.
    virtual bool MapEyeViewport(int32_t eye, const Rectf& cameraViewport, Rectf& eyeViewport) const = 0;
};

// Null: no XR device.
XRDisplay* GetXRDisplay();
// The display must outlive its installation; null removes it.
void SetXRDisplay(XRDisplay* display);
