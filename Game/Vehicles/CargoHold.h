#pragma once
// CargoHold: the cargo places of a vehicle, each filled or not. Arrival spawners read how many places
// arrived empty. Main thread only.
#include "Game/Vehicles/CargoSlot.h"
#include "ScriptAPI/Core/MonoBehaviour.h"
#include "StandIns/ScriptRuntime/ScriptRuntime.h"

#include <cstdint>

namespace Brenvik
{
using ScriptRuntime::Ref;

class CargoHold final : public QuarnEngine::MonoBehaviour
{
    SCRIPT_CLASS(CargoHold, QuarnEngine::MonoBehaviour)

public:
    void Ctor();

    int32_t get_SlotCount();
    int32_t CountUnfilled();
    // Appends a slot (the scene builder and tests fill holds this way).
    void AddSlot(bool filled);

    Ref<System::Collections::Generic::List<CargoSlot>> slots;
};
} // namespace Brenvik
