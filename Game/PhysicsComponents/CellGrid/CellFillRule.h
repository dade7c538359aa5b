#pragma once
// Which catalogue set (by key, ordinal) fills the cells of a value.
#include "Game/PhysicsComponents/Polylines/PolylineShape.h"
#include "ScriptAPI/Core/GameObject.h"
#include "ScriptAPI/Core/MonoBehaviour.h"
#include "ScriptAPI/Core/Vector2.h"

#include <cstdint>
#include <vector>

namespace Brenvik
{
using ScriptRuntime::Ref;

class SCRIPT_ATTR(Serializable) CellFillRule final : public System::Object
{
    SCRIPT_CLASS(CellFillRule, System::Object)

public:
    int32_t value = 0;
    Ref<System::String> key;
};
} // namespace Brenvik
