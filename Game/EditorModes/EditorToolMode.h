#pragma once
// EditorToolMode: the level editor's tool, stored in the editor's "mode" field as its number: terrain
// painting, object editing, path painting, and the mode a validation that reached its threshold leaves.
// A typed value, so a tool is compared and passed by name only. Main thread, with the editor.
#include "StandIns/ScriptRuntime/ScriptRuntime.h"

#include <cstdint>

namespace Brenvik
{
enum class EditorToolMode : int32_t
{
    Terrain = 0,
    Objects = 1,
    Paths = 2,
    Validated = 3,
};
} // namespace Brenvik

SCRIPT_ENUM(Brenvik::EditorToolMode)
