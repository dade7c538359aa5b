#pragma once
// BridgeTotalLabel: the building screen's cost label, "Cost: " and the bridge's cost of its placed links
// and joints (the preview left out), rewritten each time the bridge is edited. The tally and the text
// buffer are kept between refreshes so an edit allocates only the finished string. Main thread.
#include "Game/Bridge/BridgeController.h"
#include "Game/BridgeData/LinkTypeCounter.h"
#include "Game/UiState/BoundLabel.h"
#include "Game/UiState/TextBuilder.h"

namespace Brenvik
{
class BridgeTotalLabel final : public BoundLabel<BridgeController>
{
    SCRIPT_CLASS(BridgeTotalLabel, BoundLabel<BridgeController>)

public:
    SCRIPT_HIDDEN static constexpr const char* kPrefix = "Cost: ";
    SCRIPT_HIDDEN static constexpr int32_t kTextCapacity = 32;

    void Ctor();
    // Step 1: the label's routine (its text and the bridge); step 2 subscribes to the bridge's edits.
    Ref<System::Object> OnInitialize() override;
    void OnDestroy();
    Ref<System::String> Format(Ref<BridgeController> from) override;
    // The refresh, for scene events and the bridge's edits.
    void RefreshLabel();

    Ref<LinkTypeCounter> tally;
    Ref<TextBuilder> text;

private:
    Ref<System::Collections::IEnumerator> InitializeSteps();
};
} // namespace Brenvik
