// The screen area: the stored area applied to the cameras at each scene load (the excluded tag keeping
// its own viewport, damaged values replaced by the full viewport), and the calibration that moves and
// resizes it within its limits, saves or discards it, and hears the pad through the input layer.
#include "Game/Camera/ScreenArea.h"
#include "Game/Camera/ScreenAreaCalibration.h"
#include "Classes/iPhone_Sensors.h"
#include "Game/Tests/InputSceneFixture.h"
#include "Game/Tests/MenuSceneFixture.h"
#include "PlatformDependent/PlatformInput/PlatformInput.h"
#include "PlatformDependent/iPhonePlayer/TouchInput.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/BaseClasses/TagManager.h"
#include "ScriptAPI/Core/Camera.h"
#include "ScriptAPI/Core/PlayerPrefs.h"
#include "StandIns/ScriptRuntime/Heap.h"

#include <gtest/gtest.h>

#include <limits>

namespace GameTests
{
using Brenvik::ScreenArea;
using Brenvik::ScreenAreaCalibration;
using QuarnEngine::PlayerPrefs;
using QuarnEngine::Rect;
using QuarnEngine::Vector2;

namespace ScreenAreaTests
{
// SetUp registers this number under the excluded tag's name, and MakeCamera puts it on the cameras
// that must keep their viewport.
constexpr uint32_t kExcludedTagNumber = TagManager::kFirstUserTag;
// The order x, y, width, height has to match the values array in StoreArea, which pairs the two by
// index.
const char* const kKeys[] = {ScreenArea::kXKey, ScreenArea::kYKey, ScreenArea::kWidthKey, ScreenArea::kHeightKey};

Ref<System::String> S(const char* text)
{
    return System::String::FromUtf8(text);
}

// Run before and after each test, so that an area stored by one test does not reach the next and a
// missing key is really missing.
void ForgetStoredArea()
{
    for (const char* key : kKeys)
        PlayerPrefs::DeleteKey(S(key));
}

// Writes the values as given, with no range check, which lets a test store NaN, infinity or
// numbers outside 0 to 1.
void StoreArea(float x, float y, float width, float height)
{
    const float values[] = {x, y, width, height};
    for (int i = 0; i < 4; ++i)
        PlayerPrefs::SetFloat(S(kKeys[i]), values[i]);
}

Rect AreaRect(float x, float y, float width, float height)
{
    Rect rect{};
    rect.Ctor(x, y, width, height);
    return rect;
}

// Uses checks that do not stop the test, so a wrong rectangle reports all of its wrong sides at
// once.
void ExpectRect(Rect actual, float x, float y, float width, float height)
{
    EXPECT_NEAR(actual.get_x(), x, 1e-5f);
    EXPECT_NEAR(actual.get_y(), y, 1e-5f);
    EXPECT_NEAR(actual.get_width(), width, 1e-5f);
    EXPECT_NEAR(actual.get_height(), height, 1e-5f);
}

// A curve that holds 1 over every hold time: each frame's resize step is the speed times the input.
Ref<QuarnEngine::AnimationCurve> Flat()
{
    return QuarnEngine::AnimationCurve::Linear(0.0f, 1.0f, 10.0f, 1.0f);
}

// Gives the tests a clean stored area, a tag manager that knows the excluded tag, and helpers that
// build cameras and a ready calibration. Tests store an area and raise a scene load to check
// ScreenArea, or drive the calibration that MakeCalibration returns and read its area and the
// stored values back.
class ScreenAreaTest : public MenuSceneFixture
{
public:
    void SetUp() override
    {
        MenuSceneFixture::SetUp();
        ForgetStoredArea();
        // An existing tag manager is used as it is. m_Tags is set only when this fixture makes
        // one, and TearDown goes by that to know what it has to destroy.
        if (GetTagManagerIfExists() == nullptr)
        {
            m_Tags = Object::Produce<TagManager>();
            m_Tags->Reset();
            SetManagerInContext(kTagManagerSlot, m_Tags);
        }
        GetTagManagerIfExists()->RegisterTag(kExcludedTagNumber, ScreenArea::kExcludedTag);
    }
    void TearDown() override
    {
        m_Calibration = nullptr;
        MenuSceneFixture::TearDown();
        // Comes after the scene is gone, whose objects may carry tags. Clearing the slot lets the
        // next SetUp see that no manager is there, rather than find a pointer to a destroyed one.
        if (m_Tags != nullptr)
        {
            DestroySingleObject(m_Tags);
            SetManagerInContext(kTagManagerSlot, nullptr);
        }
        ForgetStoredArea();
    }
    Ref<QuarnEngine::Camera> MakeCamera(const char* name, Rect rect, bool excluded = false)
    {
        Ref<QuarnEngine::GameObject> eye = Make(name);
        if (excluded)
            static_cast<::GameObject*>(eye->GetCachedPtr())->SetTag(kExcludedTagNumber);
        Ref<QuarnEngine::Camera> camera = eye->AddComponent<QuarnEngine::Camera>();
        camera->set_rect(rect);
        return camera;
    }
    // A calibration over a frame and a camera, initialised, with flat resize curves.
    Ref<ScreenAreaCalibration> MakeCalibration(float maxWidth = 1.0f, float maxHeight = 1.0f)
    {
        Ref<QuarnEngine::GameObject> holder = Make("calibration");
        // Inactive while the fields are filled in, because the calibration checks its limits and
        // takes up its frame, camera and curves at its start.
        holder->SetActive(false);
        m_Calibration = holder->AddComponent<ScreenAreaCalibration>();
        m_Calibration->maxWidth = maxWidth;
        m_Calibration->maxHeight = maxHeight;
        m_Calibration->frame = Make("frame");
        m_Calibration->viewCamera = MakeCamera("view", AreaRect(0.0f, 0.0f, 1.0f, 1.0f));
        m_Calibration->widthCurve = Flat();
        m_Calibration->heightCurve = Flat();
        holder->SetActive(true);
        // The start can take more than one frame. The loop leaves as soon as the status is 2 and
        // gives up after five frames.
        for (int frame = 0; frame < 5 && m_Calibration->get_Status() != 2; ++frame)
            RunFrames(1);
        // An ASSERT cannot be used in a function that returns a value, so a calibration that is
        // not ready is reported and still returned.
        EXPECT_EQ(m_Calibration->get_Status(), 2);
        return m_Calibration;
    }

