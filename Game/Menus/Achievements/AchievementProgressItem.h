#pragma once
// One achievement of the developer screen's list: it raises its achievement's progress by ten points (clamped to
// 0..100, from whatever the service reads, negative included), reports it to the service and logs the progress read
// again. Main thread.
#include "Game/Menus/ButtonClickHandler.h"
#include "Libraries/StandardScripts/Models/ModelView.h"
#include "Libraries/Tracking/GamersNetwork.h"
#include "Packages/Veldtype/core/VLD_Text.h"

namespace Brenvik
{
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
} // namespace Brenvik
