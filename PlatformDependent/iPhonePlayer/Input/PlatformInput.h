#pragma once
// The platform layer's input entry points: what the host calls when touches, keys and game
// controllers change, and the per-frame touch processing. They feed the input manager (when one
// exists; without it input is dropped) and the GUI event queue. On this host the Linux shell calls
// them; touches themselves are recorded in the touch table (PlatformDependent/iPhonePlayer/TouchInput.h).
//
// Threads: main thread.
#include <cstdint>

// Once per frame before the player loop: builds the frame's touch snapshot, then lets the input
// manager simulate the mouse from it.
void ProcessTouchesForFrame();
// A key went down or up: the input manager's key state, a key-down or key-up GUI event carrying
// the code (and, for codes 1 to 127, the character), and on a press of such a code the character
// is appended to the frame's typed text.
void SetKeyState(int32_t keyCode, bool pressed);
// The host's key callback; on this host there is no second input backend, so it is SetKeyState.
void ReportKey(int32_t keyCode, bool pressed);
// One axis of game controller `joystickNumber` (counted from 1); numbers beyond the manager's
// joysticks or axes are ignored.
void SetJoystickPosition(int32_t joystickNumber, int32_t axis, float value);