    // Null when the tag manager was there before the fixture.
    TagManager* m_Tags = nullptr;
    Ref<ScreenAreaCalibration> m_Calibration;
};
} // namespace ScreenAreaTests

using namespace ScreenAreaTests;

TEST_F(ScreenAreaTest, NoStoredValuesGiveTheFullViewportOnEveryCameraButTheExcludedOne)
{
    Ref<QuarnEngine::Camera> first = MakeCamera("first", AreaRect(0.2f, 0.2f, 0.5f, 0.5f));
    Ref<QuarnEngine::Camera> second = MakeCamera("second", AreaRect(0.1f, 0.0f, 0.9f, 0.8f));
    Ref<QuarnEngine::Camera> overlay = MakeCamera("overlay", AreaRect(0.25f, 0.25f, 0.5f, 0.5f), true);
    Make("screen area")->AddComponent<ScreenArea>();
    // The cameras keep their own rectangles until this event; the area is applied in answer to it.
    RaiseSceneLoaded();
    ExpectRect(first->get_rect(), 0.0f, 0.0f, 1.0f, 1.0f);
    ExpectRect(second->get_rect(), 0.0f, 0.0f, 1.0f, 1.0f);
    ExpectRect(overlay->get_rect(), 0.25f, 0.25f, 0.5f, 0.5f);
    // The fallback of -1 would come back if the key were missing, so 1 shows that the default was
    // written.
    EXPECT_FLOAT_EQ(PlayerPrefs::GetFloat(S(ScreenArea::kWidthKey), -1.0f), 1.0f) << "the default stored on first read";
}

TEST_F(ScreenAreaTest, ASceneLoadAppliesTheStoredAreaWhileEnabled)
{
    Ref<QuarnEngine::Camera> camera = MakeCamera("camera", AreaRect(0.0f, 0.0f, 1.0f, 1.0f));
    Ref<ScreenArea> screenArea = Make("screen area")->AddComponent<ScreenArea>();
    StoreArea(0.1f, 0.05f, 0.8f, 0.9f);
    RaiseSceneLoaded();
    ExpectRect(camera->get_rect(), 0.1f, 0.05f, 0.8f, 0.9f);
    ExpectRect(screenArea->area, 0.1f, 0.05f, 0.8f, 0.9f);

    // Disabled, the component no longer answers scene loads, so the camera keeps the earlier area
    // although new values are stored.
    screenArea->set_enabled(false);
    StoreArea(0.0f, 0.0f, 0.85f, 0.85f);
    RaiseSceneLoaded();
    ExpectRect(camera->get_rect(), 0.1f, 0.05f, 0.8f, 0.9f);
}

TEST_F(ScreenAreaTest, DamagedStoredValuesFallBackToTheFullViewportWithOneWarning)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Case
    {
        const char* name;
        float x, y, width, height;
        bool damaged;
    };
    // One bad value discards the whole area: with y at -0.01 the good width of 0.9 is dropped too.
    // The bounds 0 and 1 themselves count as good, even for a height of 0.
    const Case cases[] = {
        {"not a number", nan, 0.0f, 0.9f, 0.9f, true}, {"infinite", 0.0f, 0.0f, inf, 0.9f, true},
        {"below 0", 0.0f, -0.01f, 0.9f, 0.9f, true},   {"above 1", 0.0f, 0.0f, 0.9f, 1.01f, true},
        {"at the bounds", 0.0f, 1.0f, 1.0f, 0.0f, false},
    };
    Ref<QuarnEngine::Camera> camera = MakeCamera("camera", AreaRect(0.0f, 0.0f, 1.0f, 1.0f));
    Ref<ScreenArea> screenArea = Make("screen area")->AddComponent<ScreenArea>();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Cleared for each case, so the count is exactly one warning or none.
        m_Log.Clear();
        StoreArea(c.x, c.y, c.width, c.height);
        RaiseSceneLoaded();
        if (c.damaged)
            ExpectRect(camera->get_rect(), 0.0f, 0.0f, 1.0f, 1.0f);
        else
            ExpectRect(screenArea->area, c.x, c.y, c.width, c.height);
        EXPECT_EQ(CountLogged("stored screen area is damaged"), c.damaged ? 1 : 0);
    }
}

