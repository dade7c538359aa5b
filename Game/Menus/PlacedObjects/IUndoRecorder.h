#pragma once
// What the building menus need of the level editor's undo history to undo a removal they make; the level editor's
// delete tool implements it. Main thread.
#include "ScriptAPI/Core/Component.h"

#include <cstdint>

namespace Brenvik
{
class IUndoRecorder
{
    SCRIPT_INTERFACE(IUndoRecorder)

public:
    // Records into the open undo group what undoing the object's removal needs.
    virtual void RecordRemoval(ScriptRuntime::Ref<QuarnEngine::Component> object) = 0;
};
} // namespace Brenvik
