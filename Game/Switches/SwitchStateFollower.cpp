#include "Game/Switches/SwitchStateFollower.h"

#include "Game/LevelState/LevelState.h"
#include "Game/Simulation/SimulationRoutine.h"
#include "Game/Switches/DeferredRefreshStep.h"
#include "Libraries/StandardScripts/Behaviours/ComponentLookup.h"
#include "Libraries/StandardScripts/Routines/AtomicCallbackList.h"
#include "Libraries/StandardScripts/Routines/RoutineSet.h"
#include "ScriptAPI/Core/GameObject.h"

namespace Brenvik
{
void SwitchStateFollower::AddChangedHandler(Ref<System::Action<>> handler)
{
    Ostrevan::AtomicCallbackList::Subscribe(changed, handler);
}

void SwitchStateFollower::RemoveChangedHandler(Ref<System::Action<>> handler)
{
    Ostrevan::AtomicCallbackList::Unsubscribe(changed, handler);
}

bool SwitchStateFollower::IsInverted()
{
    return source && source->IsInverted();
}

void SwitchStateFollower::SetOn(bool value)
{
    if (useSourceInversion && source)
        value = value != source->IsInverted();
    if (value == isOn)
        return;
    isOn = value;
    if (changed)
        changed->Invoke();
    NotifyChanged();
}

void SwitchStateFollower::Refresh()
{
    ISwitchState* view = m_SourceView.View(source);
    SetOn(view ? view->get_IsOn() : true);
}

void SwitchStateFollower::StartDeferredRefresh()
{
    if (pendingRefresh && !pendingRefresh->get_stopped())
        return;
    if (!m_RefreshStep)
    {
        m_RefreshStep = ScriptRuntime::New<DeferredRefreshStep>();
        m_RefreshStep->follower = this;
        m_RefreshBody = Ref<System::Collections::IEnumerator>(m_RefreshStep.Get());
    }
    SimulationRoutine::RenewDeferred(pendingRefresh, this, m_RefreshBody);
    pendingRefresh->Start();
}

void SwitchStateFollower::OnEnable()
{
    StateListenerBehaviour::OnEnable();
    // The stepper lets go of a routine whose owner is off at the step without ending it, so a refresh
    // deferred before or while the follower was off would stay pending for good and every later change
    // would wait for it. Deferred again, it runs at the next step and reads the source then.
    if (pendingRefresh && !pendingRefresh->get_stopped())
    {
        pendingRefresh->Stop();
        StartDeferredRefresh();
    }
}

Ref<System::Object> SwitchStateFollower::OnInitialize()
{
    return Ref<System::Object>(Initialize());
}

Ref<System::Collections::IEnumerator> SwitchStateFollower::Initialize()
{
    co_yield Ostrevan::RoutineSet::Of(Ref<System::Object>(WaitForStateBroadcaster()), ResolveSource());
    m_Refresh = System::Action<>::Bind<&SwitchStateFollower::Refresh>(this);
    m_StartDeferredRefresh = System::Action<>::Bind<&SwitchStateFollower::StartDeferredRefresh>(this);
    Refresh();
    if (broadcaster)
        ApplyState(broadcaster->get_State());
}

Ref<System::Object> SwitchStateFollower::ResolveSource()
{
    if (source)
        return {};
    // A follower never follows itself: another switch state of its own object first, then the nearest
    // above it. Its absence is no error (the follower is then on). It follows the source's changed
    // handlers, so the source is not tracked as a dependency (a tracked one would schedule a refresh of
    // the follower at each change for nothing).
    Ref<System::Array<ISwitchState>> own = get_gameObject()->GetComponents<ISwitchState>();
    for (int32_t i = 0; i < own->Length(); ++i)
        if (Ref<ISwitchState> candidate = (*own)[i]; candidate && candidate.GetObject() != static_cast<System::Object*>(this))
        {
            source = candidate;
            Ref<System::Object> found(source.GetObject());
            Ostrevan::ComponentLookup::CompleteResolution(this, found, ScriptRuntime::TypeOf<ISwitchState>(), {}, false, false);
            return Ref<System::Object>(Ostrevan::ComponentLookup::AwaitDependency(this, found));
        }
    return Ref<System::Object>(ResolveComponent<ISwitchState>(this, source, {}, {.fromParent = true, .logError = false, .record = false}));
}

void SwitchStateFollower::Unsubscribe()
{
    if (!source || !m_Refresh)
        return;
    source->RemoveChangedHandler(m_StartDeferredRefresh);
    source->RemoveChangedHandler(m_Refresh);
}

void SwitchStateFollower::OnStateEvent1(LevelState previous, LevelState state)
{
    StateListenerBehaviour::OnStateEvent1(previous, state);
    Unsubscribe();
    if (pendingRefresh)
        pendingRefresh->Stop();
    pendingRefresh = nullptr;
}

void SwitchStateFollower::OnStateEvent2(LevelState previous, LevelState state)
{
    StateListenerBehaviour::OnStateEvent2(previous, state);
    ApplyState(state);
}

void SwitchStateFollower::ApplyState(LevelState state)
{
    if (!m_Refresh)
        return; // before initialisation: it applies the state it finds then
    if (LevelStates::IsBuilding(state) || state == LevelState::kStopped)
    {
        if (source)
            source->AddChangedHandler(m_Refresh);
        Refresh();
    }
    else if (LevelStates::IsRunning(state))
    {
        if (source)
            source->AddChangedHandler(m_StartDeferredRefresh);
        StartDeferredRefresh();
    }
}
} // namespace Brenvik
