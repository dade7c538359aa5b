/*
 * Keeps one list of placements and decides when to refill it and when to write it back. Two events
 * drive it: a state change calls Save and Restore directly, while a level change only sets
 * snapshotStale, which the next Update turns into a Save. Both subscriptions are made at the end
 * of Initialize, so neither event arrives before that routine has finished. The two function
 * pointers are shared by all instances and must be installed through SetLevelControllerAccess
 * before the routine starts.
 */
#include "Game/Simulation/TransformSnapshot.h"

#include "Game/Simulation/ResettableObject.h"
#include "Libraries/StandardScripts/Behaviours/ComponentLookup.h"
#include "Libraries/StandardScripts/Routines/RoutineSet.h"

namespace Brenvik
{
namespace TransformSnapshotCpp
{
TransformSnapshot::LevelControllerLookup s_Lookup = nullptr;
TransformSnapshot::LevelChangeSubscription s_Subscription = nullptr;
} // namespace TransformSnapshotCpp
using namespace TransformSnapshotCpp;

void TransformSnapshot::SetLevelControllerAccess(LevelControllerLookup lookup, LevelChangeSubscription subscription)
{
    s_Lookup = lookup;
    s_Subscription = subscription;
}

void TransformSnapshot::Ctor()
{
    Ostrevan::Singleton<TransformSnapshot>::Ctor();
    snapshots = ScriptRuntime::New<System::Collections::Generic::List<TransformRecord>>();
    // Starting stale makes the first Update take a baseline without waiting for an event.
    snapshotStale = true;
}

Ref<System::Object> TransformSnapshot::OnInitialize()
{
    return Initialize();
}

Ref<System::Collections::IEnumerator> TransformSnapshot::Initialize()
{
    // Without an installed lookup the third step is null; levelController must then already be
    // set, or the check after the yield throws.
    Ref<System::Object> controller = s_Lookup != nullptr ? s_Lookup(*this) : Ref<System::Object>();
    co_yield Ostrevan::RoutineSet::Of3(Ostrevan::ExtendedBehaviour::OnInitialize(),
                                       ResolveComponent<StateBroadcaster>(this, broadcaster), controller);
    // A missing broadcaster or controller fails here, as any missing reference does.
    if (broadcaster.IsNull() || levelController.IsNull() || s_Subscription == nullptr)
        ScriptRuntime::ThrowNullReference();
    m_OnStateChanged = StateChange::Bind<&TransformSnapshot::OnStateChanged>(this);
    broadcaster->add_Event1(m_OnStateChanged);
    // Kept in a field because OnDestroy hands the same handler object back to end the
    // subscription.
    m_OnLevelChanged = System::Action<bool>::Bind<&TransformSnapshot::OnLevelChanged>(this);
    s_Subscription(*levelController.Get(), m_OnLevelChanged, true);
}

void TransformSnapshot::OnDestroy()
{
    // The broadcaster keeps its subscription: it is gone with the scene too.
    if (levelController && m_OnLevelChanged && s_Subscription != nullptr)
        s_Subscription(*levelController.Get(), m_OnLevelChanged, false);
    Ostrevan::ExtendedBehaviour::OnDestroy();
}

void TransformSnapshot::OnLevelChanged(bool value)
{
    // True changes nothing. Several false reports before the next Update lead to one Save.
    if (!value)
        snapshotStale = true;
}

void TransformSnapshot::Update()
{
    if (!snapshotStale)
        return;
    snapshotStale = false;
    Save();
}

void TransformSnapshot::Save()
{
    // Without the clear, older records would pile up beside the new ones and be written back too.
    snapshots->Clear();
    Ref<System::Array<QuarnEngine::Object>> found = QuarnEngine::Object::FindObjectsOfType(ScriptRuntime::TypeOf<ResettableObject>());
    snapshots->EnsureCapacity(found->Length());
    for (int32_t i = 0; i < found->Length(); ++i)
    {
        Ref<QuarnEngine::Transform> transform = ScriptRuntime::Cast<ResettableObject>((*found)[i].Get())->get_transform();
        TransformRecord record{};
        record.transform = transform;
        record.localPosition = transform->get_localPosition();
        record.localRotation = transform->get_localRotation();
        record.localScale = transform->get_localScale();
        snapshots->Add(record);
    }
}

void TransformSnapshot::Restore()
{
    for (int32_t i = 0; i < snapshots->Count(); ++i)
    {
        const TransformRecord& record = (*snapshots)[i];
        if (!record.transform)
            continue;
        record.transform->set_localPosition(record.localPosition);
        record.transform->set_localRotation(record.localRotation);
        record.transform->set_localScale(record.localScale);
    }
}

// Example: stopped to building saves, and building to running saves again, so changes made while
// building join the baseline. Running back to building only restores, which undoes the run's
// movement.
void TransformSnapshot::OnStateChanged(LevelState previous, LevelState state)
{
    if (state == previous)
    {
        if (LevelStates::IsRunning(state))
            Restore(); // a restart
        return;
    }
    if (LevelStates::IsRunning(state))
    {
        if (LevelStates::IsBuilding(previous) || previous == LevelState::kStopped)
            Save();
        // Straight after a Save this writes back the values just read; from other states it
        // applies the older baseline.
        Restore();
    }
    else if (LevelStates::IsBuilding(state))
    {
        // Leaving Stopped for building makes the current placement the new baseline.
        if (previous == LevelState::kStopped)
            Save();
        Restore();
    }
    else if (state == LevelState::kStopped)
        Restore();
}
} // namespace Brenvik