TEST_F(ScreenAreaTest, AResizeHeldAtTheMaximumWidthKeepsTheWidthAndRestartsTheHoldTime)
{
    Ref<ScreenAreaCalibration> calibration = MakeCalibration();
    ExpectRect(calibration->area, 0.0f, 0.0f, 1.0f, 1.0f); // no screen area: the full viewport
    // The width is already at its maximum of 1, so the input changes nothing and the hold time has
    // to stay at 0 rather than build up.
    calibration->SetResizeInput(Vector2{1.0f, 0.0f});
    RunFrames(3);
    ExpectRect(calibration->area, 0.0f, 0.0f, 1.0f, 1.0f);
    EXPECT_EQ(calibration->widthHoldTime, 0.0f);

    calibration->SetResizeInput(Vector2{-1.0f, 0.0f});
    RunFrames(1);
    // One frame takes 0.12 off the width; half of that, 0.06, goes to x, so the centre stays at
    // 0.5.
    ExpectRect(calibration->area, 0.06f, 0.0f, 0.88f, 1.0f); // shrunk about its centre
    EXPECT_GT(calibration->widthHoldTime, 0.0f);
    calibration->SetResizeInput(Vector2{0.0f, 0.0f});
    RunFrames(1);
    EXPECT_EQ(calibration->widthHoldTime, 0.0f) << "no input resets the hold";
    Ref<QuarnEngine::Transform> frame = calibration->frame->get_transform();
    // The frame object shows the area by its scale: its x scale is the area's width.
    EXPECT_NEAR(frame->get_localScale().x, 0.88f, 1e-5f);
}

