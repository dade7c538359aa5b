#pragma once
// Whether a pointer device exists at all and whether the player uses the mouse now. Main thread.
#include "Game/Input/WorldCanvasRaycaster.h"
#include "Libraries/StandardScripts/Behaviours/ExtendedBehaviour.h"

namespace Brenvik
{
using ScriptRuntime::Ref;

class PointerDeviceCheck : public System::Object
{
    SCRIPT_CLASS(PointerDeviceCheck, System::Object)

public:
    // Touch support (always, on this host) or a mouse.
    static bool HasPointerDevice();
    // No touch down and the mouse moved or changed a button since the input layer last looked.
    static bool IsMouseActive();
    // Neither touch nor mouse: false; the Delete key (127) held: true; else IsMouseActive.
    static bool IsUsingMouse();
};
} // namespace Brenvik
