/*
 * Connects a level object to the switch registry and keeps its on state. Enabling and
 * initialisation both subscribe the channels held in onChannel and offChannel, since an enable
 * that comes before the registry is known can do nothing; disabling removes them. State changes go
 * through SetOn, which tells the handlers in changed. With an editor present, a mode handler stays
 * registered from initialisation until destruction.
 */
#include "Game/Switches/SwitchableObject.h"

#include "Game/LevelState/LevelState.h"
#include "Game/Switches/ConnectionDisplay.h"
#include "Game/Switches/SwitchRegistry.h"
#include "Game/Vehicles/Vehicle.h"
#include "Libraries/StandardScripts/Behaviours/ComponentLookup.h"
#include "Libraries/StandardScripts/Routines/AtomicCallbackList.h"
#include "Libraries/StandardScripts/Routines/RoutineSet.h"

namespace Brenvik
{
using QuarnEngine::Object;

Ref<System::Object> SwitchableObject::OnInitialize()
{
    return Ref<System::Object>(Initialize());
}

Ref<System::Collections::IEnumerator> SwitchableObject::Initialize()
{
    // Levels not made in the editor have no editor: its absence is no error.
    co_yield Ostrevan::RoutineSet::Of3(StateListenerBehaviour::OnInitialize(),
                                       ResolveComponent<SwitchRegistry>(this, registry),
                                       ResolveComponent<IEditorToolModeSource>(this, editor, {}, false, false));
    entity = GetComponent<Vehicle>();
    // The first enable ran before the registry was known.
    if (get_isActiveAndEnabled())
        SubscribeConfiguredChannels();
    if (editor)
    {
        m_OnEditorModeChanged = ModeChange::Bind<&SwitchableObject::OnEditorModeChanged>(this);
        editor->AddModeChangedHandler(m_OnEditorModeChanged);
    }
}

void SwitchableObject::OnDestroy()
{
    StateListenerBehaviour::OnDestroy();
    if (editor && m_OnEditorModeChanged)
        editor->RemoveModeChangedHandler(m_OnEditorModeChanged);
}

void SwitchableObject::OnEditorModeChanged(EditorToolMode previous, EditorToolMode)
{
    if (previous != EditorToolMode::Terrain || !broadcaster || broadcaster->get_State() != LevelState::kStopped)
        return;
    if (ConnectionDisplay::DoesInstanceExist())
        ConnectionDisplay::get_Instance()->Show(entity);
}

void SwitchableObject::OnEnable()
{
    StateListenerBehaviour::OnEnable();
    SubscribeConfiguredChannels();
}

void SwitchableObject::SubscribeConfiguredChannels()
{
    if (!registry)
        return;
    // The number goes by value: with 5 in the field, Subscribe's removal resets the field to -1,
    // and the registry then adds the object under 5 and writes the field again.
    if (onChannel != -1)
        Subscribe(onChannel, true, false);
    if (offChannel != -1)
        Subscribe(offChannel, false, true);
}

void SwitchableObject::OnDisable()
{
    StateListenerBehaviour::OnDisable();
    if (!registry)
        return;
    if (onChannel != -1)
        registry->RemoveListener(this, onChannel, true);
    if (offChannel != -1)
        registry->RemoveListener(this, offChannel, false);
}

void SwitchableObject::OnStateEvent1(LevelState previous, LevelState state)
{
    StateListenerBehaviour::OnStateEvent1(previous, state);
    // Goes through SetOn, so an object that is already off notifies no one.
    SetOn(false);
}

void SwitchableObject::AddChangedHandler(Ref<System::Action<>> handler)
{
    Ostrevan::AtomicCallbackList::Subscribe(changed, handler);
}

void SwitchableObject::RemoveChangedHandler(Ref<System::Action<>> handler)
{
    Ostrevan::AtomicCallbackList::Unsubscribe(changed, handler);
}

// The old channel is left before the new one is joined, because the field holds one number per
// role: moving from 4 to 7 as on-listener first takes the object out of 4's list, where it would
// otherwise stay and be driven by both channels. One call may ask for both roles.
void SwitchableObject::Subscribe(int32_t channel, bool asOn, bool asOff)
{
    if (!registry)
        return;
    if (asOn)
    {
        if (onChannel != -1)
            registry->RemoveListener(this, onChannel, true);
        registry->AddListener(this, channel, true);
    }
    if (asOff)
    {
        if (offChannel != -1)
            registry->RemoveListener(this, offChannel, false);
        registry->AddListener(this, channel, false);
    }
}
} // namespace Brenvik
