// The level selection: immediate and delayed selections (the first delayed one wins, immediate ones apply
// at once and are replaced when the delayed one's time comes), notifications only on a change, the
// playable selection, the pending selection applied after a scene load, and the total score.
#include "Game/LevelCatalog/LevelEntry.h"
#include "Game/LevelCatalog/Tests/CatalogSceneFixture.h"

#include <gtest/gtest.h>

namespace GameTests
{
namespace LevelSelectionTests
{
using namespace Brenvik;
namespace SceneManagement = QuarnEngine::SceneManagement;

// Drives the level selection over four fixed entries and checks what is selected and how often
// listeners are told. Time passes through frames run by the tests, so delayed selections are
// awaited in game time and not by the real clock. The listener is attached after the catalogue is
// built, which starts each test with a count of zero. Comparisons go by object identity, with both
// sides held as plain objects because the selection can hold entries of different classes.
class LevelSelectionTest : public CatalogSceneFixture
{
public:
    void SetUp() override
    {
        CatalogSceneFixture::SetUp();
        Build({LevelOf("a1", "A", 0), LevelOf("a2", "A", 0), SideOf("s", "A"), LevelOf("b1", "B", 1)});
        m_Selection->AddChangeListener(Ostrevan::ChangeCallback::FromLambda([this](Ostrevan::IChangeSource*) { ++m_Notified; }));
    }
    // Frames for that many seconds of game time.
    void RunSeconds(float seconds)
    {
        // The small allowance absorbs the rounding of the summed steps. Without it a sum ending
        // just below the target would run one frame too many, and the checks close to a deadline
        // would shift.
        for (float passed = 0.0f; passed < seconds - 0.001f; passed += kFixedStep)
            RunFrame();
    }
    Ref<System::Object> Selected() { return m_Selection->get_Selected(); }
    Ref<System::Object> Of(const char* id) { return Ref<System::Object>(Entry(id)); }

    int m_Notified = 0;
};

TEST_F(LevelSelectionTest, AnImmediateSelectionAppliesAtOnceAndNotifiesOnlyOnAChange)
{
    m_Selection->Select(Of("a1"), 0.0f);
    EXPECT_EQ(Selected().Get(), Of("a1").Get());
    EXPECT_EQ(m_Notified, 1);
    // Both ways of selecting compare with the present value first, so neither tells the listeners
    // about the same entry again.
    m_Selection->Select(Of("a1"), 0.0f);
    m_Selection->set_Selected(Of("a1"));
    EXPECT_EQ(m_Notified, 1) << "the same value";
    EXPECT_EQ(m_Selection->get_SelectedLevel().Get(), Entry("a1").Get());
    m_Selection->set_Selected(Of("s"));
    EXPECT_EQ(m_Notified, 2);
    // The side entry is selected and was announced; it is the view for playable levels that
    // answers null.
    EXPECT_TRUE(m_Selection->get_SelectedLevel().IsNull()) << "a side entry is not playable";
}

TEST_F(LevelSelectionTest, ADelayedSelectionAppliesAfterItsTimeAndASecondOneIsIgnored)
{
    m_Selection->Select(Of("a1"), 1.0f);
    EXPECT_TRUE(Selected().IsNull());
    RunSeconds(0.5f);
    // Due after 0.1 s, well before the 0.5 s the first one still needs, so it would show up below
    // if it were accepted.
    m_Selection->Select(Of("a2"), 0.1f);
    RunSeconds(0.4f);
    EXPECT_TRUE(Selected().IsNull()) << "0.9 s";
    RunSeconds(0.2f);
    EXPECT_EQ(Selected().Get(), Of("a1").Get());
    // A further second rules out that the second selection was queued behind the first.
    RunSeconds(1.0f);
    EXPECT_EQ(Selected().Get(), Of("a1").Get()) << "the second delayed selection was ignored";
    EXPECT_EQ(m_Notified, 1);

    m_Selection->Select(Of("a2"), 0.5f);
    RunSeconds(0.6f);
    EXPECT_EQ(Selected().Get(), Of("a2").Get()) << "a new delayed selection once the first ended";
}

TEST_F(LevelSelectionTest, AnImmediateSelectionDuringADelayedOneAppliesAndIsThenReplaced)
{
    m_Selection->Select(Of("a1"), 1.0f);
    m_Selection->Select(Of("b1"), 0.0f);
    EXPECT_EQ(Selected().Get(), Of("b1").Get());
    RunSeconds(1.1f);
    EXPECT_EQ(Selected().Get(), Of("a1").Get());
    // One notification for b1 at once and one for a1 when its time came.
    EXPECT_EQ(m_Notified, 2);
}

TEST_F(LevelSelectionTest, APendingSelectionIsAppliedWhenASceneHasLoadedAndThenCleared)
{
    m_Selection->set_PendingSelection(Of("b1"));
    EXPECT_TRUE(Selected().IsNull()) << "parked, not selected";
    // A subscriber has to be present before the event is raised by hand; no scene is really loaded
    // here.
    ASSERT_FALSE(SceneManagement::SceneManager::sceneLoaded.IsNull());
    SceneManagement::SceneManager::sceneLoaded->Invoke(SceneManagement::SceneManager::GetActiveScene(), SceneManagement::LoadSceneMode::Single);
    EXPECT_EQ(Selected().Get(), Of("b1").Get());
    EXPECT_TRUE(m_Selection->get_PendingSelection().IsNull());
    m_Selection->set_Selected(Of("a1"));
    // A second load with nothing parked must leave the selection alone instead of setting it to
    // null.
    SceneManagement::SceneManager::sceneLoaded->Invoke(SceneManagement::SceneManager::GetActiveScene(), SceneManagement::LoadSceneMode::Single);
    EXPECT_EQ(Selected().Get(), Of("a1").Get()) << "nothing pending";
}

TEST_F(LevelSelectionTest, TheTotalScoreAddsTheScoredLevelEntries)
{
    // A level without a score reads as -1, and this must not enter the sum: the three levels would
    // give -3.
    EXPECT_EQ(LevelSelection::TotalLevelScore(), 0) << "no level has a score";
    m_Store->SetScore(Text("a1"), 120);
    m_Store->SetScore(Text("b1"), 30);
    m_Store->SetScore(Text("s"), 1000);
    // 120 + 30. Adding the -1 of a2 would give 149, and counting the side entry 1150.
    EXPECT_EQ(LevelSelection::TotalLevelScore(), 150) << "a2 has no score; the side entry does not count";
}
} // namespace LevelSelectionTests
} // namespace GameTests
