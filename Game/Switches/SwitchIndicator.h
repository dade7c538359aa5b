#pragma once
// SwitchIndicator: an interface element shown while a switch's channel is on: it follows the channel's
// changes while enabled (once the switch and the registry are known). Main thread.
#include "Game/UiState/UiVisibilityController.h"
#include "Libraries/StandardScripts/Models/ChangeNotifier.h"

namespace Brenvik
{
class Switch;
class SwitchRegistry;

class SwitchIndicator final : public UiVisibilityController
{
    SCRIPT_CLASS(SwitchIndicator, UiVisibilityController)

public:
    // The children's default state, then the switch and the registry.
    Ref<System::Object> OnInitialize() override;
    void OnEnable();
    void OnDisable();
    // Shown exactly while the switch's channel is on.
    void OnRefresh() override;

    Ref<Switch> trackedSwitch;
    Ref<SwitchRegistry> registry;

private:
    SCRIPT_HIDDEN Ref<System::Collections::IEnumerator> Initialize();
    SCRIPT_HIDDEN void ListenToChannel(bool listen);

    Ref<Ostrevan::NotifierCallback> m_Refresh;
    int32_t m_Channel = -1; // the channel listened to, -1 none
};
} // namespace Brenvik
