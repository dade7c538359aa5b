#pragma once
// Where the lines of a touch script (StandIns/UIKit/TouchScript.h) enter the engine's input, as the
// shell delivers them: touches through the view's touch callback always; mouse, key and pad lines
// only with the device profile's desktop switch on (a device has no mouse, keyboard or pad), else
// they are dropped (how each reaches the input manager: at GetScriptedInputDeliveries).
// Threads: main thread.
#include "StandIns/UIKit/TouchScript.h"

#include <cstdint>

// One pad control's joystick input: an axis of the pad's joystick, or one of its buttons (the other
// member -1). Values go unchanged; a button is down while the value is above 0.
struct PadControlInput
{
    int32_t axis;
    int32_t button;
};
extern const PadControlInput kPadControlInputs[kPadControlCount];

// Mouse lines set the input manager's pointer, its movement, the wheel and mouse buttons 0 to 2 (key
// codes 323 to 325); key lines go through SetKeyState; pad n is the joystick named "Scripted pad
// <n + 1>" in the joystick name registry (named by its first line, so a fresh player's pad 0 is
// joystick 1), its controls reaching that joystick as kPadControlInputs says; the first pad line
// also gives the input manager its pad axes (AppendPadAxes), read by the input layer.
TouchScriptDeliveries GetScriptedInputDeliveries();
