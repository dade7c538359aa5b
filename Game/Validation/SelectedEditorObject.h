#pragma once
// The selected object as a level editor object, what the validator's selection controls read. Main
// thread.
#include "Game/LevelEditor/LevelEditorObject.h"
#include "Game/Selection/SelectionManager.h"

namespace Brenvik
{
using ScriptRuntime::Ref;

// None without a selection manager or when the selection is no level editor object.
inline Ref<LevelEditorObject> SelectedEditorObject(const Ref<Session::SelectionManager>& selection)
{
    if (!selection)
        return Ref<LevelEditorObject>();
    return ScriptRuntime::As<LevelEditorObject>(selection->get_Selected());
}
} // namespace Brenvik
