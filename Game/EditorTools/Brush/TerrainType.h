#pragma once
// A type the terrain brush paints with (TerrainBrush::get_Types): its id in the terrain grid's cells, its
// tint, and the piece group that fills it. Main thread.
#include "ScriptAPI/Core/Color.h"
#include "StandIns/ScriptRuntime/ScriptEvent.h"

#include <cstdint>

namespace Brenvik
{
using ScriptRuntime::Ref;

class TerrainType final : public System::Object
{
    SCRIPT_CLASS(TerrainType, System::Object)

public:
    int32_t id = 0;
    QuarnEngine::Color color{};
    // The piece group filling this type, from the painted grid's rules.
    Ref<System::String> groupName;
};
} // namespace Brenvik
