#pragma once
// SwitchedTimelineGroup: a timeline group under a switch state: switching on plays every timeline
// forward; switching off resets them (mode 2), stops them (3), plays them backward from where they are (4)
// or leaves them to finish their cycle (0, 1). In mode 0 a cycle's end starts them again while the switch
// is on, which makes a loop. Main thread only.
#include "Game/Switches/ISwitchState.h"
#include "Game/Timelines/AnimationTimelineGroup.h"

namespace Brenvik
{
class SwitchedTimelineGroup final : public AnimationTimelineGroup
{
    SCRIPT_CLASS(SwitchedTimelineGroup, AnimationTimelineGroup)

public:
    // The group's initialisation and the switch state (scene data, else the one on its object or above).
    Ref<System::Object> OnInitialize() override;
    void OnEnable();
    void OnDisable();
    void OnSwitchChanged();
    void Apply(bool on);
    void ResetAll() override;

    Ref<ISwitchState> switchState;

private:
    SCRIPT_HIDDEN Ref<System::Collections::IEnumerator> Initialize();
    SCRIPT_HIDDEN void Listen(bool listen);

    Ref<System::Action<>> m_OnSwitchChanged;
    bool m_Listening = false;
};
} // namespace Brenvik
