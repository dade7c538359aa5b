// The gesture kit alone, driven by touch scripts (and desktop mouse lines) through the shell's
// deliveries in 0.02 s frames on a 1280 x 720 screen: the drag's start distance, the press's hold time
// and tolerance, the pinch's sign, the order of the events within one frame, and a touch that begins
// and ends within one frame. Then the touch contact bridge as the driver's source of fingers, fed by
// the test capture hook: what the driver sets at start, a drag driven by contacts as by touches, and
// repeated, missing and unrecorded reports.
#include "Runtime/Export/Tests/ScriptAPIFixture.h"

#include "PlatformDependent/PlatformInput/PlatformInput.h"
#include "PlatformDependent/PlatformInput/ScriptedInputDelivery.h"
#include "PlatformDependent/iPhonePlayer/TouchInput.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/GameCode/DelayedCallManager.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Misc/PlayerLoop.h"
#include "Runtime/Misc/Tests/FakeLoopClock.h"
#include "Libraries/Plugins/Input/TouchContactBridge.h"
#include "Runtime/Scripting/Backend/ScriptingGC.h"
#include "ScriptAPI/Core/GameObject.h"
#include "StandIns/GestureKit/DragRecognizer.h"
#include "StandIns/GestureKit/FingerEvents.h"
#include "StandIns/GestureKit/GestureDriver.h"
#include "StandIns/GestureKit/PressRecognizer.h"
#include "StandIns/GestureKit/Tests/ContactCaptureHook.h"
#include "StandIns/UIKit/DeviceProfile.h"
#include "StandIns/UIKit/TouchScript.h"

#include <cmath>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

namespace GestureKitTests
{
using namespace GestureKit;
using Lines = std::vector<std::string>;

namespace
{
// The lines whose second word is this.
Lines Only(const Lines& lines, const std::string& kind)
{
    Lines kept;
    for (const std::string& line : lines)
        if (line.find(" " + kind + " ") != std::string::npos)
            kept.push_back(line);
    return kept;
}

std::string Text(Vector2 v)
{
    std::ostringstream out;
    out << std::round(v.x * 100.0f) / 100.0f << "," << std::round(v.y * 100.0f) / 100.0f;
    return out.str();
}

// A scene of the driver and what a test adds; every kit event recorded as a line with its frame.
class GestureKitTest : public ScriptAPIFixtures::ScriptAPIFixture
{
public:
    GestureKitTest() : ScriptAPIFixture({"Ostrevan.StandardScripts.dll", "GestureKit.dll"}) {}

