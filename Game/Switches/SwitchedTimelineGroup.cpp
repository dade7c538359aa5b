/*
 * Turns the change notices of a switch state into commands for a whole group of timelines.
 * Initialize looks the state up if none is set, Listen adds or removes one handler, and the
 * handler reads the state afresh and hands it to Apply. OnEnable and the end of Initialize both
 * ask to listen, and whichever finds the state set subscribes.
 */
#include "Game/Switches/SwitchedTimelineGroup.h"

#include "Libraries/StandardScripts/Behaviours/ComponentLookup.h"
#include "Libraries/StandardScripts/Routines/RoutineSet.h"

namespace Brenvik
{
Ref<System::Object> SwitchedTimelineGroup::OnInitialize()
{
    return Ref<System::Object>(Initialize());
}

Ref<System::Collections::IEnumerator> SwitchedTimelineGroup::Initialize()
{
    Ref<System::Object> lookup;
    // Followed through its changed handlers, not tracked as a dependency.
    if (!switchState)
        lookup = ResolveComponent<ISwitchState>(this, switchState, {}, {.record = false});
    co_yield Ostrevan::RoutineSet::Of(Ref<System::Object>(InitializeGroup()), lookup);
    // The first enable came before the switch state was known.
    if (get_isActiveAndEnabled())
        Listen(true);
}

void SwitchedTimelineGroup::OnEnable()
{
    AnimationTimelineGroup::OnEnable();
    Listen(true);
}

void SwitchedTimelineGroup::OnDisable()
{
    AnimationTimelineGroup::OnDisable();
    Listen(false);
}

void SwitchedTimelineGroup::Listen(bool listen)
{
    // A repeated request ends here, so the handler is not added twice. Without a switch state
    // m_Listening stays false and a later call can still subscribe.
    if (listen == m_Listening || !switchState)
        return;
    // Made once and kept, so that removal passes the very delegate that was added.
    if (!m_OnSwitchChanged)
        m_OnSwitchChanged = System::Action<>::Bind<&SwitchedTimelineGroup::OnSwitchChanged>(this);
    if (listen)
        switchState->AddChangedHandler(m_OnSwitchChanged);
    else
        switchState->RemoveChangedHandler(m_OnSwitchChanged);
    m_Listening = listen;
}

void SwitchedTimelineGroup::OnSwitchChanged()
{
    if (switchState)
        Apply(switchState->get_IsOn());
}

void SwitchedTimelineGroup::Apply(bool on)
{
    if (on)
        PlayAll();
    else if (mode == TimelineGroupMode::kResetWhenOff)
        ResetAll();
    else if (mode == TimelineGroupMode::kStopWhenOff)
        StopAll();
    else if (mode == TimelineGroupMode::kReverseWhenOff)
        ReverseAll();
}

void SwitchedTimelineGroup::ResetAll()
{
    AnimationTimelineGroup::ResetAll();
    // The switch is asked again at this point, so a loop ends with the cycle during which it went
    // off.
    if (mode == TimelineGroupMode::kLoop && switchState && switchState->get_IsOn())
        PlayAll();
}
} // namespace Brenvik
