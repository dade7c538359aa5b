#pragma once
// GameStatePanel: shows its user-interface children exactly while the level state is one of its
// visible states. It follows the scene's StateBroadcaster while enabled: on every setting of the state
// (Event2 after a forced change, Event3 after an unforced one) and once when enabled, with the state
// then current. No visible state hides it always. Main thread.
#include "Game/LevelState/StateBroadcaster.h"
#include "Game/UiState/UiVisibilityController.h"

#include <cstdint>

namespace Brenvik
{
class GameStatePanel final : public UiVisibilityController
{
    SCRIPT_CLASS(GameStatePanel, UiVisibilityController)

public:
    void Ctor();
    // The default child state, then the state as it is by then (an enable before the initialisation
    // applied one that the default replaced).
    Ref<System::Object> OnInitialize() override;
    Ref<System::Collections::IEnumerator> Initialize();
    // Engine messages. Enabled without a broadcaster, it looks the scene's up; a scene without one
    // raises NullReferenceException at the subscription.
    void OnEnable();
    void OnDisable();
    void OnStateChanged(LevelState previous, LevelState state);

    // Scene data.
    Ref<System::Array<LevelState>> visibleStates;
    Ref<StateBroadcaster> broadcaster;

private:
    Ref<StateChange> m_Handler;
};
} // namespace Brenvik