    void SetUp() override
    {
        ScriptAPIFixture::SetUp();
        m_Time = Object::Produce<TimeManager>();
        m_Time->Reset();
        SetManagerInContext(kTimeManagerSlot, m_Time);
        m_Time->AwakeFromLoad(AwakeFromLoadMode::Default);
        m_Delayed = Object::Produce<DelayedCallManager>();
        m_Delayed->Reset();
        SetManagerInContext(kDelayedCallManagerSlot, m_Delayed);
        m_Delayed->AwakeFromLoad(AwakeFromLoadMode::Default);
        ResetTouchInput();
        SetTouchScreenGeometry(1280.0f, 720.0f, 1280.0f, 720.0f);
        OstrevanPlugins::TouchContactBridge::ResetForTests();
        m_Scene = ScriptRuntime::New<QuarnEngine::GameObject>(System::String::FromUtf8("gestures"));
        m_Scene->AddComponent<GestureDriver>();
        Lines* lines = &m_Lines;
        const int* frame = &m_Frame;
        FingerEvents::add_FingerDown(FingerDownHandler::FromLambda([lines, frame](int32_t f, Vector2 p) {
            lines->push_back(std::to_string(*frame) + " down " + std::to_string(f) + " " + Text(p));
        }));
        FingerEvents::add_FingerUp(FingerUpHandler::FromLambda([lines, frame](int32_t f, Vector2 p, float held) {
            lines->push_back(std::to_string(*frame) + " up " + std::to_string(f) + " " + Text(p) + " held " +
                             std::to_string(static_cast<int>(std::lround(held * 100.0f))));
        }));
        FingerEvents::add_PinchMove(PinchMoveHandler::FromLambda([lines, frame](Vector2, Vector2, float delta) {
            lines->push_back(std::to_string(*frame) + " pinch " + std::to_string(static_cast<int>(delta)));
        }));
        RunFrame();
    }
    void TearDown() override
    {
        if (m_Scene)
            QuarnEngine::Object::DestroyImmediate(m_Scene);
        m_Scene = nullptr;
        FingerEvents::FingerDown = nullptr;
        FingerEvents::FingerUp = nullptr;
        FingerEvents::PinchMove = nullptr;
        GestureRecognizer::recognizers = nullptr;
        OstrevanPlugins::TouchContactBridge::ResetForTests();
        ScriptingReachSafePoint();
        ResetDeviceProfile();
        ResetTouchInput();
        SetTouchScreenGeometry(1.0f, 1.0f, 1.0f, 1.0f);
        DestroySingleObject(m_Delayed);
        SetManagerInContext(kDelayedCallManagerSlot, nullptr);
        DestroySingleObject(m_Time);
        SetManagerInContext(kTimeManagerSlot, nullptr);
        ScriptAPIFixture::TearDown();
    }
    void RunFrame()
    {
        m_Clock.Advance(0.02);
        PlayerLoop();
    }
    Ref<DragRecognizer> AddDrag(int32_t fingers)
    {
        Ref<DragRecognizer> drag = m_Scene->AddComponent<DragRecognizer>();
        drag->fingersRequired = fingers;
        Lines* lines = &m_Lines;
        const int* frame = &m_Frame;
        drag->add_Dragged(DragHandler::FromLambda([lines, frame](DragRecognizer* r) {
            lines->push_back(std::to_string(*frame) + " drag" + std::to_string(r->fingersRequired) + " state " +
                             std::to_string(static_cast<int32_t>(r->get_State())) + " " + Text(r->get_Position()) +
                             " by " + Text(r->get_MoveDelta()));
        }));
        return drag;
    }
    Ref<PressRecognizer> AddPress(float holdTime)
    {
        Ref<PressRecognizer> press = m_Scene->AddComponent<PressRecognizer>();
        press->holdTime = holdTime;
        Lines* lines = &m_Lines;
        const int* frame = &m_Frame;
        press->add_Pressed(PressHandler::FromLambda([lines, frame](PressRecognizer* r) {
            lines->push_back(std::to_string(*frame) + " press " + std::to_string(static_cast<int>(std::lround(r->holdTime * 100.0f))) +
                             " " + Text(r->get_Position()));
        }));
        return press;
    }
    // Plays the script in frames numbered from 0 (a line at time t reaches frame t / 0.02).
    Lines Play(const char* script, int frames)
    {
        TouchScriptPlayer player;
        EXPECT_TRUE(player.LoadText(script, std::strlen(script), "kit.touches"));
        for (m_Frame = 0; m_Frame < frames; ++m_Frame)
        {
            player.DeliverUntil(m_Frame * 0.02 + 1e-6, GetScriptedInputDeliveries());
            ProcessTouchesForFrame();
            RunFrame();
        }
        Lines taken;
        taken.swap(m_Lines);
        return taken;
    }

    // One contact report for the capture hook: a slot's raw kind at a position.
    struct Report
    {
        int32_t m_Slot;
        int32_t m_Kind;
        Vector2 m_Position;
    };
    // Each frame's reports through the capture hook, then the frame, frames numbered from 0.
    Lines PlayContacts(const std::vector<std::vector<Report>>& frames)
    {
        for (m_Frame = 0; m_Frame < static_cast<int>(frames.size()); ++m_Frame)
        {
            for (const Report& report : frames[static_cast<size_t>(m_Frame)])
                ContactCaptureHook::Report(report.m_Slot, report.m_Kind, report.m_Position);
            RunFrame();
        }
        Lines taken;
        taken.swap(m_Lines);
        return taken;
    }

