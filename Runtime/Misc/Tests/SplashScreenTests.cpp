// The splash screen on a fake clock: phases and their lengths, the fade-out, pausing, the logo fades
// and zooms, the engine logo alone, the background's colour correction and its fade, and the state
// callbacks. Logos are plain instance IDs: a sprite that does not resolve is fitted as a square.
#include "Runtime/Misc/SplashScreen.h"

#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/Settings/SplashScreenSettings.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
constexpr int32_t kEngineLogo = 900001;
constexpr int32_t kLogoA = 900002;
constexpr int32_t kLogoB = 900003;

double s_Now = 0.0;
double FakeClock()
{
    return s_Now;
}

std::vector<int32_t> s_States;
void RecordState(int32_t state)
{
    s_States.push_back(state);
}

class SplashScreenTest : public testing::Test
{
protected:
    void SetUp() override
    {
        s_Now = 0.0;
        s_States.clear();
        m_Settings.Reset();
        m_Settings.m_ShowQuarnSplashLogo = false;
        m_Settings.m_SplashScreenAnimation = 0;
        ResetSplashScreen();
        SetSplashScreenClock(&FakeClock);
        SetSplashScreenSettingsOverride(&m_Settings);
        SetSplashScreenEngineLogoOverride(kEngineLogo);
        GetGlobalCallbacks().splashScreenStateChanged.Register(&RecordState);
    }
    void TearDown() override
    {
        GetGlobalCallbacks().splashScreenStateChanged.Unregister(&RecordState);
        ResetSplashScreen();
        SetSplashScreenClock(nullptr);
        SetSplashScreenSettingsOverride(nullptr);
        SetSplashScreenEngineLogoOverride(0);
    }
    void AddLogo(int32_t sprite, float duration)
    {
        SplashScreenLogo logo;
        logo.logo = PPtr<Object>(sprite);
        logo.duration = duration;
        m_Settings.m_SplashScreenLogos.push_back(logo);
    }
    // The state after updating at time t.
    SplashState At(double t)
    {
        s_Now = t;
        UpdateSplashScreen();
        return GetSplashScreenState();
    }
    SplashFrame Frame(double t)
    {
        s_Now = t;
        UpdateSplashScreen();
        return PlanSplashScreenFrame(800, 600);
    }

    SplashScreenSettings m_Settings;
};
} // namespace

TEST_F(SplashScreenTest, ASplashThatIsOffIsDoneAtItsFirstQueryAndDrawsNothing)
{
    m_Settings.m_ShowQuarnSplashScreen = false;
    EXPECT_TRUE(IsSplashScreenFinished());
    EXPECT_TRUE(IsSplashScreenFadingOrDone());
    EXPECT_FALSE(PlanSplashScreenFrame(800, 600).background);
    EXPECT_EQ(s_States, (std::vector<int32_t>{3}));
}

TEST_F(SplashScreenTest, PhasesLastAtLeastTwoSecondsFromTheFirstFrameAndEndInAHalfSecondFade)
{
    AddLogo(kLogoA, 1.0f);
    AddLogo(kLogoB, 5.0f);
    EXPECT_FALSE(IsSplashScreenFinished()) << "not started: the first drawn frame starts it";
    // The first frame comes 5 s after start-up; the first logo still gets its whole phase.
    EXPECT_EQ(BeginSplashScreen(), 0.0) << "the clock is read at set-up";
    ResetSplashScreen();
    s_States.clear();
    struct Step
    {
        double t;
        SplashState state;
        int32_t logo;
    };
    // A logo is drawn from just after its phase starts (alpha 0 at the start itself) to its end.
    const Step steps[] = {
        {5.0, SplashState::ShowingLogos, 0},      {6.0, SplashState::ShowingLogos, kLogoA},
        {6.99, SplashState::ShowingLogos, kLogoA}, {7.0, SplashState::ShowingLogos, 0},
        {9.0, SplashState::ShowingLogos, kLogoB},  {11.99, SplashState::ShowingLogos, kLogoB},
        {12.0, SplashState::FadingOut, 0},         {12.49, SplashState::FadingOut, 0},
        {12.5, SplashState::Done, 0},
    };
    for (const Step& step : steps)
    {
        SCOPED_TRACE(step.t);
        const SplashFrame frame = Frame(step.t);
        EXPECT_EQ(GetSplashScreenState(), step.state);
        if (step.logo != 0)
        {
            ASSERT_EQ(frame.logos.size(), 1u);
            EXPECT_EQ(frame.logos[0].sprite, step.logo);
        }
        else
            EXPECT_TRUE(frame.logos.empty());
    }
    EXPECT_TRUE(IsSplashScreenFinished());
    EXPECT_EQ(s_States, (std::vector<int32_t>{1, 2, 3}));
}

