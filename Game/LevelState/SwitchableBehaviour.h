#pragma once
// SwitchableBehaviour: a state listener that is switched on while the level runs. Level states 1 and 3
// switch it on through a frame routine (at the next frame, once the new run's world exists); states 2, 8
// and 9 switch it off at once and stop a pending switch. With inverted set the two are swapped. Main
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
    void OnStateEvent1(int32_t previous, int32_t state) override;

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
