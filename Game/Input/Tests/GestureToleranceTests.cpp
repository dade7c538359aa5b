// Gesture tolerances: the move tolerance in pixels from centimetres and the screen's density, never
// below its minimum (also with no density at all), written once into the drag recognizer and, with the
// joint's or the object's duration, into the long-press recognizers.
#include "Game/Input/Gestures/DragToleranceApplier.h"
#include "Game/Input/Gestures/GestureToleranceSettings.h"
#include "Game/Input/Gestures/JointPressToleranceApplier.h"
#include "Game/Input/Gestures/MoveTolerance.h"
#include "Game/Input/Gestures/ObjectPressToleranceApplier.h"
#include "Game/Input/Gestures/PressTiming.h"
#include "Game/Tests/MenuSceneFixture.h"
#include "Game/Tests/ProfileScreen.h"
#include "Runtime/Graphics/ScreenManagerIPhone.h"
#include "StandIns/GestureKit/DragRecognizer.h"
#include "StandIns/GestureKit/PressRecognizer.h"

#include <gtest/gtest.h>

namespace GameTests
{
namespace GestureToleranceTests
{
using Brenvik::GestureToleranceSettings;
using QuarnEngine::GameObject;

// Checks the path from a screen density to the numbers in the gesture recognizers. The fixture
// fixes the screen at 1920 by 1080, and each test sets a density through UseDotsPerCm and builds a
// settings object with MakeSettings. One test then reads the pixel tolerance from the settings
// directly; the other activates recognizers with their appliers beside them and lets frames run,
// so that the appliers do the writing. The density is shared by whatever reads the screen, so it
// has to be set before the appliers are activated, and TearDown puts the default facts back.
constexpr float kCmPerInch = 2.54f;

class GestureToleranceTest : public MenuSceneFixture
{
public:
    void SetUp() override
    {
        MenuSceneFixture::SetUp();
        m_Screen.Open();
        ProfileScreen::Use(1920, 1080);
    }
    void TearDown() override
    {
        // The facts are set by a free function, not on the fixture, so a density left here would
        // reach whichever test runs next.
        SetScreenDeviceFacts(ScreenDeviceFacts{});
        m_Screen.Close();
        MenuSceneFixture::TearDown();
    }
    static void UseDotsPerCm(float dotsPerCm)
    {
        ScreenDeviceFacts facts;
        // The facts hold dots per inch: 100 dots per cm become 254 dpi. Zero stays zero, which is
        // how a case asks for a screen with no density.
        facts.dpi = dotsPerCm * kCmPerInch;
        SetScreenDeviceFacts(facts);
    }
    // Settings with the records' defaults but the durations given, as scene data makes them.
    Ref<GestureToleranceSettings> MakeSettings(float jointDuration = 0.4f, float objectDuration = 0.4f)
    {
        Ref<GameObject> go = Make("gesture settings");
        // Inactive until the three records are in place, so the component is not activated with
        // its fields half filled.
        go->SetActive(false);
        Ref<GestureToleranceSettings> settings = go->AddComponent<GestureToleranceSettings>();
        settings->moveTolerance = ScriptRuntime::New<Brenvik::MoveTolerance>();
        settings->jointPress = ScriptRuntime::New<Brenvik::PressTiming>();
        settings->jointPress->duration = jointDuration;
        settings->objectPress = ScriptRuntime::New<Brenvik::PressTiming>();
        settings->objectPress->duration = objectDuration;
        go->SetActive(true);
        return settings;
    }
    ProfileScreen m_Screen;
};

TEST_F(GestureToleranceTest, TheToleranceIsTheCentimetresInPixelsButAtLeastTheMinimum)
{
    Ref<GestureToleranceSettings> settings = MakeSettings();
    const struct
    {
        const char* what;
        float dotsPerCm;
        float pixels;
    } cases[] = {
        {"50 dots per cm: 7 pixels, the minimum applies", 50.0f, 10.0f},
        {"100 dots per cm", 100.0f, 14.0f},
        // The phone's estimate from the width, 1920 / 6 dpi: 0.14 cm are 17.6 pixels.
        {"no density: the estimate from the width", 0.0f, 0.14f * 1920.0f / 6.0f / kCmPerInch},
    };
    // One settings object serves all cases, so the getter has to work from the density of the
    // moment and not from the one at its creation.
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        UseDotsPerCm(c.dotsPerCm);
        EXPECT_NEAR(settings->get_MoveTolerancePixels(), c.pixels, 1e-4f);
    }
    // The facts still hold the zero density of the last case. By the same estimate, 320 / 6 is
    // 53.3 dpi or 21 dots per cm, which makes 0.14 cm only 2.9 pixels.
    ProfileScreen::Use(320, 480);
    EXPECT_EQ(settings->get_MoveTolerancePixels(), 10.0f) << "no density on a small screen: still the minimum";
}

TEST_F(GestureToleranceTest, TheAppliersWriteTheirRecognizersOnce)
{
    UseDotsPerCm(100.0f);
    // The appliers below are handed no reference to these settings and must find them themselves.
    // The two durations differ from each other and from the default 0.4, so a mixed-up record
    // would show.
    MakeSettings(0.7f, 0.9f);
    Ref<GameObject> go = Make("recognizers");
    go->SetActive(false);
    Ref<GestureKit::DragRecognizer> drag = go->AddComponent<GestureKit::DragRecognizer>();
    go->AddComponent<Brenvik::DragToleranceApplier>();
    Ref<GameObject> jointGo = Make("joint press");
    // Each press recognizer has an object of its own, so the two press appliers cannot write to
    // the same one.
    jointGo->SetActive(false);
    Ref<GestureKit::PressRecognizer> jointPress = jointGo->AddComponent<GestureKit::PressRecognizer>();
    jointGo->AddComponent<Brenvik::JointPressToleranceApplier>();
    Ref<GameObject> objectGo = Make("object press");
    objectGo->SetActive(false);
    Ref<GestureKit::PressRecognizer> objectPress = objectGo->AddComponent<GestureKit::PressRecognizer>();
    objectGo->AddComponent<Brenvik::ObjectPressToleranceApplier>();
    go->SetActive(true);
    jointGo->SetActive(true);
    objectGo->SetActive(true);
    RunFrames(3);
    EXPECT_NEAR(drag->startDistance, 14.0f, 1e-4f);
    EXPECT_NEAR(jointPress->moveTolerance, 14.0f, 1e-4f);
    // Compared exactly, since a duration is to arrive unchanged; the pixel values go through the
    // inch conversion and need a margin.
    EXPECT_EQ(jointPress->holdTime, 0.7f);
    EXPECT_NEAR(objectPress->moveTolerance, 14.0f, 1e-4f);
    EXPECT_EQ(objectPress->holdTime, 0.9f);
    // At this density 0.14 cm would be 28 pixels, so a second write would be seen.
    UseDotsPerCm(200.0f);
    RunFrames(2);
    EXPECT_NEAR(drag->startDistance, 14.0f, 1e-4f) << "later screen changes are not followed";
}
} // namespace GestureToleranceTests
} // namespace GameTests
