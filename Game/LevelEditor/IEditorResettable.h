#pragma once
// IEditorResettable: an editor object that returns to its editing state when the level editor resets
// its objects (on every entry into the editing state). Main thread.
#include "StandIns/ScriptRuntime/ScriptRuntime.h"

namespace Brenvik
{
class IEditorResettable
{
    SCRIPT_INTERFACE(IEditorResettable)

public:
    virtual void ResetForEditing() = 0;
};
} // namespace Brenvik
