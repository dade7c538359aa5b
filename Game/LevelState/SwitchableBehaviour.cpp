#include "Game/LevelState/SwitchableBehaviour.h"

#include "Game/LevelState/LevelStates.h"

namespace Brenvik
{
void SwitchableBehaviour::OnDisable()
{
    StopSwitchRoutine();
    StateListenerBehaviour::OnDisable();
}

void SwitchableBehaviour::OnStateEvent1(int32_t previous, int32_t state)
{
    StateListenerBehaviour::OnStateEvent1(previous, state);
    StopSwitchRoutine();
    switch (state)
    {
    case LevelStates::kSimulation:
    case LevelStates::kSecondary:
        switchRoutine = StartCoroutine(SwitchAtNextFrame(!inverted));
        break;
    case LevelStates::kBuilding:
    case LevelStates::kStopped:
    case LevelStates::kAltBuilding:
        set_isActive(inverted);
        break;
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
