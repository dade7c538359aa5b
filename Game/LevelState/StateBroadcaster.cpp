#include "Game/LevelState/StateBroadcaster.h"

#include "Libraries/StandardScripts/Routines/AtomicCallbackList.h"

namespace Brenvik
{
using Ostrevan::AtomicCallbackList::Subscribe;
using Ostrevan::AtomicCallbackList::Unsubscribe;

void StateBroadcaster::Ctor()
{
    Ostrevan::Singleton<StateBroadcaster>::Ctor();
}

void StateBroadcaster::ChangeState(int32_t newState, bool force)
{
    const int32_t previous = state;
    state = newState;
    if (previous != newState && !force)
    {
        if (Ref<StateChange> changed = Event3)
            changed->Invoke(previous, newState);
    }
    else
    {
        if (Ref<StateChange> first = Event1)
            first->Invoke(previous, newState);
        if (Ref<System::Action<int32_t>> set = stateSet)
            set->Invoke(newState);
        if (Ref<StateChange> second = Event2)
            second->Invoke(previous, newState);
    }
    NotifyChanged();
}

void StateBroadcaster::Pause()
{
    // Running and building states are returned to; from any other the building state is.
    if (state == 1 || state == 2 || state == 9)
        resumeState = state;
    else
        resumeState = 2;
    ChangeState(4, true);
}

void StateBroadcaster::Resume(bool force)
{
    if (resumeState == 1)
        ChangeState(1, force);
    else
        EnterBuilding(force);
}

void StateBroadcaster::add_Event1(Ref<StateChange> callback)
{
    Subscribe(Event1, callback);
}

void StateBroadcaster::remove_Event1(Ref<StateChange> callback)
{
    Unsubscribe(Event1, callback);
}

void StateBroadcaster::add_Event2(Ref<StateChange> callback)
{
    Subscribe(Event2, callback);
}

void StateBroadcaster::remove_Event2(Ref<StateChange> callback)
{
    Unsubscribe(Event2, callback);
}

void StateBroadcaster::add_Event3(Ref<StateChange> callback)
{
    Subscribe(Event3, callback);
}

void StateBroadcaster::remove_Event3(Ref<StateChange> callback)
{
    Unsubscribe(Event3, callback);
}
} // namespace Brenvik
