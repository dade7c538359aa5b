#pragma once
// IEditorSelectionSource: an editing handle as the editor object under it meets it: whether the handle
// has initialised, and the object whose handle it is. A pointer leaving an object onto one of its own
// handles keeps the object selected or focused. Main thread.
#include "StandIns/ScriptRuntime/ScriptRuntime.h"

namespace Brenvik
{
class LevelEditorObject;

class IEditorSelectionSource
{
    SCRIPT_INTERFACE(IEditorSelectionSource)

public:
    virtual bool get_IsInitialized() = 0;
    virtual ScriptRuntime::Ref<LevelEditorObject> get_SelectedObject() = 0;
};
} // namespace Brenvik
