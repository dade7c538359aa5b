/*
 * Keeps one change callback attached to the arrival zones found in the scene and passes their
 * changes on as its own. Initialize and each level state change run Rebind, which rebuilds the
 * watched list from a fresh search. IsReached compares a zone's count with the requirement, which
 * stays null when no instance existed at initialization.
 */
#include "Game/Vehicles/ArrivalGoal.h"

#include "Game/Vehicles/ArrivalRequirement.h"
#include "Game/Vehicles/ArrivalZone.h"

namespace Brenvik
{
using QuarnEngine::Object;
using Zones = System::Collections::Generic::List<ArrivalZone>;

void ArrivalGoal::Ctor()
{
    watched = ScriptRuntime::New<Zones>(1);
    StateListenerBehaviour::Ctor();
}

Ref<System::Object> ArrivalGoal::OnInitialize()
{
    return Initialize();
}

Ref<System::Collections::IEnumerator> ArrivalGoal::Initialize()
{
    co_yield Ref<System::Object>(WaitForStateBroadcaster());
    if (ArrivalRequirement::DoesInstanceExist())
        requirement = ArrivalRequirement::get_Instance();
    Rebind();
}

void ArrivalGoal::OnDisable()
{
    Unwatch();
    StateListenerBehaviour::OnDisable();
}

void ArrivalGoal::OnStateEvent1(LevelState previous, LevelState state)
{
    StateListenerBehaviour::OnStateEvent1(previous, state);
    Rebind();
}

bool ArrivalGoal::IsReached(Ref<ArrivalZone> zone)
{
    // A requirement without entries is never reached, even when its required number is 0. With
    // entries and 3 required, a count of 2 fails and 3 passes.
    if (!requirement || requirement->get_EntryCount() <= 0 || !zone)
        return false;
    return zone->get_Count() >= requirement->get_RequiredCount();
}

void ArrivalGoal::Unwatch()
{
    if (!m_OnWatchedChanged)
        return;
    for (int32_t i = 0; i < watched->Count(); ++i)
        if ((*watched)[i])
            (*watched)[i]->RemoveChangeListener(m_OnWatchedChanged);
}

void ArrivalGoal::Rebind()
{
    if (!m_OnWatchedChanged)
        m_OnWatchedChanged = Ostrevan::ChangeCallback::Bind<&ArrivalGoal::OnWatchedChanged>(this);
    // Detaches through the old list, so this must come before the clear; otherwise zones dropped
    // from the list would stay subscribed.
    Unwatch();
    watched->Clear();
    Ref<System::Array<QuarnEngine::Object>> found = Object::FindObjectsOfType(ScriptRuntime::TypeOf<ArrivalZone>());
    for (int32_t i = 0; found && i < found->Length(); ++i)
        if (Ref<ArrivalZone> zone = ScriptRuntime::As<ArrivalZone>(found->Data()[i].Get()); zone)
        {
            watched->Add(zone);
            zone->AddChangeListener(m_OnWatchedChanged);
        }
    NotifyChanged();
}

void ArrivalGoal::OnWatchedChanged(Ostrevan::IChangeSource*)
{
    NotifyChanged();
}
} // namespace Brenvik
