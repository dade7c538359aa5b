// Sizes that follow the screen: the display scale factors by platform, physical width and aspect (with
// unbelievable densities, the one phone screen of fixed width, clamping, fixed, console and desktop
// values and an unknown platform), the drag threshold in pixels, the font size and scale adapters by the
// canvas scaler's reference height, and the canvas reference scaler's division and pixels-per-unit
// correction.
#include "Game/Screens/CanvasScaling/CanvasFontSizeAdapter.h"
#include "Game/Screens/CanvasScaling/CanvasReferenceScaler.h"
#include "Game/Screens/CanvasScaling/CanvasScaleAdapter.h"
#include "Game/Screens/CanvasScaling/DragThresholdSetter.h"
#include "Game/Screens/DisplayScaleSettings.h"
#include "Game/Tests/LogCounting.h"
#include "Game/Tests/MenuSceneFixture.h"
#include "Game/Tests/ProfileScreen.h"
#include "Runtime/Export/ScriptPlatformOverride.h"
#include "Runtime/Graphics/ScreenManagerIPhone.h"
#include "ScriptAPI/Core/Transform.h"
#include "ScriptAPI/UI/EventSystems/EventSystem.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace GameTests
{
namespace DisplayScaleTests
{
using Brenvik::DisplayScaleSettings;
using QuarnEngine::GameObject;
using QuarnEngine::Vector2;
using QuarnEngine::Vector3;
using QuarnEngine::UI::CanvasScaler;

// Links pixels, centimetres and dots per inch: 1920 pixels across 15 cm are 1920 x 2.54 / 15 =
// 325.12 dpi.
constexpr float kCmPerInch = 2.54f;
// Engine platform numbers: the phone (library platform 1), the pad maker's (2), a desktop, the web, the
// home and the handheld console, and one the library does not know.
constexpr int32_t kIos = 8, kAndroid = 11, kWindows = 2, kWeb = 17, kHomeConsole = 27, kHandheld = 32, kUnknown = 99;

// The screen size, the device facts and the platform number come from outside the settings object,
// so a test puts them in place before Apply, and TearDown takes them back. Tests that call Apply
// themselves keep the settings object inactive; the canvas tests below activate theirs.
class DisplayScaleTest : public MenuSceneFixture
{
public:
    void SetUp() override
    {
        // The scene comes up before the screen helper opens, and TearDown closes the two in the
        // opposite order.
        MenuSceneFixture::SetUp();
        m_Screen.Open();
    }
    void TearDown() override
    {
        // The device facts and the platform are set through free functions and would outlive this
        // fixture object; without the reset the last case's density or platform would reach the
        // next test.
        SetScreenDeviceFacts(ScreenDeviceFacts{});
        ClearScriptPlatformForTesting();
        m_Screen.Close();
        MenuSceneFixture::TearDown();
    }
    static void UseScreen(int32_t width, int32_t height, float dpi)
    {
        ProfileScreen::Use(width, height);
        // Starts from default facts, so a call replaces the whole record and no value of an
        // earlier case stays. A density of 0 stands for a device that reports none.
        ScreenDeviceFacts facts;
        facts.dpi = dpi;
        SetScreenDeviceFacts(facts);
    }
    // The density that makes a screen of that pixel width this many centimetres wide.
    static float DpiFor(int32_t width, float cm) { return static_cast<float>(width) * kCmPerInch / cm; }
    // Settings on an inactive object: no initialisation, the test applies.
    Ref<DisplayScaleSettings> MakeSettings()
    {
        Ref<GameObject> go = Make("display scale");
        go->SetActive(false);
        return go->AddComponent<DisplayScaleSettings>();
    }
    ProfileScreen m_Screen;
};

// The rows decided by width fit a straight line from 2.0 at 10 cm to 1.0 at 20 cm, clamped at both
// ends: 11 cm gives 2 - (11 - 10) / 10 = 1.9, 13.5 cm gives 1.65 and 15 cm gives 1.5.
TEST_F(DisplayScaleTest, TheFactorsFollowPlatformWidthAndAspect)
{
    struct Case
    {
        const char* what;
        int32_t platform;
        // At 2436 x 1125 the size alone settles the width: the density in the first such row would
        // make it 7 cm and give 2.0, but 1.65 is expected. The same screen in portrait is measured
        // by its density again.
        int32_t width, height;
        // The unbelievable densities are picked so that believing them would show: 24 dpi would
        // make 1920 pixels 203 cm wide and give 1.0, and 1001 dpi would make them 4.9 cm and give
        // 2.0, while the assumed 11 cm gives 1.9.
        float dpi;
        // False sets both square-aspect limits to zero, which means no limit rather than a limit
        // of zero: the portrait rows expect 1.5 and 1.9. With the limits on, the 4:3 screen of 12
        // cm gets 1.39 and 1.26 where the width alone would give 1.8.
        bool squareLimit;
        // Goes to Apply as its argument; it moves the handheld from the 1.63 of its 13.7 cm to the
        // console pair 1.5 and 1.6.
        bool treatAsConsole;
        float scale, alternate;
    };
    const Case cases[] = {
        {"7.5 cm 16:9 phone", kIos, 1920, 1080, DpiFor(1920, 7.5f), true, false, 2.0f, 2.0f},
        {"15 cm 16:9", kIos, 1920, 1080, DpiFor(1920, 15.0f), true, false, 1.5f, 1.5f},
        {"4:3 at 20 cm", kIos, 1600, 1200, DpiFor(1600, 20.0f), true, false, 1.0f, 1.0f},
        {"4:3 at 12 cm: capped", kIos, 1600, 1200, DpiFor(1600, 12.0f), true, false, 1.39f, 1.26f},
        {"2436 x 1125 is 13.5 cm whatever its density", kIos, 2436, 1125, DpiFor(2436, 7.0f), true, false, 1.65f, 1.65f},
        {"2436 x 1125 without a density", kIos, 2436, 1125, 0.0f, true, false, 1.65f, 1.65f},
        {"2436 x 1125 on platform 2", kAndroid, 2436, 1125, 0.0f, true, false, 1.65f, 1.65f},
        {"portrait: the measured width", kIos, 1125, 2436, DpiFor(1125, 15.0f), false, false, 1.5f, 1.5f},
        {"portrait without a density: 11 cm", kIos, 1125, 2436, 0.0f, false, false, 1.9f, 1.9f},
        {"24 dpi counts as none: 11 cm", kIos, 1920, 1080, 24.0f, true, false, 1.9f, 1.9f},
        {"1001 dpi counts as none", kIos, 1920, 1080, 1001.0f, true, false, 1.9f, 1.9f},
        {"25 dpi is believed (195 cm)", kIos, 1920, 1080, 25.0f, true, false, 1.0f, 1.0f},
        {"5 cm clamps to the small values", kIos, 1920, 1080, DpiFor(1920, 5.0f), true, false, 2.0f, 2.0f},
        {"25 cm clamps to the large values", kIos, 1920, 1080, DpiFor(1920, 25.0f), true, false, 1.0f, 1.0f},
        {"the web without a density: 30 cm", kWeb, 1920, 1080, 0.0f, true, false, 1.0f, 1.0f},
        {"home console", kHomeConsole, 1920, 1080, 0.0f, true, false, 1.5f, 1.6f},
        {"handheld: 13.7 cm", kHandheld, 1920, 1080, 0.0f, true, false, 1.63f, 1.63f},
        {"handheld treated as a console", kHandheld, 1920, 1080, 0.0f, true, true, 1.5f, 1.6f},
        {"desktop", kWindows, 1920, 1080, 96.0f, true, false, 1.25f, 0.75f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // These overrides stay until they are replaced, so each case sets the platform, the size
        // and the density anew, before Apply runs.
        SetScriptPlatformForTesting(c.platform);
        UseScreen(c.width, c.height, c.dpi);
        Ref<DisplayScaleSettings> settings = MakeSettings();
        // Each of these differs from its partner, so mixing up the two factors would fail the
        // console and desktop rows. The console's first factor, the caps and the ends of the width
        // blend are left at the component's defaults.
        settings->consoleScaleAlternate = 1.6f;
        settings->desktopScale = 1.25f;
        settings->desktopScaleAlternate = 0.75f;
        if (!c.squareLimit)
        {
            settings->squareAspectScale = 0.0f;
            settings->squareAspectScaleAlternate = 0.0f;
        }
        settings->Apply(c.treatAsConsole);
        // The tolerance covers the float rounding of a density that DpiFor derives from a width
        // and that is turned back into a width.
        EXPECT_NEAR(settings->GetScale(false), c.scale, 1e-3f);
        EXPECT_NEAR(settings->GetScale(true), c.alternate, 1e-3f);
    }
}

// The first desktop value decides for both factors: with it at 0 the alternate's 0.7 is passed
// over as well, and 1.2 is expected.
TEST_F(DisplayScaleTest, ADesktopValueOfZeroFallsThroughToTheWidthBlend)
{
    SetScriptPlatformForTesting(kWindows);
    UseScreen(1920, 1080, 96.0f);
    Ref<DisplayScaleSettings> settings = MakeSettings();
    settings->desktopScale = 0.0f;
    settings->desktopScaleAlternate = 0.7f;
    // Moved off the 1.0 that the widest screens in the table give, so the result shows that it
    // came from these two fields.
    settings->largeScreenScale = 1.1f;
    settings->largeScreenScaleAlternate = 1.2f;
    settings->Apply(false);
    // The desktop's estimated density makes the window wider than 20 cm.
    EXPECT_NEAR(settings->uiScale, 1.1f, 1e-4f);
    EXPECT_NEAR(settings->uiScaleAlternate, 1.2f, 1e-4f);
}

// Both rounds run on the same screen of 15 cm. The computed round gives 1.5 twice, while the fixed
// round must copy 3 and 4 unblended.
TEST_F(DisplayScaleTest, ComputedFactorsLogAndNotifyFixedOnesDoNeither)
{
    UseScreen(1920, 1080, DpiFor(1920, 15.0f));
    for (bool fixed : {false, true})
    {
        SCOPED_TRACE(fixed ? "fixed" : "computed");
        Ref<DisplayScaleSettings> settings = MakeSettings();
        settings->useFixedScales = fixed;
        settings->fixedScale = 3.0f;
        settings->fixedScaleAlternate = 4.0f;
        int notified = 0;
        settings->AddChangeListener(Ostrevan::ChangeCallback::FromLambda([&](Ostrevan::IChangeSource*) { ++notified; }));
        // Cleared after the setup, so the count covers the messages of Apply alone.
        m_Log.Clear();
        settings->Apply(false);
        EXPECT_EQ(notified, fixed ? 0 : 1);
        EXPECT_EQ(CountOf(m_Log, LogType::Log), fixed ? 0 : 2);
        EXPECT_EQ(settings->uiScale, fixed ? 3.0f : 1.5f);
        EXPECT_EQ(settings->uiScaleAlternate, fixed ? 4.0f : 1.5f);
    }
}

TEST_F(DisplayScaleTest, AnUnknownEnginePlatformIsLoggedAndLeavesTheFactors)
{
    UseScreen(1920, 1080, 0.0f);
    Ref<DisplayScaleSettings> settings = MakeSettings();
    // Two values that the blend would not give for this screen (1.9 for both), so a fallback
    // written before the exception would be noticed.
    settings->uiScale = 1.7f;
    settings->uiScaleAlternate = 1.8f;
    // Switched after the object is made, so the unknown number is first met by Apply and not by
    // the setup.
    SetScriptPlatformForTesting(kUnknown);
    m_Log.Clear();
    EXPECT_EQ(ScriptAPIFixtures::RaisedBy([&] { settings->Apply(false); }).className, "NotImplementedException");
    EXPECT_EQ(CountOf(m_Log, LogType::Error), 1);
    EXPECT_EQ(settings->uiScale, 1.7f);
    EXPECT_EQ(settings->uiScaleAlternate, 1.8f);
}

TEST_F(DisplayScaleTest, TheDragThresholdIsTheDistanceInWholePixelsRoundedUp)
{
    UseScreen(1920, 1080, 326.0f); // 128.35 dots per centimetre: 3.85 pixels
    Ref<QuarnEngine::UI::EventSystem> events = Make("events")->AddComponent<QuarnEngine::UI::EventSystem>();
    Ref<Brenvik::DragThresholdSetter> setter =
        Make("threshold", events->get_gameObject())->AddComponent<Brenvik::DragThresholdSetter>();
    RunFrames(3);
    // The 3.85 pixels are 0.03 cm at this density. Cutting off the fraction would give 3 and let a
    // drag begin before that distance is covered.
    EXPECT_EQ(events->get_pixelDragThreshold(), 4);
}

// The font and scale adapters read the canvas scaler's reference height, while the reference
// scaler writes its resolution and pixels per unit; both kinds need a canvas with a known starting
// resolution.
class CanvasScalingTest : public DisplayScaleTest
{
public:
    // Derives a 16:9 width from the height: 540 gives 960 x 540, and 1080 gives 1920 x 1080.
    Ref<GameObject> MakeCanvas(float referenceHeight)
    {
        Ref<GameObject> canvas = Make("canvas");
        Ref<CanvasScaler> scaler = canvas->AddComponent<CanvasScaler>();
        scaler->set_referenceResolution(Vector2{referenceHeight * 16.0f / 9.0f, referenceHeight});
        return canvas;
    }
};

TEST_F(CanvasScalingTest, FontSizesAndScalesFollowTheReferenceHeight)
{
    // Half and double the height of 1080 at which the factor is 1, so the factors are 0.5 and 2.
    for (float height : {540.0f, 2160.0f})
    {
        SCOPED_TRACE(height);
        const float factor = height / 1080.0f;
        Ref<GameObject> canvas = MakeCanvas(height);
        Ref<GameObject> text = Make("text", canvas);
        // The three objects stay inactive until their sizes and scale are set and the adapters
        // added, so the adapters start from 31 and (1, 2, 3).
        text->SetActive(false);
        Ref<QuarnEngine::UI::Text> uiText = text->AddComponent<QuarnEngine::UI::Text>();
        // An odd size, so that half of it ends in .5 and shows the rounding; the double, 62, is
        // exact.
        uiText->set_fontSize(31);
        text->AddComponent<Brenvik::CanvasFontSizeAdapter>();
        Ref<GameObject> mesh = Make("mesh text", canvas);
        mesh->SetActive(false);
        Ref<Veldtype::VeldtypeTextUI> meshText = mesh->AddComponent<Veldtype::VeldtypeTextUI>();
        meshText->set_fontSize(31.0f);
        mesh->AddComponent<Brenvik::CanvasFontSizeAdapter>();
        Ref<GameObject> scaled = Make("scaled", canvas);
        scaled->SetActive(false);
        scaled->get_transform()->set_localScale(Vector3{1.0f, 2.0f, 3.0f});
        Ref<Brenvik::CanvasScaleAdapter> adapter = scaled->AddComponent<Brenvik::CanvasScaleAdapter>();
        text->SetActive(true);
        mesh->SetActive(true);
        scaled->SetActive(true);
        RunFrames(1);
        EXPECT_EQ(uiText->get_fontSize(), height == 540.0f ? 16 : 62) << "15.5 rounds to 16";
        // The mesh text takes a float size and could hold 15.5, yet whole sizes are expected of it
        // too.
        EXPECT_EQ(meshText->get_fontSize(), height == 540.0f ? 16.0f : 62.0f);
        EXPECT_EQ(scaled->get_transform()->get_localScale().y, 2.0f * factor);
        // Applying twice must not compound: at 540 z stays 3 x 0.5 = 1.5, where scaling the
        // current value again would give 0.75.
        adapter->Apply();
        EXPECT_EQ(scaled->get_transform()->get_localScale().z, 3.0f * factor) << "from the recorded base";
    }
}

// The resolution is divided by the chosen and limited factor, and the pixels per unit are
// multiplied by the alternate over that same factor: 1920 / 2 = 960 and 100 x 1.5 / 2 = 75.
TEST_F(CanvasScalingTest, TheReferenceScalerDividesTheResolutionAndCorrectsPixelsPerUnit)
{
    struct Case
    {
        const char* what;
        // A limit of 999 is out of reach. A limit of 1.5 cuts the factor 2 but not the alternate 3
        // in the correction: 1920 / 1.5 = 1280 and 100 x 3 / 1.5 = 200.
        float scale, alternate, maxScale;
        // 0 divides by the first factor and 1 by the alternate, where the correction cancels out:
        // 4 / 4 leaves 100.
        int32_t choice;
        Vector2 resolution;
        // In the last row the formula would give 150; the expected 100 shows that a factor of 1
        // skips the correction.
        float pixelsPerUnit;
    };
    const Case cases[] = {
        {"factor 2, the alternate's correction", 2.0f, 1.5f, 999.0f, 0, Vector2{960.0f, 540.0f}, 100.0f * 1.5f / 2.0f},
        {"the alternate chosen", 2.0f, 4.0f, 999.0f, 1, Vector2{480.0f, 270.0f}, 100.0f},
        {"limited to maxScale", 2.0f, 3.0f, 1.5f, 0, Vector2{1280.0f, 720.0f}, 100.0f * 3.0f / 1.5f},
        {"factor 1: pixels per unit kept", 1.0f, 1.5f, 999.0f, 0, Vector2{1920.0f, 1080.0f}, 100.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        Ref<GameObject> holder = Make("display scale");
        holder->SetActive(false);
        Ref<DisplayScaleSettings> settings = holder->AddComponent<DisplayScaleSettings>();
        // Fixed scales hand over the case's factors whatever the screen's width. They are set
        // before the holder is activated, so they are there when it wakes.
        settings->useFixedScales = true;
        settings->fixedScale = c.scale;
        settings->fixedScaleAlternate = c.alternate;
        holder->SetActive(true);
        Ref<GameObject> canvas = MakeCanvas(1080.0f);
        // Switched off so that the 100 pixels per unit, the choice and the limit are in place
        // before the reference scaler starts.
        canvas->SetActive(false);
        Ref<CanvasScaler> scaler = canvas->GetComponent<CanvasScaler>();
        scaler->set_referencePixelsPerUnit(100.0f);
        Ref<Brenvik::CanvasReferenceScaler> reference = canvas->AddComponent<Brenvik::CanvasReferenceScaler>();
        reference->scaleChoice = c.choice;
        reference->maxScale = c.maxScale;
        canvas->SetActive(true);
        RunFrames(3);
        EXPECT_EQ(scaler->get_referenceResolution().x, c.resolution.x);
        EXPECT_EQ(scaler->get_referenceResolution().y, c.resolution.y);
        EXPECT_FLOAT_EQ(scaler->get_referencePixelsPerUnit(), c.pixelsPerUnit);
        QuarnEngine::Object::DestroyImmediate(holder); // one settings object per scene
    }
}

// The first application leaves 960 and 150. With a factor of 1 the resolution is worked out from
// the original 1920 again, but the pixels per unit are not touched.
TEST_F(CanvasScalingTest, AFactorOfOneAfterALargerOneKeepsTheLastPixelsPerUnit)
{
    Ref<GameObject> holder = Make("display scale");
    holder->SetActive(false);
    Ref<DisplayScaleSettings> settings = holder->AddComponent<DisplayScaleSettings>();
    settings->useFixedScales = true;
    settings->fixedScale = 2.0f;
    settings->fixedScaleAlternate = 3.0f;
    holder->SetActive(true);
    Ref<GameObject> canvas = MakeCanvas(1080.0f);
    canvas->SetActive(false);
    Ref<CanvasScaler> scaler = canvas->GetComponent<CanvasScaler>();
    scaler->set_referencePixelsPerUnit(100.0f);
    Ref<Brenvik::CanvasReferenceScaler> reference = canvas->AddComponent<Brenvik::CanvasReferenceScaler>();
    canvas->SetActive(true);
    RunFrames(3);
    ASSERT_EQ(scaler->get_referenceResolution().x, 960.0f);
    // Written straight to the results, because Apply with fixed scales would bring back 2 and 3.
    settings->uiScale = 1.0f;
    settings->uiScaleAlternate = 1.0f;
    settings->NotifyChanged(); // a change notification applies again
    RunFrames(1);
    EXPECT_EQ(scaler->get_referenceResolution().x, 1920.0f);
    EXPECT_EQ(scaler->get_referencePixelsPerUnit(), 150.0f) << "100 x 3 / 2, not put back";
    scaler->set_referenceResolution(Vector2{10.0f, 10.0f});
    // No notification follows here, so the flag alone must bring back 1080, taken from the
    // original resolution and not from the 10 just written.
    reference->applyEveryFrame = true;
    RunFrames(1);
    EXPECT_EQ(scaler->get_referenceResolution().y, 1080.0f) << "every frame overwrites others' changes";
}
} // namespace DisplayScaleTests
} // namespace GameTests