TEST_F(ScreenAreaTest, LimitsNarrowerThanTheRangeAreLoggedOnceEachAtTheStart)
{
    struct Case
    {
        float maxWidth, maxHeight;
        int widthErrors, heightErrors;
    };
    // A limit of 1 passes, while 0.9 logs one error for its own axis and none for the other.
    for (const Case& c : {Case{1.0f, 1.0f, 0, 0}, Case{0.9f, 1.0f, 1, 0}, Case{1.0f, 0.9f, 0, 1}})
    {
        SCOPED_TRACE(testing::Message() << c.maxWidth << " x " << c.maxHeight);
        m_Log.Clear();
        MakeCalibration(c.maxWidth, c.maxHeight);
        EXPECT_EQ(CountLogged("maxWidth is smaller"), c.widthErrors);
        EXPECT_EQ(CountLogged("maxHeight is smaller"), c.heightErrors);
        // Removes this calibration at once, so that it is not still running beside the one the
        // next case makes.
        QuarnEngine::Object::DestroyImmediate(m_Calibration->get_gameObject());
    }
}

TEST_F(ScreenAreaTest, AMovePinsTheRightEdgeThenTheLeftWhenTheAreaIsWiderThanTheRange)
{
    struct Case
    {
        const char* name;
        float minX, maxX;
        float x, moveX;
        float expectedX;
    };
    // A move of 20 shifts x by 0.02, or 0.001 a unit. In the second case 0.05 + 0.1 puts the right
    // edge at 1.05, so x is pulled back to 1 - 0.9 = 0.1. In the third the same pull gives 0.1,
    // left of minX, and the left edge is pinned last at 0.2, leaving the right edge at 1.1, beyond
    // maxX.
    const Case cases[] = {
        {"inside the range", 0.0f, 1.0f, 0.02f, 20.0f, 0.04f},
        {"right edge pinned at maxX", 0.0f, 1.0f, 0.05f, 100.0f, 0.1f},
        {"wider than the range: left edge pinned at minX", 0.2f, 1.0f, 0.05f, 100.0f, 0.2f},
    };
    Ref<ScreenAreaCalibration> calibration = MakeCalibration();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        calibration->minX = c.minX;
        calibration->maxX = c.maxX;
        calibration->area = AreaRect(c.x, 0.0f, 0.9f, 1.0f);
        calibration->Adjust(c.moveX, 0.0f, 0.0f, 0.0f);
        ExpectRect(calibration->area, c.expectedX, 0.0f, 0.9f, 1.0f);
    }
}

