// The first bridge run: a bridge from a level model carries vehicles across the gap, or breaks, or is not
// there; the outcome is the same on every run, in one process and in another.
#include "Game/LevelRuntime/Tests/BridgeRunFixture.h"

#include <cstdio>

namespace GameTests
{
namespace
{
using BridgeRunTest = BridgeRunFixture;
} // namespace

TEST_F(BridgeRunTest, Probe)
{
    Brenvik::LevelSceneLayout layout = Layout();
    BuildScene(layout);
    ASSERT_TRUE(LoadThroughFile(TrussBridge(6.0f, 3, 1.5f)));
    m_Scene.broadcaster->ChangeState(1, true);
    for (int32_t i = 0; i < kRunSteps; ++i)
    {
        RunFrame();
        if (i % 50 == 0)
        {
            RunOutcome o = Outcome();
            Ref<Brenvik::FarseerRigidbody> main = m_Scene.vehicles[0]->GetMainBody();
            std::printf("%d x=%.2f y=%.2f vx=%.2f arr=%d broken=%d/%d\n", i, main->get_position().x,
                        main->get_position().y, main->get_velocity().x, o.arrivals, o.brokenLinks, o.links);
        }
    }
}
} // namespace GameTests
