#pragma once
// IEditorModeState: the level editor's pointer mode (what the pointer is doing: 0 nothing, 2 placing,
// 3 connecting, 4 moving or dragging, 5 an object's context menu is open) as the session reads and
// writes it; implemented by the editor's interaction state, above the session. Main thread.
#include "StandIns/ScriptRuntime/ScriptRuntime.h"

#include <cstdint>

namespace Brenvik
{
namespace EditorModes
{
constexpr int32_t kIdle = 0;
constexpr int32_t kPlacing = 2;
constexpr int32_t kConnecting = 3;
constexpr int32_t kMoving = 4;
constexpr int32_t kContextMenu = 5;
} // namespace EditorModes

class IEditorModeState
{
    SCRIPT_INTERFACE(IEditorModeState)

public:
    virtual int32_t get_Mode() const = 0;
    // A different value is stored and announced; an equal one changes nothing.
    virtual void SetMode(int32_t value) = 0;
};
} // namespace Brenvik
