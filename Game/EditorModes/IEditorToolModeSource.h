#pragma once
// IEditorToolModeSource: the level editor's tool mode as the objects it edits follow it, declared below
// them; the level editor implements it. Levels not made in the editor have none. Main thread.
#include "Game/EditorModes/EditorToolMode.h"
#include "StandIns/ScriptRuntime/ScriptRuntime.h"

namespace Brenvik
{
using ModeChange = System::Action<EditorToolMode, EditorToolMode>; // (previous, current)

class IEditorToolModeSource
{
    SCRIPT_INTERFACE(IEditorToolModeSource)

public:
    virtual EditorToolMode get_Mode() = 0;
    virtual void AddModeChangedHandler(ScriptRuntime::Ref<ModeChange> handler) = 0;
    virtual void RemoveModeChangedHandler(ScriptRuntime::Ref<ModeChange> handler) = 0;
};
} // namespace Brenvik
