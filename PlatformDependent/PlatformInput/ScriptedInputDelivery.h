#pragma once
// Where the lines of a touch script (StandIns/UIKit/TouchScript.h) enter the engine's input, as the
// shell delivers them: touches through the view's touch callback always; mouse and key lines only
// with the device profile's desktop switch on (a device has no mouse or keyboard), else they are
// dropped (how each reaches the input manager: at GetScriptedInputDeliveries).
// Threads: main thread.
#include "StandIns/UIKit/TouchScript.h"

// Mouse lines set the input manager's pointer, its movement, the wheel and mouse buttons 0 to 2 (key
// codes 323 to 325); key lines go through SetKeyState. Pad lines drive a game controller, which the
// shell reads with the other controllers: its deliveries add them (AddScriptedSensorDeliveries,
// Classes/iPhone_Sensors.h); these leave them out.
TouchScriptDeliveries GetScriptedInputDeliveries();
