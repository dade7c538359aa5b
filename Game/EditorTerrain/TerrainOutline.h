#pragma once
// One closed axis-parallel polygon a terrain outline builder traced, in cell units, and whether it is a hole inside
// another. Main thread.
#include "ScriptAPI/Core/Vector2.h"
#include "StandIns/ScriptRuntime/ScriptRuntime.h"

#include <cstdint>
#include <unordered_map>
#include <vector>

namespace Brenvik
{
using QuarnEngine::Vector2;
using ScriptRuntime::Ref;

class TerrainOutline final : public System::Object
{
    SCRIPT_CLASS(TerrainOutline, System::Object)

public:
    void Ctor();

    // In tracing order; the closing point is not repeated.
    Ref<System::Collections::Generic::List<Vector2>> points;
    bool insideOther = false;
};
} // namespace Brenvik
