#pragma once
// LinkRefusal: why a candidate link may not be placed, or None when it may. The numbers are the ones the
// link check has always answered (a release's refusal reports them), so they are fixed. Any thread.
#include "StandIns/ScriptRuntime/ScriptRuntime.h"

#include <cstdint>

namespace Brenvik
{
enum class LinkRefusal : int32_t
{
    None = 0,         // the link may be placed
    BadLength = 1,    // shorter than the shortest link or longer than its type's maximum
    LimitReached = 3, // the level's link limit is reached
    Crosses = 5,      // it crosses another link or the level
};
} // namespace Brenvik

SCRIPT_ENUM(Brenvik::LinkRefusal)
