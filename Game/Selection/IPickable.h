#pragma once
// IPickable: a scene object the player can pick (a bridge part); the session's selection raises its
// selection event when it gains or loses the pick. Implemented above the session. Main thread.
#include "StandIns/ScriptRuntime/ScriptRuntime.h"

namespace Brenvik
{
class IPickable
{
    SCRIPT_INTERFACE(IPickable)

public:
    virtual void RaiseSelectionChanged() = 0;
};
} // namespace Brenvik
