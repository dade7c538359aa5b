// The frame-rate governor in stepped frames: low after the start hold, high after a touch for the input
// hold, by target rate or by vSync as the start found it, requests, and the platform switch.
#include "Libraries/StandardScripts/Tests/HeadlessScreen.h"
#include "Libraries/StandardScripts/Tests/StandardScriptsFixture.h"
#include "Libraries/StandardScripts/Tests/TouchFeed.h"
#include "Libraries/StandardScripts/Utilities/FrameRateGovernor.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/Graphics/QualitySettings.h"
#include "Runtime/Utilities/TargetFrameRate.h"
#include "ScriptAPI/Core/QualitySettings.h"
#include "StandIns/Foundation/Tests/FoundationTestFolder.h"

namespace StandardScriptsTests
{
using Ostrevan::FrameRateGovernor;

namespace FrameRateGovernorTestsCpp
{
// Steps the governor through game time at a fixed frame rate and reads back the target frame rate
// and the vSync count. Start makes a governor for a given vSync count, Seconds and Tap move time
// and input on, and the checks fall shortly before and after each hold runs out. The quality
// settings and the target rate outlive a single test, so the fixture installs them in SetUp and
// puts them back in TearDown.
constexpr int kFramesPerSecond = 30; // the fixture's frame period
constexpr int32_t kUntouched = 0;    // the target before the governor acts
} // namespace FrameRateGovernorTestsCpp
using namespace FrameRateGovernorTestsCpp;

class FrameRateGovernorTest : public StandardScriptsFixture
{
protected:
    void SetUp() override
    {
        StandardScriptsFixture::SetUp();
        m_Quality = Object::Produce<::QualitySettings>();
        m_Quality->Reset();
        SetManagerInContext(kQualitySettingsSlot, m_Quality);
        m_PreviousTarget = GetTargetFrameRate();
        // The governor's own targets are 60 and 30, so a target still at this value shows that it
        // has set none.
        SetTargetFrameRate(kUntouched);
    }
    void TearDown() override
    {
        StandardScriptsFixture::TearDown();
        // The slot is emptied before the settings are destroyed, so it does not point at a dead
        // object. The base fixture is torn down earlier, while the settings are still in place.
        SetManagerInContext(kQualitySettingsSlot, nullptr);
        DestroySingleObject(m_Quality);
        SetTargetFrameRate(m_PreviousTarget);
    }
    // A governor started with that vSync count (its start runs in the next frame).
    Ref<FrameRateGovernor> Start(int32_t vSyncCount, int32_t vSyncMode = 1, bool disableOnWeb = false)
    {
        // The count has to be set before the governor starts, since the start decides from it how
        // the rate is lowered. The object stays inactive until its fields are set, for the same
        // reason.
        m_Quality->SetVSyncCount(vSyncCount);
        Ref<QuarnEngine::GameObject> go = Make("Governor", {}, false);
        Ref<FrameRateGovernor> governor = go->AddComponent<FrameRateGovernor>();
        governor->vSyncMode = vSyncMode;
        governor->disableOnWeb = disableOnWeb;
        go->SetActive(true);
        Frame();
        return governor;
    }
    void Frame()
    {
        // Touches are fed in before the frame runs, so that frame already sees them.
        TouchFeed::Process();
        RunFrame();
    }
    void Seconds(float seconds)
    {
        // Whole frames only: 4.8 s makes 144 frames and 0.4 s makes 12.
        for (int frame = 0; frame < static_cast<int>(seconds * kFramesPerSecond); ++frame)
            Frame();
    }
    // Press and release take a frame each, so the governor sees the finger down before it is
    // lifted.
    void Tap()
    {
        m_Touches.Down();
        Frame();
        m_Touches.Up();
        Frame();
    }
    static int32_t Target() { return QuarnEngine::Application::get_targetFrameRate(); }
    static int32_t VSync() { return QuarnEngine::QualitySettings::get_vSyncCount(); }

