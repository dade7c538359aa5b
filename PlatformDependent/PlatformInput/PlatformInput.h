#pragma once
// The platform layer's input entry points: what the host calls when touches, keys and game
// controllers change, input start and stop, and the per-frame touch processing. They feed the
// input manager (when one exists; without it input is dropped) and the GUI event queue. On this
// host the Linux shell calls them (a touch script or the API); touches themselves are recorded in
// the touch table (PlatformDependent/iPhonePlayer/TouchInput.h).
//
// Threads: main thread.
#include "PlatformDependent/iPhonePlayer/TouchInput.h"

#include <cstdint>

// The shell view's four touch callbacks; the four are the same: each records the event's touches
// with the event's full set. With the old input manager off, touches become GUI mouse events
// instead (began: down, moved: drag, ended or cancelled: up; stationary: nothing).
void QuarnTouchesBegan(const PlatformTouch* touches, uint32_t count, const PlatformTouch* allTouches, uint32_t allCount);
void QuarnTouchesMoved(const PlatformTouch* touches, uint32_t count, const PlatformTouch* allTouches, uint32_t allCount);
void QuarnTouchesEnded(const PlatformTouch* touches, uint32_t count, const PlatformTouch* allTouches, uint32_t allCount);
void QuarnTouchesCancelled(const PlatformTouch* touches, uint32_t count, const PlatformTouch* allTouches,
                           uint32_t allCount);

// At graphics start: the touch table is used unless the old input manager is off
// (disableOldInputManagerSupport); it starts empty, at touch frame 1.
void StartInput(bool disableOldInputManagerSupport);
// At the player's clean-up: the table empties.
void StopInput();

// Once per frame before the player loop: builds the frame's touches, then lets the input manager
// simulate the mouse from them.
void ProcessTouchesForFrame();
// A key went down or up: the input manager's key state, a key-down or key-up GUI event carrying
// the code (and, for codes 1 to 127, the character), and on a press of such a code the character
// is appended to the frame's typed text.
void SetKeyState(int32_t keyCode, bool pressed);
// The host's key callback: SetKeyState, and the key for the input system's platform devices while
// they exist.
void ReportKey(int32_t keyCode, bool pressed);

// The input system's platform devices (PlatformDependent/PlatformNewInput) sit above this layer: while
// they exist they install these, and the touch callbacks and ReportKey hand each event to them too.
// An empty record (the default) forwards nothing.
struct NewInputForwarding
{
    void (*touches)(const PlatformTouch* touches, uint32_t count) = nullptr;
    void (*key)(int32_t keyCode, bool pressed) = nullptr;
};
void SetNewInputForwarding(const NewInputForwarding& forwarding);
// One axis of game controller `joystickNumber` (counted from 1); numbers beyond the manager's
// joysticks or axes are ignored.
void SetJoystickPosition(int32_t joystickNumber, int32_t axis, float value);
// A device has no mouse (the mouse is the simulation from touches); the device profile's desktop
// switch, for development and tests, gives one.
bool IsMousePresent();

// The main view takes several touches at once (the view's multiple-touch flag); on unless the shell
// turns it off.
bool IsMultiTouchEnabled();
void SetMultiTouchEnabled(bool enabled);
// The device's physical orientation as the platform reports it: 0 unknown, 1 portrait, 2 portrait
// upside down, 3 landscape left, 4 landscape right, 5 face up, 6 face down. This host has no motion
// sensor, so it stays unknown unless the shell (or a test) reports one; any other value reads as 0.
int32_t GetDeviceOrientation();
void SetDeviceOrientation(int32_t orientation);
