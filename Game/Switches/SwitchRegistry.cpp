/*
 * Keeps the level's channels in one list, adding a number when it is missing, and turns presses
 * and releases into changes of the listening objects. DriveSwitch is the main path: it stores the
 * state, tells the change listeners, then sets or toggles the switch-driven objects. A
 * subscription has two sides, the channel's list and the number held in the object, which
 * AddListener and RemoveListener write together. A level state event switches the channels off and
 * leaves subscriptions in place.
 */
#include "Game/Switches/SwitchRegistry.h"

#include "Game/Switches/Switch.h"
#include "Game/Switches/SwitchableObject.h"
#include "StandIns/ScriptRuntime/Heap.h"

namespace Brenvik
{
using Listeners = System::Collections::Generic::List<SwitchableObject>;

void SwitchRegistry::Ctor()
{
    channels = ScriptRuntime::New<System::Collections::Generic::List<SwitchChannel>>();
    m_TurnedOn = ScriptRuntime::New<Listeners>();
    StateListenerBehaviour::Ctor();
}

namespace
{
// Channel numbers are handed out from 1 upwards: the numbers below this are remembered by place.
constexpr int32_t kRememberedChannels = 4096;
} // namespace

// Searches the list from the front and notes where the channel was found. The result is borrowed
// from the list, and null means no such channel.
SwitchChannel* SwitchRegistry::SearchChannel(int32_t channel)
{
    const int32_t count = channels->Count();
    // Negative numbers and those from 4096 up are found but not noted, which bounds the table.
    const bool remembered = channel >= 0 && channel < kRememberedChannels;
    for (int32_t i = 0; i < count; ++i)
        if (SwitchChannel* found = (*channels)[i].Get(); found->id == channel)
        {
            if (remembered)
            {
                // Entries hold the index plus one, so 0 means no place noted. Channel 5 found at
                // index 2 grows the table to 6 entries and stores 3 in entry 5.
                if (m_Places.size() <= static_cast<size_t>(channel))
                    m_Places.resize(static_cast<size_t>(channel) + 1, 0);
                m_Places[static_cast<size_t>(channel)] = i + 1;
            }
            return found;
        }
    return nullptr;
}

void SwitchRegistry::EnsureChannel(int32_t channel)
{
    // The test keeps numbers unique; a search stops at the first match, so a second channel with
    // that number would never be reached.
    if (!FindChannel(channel))
        channels->Add(ScriptRuntime::New<SwitchChannel>(channel));
}

Ref<SwitchChannel> SwitchRegistry::GetChannel(int32_t channel)
{
    return Ref<SwitchChannel>(ChannelOf(channel));
}

SwitchChannel* SwitchRegistry::CreateChannel(int32_t channel)
{
    EnsureChannel(channel);
    return FindChannel(channel);
}

void SwitchRegistry::RegisterSwitch(Ref<Switch> owner)
{
    if (owner)
        GetChannel(owner->id)->set_owner(owner);
}

void SwitchRegistry::UnregisterSwitch(Ref<Switch> owner)
{
    if (!owner)
        return;
    // Detaches the switch-driven objects only; the channel and its change listeners stay in the
    // registry.
    RemoveAllListeners(owner->id, true);
    RemoveAllListeners(owner->id, false);
}

void SwitchRegistry::RemoveAllListeners(int32_t channel, bool asOn)
{
    Ref<SwitchChannel> target = GetChannel(channel);
    const Ref<Listeners>& list = asOn ? target->onListeners : target->offListeners;
    // RemoveListener shortens the list and the notified object may subscribe elsewhere: walk a copy.
    Ref<Listeners> listeners = ScriptRuntime::New<Listeners>(list->Count());
    for (int32_t i = 0; i < list->Count(); ++i)
        listeners->Add((*list)[i]);
    for (int32_t i = 0; i < listeners->Count(); ++i)
        RemoveListener((*listeners)[i], channel, asOn);
    // RemoveListener returns early for a target that tests as null, so such entries are still in
    // the list and go here.
    list->Clear();
}

void SwitchRegistry::AddListener(Ref<SwitchableObject> target, int32_t channel, bool asOn)
{
    if (!target)
        return;
    Ref<SwitchChannel> subscribed = GetChannel(channel);
    const Ref<Listeners>& list = asOn ? subscribed->onListeners : subscribed->offListeners;
    // Listed once, so a press sets the object once. Its channel number is written and its
    // listeners are told even when it was already in the list.
    if (!list->Contains(target))
        list->Add(target);
    (asOn ? target->onChannel : target->offChannel) = channel;
    target->NotifyChanged();
}

void SwitchRegistry::RemoveListener(Ref<SwitchableObject> target, int32_t channel, bool asOn)
{
    if (!target)
        return;
    Ref<SwitchChannel> subscribed = GetChannel(channel);
    (asOn ? subscribed->onListeners : subscribed->offListeners)->Remove(target);
    (asOn ? target->onChannel : target->offChannel) = -1;
    target->NotifyChanged();
}

void SwitchRegistry::AddChangeListener(int32_t channel, Ref<Ostrevan::NotifierCallback> action)
{
    GetChannel(channel)->AddListener(action);
}

void SwitchRegistry::RemoveChangeListener(int32_t channel, Ref<Ostrevan::NotifierCallback> action)
{
    GetChannel(channel)->RemoveListener(action);
}

namespace
{
// Every listener of the list set, in list order, the count read afresh. The caller's safe-point scope
// keeps the borrowed list alive, even when a listener replaces it.
[[gnu::always_inline]] inline void SetEach(Listeners& list, bool value)
{
    for (int32_t i = 0; i < list.Count(); ++i)
        list[i]->SetOn(value);
}
} // namespace

// Only the notification depends on a change of state: a second press of a channel that is already
// on tells no change listener but still sets or toggles the switch-driven objects. A release that
// is not momentary stops after storing the state.
void SwitchRegistry::DriveSwitch(int32_t channel, bool pressed, bool momentary, const Ostrevan::NotifierCallback* idle)
{
    // The channel and its lists are used through borrowed pointers while listeners run, so nothing
    // may be destroyed until the walk ends.
    ScriptRuntime::SafePointScope noDestruction;
    SwitchChannel* driven = ChannelOf(channel);
    // Change listeners may change anything, the channel list too: after them the channel is looked up
    // again, as the separate calls would.
    if (driven->SetOnAndTell(pressed, idle))
        driven = ChannelOf(channel);
    // The flag picks the list and is also the value set: true for the on-listeners, false for the
    // off-listeners.
    if (momentary)
        SetEach(pressed ? *driven->onListeners : *driven->offListeners, pressed);
    else if (pressed)
        ToggleListeners(channel);
}

void SwitchRegistry::ActivateOnListeners(int32_t channel)
{
    ScriptRuntime::SafePointScope noDestruction;
    SetEach(*ChannelOf(channel)->onListeners, true);
}

void SwitchRegistry::DeactivateOffListeners(int32_t channel)
{
    ScriptRuntime::SafePointScope noDestruction;
    SetEach(*ChannelOf(channel)->offListeners, false);
}

// Turns on the on-listeners that are off, then turns off the off-listeners that were not just
// turned on. With A off and B on, both in both lists, the first loop turns A on and records it;
// the second skips A and turns B off. Without the record A would go off again at once.
void SwitchRegistry::ToggleListeners(int32_t channel)
{
    Ref<SwitchChannel> toggled = GetChannel(channel);
    m_TurnedOn->Clear();
    for (int32_t i = 0; i < toggled->onListeners->Count(); ++i)
    {
        Ref<SwitchableObject> target = (*toggled->onListeners)[i];
        if (!target->get_IsOn())
        {
            target->SetOn(true);
            m_TurnedOn->Add(target);
        }
    }
    for (int32_t i = 0; i < toggled->offListeners->Count(); ++i)
    {
        Ref<SwitchableObject> target = (*toggled->offListeners)[i];
        if (!m_TurnedOn->Contains(target))
            target->SetOn(false);
    }
    // The list is a member reused by later calls; emptying it drops the references to the objects.
    m_TurnedOn->Clear();
}

void SwitchRegistry::OnStateEvent1(LevelState previous, LevelState state)
{
    StateListenerBehaviour::OnStateEvent1(previous, state);
    // Reset notifies the change listeners of channels that were on. The switch-driven objects are
    // not set here.
    for (int32_t i = 0; i < channels->Count(); ++i)
        (*channels)[i]->Reset();
}
} // namespace Brenvik
