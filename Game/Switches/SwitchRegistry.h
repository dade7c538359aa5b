#pragma once
// SwitchRegistry: the level's switch channels by number. Every lookup creates a missing channel, channels
// are never removed, and listener lists hold each object once. Switches register as their channel's owner
// and drive its listeners; switch-driven objects subscribe as on- or off-listeners (the registry keeps
// their onChannel and offChannel fields); indicators hear state changes. The broadcaster's first state
// event switches every channel off. Main thread only; notifications run inside the changing call.
#include "Game/LevelState/StateListenerBehaviour.h"
#include "Game/Switches/SwitchChannel.h"
#include "StandIns/ScriptRuntime/Heap.h"

#include <cstdint>
#include <vector>

namespace Brenvik
{
class SwitchRegistry final : public StateListenerBehaviour
{
    SCRIPT_CLASS(SwitchRegistry, StateListenerBehaviour)

public:
    void Ctor();
    // One per level: found by type from anywhere.
    bool IsSingletonObject() override { return true; }

    void EnsureChannel(int32_t channel);
    // The channel of that number, created when missing: never null.
    Ref<SwitchChannel> GetChannel(int32_t channel);
    void RegisterSwitch(Ref<Switch> owner);
    // Every listener of the switch's channel removed (on-listeners first) and notified.
    void UnregisterSwitch(Ref<Switch> owner);
    bool IsOn(int32_t channel) { return ChannelOf(channel)->get_IsOn(); }
    void AddListener(Ref<SwitchableObject> target, int32_t channel, bool asOn);
    // Removes the object from the list and resets its channel field, also when it was not listed.
    void RemoveListener(Ref<SwitchableObject> target, int32_t channel, bool asOn);
    using Ostrevan::ExtendedBehaviour::AddChangeListener;
    using Ostrevan::ExtendedBehaviour::RemoveChangeListener;
    void AddChangeListener(int32_t channel, Ref<Ostrevan::NotifierCallback> action);
    void RemoveChangeListener(int32_t channel, Ref<Ostrevan::NotifierCallback> action);
    void SetOn(int32_t channel, bool value)
    {
        // The channel's listeners run inside: nothing dies before the call is over.
        ScriptRuntime::SafePointScope noDestruction;
        ChannelOf(channel)->SetOn(value);
    }
    // A switch's press or release, as SetOn followed, for a momentary switch, by ActivateOnListeners when
    // pressed and DeactivateOffListeners when released, and for a toggle switch pressed by ToggleListeners;
    // the channel's change listeners are left untold when their only one is idle (see SwitchChannel).
    SCRIPT_HIDDEN void DriveSwitch(int32_t channel, bool pressed, bool momentary, const Ostrevan::NotifierCallback* idle);
    void ActivateOnListeners(int32_t channel);
    void DeactivateOffListeners(int32_t channel);
    // On-listeners that are off go on; then off-listeners not just turned on go off: an object in both
    // roles flips.
    void ToggleListeners(int32_t channel);

    void OnStateEvent1(LevelState previous, LevelState state) override;

    Ref<System::Collections::Generic::List<SwitchChannel>> channels;

private:
    // The first channel of the number in list order, or null: its remembered place in line, else the
    // search.
    // Compared unsigned, so a negative number and a place never remembered fail the range tests, and the
    // list's own range test folds into the place's: every press looks its channel up.
    SCRIPT_HIDDEN SwitchChannel* FindChannel(int32_t channel)
    {
        if (static_cast<uint32_t>(channel) < m_Places.size())
        {
            const uint32_t place = static_cast<uint32_t>(m_Places[static_cast<uint32_t>(channel)] - 1);
            System::Collections::Generic::List<SwitchChannel>& list = *channels;
            if (place < static_cast<uint32_t>(list.Count()))
                if (SwitchChannel* found = list[static_cast<int32_t>(place)].Get(); found && found->id == channel)
                    return found;
        }
        return SearchChannel(channel);
    }
    SCRIPT_HIDDEN SwitchChannel* SearchChannel(int32_t channel);
    // GetChannel's channel borrowed from the list, without a count (channels are never removed). In line:
    // every press looks its channel up.
    SCRIPT_HIDDEN SwitchChannel* ChannelOf(int32_t channel)
    {
        if (SwitchChannel* found = FindChannel(channel)) [[likely]]
            return found;
        return CreateChannel(channel);
    }
    // EnsureChannel's new channel, found as GetChannel finds it.
    SCRIPT_HIDDEN SwitchChannel* CreateChannel(int32_t channel);
    SCRIPT_HIDDEN void RemoveAllListeners(int32_t channel, bool asOn);

    Ref<System::Collections::Generic::List<SwitchableObject>> m_TurnedOn;
    // Where each small channel number was found in channels, plus 1 (0: none). Channels are never
    // removed, so a remembered place still holding the number is its first channel; anything else (a list
    // changed from outside) is looked up again.
    SCRIPT_HIDDEN std::vector<int32_t> m_Places;
};
} // namespace Brenvik
