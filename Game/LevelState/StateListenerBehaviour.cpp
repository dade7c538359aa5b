#include "Game/LevelState/StateListenerBehaviour.h"

#include "Game/LevelState/LevelState.h"
#include "Libraries/StandardScripts/Behaviours/ComponentLookup.h"
#include "Libraries/StandardScripts/Routines/RoutineSet.h"

namespace Brenvik
{
namespace StateListenerBehaviourDetail
{
// The states a level is in rather than an overlay on one.
bool IsMainState(LevelState state)
{
    return LevelStates::IsRunning(state) || LevelStates::IsBuilding(state) || state == LevelState::kFinished ||
           state == LevelState::kStopped;
}
} // namespace StateListenerBehaviourDetail

Ref<System::Object> StateListenerBehaviour::OnInitialize()
{
    return WaitForStateBroadcaster();
}

Ref<System::Collections::IEnumerator> StateListenerBehaviour::WaitForStateBroadcaster()
{
    co_yield Ostrevan::RoutineSet::Of(Ostrevan::ExtendedBehaviour::OnInitialize(),
                                      ResolveComponent<StateBroadcaster>(this, broadcaster));
}

void StateListenerBehaviour::OnEnable()
{
    Ostrevan::ExtendedBehaviour::OnEnable();
    // An initialisation that failed at once switched the listener off inside the base step: it stays
    // unsubscribed.
    if (!get_enabled())
        return;
    // Enabled before its initialisation ran: it looks the broadcaster up itself. Without one in the
    // scene the subscription below raises NullReferenceException.
    if (!broadcaster)
        broadcaster = Find<StateBroadcaster>(this, Ref<System::String>());
    m_Event1 = StateChange::Bind<&StateListenerBehaviour::HandleEvent1>(this);
    m_Event2 = StateChange::Bind<&StateListenerBehaviour::HandleEvent2>(this);
    m_Event3 = StateChange::Bind<&StateListenerBehaviour::HandleEvent3>(this);
    broadcaster->add_Event1(m_Event1);
    broadcaster->add_Event2(m_Event2);
    broadcaster->add_Event3(m_Event3);
}

void StateListenerBehaviour::OnDisable()
{
    Ostrevan::ExtendedBehaviour::OnDisable();
    if (!broadcaster)
        return;
    broadcaster->remove_Event1(m_Event1);
    broadcaster->remove_Event2(m_Event2);
    broadcaster->remove_Event3(m_Event3);
}

void StateListenerBehaviour::HandleEvent1(LevelState previous, LevelState state)
{
    if (StateListenerBehaviourDetail::IsMainState(state))
        OnStateEvent1(previous, state);
}

void StateListenerBehaviour::HandleEvent2(LevelState previous, LevelState state)
{
    switch (state)
    {
    case LevelState::kPaused:
        OnEnterPaused();
        break;
    case LevelState::kOverlayOne:
        OnEnterOverlayOne();
        break;
    case LevelState::kOverlayTwo:
        OnEnterOverlayTwo();
        break;
    default:
        if (state >= LevelState::kSimulation && state <= LevelState::kAltBuilding)
            OnStateEvent2(previous, state);
        break;
    }
}

void StateListenerBehaviour::HandleEvent3(LevelState previous, LevelState state)
{
    if (StateListenerBehaviourDetail::IsMainState(state))
        OnStateEvent3(previous, state);
}
} // namespace Brenvik
