#pragma once
// The orientation arithmetic the application controller and its view controllers share. Orientation
// numbers are the interface orientations (0 none, 1 portrait, 2 upside down, 3 landscape with the home
// side on the right, 4 landscape with the home side on the left), the engine's screen orientations 1
// to 4 too; a mask has bit 1 << n for orientation n.
//
// Threads: main thread.
#include "StandIns/UIKit/UIKitViews.h"

#include <cstdint>

// Any number above 4 is read as portrait.
int32_t ClampOrientation(int32_t orientation);
// The turn of an orientation: 1 none, 2 half a turn, 3 a quarter turn (+90 degrees), 4 -90 degrees;
// other numbers none.
CGAffineTransform RotationForOrientation(int32_t orientation);
// The turn from a to b: the inverse of a's turn followed by b's.
CGAffineTransform RotationBetweenOrientations(int32_t from, int32_t to);
// The turn from one orientation to another as an angle in radians (-pi to pi).
double OrientationDiffToRotationAngle(int32_t from, int32_t to);
// The orientation o becomes under a quarter-turn transform; an orientation outside 1 to 4 is printed
// ("rotation unhandled: <degrees>") and answered unchanged.
int32_t OrientationAfterTransform(int32_t orientation, const CGAffineTransform& transform);
// The OR of 1 << n for each orientation n the screen manager has enabled (all four without one).
uint32_t EnabledOrientationMask();
// The orientation the controller's screen shows, read from where the screen's origin lies in its
// fixed coordinate space.
int32_t InterfaceOrientationOfController(const UIViewController* controller);

// The engine's orientation requests as the application controller reads them (the screen manager's
// by default; tests replace them).
struct OrientationRequests
{
    bool (*hasRequest)();
    bool (*shouldAutorotate)();
    bool (*allowedChanged)();
    int32_t (*requestedOrientation)();
    void (*committed)();
    uint32_t (*enabledMask)();

    static OrientationRequests FromScreenManager();
};
