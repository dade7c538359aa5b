#pragma once
// One cargo place of a vehicle's cargo hold, filled or not. Main thread only.
#include "ScriptAPI/Core/MonoBehaviour.h"
#include "StandIns/ScriptRuntime/ScriptRuntime.h"

#include <cstdint>

namespace Brenvik
{
using ScriptRuntime::Ref;

class CargoSlot final : public System::Object
{
    SCRIPT_CLASS(CargoSlot, System::Object)

public:
    bool filled = false;
};
} // namespace Brenvik
