// The level-loaded visibility: its children hidden while the level source holds no level, shown when it is
// enabled again after a level was loaded, and not following a change until then.
#include "Game/LevelState/LevelLoadedVisibility.h"
#include "Game/Tests/SimulationSceneFixture.h"

#include <gtest/gtest.h>

namespace GameTests
{
namespace
{
class LevelLoadedVisibilityTest : public SimulationSceneFixture
{
public:
    bool ChildShown() const { return m_Child->get_activeSelf(); }

    Ref<QuarnEngine::GameObject> m_Child;
};
} // namespace

TEST_F(LevelLoadedVisibilityTest, HiddenBeforeALevelIsLoadedAndShownWhenEnabledAgainAfter)
{
    Ref<Brenvik::LevelSource> source = Make("level source")->AddComponent<Brenvik::LevelSource>();
    Ref<QuarnEngine::GameObject> panel = Make("panel");
    m_Child = Make("label", panel);
    Ref<Brenvik::LevelLoadedVisibility> visibility = panel->AddComponent<Brenvik::LevelLoadedVisibility>();
    for (int frame = 0; frame < 5 && visibility->get_Status() != 2; ++frame)
        RunFrame();
    ASSERT_EQ(visibility->get_Status(), 2);
    EXPECT_EQ(visibility->target.Get(), source.Get());
    EXPECT_FALSE(ChildShown());

    source->set_CurrentLevel(MakeLevel(0));
    RunFrame();
    EXPECT_FALSE(ChildShown()) << "taken once per enable";

    visibility->set_enabled(false);
    visibility->set_enabled(true);
    RunFrame();
    EXPECT_TRUE(ChildShown());

    source->set_CurrentLevel(Ref<Brenvik::PlayableEntry>());
    visibility->set_enabled(false);
    visibility->set_enabled(true);
    EXPECT_FALSE(ChildShown());
}
} // namespace GameTests
