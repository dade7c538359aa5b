#pragma once
// SwitchableObject: a level object that switches drive: a bool on state following the channel it listens
// to as on-listener (onChannel) and the one it listens to as off-listener (offChannel), -1 for none. The
// registry writes both fields when it adds or removes the object, so a disabled object forgets its
// channels. Every level state event sets it off. Main thread only.
#include "Game/LevelObjects/ISwitchState.h"
#include "Game/LevelState/StateListenerBehaviour.h"

#include <cstdint>

namespace Brenvik
{
class SwitchRegistry;
class Vehicle;

class SwitchableObject final : public StateListenerBehaviour, public ISwitchState
{
    SCRIPT_CLASS(SwitchableObject, StateListenerBehaviour)

public:
    // Waits for the state broadcaster and the registry, then takes the entity and subscribes to the
    // channels set in scene data.
    Ref<System::Object> OnInitialize() override;
    void OnEnable();
    void OnDisable();
    void OnStateEvent1(int32_t previous, int32_t state) override;

    void AddChangedHandler(Ref<System::Action<>> handler) override;
    void RemoveChangedHandler(Ref<System::Action<>> handler) override;
    bool get_IsOn() override { return isOn; }
    bool IsInverted() override { return false; }
    // Stores the state, notifies and raises changed, only when it changes.
    void SetOn(bool value);
    // Moves the object to the channel in the roles given (leaving its former channel in that role first).
    void Subscribe(int32_t channel, bool asOn, bool asOff);

    int32_t onChannel = -1;
    int32_t offChannel = -1;
    Ref<System::Action<>> changed;
    bool isOn = false;
    Ref<SwitchRegistry> registry;
    Ref<Vehicle> entity;

private:
    SCRIPT_HIDDEN Ref<System::Collections::IEnumerator> Initialize();
    SCRIPT_HIDDEN void SubscribeConfiguredChannels();
};
} // namespace Brenvik
