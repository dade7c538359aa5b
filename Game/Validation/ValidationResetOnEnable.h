#pragma once
// A component that clears the validator's last results a frame after its screen opens, through the
// validator's singleton. Main thread.
#include "Libraries/StandardScripts/Behaviours/ExtendedBehaviour.h"

namespace Ostrevan
{
class RoutineHandle;
}

namespace Brenvik
{
using ScriptRuntime::Ref;

// Clears the validator one frame after it is enabled; enabling again while that frame waits changes nothing.
class ValidationResetOnEnable final : public Ostrevan::ExtendedBehaviour
{
    SCRIPT_CLASS(ValidationResetOnEnable, Ostrevan::ExtendedBehaviour)

public:
    void OnEnable();
    void OnDisable();
    Ref<System::Collections::IEnumerator> ClearNextFrame();

    Ref<Ostrevan::RoutineHandle> clearRoutine;
};
} // namespace Brenvik
