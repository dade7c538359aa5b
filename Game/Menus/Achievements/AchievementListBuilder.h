#pragma once
// The developer screen's achievement list: it clones entryPrefab under itself once per achievement of the game service
// (together, in one initialisation batch) and binds each clone's AchievementProgressItem to its achievement. The
// service is the game service's instance. Main thread.
#include "Game/Menus/ButtonClickHandler.h"
#include "Libraries/StandardScripts/Models/ModelView.h"
#include "Libraries/Tracking/GamersNetwork.h"
#include "Packages/Veldtype/core/VLD_Text.h"

namespace Brenvik
{
class AchievementListBuilder final : public Ostrevan::ExtendedBehaviour
{
    SCRIPT_CLASS(AchievementListBuilder, Ostrevan::ExtendedBehaviour)

public:
    // The base routine with the service, then the entries.
    Ref<System::Object> OnInitialize() override;

    Ref<QuarnEngine::GameObject> entryPrefab;
    Ref<OstrevanTracking::GamersNetwork> services;

private:
    Ref<System::Collections::IEnumerator> InitializeSteps();
    void BuildEntries();
};
} // namespace Brenvik