TEST_F(ScreenAreaTest, ConfirmStoresTheAreaCancelLeavesTheStoredValuesAndBothReturn)
{
    Ref<ScreenAreaCalibration> calibration = MakeCalibration();
    // Empties the list of recorded scene loads, so what is read later comes from the buttons. Each
    // later call empties it again.
    TakeLoads();
    // Differs from the calibration's area in all but its x and y of 0, so a save made by mistake
    // shows up in the stored values.
    StoreArea(0.0f, 0.0f, 0.9f, 0.9f);
    calibration->area = AreaRect(0.05f, 0.1f, 0.85f, 0.8f);
    calibration->OnButton(S(ScreenAreaCalibration::kCancelButton), Brenvik::InputPhase::Released);
    calibration->OnButton(S("Jump"), Brenvik::InputPhase::Pressed);
    EXPECT_TRUE(TakeLoads().empty()) << "only the pressed confirm and cancel buttons finish";

    calibration->OnButton(S(ScreenAreaCalibration::kCancelButton), Brenvik::InputPhase::Pressed);
    EXPECT_FLOAT_EQ(PlayerPrefs::GetFloat(S(ScreenArea::kWidthKey)), 0.9f);
    EXPECT_FLOAT_EQ(PlayerPrefs::GetFloat(S(ScreenArea::kXKey)), 0.0f);
    EXPECT_EQ(TakeLoads(), std::vector<std::string>{"sync Menu"});

    // The same calibration still takes a confirm after the cancel, with its edited area intact.
    calibration->OnButton(S(ScreenAreaCalibration::kConfirmButton), Brenvik::InputPhase::Pressed);
    EXPECT_FLOAT_EQ(PlayerPrefs::GetFloat(S(ScreenArea::kXKey)), 0.05f);
    EXPECT_FLOAT_EQ(PlayerPrefs::GetFloat(S(ScreenArea::kYKey)), 0.1f);
    EXPECT_FLOAT_EQ(PlayerPrefs::GetFloat(S(ScreenArea::kWidthKey)), 0.85f);
    EXPECT_FLOAT_EQ(PlayerPrefs::GetFloat(S(ScreenArea::kHeightKey)), 0.8f);
    EXPECT_EQ(TakeLoads(), std::vector<std::string>{"sync Menu"});
}

TEST_F(ScreenAreaTest, ThePadsConfirmButtonStoresTheAreaItsCancelButtonDoesNotAndOnlyAPressFinishes)
{
    using Brenvik::InputPhase;
    Ref<ScreenAreaCalibration> calibration = MakeCalibration();
    TakeLoads();
    StoreArea(0.0f, 0.0f, 0.9f, 0.9f);
    calibration->area = AreaRect(0.05f, 0.1f, 0.85f, 0.8f);
    struct Case
    {
        int32_t button;
        InputPhase phase;
    };
    // Held and released confirm and cancel presses, and the pad's other buttons, leave the scene alone.
    for (const Case& c : {Case{ScreenAreaCalibration::kConfirmPadButton, InputPhase::Held},
                          Case{ScreenAreaCalibration::kConfirmPadButton, InputPhase::Released},
                          Case{ScreenAreaCalibration::kCancelPadButton, InputPhase::Released}, Case{1, InputPhase::Pressed},
                          Case{6, InputPhase::Pressed}, Case{10, InputPhase::Pressed}})
    {
        SCOPED_TRACE(testing::Message() << "button " << c.button << " phase " << static_cast<int>(c.phase));
        calibration->HandlePadButton(c.button, 0, c.phase);
        EXPECT_TRUE(TakeLoads().empty());
    }
    // Checked once for the whole loop: neither the held nor the released confirm has stored
    // anything.
    EXPECT_FLOAT_EQ(PlayerPrefs::GetFloat(S(ScreenArea::kWidthKey)), 0.9f);

    calibration->HandlePadButton(ScreenAreaCalibration::kCancelPadButton, 0, InputPhase::Pressed);
    EXPECT_FLOAT_EQ(PlayerPrefs::GetFloat(S(ScreenArea::kWidthKey)), 0.9f) << "cancel leaves the stored values";
    EXPECT_FLOAT_EQ(PlayerPrefs::GetFloat(S(ScreenArea::kXKey)), 0.0f);
    EXPECT_EQ(TakeLoads(), std::vector<std::string>{"sync Menu"});

    // The second argument is 2 here and 0 in the calls above, and the press has to count all the
    // same.
    calibration->HandlePadButton(ScreenAreaCalibration::kConfirmPadButton, 2, InputPhase::Pressed);
    ExpectRect(AreaRect(PlayerPrefs::GetFloat(S(ScreenArea::kXKey)), PlayerPrefs::GetFloat(S(ScreenArea::kYKey)),
                        PlayerPrefs::GetFloat(S(ScreenArea::kWidthKey)), PlayerPrefs::GetFloat(S(ScreenArea::kHeightKey))),
               0.05f, 0.1f, 0.85f, 0.8f);
    EXPECT_EQ(TakeLoads(), std::vector<std::string>{"sync Menu"});
}

