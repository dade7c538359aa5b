#pragma once
// IValidationSource: the level validator as the editor's tools meet it: the event raised when a
// validation run starts, on which a tool cancels its operation. Implemented by the level validator,
// above the editor. Main thread.
#include "Game/Events/GameEvent.h"

namespace Brenvik
{
class IValidationSource
{
    SCRIPT_INTERFACE(IValidationSource)

public:
    virtual ScriptRuntime::Ref<GameEvent> get_ValidationStarted() = 0;
};
} // namespace Brenvik
