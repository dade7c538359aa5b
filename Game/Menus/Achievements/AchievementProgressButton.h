#pragma once
// The button of an achievement list item: it shows the item's progress and raises it on click. Main thread.
#include "Game/Menus/Achievements/AchievementProgressItem.h"
#include "Game/Menus/ButtonClickHandler.h"
#include "Libraries/StandardScripts/Models/ModelView.h"
#include "Libraries/Tracking/GamersNetwork.h"
#include "Packages/Veldtype/core/VLD_Text.h"

namespace Brenvik
{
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
