#pragma once
// IEditorModeState: the level editor's pointer mode (EditorMode: what the pointer is doing, stored as
// 0 nothing, 2 placing, 3 connecting, 4 moving or dragging, 5 an object's context menu is open) as the
// session reads and writes it; implemented by the editor's interaction state, above the session. Main
// thread.
#include "StandIns/ScriptRuntime/ScriptRuntime.h"

#include <cstdint>

namespace Brenvik
{
enum class EditorMode : int32_t
{
    Idle = 0,
    Placing = 2,
    Connecting = 3,
    Moving = 4,
    ContextMenu = 5,
};

class IEditorModeState
{
    SCRIPT_INTERFACE(IEditorModeState)

public:
    virtual EditorMode get_Mode() const = 0;
    // A different value is stored and announced; an equal one changes nothing.
    virtual void SetMode(EditorMode value) = 0;
};
} // namespace Brenvik

SCRIPT_ENUM(Brenvik::EditorMode)
