#pragma once
// SwitchableBehaviour: a state listener that is switched on while the level runs. kSimulation and
// kSecondary switch it on through a frame routine (at the next frame, once the new run's world exists);
// kBuilding, kStopped and kAltBuilding switch it off at once and stop a pending switch. With inverted set the two are swapped. Main
// thread only.
#include "Game/LevelState/StateListenerBehaviour.h"
#include "ScriptAPI/Core/Coroutine.h"

#include <cstdint>

namespace Brenvik
{
class SwitchableBehaviour : public StateListenerBehaviour
{
    SCRIPT_CLASS(SwitchableBehaviour, StateListenerBehaviour)

public:
    void OnDisable();
    void OnStateEvent1(LevelState previous, LevelState state) override;

    bool get_isActive() { return isActive; }
    // Stores the value and tells the change listeners, only when it changes.
    void set_isActive(bool value);

    bool isActive = false;
    bool inverted = false;
    Ref<QuarnEngine::Coroutine> switchRoutine;

private:
    SCRIPT_HIDDEN Ref<System::Collections::IEnumerator> SwitchAtNextFrame(bool value);
    SCRIPT_HIDDEN void StopSwitchRoutine();
};
} // namespace Brenvik
