#pragma once
// The developer screen's achievement list: AchievementListBuilder clones entryPrefab under itself once
// per achievement of the game service (together, in one initialisation batch) and binds each clone's
// AchievementProgressItem to its achievement. The item raises its achievement's progress by ten points
// (clamped to 0..100, from whatever the service reads, negative included), reports it to the service and
// logs the progress read again; its AchievementProgressButton shows the progress and raises it on click.
// The service is the game service's instance. Main thread.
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

class AchievementProgressItem final : public Ostrevan::ModelView<OstrevanTracking::GamersNetworkAchievement>
{
    SCRIPT_CLASS(AchievementProgressItem, Ostrevan::ModelView<OstrevanTracking::GamersNetworkAchievement>)

public:
    SCRIPT_HIDDEN static constexpr const char* kLogPrefix = "Achievement test: ";
    SCRIPT_HIDDEN static constexpr const char* kLogMiddle = " is at ";
    SCRIPT_HIDDEN static constexpr float kStep = 10.0f;

    Ref<System::Object> OnInitialize() override;
    void AddProgress();

    Ref<OstrevanTracking::GamersNetwork> services;
};

class AchievementProgressButton final : public ButtonClickHandler
{
    SCRIPT_CLASS(AchievementProgressButton, ButtonClickHandler)

public:
    SCRIPT_HIDDEN static constexpr const char* kTextPrefix = "Raise ";
    SCRIPT_HIDDEN static constexpr const char* kTextMiddle = " (";
    SCRIPT_HIDDEN static constexpr const char* kTextSuffix = "%)";

    // The base routine with the item, then the text in the active children.
    Ref<System::Object> OnInitialize() override;
    void OnRefresh() override;
    void OnClick() override;

    Ref<AchievementProgressItem> item;
    Ref<Veldtype::VLD_Text> text;

private:
    Ref<System::Collections::IEnumerator> InitializeSteps();
};
} // namespace Brenvik
