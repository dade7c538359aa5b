#pragma once
// SwitchableObject: a level object that switches drive: a bool on state following the channel it listens
// to as on-listener (onChannel) and the one it listens to as off-listener (offChannel), -1 for none. The
// registry writes both fields when it adds or removes the object, so a disabled object forgets its
// channels. Every level state event sets it off. In the level editor, leaving the terrain mode while the
// level is edited shows the object's switches on the connection display. Main thread only.
#include "Game/EditorModes/IEditorToolModeSource.h"
#include "Game/LevelState/StateListenerBehaviour.h"
#include "Game/Switches/ISwitchLinkSource.h"
#include "Game/Switches/ISwitchState.h"

#include <cstdint>

namespace Brenvik
{
class SwitchRegistry;
class Vehicle;

class SwitchableObject final : public StateListenerBehaviour, public ISwitchState, public ISwitchLinkSource
{
    SCRIPT_CLASS(SwitchableObject, StateListenerBehaviour)

public:
    // Waits for the state broadcaster, the registry and the level editor (absent outside the editor's
    // levels), then takes the entity, subscribes to the channels set in scene data and follows the
    // editor's mode.
    Ref<System::Object> OnInitialize() override;
    void OnEnable();
    void OnDisable();
    void OnDestroy();
    void OnEditorModeChanged(EditorToolMode previous, EditorToolMode current);
    void OnStateEvent1(LevelState previous, LevelState state) override;

    void AddChangedHandler(Ref<System::Action<>> handler) override;
    void RemoveChangedHandler(Ref<System::Action<>> handler) override;
    bool get_IsOn() override { return isOn; }
    int32_t get_OnChannel() override { return onChannel; }
    bool IsInverted() override { return false; }
    // Stores the state, notifies and raises changed, only when it changes. In line: the registry's walks
    // set every listener of a channel at every press.
    void SetOn(bool value)
    {
        if (value == isOn)
            return;
        isOn = value;
        NotifyChanged();
        if (changed)
            changed->Invoke();
    }
    // Moves the object to the channel in the roles given (leaving its former channel in that role first).
    void Subscribe(int32_t channel, bool asOn, bool asOff);

    int32_t onChannel = -1;
    int32_t offChannel = -1;
    Ref<System::Action<>> changed;
    bool isOn = false;
    Ref<SwitchRegistry> registry;
    Ref<IEditorToolModeSource> editor;
    Ref<Vehicle> entity;

private:
    SCRIPT_HIDDEN Ref<System::Collections::IEnumerator> Initialize();
    SCRIPT_HIDDEN void SubscribeConfiguredChannels();

    Ref<ModeChange> m_OnEditorModeChanged;
};
} // namespace Brenvik
