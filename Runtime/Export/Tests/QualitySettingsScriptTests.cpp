// QuarnEngine.QualitySettings from script code over the engine's quality settings: level changes
// (clamped, remembered in the player preferences), the current level's values and the level names.
#include "PlatformDependent/PlatformServices/PlayerPrefs.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/Graphics/ScreenManager.h"
#include "Runtime/Graphics/QualitySettings.h"
#include "Runtime/BaseClasses/Serialize/Tests/ObjectTransferTestSupport.h"
#include "ScriptAPI/Core/QualitySettings.h"
#include "StandIns/Foundation/Tests/FoundationTestFolder.h"

#include <gtest/gtest.h>

namespace QualitySettingsScriptTests
{
using QuarnEngine::ShadowProjection;
using QuarnEngine::ShadowQuality;
using QuarnEngine::ShadowResolution;
using ScriptQuality = QuarnEngine::QualitySettings;

// Gives each test a settings object with three known levels. Level i has anti-aliasing 2 * i,
// shadows i, and synchronisation 0 on level 0 but 1 above it, so "Fantastic" (level 2) reads 4, 2
// and 1. The tests derive their expected values from this pattern.
class QualitySettingsScriptTest : public testing::Test
{
protected:
    void SetUp() override
    {
        m_Settings = Object::Produce<::QualitySettings>();
        m_Settings->Reset();
        // The script calls are static and name no object; they reach m_Settings through this slot.
        SetManagerInContext(kQualitySettingsSlot, m_Settings);
        dynamic_array<QualityLevel> levels;
        const char* names[] = {"Fast", "Good", "Fantastic"};
        for (int32_t i = 0; i < 3; ++i)
        {
            QualityLevel level;
            level.name = names[i];
            level.antiAliasing = i * 2;
            level.vSyncCount = i == 0 ? 0 : 1;
            level.shadows = i;
            levels.push_back(level);
        }
        // Replaces the built-in levels that Reset put in, so the valid indices are now 0 to 2.
        m_Settings->SetLevels(levels);
    }
    void TearDown() override
    {
        // The slot is emptied before the object goes, so it never points at destroyed settings.
        SetManagerInContext(kQualitySettingsSlot, nullptr);
        DestroySingleObject(m_Settings);
    }

    // As a member it is built before SetUp and destroyed after TearDown, so it covers every
    // preference the test writes.
    FoundationTestFolder m_Folder; // a private preferences store
    ::QualitySettings* m_Settings = nullptr;
};

TEST_F(QualitySettingsScriptTest, LevelChangesAreClampedAndRememberedInThePreferences)
{
    // With three levels, 99 ends on 2 and -4 on 0. Some neighbouring rows select the same level
    // twice (2 then 99, -4 then 0) to cover a call that changes nothing.
    const struct
    {
        int32_t requested;
        int32_t selected;
    } cases[] = {{1, 1}, {2, 2}, {99, 2}, {-4, 0}, {0, 0}, {1, 1}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.requested);
        // Without this, a value left by the previous row could hide a missing write: a call that
        // skipped the preference now reads back as -1.
        PlayerPrefs::DeleteKey(kQualityLevelPreferenceKey);
        ScriptQuality::SetQualityLevel(c.requested);
        EXPECT_EQ(ScriptQuality::GetQualityLevel(), c.selected);
        EXPECT_EQ(m_Settings->GetCurrentIndex(), c.selected);
        EXPECT_EQ(PlayerPrefs::GetInt(kQualityLevelPreferenceKey, -1), c.selected) << "written every time";
        EXPECT_EQ(ScriptQuality::get_antiAliasing(), c.selected * 2) << "the new level's values";
        EXPECT_EQ(static_cast<int32_t>(ScriptQuality::get_shadows()), c.selected);
    }
    // The last row left level 1 selected, so this is a real change: the level moves even when
    // expensive changes are skipped.
    ScriptQuality::SetQualityLevel(0, false);
    EXPECT_EQ(ScriptQuality::GetQualityLevel(), 0);
    EXPECT_EQ(ScriptQuality::get_vSyncCount(), 0);
}

TEST_F(QualitySettingsScriptTest, NamesListEveryLevelInOrder)
{
    ScriptRuntime::Ref<System::Array<System::String>> names = ScriptQuality::get_names();
    ASSERT_FALSE(names.IsNull());
    ASSERT_EQ(names->Length(), 3);
    EXPECT_EQ((*names)[0]->ToUtf8(), "Fast");
    EXPECT_EQ((*names)[1]->ToUtf8(), "Good");
    EXPECT_EQ((*names)[2]->ToUtf8(), "Fantastic");
}

