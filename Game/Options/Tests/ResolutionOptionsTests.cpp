// Screen resolution options: the offered list's filters, unified refresh rates and order over engine
// lists, the wide test resolutions of debug builds, the device profile's display modes as the engine's
// list, the best resolution for the screen, the dropdown's current entry and apply, and the full-screen
// toggle, read-only or not.
#include "Game/Options/FullScreenToggle.h"
#include "Game/Options/ResolutionDropdown.h"
#include "Game/Options/ResolutionSettings.h"
#include "Game/Tests/LogCounting.h"
#include "Game/Tests/PresetSceneFixture.h"
#include "Game/Tests/ProfileScreen.h"
#include "Runtime/Graphics/ScreenManager.h"
#include "Runtime/LogSink/LogCapture.h"
#include "ScriptAPI/Core/GameObject.h"
#include "StandIns/UIKit/DeviceProfile.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

namespace GameTests
{
namespace ResolutionOptionsTests
{
using Brenvik::ResolutionSettings;
using QuarnEngine::FullScreenMode;
using QuarnEngine::Resolution;

// The screen profile is opened after the base set-up and closed before the base teardown, so it is
// active only while the scene exists.
class ResolutionOptionsTest : public PresetSceneFixture
{
public:
    void SetUp() override
    {
        PresetSceneFixture::SetUp();
        m_Screen.Open();
    }
    void TearDown() override
    {
        m_Screen.Close();
        PresetSceneFixture::TearDown();
    }
    static void UseScreen(int32_t width, int32_t height) { ProfileScreen::Use(width, height); }
    static Ref<System::Array<Resolution>> Modes(std::initializer_list<Resolution> modes)
    {
        Ref<System::Array<Resolution>> array = System::Array<Resolution>::New(static_cast<int32_t>(modes.size()));
        int32_t i = 0;
        for (const Resolution& mode : modes)
            (*array)[i++] = mode;
        return array;
    }
    // Turns each entry into its text, size and rate together, so one comparison covers content and
    // order. For example {1920, 1080, 60} becomes "1920 x 1080 @ 60Hz".
    static std::vector<std::string> Texts(const Ref<Brenvik::ResolutionList>& list)
    {
        std::vector<std::string> out;
        for (int32_t i = 0; i < list->Count(); ++i)
            out.push_back(ResolutionSettings::ResolutionText((*list)[i])->ToUtf8());
        return out;
    }
    // applyOnStart is off by default so that starting the component does not request a resolution
    // before the test does. It is set while the holder is inactive, ahead of the component's
    // start.
    Ref<ResolutionSettings> MakeSettings(bool applyOnStart = false)
    {
        Ref<QuarnEngine::GameObject> holder = Make("resolutions");
        holder->SetActive(false);
        Ref<ResolutionSettings> settings = holder->AddComponent<ResolutionSettings>();
        settings->applyOnStart = applyOnStart;
        holder->SetActive(true);
        RunUntilInitialised(settings);
        return settings;
    }
    ProfileScreen m_Screen;
};

TEST_F(ResolutionOptionsTest, TheOfferedListFiltersUnifiesAndOrdersTheEnginesResolutions)
{
    // The current resolution is offered even when the engine's list lacks it, which is why 1920 x
    // 1080 turns up in cases whose engine list is empty or has other sizes.
    const Resolution current{1920, 1080, 60};
    const struct
    {
        const char* what;
        std::vector<Resolution> engine;
        FullScreenMode mode;
        bool debug;
        // Expected texts in the order offered, larger sizes first and, for equal sizes, the higher
        // rate first. The ratios in the first case are 1280/1024 = 1.25, 1024/768 = 1.33,
        // 2560/1080 = 2.37 and 3840/1600 = 2.4.
        std::vector<std::string> offered;
    } cases[] = {
        {"ratio 1.25 out, 4:3 in, 2.37 in, 2.4 out",
         {{1280, 1024, 60}, {1024, 768, 60}, {2560, 1080, 60}, {3840, 1600, 60}},
         FullScreenMode::Windowed,
         false,
         {"2560 x 1080 @ 60Hz", "1920 x 1080 @ 60Hz", "1024 x 768 @ 60Hz"}},
        {"windowed: 60 and 50 Hz merge", {{1920, 1080, 50}, {1920, 1080, 60}}, FullScreenMode::Windowed, false,
         {"1920 x 1080 @ 60Hz"}},
        {"exclusive: both kept, 60 Hz first", {{1920, 1080, 50}, {1920, 1080, 60}}, FullScreenMode::ExclusiveFullScreen,
         false, {"1920 x 1080 @ 60Hz", "1920 x 1080 @ 50Hz"}},
        {"debug builds add the wide test sizes", {}, FullScreenMode::ExclusiveFullScreen, true,
         {"3440 x 1440 @ 59Hz", "2560 x 1080 @ 59Hz", "1920 x 1080 @ 60Hz"}},
        {"release builds do not", {}, FullScreenMode::ExclusiveFullScreen, false, {"1920 x 1080 @ 60Hz"}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        Ref<ResolutionSettings> settings = MakeSettings();
        Ref<System::Array<Resolution>> engine = System::Array<Resolution>::New(static_cast<int32_t>(c.engine.size()));
        for (size_t i = 0; i < c.engine.size(); ++i)
            (*engine)[static_cast<int32_t>(i)] = c.engine[i];
        // Mode and debug flag are passed in rather than read from the screen or the build, so both
        // kinds of build are covered by one run.
        EXPECT_EQ(Texts(settings->BuildResolutions(engine, current, c.mode, c.debug)), c.offered);
    }
    // Everything filtered out: the current resolution alone, even when it is filtered itself.
    Ref<ResolutionSettings> settings = MakeSettings();
    // Both sizes have an accepted ratio (800/600 = 1.33, 800/480 = 1.67), so it is their size that
    // drops them. The list still gets one entry, so it is not empty for a caller.
    EXPECT_EQ(Texts(settings->BuildResolutions(Modes({{800, 600, 60}}), Resolution{800, 480, 60}, FullScreenMode::Windowed, false)),
              (std::vector<std::string>{"800 x 480 @ 60Hz"}));
}

TEST_F(ResolutionOptionsTest, TheEnginesListIsTheProfilesDisplayModesOrTheCurrentSizeWithoutAny)
{
    // No display modes are filled in yet, so the list falls back to one entry with the screen's
    // own size.
    UseScreen(1280, 720);
    Ref<System::Array<Resolution>> plain = QuarnEngine::Screen::get_resolutions();
    ASSERT_EQ(plain->Length(), 1);
    EXPECT_EQ((*plain)[0].m_Width, 1280);
    // This is a copy: the edits below reach the engine only through SetDeviceProfile, and
    // displayModeCount has to match the number of slots filled.
    DeviceProfile profile = GetDeviceProfile();
    profile.displayModes[0] = DisplayMode{1920, 1080, 60};
    profile.displayModes[1] = DisplayMode{1920, 1080, 50};
    profile.displayModes[2] = DisplayMode{1024, 768, 60};
    profile.displayModeCount = 3;
    SetDeviceProfile(profile);
    Ref<System::Array<Resolution>> listed = QuarnEngine::Screen::get_resolutions();
    ASSERT_EQ(listed->Length(), 3);
    // The engine's list keeps the profile's order and both rates of 1920 x 1080; merging and
    // sorting are left to BuildResolutions.
    EXPECT_EQ((*listed)[1].m_RefreshRate, 50);
    EXPECT_EQ((*listed)[2].m_Height, 768);
}

TEST_F(ResolutionOptionsTest, TheBestResolutionIsTheLargestThatFitsTheScreenAndAListedSizeSetsNothing)
{
    // With 1920 x 1080 and 1280 x 720 listed, a 1366 x 768 screen has room for the second only. At
    // 800 x 600 neither fits, and the smallest is taken all the same. The 0 x 0 of the middle case
    // stands for no request.
    const struct
    {
        const char* what;
        int32_t width, height;
        bool sets;
        int32_t setWidth, setHeight;
    } cases[] = {
        {"1366 x 768 takes 1280 x 720", 1366, 768, true, 1280, 720},
        {"a listed size sets and logs nothing", 1920, 1080, false, 0, 0},
        {"a smaller screen takes the smallest", 800, 600, true, 1280, 720},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        UseScreen(c.width, c.height);
        GetScreenManager().SetFullscreenMode(kFullscreenModeWindowed);
        // Wipes the request of the previous case. Without it the listed-size case would still read
        // 1280 x 720 from the case before and could not show that nothing was set.
        GetScreenManager().RequestResolution(0, 0, kFullscreenModeWindowed, 0);
        Ref<ResolutionSettings> settings = MakeSettings();
        settings->minWidth = 1280;
        settings->minHeight = 720;
        // A fixed list replaces whatever was built at start, so the result depends on the screen
        // size alone.
        settings->resolutions = ScriptRuntime::New<Brenvik::ResolutionList>();
        settings->resolutions->Add(Resolution{1920, 1080, 60});
        settings->resolutions->Add(Resolution{1280, 720, 60});
        // Opened after the set-up, so the count covers the log lines of ApplyBestResolution and
        // not those of starting the component.
        LogCapture log;
        settings->ApplyBestResolution();
        EXPECT_EQ(CountOf(log, LogType::Log), c.sets ? 1 : 0);
        EXPECT_EQ(GetScreenManager().GetRequestedWidth(), c.setWidth);
        EXPECT_EQ(GetScreenManager().GetRequestedHeight(), c.setHeight);
        if (c.sets)
            EXPECT_EQ(GetScreenManager().GetRequestedFullscreenMode(), kFullscreenModeWindowed);
    }
    // In full screen the mode and the entry's refresh rate go with the size.
    UseScreen(1366, 768);
    GetScreenManager().SetFullscreenMode(kFullscreenModeExclusive);
    Ref<ResolutionSettings> settings = MakeSettings();
    settings->resolutions = ScriptRuntime::New<Brenvik::ResolutionList>();
    // The rate is 50, unlike the 60 used in the loop, so finding it in the request shows that it
    // came from this entry.
    settings->resolutions->Add(Resolution{1280, 720, 50});
    settings->ApplyBestResolution();
    EXPECT_EQ(GetScreenManager().GetRequestedFullscreenMode(), kFullscreenModeExclusive);
    EXPECT_EQ(GetScreenManager().GetRequestedRefreshRate(), 50);
}

TEST_F(ResolutionOptionsTest, TheDropdownShowsTheCurrentEntryAndSetsTheChosenOneOnApply)
{
    // The screen equals the second entry of the list made below, which is why the dropdown is
    // expected to start at index 1 with nothing modified.
    UseScreen(1280, 720);
    GetScreenManager().SetFullscreenMode(kFullscreenModeWindowed);
    Ref<Brenvik::AudioVolumeApplier> page = MakeOptionsPage();
    Make("texts")->AddComponent<Brenvik::LocalizationService>();
    Ref<ResolutionSettings> settings = MakeSettings();
    settings->minWidth = 1280;
    settings->minHeight = 720;
    settings->resolutions = ScriptRuntime::New<Brenvik::ResolutionList>();
    settings->resolutions->Add(Resolution{1920, 1080, 0});
    settings->resolutions->Add(Resolution{1280, 720, 0});
    // The control's object is a child of the settings' object; no field set here ties the dropdown
    // to the settings.
    Ref<QuarnEngine::GameObject> holder = Make("control", settings->get_gameObject());
    holder->SetActive(false);
    Ref<Veldtype::VLD_Dropdown> dropdown = holder->AddComponent<Veldtype::VLD_Dropdown>();
    Ref<Brenvik::ResolutionDropdown> control = holder->AddComponent<Brenvik::ResolutionDropdown>();
    control->dropdown = dropdown;
    Ref<QuarnEngine::UI::Toggle> toggle = holder->AddComponent<QuarnEngine::UI::Toggle>();
    Ref<Brenvik::FullScreenToggle> fullScreen = holder->AddComponent<Brenvik::FullScreenToggle>();
    fullScreen->toggle = toggle;
    holder->SetActive(true);
    RunUntilInitialised(control);
    // Dropdown and toggle share one holder but start separately, so each is waited for.
    RunUntilInitialised(fullScreen);
    ASSERT_EQ(dropdown->get_options()->Count(), 2);
    EXPECT_EQ(Text((*dropdown->get_options())[0]->get_text()), "1920 x 1080");
    EXPECT_EQ(dropdown->get_value(), 1);
    EXPECT_FALSE(control->IsModified());
    dropdown->set_value(0);
    EXPECT_TRUE(control->IsModified());
    // Request A turns the pending entry into a screen request. The mode stays windowed, since the
    // toggle was not touched.
    page->RaiseMenuRequestA();
    EXPECT_EQ(GetScreenManager().GetRequestedWidth(), 1920);
    EXPECT_EQ(GetScreenManager().GetRequestedFullscreenMode(), kFullscreenModeWindowed);
    // Request B shows the entry for the screen's present size, still 1280 x 720, and not the one
    // just requested.
    page->RaiseMenuRequestB();
    EXPECT_EQ(dropdown->get_value(), 1) << "the screen keeps its size until the view reports the new one";

    // The toggle: pending until apply; read-only applies and reverts nothing but still tells a difference.
    toggle->set_isOn(false);
    // Off matches the windowed mode set at the start, so it is no change; on is the pending one.
    EXPECT_FALSE(fullScreen->IsModified());
    toggle->set_isOn(true);
    EXPECT_TRUE(fullScreen->IsModified());
    // While read-only, request A does not apply the pending state and request B does not revert
    // it, so the toggle stays on and still differs from the screen.
    fullScreen->readOnly = true;
    page->RaiseMenuRequestA();
    page->RaiseMenuRequestB();
    EXPECT_TRUE(toggle->get_isOn());
    EXPECT_TRUE(fullScreen->IsModified());
    fullScreen->readOnly = false;
    // The same request now reverts. The toggle goes back to off because the screen stayed windowed
    // throughout, which also shows that the read-only request A was not merely delayed.
    page->RaiseMenuRequestB();
    EXPECT_FALSE(toggle->get_isOn());
    EXPECT_FALSE(fullScreen->IsModified());
}
} // namespace ResolutionOptionsTests
} // namespace GameTests