    FoundationTestFolder m_Folder; // the quality level is remembered in the player preferences
    HeadlessScreen m_Screen;
    TouchFeed m_Touches;
    ::QualitySettings* m_Quality = nullptr;
    int32_t m_PreviousTarget = 0;
};

TEST_F(FrameRateGovernorTest, WithVSyncOffDropsToTheLowTargetAfterTheStartAndRisesForATouch)
{
    Ref<FrameRateGovernor> governor = Start(0);
    EXPECT_EQ(Target(), 60);
    EXPECT_TRUE(FrameRateGovernor::IsHigh());
    // The start hold ends at about frame 150: 144 frames stay below it and the 12 after them pass
    // it. After the tap, 84 frames (2.8 s) and 12 more do the same around the 3 s hold.
    Seconds(4.8f);
    EXPECT_EQ(Target(), 60) << "high for 5 s of game time after start";
    Seconds(0.4f);
    EXPECT_EQ(Target(), 30);
    EXPECT_FALSE(FrameRateGovernor::IsHigh());

    Tap();
    EXPECT_EQ(Target(), 60);
    Seconds(2.8f);
    EXPECT_EQ(Target(), 60) << "high for 3 s of real time after input";
    Seconds(0.4f);
    EXPECT_EQ(Target(), 30);
    EXPECT_EQ(VSync(), 0) << "vSync left off";
}

TEST_F(FrameRateGovernorTest, WithVSyncOnLowersTheRateByVSyncOrNotAtAllAsTheModeAndStartCountSay)
{
    struct Case
    {
        const char* what;
        int32_t startVSync, vSyncMode;
        int32_t highVSync, highTarget, lowVSync, lowTarget;
    };
    // Mode 1 lowers the rate by raising the vSync count from 1 to 2 and leaves the target alone; a
    // start count of 2 is left as it is. Mode 0 keeps vSync at 1 with target 60 while high, and
    // goes to vSync 0 with target 30 when low.
    const Case cases[] = {
        {"vSync 1, halving by vSync", 1, 1, 1, kUntouched, 2, kUntouched},
        {"vSync 2: already below the display's rate", 2, 1, 2, kUntouched, 2, kUntouched},
        {"vSync 1, switching vSync off for the low target", 1, 0, 1, 60, 0, 30},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        SetTargetFrameRate(kUntouched);
        Ref<FrameRateGovernor> governor = Start(c.startVSync, c.vSyncMode);
        // The second round begins after a tap, so it checks that the high state comes back in
        // full, in the last case with vSync going from 0 to 1 again.
        for (int round = 0; round < 2; ++round)
        {
            EXPECT_EQ(VSync(), c.highVSync);
            EXPECT_EQ(Target(), c.highTarget);
            // Longer than both the 5 s start hold of the first round and the 3 s input hold of the
            // second.
            Seconds(5.5f);
            EXPECT_EQ(VSync(), c.lowVSync);
            EXPECT_EQ(Target(), c.lowTarget);
            Tap();
        }
        // Destroyed at once, so the governor of one case no longer acts when the next case starts
        // its own.
        QuarnEngine::Object::DestroyImmediate(governor->get_gameObject());
    }
}

TEST_F(FrameRateGovernorTest, StaysHighWhileARequestIsOpenAndWarnsAtAnUnmatchedEnd)
{
    Start(0);
    FrameRateGovernor::BeginHigh();
    FrameRateGovernor::BeginHigh();
    // Requests are counted: two begins and one end leave one open, which keeps the rate high past
    // the 5 s start hold. The second end lets it fall in the next frame.
    FrameRateGovernor::EndHigh();
    Seconds(6.0f);
    EXPECT_EQ(Target(), 60);
    FrameRateGovernor::EndHigh();
    Frame();
    EXPECT_EQ(Target(), 30);
    EXPECT_EQ(CountLogged("EndHigh"), 0);
    // An end without a begin logs a warning and leaves the count at 0. Had it gone to -1, the
    // single begin below would only bring it back to 0 and the rate would stay low.
    FrameRateGovernor::EndHigh();
    EXPECT_EQ(CountLogged("EndHigh"), 1);
    EXPECT_EQ(m_Log.GetEntries().back().type, LogType::Warning);
    FrameRateGovernor::BeginHigh();
    Frame();
    EXPECT_EQ(Target(), 60) << "the count stayed at 0: one request makes it high";

    FrameRateGovernor::EndHigh();
    // The hold follows the end with no frame between them, so the target stays at 60; it is still
    // high after 54 frames (1.8 s) and low after 12 more.
    FrameRateGovernor::HoldHigh(2.0f);
    Seconds(1.8f);
    EXPECT_EQ(Target(), 60);
    Seconds(0.4f);
    EXPECT_EQ(Target(), 30);
}

TEST_F(FrameRateGovernorTest, ChangesNothingOnTheWebPlatformWhenSwitchedOffThere)
{
    SetScriptPlatformForTesting(17);
    // With the same count and mode but without the switch, the table above shows vSync going to 2
    // after the hold. Here neither the elapsed hold nor the tap changes anything.
    Start(1, 1, true);
    Seconds(6.0f);
    Tap();
    EXPECT_EQ(Target(), kUntouched);
    EXPECT_EQ(VSync(), 1);
    // Ends the platform override so that it does not carry over into later tests.
    ClearScriptPlatformForTesting();
}
} // namespace StandardScriptsTests
