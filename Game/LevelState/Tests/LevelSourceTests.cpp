// The level source's editor-level test: only the player's own levels (made in the level editor) count, and
// no level is none.
#include "Game/LevelState/LevelSource.h"
#include "Game/Tests/SimulationSceneFixture.h"

namespace GameTests
{
using LevelSourceTest = SimulationSceneFixture;

TEST_F(LevelSourceTest, OnlyThePlayersOwnLevelIsAnEditorLevel)
{
    Ref<Brenvik::LevelSource> source = Make("level source")->AddComponent<Brenvik::LevelSource>();
    EXPECT_FALSE(source->IsEditorLevel()) << "no level";
    struct Case
    {
        int32_t kind;
        bool own;
    };
    for (const Case& c : {Case{0, false}, Case{1, false}, Case{0, true}})
    {
        SCOPED_TRACE(testing::Message() << "kind " << c.kind << (c.own ? ", own" : ""));
        source->set_CurrentLevel(MakeLevel(c.kind, false, c.own));
        EXPECT_EQ(source->IsEditorLevel(), c.own);
    }
    m_Log.Clear();
}
} // namespace GameTests
