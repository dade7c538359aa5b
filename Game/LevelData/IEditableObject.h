#pragma once
// IEditableObject: what a level object shows of the part of it the level editor edits, declared below the
// objects and the editor so that an object, and the building input, reach it without the editor: its kind,
// where it stands, and the moves the editor makes of it. The editor's object component implements it; the
// editor's registry lists those components. Main thread.
#include "Game/LevelData/EditorObjectKinds.h"
#include "ScriptAPI/Core/Vector3.h"
#include "StandIns/ScriptRuntime/ScriptRuntime.h"

namespace Brenvik
{
class IEditableObject
{
    SCRIPT_INTERFACE(IEditableObject)

public:
    virtual EditorObjectKindId get_EditorKind() = 0;
    // Where the building cursor finds the object: its body's position, else its own.
    virtual QuarnEngine::Vector3 get_Position() = 0;
    // The handler runs after each move or snap of the object by the editor.
    virtual void AddMovedHandler(ScriptRuntime::Ref<System::Action<>> handler) = 0;
    virtual void RemoveMovedHandler(ScriptRuntime::Ref<System::Action<>> handler) = 0;
};
} // namespace Brenvik