namespace
{
// Runs the calibration on the real input path instead of calling its handlers. SetUp starts the
// input layer and gives the touch screen a size; TearDown undoes this around the base fixture and
// forgets the stored area.
class ScreenAreaInputTest : public InputSceneFixture
{
public:
    void SetUp() override
    {
        InputSceneFixture::SetUp();
        ForgetStoredArea();
        StartInput(false);
        SetTouchScreenGeometry(1280.0f, 720.0f, 1280.0f, 720.0f);
    }
    void TearDown() override
    {
        // Controllers are reset while the input layer is still running, and the touch geometry,
        // which is not part of the scene, is put back afterwards.
        ResetSensorsAndControllers();
        StopInput();
        SetTouchScreenGeometry(1.0f, 1.0f, 1.0f, 1.0f);
        InputSceneFixture::TearDown();
        ForgetStoredArea();
    }
};
} // namespace

TEST_F(ScreenAreaInputTest, WithTheDesktopSwitchOnATouchScriptsPadLinesMoveTheArea)
{
    // The stick is pushed fully along x at 0.10 s and let go at 0.30 s.
    static const char kScript[] = "0.10 pad 0 leftx 1\n"
                                  "0.30 pad 0 leftx 0\n";
    // A width of 0.8 leaves 0.2 of free room, so the move is not stopped by the right edge.
    StoreArea(0.0f, 0.0f, 0.8f, 0.8f);
    Make("screen area")->AddComponent<ScreenArea>();
    Ref<QuarnEngine::GameObject> holder = Make("calibration");
    holder->SetActive(false);
    Ref<ScreenAreaCalibration> calibration = holder->AddComponent<ScreenAreaCalibration>();
    calibration->frame = Make("frame");
    calibration->viewCamera = Make("view")->AddComponent<QuarnEngine::Camera>();
    calibration->widthCurve = Flat();
    calibration->heightCurve = Flat();
    holder->SetActive(true);

    TouchScriptPlayer script;
    // The size leaves out the string's closing zero.
    ASSERT_TRUE(script.LoadText(kScript, sizeof(kScript) - 1, "pad.touches"));
    float xWhileHeld = 0.0f;
    for (int frame = 0; frame < 30; ++frame)
    {
        // The small addition makes a line due at exactly a frame's time arrive on that frame
        // despite rounding: 0.10 s on frame 5 and 0.30 s on frame 15. The order matters too: lines
        // are delivered, then touches and controllers are brought up to date, and only then does
        // the scene's frame read them.
        script.DeliverUntil(frame * 0.02 + 1e-6, Deliveries());
        ProcessTouchesForFrame();
        UpdateGameControllers();
        RunFrame();
        // Frame 12 lies between the push and the release, so the area is still moving.
        if (frame == 12)
            xWhileHeld = calibration->area.get_x();
    }
    ASSERT_EQ(calibration->get_Status(), 2);
    EXPECT_TRUE(calibration->get_IsActive()) << "the active receiver";
    EXPECT_GT(xWhileHeld, 0.0f);
    const float xAfter = calibration->area.get_x();
    EXPECT_GT(xAfter, xWhileHeld);
    // About ten held frames move x by some 0.01. If the release were lost, the stick would push
    // for 25 frames and x would reach about 0.025.
    EXPECT_LT(xAfter, 0.02f) << "0.001 a frame while held, nothing after";
    // The left stick's x moves the area and must not resize it.
    EXPECT_NEAR(calibration->area.get_width(), 0.8f, 1e-6f);
}
} // namespace GameTests
