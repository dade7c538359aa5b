/*
 * Turns run and build announcements into one on/off flag, where switching on waits a frame in a
 * coroutine and any newer main state or a disable cancels that wait.
 */
#include "Game/LevelState/SwitchableBehaviour.h"

#include "Game/LevelState/LevelState.h"

namespace Brenvik
{
void SwitchableBehaviour::OnDisable()
{
    StopSwitchRoutine();
    StateListenerBehaviour::OnDisable();
}

void SwitchableBehaviour::OnStateEvent1(LevelState previous, LevelState state)
{
    StateListenerBehaviour::OnStateEvent1(previous, state);
    StopSwitchRoutine();
    switch (state)
    {
    case LevelState::kSimulation:
    case LevelState::kSecondary:
        switchRoutine = StartCoroutine(SwitchAtNextFrame(!inverted));
        break;
    case LevelState::kBuilding:
    case LevelState::kStopped:
    case LevelState::kAltBuilding:
        set_isActive(inverted);
        break;
    // kFinished lands here: the flag keeps its value, though a pending switch was already stopped
    // above.
    default:
        break;
    }
}

void SwitchableBehaviour::set_isActive(bool value)
{
    if (value == isActive)
        return;
    isActive = value;
    NotifyChanged();
}

Ref<System::Collections::IEnumerator> SwitchableBehaviour::SwitchAtNextFrame(bool value)
{
    co_yield nullptr;
    // Cleared before the change is announced, so a listener that disables this component finds no
    // routine to stop.
    switchRoutine = nullptr;
    set_isActive(value);
}

void SwitchableBehaviour::StopSwitchRoutine()
{
    if (switchRoutine)
        StopCoroutine(switchRoutine);
    switchRoutine = nullptr;
}
} // namespace Brenvik