TEST_F(QualitySettingsScriptTest, ValuesOfTheCurrentLevelAreClampedAsTheEngineStoresThem)
{
    ScriptQuality::SetQualityLevel(1);
    // Each setting has its own upper bound and all stop at 0 below: shadows end at 2, resolution
    // at 3, projection at 1. Writing 7 therefore reads back as 2, 3 and 1.
    const struct
    {
        int32_t written;
        int32_t shadows;
        int32_t resolution;
        int32_t projection;
    } cases[] = {{7, 2, 3, 1}, {-3, 0, 0, 0}, {1, 1, 1, 1}, {5, 2, 3, 1}, {0, 0, 0, 0}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.written);
        ScriptQuality::set_shadows(static_cast<ShadowQuality>(c.written));
        ScriptQuality::set_shadowResolution(static_cast<ShadowResolution>(c.written));
        ScriptQuality::set_shadowProjection(static_cast<ShadowProjection>(c.written));
        EXPECT_EQ(static_cast<int32_t>(ScriptQuality::get_shadows()), c.shadows);
        EXPECT_EQ(static_cast<int32_t>(ScriptQuality::get_shadowResolution()), c.resolution);
        EXPECT_EQ(static_cast<int32_t>(ScriptQuality::get_shadowProjection()), c.projection);
    }
    // Anti-aliasing and synchronisation are stored unchecked, on the current level only.
    ScriptQuality::set_antiAliasing(8);
    ScriptQuality::set_vSyncCount(4);
    EXPECT_EQ(ScriptQuality::get_antiAliasing(), 8);
    EXPECT_EQ(ScriptQuality::get_vSyncCount(), 4);
    // Level 2 still has the 4 that SetUp gave it, and going back to level 1 finds the 8 written
    // there: edits belong to a level and outlive a switch away from it.
    ScriptQuality::SetQualityLevel(2);
    EXPECT_EQ(ScriptQuality::get_antiAliasing(), 4);
    ScriptQuality::SetQualityLevel(1);
    EXPECT_EQ(ScriptQuality::get_antiAliasing(), 8);
    EXPECT_EQ(ScriptQuality::get_activeColorSpace(), QuarnEngine::ColorSpace::Gamma);
}

// A level chosen from script code applies at once (a change of anti-aliasing sets the screen up
// again, unless the caller skips expensive changes) and is the level the settings start on when
// they are next loaded, whatever level their stored form names.
TEST_F(QualitySettingsScriptTest, ALevelSetFromScriptAppliesAndALaterLoadStartsOnIt)
{
    // A screen manager may already exist in this process; the test creates one only if there is
    // none, and destroys only what it created.
    const bool ownScreen = GetScreenManagerPtr() == nullptr;
    if (ownScreen)
        CreateScreenManager();
    ScreenManager& screen = GetScreenManager();
    ScriptQuality::SetQualityLevel(0);
    // Drops a refresh the move to level 0 may have asked for, so the next expectation sees only
    // the change from 0 to 2.
    screen.ClearResolutionRefreshPending();
    ScriptQuality::SetQualityLevel(2); // anti-aliasing 0 -> 4, expensive changes by default
    EXPECT_TRUE(screen.IsResolutionRefreshPending());
    screen.ClearResolutionRefreshPending();
    // Anti-aliasing differs here too (4 to 2), so only the false argument keeps the refresh from
    // being requested.
    ScriptQuality::SetQualityLevel(1, false);
    EXPECT_FALSE(screen.IsResolutionRefreshPending()) << "expensive changes skipped";
    // Level 1 is already selected, so allowing expensive changes now does not catch up on the one
    // skipped above.
    ScriptQuality::SetQualityLevel(1, true);
    EXPECT_FALSE(screen.IsResolutionRefreshPending()) << "the same level";

    // Makes the two sources disagree: the stored form names level 2 while the preference still
    // holds 1 from the last script call. A load that trusted the stored form would end on
    // "Fantastic".
    m_Settings->SetStoredCurrentIndex(2);
    ByteBuffer bytes(kMemTempAlloc);
    WriteObject(*m_Settings, bytes);
    ::QualitySettings* loaded = Object::Produce<::QualitySettings>();
    ReadObject(*loaded, bytes);
    loaded->CheckConsistency();
    loaded->AwakeFromLoad(AwakeFromLoadMode::Default);
    // The loaded object is never put into the manager slot, so it is asked directly rather than
    // through the script class.
    EXPECT_EQ(loaded->GetCurrentIndex(), 1) << "the level script code chose last";
    EXPECT_STREQ(loaded->GetCurrent().name.c_str(), "Good");
    DestroySingleObject(loaded);
    if (ownScreen)
        DestroyScreenManager();
}

// Stands outside the fixture because it needs the levels Reset provides, not the three from SetUp.
TEST(QualitySettingsLevels, AnEmptyLevelListIsRefusedAndTheLevelsStay)
{
    ::QualitySettings* settings = Object::Produce<::QualitySettings>();
    settings->Reset();
    EXPECT_EQ(settings->GetLevelCount(), kBuiltinQualityLevelCount) << "the built-in levels";
    // Accepting the empty list would leave no level for the current index to name, so the count
    // must not move.
    settings->SetLevels(dynamic_array<QualityLevel>());
    EXPECT_EQ(settings->GetLevelCount(), kBuiltinQualityLevelCount);
    DestroySingleObject(settings);
}
} // namespace QualitySettingsScriptTests
