#pragma once
// RemovalUndo: what a removal leaves for undo: nothing, a step of its own, or its steps added to the undo
// history's previous group (a deletion repeated at one touch position undoes with the ones before it).
// Any thread.
#include "StandIns/ScriptRuntime/ScriptRuntime.h"

#include <cstdint>

namespace Brenvik
{
enum class RemovalUndo : int32_t
{
    NotRecorded = 0,
    NewStep = 1,
    ContinuePrevious = 2,
};
} // namespace Brenvik

SCRIPT_ENUM(Brenvik::RemovalUndo)
