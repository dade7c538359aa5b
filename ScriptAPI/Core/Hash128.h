#pragma once
// QuarnEngine.Hash128: a 128-bit value naming a version of some content, laid out as the engine's
// own (two 64-bit halves), so the natives take it by reference as it is.
#include "StandIns/ScriptRuntime/ScriptRuntime.h"

#include <cstdint>

namespace QuarnEngine
{
struct Hash128
{
    SCRIPT_STRUCT(Hash128)
    uint64_t u64_0;
    uint64_t u64_1;
};
} // namespace QuarnEngine
