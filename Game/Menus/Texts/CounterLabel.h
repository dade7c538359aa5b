#pragma once
// A label of the level scenes showing the decimal value of the scene's statistics counter. Main thread.
#include "Game/UiState/BoundLabel.h"
#include "Game/UiState/StatisticsCounter.h"

#include <cstdint>

namespace Brenvik
{
class CounterLabel final : public BoundLabel<StatisticsCounter>
{
    SCRIPT_CLASS(CounterLabel, BoundLabel<StatisticsCounter>)

public:
    // Null without a counter, so the label keeps its text.
    Ref<System::String> Format(Ref<StatisticsCounter> from) override;
};
} // namespace Brenvik