    Ref<QuarnEngine::GameObject> m_Scene;
    Lines m_Lines;
    int m_Frame = 0;
    FakeLoopClock m_Clock;
    TimeManager* m_Time = nullptr;
    DelayedCallManager* m_Delayed = nullptr;
};
} // namespace

TEST_F(GestureKitTest, DragStartsOnlyWhenTheFingerMovedPastTheStartDistance)
{
    AddDrag(1);
    const Lines lines = Play("0.00 1 0 100 360\n0.02 1 1 105 360\n0.04 1 1 106 360\n0.06 1 1 110 360\n0.08 1 3 110 360\n", 8);
    EXPECT_EQ(lines, (Lines{"0 down 0 100,360", "2 drag1 state 1 106,360 by 6,0", "3 drag1 state 2 110,360 by 4,0",
                            "4 up 0 110,360 held 8", "4 drag1 state 4 110,360 by 0,0"}))
        << "5 px is not past the start distance";
}

TEST_F(GestureKitTest, PressFiresOnceAtItsHoldTimeUnlessMovedPastTheTolerance)
{
    AddPress(0.3f);
    AddPress(0.15f);
    EXPECT_EQ(Play("0.00 1 0 100 360\n0.04 1 1 108 360\n0.50 1 3 108 360\n", 30),
              (Lines{"0 down 0 100,360", "8 press 15 108,360", "16 press 30 108,360", "25 up 0 108,360 held 50"}))
        << "8 px is within the tolerance; each press once, in the first frame at or past its hold time on the "
           "game clock (whose float times put 0.3 s just past frame 15)";
    EXPECT_EQ(Only(Play("0.00 1 0 100 360\n0.04 1 1 111 360\n0.50 1 3 111 360\n", 30), "press"), Lines{})
        << "11 px is past it";
}

TEST_F(GestureKitTest, PinchDeltaIsPositiveWhenTheFingersSpread)
{
    const Lines lines = Play("0.00 1 0 100 360\n0.00 2 0 200 360\n0.02 1 1 90 360\n0.02 2 1 210 360\n"
                             "0.04 1 1 95 360\n0.04 2 1 205 360\n0.06 1 3 95 360\n0.06 2 3 205 360\n",
                             5);
    EXPECT_EQ(Only(lines, "pinch"), (Lines{"1 pinch 20", "2 pinch -10"}));
}

TEST_F(GestureKitTest, EventsOfOneFrameComeUpsThenDownsThenPinchThenRecognizers)
{
    AddDrag(2);
    const Lines lines = Play("0.00 1 0 100 360\n0.00 2 0 200 360\n0.04 2 3 200 360\n0.04 3 0 300 360\n"
                             "0.04 1 1 90 360\n0.06 1 3 90 360\n0.06 3 3 300 360\n",
                             5);
    // Frame 2: the second touch is up, the third went down (a new slot), the pair (90, 300) was not the
    // last frame's pair (no pinch), and then the drag of two fingers saw their centre.
    EXPECT_EQ(lines, (Lines{"0 down 0 100,360", "0 down 1 200,360", "2 up 1 200,360 held 4", "2 down 2 300,360",
                            "2 drag2 state 1 195,360 by 45,0", "3 up 0 90,360 held 6", "3 up 2 300,360 held 2",
                            "3 drag2 state 4 195,360 by 0,0"}));
}

TEST_F(GestureKitTest, ATouchThatBeginsAndEndsInOneFrameGivesItsDownBeforeItsUp)
{
    // Begun and ended between two frames: the platform's table reports the end a frame after the
    // beginning, so the down always comes first.
    EXPECT_EQ(Play("0.01 1 0 100 360\n0.015 1 3 100 360\n", 3), (Lines{"1 down 0 100,360", "2 up 0 100,360 held 2"}));

    // A driver that first sees the touch in the frame of its end (it was off while the touch began) still
    // gives the down, then the up, in that frame.
    Ref<GestureDriver> driver = m_Scene->GetComponent<GestureDriver>();
    driver->set_enabled(false);
    EXPECT_EQ(Play("0.01 1 0 100 360\n0.015 1 3 100 360\n", 2), Lines{});
    driver->set_enabled(true);
    ProcessTouchesForFrame();
    RunFrame();
    EXPECT_EQ(m_Lines, (Lines{"2 down 0 100,360", "2 up 0 100,360 held 0"}));
}

TEST_F(GestureKitTest, TheMouseDrivesOneFingerRecognizersOnlyWhenNoTouchIsDown)
{
    DeviceProfile profile = GetDeviceProfile();
    profile.desktop = true;
    SetDeviceProfile(profile);
    AddDrag(1);
    const Lines lines = Play("0.00 mouse 100 100 1 0 0 0\n0.02 mouse 120 100 1 0 0 0\n0.04 mouse 120 100 0 0 0 0\n", 4);
    EXPECT_EQ(lines, (Lines{"1 drag1 state 1 120,100 by 20,0", "2 drag1 state 4 120,100 by 0,0"}))
        << "no finger events from the mouse";
}

using OstrevanPlugins::TouchContactBridge;
using namespace ContactCaptureHook;

TEST_F(GestureKitTest, DriverSwitchesTheBridgeOptionsAndLoggingOnAndSubscribesToBothEventsAtStart)
{
    EXPECT_TRUE(TouchContactBridge::get_captureOption1());
    EXPECT_TRUE(TouchContactBridge::get_captureOption2());
    EXPECT_TRUE(TouchContactBridge::get_captureOption3()) << "left as it was";
    EXPECT_TRUE(TouchContactBridge::get_logContactInput());
    EXPECT_FALSE(TouchContactBridge::get_logDispatch());
    EXPECT_EQ(TouchContactBridge::captureState, 0) << "the options restarted the capture";
    EXPECT_FALSE(TouchContactBridge::IsCaptureActive());
    EXPECT_TRUE(TouchContactBridge::contactEvent);
    EXPECT_TRUE(TouchContactBridge::contactValueEvent);

    // Inactive, the bridge gives no fingers: a contact down in a slot is not a touch.
    TouchContactBridge::SetContact(0, true, Vector2{100, 360});
    EXPECT_EQ(PlayContacts({{}, {}}), Lines{});

    QuarnEngine::Object::DestroyImmediate(m_Scene);
    m_Scene = nullptr;
    EXPECT_FALSE(TouchContactBridge::contactEvent) << "a destroyed driver hears nothing more";
    EXPECT_FALSE(TouchContactBridge::contactValueEvent);
}

TEST_F(GestureKitTest, BridgeContactsDriveADragAsATouchWouldWhileTheCaptureIsActive)
{
    AddDrag(1);
    const Lines touched =
        Play("0.00 1 0 100 360\n0.02 1 1 105 360\n0.04 1 1 106 360\n0.06 1 1 110 360\n0.08 1 3 110 360\n", 8);
    ASSERT_EQ(touched.size(), 5u);

    StartCapture();
    const Lines contacted = PlayContacts({{{0, kBegan, {100, 360}}},
                                          {{0, kMoved, {105, 360}}},
                                          {{0, kMoved, {106, 360}}},
                                          {{0, kMoved, {110, 360}}},
                                          {{0, kEnded, {110, 360}}},
                                          {},
                                          {},
                                          {}});
    EXPECT_EQ(contacted, touched);
    EXPECT_TRUE(m_Log.GetEntries().empty()) << "well-formed reports log nothing";

    // While the capture is active, the engine's touches are not the driver's fingers.
    EXPECT_EQ(Play("0.00 1 0 100 360\n0.02 1 1 130 360\n0.04 1 3 130 360\n", 3), Lines{});
}

TEST_F(GestureKitTest, RepeatedMissingAndUnrecordedContactReportsStillGiveOneWellFormedSequence)
{
    struct Case
    {
        const char* m_Name;
        std::vector<std::vector<Report>> m_Frames;
        Lines m_Expected;
        const char* m_Logged; // the bridge's input log line, or null for none
    };
    const std::vector<Case> cases = {
        {"Moved without Began",
         {{{0, kMoved, {100, 360}}}, {{0, kEnded, {100, 360}}}},
         {"0 down 0 100,360", "1 up 0 100,360 held 2"},
         "Moved for a contact that is up"},
        {"Began twice",
         {{{0, kBegan, {100, 360}}}, {{0, kBegan, {200, 360}}}, {{0, kEnded, {200, 360}}}},
         {"0 down 0 100,360", "1 up 0 100,360 held 2", "1 down 0 200,360", "2 up 0 200,360 held 2"},
         "Began for a contact that is down"},
        {"Ended twice",
         {{{0, kBegan, {100, 360}}}, {{0, kEnded, {100, 360}}}, {{0, kEnded, {100, 360}}}},
         {"0 down 0 100,360", "1 up 0 100,360 held 2"},
         "Ended for a contact that is up"},
        {"Cancelled",
         {{{3, kBegan, {50, 60}}}, {{3, kCancelled, {55, 60}}}, {{3, kCancelled, {55, 60}}}},
         {"0 down 3 50,60", "1 up 3 55,60 held 2"},
         nullptr},
        {"Began and Ended in one frame",
         {{{1, kBegan, {10, 20}}, {1, kEnded, {12, 20}}}},
         {"0 down 1 12,20", "0 up 1 12,20 held 0"},
         nullptr},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.m_Name);
        TouchContactBridge::ResetForTests();
        m_Scene->GetComponent<GestureDriver>()->Start(); // subscribed again after the reset
        StartCapture();
        m_Log.Clear();
        EXPECT_EQ(PlayContacts(c.m_Frames), c.m_Expected);
        bool logged = false;
        for (const CapturedLogEntry& entry : m_Log.GetEntries())
            logged = logged || (c.m_Logged != nullptr && entry.message.find(c.m_Logged) != std::string::npos);
        EXPECT_EQ(logged, c.m_Logged != nullptr) << "input logging is on";
        EXPECT_EQ(PlayContacts({{}}), Lines{}) << "nothing left held";
    }