TEST_F(SplashScreenTest, LogosFadeInAndOutOverPointEightSecondsAndAPauseLengthensThePhase)
{
    AddLogo(kLogoA, 4.0f);
    AddLogo(kLogoB, 2.0f);
    At(0.0);
    struct Sample
    {
        double t;
        float alpha;
    };
    for (const Sample& s : {Sample{0.4, 0.5f}, Sample{0.8, 1.0f}, Sample{2.0, 1.0f}, Sample{3.2, 1.0f},
                            Sample{3.6, 0.5f}})
    {
        SCOPED_TRACE(s.t);
        const SplashFrame frame = Frame(s.t);
        ASSERT_EQ(frame.logos.size(), 1u);
        EXPECT_NEAR(frame.logos[0].color.a, s.alpha, 1e-4);
    }
    s_Now = 1.0;
    SetSplashScreenPaused(true);
    EXPECT_EQ(At(5.0), SplashState::ShowingLogos) << "paused: the clock stands";
    s_Now = 4.0;
    SetSplashScreenPaused(false); // paused for 3 s
    EXPECT_EQ(Frame(6.99).logos.at(0).sprite, kLogoA) << "the first phase now ends at 7 s";
    EXPECT_EQ(Frame(7.0).logos.size(), 0u) << "the second logo's phase starts at alpha 0";
    EXPECT_EQ(At(8.9), SplashState::ShowingLogos);
    EXPECT_EQ(At(9.0), SplashState::FadingOut);
}

TEST_F(SplashScreenTest, TheEngineLogoShowsAloneForTwoSecondsWhenThereIsNoOtherLogo)
{
    m_Settings.m_ShowQuarnSplashLogo = true;
    m_Settings.m_SplashScreenLogoStyle = 0; // dark logo
    At(0.0);
    const SplashFrame frame = Frame(1.0);
    ASSERT_EQ(frame.logos.size(), 1u);
    EXPECT_EQ(frame.logos[0].sprite, kEngineLogo);
    EXPECT_EQ(frame.logos[0].color.r, 0.0f) << "black for the dark style";
    // 0.21 of the shorter side, centred in the logo area (700 x 600 at (50, 0)): 126 high at zoom 0.
    EXPECT_NEAR(frame.logos[0].rect.height, 126.0f, 1e-3);
    EXPECT_NEAR(frame.logos[0].rect.y + frame.logos[0].rect.height / 2, 300.0f, 1e-3);
    EXPECT_EQ(At(1.99), SplashState::ShowingLogos);
    EXPECT_EQ(At(2.0), SplashState::FadingOut);
}

TEST_F(SplashScreenTest, TheDollyZoomsALogoTowardsItsFullSizeAsItsPhaseEnds)
{
    m_Settings.m_SplashScreenAnimation = 1;
    AddLogo(kLogoA, 3.0f);
    At(0.0);
    const SplashFrame frame = Frame(2.0); // one second before the end of the phase
    ASSERT_EQ(frame.logos.size(), 1u);
    // The logo area of 800 x 600 is 700 x 600 at (50, 0); a square sprite fits its height.
    const float factor = 0.8f / (1.0f * 0.6f * 0.05f + 1.0f);
    EXPECT_NEAR(frame.logos[0].rect.height, 600.0f * factor, 1e-2);
}

TEST_F(SplashScreenTest, TheBackgroundIsCorrectedTowardsTheLogoStyleAndFadesWithASmoothstep)
{
    m_Settings.m_SplashScreenLogoStyle = 1;
    m_Settings.m_SplashScreenBackgroundColor = ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f);
    m_Settings.m_SplashScreenOverlayOpacity = 1.0f;
    AddLogo(kLogoA, 2.0f);
    const SplashFrame showing = Frame(0.0);
    EXPECT_NEAR(showing.backgroundColor.r, 0.5f, 1e-5);
    EXPECT_NEAR(showing.backgroundColor.b, 0.5f, 1e-5);
    EXPECT_EQ(showing.backgroundColor.a, 1.0f);
    EXPECT_EQ(At(2.0), SplashState::FadingOut);
    for (const double into : {0.0, 0.125, 0.25, 0.5})
    {
        const SplashFrame fading = Frame(2.0 + into);
        const float t = static_cast<float>(std::min(1.0, 2.0 * into));
        EXPECT_NEAR(fading.backgroundColor.a, 1.0f - (3 * t * t - 2 * t * t * t), 1e-5) << into;
        EXPECT_TRUE(fading.logos.empty());
    }
    ResetSplashScreen();
    m_Settings.m_SplashScreenLogoStyle = 0;
    m_Settings.m_SplashScreenBackgroundColor = ColorRGBAf(0.0f, 0.2f, 0.4f, 1.0f);
    m_Settings.m_SplashScreenOverlayOpacity = 0.5f;
    const SplashFrame dark = Frame(10.0);
    const float k = (1.0f - 0.5f / 1.0f) * 0.5f; // lightened by the darkest channel, 0
    EXPECT_NEAR(dark.backgroundColor.g, 0.2f * (1 - k) + k, 1e-5);
}
