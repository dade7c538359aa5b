#pragma once
// The value types ValueEqualityBench compares: a 4-byte enumeration and a struct with a registered static
// comparison. The module "ValueEqualityBench.dll" is generated from this header
// (Generated/ValueEqualityBench.cpp).
#include "StandIns/ScriptRuntime/ScriptRuntime.h"

#include <cstdint>

namespace ValueEqualityBench
{
void RegisterValueEqualityBenchScripts();

enum class Side : int32_t
{
    Left = 1,
    Right = 2,
};

struct Cell
{
    SCRIPT_STRUCT(Cell)
    int32_t column;
    int32_t row;

    static bool ValuesEqual(Cell a, Cell b) { return a.column == b.column && a.row == b.row; }
};
} // namespace ValueEqualityBench

SCRIPT_ENUM(ValueEqualityBench::Side)