    // A slot the capture changed without a record: polled, it goes down and, later, up.
    TouchContactBridge::ResetForTests();
    m_Scene->GetComponent<GestureDriver>()->Start();
    StartCapture();
    TouchContactBridge::SetContact(5, true, Vector2{40, 30});
    EXPECT_EQ(PlayContacts({{}, {}}), (Lines{"0 down 5 40,30"}));
    TouchContactBridge::SetContact(5, false, Vector2{44, 30});
    EXPECT_EQ(PlayContacts({{}}), (Lines{"0 up 5 44,30 held 4"}));
}

TEST_F(GestureKitTest, FingersHeldFromTheBridgeGoUpWhenTheCaptureStops)
{
    AddDrag(1);
    StartCapture();
    Lines lines = PlayContacts({{{0, kBegan, {100, 360}}}, {{0, kMoved, {140, 360}}}});
    EXPECT_EQ(lines, (Lines{"0 down 0 100,360", "1 drag1 state 1 140,360 by 40,0"}));
    StopCapture();
    lines = PlayContacts({{}});
    EXPECT_EQ(lines, (Lines{"0 up 0 140,360 held 4", "0 drag1 state 4 140,360 by 0,0"}));
}

TEST_F(GestureKitTest, AValueRecordsZoomRaisesOnePinchMoveAfterTheFrameFingerEvents)
{
    StartCapture();
    ReportValue(kMoved, Vector2{640, 360}, 12.0f);
    ReportValue(kMoved, Vector2{640, 360}, -2.0f);
    ReportValue(kBegan, Vector2{640, 360}, 50.0f); // only Moved records carry a change
    const Lines lines = PlayContacts({{{0, kBegan, {100, 360}}}, {}});
    EXPECT_EQ(lines, (Lines{"0 down 0 100,360", "0 pinch 10"}));
}
} // namespace GestureKitTests
