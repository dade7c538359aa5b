#pragma once
// ArrivalCandidate: marks a vehicle that arrival zones count, by its id (one count per id and level state).
// A zone takes it while its state object, the vehicle, is not destroyed, or always when overrideBlocking
// is set. Its id is saved with its level object. Main thread only.
#include "Game/LevelData/Saveables/SaveableComponentAttribute.h"
#include "Game/LevelData/Saveables/SaveableMemberAttribute.h"
#include "ScriptAPI/Core/MonoBehaviour.h"
#include "StandIns/ScriptRuntime/ScriptRuntime.h"

#include <cstdint>

namespace Brenvik
{
class Vehicle;

class SCRIPT_ATTR(SaveableComponent) ArrivalCandidate final : public QuarnEngine::MonoBehaviour
{
    SCRIPT_CLASS(ArrivalCandidate, QuarnEngine::MonoBehaviour)

public:
    // Whether a zone may count it now: no state object, a state object that does not block, or the override.
    bool IsAccepted();

    SCRIPT_ATTR(SaveableMember(1)) int32_t id = 0;
    bool overrideBlocking = false;
    // The state object whose blocking flag (the vehicle's destroyed flag) keeps the candidate out.
    ScriptRuntime::Ref<Vehicle> state;
};
} // namespace Brenvik
