// The statistics counter keeps its largest value: a larger one grows it and is announced, a smaller or
// equal one changes nothing.
#include "Game/Tests/SimulationSceneFixture.h"
#include "Game/UiState/StatisticsCounter.h"

#include <vector>

namespace GameTests
{
class StatisticsCounterTest : public SimulationSceneFixture
{
};

TEST_F(StatisticsCounterTest, OnlyALargerValueGrowsTheCounterAndIsAnnounced)
{
    Ref<Brenvik::StatisticsCounter> counter = Make("statistics")->AddComponent<Brenvik::StatisticsCounter>();
    std::vector<int32_t> announced;
    Ref<System::Action<int32_t>> handler =
        System::Action<int32_t>::FromLambda([&announced](int32_t value) { announced.push_back(value); });
    Brenvik::StatisticsCounter::add_MaximumChanged(handler);
    counter->SetIfLarger(5);
    counter->SetIfLarger(3);
    counter->SetIfLarger(5);
    counter->Raise();
    Brenvik::StatisticsCounter::remove_MaximumChanged(handler);
    EXPECT_EQ(counter->get_Value(), 6);
    EXPECT_EQ(announced, (std::vector<int32_t>{5, 6}));
}
} // namespace GameTests
