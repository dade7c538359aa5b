/*
 * Clears the validator's results shortly after the component is enabled. OnEnable starts a routine
 * that waits before clearing, and OnDisable ends it; the two share the handle in clearRoutine.
 */
#include "Game/Validation/ValidationResetOnEnable.h"

#include "Game/Validation/LevelValidator.h"
#include "Libraries/StandardScripts/Routines/RoutineHandle.h"

#include <cstdint>

namespace Brenvik
{
namespace ValidationResetOnEnableCpp
{
// The status of a routine that has started and not ended.
constexpr int32_t kRoutineRunning = 1;
} // namespace ValidationResetOnEnableCpp

void ValidationResetOnEnable::OnEnable()
{
    Ostrevan::ExtendedBehaviour::OnEnable();
    // A routine still waiting will do the clearing, so a second one is not started.
    if (clearRoutine && clearRoutine->get_Status() == ValidationResetOnEnableCpp::kRoutineRunning)
        return;
    clearRoutine = StartRoutine(ClearNextFrame());
}

void ValidationResetOnEnable::OnDisable()
{
    Ostrevan::ExtendedBehaviour::OnDisable();
    if (clearRoutine)
        clearRoutine->Finish();
    // With the handle dropped, the next OnEnable starts a new routine whatever status the old one
    // had.
    clearRoutine = Ref<Ostrevan::RoutineHandle>();
}

Ref<System::Collections::IEnumerator> ValidationResetOnEnable::ClearNextFrame()
{
    co_yield Ref<System::Object>();
    // The validator is fetched after the wait, so one that is gone by then is skipped.
    if (Ref<LevelValidator> validator = LevelValidator::get_Instance())
        validator->Clear();
}
} // namespace Brenvik
